#pragma once
// The residue rule of an item's stock row (PEC_ITEM_REVENDA): the statements
// that close an item once its quantity and value have moved. A book quantity
// below 0.01 (a negative one included) leaves quantity, boutique stock, values
// and retained ICMS at 0; otherwise a stock value below 0.01 sets both values
// to the minimum, and else a value without retained ICMS below 0.01 sets that
// one to it; otherwise nothing changes. The minimum is one cent a unit, and
// never less than one cent: the columns keep two decimals, and a fraction of
// a unit worth 0.00 would be stock without value.
//
// The stock posting runs it after every invoice item (stock/MovimentoEstoque)
// and the parts library's default stock correction runs it on the item
// (TaviraPecas02), so the rule lives here, below both.
#include <QString>

namespace residuo {

// " WHERE EMPRESA = " company "   AND REVENDA = " dealership
// "   AND ITEM_ESTOQUE = " item.
QString FiltroItem(int Empresa, int Revenda, int ItemEstoque);

// The read of the values the rule decides on (QTD_CONTABIL, VAL_ESTOQUE,
// VAL_ESTOQUE_SEM_ICMSRET).
QString ComandoLeitura(int Empresa, int Revenda, int ItemEstoque);
// The statement the values read call for; empty when nothing changes. A null
// (or a missing row) reads as 0.
QString ComandoAcerto(int Empresa, int Revenda, int ItemEstoque, double QtdContabil,
                      double ValEstoque, double ValEstoqueSemICMSRet);

// The statements of the rule.
QString ComandoZera(int Empresa, int Revenda, int ItemEstoque);
QString ComandoValorMinimo(int Empresa, int Revenda, int ItemEstoque);
QString ComandoValorMinimoSemICMSRet(int Empresa, int Revenda, int ItemEstoque);

} // namespace residuo
