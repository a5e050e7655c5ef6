/*
 * Describes the JSON shape of each LGPD log model and fills the containers that group them. Each
 * DescreveJson names its class under the unit kUnidade and binds each JSON key to the member of
 * the same name. A container holds logs, and each log pairs a cover with an information item,
 * which in turn holds the list of data sent. The Adiciona methods take ownership of what they
 * receive, including raw pointers given in lists.
 */
#include "datamodules/uGerLogLgpdClasses.h"

namespace {
const QString kUnidade = QStringLiteral("uGerLogLgpdClasses");
}

void TGerLogLgpdDadosEnviadosModel::DescreveJson(TDescricaoJson<TGerLogLgpdDadosEnviadosModel> &d)
{
    using M = TGerLogLgpdDadosEnviadosModel;
    d.Classe(kUnidade, QStringLiteral("TGerLogLgpdDadosEnviadosModel"));
    d.Campo("Nome", &M::Nome);
    d.Campo("Endereco", &M::Endereco);
    d.Campo("Cidade", &M::Cidade);
    d.Campo("Bairro", &M::Bairro);
    d.Campo("UF", &M::UF);
    d.Campo("Cep", &M::Cep);
    d.Campo("Telefone", &M::Telefone);
}

void TGerLogLgpdCapaModel::DescreveJson(TDescricaoJson<TGerLogLgpdCapaModel> &d)
{
    using M = TGerLogLgpdCapaModel;
    d.Classe(kUnidade, QStringLiteral("TGerLogLgpdCapaModel"));
    d.Campo("Sequencia", &M::Sequencia);
    d.Campo("Empresa", &M::Empresa);
    d.Campo("Revenda", &M::Revenda);
    d.Campo("Usuario", &M::Usuario);
    d.Campo("DataEnvio", &M::DataEnvio);
    d.Campo("Cliente", &M::Cliente);
    d.Campo("Processo", &M::Processo);
}

void TGerLogInformacaoModel::DescreveJson(TDescricaoJson<TGerLogInformacaoModel> &d)
{
    using M = TGerLogInformacaoModel;
    d.Classe(kUnidade, QStringLiteral("TGerLogInformacaoModel"));
    d.Campo("DadosEnviados", &M::DadosEnviados);
    d.Campo("Instituicao", &M::Instituicao);
    d.Campo("Cnpj", &M::Cnpj);
    d.Campo("TipoDeInformacao", &M::TipoDeInformacao);
}

// Ownership passes to DadosEnviados, and entries are kept in the order they were added.
void TGerLogInformacaoModel::AdicionaDadosEnviados(std::unique_ptr<TGerLogLgpdDadosEnviadosModel> Dado)
{
    DadosEnviados.push_back(std::move(Dado));
}

void TGerLogInformacaoModel::AdicionaDadosEnviados(QList<TGerLogLgpdDadosEnviadosModel *> Lista)
{
    // Each pointer becomes owned here, so the caller must not delete it, and no pointer may appear
    // twice in the list.
    for (TGerLogLgpdDadosEnviadosModel *dado : Lista)
        AdicionaDadosEnviados(std::unique_ptr<TGerLogLgpdDadosEnviadosModel>(dado));
}

void TGerLogLgpd::DescreveJson(TDescricaoJson<TGerLogLgpd> &d)
{
    d.Classe(kUnidade, QStringLiteral("TGerLogLgpd"));
    d.Campo("Capa", &TGerLogLgpd::Capa);
    d.Campo("Item", &TGerLogLgpd::Item);
}

void TGerLogLgpdContainer::DescreveJson(TDescricaoJson<TGerLogLgpdContainer> &d)
{
    d.Classe(kUnidade, QStringLiteral("TGerLogLgpdContainer"));
    d.Campo("Filtro", &TGerLogLgpdContainer::Filtro);
}

void TGerLogLgpdContainer::AdicionaLog(std::unique_ptr<TGerLogLgpdCapaModel> Capa,
                                       std::unique_ptr<TGerLogInformacaoModel> Info)
{
    // A new log is built from the two parts and appended, so Filtro keeps the order of the calls.
    auto log = std::make_unique<TGerLogLgpd>();
    log->Capa = std::move(Capa);
    log->Item = std::move(Info);
    Filtro.push_back(std::move(log));
}

void TGerLogLgpdContainer::AdicionaLog(std::unique_ptr<TGerLogLgpd> Info)
{
    // Only the cover and item are moved out; the emptied Info is destroyed on return, and a new
    // log holds its parts.
    AdicionaLog(std::move(Info->Capa), std::move(Info->Item));
}

void TGerLogLgpdContainer::AdicionaLog(QList<TGerLogLgpd *> Lista)
{
    // As with the data list, each pointer becomes owned by Filtro and must be unique and not owned
    // elsewhere.
    for (TGerLogLgpd *log : Lista)
        AdicionaLog(std::unique_ptr<TGerLogLgpd>(log));
}
