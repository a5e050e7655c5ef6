#pragma once
// The records of the LGPD data-sharing log: each time a screen hands a
// customer's personal data to an outside institution it adds one entry
// (header and information) to a batch, and TdmGeral sends the batch to the
// DMS web API as {"Filtro": [entries]}. JSON keys are the field names below,
// in this order (the object serializer of framework/superobject.h).
//
// Ownership: an information model owns its personal data, an entry its
// header and information, a batch its entries.
#include "framework/superobject.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

// The personal data that was sent.
class TGerLogLgpdDadosEnviadosModel
{
public:
    static void DescreveJson(TDescricaoJson<TGerLogLgpdDadosEnviadosModel> &d);
    DMS_METODOS_JSON(TGerLogLgpdDadosEnviadosModel)

    QString Nome;
    QString Endereco;
    QString Cidade;
    QString Bairro;
    QString UF;
    QString Cep;
    QString Telefone;
};

// The entry's header.
class TGerLogLgpdCapaModel
{
public:
    static void DescreveJson(TDescricaoJson<TGerLogLgpdCapaModel> &d);
    DMS_METODOS_JSON(TGerLogLgpdCapaModel)

    int Sequencia = 0;  // numbered by the web API
    int Empresa = 0;
    int Revenda = 0;
    int Usuario = 0;
    QString DataEnvio;
    int Cliente = 0;
    QString Processo;
};

// To whom which data went.
class TGerLogInformacaoModel
{
public:
    static void DescreveJson(TDescricaoJson<TGerLogInformacaoModel> &d);
    DMS_METODOS_JSON(TGerLogInformacaoModel)

    // Appends the model, which this one then owns.
    void AdicionaDadosEnviados(std::unique_ptr<TGerLogLgpdDadosEnviadosModel> Dado);
    // Appends every model of the list in order, taking them all over.
    void AdicionaDadosEnviados(QList<TGerLogLgpdDadosEnviadosModel *> Lista);

    std::vector<std::unique_ptr<TGerLogLgpdDadosEnviadosModel>> DadosEnviados;
    QString Instituicao;
    QString Cnpj;
    QString TipoDeInformacao;
};

// One entry of a batch.
class TGerLogLgpd
{
public:
    static void DescreveJson(TDescricaoJson<TGerLogLgpd> &d);
    DMS_METODOS_JSON(TGerLogLgpd)

    std::unique_ptr<TGerLogLgpdCapaModel> Capa = std::make_unique<TGerLogLgpdCapaModel>();
    std::unique_ptr<TGerLogInformacaoModel> Item = std::make_unique<TGerLogInformacaoModel>();
};

// One batch.
class TGerLogLgpdContainer
{
public:
    static void DescreveJson(TDescricaoJson<TGerLogLgpdContainer> &d);
    DMS_METODOS_JSON(TGerLogLgpdContainer)

    // Appends a new entry holding that header and information (taken over).
    void AdicionaLog(std::unique_ptr<TGerLogLgpdCapaModel> Capa, std::unique_ptr<TGerLogInformacaoModel> Info);
    // Appends an entry with the log's header and information (taken over).
    void AdicionaLog(std::unique_ptr<TGerLogLgpd> Info);
    // The same for each log of the list, in order.
    void AdicionaLog(QList<TGerLogLgpd *> Lista);

    std::vector<std::unique_ptr<TGerLogLgpd>> Filtro;
};
