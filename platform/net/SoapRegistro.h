#pragma once
// The registry of the SOAP layer: remotable classes, enumerations, lists,
// fault types and invokable interfaces, filled at start-up by the one
// registration function of each binding unit of server/ (RegistraHuman_Sms,
// RegistraFiStatus, RegistraFiVenda, RegistrauIKovraOssGM) and read by the
// invoker (SoapInvocador.h) when it writes a request and reads its answer.
//
// Registering again under the same class (or interface name) replaces the
// earlier entry, so a test may register after changing a namespace setting.
#include "platform/net/SoapRemotable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <typeindex>

namespace soap {

// Registration option of a class: its child elements are qualified in the
// class's namespace (else unqualified).
inline constexpr unsigned xoQualificado = 2;

// Invoke options of an interface. None: RPC style, encoded parameters.
inline constexpr unsigned ioDocument = 1;  // document style
inline constexpr unsigned ioLiteral = 2;   // with ioDocument: the parameter is the whole body element

struct TInfoClasse
{
    std::type_index Tipo = typeid(void);
    QString Namespace;
    QString NomeXml;
    unsigned Opcoes = 0;  // xoLiteralParam, xoQualificado
};

struct TInfoEnumeracao
{
    std::type_index Tipo = typeid(void);
    QString Namespace;
    QString NomeXml;
    QStringList Valores;
};

struct TInfoLista
{
    QString Namespace;
    QString NomeXml;
    std::type_index Item = typeid(void);
    unsigned Opcoes = 0;
};

// What a SOAP fault said, before it is turned into an exception.
struct TFalhaSoap
{
    QString FaultCode;
    QString FaultString;
    QString FaultActor;
};

// A fault of the service. The message is the fault type's "message" element
// when it has a non-empty one, else the fault string.
class ERemotableException : public rtl::Exception
{
public:
    ERemotableException(QString mensagem, TFalhaSoap falha);
    const QString &FaultCode() const { return FFalha.FaultCode; }
    const QString &FaultString() const { return FFalha.FaultString; }
    const QString &FaultActor() const { return FFalha.FaultActor; }

private:
    TFalhaSoap FFalha;
};

// A registered fault type: the exception carries the fault's detail element
// read into its remotable detail class D.
template <class D>
class TExcecaoRemotavel : public ERemotableException
{
public:
    TExcecaoRemotavel(QString mensagem, TFalhaSoap falha, std::shared_ptr<const D> detalhe)
        : ERemotableException(std::move(mensagem), std::move(falha)), FDetalhe(std::move(detalhe))
    {
    }
    const D &Detalhe() const { return *FDetalhe; }

private:
    std::shared_ptr<const D> FDetalhe;  // shared: exceptions are copied when thrown
};

// The text an exception of fault type `detalhe` carries.
QString MensagemDaFalha(const TRemotable &detalhe, const TFalhaSoap &falha);

struct TInfoParametro
{
    QString Nome;
    QString Namespace;  // empty: the interface's namespace
    bool Anulavel = false;
};

struct TInfoOperacao
{
    QString Nome;
    QList<TInfoParametro> Parametros;  // only those registered with options
    QString Retorno = QStringLiteral("return");
    QString NamespaceRetorno;
    bool RetornoAnulavel = false;

    TInfoParametro Parametro(const QString &nome) const;
};

struct TInfoInterface
{
    QString Nome;
    QString Namespace;
    QString CodificacaoWsdl;
    QString AcaoSoap;  // "%operationName%" stands for the operation's name
    unsigned Opcoes = 0;
    QList<TInfoOperacao> Operacoes;

    TInfoOperacao Operacao(const QString &nome) const;
    QString Acao(const QString &operacao) const;
};

class TRegistroSoap
{
public:
    template <class T>
    void RegistraClasse(const QString &ns, const QString &nomeXml, unsigned opcoes = 0)
    {
        Registra(TInfoClasse{typeid(T), ns, nomeXml, opcoes});
    }
    template <class E>
    void RegistraEnumeracao(const QString &ns, const QString &nomeXml, const QStringList &valores)
    {
        Registra(TInfoEnumeracao{typeid(E), ns, nomeXml, valores});
    }
    template <class T>
    void RegistraLista(const QString &ns, const QString &nomeXml, unsigned opcoes = 0)
    {
        Registra(TInfoLista{ns, nomeXml, typeid(T), opcoes});
    }
    // A fault type E (built from its message, the fault and the detail read
    // into D) found by the detail element `nomeXml` in `ns`.
    template <class E, class D>
    void RegistraExcecao(const QString &ns, const QString &nomeXml)
    {
        RegistraFalha(ns, nomeXml, [](const TNoXml &no, const TFalhaSoap &falha) {
            auto detalhe = std::make_shared<D>();
            detalhe->LeCampos(no);
            QString mensagem = MensagemDaFalha(*detalhe, falha);
            throw E(std::move(mensagem), falha, std::move(detalhe));
        });
    }
    void RegistraInterface(const TInfoInterface &info);

    std::optional<TInfoClasse> Classe(std::type_index tipo) const;
    std::optional<TInfoClasse> ClassePorNome(const QString &ns, const QString &nomeXml) const;
    std::optional<TInfoEnumeracao> Enumeracao(std::type_index tipo) const;
    std::optional<TInfoLista> Lista(const QString &ns, const QString &nomeXml) const;
    std::optional<TInfoInterface> Interface(const QString &nome) const;
    // Raises the registered fault type of the detail element `detalhe`
    // (namespace and name; the name alone when no entry has both); returns
    // when none is registered.
    void LancaFalhaRegistrada(const TNoXml &detalhe, const TFalhaSoap &falha) const;

private:
    using TLancaFalha = std::function<void(const TNoXml &, const TFalhaSoap &)>;
    void Registra(const TInfoClasse &info);
    void Registra(const TInfoEnumeracao &info);
    void Registra(const TInfoLista &info);
    void RegistraFalha(const QString &ns, const QString &nomeXml, TLancaFalha lanca);
};

TRegistroSoap &RegistroSoap();

} // namespace soap
