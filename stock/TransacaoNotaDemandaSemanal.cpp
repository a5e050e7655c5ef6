// Phase 14 of the invoice stock transaction: a Toyota dealership keeps its
// demand per item and week (TOY_DEMANDA_SEMANA, keyed by the week number plus
// 100 times the year). A cancelled exit whose transaction type counts for the
// demand takes back, from the week of its movement date, each row's quantity
// and one occurrence. A date without a week (TOY_DATA_SEMANA) or a week
// without the item's row changes nothing.
#include "stock/ComandoEstoque.h"
#include "stock/TransacaoNota.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/udmConexao.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Conversions.h"
#include "server/ConsultaAberta.h"
#include "stock/udmPecaServer.h"

void TTransacaoNota::EstornaDemandaSemanal()
{
    TAplicacao &apl = SessaoEstoque();
    if (apl.Marca() != QLatin1String("TOYO") || Args.Acao != QLatin1String("C")
        || Tipo != QLatin1Char('S') || AtualizaDemanda != QLatin1String("S"))
        return;

    // -1: no week for the date, or the look-up failed (logged by the
    // connection module).
    const int semana = ConexaoEstoque().ExecutaSQLInteger(
        QStringLiteral("select tds.SEMANA   from TOY_DATA_SEMANA tds  where tds.DATA = ")
        + DataPSql(apl.BancoDados(), DataMovimento));
    if (semana == -1)
        return;
    const QString anoSemana = QString::number(semana + 100 * Ano(DataMovimento));

    TSQLDataSet *itens = Modulo.sdsAuxMensagem;
    TConsultaAberta consulta(
        itens, QStringLiteral(" select FMI.ITEM_ESTOQUE ,         FMI.QUANTIDADE"
                              "    from FAT_MOVIMENTO_ITEM FMI   where ")
                   + ChaveNota(QStringLiteral("FMI.")) + QStringLiteral("  order by FMI.ITEM_ESTOQUE"));
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const QString quantidade =
            rtl::FormatFloat(QStringLiteral("0.00"), itens->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat())
                .replace(QLatin1Char(','), QLatin1Char('.'));
        ExecutaComandoEstoque(
            Modulo.sdsTrNF03,
            QStringLiteral(" update TOY_DEMANDA_SEMANA    set DEMANDA    = DEMANDA - ") + quantidade
                + QStringLiteral(",        FREQUENCIA = FREQUENCIA - 1   where EMPRESA = ")
                + QString::number(Args.Empresa) + QStringLiteral("    and REVENDA = ")
                + QString::number(Args.Revenda) + QStringLiteral("    and ITEM_ESTOQUE = ")
                + QString::number(itens->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger())
                + QStringLiteral("    and ANO_SEMANA = ") + anoSemana);
    }
}
