/*
 * Implements the parsing and writing shared by remotable fields: date-time text in both
 * directions, range-checked integers, field self-registration, and reading an object's fields from
 * an element's children. Each parse failure raises ERespostaSoap naming the element concerned.
 */
#include "platform/net/SoapRemotable.h"

namespace soap {

// A local time is converted to a fixed offset so the text carries it: 10:00 local at UTC-3 becomes
// "...T10:00:00.000-03:00". Other time specs are written as held.
QString TXSDateTime::NativeToXS() const
{
    // A local time travels with its offset, so the peer reads the same instant.
    if (FValor.timeSpec() == Qt::LocalTime)
        return FValor.toOffsetFromUtc(FValor.offsetFromUtc()).toString(Qt::ISODateWithMs);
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

// toLongLong fails on empty, non-numeric or overflowing text, and the bounds then narrow the
// value. For example, "200" is refused for a byte field (-128..127).
qint64 LeInteiroXsd(const QString &texto, const QString &elemento, qint64 minimo, qint64 maximo)
{
    bool ok = false;
    const qint64 valor = texto.toLongLong(&ok);
    if (!ok || valor < minimo || valor > maximo)
        throw ERespostaSoap(QStringLiteral("Resposta SOAP inválida: \"%1\" não é um inteiro válido em \"%2\".")
                                .arg(texto, elemento));
    return valor;
}

// Runs while the owner's members are being built, so FCampos follows declaration order, base class
// first.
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

// Children are matched by local name only, and each match calls Le. A repeated element therefore
// appends to a list, while a simple field keeps the last value. A missing optional field stays
// unset.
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

} // namespace soap
