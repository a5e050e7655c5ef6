#pragma once
// The request records the general server module sends to the DMS web API:
// the application-log record of GravaSisLogAsync and the credit-analysis
// request of ConsultarAnaliseCreditoDeps. Their fields become the JSON keys,
// in the order they are declared here.
#include "framework/superobject.h"

#include <QString>

class TRequestSisLog
{
public:
    static void DescreveJson(TDescricaoJson<TRequestSisLog> &d)
    {
        d.Classe("udmGeralServer", "TRequestSisLog");
        d.Campo("Empresa", &TRequestSisLog::Empresa);
        d.Campo("Revenda", &TRequestSisLog::Revenda);
        d.Campo("Usuario", &TRequestSisLog::Usuario);
        d.Campo("Processo", &TRequestSisLog::Processo);
        d.Campo("Operacao", &TRequestSisLog::Operacao);
        d.Campo("Descricao", &TRequestSisLog::Descricao);
    }
    DMS_METODOS_JSON(TRequestSisLog)

    qint32 Empresa = 0;
    qint32 Revenda = 0;
    qint32 Usuario = 0;
    qint32 Processo = 0;
    qint32 Operacao = 0;
    QString Descricao;
};

class TRequestAnaliseCreditoDeps
{
public:
    static void DescreveJson(TDescricaoJson<TRequestAnaliseCreditoDeps> &d)
    {
        d.Classe("udmGeralServer", "TRequestAnaliseCreditoDeps");
        d.Campo("Empresa", &TRequestAnaliseCreditoDeps::Empresa);
        d.Campo("Revenda", &TRequestAnaliseCreditoDeps::Revenda);
        d.Campo("Cliente", &TRequestAnaliseCreditoDeps::Cliente);
        d.Campo("LimiteRequisitado", &TRequestAnaliseCreditoDeps::LimiteRequisitado);
    }
    DMS_METODOS_JSON(TRequestAnaliseCreditoDeps)

    qint32 Empresa = 0;
    qint32 Revenda = 0;
    qint32 Cliente = 0;
    // "###,###,###,##0.00" in the pt-BR settings: "12.345,60".
    QString LimiteRequisitado;
};
