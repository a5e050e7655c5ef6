#include "platform/net/SoapRemotable.h"

#include "platform/net/SoapRegistro.h"

namespace soap {

QString TXSDateTime::NativeToXS() const
{
    return FValor.toString(Qt::ISODateWithMs);
}

TXSDateTime TXSDateTime::XSToNative(const QString &texto, const QString &elemento)
{
    QDateTime valor = QDateTime::fromString(texto.trimmed(), Qt::ISODateWithMs);
    if (!valor.isValid())
        valor = QDateTime::fromString(texto.trimmed(), Qt::ISODate);
    if (!valor.isValid())
        throw ERespostaSoap(QStringLiteral("Resposta SOAP inválida: \"%1\" não é uma data e hora em \"%2\".")
                                .arg(texto.trimmed(), elemento));
    return TXSDateTime(valor);
}

qint64 LeInteiroXsd(const QString &texto, const QString &elemento, qint64 minimo, qint64 maximo)
{
    bool ok = false;
    const qint64 valor = texto.toLongLong(&ok);
    if (!ok || valor < minimo || valor > maximo)
        throw ERespostaSoap(QStringLiteral("Resposta SOAP inválida: \"%1\" não é um inteiro válido em \"%2\".")
                                .arg(texto, elemento));
    return valor;
}

TCampo::TCampo(TRemotable *dono, const char *elemento, unsigned flags)
    : FElemento(QString::fromLatin1(elemento)), FFlags(flags)
{
    dono->FCampos.push_back(this);
}

void TCampoDataHora::Escreve(TEscritorSoap &w, const QString &ns) const
{
    if (FValor)
        w.Simples(ns, Elemento(), FValor->NativeToXS(), "dateTime");
    else if (Anulavel())
        w.Nulo(ns, Elemento());
    else
        w.Vazio(ns, Elemento());
}

void TCampoDataHora::Le(const TNoXml &no)
{
    Define(no.Nulo ? nullptr : std::make_unique<TXSDateTime>(TXSDateTime::XSToNative(no.Texto, Elemento())));
}

namespace {

QString NamespaceDosFilhos(const TRemotable &objeto)
{
    const auto info = RegistroSoap().Classe(typeid(objeto));
    return info && (info->Opcoes & xoQualificado) ? info->Namespace : QString();
}

} // namespace

void TRemotable::EscreveCampos(TEscritorSoap &w) const
{
    const QString ns = NamespaceDosFilhos(*this);
    for (const TCampo *c : FCampos)
        if (c->Definido() || c->Requerido())
            c->Escreve(w, ns);
}

void TRemotable::LeCampos(const TNoXml &no)
{
    for (TCampo *c : FCampos) {
        bool achou = false;
        for (const TNoXml &filho : no.Filhos)
            if (filho.Nome == c->Elemento()) {
                c->Le(filho);
                achou = true;
            }
        if (!achou && c->Requerido())
            throw ERespostaSoap(QStringLiteral("Resposta SOAP inválida: falta o elemento \"%1\" em \"%2\".")
                                    .arg(c->Elemento(), no.Nome));
    }
}

void EscreveObjeto(TEscritorSoap &w, const QString &ns, const QString &nome, const TRemotable &objeto)
{
    w.Inicia(ns, nome);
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

} // namespace soap
