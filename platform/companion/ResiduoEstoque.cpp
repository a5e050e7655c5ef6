/*
 * Builds the SQL text of the stock residue rule for one PEC_ITEM_REVENDA row. FiltroItem supplies
 * the key condition that every statement ends with. ComandoAcerto picks among three update
 * statements from the values read by ComandoLeitura. The key numbers are written into the text
 * rather than bound.
 */
#include "platform/companion/ResiduoEstoque.h"

namespace residuo {

namespace {

// One cent a unit, at least one cent.
const QString kValorMinimo = QStringLiteral(
    "CASE WHEN QTD_CONTABIL * 0.01 < 0.01 THEN 0.01 ELSE QTD_CONTABIL * 0.01 END");

} // namespace

// Takes integers only, so the text needs no quoting; the leading space lets it follow a table name
// or a SET list directly.
QString FiltroItem(int Empresa, int Revenda, int ItemEstoque)
{
    return QStringLiteral(" WHERE EMPRESA = ") + QString::number(Empresa)
           + QStringLiteral("   AND REVENDA = ") + QString::number(Revenda)
           + QStringLiteral("   AND ITEM_ESTOQUE = ") + QString::number(ItemEstoque);
}

QString ComandoLeitura(int Empresa, int Revenda, int ItemEstoque)
{
    return QStringLiteral("SELECT QTD_CONTABIL, VAL_ESTOQUE, VAL_ESTOQUE_SEM_ICMSRET   FROM PEC_ITEM_REVENDA ")
           + FiltroItem(Empresa, Revenda, ItemEstoque);
}

QString ComandoZera(int Empresa, int Revenda, int ItemEstoque)
{
    return QStringLiteral("UPDATE PEC_ITEM_REVENDA    SET VAL_ESTOQUE = 0 ,       BASE_ICMS_RETIDO = 0 ,"
                          "       VAL_ICMS_RETIDO  = 0 ,       VAL_ESTOQUE_SEM_ICMSRET = 0 ,"
                          "       QTD_BOUTIQUE = 0,        QTD_CONTABIL = 0 ")
           + FiltroItem(Empresa, Revenda, ItemEstoque);
}

QString ComandoValorMinimo(int Empresa, int Revenda, int ItemEstoque)
{
    // Both columns get the same expression, which the engine computes from the row's own
    // QTD_CONTABIL: 3 units give 0.03, and 0.5 units give 0.005, raised to 0.01.
    return QStringLiteral("UPDATE PEC_ITEM_REVENDA    SET VAL_ESTOQUE = ") + kValorMinimo
           + QStringLiteral(",        VAL_ESTOQUE_SEM_ICMSRET = ") + kValorMinimo + QLatin1Char(' ')
           + FiltroItem(Empresa, Revenda, ItemEstoque);
}

QString ComandoValorMinimoSemICMSRet(int Empresa, int Revenda, int ItemEstoque)
{
    return QStringLiteral("UPDATE PEC_ITEM_REVENDA    SET VAL_ESTOQUE_SEM_ICMSRET = ") + kValorMinimo
           + QLatin1Char(' ') + FiltroItem(Empresa, Revenda, ItemEstoque);
}

QString ComandoAcerto(int Empresa, int Revenda, int ItemEstoque, double QtdContabil,
                      double ValEstoque, double ValEstoqueSemICMSRet)
{
    // The checks run in order: a quantity of 0.004 zeroes the row whatever its values, and
    // quantity 2 with stock value 0 sets both values to the minimum. Each check is strictly below
    // 0.01, so exactly 0.01 counts as enough.
    if (QtdContabil < 0.01)
        return ComandoZera(Empresa, Revenda, ItemEstoque);
    if (ValEstoque < 0.01)
        return ComandoValorMinimo(Empresa, Revenda, ItemEstoque);
    // Reversals take each row's own cost back: the value without retained
    // ICMS can fall below zero while the stock value stands.
    if (ValEstoqueSemICMSRet < 0.01)
        return ComandoValorMinimoSemICMSRet(Empresa, Revenda, ItemEstoque);
    // An empty text tells the caller there is nothing to run.
    return QString();
}

} // namespace residuo
