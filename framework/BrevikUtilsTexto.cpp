/*
 * Gathers the framework's helpers for text, masks, CNPJ and CPF, money rounding, SQL fragments,
 * JSON-to-dataset loading, dialogs and process memory. The SQL builders paste caller values
 * straight into statement text, so every value written without quotes first passes ExigeNumero,
 * which throws EConvertError for anything that is not a plain number. CalculaPercentual,
 * CalculaParcela and CalculaDiferencaParcelas pick their rounding by a type letter. JSON reaches a
 * dataset through a DataPacket whose columns come either from the given definitions or from the
 * values themselves.
 */
#include "framework/BrevikUtilsTexto.h"

#include "framework/BrevikUtilsDatas.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <malloc.h>
#include <unistd.h>

namespace {

// 10 to the power e in extended precision, built as the run time's IntPower
// does (a negative power is the reciprocal of the positive one).
long double Potencia10(int e)
{
    long double p = 1.0L;
    // Builds the positive power by repeated multiplication and inverts it once, so e = -2 gives 1
    // / 100 and not a product of two inexact tenths.
    for (int i = 0; i < std::abs(e); ++i)
        p *= 10.0L;
    return e < 0 ? 1.0L / p : p;
}

// A number as SQL reads it: optional sign, digits, optional "." decimals.
bool EhNumeroSQL(const QString &valor)
{
    // Accepts forms such as 12, -3.5, 7. and .5, and rejects 1,5, 1e3 and blanks inside the
    // number. The pattern is compiled once and reused on every call.
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));
    return re.match(rtl::Trim(valor)).hasMatch();
}

// Values written into a statement without quotes must be numbers; anything
// else would change the statement itself.
const QString &ExigeNumero(const QString &valor)
{
    // The check runs on the trimmed text, but the value is returned untrimmed, so a call can sit
    // inside a concatenation.
    if (!EhNumeroSQL(valor))
        throw rtl::EConvertError(
            QStringLiteral("'%1' não é um número válido para o comando SQL").arg(valor));
    return valor;
}

// The run time's comma text: items separated by commas or blanks, double
// quotes group (a doubled quote inside stands for one), consecutive commas
// give empty items and a trailing comma an empty last item.
QStringList LeTextoVirgula(const QString &texto)
{
    QStringList itens;
    const qsizetype n = texto.size();
    qsizetype p = 0;
    // Every code from 1 to 32 counts as blank, so tabs and line breaks separate items just as
    // spaces do.
    auto branco = [&](qsizetype i) { return i < n && texto[i].unicode() >= 1 && texto[i].unicode() <= 32; };
    while (branco(p))
        ++p;
    while (p < n) {
        QString item;
        if (texto[p] == QLatin1Char('"')) {
            ++p;
            while (p < n) {
                if (texto[p] == QLatin1Char('"')) {
                    // Inside quotes, a doubled quote stands for one quote: "a""b" gives a"b. A
                    // quote with no closing partner runs the item to the end of the text.
                    if (p + 1 < n && texto[p + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += texto[p++];
            }
        } else {
            const qsizetype inicio = p;
            // An unquoted item ends at the first blank or comma, so "a b" gives two items just as
            // "a,b" does.
            while (p < n && texto[p].unicode() > 32 && texto[p] != QLatin1Char(','))
                ++p;
            item = texto.mid(inicio, p - inicio);
        }
        itens << item;
        while (branco(p))
            ++p;
        // Trace of a, "b,c",,d: the items are a, b,c, an empty item and d. Only a comma that is
        // the very last character adds the empty final item.
        if (p < n && texto[p] == QLatin1Char(',')) {
            if (p + 1 == n)
                itens << QString();
            do
                ++p;
            while (branco(p));
        }
    }
    return itens;
}

// The check digit of a CNPJ over the given characters.
int DigitoCNPJ(const QString &base)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = base.size() - 1; i >= 0; --i) {
        // Weights run from the rightmost character leftwards as 2, 3, ..., 9 and then start again
        // at 2. A remainder of 0 or 1 gives digit 0, and a remainder of 7 gives 11 - 7 = 4.
        soma += (base[i].unicode() - u'0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

QString PadEsquerda(const QString &texto, int tamanho)
{
    // Pads with zeros on the left and never shortens a text that is already long enough.
    return texto.size() >= tamanho ? texto : QString(tamanho - texto.size(), QLatin1Char('0')) + texto;
}

} // namespace

// ---------------------------------------------------------------- text

QString RemoveVirgulasExtremas(const QString &Texto)
{
    QString t = rtl::Trim(Texto);
    // Removes at most one comma at each end, so ",,a," becomes ",a".
    if (t.startsWith(QLatin1Char(',')))
        t.remove(0, 1);
    if (t.endsWith(QLatin1Char(',')))
        t.chop(1);
    return rtl::Trim(t);
}

void SubstituiTexto(const QString &Procurado, const QString &Novo, QString &Texto)
{
    if (Procurado.isEmpty() || !Texto.contains(Procurado))
        return;
    QString resultado;
    qsizetype de = 0;
    // The search resumes after each replaced match, and the inserted text is never searched again,
    // so replacing "aa" by "b" in "aaa" gives "ba".
    for (qsizetype p = Texto.indexOf(Procurado); p >= 0; p = Texto.indexOf(Procurado, de)) {
        resultado += Texto.mid(de, p - de) + Novo;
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
    // The match is exact and case-sensitive: "true" and "TRUE" both give false.
    return Texto == QLatin1String("True");
}

QString ValorOuMenosUm(const QString &Texto)
{
    // Text made only of blanks becomes -1. Any other text is returned untrimmed.
    return rtl::Trim(Texto).isEmpty() ? QStringLiteral("-1") : Texto;
}

QStringList QuebraTexto(const QString &Texto, const QString &, const QString &Separador)
{
    QStringList partes;
    QString resto = Texto;
    if (!Separador.isEmpty()) {
        // The second parameter is not read. Each match cuts off the piece before it, so "a;;b"
        // with ";" gives a, an empty piece and b.
        for (qsizetype p = resto.indexOf(Separador); p >= 0; p = resto.indexOf(Separador)) {
            partes << resto.left(p);
            resto = resto.mid(p + 1);
        }
    }
    // An empty final piece is dropped, so "a;b;" gives just a and b.
    if (!resto.isEmpty())
        partes << resto;
    return partes;
}

QString ExtraiCampo(const QString &Texto, int Posicao, QChar Separador)
{
    const QStringList campos = Texto.split(Separador);
    // Positions are 1-based and empty fields count as fields: in "a;;b", position 2 is empty,
    // while positions 0 and 4 give the empty string.
    if (Posicao < 1 || Posicao > campos.size())
        return QString();
    return campos[Posicao - 1];
}

int QuantidadeCampos(const QString &Texto, const QString &Caractere)
{
    if (Caractere.isEmpty())
        return 1;
    // Only the first character of Caractere is counted, so the result is the number of separators
    // plus one.
    return 1 + static_cast<int>(Texto.count(Caractere[0]));
}

QString RemoveEspacosDuplos(const QString &Texto, bool Trim)
{
    QString t = Texto;
    // One pass halves each run of spaces, so the loop repeats until none are left. Four spaces
    // take two passes to become one.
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
    for (const QChar c : Texto) {
        // Both tables line up character for character. A character in neither table becomes a
        // space, and so do the space itself and letters such as ü or ñ.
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
    // Adding 7 after the modulo keeps a negative day number's remainder in 0..6. In the array
    // order, remainder 0 is Saturday.
    const int resto = ((Juliano(Data) % 7) + 7) % 7;
    return QString::fromUtf16(Idioma == 1 ? portugues[resto] : espanhol[resto]);
}

bool MarcaConfere(const QString &Marca, bool ConsideraFiat)
{
    return Marca == QLatin1String("LEAP") || (ConsideraFiat && Marca == QLatin1String("FIAT"));
}

// ---------------------------------------------------------------- masks, CNPJ, CPF

QString AplicaMascara(const QString &Texto, const QString &Mascara)
{
    QString resultado = Mascara;
    // The source is trimmed and cut to the mask's length before filling, so extra characters at
    // its right end are lost.
    QString fonte = rtl::Trim(Texto).left(Mascara.size());
    if (Mascara.contains(QLatin1Char('#'))) {
        qsizetype j = 0;
        for (qsizetype i = 0; i < resultado.size(); ++i) {
            if (resultado[i] != QLatin1Char('#'))
                continue;
            // '#' marks are filled from left to right, and marks the source cannot reach become
            // spaces.
            resultado[i] = j < fonte.size() ? fonte[j++] : QLatin1Char(' ');
        }
    } else if (Mascara.contains(QLatin1Char('9'))) {
        // '9' marks become spaces and are filled from the right, together with any spaces the mask
        // already had. Text 1234 with mask 99.99 gives 12.34.
        resultado.replace(QLatin1Char('9'), QLatin1Char(' '));
        qsizetype j = fonte.size() - 1;
        for (qsizetype i = resultado.size() - 1; i >= 0 && j >= 0; --i)
            if (resultado[i] == QLatin1Char(' '))
                resultado[i] = fonte[j--];
    } else if (Mascara.contains(QLatin1Char('0'))) {
        bool negativo = false;
        qint64 numero = 0;
        // A negative integer loses its sign here, and the sign is written back afterwards.
        if (rtl::TryStrToInt64(fonte, numero) && numero < 0) {
            negativo = true;
            fonte = fonte.mid(fonte.indexOf(QLatin1Char('-')) + 1);
        }
        qsizetype j = fonte.size() - 1;
        for (qsizetype i = resultado.size() - 1; i >= 0 && j >= 0; --i)
            if (resultado[i] == QLatin1Char('0'))
                resultado[i] = fonte[j--];
        // The sign replaces the mask's first character: -12 in mask 0000 gives -012. Leading '0'
        // marks the source cannot reach stay as zeros.
        if (negativo && !resultado.isEmpty())
            resultado[0] = QLatin1Char('-');
    }
    return resultado;
}

QString AplicaMascaraDireita(const QString &Texto, const QString &Mascara)
{
    QString resultado = Mascara;
    // A mask with no '#' is returned unchanged, whatever the text is.
    if (!Mascara.contains(QLatin1Char('#')))
        return resultado;
    const QString fonte = rtl::Trim(Texto);
    qsizetype j = fonte.size() - 1;
    for (qsizetype i = resultado.size() - 1; i >= 0; --i) {
        if (resultado[i] != QLatin1Char('#'))
            continue;
        // Fills right-aligned: 123 in ##.## gives " 1.23", and the marks left over on the left
        // become spaces.
        resultado[i] = j >= 0 ? fonte[j--] : QLatin1Char(' ');
    }
    return resultado;
}

QString SomenteDigitos(const QString &Texto)
{
    QString t = Texto;
    // Removes only '.', '-' and '/'. Spaces and any other characters stay.
    t.remove(QLatin1Char('.'));
    t.remove(QLatin1Char('-'));
    t.remove(QLatin1Char('/'));
    return t;
}

QString NormalizaCNPJ(const QString &Texto)
{
    return PadEsquerda(SomenteDigitos(Texto), 14);
}

QString FormataCNPJ(const QString &Texto)
{
    // Strips the punctuation, left-pads the digits to fourteen, and lays them back into the CNPJ
    // pattern.
    return AplicaMascaraDireita(NormalizaCNPJ(Texto), QStringLiteral("##.###.###/####-##"));
}

QString FormataCPF(const QString &Texto)
{
    // Pads to eleven with zeros but strips nothing, so the text is expected to hold digits only.
    return AplicaMascaraDireita(PadEsquerda(Texto, 11), QStringLiteral("###.###.###-##"));
}

bool ValidaCNPJ(const QString &Texto)
{
    // The empty text would pad to fourteen zeros, whose check digits are
    // zeros too; neither it nor any one-digit repetition is a real CNPJ.
    if (Texto.isEmpty())
        return false;
    // A text longer than fourteen characters is not cut, so it fails the size check that follows.
    const QString cnpj = PadEsquerda(Texto, 14);
    if (cnpj.size() != 14)
        return false;
    // Rejects texts made of one repeated character, such as 11111111111111.
    if (cnpj.count(cnpj[0]) == cnpj.size())
        return false;
    const int d1 = DigitoCNPJ(cnpj.left(12));
    // The second check digit is computed over the twelve base digits followed by the first check
    // digit.
    const int d2 = DigitoCNPJ(cnpj.left(12) + QChar(u'0' + d1));
    return cnpj[12] == QChar(u'0' + d1) && cnpj[13] == QChar(u'0' + d2);
}

// ---------------------------------------------------------------- rounding and money

double ArredondaValor(int Expoente, double Valor)
{
    const long double p = Potencia10(Expoente);
    // A tiny nudge of p * 0.0001 lifts values stored just under a half. With Expoente -2, the
    // value 2.345 scales to about 234.500001, rounds to 235 and gives 2.35.
    const long double x = static_cast<long double>(Valor) / p + p * 0.0001L;
    return static_cast<double>(static_cast<long double>(rtl::Round(x)) * p);
}

double ArredondaMeioParaPar(int Decimais, double Valor, double Tolerancia)
{
    const long double a = std::fabs(static_cast<long double>(Valor));
    const long double p = Potencia10(std::abs(Decimais));
    // Works on the value modulo 10, scaled by 10^Decimais, so that g holds only the units digit
    // and the decimals. With a = 123.455 and 2 decimals, dezenas = 12 and g = 345.5.
    const long double dezenas = std::trunc(a / 10.0L);
    long double g = (a / 10.0L - dezenas) * 10.0L * p;
    // Rounding g to nine decimals clears binary noise such as 344.4999999999 before the digits are
    // inspected.
    g = std::round(g * 1e9L) / 1e9L; // halves away from zero
    long double mantido = std::trunc(g);
    // seguinte holds the two digits after the kept ones, so 50 is an exact half.
    const long double seguinte = std::trunc((g - mantido) * 100.0L);
    if (seguinte > 50.0L) {
        mantido += 1.0L;
    } else if (seguinte == 50.0L) {
        const bool impar = static_cast<qint64>(mantido) % 2 != 0;
        const long double g10 = g * 10.0L;
        // At a half, an odd kept digit goes up, which gives 345.5 -> 346. An even one stays unless
        // something beyond the half exceeds Tolerancia, so 344.5 stays 344 and 123.445 gives
        // 123.44.
        if (impar || g10 - std::trunc(g10) > static_cast<long double>(Tolerancia))
            mantido += 1.0L;
    }
    const long double resultado = dezenas * 10.0L + mantido / p;
    // The rounding ran on the absolute value, and the sign is restored last.
    return static_cast<double>(Valor < 0 ? -resultado : resultado);
}

double CortaDecimais(int Decimais, double Valor)
{
    // Works on the 15-significant-digit text, so the cut digits are those a person would read. For
    // example, 1.239 with 2 decimals gives 1.23.
    const QString geral = QString::number(Valor, 'g', 15);
    // A text with an exponent has no decimals to cut: tiny values become 0,
    // huge ones are whole already.
    if (geral.contains(QLatin1Char('e')) || geral.contains(QLatin1Char('E')))
        return std::trunc(Valor);
    const qsizetype ponto = geral.indexOf(QLatin1Char('.'));
    // A negative Decimais counts as zero, and a value with no decimals gets "0", so 5 becomes
    // "5.0".
    QString digitos = ponto < 0 ? QString() : geral.mid(ponto + 1).left(std::max(Decimais, 0));
    if (digitos.isEmpty())
        digitos = QStringLiteral("0");
    // The sign is written apart so that values between -1 and 0, whose
    // integer part is 0, stay negative.
    const QString texto = (Valor < 0 ? QStringLiteral("-") : QString())
                          + QString::number(std::fabs(std::trunc(Valor)), 'f', 0)
                          + QLatin1Char('.') + digitos;
    return texto.toDouble();
}

double TruncaDecimais(int Decimais, double Valor)
{
    const int d = std::max(Decimais, 0);
    const double inteiro = std::trunc(Valor);
    const double fracao = Valor - inteiro;
    // Formats the fraction with one digit more than wanted and chops that digit. With d = 2, 0.239
    // gives "0.239" and then "0.23". With d = 0, the separator left behind is chopped as well.
    QString texto = rtl::FloatToStrF(fracao, rtl::ffFixed, 15, d + 1);
    texto.chop(1);
    if (texto.endsWith(rtl::DefaultFormatSettings().DecimalSeparator))
        texto.chop(1);
    return inteiro + rtl::StrToFloat(texto);
}

double TruncaValor(int Decimais, double Valor)
{
    return TruncaDecimais(Decimais, Valor);
}

namespace {
double ArredondaPorTipo(const QString &tipo, double x)
{
    if (tipo == QLatin1String("A"))
        return ArredondaMeioParaPar(2, x, 0.00001);
    if (tipo == QLatin1String("P"))
        return ArredondaValor(-2, x);
    return CortaDecimais(2, x);
}
} // namespace

double CalculaPercentual(const QString &Tipo, double Valor, double Percentual)
{
    if (Valor == 0 || Percentual == 0)
        return 0;
    return ArredondaPorTipo(Tipo, Valor * Percentual / 100.0);
}

double CalculaParcela(int Parcelas, const QString &Tipo, double Valor)
{
    // A zero Valor or a zero Parcelas gives 0, so the division below never runs with a zero
    // divisor.
    if (Valor == 0 || Parcelas == 0)
        return 0;
    return ArredondaPorTipo(Tipo, Valor / Parcelas);
}

double CalculaDiferencaParcelas(int Parcelas, const QString &Tipo, double Total, double Parcela)
{
    if (Total == 0 || Parcela == 0 || Parcelas == 0)
        return 0;
    // What the parcels leave over: 100 in 3 parcels of 33.33 leaves 100 - 99.99 = 0.01, which is
    // then rounded like the parcels.
    const double x = Total - Parcela * Parcelas;
    if (Tipo == QLatin1String("A"))
        return ArredondaMeioParaPar(2, x, 0.00001);
    if (Tipo == QLatin1String("P"))
        return ArredondaValor(-2, x);
    // When the type is neither A nor P, the difference is rounded to two decimals through a
    // formatted text and read back.
    return rtl::StrToFloat(rtl::FormatFloat(QStringLiteral("0.00"), x));
}

// ---------------------------------------------------------------- SQL text

QString ValorParaSQL(const QString &Valor, const QString &Tipo, const QString &BancoDados)
{
    // An empty value gives NULL whatever the type. Every result ends with a comma, so that calls
    // can be chained into a value list.
    if (Valor.isEmpty())
        return QStringLiteral("NULL,");
    const QChar tipo = Tipo.isEmpty() ? QChar() : Tipo[0];
    if (tipo == QLatin1Char('A'))
        return rtl::QuotedStr(Valor) + QLatin1Char(',');
    if (tipo == QLatin1Char('D'))
        return DataPSql(BancoDados, rtl::StrToDate(Valor)) + QLatin1Char(',');
    if (tipo == QLatin1Char('F')) {
        QString v = Valor;
        v.remove(QLatin1Char('.'));
        const qsizetype virgula = v.indexOf(QLatin1Char(','));
        // 'F' takes the Brazilian form: "1.234,56" loses its thousand dots and its comma becomes a
        // point, giving 1234.56.
        if (virgula >= 0)
            v[virgula] = QLatin1Char('.');
        return ExigeNumero(v) + QLatin1Char(',');
    }
    if (tipo == QLatin1Char('N'))
        return ExigeNumero(Valor) + QLatin1Char(',');
    // An unknown or empty type gives an empty string with no comma.
    return QString();
}

QString MontaListaIn(const QString &Campo, const QString &Lista, int Grupo, bool Aspas)
{
    if (Lista.isEmpty())
        return QString();
    QStringList valores;
    if (Aspas) {
        QString l = Lista;
        // In quoted mode, ", " is collapsed so values lose one leading blank. Unquoted values are
        // only checked and keep their blanks.
        l.replace(QLatin1String(", "), QLatin1String(","));
        for (const QString &v : l.split(QLatin1Char(',')))
            valores << rtl::QuotedStr(v);
    } else {
        valores = Lista.split(QLatin1Char(','));
        for (const QString &v : valores)
            ExigeNumero(v);
    }
    if (valores.size() == 1)
        return QStringLiteral("( ") + QStringLiteral(" (") + Campo + QStringLiteral(" = ") + valores[0]
               + QStringLiteral(") ") + QStringLiteral(" )");
    if (Grupo < 1)
        throw rtl::EConvertError(QStringLiteral("Tamanho de grupo inválido para a lista IN: %1").arg(Grupo));
    const QString abre = QStringLiteral(" (") + Campo + QStringLiteral(" in (");
    QString texto = abre;
    for (qsizetype k = 1; k < valores.size(); ++k) {
        texto += valores[k - 1] + QStringLiteral(", ");
        if (k % Grupo == 0)
            texto = RemoveVirgulasExtremas(texto) + QStringLiteral(")) ") + QLatin1Char('\n')
                    + QStringLiteral("or (") + Campo + QStringLiteral(" in (");
    }
    texto += valores.last() + QStringLiteral(")) ");
    return QStringLiteral("( ") + texto + QStringLiteral(" )");
}

QString MontaFiltroEmpresaRevenda(const QString &Lista, const QString &CampoEmpresa,
                                  const QString &CampoRevenda, int Opcao)
{
    QString lista = rtl::Trim(Lista);
    if (lista.isEmpty())
        lista = QStringLiteral("0.0");
    if (lista.count(QLatin1Char('.')) <= 1 && Opcao == 2)
        Opcao = 0;

    struct Par { QString empresa, revenda; };
    QList<Par> pares;
    for (const QString &item : lista.split(QLatin1Char(','))) {
        const qsizetype ponto = item.indexOf(QLatin1Char('.'));
        QString empresa = ponto < 0 ? item : item.left(ponto);
        QString revenda = ponto < 0 ? QString() : item.mid(ponto + 1);
        if (empresa.isEmpty())
            empresa = QStringLiteral("-1");
        if (revenda.isEmpty())
            revenda = QStringLiteral("-1");
        ExigeNumero(empresa);
        if (revenda.contains(QLatin1Char('\''))) {
            // A dealership given quoted is written quoted: the surrounding
            // quotes go, inner ones are doubled.
            QString interno = revenda;
            if (interno.startsWith(QLatin1Char('\'')))
                interno.remove(0, 1);
            if (interno.endsWith(QLatin1Char('\'')))
                interno.chop(1);
            revenda = rtl::QuotedStr(interno);
        } else {
            ExigeNumero(revenda);
        }
        pares << Par{empresa, revenda};
    }

    // Option 0 gives "(E = 1 and R = 10) or (E = 1 and R = 11)", one bracket per pair.
    if (Opcao == 0) {
        QStringList condicoes;
        for (const Par &p : pares)
            condicoes << QStringLiteral("(") + CampoEmpresa + QStringLiteral(" = ") + p.empresa
                             + QStringLiteral(" and ") + CampoRevenda + QStringLiteral(" = ") + p.revenda
                             + QStringLiteral(")");
        return condicoes.join(QStringLiteral(" or "));
    }
    if (Opcao == 1) {
        QStringList empresas;
        for (const Par &p : pares)
            empresas << p.empresa;
        // Option 1 keeps only the companies, duplicates included: "1.10,1.11" gives "E in (1,1)".
        return CampoEmpresa + QStringLiteral(" in (") + empresas.join(QLatin1Char(',')) + QStringLiteral(")");
    }
    if (Opcao != 2)
        return QString();

    // One IN list of dealerships per run of the same company; every 900
    // items a new list starts even for the same company, so that no list
    // passes the engines' limit.
    QString texto = QStringLiteral("(");
    QString anterior;
    QStringList revendas;
    for (qsizetype i = 0; i < pares.size(); ++i) {
        const bool quebra = i > 0 && i % 900 == 0;
        // For "1.10,1.11,2.5", option 2 yields "((E = 1 and R in (10,11)) or (E = 2 and R in
        // (5)))". Only consecutive runs group together, so a company that comes back later opens a
        // new bracket.
        if (i == 0 || quebra || rtl::Trim(pares[i].empresa) != rtl::Trim(anterior)) {
            if (i > 0)
                texto += revendas.join(QLatin1Char(',')) + QStringLiteral(")) or ");
            texto += QStringLiteral("(") + CampoEmpresa + QStringLiteral(" = ") + pares[i].empresa
                     + QStringLiteral(" and ") + CampoRevenda + QStringLiteral(" in (");
            revendas.clear();
        }
        revendas << pares[i].revenda;
        anterior = pares[i].empresa;
    }
    texto += revendas.join(QLatin1Char(',')) + QStringLiteral(")))");
    return texto;
}

QString MontaFiltroChaves(const QStringList &Campos, const QString &Lista)
{
    // Each comma item is a dotted tuple matched to Campos in order. For fields A and B, "1.2,3.4"
    // gives "((A = 1 and B = 2 ) or ( A = 3 and B = 4))".
    const QStringList itens = LeTextoVirgula(Lista);
    QString texto = QStringLiteral("((");
    for (qsizetype i = 0; i < itens.size(); ++i) {
        if (i > 0)
            texto += QStringLiteral(" ) or ( ");
        QString item = itens[i];
        QStringList condicoes;
        for (const QString &campo : Campos) {
            const qsizetype ponto = item.indexOf(QLatin1Char('.'));
            const QString valor = ponto < 0 ? item : item.left(ponto);
            item = ponto < 0 ? QString() : item.mid(ponto + 1);
            // A tuple with fewer parts than Campos leaves an empty value, which ExigeNumero
            // rejects. Parts beyond the field count are ignored.
            condicoes << campo + QStringLiteral(" = ") + ExigeNumero(valor);
        }
        texto += condicoes.join(QStringLiteral(" and "));
    }
    if (!itens.isEmpty())
        texto += QStringLiteral(")");
    return texto + QStringLiteral(")");
}

// ---------------------------------------------------------------- datasets and JSON

bool CopiaDataSet(std::unique_ptr<TClientDataSet> &Destino, TDataSet *Origem)
{
    try {
        Destino = std::make_unique<TClientDataSet>();
        // Fields are copied by name, data type and size only.
        for (TField *campo : Origem->Fields())
            Destino->FieldDefs().Add(campo->FieldName(), campo->DataType(), campo->Size());
        Destino->CreateDataSet();
        // The source is left at its end, and the copy is positioned on its first record.
        for (Origem->First(); !Origem->Eof(); Origem->Next()) {
            Destino->Append();
            // By name: the copy never depends on the order of the fields.
            for (TField *campo : Origem->Fields())
                Destino->FieldByName(campo->FieldName())->SetValue(campo->Value());
            Destino->Post();
        }
        Destino->First();
        return true;
    } catch (...) {
        // Any exception gives false, and Destino keeps whatever it held at that moment.
        return false;
    }
}

namespace {

using JsonOrdenado = nlohmann::ordered_json;

JsonOrdenado LeJson(const QString &texto)
{
    try {
        // The text goes in as UTF-8. Parse errors leave as EConvertError with the library's
        // message.
        return JsonOrdenado::parse(texto.toStdString());
    } catch (const nlohmann::json::exception &e) {
        throw rtl::EConvertError(QStringLiteral("Texto JSON inválido: %1").arg(QString::fromUtf8(e.what())));
    }
}

// Field type for one JSON value (ftUnknown for null).
TFieldType TipoDoValor(const JsonOrdenado &v)
{
    if (v.is_null())
        return ftUnknown;
    if (v.is_boolean())
        return ftBoolean;
    if (v.is_number_integer() || v.is_number_unsigned()) {
        // Integers that fit in 32 bits become ftInteger. Larger ones, and unsigned values above
        // INT_MAX, become ftLargeint.
        const bool cabe32 = v.is_number_integer() ? (v.get<qint64>() >= INT_MIN && v.get<qint64>() <= INT_MAX)
                                                  : v.get<quint64>() <= quint64(INT_MAX);
        return cabe32 ? ftInteger : ftLargeint;
    }
    if (v.is_number_float())
        return ftFloat;
    if (v.is_string())
        return ftString;
    return ftMemo; // objects and arrays travel as their JSON text
}

// The type a column needs for two of its values.
TFieldType Combina(TFieldType a, TFieldType b)
{
    // Nulls never decide a type. Integer with Largeint gives Largeint, any number with Float gives
    // Float, number with text gives String, and Memo wins over everything else.
    if (a == ftUnknown || a == b)
        return b;
    if (b == ftUnknown)
        return a;
    const auto numerico = [](TFieldType t) { return t == ftInteger || t == ftLargeint || t == ftFloat; };
    if (numerico(a) && numerico(b))
        return (a == ftFloat || b == ftFloat) ? ftFloat : ftLargeint;
    if (a == ftMemo || b == ftMemo)
        return ftMemo;
    return ftString;
}

QString TextoDoValor(const JsonOrdenado &v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_boolean())
        return v.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.is_number_float())
        return QString::number(v.get<double>(), 'g', 15);
    // Integers, objects and arrays come out as their JSON text, and floats as 15 significant
    // digits.
    return QString::fromStdString(v.dump());
}

QVariant ValorParaCampo(const JsonOrdenado &v, TFieldType tipo)
{
    if (v.is_null())
        return QVariant();
    switch (tipo) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
        if (v.is_number())
            return QVariant(v.get<int>());
        return QVariant(TextoDoValor(v).toInt());
    case ftLargeint:
        if (v.is_number())
            return QVariant(v.get<qint64>());
        return QVariant(TextoDoValor(v).toLongLong());
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
        if (v.is_number())
            return QVariant(v.get<double>());
        return QVariant(TextoDoValor(v).toDouble());
    case ftBoolean:
        if (v.is_boolean())
            return QVariant(v.get<bool>());
        // Non-boolean values count as true only for the text "true", in any case.
        return QVariant(TextoDoValor(v).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    case ftDate: {
        const QString t = TextoDoValor(v);
        // Only the first ten characters are read as an ISO date, so a timestamp text also gives
        // its date.
        QDate d = QDate::fromString(t.left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case ftDateTime: case ftTimeStamp: {
        const QString t = TextoDoValor(v);
        QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(t.left(10), Qt::ISODate), QTime(0, 0));
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case ftTime: {
        const QTime h = QTime::fromString(TextoDoValor(v), Qt::ISODateWithMs);
        return h.isValid() ? QVariant(h) : QVariant();
    }
    default:
        return QVariant(TextoDoValor(v));
    }
}

} // namespace

void PreencheDataSetJSON(TClientDataSet *DataSet, const QString &JsonArray, const TFieldDefs *Definicoes)
{
    // Empty text leaves the dataset untouched. Any other text must be a JSON array.
    if (JsonArray.isEmpty())
        return;
    const JsonOrdenado linhas = LeJson(JsonArray);
    if (!linhas.is_array())
        throw rtl::EConvertError(QStringLiteral("O texto JSON não é uma lista de registros"));

    DataPacket pacote;
    if (Definicoes) {
        // Given definitions fix the columns. Keys not among them are ignored when the rows are
        // filled.
        for (const TFieldDef &def : *Definicoes) {
            TPacketField campo;
            campo.Name = def.Name;
            campo.DataType = def.DataType;
            campo.Size = def.Size;
            campo.Precision = def.Precision;
            pacote.Fields << campo;
        }
    } else {
        // Columns in the order their keys first appear; the type fits every
        // value of the column.
        for (const JsonOrdenado &objeto : linhas) {
            // Elements that are not objects contribute neither columns nor rows.
            if (!objeto.is_object())
                continue;
            for (auto it = objeto.begin(); it != objeto.end(); ++it) {
                const QString nome = QString::fromStdString(it.key());
                int i = pacote.FieldIndex(nome);
                if (i < 0) {
                    TPacketField campo;
                    campo.Name = nome;
                    pacote.Fields << campo;
                    i = int(pacote.Fields.size()) - 1;
                }
                TPacketField &campo = pacote.Fields[i];
                campo.DataType = Combina(campo.DataType, TipoDoValor(it.value()));
                if (!it.value().is_null())
                    campo.Size = std::max(campo.Size, int(TextoDoValor(it.value()).size()));
            }
        }
        for (TPacketField &campo : pacote.Fields) {
            if (campo.DataType == ftUnknown)
                campo.DataType = ftString;
            // A column holding only nulls becomes a string. Strings get a size of at least 1, and
            // other types get 0.
            campo.Size = campo.DataType == ftString ? std::max(campo.Size, 1) : 0;
        }
    }

    for (const JsonOrdenado &objeto : linhas) {
        if (!objeto.is_object())
            continue;
        TPacketRow linha;
        // Keys a row lacks stay null because the row is sized to all columns up front.
        linha.Values.resize(pacote.Fields.size());
        for (auto it = objeto.begin(); it != objeto.end(); ++it) {
            const int i = pacote.FieldIndex(QString::fromStdString(it.key()));
            if (i >= 0)
                linha.Values[i] = ValorParaCampo(it.value(), pacote.Fields[i].DataType);
        }
        pacote.Rows << linha;
    }
    // The dataset's fields and records come from this packet.
    DataSet->SetData(pacote);
}

void JSONParaDataSet(const QString &Json, std::unique_ptr<TClientDataSet> &DataSet, QString &Tabela,
                     QString &Where, QString &Acao)
{
    // The text is read as the Unicode it is: accented letters keep their
    // value whether they come escaped or not.
    const JsonOrdenado objeto = LeJson(Json);
    if (!objeto.is_object())
        throw rtl::EConvertError(QStringLiteral("O texto JSON não é um objeto"));
    const auto texto = [&](const char *chave) {
        const auto it = objeto.find(chave);
        return it == objeto.end() || it->is_null() ? QString() : TextoDoValor(*it);
    };
    Tabela = texto("tabela");
    Where = texto("where");
    Acao = texto("acao");
    // A fresh dataset is always created, and it stays empty when "dataset" is missing or is not an
    // array.
    DataSet = std::make_unique<TClientDataSet>();
    const auto linhas = objeto.find("dataset");
    if (linhas != objeto.end() && linhas->is_array())
        PreencheDataSetJSON(DataSet.get(), QString::fromStdString(linhas->dump()), nullptr);
}

// ---------------------------------------------------------------- dialog

int MensagemTraduzida(const QString &Mensagem, ui::TMsgDlgType Tipo, ui::TMsgDlgButtons Botoes)
{
    ui::MessageRequest pedido;
    pedido.text = Mensagem;
    pedido.type = Tipo;
    pedido.buttons = Botoes;
    // mtCustom keeps whatever caption the dialog service supplies.
    switch (Tipo) {
    case ui::mtConfirmation: pedido.caption = QStringLiteral("Confirmação"); break;
    case ui::mtWarning: pedido.caption = QStringLiteral("Aviso"); break;
    case ui::mtError: pedido.caption = QStringLiteral("Erro"); break;
    case ui::mtInformation: pedido.caption = QStringLiteral("Informação"); break;
    case ui::mtCustom: break;
    }
    const std::pair<ui::TMsgDlgBtn, const char16_t *> traducoes[] = {
        {ui::mbYes, u"&Sim"},         {ui::mbNo, u"&Não"},        {ui::mbCancel, u"&Cancelar"},
        {ui::mbAbort, u"&Abortar"},   {ui::mbRetry, u"&Repetir"}, {ui::mbIgnore, u"&Ignorar"},
        {ui::mbAll, u"&Todos"},       {ui::mbHelp, u"A&juda"},
    };
    // Portuguese captions are set only for buttons present in Botoes. Buttons missing from the
    // table keep their default text.
    for (const auto &[botao, texto] : traducoes)
        if (Botoes.testFlag(botao))
            pedido.buttonCaptions.insert(botao, QString::fromUtf16(texto));
    return ui::DialogService().MessageDlg(pedido);
}

// ---------------------------------------------------------------- process memory

qint64 MemoriaUsadaKB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // In /proc/self/statm, the second field is the resident set in pages. For example, 2500 pages
    // of 4096 bytes give 10000 KB.
    const QList<QByteArray> campos = statm.readAll().simplified().split(' ');
    if (campos.size() < 2)
        return 0;
    bool ok = false;
    const qint64 paginas = campos[1].toLongLong(&ok);
    const long tamanhoPagina = sysconf(_SC_PAGESIZE);
    if (!ok || tamanhoPagina <= 0)
        return 0;
    // Any read or parse failure gives 0, not an error.
    return paginas * tamanhoPagina / 1024;
}

void LiberaMemoria()
{
    // glibc's malloc_trim(0) hands freed heap pages back to the system.
    malloc_trim(0);
    QCoreApplication *app = QCoreApplication::instance();
    // Events are processed only on the application's own thread, and never when no application
    // object exists.
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents();
}

// ---------------------------------------------------------------- stored password

namespace EmbaralhamentoSenha {
const QString Alfabeto1 = QStringLiteral("6wrezTIsKC2W9xY7JtNSbOVQognlkZy3uq0iPEdU");
const QString Alfabeto2 = QStringLiteral(
    ",\"1@d*q5?e$_`0rhJFj|m:KXz~B]A82lN}u+iZo/ERnTf6{(M4HUIDOv!7-y3xSPQ&[CGp.>w^s<\\t'Y;gbV9=c)kW%#aL");
const QString Caracteres = QStringLiteral(
    "4qKth^Z#TQ9N[,yvj|2-X8!`FMBLUJHWbu;7Elf~5w+}D%Ix.@A&/P'V\\=_\"<>?dmz6oi3*$:sCear0g1]nOpGR(Sck{)Y");
const std::array<int, 40> Posicoes = {4,   8,   9,   11,  18,  34,  41,  48,  51,  53,
                                      54,  72,  75,  85,  89,  97,  98,  105, 108, 116,
                                      119, 124, 127, 131, 148, 151, 163, 178, 189, 190,
                                      196, 207, 215, 224, 226, 227, 228, 235, 241, 247};
} // namespace EmbaralhamentoSenha

QString DesembaralhaTexto(const QString &Texto)
{
    using namespace EmbaralhamentoSenha;
    if (Texto.isEmpty())
        return QString();
    // The last character is the length marker, and a missing one yields k = 0 and an empty result.
    const qsizetype k = Alfabeto1.indexOf(Texto.back()) + 1;
    QString senha;
    int contador = static_cast<int>(Posicoes.size());
    for (auto it = Posicoes.rbegin(); it != Posicoes.rend(); ++it, --contador) {
        // Counter c pairs with Posicoes[c - 1], so k = 3 admits only the three lowest positions,
        // read from the highest down.
        if (k < contador || *it > Texto.size())
            continue;
        const qsizetype r = Alfabeto2.indexOf(Texto[*it - 1]);
        if (r >= 0)
            senha += Caracteres[r];
    }
    return senha;
}
