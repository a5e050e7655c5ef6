#pragma once
// How the stock posting of an invoice writes a movement of the PEC_ITEM_REVENDA
// counters into its SQL texts, in one place: the sign texts, the number texts,
// the movement clauses, the item filter, the four floor patterns, the two
// availability formulas and the residue rule that closes the pass of every
// invoice item. The posting steps (the item loop of TdmPecaServer and the
// postings by subtype) build their PEC_ITEM_REVENDA statements with these and
// keep no copy of their own.
//
// Every statement is complete literal text. Integers are written as digits;
// every number written without quotes passes the framework's number checker
// (ExigeNumeroSQL), so a quantity or value that does not read as a number
// (a null field's empty text, letters) raises rtl::EConvertError naming it and
// is never written into a statement.
#include <QString>

class TField;
class TSQLDataSet;

namespace movimento {

// ---- Signs

// Movement sign of an exit invoice (kind 'S').
inline const QString kSinalMenos = QStringLiteral(" - ");
// Movement sign of every other kind.
inline const QString kSinalMais = QStringLiteral(" + ");

// The movement sign of an invoice: " - " for kind 'S', " + " for any other;
// exchanged when Acao is not "N" (cancellation "C", deletion "E"), so that
// they reverse every movement of the posting.
QString SinalMovimento(QChar Tipo, const QString &Acao);
// The other of the two sign texts (the counter sign of a movement sign).
// Any other text raises rtl::EConvertError: a statement never gets a sign
// that is not one of the two.
QString TrocaSinal(const QString &Sinal);

// ---- Number texts

// A number the posting computes: its float text under the process's
// Brazilian settings (shortest general form, 15 significant digits, no
// thousands separator, "1E-5" for tiny values) with the decimal "," made ".".
// NaN and infinities raise.
QString NumeroCalculado(double Valor);
// A number read as text from a row: its first "," made "."; it must then
// read as a number ("" included: refused).
QString NumeroCampo(const QString &Texto);
// The same for the field's own text (a null field's empty text raises).
QString NumeroCampo(const TField *Campo);

// ---- Movement clauses

// "X = X" followed by the sign text and the quantity text (an exit of 3
// units: "QTD_CONTABIL = QTD_CONTABIL - 3").
QString Movimento(const QString &Coluna, const QString &Sinal, const QString &Quantidade);
// The form of the columns a null of which counts 0: "X = " followed by the
// coalesce expression of the column as the posting writes it, the sign and
// the quantity ("QTD_MOV_INTERNA = COALESCE(QTD_MOV_INTERNA,0) + 3").
QString MovimentoNulo(const QString &Coluna, const QString &Sinal, const QString &Quantidade);
// The coalesce expression of a column as the posting writes it:
// "COALESCE(QTD_MOV_INTERNA,0)", "coalesce(QTD_PERTENCE_TERCEIROS,0) ",
// "coalesce (VAL_ESTOQUE_SEM_ICMSRET, 0) ", "coalesce (VAL_ICMS_RETIDO , 0) ",
// "coalesce(QUANTIDADE, 0)" (PEC_ITEM_ARMAZEM); any other column
// "coalesce(X,0)".
QString ExpressaoNula(const QString &Coluna);

// ---- Statements

// " WHERE EMPRESA = " company "   AND REVENDA = " dealership
// "   AND ITEM_ESTOQUE = " item.
QString FiltroItem(int Empresa, int Revenda, int ItemEstoque);
// "UPDATE PEC_ITEM_REVENDA  SET " followed by the clauses and the filter.
QString AtualizaItemRevenda(const QString &Clausulas, const QString &Filtro);

// Two statements that run in this order.
struct TComandosPiso
{
    QString Primeiro;
    QString Segundo;
};

// Order release (QTD_PEDIDA): first set to 0 where the counter is below q,
// then moved by the sign and q where it is at least q.
TComandosPiso BaixaPedida(const QString &Coluna, const QString &Sinal, const QString &Quantidade,
                          const QString &Filtro);
// Reservation release (QTD_ALOCADA, QTD_NEGOCIACAO, QTD_NEGOCIACAO_BOUTIQUE),
// and a reversed sale taken off the month's demand: first set to 0 where the
// counter is at most q, then decreased by q where it is above q. The filter
// may carry further conditions.
TComandosPiso LiberaReserva(const QString &Coluna, const QString &Quantidade, const QString &Filtro);

// The floor after a movement.
enum class TPiso {
    Centavo,  // set to 0 where the counter is below 0.01
    Zero,     // set to 0 where the counter is below 0
};
// The movement (the clauses as given, on Tabela) and then the floor of
// Coluna. For QTD_TERCEIROS, QTD_LITIGIO, QTD_PERTENCE_TERCEIROS,
// PEC_ITEM_ARMAZEM.QUANTIDADE, QTD_ENTREGA_FUTURA, QTD_VENDA_FUTURA and
// QTD_ORDEM the floor is TPiso::Centavo; for QTD_TRANSITO and the repurchase
// column (QTD_CONFERENCIA or QTD_COMPROMETIDA) TPiso::Zero.
TComandosPiso MovimentaComPiso(const QString &Clausulas, const QString &Coluna, TPiso Piso,
                               const QString &Filtro,
                               const QString &Tabela = QStringLiteral("PEC_ITEM_REVENDA"));

// ---- Availability formulas

// Formula 1, the free quantity of the stock sufficiency check (orders and
// the workshop reservation not counted). With Alias false every "PIR." of
// the text is one blank, for statements that read PEC_ITEM_REVENDA without
// the alias.
QString FormulaLivre(bool Alias = true);
// Formula 2, the available quantity including orders, written back onto the
// invoice row.
QString FormulaDisponivel(bool Alias = true);

// ---- Residue rule

// Closes the pass of an invoice item on its PEC_ITEM_REVENDA row, through
// the statement runner of the posting (its command text is left on the last
// statement), with the statements of platform/companion/ResiduoEstoque.h: a
// book quantity below 0.01 (a negative one included) leaves quantity,
// boutique stock, values and retained ICMS at 0; otherwise a stock value, or
// else a value without retained ICMS, below 0.01 becomes one cent per unit
// (at least one cent); otherwise nothing changes. An item
// without a row reads as quantity 0: the update then finds no row. Errors
// reach the caller.
void AcertaResiduo(TSQLDataSet &sdsTrNF03, int Empresa, int Revenda, int ItemEstoque);

} // namespace movimento
