// The item pass's transfer and repurchase steps of the invoice stock
// transaction, for the subtypes A, D, I, N and T, after the ordinary posting
// of the row: the quantity in transit of a transfer between two dealerships
// of the company, and the repurchase column of a GM or MBB repurchase or a
// Cummins back-order return exit, whose reversal frees the repurchase or
// back-order rows that point to the invoice.
//
// A transfer exit whose entry the destination has received is not reversed
// (RecusaEstornoSaidaRecebida, before anything is written): the sender would
// have its goods back while the destination keeps them. The entry goes first;
// then the exit's reversal takes its goods out of transit again.
//
// Statements run on sdsTrNF03, look-ups on sdsAuxMensagem and
// sdsAux2Mensagem. Codes and series go into the statements quoted; the
// quantity must read as a number (rtl::EConvertError otherwise). Errors reach
// the call's failure frame.
#include "stock/ComandoEstoque.h"
#include "stock/TransacaoNota.h"

#include "framework/BrevikUtilsArredondamento.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "stock/MovimentoEstoque.h"
#include "stock/udmPecaServer.h"

#include <QList>

#include <cmath>

namespace {

const QString kTransito = QStringLiteral("QTD_TRANSITO");

// The exit link of a freed repurchase or back-order row. The counter and the
// invoice-row order are 0, or null where the brand's table wants them so.
QString LiberaSaida(const QString &contadorOrdem)
{
    return QStringLiteral("     SET NUMERO_NOTA_SAIDA    = NULL ,"
                          "        SERIE_NOTA_SAIDA     = '',"
                          "        TIPO_TRANSACAO_SAIDA = '',"
                          "        CONTADOR_SAIDA       = ")
           + contadorOrdem + QStringLiteral(" ,        ORDEM_NOTA_SAIDA     = ") + contadorOrdem
           + QStringLiteral(" ,");
}

// One back-order line that the invoice attended, as read before it is freed.
struct TLinhaBackOrder
{
    double QuantidadeBO = 0;
    int Atendida = 0;
    QString Situacao;
    bool PedidoNulo = true;
    int Pedido = 0;
};

} // namespace

void TTransacaoNota::PostaTransferenciaRecompraItem()
{
    MovimentaTransito();
    MovimentaRecompra();
}

// ---------------------------------------------------------------------------
// In transit
// ---------------------------------------------------------------------------
void TTransacaoNota::MovimentaTransito()
{
    if (Subtipo != QLatin1Char('T'))
        return;
    TSQLDataSet *sds = Modulo.sdsTrNF03;
    const QString empresa = QString::number(Args.Empresa);

    if (Tipo == QLatin1Char('S')) {
        if (RevendaDestino <= 0)
            return;
        // A reversal gets here only while no entry of this exit is received
        // (RecusaEstornoSaidaRecebida): the goods are still in transit.
        // The destination may know the item under another public code; asked
        // for every row, since each row has its own item.
        int itemDestino = Linha.ItemEstoque;
        QString codigo;
        bool temCodigo = false;
        LePrimeiraLinha(Modulo.sdsAuxMensagem,
                        QStringLiteral("Select COD_ITEM_TRANSFERENCIA from PEC_ITEM_REVENDA "
                                       " where EMPRESA      = ")
                            + empresa + QStringLiteral("   and REVENDA      = ")
                            + QString::number(RevendaDestino)
                            + QStringLiteral("   and ITEM_ESTOQUE = ")
                            + QString::number(Linha.ItemEstoque),
                        [&](TSQLDataSet *q) {
                            TField *campo = q->FieldByName(QStringLiteral("COD_ITEM_TRANSFERENCIA"));
                            temCodigo = !campo->IsNull();
                            codigo = campo->AsString();
                        });
        if (temCodigo)
            LePrimeiraLinha(Modulo.sdsAux2Mensagem,
                            QStringLiteral("Select ITEM_ESTOQUE from PEC_ITEM_ESTOQUE "
                                           " where EMPRESA          = ")
                                + empresa + QStringLiteral("   and ITEM_ESTOQUE_PUB = ")
                                + rtl::QuotedStr(codigo),
                            [&](TSQLDataSet *q) {
                                itemDestino = q->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
                            });
        ExecutaComandoEstoque(sds, movimento::MovimentaComPiso(
                         movimento::Movimento(kTransito, SinalContador, Linha.TextoQuantidade),
                         kTransito, movimento::TPiso::Zero,
                         movimento::FiltroItem(Args.Empresa, RevendaDestino, itemDestino)));
        return;
    }

    if (Tipo != QLatin1Char('E') || OperacaoOrigemTransf == 0)
        return;
    QString status;
    const bool achou = LePrimeiraLinha(Modulo.sdsAuxMensagem,
                    QStringLiteral("Select STATUS from FAT_MOVIMENTO_CAPA  where EMPRESA = ")
                        + QString::number(EmpresaOrigemTransf) + QStringLiteral("  and  REVENDA = ")
                        + QString::number(RevendaOrigemTransf) + QStringLiteral("  and OPERACAO = ")
                        + QString::number(OperacaoOrigemTransf),
                    [&](TSQLDataSet *q) {
                        status = q->FieldByName(QStringLiteral("STATUS"))->AsString().trimmed();
                    });
    // A cancelled transfer exit put nothing in transit, and a deleted one
    // took back what it had put there.
    if (!achou || status == QLatin1String("C"))
        return;
    const int item = Linha.ItemEstoqueTransf > 0 ? Linha.ItemEstoqueTransf : Linha.ItemEstoque;
    ExecutaComandoEstoque(sds, movimento::MovimentaComPiso(
                     movimento::Movimento(kTransito, SinalContador, Linha.TextoQuantidade), kTransito,
                     movimento::TPiso::Zero, movimento::FiltroItem(Args.Empresa, Args.Revenda, item)));
}

// ---------------------------------------------------------------------------
// A transfer exit already received
// ---------------------------------------------------------------------------
void TTransacaoNota::RecusaEstornoSaidaRecebida()
{
    if (Args.Acao == QLatin1String("N") || Tipo != QLatin1Char('S') || Subtipo != QLatin1Char('T'))
        return;
    int operacao = 0;
    LePrimeiraLinha(Modulo.sdsAuxMensagem,
                    QStringLiteral("Select OPERACAO from FAT_MOVIMENTO_CAPA  where ") + ChaveNota(),
                    [&](TSQLDataSet *q) { operacao = q->FieldByName(QStringLiteral("OPERACAO"))->AsInteger(); });
    if (operacao == 0)
        return;
    // The entry finds its exit by the exit's operation: the same link here.
    int revenda = 0;
    QString entrada;
    const bool recebida = LePrimeiraLinha(
        Modulo.sdsAuxMensagem,
        QStringLiteral("Select FMC.REVENDA,        FMC.NUMERO_NOTA_FISCAL,        FMC.SERIE_NOTA_FISCAL,"
                       "        FMC.TIPO_TRANSACAO,        FMC.CONTADOR   from FAT_MOVIMENTO_CAPA FMC"
                       "  inner join FAT_TIPO_TRANSACAO FTT on FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO"
                       "  where FMC.EMPRESA_ORIGINAL_TRANS = ")
            + QString::number(Args.Empresa) + QStringLiteral("    and FMC.REVENDA_ORIGINAL_TRANS = ")
            + QString::number(Args.Revenda) + QStringLiteral("    and FMC.OPERACAO_ORIGINAL_TRANS = ")
            + QString::number(operacao)
            + QStringLiteral("    and FMC.STATUS = 'F'    and FTT.TIPO = 'E'    and FTT.SUBTIPO_TRANSACAO = 'T'"
                             "  order by FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL, FMC.CONTADOR"),
        [&](TSQLDataSet *q) {
            revenda = q->FieldByName(QStringLiteral("REVENDA"))->AsInteger();
            entrada = IdentificacaoNota(q->FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL"))->AsFloat(),
                                        q->FieldByName(QStringLiteral("SERIE_NOTA_FISCAL"))->AsString().trimmed(),
                                        q->FieldByName(QStringLiteral("TIPO_TRANSACAO"))->AsString().trimmed(),
                                        q->FieldByName(QStringLiteral("CONTADOR"))->AsInteger());
        });
    if (!recebida)
        return;
    throw ERecusaNota(QStringLiteral("Nota fiscal ") + IdentificacaoNota()
                      + QStringLiteral(": transferência já recebida pela revenda ") + QString::number(revenda)
                      + QStringLiteral(" na nota fiscal de entrada ") + entrada
                      + QStringLiteral("; cancele ou exclua antes essa entrada."));
}

// ---------------------------------------------------------------------------
// Repurchase and back-order returns
// ---------------------------------------------------------------------------
void TTransacaoNota::MovimentaRecompra()
{
    if (OrigemContato != QLatin1String("S"))
        return;
    if (!((Subtipo == QLatin1Char('D') && RecompraGM) || RecompraMBB || SaidaBackOrder))
        return;
    // The column is a name of the statement, never a value: only the two the
    // parameters choose between.
    if (ColunaRecompra != QLatin1String("QTD_CONFERENCIA")
        && ColunaRecompra != QLatin1String("QTD_COMPROMETIDA"))
        throw rtl::Exception(QStringLiteral("Coluna de recompra [") + ColunaRecompra
                             + QStringLiteral("] inválida na transação da nota fiscal."));
    TSQLDataSet *sds = Modulo.sdsTrNF03;
    ExecutaComandoEstoque(sds, movimento::MovimentaComPiso(
                     movimento::Movimento(ColunaRecompra, SinalMovimento, Linha.TextoQuantidade),
                     ColunaRecompra, movimento::TPiso::Zero,
                     movimento::FiltroItem(Args.Empresa, Args.Revenda, Linha.ItemEstoque)));

    // A cancelled or deleted exit no longer attends the rows that pointed to
    // it: they wait to be served again.
    if (Args.Acao != QLatin1String("C") && Args.Acao != QLatin1String("E"))
        return;
    if (RecompraGM) {
        ExecutaComandoEstoque(sds, QStringLiteral(" UPDATE GMC_RECOMPRA") + LiberaSaida(QStringLiteral("0"))
                                + QStringLiteral("        SITUACAO_ITEM        = 'C' ") + ChaveSaida());
        return;
    }
    if (RecompraMBB) {
        ExecutaComandoEstoque(sds, QStringLiteral(" UPDATE MBB_RECOMPRA") + LiberaSaida(QStringLiteral("NULL"))
                                + QStringLiteral("        SITUACAO_ITEM        = 'C' ") + ChaveSaida());
        return;
    }
    if (SaidaBackOrder || ProcessoVovozo)
        LiberaBackOrders();
}

void TTransacaoNota::LiberaBackOrders()
{
    const QString tabela = ProcessoVovozo ? QStringLiteral("CUM_VOVOZO_PEDIDO_ITENS")
                                          : QStringLiteral("CUM_PARTNET");
    const QString item = QString::number(Linha.ItemEstoque);
    const QString filtro = ChaveSaida()
                           + QStringLiteral("   and (ITEM_SUBSTITUTO_CUMMINS = ") + item
                           + QStringLiteral("     or (ITEM_SUBSTITUTO_CUMMINS is null"
                                            "    and ITEM_ESTOQUE_CUMMINS = ")
                           + item + QStringLiteral("))");

    // Read whole before the first update: freeing a line takes it out of the
    // look-up's rows.
    QList<TLinhaBackOrder> linhas;
    {
        TSQLDataSet *q = Modulo.sdsAuxMensagem;
        TConsultaAberta consulta(q, QStringLiteral(" select QUANTIDADE_BO,         QTD_ATENDIDA,"
                                                   "         QTD_SELECAO,         SITUACAO_ITEM,"
                                                   "         PEDIDO           from ")
                                        + tabela + filtro);
        for (q->First(); !q->Eof(); q->Next()) {
            TLinhaBackOrder l;
            l.QuantidadeBO = consulta.Valor("QUANTIDADE_BO");
            l.Atendida = consulta.Campo("QTD_ATENDIDA")->AsInteger();
            l.Situacao = consulta.Texto("SITUACAO_ITEM");
            l.PedidoNulo = consulta.Campo("PEDIDO")->IsNull();
            l.Pedido = consulta.Campo("PEDIDO")->AsInteger();
            linhas.append(l);
        }
    }

    // The attended quantity goes back by the row's quantity as a whole
    // number (2.5 takes 3).
    const int baixa = int(std::trunc(ArredondaValor(0, Linha.Quantidade)));
    // Each line with its own figures: lines of several orders served by the
    // one exit row each keep their own attended quantity and state.
    for (const TLinhaBackOrder &l : linhas) {
        QString situacao;
        if (l.QuantidadeBO > 0) {
            situacao = QStringLiteral("        SITUACAO_ITEM        = 'B' ");
            if (l.Situacao != QLatin1String("N"))
                situacao += QStringLiteral(" , QTD_SELECAO = QTD_SELECAO + ") + QString::number(l.Atendida);
        } else {
            situacao = QStringLiteral("        SITUACAO_ITEM        = 'S' ");
        }
        const QString pedido = l.PedidoNulo ? QStringLiteral("   and PEDIDO is null")
                                            : QStringLiteral("   and PEDIDO = ") + QString::number(l.Pedido);
        ExecutaComandoEstoque(Modulo.sdsTrNF03,
                       QStringLiteral(" UPDATE ") + tabela + LiberaSaida(QStringLiteral("0"))
                           + QStringLiteral("        QTD_ATENDIDA         = ")
                           + QString::number(l.Atendida - baixa)
                           + QStringLiteral(" ,        ROMANEIO_AUTO_GERADO = NULL ,"
                                            "        CONTATO_ROMANEIO     = NULL ,"
                                            "        ROMANEIO             = NULL ,")
                           + situacao + filtro + pedido);
    }

    if (!ProcessoVovozo)
        return;
    QList<int> pedidos;
    for (const TLinhaBackOrder &l : linhas)
        if (!l.PedidoNulo && !pedidos.contains(l.Pedido))
            pedidos.append(l.Pedido);
    for (int pedido : pedidos)
        Modulo.AtualizaDataVovozoOrder(Args.Empresa, Args.Revenda, QString::number(pedido));
}
