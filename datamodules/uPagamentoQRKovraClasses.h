#pragma once
// The payment request that TdmGeral::PagamentOnline hands to the payment page
// ("meios-de-pagamento") of the web front end inside the external-login token
// (its `data`). JSON keys are the field names, base class fields first.
#include "framework/superobject.h"

#include <QChar>
#include <QString>

// The attendance being paid.
class TPagamentoQRKovraCapa : public TObjetoJson
{
public:
    static void DescreveJson(TDescricaoJson<TPagamentoQRKovraCapa> &d);
    DMS_METODOS_JSON(TPagamentoQRKovraCapa)
    DMS_OBJETO_JSON(TPagamentoQRKovraCapa)

    int Empresa = 0;
    int Revenda = 0;
    int Contato = 0;  // the attendance contact
    int Cliente = 0;
    // First character of the attendance kind; the null character when none.
    QChar TipoAtendimento;
    QString TipoServicoOS;
    QString SolicitacoesOs;
};

// The request to start a QR-code payment of the condition of kind Q.
class TInicializaPagamentoQRKovra : public TPagamentoQRKovraCapa
{
public:
    static void DescreveJson(TDescricaoJson<TInicializaPagamentoQRKovra> &d);
    DMS_METODOS_JSON(TInicializaPagamentoQRKovra)
    DMS_OBJETO_JSON(TInicializaPagamentoQRKovra)

    QString Tipo;
    QString Subtipo;
    double Valor = 0;      // the amount of the condition of kind Q
    int Departamento = 0;  // of the contact; -1 when it is not registered
    int Usuario = 0;
    double ValorTotal = 0;
};
