/*
 * Builds the SQL texts of the stock posting from fixed pieces. Every number passes PontoDecimal
 * and the number checker before a statement takes it. The movement clauses join a column, a sign
 * and that number, and Atualiza wraps clauses and a filter into one UPDATE. The floor patterns
 * return a TComandosPiso whose two statements the caller must run in order, since each second
 * statement tests what the first left. AcertaResiduo alone touches the database: it reads the item
 * row on the data set it is given and then reuses that data set for the residue statement.
 */
#include "stock/MovimentoEstoque.h"

#include "framework/BrevikUtilsMontaSQL.h"
#include "platform/companion/ResiduoEstoque.h"
#include "platform/data/DBFields.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"

#include <QHash>

#include <cmath>

namespace movimento {

namespace {

// The first "," of a number text made ".": the process's decimal separator
// in the SQL form.
QString PontoDecimal(QString texto)
{
    // Only the first comma changes: "1,5" becomes "1.5"; a text with no comma comes back as it
    // was.
    const qsizetype virgula = texto.indexOf(QLatin1Char(','));
    if (virgula >= 0)
        texto[virgula] = QLatin1Char('.');
    return texto;
}

const QString kAtualiza = QStringLiteral("UPDATE ");
const QString kSet = QStringLiteral("  SET ");
const QString kE = QStringLiteral("   AND ");

// The filter is appended as given, so it has to begin with its own " WHERE", as FiltroItem's text
// does.
QString Atualiza(const QString &tabela, const QString &clausulas, const QString &filtro)
{
    return kAtualiza + tabela + kSet + clausulas + filtro;
}

} // namespace

// ---- Signs

QString SinalMovimento(QChar Tipo, const QString &Acao)
{
    // Kind 'S' with Acao "N" gives " - ", and the same invoice with Acao "C" gives " + ". Kind 'E'
    // with Acao "E" gives " - ", the reverse of its " + ".
    const QString sinal = Tipo == QLatin1Char('S') ? kSinalMenos : kSinalMais;
    return Acao == QLatin1String("N") ? sinal : TrocaSinal(sinal);
}

QString TrocaSinal(const QString &Sinal)
{
    // The comparison is on the exact text, blanks included, so "-" without its blanks matches
    // neither sign and raises.
    if (Sinal == kSinalMais)
        return kSinalMenos;
    if (Sinal == kSinalMenos)
        return kSinalMais;
    throw rtl::EConvertError(QStringLiteral("'%1' não é um sinal de movimento").arg(Sinal));
}

// ---- Number texts

QString NumeroCalculado(double Valor)
{
    // FloatToStr writes "NAN" and "INF": the checker refuses them by name.
    return ExigeNumeroSQL(PontoDecimal(rtl::FloatToStr(Valor)));
}

QString NumeroCampo(const QString &Texto)
{
    return ExigeNumeroSQL(PontoDecimal(Texto));
}

QString NumeroCampo(const TField *Campo)
{
    return NumeroCampo(Campo->AsString());
}

// ---- Movement clauses

QString Movimento(const QString &Coluna, const QString &Sinal, const QString &Quantidade)
{
    // The quantity is checked here as well, so no caller can put an unchecked text after the sign.
    return Coluna + QStringLiteral(" = ") + Coluna + Sinal + ExigeNumeroSQL(Quantidade);
}

QString MovimentoNulo(const QString &Coluna, const QString &Sinal, const QString &Quantidade)
{
    return Coluna + QStringLiteral(" = ") + ExpressaoNula(Coluna) + Sinal + ExigeNumeroSQL(Quantidade);
}

QString ExpressaoNula(const QString &Coluna)
{
    // As the posting's statements spell them.
    static const QHash<QString, QString> grafias{
        {QStringLiteral("QTD_MOV_INTERNA"), QStringLiteral("COALESCE(QTD_MOV_INTERNA,0)")},
        {QStringLiteral("QTD_PERTENCE_TERCEIROS"), QStringLiteral("coalesce(QTD_PERTENCE_TERCEIROS,0) ")},
        {QStringLiteral("VAL_ESTOQUE_SEM_ICMSRET"), QStringLiteral("coalesce (VAL_ESTOQUE_SEM_ICMSRET, 0) ")},
        {QStringLiteral("VAL_ICMS_RETIDO"), QStringLiteral("coalesce (VAL_ICMS_RETIDO , 0) ")},
        {QStringLiteral("QUANTIDADE"), QStringLiteral("coalesce(QUANTIDADE, 0)")},
    };
    // The lookup is by exact name, so a lower-case or aliased name such as "PIR.QUANTIDADE" gets
    // the generic form.
    const auto grafia = grafias.constFind(Coluna);
    if (grafia != grafias.cend())
        return *grafia;
    return QStringLiteral("coalesce(") + Coluna + QStringLiteral(",0)");
}

// ---- Statements

QString FiltroItem(int Empresa, int Revenda, int ItemEstoque)
{
    return residuo::FiltroItem(Empresa, Revenda, ItemEstoque);
}

QString AtualizaItemRevenda(const QString &Clausulas, const QString &Filtro)
{
    return Atualiza(QStringLiteral("PEC_ITEM_REVENDA"), Clausulas, Filtro);
}

TComandosPiso BaixaPedida(const QString &Coluna, const QString &Sinal, const QString &Quantidade,
                          const QString &Filtro)
{
    // The floor runs before the movement because each statement tests the counter the other left.
    // With q 3 and sign " - ", a counter of 2 is set to 0 and then fails ">= 3". A counter of 5
    // passes the first statement and becomes 2. In the other order, that 2 would then be zeroed.
    const QString q = ExigeNumeroSQL(Quantidade);
    return {AtualizaItemRevenda(Coluna + QStringLiteral(" = 0"),
                                Filtro + kE + Coluna + QStringLiteral(" < ") + q),
            AtualizaItemRevenda(Movimento(Coluna, Sinal, q),
                                Filtro + kE + Coluna + QStringLiteral(" >= ") + q)};
}

TComandosPiso LiberaReserva(const QString &Coluna, const QString &Quantidade, const QString &Filtro)
{
    // With q 3, a counter of 3 is zeroed by the first statement, and 5 becomes 2 by the second.
    // Running the decrease first would let "2 <= 3" zero that 2.
    const QString q = ExigeNumeroSQL(Quantidade);
    return {AtualizaItemRevenda(Coluna + QStringLiteral(" = 0"),
                                Filtro + kE + Coluna + QStringLiteral(" <= ") + q),
            AtualizaItemRevenda(Movimento(Coluna, kSinalMenos, q),
                                Filtro + kE + Coluna + QStringLiteral(" > ") + q)};
}

TComandosPiso MovimentaComPiso(const QString &Clausulas, const QString &Coluna, TPiso Piso,
                               const QString &Filtro, const QString &Tabela)
{
    // The movement runs first so that the floor sees the moved value. With TPiso::Centavo, a
    // counter of 2 moved by " - " 1.995 leaves 0.005, and the second statement sets it to 0. Only
    // Coluna is tested, whatever other columns the clauses move.
    const QString limite = Piso == TPiso::Centavo ? QStringLiteral("0.01") : QStringLiteral("0");
    return {Atualiza(Tabela, Clausulas, Filtro),
            Atualiza(Tabela, Coluna + QStringLiteral(" = 0 "),
                     Filtro + kE + Coluna + QStringLiteral(" < ") + limite)};
}

// ---- Availability formulas

namespace {

QString SemAlias(QString formula, bool alias)
{
    // Each "PIR." becomes one blank, so "PIR.QTD_CONTABIL" reads " QTD_CONTABIL" and the sums
    // still parse without the alias.
    if (!alias)
        formula.replace(QStringLiteral("PIR."), QStringLiteral(" "));
    return formula;
}

} // namespace

QString FormulaLivre(bool Alias)
{
    return SemAlias(
        QStringLiteral(" ((PIR.QTD_CONTABIL)-(PIR.QTD_NEGOCIACAO+PIR.QTD_BOUTIQUE+PIR.QTD_ALOCADA+"
                       "PIR.QTD_ORCADA+PIR.QTD_LITIGIO+PIR.QTD_TERCEIROS+PIR.QTD_CONFERENCIA+"
                       "COALESCE(PIR.QTD_FULFILLMENT,0)+COALESCE(PIR.QTD_NEGOCIACAO_FULFILLMEN,0)+"
                       "PIR.QTD_COMPROMETIDA)) "),
        Alias);
}

QString FormulaDisponivel(bool Alias)
{
    // Differs from FormulaLivre by QTD_PEDIDA on the stock side and QTD_RES_OFICINA among the
    // quantities taken off.
    return SemAlias(
        QStringLiteral(" ((PIR.QTD_CONTABIL+PIR.QTD_PEDIDA)-(PIR.QTD_NEGOCIACAO+PIR.QTD_BOUTIQUE+"
                       "PIR.QTD_RES_OFICINA+PIR.QTD_ALOCADA+PIR.QTD_ORCADA+PIR.QTD_LITIGIO+"
                       "PIR.QTD_TERCEIROS+PIR.QTD_CONFERENCIA+COALESCE(PIR.QTD_FULFILLMENT,0)+"
                       "COALESCE(PIR.QTD_NEGOCIACAO_FULFILLMEN,0)+PIR.QTD_COMPROMETIDA)) "),
        Alias);
}

// ---- Residue rule

void AcertaResiduo(TSQLDataSet &sdsTrNF03, int Empresa, int Revenda, int ItemEstoque)
{
    // The data set is closed before its command text changes, then opened on the item's row.
    sdsTrNF03.Close();
    sdsTrNF03.SetCommandText(residuo::ComandoLeitura(Empresa, Revenda, ItemEstoque));
    sdsTrNF03.Open();
    // A null or a missing row reads as 0, as the field's float value does.
    const QString comando = residuo::ComandoAcerto(
        Empresa, Revenda, ItemEstoque,
        sdsTrNF03.FieldByName(QStringLiteral("QTD_CONTABIL"))->AsFloat(),
        sdsTrNF03.FieldByName(QStringLiteral("VAL_ESTOQUE"))->AsFloat(),
        sdsTrNF03.FieldByName(QStringLiteral("VAL_ESTOQUE_SEM_ICMSRET"))->AsFloat());
    // Closed once the three values are read, before the same data set takes the update as its
    // command.
    sdsTrNF03.Close();
    // An empty command is the residue rule's way of saying nothing changes, so no statement runs.
    if (comando.isEmpty())
        return;
    sdsTrNF03.SetCommandText(comando);
    sdsTrNF03.ExecSQL();
}

} // namespace movimento
