#include "platform/companion/ResiduoEstoque.h"

namespace residuo {

QString FiltroItem(int Empresa, int Revenda, int ItemEstoque)
{
    return QStringLiteral(" WHERE EMPRESA = ") + QString::number(Empresa)
           + QStringLiteral("   AND REVENDA = ") + QString::number(Revenda)
           + QStringLiteral("   AND ITEM_ESTOQUE = ") + QString::number(ItemEstoque);
}

QString ComandoLeitura(int Empresa, int Revenda, int ItemEstoque)
{
    return QStringLiteral("SELECT QTD_CONTABIL, VAL_ESTOQUE   FROM PEC_ITEM_REVENDA ")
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
    return QStringLiteral("UPDATE PEC_ITEM_REVENDA    SET VAL_ESTOQUE = QTD_CONTABIL * 0.01,"
                          "        VAL_ESTOQUE_SEM_ICMSRET = QTD_CONTABIL * 0.01 ")
           + FiltroItem(Empresa, Revenda, ItemEstoque);
}

QString ComandoAcerto(int Empresa, int Revenda, int ItemEstoque, double QtdContabil,
                      double ValEstoque)
{
    if (QtdContabil < 0.01)
        return ComandoZera(Empresa, Revenda, ItemEstoque);
    if (ValEstoque < 0.01)
        return ComandoValorMinimo(Empresa, Revenda, ItemEstoque);
    return QString();
}

} // namespace residuo
