/*
 * Builds an INSERT statement one column at a time: each typed adder turns its value into SQL text
 * and appends the column and the value to two parallel lists, returning the builder so calls
 * chain. Comando joins both lists in call order. Money and percentages must be finite and are
 * written with a point as the decimal separator, and HISTORICO on FIN_TITULO is cut to 200
 * characters. When FIntegracao is set, placeholders for an integration column and value are
 * appended at the end.
 */
#include "finance/InsercaoTitulo.h"

#include "finance/udmIntegracaoFinanceiraServer.h"
#include "framework/BrevikUtilsDatas.h"
#include "platform/data/DBFields.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

#include <cmath>

namespace {

// FIN_TITULO.HISTORICO is VARCHAR(200): every writer's history is cut here.
constexpr int kTamanhoHistorico = 200;

// Throws EConvertError naming the column for NaN or infinity, so such a value never reaches the
// statement text.
void ExigeFinito(double Valor, const QString &Coluna)
{
    if (!std::isfinite(Valor))
        throw rtl::EConvertError(QStringLiteral("Valor inválido para a coluna ") + Coluna +
                                 QStringLiteral(": ") + QString::number(Valor));
}

// The process's format writes "," as decimal separator; statements take ".".
QString ComPonto(const QString &Mascara, double Valor)
{
    // For -0.001 the mask "########0.00" gives "-0,00", then "-0.00"; removing '-', '0' and '.'
    // leaves nothing, so the sign is dropped and "0.00" is returned.
    QString texto = rtl::FormatFloat(Mascara, Valor).replace(QLatin1Char(','), QLatin1Char('.'));
    // "-0.00": a value that rounds to zero is written without a sign.
    if (texto.startsWith(QLatin1Char('-'))
        && QString(texto).remove(QLatin1Char('-')).remove(QLatin1Char('0')).remove(QLatin1Char('.')).isEmpty())
        texto.remove(0, 1);
    return texto;
}

} // namespace

TInsercaoTitulo::TInsercaoTitulo(const QString &Tabela, const QString &BancoDados)
    : FTabela(Tabela), FBancoDados(BancoDados)
{
}

// Every adder below goes through here, so column i always pairs with value i.
TInsercaoTitulo &TInsercaoTitulo::Adiciona(const QString &Coluna, const QString &Valor)
{
    FColunas << Coluna;
    FValores << Valor;
    return *this;
}

TInsercaoTitulo &TInsercaoTitulo::Inteiro(const QString &Coluna, qint64 Valor)
{
    return Adiciona(Coluna, QString::number(Valor));
}

TInsercaoTitulo &TInsercaoTitulo::Numero(const QString &Coluna, double Valor)
{
    ExigeFinito(Valor, Coluna);
    return Adiciona(Coluna, QString::number(Valor, 'f', 0));
}

TInsercaoTitulo &TInsercaoTitulo::Texto(const QString &Coluna, const QString &Valor, int Maximo)
{
    // For other columns a Maximo of zero or less means no cut, but on FIN_TITULO.HISTORICO that,
    // or any limit above 200, becomes 200.
    if (FTabela.compare(QLatin1String("FIN_TITULO"), Qt::CaseInsensitive) == 0
        && Coluna.compare(QLatin1String("HISTORICO"), Qt::CaseInsensitive) == 0
        && (Maximo <= 0 || Maximo > kTamanhoHistorico))
        Maximo = kTamanhoHistorico;
    return Adiciona(Coluna, rtl::QuotedStr(Maximo > 0 ? Valor.left(Maximo) : Valor));
}

TInsercaoTitulo &TInsercaoTitulo::Duplicata(const QString &Coluna, int Parcela)
{
    return Adiciona(Coluna, rtl::QuotedStr(CompletaZeros(Parcela, 2)));
}

QString TInsercaoTitulo::TextoDinheiro(double Valor, const QString &Coluna)
{
    ExigeFinito(Valor, Coluna);
    return ComPonto(QStringLiteral("########0.00"), Valor);
}

QString TInsercaoTitulo::TextoPercentual(double Valor, const QString &Coluna)
{
    ExigeFinito(Valor, Coluna);
    return ComPonto(QStringLiteral("#####0.0000"), Valor);
}

TInsercaoTitulo &TInsercaoTitulo::Dinheiro(const QString &Coluna, double Valor)
{
    return Adiciona(Coluna, TextoDinheiro(Valor, Coluna));
}

TInsercaoTitulo &TInsercaoTitulo::Percentual(const QString &Coluna, double Valor)
{
    return Adiciona(Coluna, TextoPercentual(Valor, Coluna));
}

TInsercaoTitulo &TInsercaoTitulo::Data(const QString &Coluna, rtl::TDateTime Valor)
{
    return Adiciona(Coluna, DataPSql(FBancoDados, Valor));
}

TInsercaoTitulo &TInsercaoTitulo::Nulo(const QString &Coluna)
{
    return Adiciona(Coluna, QStringLiteral("null"));
}

QString TInsercaoTitulo::Comando() const
{
    // The placeholders follow the last column and value with no separator, so whatever replaces
    // them must supply its own leading comma.
    const QString campo = FIntegracao ? QStringLiteral("@CAMPO_INTEGRACAO@") : QString();
    const QString valor = FIntegracao ? QStringLiteral("@VALOR_INTEGRACAO@") : QString();
    return QStringLiteral("insert into ") + FTabela + QStringLiteral(" (") +
           FColunas.join(QStringLiteral(", ")) + campo + QStringLiteral(") values (") +
           FValores.join(QStringLiteral(", ")) + valor + QLatin1Char(')');
}

// A null field is written as SQL null; otherwise its integer is written through Inteiro.
TInsercaoTitulo &TInsercaoTitulo::InteiroDoCampo(const QString &Coluna, const TField *Campo)
{
    return Campo->IsNull() ? Nulo(Coluna) : Inteiro(Coluna, Campo->AsInteger());
}

TInsercaoTitulo &TInsercaoTitulo::TextoDoCampo(const QString &Coluna, const TField *Campo)
{
    return Campo->IsNull() ? Nulo(Coluna) : Texto(Coluna, Campo->AsString());
}
