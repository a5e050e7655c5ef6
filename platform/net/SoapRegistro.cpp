/*
 * Holds the SOAP layer's process-wide tables of classes, enumerations, lists, fault types and
 * interfaces in one function-local static guarded by a single mutex. Each Registra call locks it
 * and either replaces the entry with the same key or appends a new one. Each lookup locks it and
 * returns a copy, so no caller keeps a reference into the tables after unlocking. The second half
 * answers what remotable objects ask while being written: the namespace of their children, their
 * xsi:type and their enumeration names.
 */
#include "platform/net/SoapRegistro.h"

#include <QMutex>
#include <QMutexLocker>

#include <map>
#include <vector>

namespace soap {

namespace {

// Keyed by the namespace and XML name of a fault's detail element.
struct TFalhaRegistrada
{
    QString Namespace;
    QString NomeXml;
    std::function<void(const TNoXml &, const TFalhaSoap &)> Lanca;
};

// Filled at start-up, read by every call: one lock keeps a late registration
// (a test) from racing a reader.
struct TDados
{
    QMutex Trava;
    std::map<std::type_index, TInfoClasse> Classes;
    std::vector<std::type_index> OrdemClasses;  // look-up by name finds the first registered
    std::map<std::type_index, TInfoEnumeracao> Enumeracoes;
    std::vector<TInfoLista> Listas;
    std::vector<TFalhaRegistrada> Falhas;
    std::map<QString, TInfoInterface> Interfaces;
};

// Built on first use, whichever caller reaches it first.
TDados &Dados()
{
    static TDados dados;
    return dados;
}

} // namespace

ERemotableException::ERemotableException(QString mensagem, TFalhaSoap falha)
    : rtl::Exception(std::move(mensagem)), FFalha(std::move(falha))
{
}

// Only text fields are considered, since the dynamic_cast skips other kinds. The first field whose
// element is "message" and whose value is non-empty wins; otherwise the fault string is used.
QString MensagemDaFalha(const TRemotable &detalhe, const TFalhaSoap &falha)
{
    for (const TCampo *c : detalhe.Campos()) {
        const auto *texto = dynamic_cast<const TCampoSimples<QString> *>(c);
        if (texto && c->Elemento() == QLatin1String("message") && !texto->Valor().isEmpty())
            return texto->Valor();
    }
    return falha.FaultString;
}

// An unregistered name yields an entry with no namespace of its own that is not nillable, so
// callers never check for absence.
TInfoParametro TInfoOperacao::Parametro(const QString &nome) const
{
    for (const TInfoParametro &p : Parametros)
        if (p.Nome == nome)
            return p;
    return TInfoParametro{nome, QString(), false};
}

// An unregistered operation gets a default entry whose return element is "return".
TInfoOperacao TInfoInterface::Operacao(const QString &nome) const
{
    for (const TInfoOperacao &o : Operacoes)
        if (o.Nome == nome)
            return o;
    TInfoOperacao padrao;
    padrao.Nome = nome;
    return padrao;
}

// Works on a copy because replace changes its string; every occurrence of the placeholder is
// replaced.
QString TInfoInterface::Acao(const QString &operacao) const
{
    QString acao = AcaoSoap;
    return acao.replace(QLatin1String("%operationName%"), operacao);
}

void TRegistroSoap::Registra(const TInfoClasse &info)
{
    TDados &d = Dados();
    QMutexLocker trava(&d.Trava);
    // Only a type's first registration appends to OrdemClasses, so re-registering keeps its place
    // in by-name look-ups.
    if (!d.Classes.count(info.Tipo))
        d.OrdemClasses.push_back(info.Tipo);
    d.Classes.insert_or_assign(info.Tipo, info);
}

void TRegistroSoap::Registra(const TInfoEnumeracao &info)
{
    TDados &d = Dados();
    QMutexLocker trava(&d.Trava);
    d.Enumeracoes.insert_or_assign(info.Tipo, info);
}

void TRegistroSoap::Registra(const TInfoLista &info)
{
    TDados &d = Dados();
    QMutexLocker trava(&d.Trava);
    // Replacement matches on XML name and item type, not namespace, while Lista looks entries up
    // by namespace and name.
    for (TInfoLista &l : d.Listas)
        if (l.NomeXml == info.NomeXml && l.Item == info.Item) {
            l = info;
            return;
        }
    d.Listas.push_back(info);
}

void TRegistroSoap::RegistraFalha(const QString &ns, const QString &nomeXml, TLancaFalha lanca)
{
    TDados &d = Dados();
    QMutexLocker trava(&d.Trava);
    for (TFalhaRegistrada &f : d.Falhas)
        if (f.Namespace == ns && f.NomeXml == nomeXml) {
            f.Lanca = std::move(lanca);
            return;
        }
    d.Falhas.push_back({ns, nomeXml, std::move(lanca)});
}

void TRegistroSoap::RegistraInterface(const TInfoInterface &info)
{
    TDados &d = Dados();
    QMutexLocker trava(&d.Trava);
    d.Interfaces.insert_or_assign(info.Nome, info);
}

std::optional<TInfoClasse> TRegistroSoap::Classe(std::type_index tipo) const
{
    TDados &d = Dados();
    QMutexLocker trava(&d.Trava);
    const auto i = d.Classes.find(tipo);
    if (i == d.Classes.end())
        return std::nullopt;
    return i->second;
}

// Walks the registration order, so the first type registered under a namespace and name wins. at()
// cannot miss, because each OrdemClasses entry is inserted into Classes under the same lock.
std::optional<TInfoClasse> TRegistroSoap::ClassePorNome(const QString &ns, const QString &nomeXml) const
{
    TDados &d = Dados();
    QMutexLocker trava(&d.Trava);
    for (const std::type_index &t : d.OrdemClasses) {
        const TInfoClasse &c = d.Classes.at(t);
        if (c.Namespace == ns && c.NomeXml == nomeXml)
            return c;
    }
    return std::nullopt;
}

std::optional<TInfoEnumeracao> TRegistroSoap::Enumeracao(std::type_index tipo) const
{
    TDados &d = Dados();
    QMutexLocker trava(&d.Trava);
    const auto i = d.Enumeracoes.find(tipo);
    if (i == d.Enumeracoes.end())
        return std::nullopt;
    return i->second;
}

std::optional<TInfoLista> TRegistroSoap::Lista(const QString &ns, const QString &nomeXml) const
{
    TDados &d = Dados();
    QMutexLocker trava(&d.Trava);
    for (const TInfoLista &l : d.Listas)
        if (l.Namespace == ns && l.NomeXml == nomeXml)
            return l;
    return std::nullopt;
}

std::optional<TInfoInterface> TRegistroSoap::Interface(const QString &nome) const
{
    TDados &d = Dados();
    QMutexLocker trava(&d.Trava);
    const auto i = d.Interfaces.find(nome);
    if (i == d.Interfaces.end())
        return std::nullopt;
    return i->second;
}

// The handler is copied under the lock and called only after the lock is released. Reading the
// detail can reach registry look-ups, such as enumeration names, that take this same non-recursive
// mutex. An exact namespace-and-name match is tried first, then the first entry matching the name
// alone.
void TRegistroSoap::LancaFalhaRegistrada(const TNoXml &detalhe, const TFalhaSoap &falha) const
{
    TLancaFalha lanca;
    {
        TDados &d = Dados();
        QMutexLocker trava(&d.Trava);
        for (const TFalhaRegistrada &f : d.Falhas)
            if (f.NomeXml == detalhe.Nome && f.Namespace == detalhe.Namespace)
                lanca = f.Lanca;
        if (!lanca)
            for (const TFalhaRegistrada &f : d.Falhas)
                if (f.NomeXml == detalhe.Nome && !lanca)
                    lanca = f.Lanca;
    }
    if (lanca)
        lanca(detalhe, falha);  // raises, outside the lock
}

TRegistroSoap &RegistroSoap()
{
    static TRegistroSoap registro;
    return registro;
}

// ---- What the remotables ask of the registry: how their type is named and
// qualified, and the names of an enumeration.

namespace {

// Children are qualified only when the object's type is registered with xoQualificado; an
// unregistered type writes them unqualified.
QString NamespaceDosFilhos(const TRemotable &objeto)
{
    const auto info = RegistroSoap().Classe(typeid(objeto));
    return info && (info->Opcoes & xoQualificado) ? info->Namespace : QString();
}

} // namespace

// Fields are written in FCampos order, which is declaration order; an unset optional field is
// skipped.
void TRemotable::EscreveCampos(TEscritorSoap &w) const
{
    const QString ns = NamespaceDosFilhos(*this);
    for (const TCampo *c : FCampos)
        if (c->Definido() || c->Requerido())
            c->Escreve(w, ns);
}

void EscreveObjeto(TEscritorSoap &w, const QString &ns, const QString &nome, const TRemotable &objeto)
{
    w.Inicia(ns, nome);
    // In the encoded style, a registered type's namespace is declared with the prefix tipo on this
    // element and the type is named by xsi:type. An unregistered type gets no xsi:type.
    if (w.Codificado()) {
        // The encoded style names each object's type; its namespace gets a
        // prefix of its own on this element.
        if (const auto info = RegistroSoap().Classe(typeid(objeto))) {
            w.Xml().writeNamespace(info->Namespace, QStringLiteral("tipo"));
            w.Xml().writeAttribute(kNsXsi, QStringLiteral("type"), QStringLiteral("tipo:") + info->NomeXml);
        }
    }
    objeto.EscreveCampos(w);
    w.Termina();
}

// An unregistered enumeration gives an empty list, so its fields are written as empty text and any
// non-nil value fails to read.
QStringList NomesEnumeracao(std::type_index tipo)
{
    const auto info = RegistroSoap().Enumeracao(tipo);
    return info ? info->Valores : QStringList();
}

} // namespace soap
