// The shape of a literal statement (platform/data/FormaSQL.h) and the values
// bound in place of its literals (platform/data/CacheComandos.h). No value
// ever moves out of its literal: the shape with its values written back is
// the statement; every value stands where a whole literal of the statement
// stood, and is that literal's content; every literal left in the shape is a
// literal of the statement. A value bound to a parameter is the literal's
// value, whatever type the engine gave the parameter.
#include "FuzzApoio.h"
#include "platform/data/CacheComandos.h"
#include "platform/data/FormaSQL.h"
#include "platform/data/SqlTrechos.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <ibase.h>

namespace {

QStringList Literais(const QString &sql)
{
    QStringList r;
    for (const TTrechoSQL &t : TrechosSQL(sql))
        if (t.Tipo == TTipoTrecho::Literal)
            r << sql.mid(t.Inicio, t.Tamanho);
    return r;
}

bool LiteralInteiro(const QString &sql, const TValorForma &v)
{
    for (const TTrechoSQL &t : TrechosSQL(sql))
        if (t.Tipo == TTipoTrecho::Literal && t.Fechado && t.Inicio == v.Inicio && t.Tamanho == v.Tamanho)
            return true;
    return false;
}

// The parameter types the engine gives the columns the values meet.
const TTipoParametro kTipos[] = {
    {SQL_VARYING, 0, 40, 4}, {SQL_TEXT, 0, 4, 4},      {SQL_SHORT, 0, 2, 0},  {SQL_LONG, 0, 4, 0},
    {SQL_INT64, -2, 8, 0},   {SQL_INT64, -4, 8, 0},    {SQL_DOUBLE, 0, 8, 0}, {SQL_TYPE_DATE, 0, 4, 0},
    {SQL_TIMESTAMP, 0, 8, 0}, {SQL_VARYING, 0, 40, 53}, {SQL_BLOB, 0, 8, 1},
};

void ConfereValor(const TValorForma &v, const TTipoParametro &t, const QVariant &valor)
{
    if (v.Tipo == TTipoValorForma::Cadeia) {
        if (t.Tipo == SQL_TEXT || t.Tipo == SQL_VARYING) {
            if (valor.toString() != v.Valor || v.Valor.toUtf8().size() > t.Tamanho)
                fuzz::Falha("a text bound is not its literal, or does not fit");
        } else if (t.Tipo == SQL_TYPE_DATE) {
            if (valor.toDate().toString(Qt::ISODate) != v.Valor)
                fuzz::Falha("a date bound is not its literal");
        } else if (t.Tipo == SQL_TIMESTAMP) {
            if (!valor.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).startsWith(v.Valor.left(16)))
                fuzz::Falha("a moment bound is not its literal");
        } else if (t.Tipo == SQL_SHORT || t.Tipo == SQL_LONG || t.Tipo == SQL_INT64 || t.Tipo == SQL_DOUBLE) {
            // Only a text of digits alone goes to a number, as that number.
            if (v.Valor.isEmpty()
                || std::any_of(v.Valor.begin(), v.Valor.end(), [](QChar c) { return c < u'0' || c > u'9'; }))
                fuzz::Falha("a text that is not digits alone went to a number");
        } else {
            fuzz::Falha("a text went to a parameter that is not a text, a number or a date");
        }
        if (t.Tipo != SQL_SHORT && t.Tipo != SQL_LONG && t.Tipo != SQL_INT64 && t.Tipo != SQL_DOUBLE)
            return;
    }
    if (t.Tipo != SQL_SHORT && t.Tipo != SQL_LONG && t.Tipo != SQL_INT64 && t.Tipo != SQL_DOUBLE)
        fuzz::Falha("a number went to a parameter that is not a number");
    // The driver writes the value scaled and rounded to the unit: it must be
    // the literal's digits exactly.
    const int escala = -t.Escala;
    double potencia = 1;
    for (int i = 0; i < escala; ++i)
        potencia *= 10;
    const double unidades = std::floor(0.5 + valor.toDouble() * potencia);
    QString digitos = v.Valor;
    const qsizetype ponto = digitos.indexOf(u'.');
    QString decimais = ponto < 0 ? QString() : digitos.mid(ponto + 1);
    digitos = ponto < 0 ? digitos : digitos.left(ponto);
    while (decimais.size() < escala)
        decimais += u'0';
    if (decimais.size() > escala && decimais.mid(escala).count(u'0') != decimais.size() - escala)
        fuzz::Falha("a number bound lost decimals");
    const double esperado = (digitos + decimais.left(escala)).toDouble();
    if (unidades != esperado)
        fuzz::Falha("a number bound is not its literal");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString sql = fuzz::Texto(data, size);
    TFormaSQL forma;
    AlteraMetadados(sql);
    if (!FormaDoComando(sql, forma))
        return 0;
    if (ComandoDaForma(forma) != sql)
        fuzz::Falha("the shape with its values is not the statement");
    int marcas = 0;
    for (const TTrechoSQL &t : TrechosSQL(forma.Texto))
        if (t.Tipo == TTipoTrecho::Codigo)
            marcas += int(QStringView(forma.Texto).mid(t.Inicio, t.Tamanho).count(u'?'));
    if (marcas != forma.Valores.size())
        fuzz::Falha("a \"?\" of the shape is no value");
    QStringList sobra = Literais(sql);
    for (const TValorForma &v : forma.Valores) {
        const QString original = sql.mid(v.Inicio, v.Tamanho);
        if (v.Tipo == TTipoValorForma::Cadeia) {
            if (!LiteralInteiro(sql, v) || original != u'\'' + QString(v.Valor).replace(u'\'', QStringLiteral("''")) + u'\'')
                fuzz::Falha("a text value is not a whole literal");
            sobra.removeOne(original);
        } else if (original != v.Valor || v.Valor.isEmpty()
                   || std::any_of(v.Valor.begin(), v.Valor.end(), [](QChar c) { return !c.isDigit() && c != u'.'; })) {
            fuzz::Falha("a number value is not a number of the statement");
        }
    }
    QStringList deixados = Literais(forma.Texto);
    deixados.sort();
    sobra.sort();
    if (deixados != sobra)
        fuzz::Falha("a literal left in the shape changed");

    for (const TTipoParametro &t : kTipos) {
        QVector<TTipoParametro> tipos(forma.Valores.size(), t);
        QVariantList valores;
        if (!ValoresParaParametros(forma, tipos, valores))
            continue;
        for (int i = 0; i < forma.Valores.size(); ++i)
            ConfereValor(forma.Valores[i], t, valores[i]);
    }
    return 0;
}
