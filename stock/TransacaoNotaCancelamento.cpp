// Phase 11 of the invoice stock transaction for a cancellation ("C") and a
// deletion ("E"), once the item loop has taken every movement back.
//
// A cancellation keeps the invoice, marked cancelled. A transfer exit had
// left an entry waiting in the receiving dealership (its customer is this
// dealership, its number and original transfer number this invoice's): while
// that entry is still open it goes with the cancelled exit, and with the
// deleted one alike (received later, it would bring in goods the sender has
// back). Only an exit is looked for: a supplier's invoice that happens to
// carry the number and series of one of this dealership's transfer exits
// must not take that transfer's entry with it.
//
// A deletion removes the invoice's rows from its dependent tables, its items
// and its header, and proves the header gone. The vehicle record of the
// attendance's OS (OFI_FICHA_MOVIMENTO), which phase 5 writes for every
// invoice, goes with the invoice whatever its kind; service lines, vendors
// and the open transfer entry only with an exit.
#include "stock/ComandoEstoque.h"
#include "stock/TransacaoNota.h"

#include "platform/data/SqlExpr.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "stock/udmPecaServer.h"

namespace {

// Tables whose rows of the invoice a deletion removes first, in this order.
const char *const kExclusoesNota[] = {
    "VWB_PEDIDO_RECEBIDO",
    "VWB_PEDIDO",
    "VWB_PEDIDO_TERCEIRO",
    "VWB_VENDA_NORMAL_NF",
    "FAT_NFE_EVENTO",
    "FAT_MOVIMENTO_IMPOSTOS",
    "FAT_MOVIMENTO_ITEM_DEVOLUCAO",
    "FAT_MOVIMENTO_ITEM",
    "FAT_PARAMETROS_IMPORTACAO_XML",
};
// Then those of an exit only.
const char *const kExclusoesSaida[] = {"FAT_MOVIMENTO_SERVICO", "FAT_NOTAS_VENDEDOR"};
// And last, after the OS vehicle record, these two (their statements are
// written with two blanks before WHERE).
const char *const kExclusoesFinais[] = {"FAT_MOVIMENTO_NFE", "FAT_MOVIMENTO_CAPA"};

const QString kErroExclusaoCapa = QStringLiteral("[Erro 2213] Erro na Exclusão da Capa da Nota Fiscal.");

} // namespace

// ---------------------------------------------------------------------------
// Cancellation
// ---------------------------------------------------------------------------
void TTransacaoNota::CancelaNota()
{
    ExecutaComandoEstoque(Modulo.sdsTrNF02,
                          QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA   SET STATUS = 'C',"
                                         "          DTA_CANCELAMENTO_NOTA = ")
                              + DataOperacaoSQL + QStringLiteral("       ,USUARIO_CANCELAMENTO = ")
                              + QString::number(UsuarioSessao) + QStringLiteral("  WHERE ") + ChaveNota());
    if (Tipo == QLatin1Char('S'))
        ExcluiEntradaTransferencia();
    ExecutaComandoEstoque(Modulo.sdsTrNF02,
                          QStringLiteral("DELETE FROM OFI_FICHA_MOVIMENTO  WHERE ") + ChaveNota());
}

void TTransacaoNota::ExcluiEntradaTransferencia()
{
    const QString numero = NumeroNotaSQL();
    const QString serie = rtl::QuotedStr(Args.SerieNotaFiscal);
    int revenda = 0;
    QString tipoTransacao;
    int contador = 0;
    const bool achou = LePrimeiraLinha(
        Modulo.sdsTrNF02,
        QStringLiteral("select FMC.REVENDA,        FMC.TIPO_TRANSACAO,        FMC.CONTADOR"
                       "   from FAT_MOVIMENTO_CAPA FMC"
                       "  inner join FAT_TIPO_TRANSACAO FTT on FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO"
                       "  where FMC.EMPRESA = ")
            + QString::number(Args.Empresa) + QStringLiteral("    and FMC.CLIENTE = ")
            + QString::number(SessaoEstoque().ClienteRevenda())
            + QStringLiteral("    and FMC.NUMERO_NOTA_FISCAL = ") + numero
            + QStringLiteral("    and FMC.NF_ORIGINAL_TRANS = ") + numero
            + QStringLiteral("    and FMC.SERIE_NOTA_FISCAL = ") + serie
            + QStringLiteral("   AND FMC.STATUS = 'A' "
                             "   AND FTT.TIPO = 'E' "
                             "   AND FTT.SUBTIPO_TRANSACAO = 'T' "),
        [&](TSQLDataSet *q) {
            revenda = q->FieldByName(QStringLiteral("REVENDA"))->AsInteger();
            tipoTransacao = q->FieldByName(QStringLiteral("TIPO_TRANSACAO"))->AsString().trimmed();
            contador = q->FieldByName(QStringLiteral("CONTADOR"))->AsInteger();
        });
    if (!achou)
        return;
    const QString chave = QStringLiteral(" WHERE EMPRESA = ") + QString::number(Args.Empresa)
                          + QStringLiteral("   AND REVENDA = ") + QString::number(revenda)
                          + QStringLiteral("   AND NUMERO_NOTA_FISCAL = ") + numero
                          + QStringLiteral("   AND SERIE_NOTA_FISCAL = ") + serie
                          + QStringLiteral("   AND TIPO_TRANSACAO = ") + rtl::QuotedStr(tipoTransacao)
                          + QStringLiteral("   AND CONTADOR = ") + QString::number(contador);
    ExecutaComandoEstoque(Modulo.sdsTrNF02, QStringLiteral("DELETE FROM FAT_MOVIMENTO_ITEM") + chave);
    ExecutaComandoEstoque(Modulo.sdsTrNF02, QStringLiteral("DELETE FROM FAT_MOVIMENTO_CAPA") + chave);
}

// ---------------------------------------------------------------------------
// Deletion
// ---------------------------------------------------------------------------
void TTransacaoNota::ExcluiNota()
{
    const QString chave = ChaveNota();
    const auto exclui = [&](const char *tabela, const char *antesDoWhere) {
        ExecutaComandoEstoque(Modulo.sdsTrNF02, QStringLiteral("DELETE FROM ") + QLatin1String(tabela)
                                                    + QLatin1String(antesDoWhere)
                                                    + QStringLiteral("WHERE ") + chave);
    };
    for (const char *tabela : kExclusoesNota)
        exclui(tabela, " ");
    if (Tipo == QLatin1Char('S')) {
        for (const char *tabela : kExclusoesSaida)
            exclui(tabela, " ");
        ExcluiEntradaTransferencia();
    }
    if (!ChassiOS.isEmpty())
        ExecutaComandoEstoque(Modulo.sdsTrNF02,
                              QStringLiteral("DELETE FROM OFI_FICHA_MOVIMENTO  WHERE CHASSI = ")
                                  + rtl::QuotedStr(ChassiOS) + QStringLiteral("   AND ") + chave
                                  + QStringLiteral("   AND NRO_OS = ") + QString::number(NroOS));
    for (const char *tabela : kExclusoesFinais)
        exclui(tabela, "  ");

    // A trigger or rule of the database may keep the header: the deletion
    // must not be reported done.
    if (LePrimeiraLinha(Modulo.sdsTrNF02,
                        QStringLiteral("SELECT NUMERO_NOTA_FISCAL   FROM FAT_MOVIMENTO_CAPA  WHERE ") + chave,
                        [](TSQLDataSet *) {}))
        throw rtl::Exception(kErroExclusaoCapa);
}
