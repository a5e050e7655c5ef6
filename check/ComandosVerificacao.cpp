/*
 * Builds the text of the two stock-composition check statements. MontaValoresVerificacao turns the
 * caller's month dates into SQL date literals and month numbers, and MontaSQLVerificacao picks one
 * of the two builders. Each builder first refuses non-digit company or dealership values, then
 * joins fixed clause fragments with single blanks. Inside, a derived table named TABELA_AUXILIAR
 * sums, per item of PEC_ITEM_REVENDA, the month's entries, its negated exits and the opening
 * balance. The outer query joins that table to PEC_ITEM_ESTOQUE and keeps only the items that fail
 * the check.
 */
#include "check/ComandosVerificacao.h"

#include "framework/BrevikUtilsDatas.h"
#include "platform/data/DialetoBanco.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"

#include <QStringList>
#include <stdexcept>

namespace {

// The fragments carry no blank at either end, so this single blank is the only separator between
// clauses.
QString Join(const QStringList &clausulas)
{
    return clausulas.join(QLatin1Char(' '));
}

// The month's movement lines of one kind ('E' entries, 'S' exits) with the
// filters every movement shares. The caller appends its own subtype rules.
QString FiltroMovimento(const TValoresVerificacao &v, const QString &tipo)
{
    // The five values go in with one multi-argument arg call, so a '%' inside a value is not
    // substituted again. Inicio and Fim are inserted unquoted because they are already SQL
    // literals. The text binds MC and TT, so the subtype rules the caller appends may refer to
    // those aliases.
    return QStringLiteral(
               "from FAT_MOVIMENTO_ITEM MI, FAT_MOVIMENTO_CAPA MC, FAT_TIPO_TRANSACAO TT "
               "where MI.EMPRESA = MC.EMPRESA and MI.REVENDA = MC.REVENDA and MI.TIPO_TRANSACAO = MC.TIPO_TRANSACAO "
               "and MI.NUMERO_NOTA_FISCAL = MC.NUMERO_NOTA_FISCAL and MI.SERIE_NOTA_FISCAL = MC.SERIE_NOTA_FISCAL "
               "and MI.CONTADOR = MC.CONTADOR and MI.TIPO_TRANSACAO = TT.TIPO_TRANSACAO "
               "and MI.EMPRESA = %1 and MI.REVENDA = %2 and MI.CALCULADO = 'F' and TT.TIPO = '%3' "
               "and DTA_ENTRADA_SAIDA between %4 and %5 and MC.STATUS <> 'C' and TT.SUBTIPO_TRANSACAO <> 'P'")
        .arg(v.Empresa, v.Revenda, tipo, v.Inicio, v.Fim);
}

// The alias fills all three %1 places. For example, "ENTRADAS" gives "ENTRADAS on
// (ENTRADAS.EMPRESA = PIR.EMPRESA and ...)". The result joins a sub-select that has just been
// closed to the PIR rows of the outer from.
QString JuncaoPorItem(const QString &alias)
{
    return QStringLiteral("%1 on (%1.EMPRESA = PIR.EMPRESA and %1.REVENDA = PIR.REVENDA and %1.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE)")
        .arg(alias);
}

// Builds the opening balance of the given year and month as a left join, so an item with no
// balance row still appears with nulls. The cost statement calls it twice: once for the checked
// month and once for the month after.
QString SaldoInicial(const TValoresVerificacao &v, int ano, int mes, const QString &alias)
{
    return QStringLiteral("left outer join (select EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE "
                          "from PEC_ESTOQUEINICIAL where EMPRESA = %1 and REVENDA = %2 and ANO = %3 and MES = %4) ")
               .arg(v.Empresa, v.Revenda, QString::number(ano), QString::number(mes))
        + JuncaoPorItem(alias);
}

// The quantity check leaves out an invoice that points, through
// FATOPERACAO_ORIGINAL, to an original operation of subtype 'S'.
QString SemOriginalS()
{
    // Starts with "and", so it must directly follow FiltroMovimento, whose MC and TT aliases it
    // uses.
    return QStringLiteral(
        "and TT.SUBTIPO_TRANSACAO <> 'P' AND TT.SUBTIPO_TRANSACAO NOT IN ('S') AND NOT EXISTS ( SELECT 1 "
        "FROM FAT_MOVIMENTO_CAPA FMC2 INNER JOIN FAT_TIPO_TRANSACAO FTT2 ON (FMC2.TIPO_TRANSACAO = FTT2.TIPO_TRANSACAO) "
        "WHERE FMC2.EMPRESA = MC.EMPRESA AND FMC2.REVENDA = MC.REVENDA AND FMC2.FATOPERACAO = MC.FATOPERACAO_ORIGINAL "
        "AND FTT2.SUBTIPO_TRANSACAO = 'S' GROUP BY FMC2.FATOPERACAO )");
}

// The closing parenthesis ends the sub-select opened by kSelectEntradas or kSelectSaidas.
// JuncaoPorItem must follow it to name that sub-select and join it.
const QString kGrupoItem = QStringLiteral("group by MI.EMPRESA, MI.REVENDA, MI.ITEM_ESTOQUE)");
const QString kSelectEntradas = QStringLiteral(
    "left outer join (select MI.EMPRESA, MI.REVENDA, MI.ITEM_ESTOQUE, sum(MI.QUANTIDADE * 1) QUANTIDADE, "
    "sum(MI.VAL_CUSTO_MEDIO) VAL_CUSTO_TOTAL");
// Exits negate both quantity and cost, so a plain sum gives opening + entries - exits. For
// example, opening 10, entries 5 and exits 3 give 10 + 5 + (-3) = 12.
const QString kSelectSaidas = QStringLiteral(
    "left outer join (select MI.EMPRESA, MI.REVENDA, MI.ITEM_ESTOQUE, sum(MI.QUANTIDADE * -1) QUANTIDADE, "
    "sum(MI.VAL_CUSTO_MEDIO * -1) VAL_CUSTO_TOTAL");
// Each coalesce turns a side missing from the left joins into zero. An item with no movement then
// totals just its opening balance.
const QString kTotaisItem = QStringLiteral(
    "select PIR.EMPRESA, PIR.REVENDA, PIR.ITEM_ESTOQUE, sum(coalesce(ENTRADAS.QUANTIDADE, 0) + "
    "coalesce(SAIDAS.QUANTIDADE, 0) + coalesce(ESTOQUE_INICIAL.QTD_CONTABIL, 0)) QUANTIDADE_REAL, "
    "sum(coalesce(ENTRADAS.VAL_CUSTO_TOTAL, 0) + coalesce(SAIDAS.VAL_CUSTO_TOTAL, 0) + "
    "coalesce(ESTOQUE_INICIAL.VAL_ESTOQUE, 0)) VALOR");

// Closes the parenthesis opened after "PEC_ITEM_ESTOQUE PIE, (" in the first clause and names the
// derived table. The grouping also lists PIR.QTD_CONTABIL.
QString FiltroRevenda(const TValoresVerificacao &v)
{
    return QStringLiteral("where PIR.EMPRESA = %1 and PIR.REVENDA = %2 group by PIR.EMPRESA, PIR.REVENDA, "
                          "PIR.ITEM_ESTOQUE, PIR.QTD_CONTABIL) TABELA_AUXILIAR")
        .arg(v.Empresa, v.Revenda);
}

// Ends with "and": the caller must append the condition that selects the rows.
QString JuncaoItemEmpresa(const TValoresVerificacao &v)
{
    return QStringLiteral("where PIE.EMPRESA = TABELA_AUXILIAR.EMPRESA and PIE.ITEM_ESTOQUE = "
                          "TABELA_AUXILIAR.ITEM_ESTOQUE and PIE.EMPRESA = %1 and")
        .arg(v.Empresa);
}

void ValidaValores(const TValoresVerificacao &v)
{
    // Company and dealership go into the text unquoted: refuse anything that
    // is not plain digits rather than let it change the statement.
    if (!ApenasDigitos(v.Empresa) || !ApenasDigitos(v.Revenda))
        throw std::invalid_argument("Empresa e Revenda devem ser numéricas.");
}

} // namespace

// Only ASCII '0' to '9' count. For example, "12" passes, while "1a", " 1" and "" fail.
bool ApenasDigitos(const QString &texto)
{
    if (texto.isEmpty())
        return false;
    for (QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString FimDoDiaPSql(const QString &BancoDados, TDateTime Data)
{
    // The database kind decides the literal's form and its fraction of a second.
    return DialetoBanco(BancoDados).FimDoDiaPSql(rtl::DateTimeToQDate(Data));
}

TValoresVerificacao MontaValoresVerificacao(const QString &Empresa, const QString &Revenda,
                                            const QString &BancoDados, TDateTime MesAnterior,
                                            TDateTime MesSeguinte)
{
    TValoresVerificacao v;
    v.Empresa = Empresa;
    v.Revenda = Revenda;
    // Both literals come from MesAnterior; MesSeguinte only supplies the month whose opening
    // balance the cost check compares against.
    v.Inicio = DataPSql(BancoDados, PrimeiroDiaTdt(MesAnterior));
    v.Fim = FimDoDiaPSql(BancoDados, UltimoDiaTdt(MesAnterior));
    v.Ano = rtl::YearOf(MesAnterior);
    v.Mes = rtl::MonthOf(MesAnterior);
    // This is taken as given and not derived from MesAnterior; the caller must pass the month that
    // follows.
    v.AnoSeguinte = rtl::YearOf(MesSeguinte);
    v.MesSeguinte = rtl::MonthOf(MesSeguinte);
    return v;
}

QString MontaSQLQuantidades(const TValoresVerificacao &v)
{
    // Runs before any text is built, so a bad value raises std::invalid_argument and nothing is
    // returned.
    ValidaValores(v);
    // The order is the statement's syntax: outer select, the derived table's select, its three
    // left joins, then its where and close, and last the outer filter.
    return Join({
        QStringLiteral("select TABELA_AUXILIAR.EMPRESA, TABELA_AUXILIAR.REVENDA, PIE.ITEM_ESTOQUE_PUB, "
                       "PIE.ITEM_ESTOQUE, coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) QUANTIDADE, "
                       "TABELA_AUXILIAR.VALOR from PEC_ITEM_ESTOQUE PIE, ("),
        kTotaisItem + QStringLiteral(" from PEC_ITEM_REVENDA PIR"),
        kSelectEntradas + QLatin1Char(' ') + FiltroMovimento(v, QStringLiteral("E")) + QLatin1Char(' ')
            + SemOriginalS() + QLatin1Char(' ') + kGrupoItem + QLatin1Char(' ') + JuncaoPorItem(QStringLiteral("ENTRADAS")),
        // The exits clause has no blank before its group by.
        kSelectSaidas + QLatin1Char(' ') + FiltroMovimento(v, QStringLiteral("S")) + QLatin1Char(' ')
            + SemOriginalS() + kGrupoItem + QLatin1Char(' ') + JuncaoPorItem(QStringLiteral("SAIDAS")),
        SaldoInicial(v, v.Ano, v.Mes, QStringLiteral("ESTOQUE_INICIAL")),
        FiltroRevenda(v),
        JuncaoItemEmpresa(v)
            + QStringLiteral(" ((coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) > 0 and TABELA_AUXILIAR.VALOR <= 0) or "
                             "(TABELA_AUXILIAR.VALOR > 0 and coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) <= 0) or "
                             "(TABELA_AUXILIAR.VALOR < 0) or coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) < 0)"),
    });
}

QString MontaSQLCusto(const TValoresVerificacao &v)
{
    // Validates the values here as well, since this builder can be called directly, not only
    // through MontaSQLVerificacao.
    ValidaValores(v);
    // Entries count only with subtype 'D' and an original operation whose
    // subtype is not 'S'. A scalar sub-select over the original operation
    // fails as soon as that operation has headers of two subtypes; the two
    // EXISTS tests answer the same wherever the scalar form answers at all
    // (no original operation, or one whose subtype is empty, still does not
    // count) and never fail.
    const QString originalNaoS = QStringLiteral(
        "AND (EXISTS (SELECT 1 FROM FAT_MOVIMENTO_CAPA SMC, FAT_TIPO_TRANSACAO STT WHERE SMC.TIPO_TRANSACAO = "
        "STT.TIPO_TRANSACAO AND SMC.EMPRESA = MC.EMPRESA AND SMC.REVENDA = MC.REVENDA AND SMC.FATOPERACAO = "
        "MC.FATOPERACAO_ORIGINAL AND STT.SUBTIPO_TRANSACAO <> 'S') AND NOT EXISTS (SELECT 1 FROM "
        "FAT_MOVIMENTO_CAPA SMC, FAT_TIPO_TRANSACAO STT WHERE SMC.TIPO_TRANSACAO = STT.TIPO_TRANSACAO AND "
        "SMC.EMPRESA = MC.EMPRESA AND SMC.REVENDA = MC.REVENDA AND SMC.FATOPERACAO = MC.FATOPERACAO_ORIGINAL "
        "AND STT.SUBTIPO_TRANSACAO = 'S') AND TT.SUBTIPO_TRANSACAO = 'D')");
    // Unlike the quantity check, exits here leave out only subtype 'S'. A second opening-balance
    // join, for the next month, supplies the stored values that DIF_QTD and DIF_VALOR compare
    // against.
    return Join({
        QStringLiteral("select TABELA_AUXILIAR.EMPRESA, TABELA_AUXILIAR.REVENDA, PIE.ITEM_ESTOQUE_PUB, "
                       "PIE.ITEM_ESTOQUE, coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) QUANTIDADE_FINAL_MES, "
                       "TABELA_AUXILIAR.QTD_INICIAL_PROX QTD_INICIAL_PROX, TABELA_AUXILIAR.QTD_INICIAL_PROX - "
                       "coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0) DIF_QTD, TABELA_AUXILIAR.VALOR_INICIAL_PROX "
                       "VALOR_INICIAL_PROX, coalesce(TABELA_AUXILIAR.VALOR, 0) VALOR_FINAL_MES, "
                       "TABELA_AUXILIAR.VALOR_INICIAL_PROX - coalesce(TABELA_AUXILIAR.VALOR, 0) DIF_VALOR from "
                       "PEC_ITEM_ESTOQUE PIE, ("),
        kTotaisItem
            + QStringLiteral(", sum(coalesce(ESTOQUE_INICIAL_PROX.QTD_CONTABIL, 0)) QTD_INICIAL_PROX, "
                             "sum(coalesce(ESTOQUE_INICIAL_PROX.VAL_ESTOQUE, 0)) VALOR_INICIAL_PROX from "
                             "PEC_ITEM_REVENDA PIR"),
        kSelectEntradas + QLatin1Char(' ') + FiltroMovimento(v, QStringLiteral("E")) + QLatin1Char(' ')
            + originalNaoS + QLatin1Char(' ') + kGrupoItem + QLatin1Char(' ') + JuncaoPorItem(QStringLiteral("ENTRADAS")),
        kSelectSaidas + QLatin1Char(' ') + FiltroMovimento(v, QStringLiteral("S"))
            + QStringLiteral(" and TT.SUBTIPO_TRANSACAO <> 'S' ") + kGrupoItem + QLatin1Char(' ')
            + JuncaoPorItem(QStringLiteral("SAIDAS")),
        SaldoInicial(v, v.Ano, v.Mes, QStringLiteral("ESTOQUE_INICIAL")),
        SaldoInicial(v, v.AnoSeguinte, v.MesSeguinte, QStringLiteral("ESTOQUE_INICIAL_PROX")),
        FiltroRevenda(v),
        JuncaoItemEmpresa(v)
            + QStringLiteral(" ((TABELA_AUXILIAR.QTD_INICIAL_PROX <> coalesce(TABELA_AUXILIAR.QUANTIDADE_REAL, 0)) or "
                             "(TABELA_AUXILIAR.VALOR_INICIAL_PROX <> coalesce(TABELA_AUXILIAR.VALOR, 0)))"),
    });
}

QString MontaSQLVerificacao(TTipoVerificacao tipo, const TValoresVerificacao &v)
{
    // Any kind other than Custo, including Quantidades, gives the quantity statement.
    return tipo == TTipoVerificacao::Custo ? MontaSQLCusto(v) : MontaSQLQuantidades(v);
}
