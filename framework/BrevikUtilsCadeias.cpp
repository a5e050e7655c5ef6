/*
 * Small stateless text helpers: trimming commas, replacing and splitting text, boolean text, field
 * extraction, accent removal, weekday names and a brand check.
 */
#include "framework/BrevikUtilsCadeias.h"

#include "framework/BrevikUtilsDatas.h"
#include "platform/rtl/Strings.h"

#include <array>

QString RemoveVirgulasExtremas(const QString &Texto)
{
    QString t = rtl::Trim(Texto);
    // Only one comma is removed at each end: ",,a," becomes ",a".
    if (t.startsWith(QLatin1Char(',')))
        t.remove(0, 1);
    if (t.endsWith(QLatin1Char(',')))
        t.chop(1);
    return rtl::Trim(t);
}

void SubstituiTexto(const QString &Procurado, const QString &Novo, QString &Texto)
{
    // An empty Procurado returns at once, since the search would then never advance.
    if (Procurado.isEmpty() || !Texto.contains(Procurado))
        return;
    QString resultado;
    qsizetype de = 0;
    for (qsizetype p = Texto.indexOf(Procurado); p >= 0; p = Texto.indexOf(Procurado, de)) {
        resultado += Texto.mid(de, p - de) + Novo;
        // Searching resumes after each match, so matches do not overlap and Novo is never
        // rescanned: "aaa" with "aa" replaced by "b" gives "ba".
        de = p + Procurado.size();
    }
    resultado += Texto.mid(de);
    Texto = resultado;
}

QString BooleanoParaTexto(bool Valor)
{
    return Valor ? QStringLiteral("True") : QStringLiteral("False");
}

bool TextoParaBooleano(const QString &Texto)
{
    // Case-sensitive: only the exact text "True" is true.
    return Texto == QLatin1String("True");
}

QString ValorOuMenosUm(const QString &Texto)
{
    // Non-blank text is returned untrimmed.
    return rtl::Trim(Texto).isEmpty() ? QStringLiteral("-1") : Texto;
}

QStringList QuebraTexto(const QString &Texto, const QString &, const QString &Separador)
{
    QStringList partes;
    QString resto = Texto;
    if (!Separador.isEmpty()) {
        for (qsizetype p = resto.indexOf(Separador); p >= 0; p = resto.indexOf(Separador)) {
            partes << resto.left(p);
            resto = resto.mid(p + 1);
        }
    }
    // Adjacent separators give empty pieces, but a trailing empty piece is dropped: "a;;b;" gives
    // a, empty, b.
    if (!resto.isEmpty())
        partes << resto;
    return partes;
}

QString ExtraiCampo(const QString &Texto, int Posicao, QChar Separador)
{
    const QStringList campos = Texto.split(Separador);
    // Posicao is 1-based; split keeps empty fields, and out-of-range positions give an empty
    // string.
    if (Posicao < 1 || Posicao > campos.size())
        return QString();
    return campos[Posicao - 1];
}

int QuantidadeCampos(const QString &Texto, const QString &Caractere)
{
    if (Caractere.isEmpty())
        return 1;
    // Only the first character of Caractere is counted.
    return 1 + static_cast<int>(Texto.count(Caractere[0]));
}

QString RemoveEspacosDuplos(const QString &Texto, bool Trim)
{
    QString t = Texto;
    // Each pass only shortens runs of spaces, so it repeats until none remain.
    while (t.contains(QLatin1String("  ")))
        t.replace(QLatin1String("  "), QLatin1String(" "));
    return Trim ? rtl::Trim(t) : t;
}

QString RemoveAcentos(const QString &Texto)
{
    static const QString comAcento = QStringLiteral("àáâãÀÁÂÃéêÉÊíÍóôõÓÔÕúÚçÇ");
    static const QString semAcento = QStringLiteral("aaaaAAAAeeEEiIoooOOOuUcC");
    static const QString mantidos = QStringLiteral(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.:;-\\/[]()*,@_");
    QString resultado;
    resultado.reserve(Texto.size());
    // Each character maps to exactly one, so the result keeps the input's length; accented letters
    // map by equal index and anything else, spaces included, becomes a space.
    for (const QChar c : Texto) {
        const qsizetype i = comAcento.indexOf(c);
        if (i >= 0)
            resultado += semAcento[i];
        else if (mantidos.contains(c))
            resultado += c;
        else
            resultado += QLatin1Char(' ');
    }
    return resultado;
}

QString NomeDiaSemana(int Idioma, TDateTime Data)
{
    static const std::array<const char16_t *, 7> portugues = {
        u"Sábado", u"Domingo", u"Segunda", u"Terça", u"Quarta", u"Quinta", u"Sexta"};
    static const std::array<const char16_t *, 7> espanhol = {
        u"Sábado", u"Domingo", u"Lunes", u"Martes", u"Miércoles", u"Jueves", u"Viernes"};
    if (Idioma != 1 && Idioma != 2)
        return QString();
    // Adding 7 before the second modulo keeps the index in 0..6 for a negative Juliano result;
    // remainder 0 names Saturday.
    const int resto = ((Juliano(Data) % 7) + 7) % 7;
    return QString::fromUtf16(Idioma == 1 ? portugues[resto] : espanhol[resto]);
}

bool MarcaConfere(const QString &Marca, bool ConsideraFiat)
{
    // Matching is exact and case-sensitive.
    return Marca == QLatin1String("LEAP") || (ConsideraFiat && Marca == QLatin1String("FIAT"));
}
