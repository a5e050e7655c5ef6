#pragma once
// The residue rule of an item's stock row (PEC_ITEM_REVENDA): the statements
// that close an item once its quantity and value have moved. A book quantity
// below 0.01 (a negative one included) leaves quantity, boutique stock, values
// and retained ICMS at 0; otherwise a stock value below 0.01 becomes one cent
// per unit; otherwise nothing changes.
//
// The stock posting runs it after every invoice item (stock/MovimentoEstoque)
// and the parts library's default stock correction runs it on the item
// (TaviraPecas02), so the rule lives here, below both.
#include <QString>

namespace residuo {

// " WHERE EMPRESA = " company "   AND REVENDA = " dealership
// "   AND ITEM_ESTOQUE = " item.
QString FiltroItem(int Empresa, int Revenda, int ItemEstoque);

// The read of the two values the rule decides on (QTD_CONTABIL, VAL_ESTOQUE).
QString ComandoLeitura(int Empresa, int Revenda, int ItemEstoque);
// The statement the values read call for; empty when nothing changes. A null
// (or a missing row) reads as 0.
QString ComandoAcerto(int Empresa, int Revenda, int ItemEstoque, double QtdContabil,
                      double ValEstoque);

// The two statements of the rule.
QString ComandoZera(int Empresa, int Revenda, int ItemEstoque);
QString ComandoValorMinimo(int Empresa, int Revenda, int ItemEstoque);

} // namespace residuo
