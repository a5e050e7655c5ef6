// Phase 12 of the invoice stock transaction, after the invoice has been
// closed, cancelled or deleted: for every item of the invoice (those the loop
// read, when it was deleted) the four reservation counters of
// PEC_ITEM_REVENDA are set to the totals counted from the workshop and
// counter tables (never moved by increments), the item's closing is posted
// from the movement date on through the parts library, and its stock is
// corrected (TdmPecaServer::AcertaEstoqueItem). Then the costs of the rows
// that were a remittance of parts owned by others are zeroed.
#include "stock/ComandoEstoque.h"
#include "stock/TransacaoNota.h"

#include "framework/udmConexao.h"
#include "platform/data/DBClient.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "stock/MovimentoEstoque.h"
#include "stock/udmPecaServer.h"

#include <QStringList>

#include <utility>

namespace {

// Workshop requests of a recall or warranty campaign do not reserve stock.
const QString kSemRecall = QStringLiteral("COALESCE(OS.GAR_RECALL_FCA,'N') = 'N'");

class TRecalculoReservas
{
public:
    explicit TRecalculoReservas(TTransacaoNota &Transacao)
        : t(Transacao), m(Transacao.Modulo), empresa(QString::number(Transacao.Args.Empresa)),
          revenda(QString::number(Transacao.Args.Revenda))
    {
    }

    void Executa()
    {
        // A deletion has removed the rows by now: its items are those the
        // loop read, and they are recomputed and closed like any other, so
        // that the month's closing no longer counts the deleted invoice. One
        // whose row got no stock correction here (owned by others, internal
        // movement) still gets the one every deleted item gets.
        const bool exclusao = t.Args.Acao == QLatin1String("E");
        for (int lido : exclusao ? t.ItensExclusao : LeItensRestantes()) {
            // The deletion list holds the codes as the rows carried them; the
            // posting moved the stock item a public code maps to.
            const int item = t.MapeiaItemPublico(lido);
            if (!RecalculaItem(item) && exclusao)
                AcertaEstoque(item);
        }
        if (!t.LinhasPertenceTerceiros.isEmpty())
            ZeraCustosPertenceTerceiros();
    }

private:
    // 1. The item codes of the rows the invoice still has, as the rows carry
    // them.
    QList<int> LeItensRestantes()
    {
        TSQLDataSet *sds = m.sdsTrNF02;
        sds->Close();
        sds->SetCommandText(QStringLiteral(" select ITEM_ESTOQUE,                    ITEM_ESTOQUE_RECEB_TRANSF"
                                           "     from FAT_MOVIMENTO_ITEM   where ")
                            + t.ChaveNota());
        sds->Open();
        t.CopiaItens(*m.cdsTrNF02);
        sds->Close();
        QList<int> itens;
        TClientDataSet *cds = m.cdsTrNF02;
        for (cds->First(); !cds->Eof(); cds->Next())
            itens << cds->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
        return itens;
    }

    // 2. One item: its four counters, its closing and its stock correction;
    // whether it got a correction.
    bool RecalculaItem(int Item)
    {
        const QString item = QString::number(Item);
        const double orcada = AlocacoesOficina(item);
        const double alocada = PecasEmOS(item);
        // An invoice without an attendance (a supplier's) has no counter
        // lines: those of attendance 0 are not its to release.
        if (t.Contato != 0)
            ExecutaComandoEstoque(m.sdsTrNF03,
                                  QStringLiteral("UPDATE PEC_PECA_BALCAO SET   QTDE_COMPROMETIDA = 0  WHERE EMPRESA = ")
                                      + empresa + QStringLiteral("   AND REVENDA = ") + revenda
                                      + QStringLiteral("   AND ATENDE_BALCAO = ") + QString::number(t.Contato)
                                      + QStringLiteral("   AND COMPROMETIDO = ")
                                      + rtl::QuotedStr(QStringLiteral("S"))
                                      + QStringLiteral("   AND ITEM_ESTOQUE = ") + item);
        const double balcao = ComprometidoBalcao(item, QStringLiteral("N"));
        const double boutique = ComprometidoBalcao(item, QStringLiteral("S"));
        ExecutaComandoEstoque(m.sdsTrNF03, ComandoContadores(item, orcada, alocada, boutique, balcao));

        LancaEncerramento(Item);
        bool acertou = false;
        // Each row decided for itself whether its goods are owned by others:
        // only an item one of those rows posted skips the correction.
        if (!t.ItensPertenceTerceiros.contains(Item) && !t.FechaMovInterno) {
            AcertaEstoque(Item);
            acertou = true;
        }
        if (t.Subtipo == QLatin1Char('P') || t.Subtipo == QLatin1Char('R')) {
            AcertaEstoque(Item);
            acertou = true;
        }
        return acertou;
    }

    // The first column of a one-row sum; an empty or null sum is 0.
    double Soma(const QString &comando)
    {
        double valor = 0;
        LePrimeiraLinha(m.sdsTrNF03, comando, [&valor](TSQLDataSet *q) {
            TField *f = q->Fields()[0];
            valor = f->IsNull() ? 0 : f->AsFloat();
        });
        return valor;
    }

    QString FiltroItem(const QString &alias, const QString &item) const
    {
        return QStringLiteral(" and    ") + alias + QStringLiteral(".ITEM_ESTOQUE = ") + item
               + QStringLiteral(" and    ") + alias + QStringLiteral(".EMPRESA = ") + empresa
               + QStringLiteral(" and    ") + alias + QStringLiteral(".REVENDA = ") + revenda;
    }

    static QString JuncaoSolicitacao(const QString &alias, const QString &extra)
    {
        return QStringLiteral(" inner join OFI_SOLICITACAO OS on (OS.EMPRESA = ") + alias
               + QStringLiteral(".EMPRESA and OS.REVENDA = ") + alias
               + QStringLiteral(".REVENDA and OS.CONTATO = ") + alias
               + QStringLiteral(".CONTATO and OS.NRO_SOLICITACAO = ") + alias
               + QStringLiteral(".NRO_SOLICITACAO") + extra + QStringLiteral(")");
    }

    // QTD_ORCADA: what the workshop requests hold allocated.
    double AlocacoesOficina(const QString &item)
    {
        return Soma(QStringLiteral(" select sum(OPS.QTD_ALOCADA) QTD_ALOCADA  from   OFI_PECA_SOLICITADA OPS")
                    + JuncaoSolicitacao(QStringLiteral("OPS"), QString())
                    + QStringLiteral("  where  OPS.SITUACAO IN (2,4)") + FiltroItem(QStringLiteral("OPS"), item)
                    + QStringLiteral(" and    ") + kSemRecall + QLatin1Char(' '));
    }

    // QTD_ALOCADA: the parts on the OSs of other attendances, and those of
    // this attendance's OS requested for another kind of service than the
    // invoice's OS type (they stay on the OS after this invoice).
    double PecasEmOS(const QString &item)
    {
        const QString base = QStringLiteral(" select sum(OPO.QUANTIDADE) QUANTIDADE  from   OFI_PECA_OS OPO")
                             + JuncaoSolicitacao(QStringLiteral("OPO"), QStringLiteral(" and ") + kSemRecall)
                             + QStringLiteral("  where  OPO.SITUACAO = 'R'"
                                              " and    OPO.TIPO_LANCAMENTO in (1,2)")
                             + FiltroItem(QStringLiteral("OPO"), item);
        const double outras = Soma(base + QStringLiteral(" and    OPO.CONTATO <> ") + QString::number(t.Contato)
                                   + QStringLiteral(" and    OPO.NRO_OS  <> ") + QString::number(t.NroOS));
        const double outroServico =
            Soma(base + QStringLiteral(" and    OPO.NRO_OS  = ") + QString::number(t.NroOS)
                 + QStringLiteral(" and    OPO.CONTATO = ") + QString::number(t.Contato)
                 + QStringLiteral(" and    OS.TIPO_SERVICO_OS <> ") + rtl::QuotedStr(t.TipoOS));
        const double total = outras + outroServico;
        return total < 0 ? 0 : total;
    }

    // QTD_NEGOCIACAO ('N') or QTD_NEGOCIACAO_BOUTIQUE ('S'): the counter
    // lines still committed.
    double ComprometidoBalcao(const QString &item, const QString &boutique)
    {
        return Soma(QStringLiteral(" select sum (QTDE_COMPROMETIDA) QUANTIDADE  from   PEC_PECA_BALCAO       where  "
                                   "COMPROMETIDO = 'S' and    CONTATO_BOUTIQUE = ")
                    + rtl::QuotedStr(boutique) + QStringLiteral("  and    ITEM_ESTOQUE = ") + item
                    + QStringLiteral(" and    EMPRESA = ") + empresa + QStringLiteral(" and    REVENDA = ")
                    + revenda);
    }

    // The counter update: all four counters, except for a Renault
    // new-warranty order ('G') of the last entry row, where the requested
    // part's SEM_ESTOQUE tells which of the two workshop counters to keep.
    QString ComandoContadores(const QString &item, double orcada, double alocada, double boutique,
                              double balcao)
    {
        const QString textoOrcada = movimento::NumeroCalculado(orcada);
        const QString textoAlocada = movimento::NumeroCalculado(alocada);
        const QString textoBoutique = movimento::NumeroCalculado(boutique);
        const QString textoBalcao = movimento::NumeroCalculado(balcao);
        const QString onde = QStringLiteral(" where EMPRESA = ") + empresa + QStringLiteral(" and   REVENDA = ")
                             + revenda + QStringLiteral(" and   ITEM_ESTOQUE = ") + item;
        const QString negociacao = QStringLiteral("     ,QTD_NEGOCIACAO_BOUTIQUE = ") + textoBoutique
                                   + QStringLiteral("     ,QTD_NEGOCIACAO = ") + textoBalcao;
        const QString quatro = QStringLiteral(" update PEC_ITEM_REVENDA  set QTD_ORCADA = ") + textoOrcada
                               + QStringLiteral("     ,QTD_ALOCADA = ") + textoAlocada + negociacao + onde;
        if (t.NovaGarantia != QLatin1String("S") || TipoPedidoUltimaEntrada() != QLatin1String("G"))
            return quatro;
        if (SemEstoquePedido(item) == QLatin1String("S"))
            return QStringLiteral(" update PEC_ITEM_REVENDA  set QTD_ALOCADA = ") + textoAlocada + negociacao
                   + onde;
        return QStringLiteral(" update PEC_ITEM_REVENDA  set QTD_ORCADA = ") + textoOrcada + negociacao + onde;
    }

    // PEC_PEDIDO.TIPO of the last entry row's order; an exit (or a row
    // without order) has none, and an empty text would not compare with the
    // numeric order column.
    QString TipoPedidoUltimaEntrada()
    {
        QString tipo;
        if (t.PedidoUltimaEntrada.isEmpty())
            return tipo;
        LePrimeiraLinha(m.sdsTrNF03,
                        QStringLiteral("select PP.TIPO  from PEC_PEDIDO PP where PP.EMPRESA = ") + empresa
                            + QStringLiteral("   and PP.REVENDA = ") + revenda
                            + QStringLiteral("   and PP.PEDIDO = ") + rtl::QuotedStr(t.PedidoUltimaEntrada),
                        [&tipo](TSQLDataSet *q) {
                            tipo = q->FieldByName(QStringLiteral("TIPO"))->AsString().trimmed();
                        });
        return tipo;
    }

    QString SemEstoquePedido(const QString &item)
    {
        QString semEstoque;
        LePrimeiraLinha(m.sdsTrNF03,
                        QStringLiteral("select OPS.SEM_ESTOQUE   from PEC_ITEM_PEDIDO PIP"
                                       "  inner join OFI_PECA_SOLICITADA OPS on OPS.EMPRESA = PIP.EMPRESA"
                                       "                                    and OPS.REVENDA = PIP.REVENDA"
                                       "                                    and OPS.CONTATO = PIP.CONTATO"
                                       "                                    and OPS.ITEM_ESTOQUE = PIP.ITEM_ESTOQUE"
                                       "  where PIP.EMPRESA = ")
                            + empresa + QStringLiteral("    and PIP.REVENDA = ") + revenda
                            + QStringLiteral("    and PIP.PEDIDO = ") + rtl::QuotedStr(t.PedidoUltimaEntrada)
                            + QStringLiteral("    and PIP.ITEM_ESTOQUE = ") + item,
                        [&semEstoque](TSQLDataSet *q) {
                            semEstoque = q->FieldByName(QStringLiteral("SEM_ESTOQUE"))->AsString().trimmed();
                        });
        return semEstoque;
    }

    // 2.7. The library answers false without a text of its own: the reason
    // is the connection module's last error.
    void LancaEncerramento(int Item)
    {
        if (ModuloGeralEstoque().LancaEncerramentoItem(t.Args.Empresa, t.Args.Revenda, Item,
                                                       rtl::DateTimeToStr(t.DataMovimento), false))
            return;
        QString mensagem = dmConexao ? dmConexao->GetMensagemErro().trimmed() : QString();
        if (mensagem.isEmpty())
            mensagem = QStringLiteral("Erro ao lançar o encerramento do item [") + QString::number(Item)
                       + QStringLiteral("].");
        throw rtl::Exception(mensagem);
    }

    void AcertaEstoque(int Item)
    {
        m.AcertaEstoqueItem(t.Args.Empresa, t.Args.Revenda, Item, rtl::DateToStr(t.DataMovimento), false);
    }

    // 3. A remittance of parts owned by others carries no cost: its rows are
    // zeroed, the others keep theirs, and the header's total becomes what
    // its rows still cost (0.00 when every row is such a remittance). The
    // header is changed only while it still has rows.
    void ZeraCustosPertenceTerceiros()
    {
        QStringList ordens;
        for (int ordem : std::as_const(t.LinhasPertenceTerceiros))
            ordens << QString::number(ordem);
        ordens.sort();
        ExecutaComandoEstoque(m.sdsTrNF03,
                              QStringLiteral(" update FAT_MOVIMENTO_ITEM     set VAL_CUSTO_MEDIO = 0.00   where ")
                                  + t.ChaveNota() + QStringLiteral("    and ORDEM in (")
                                  + ordens.join(QStringLiteral(", ")) + QLatin1Char(')'));
        const QString linhas = QStringLiteral("           from FAT_MOVIMENTO_ITEM FMI"
                                              "          where FMI.EMPRESA = FAT_MOVIMENTO_CAPA.EMPRESA"
                                              "            and FMI.REVENDA = FAT_MOVIMENTO_CAPA.REVENDA"
                                              "            and FMI.NUMERO_NOTA_FISCAL = FAT_MOVIMENTO_CAPA.NUMERO_NOTA_FISCAL"
                                              "            and FMI.SERIE_NOTA_FISCAL = FAT_MOVIMENTO_CAPA.SERIE_NOTA_FISCAL"
                                              "            and FMI.TIPO_TRANSACAO = FAT_MOVIMENTO_CAPA.TIPO_TRANSACAO"
                                              "            and FMI.CONTADOR = FAT_MOVIMENTO_CAPA.CONTADOR");
        ExecutaComandoEstoque(m.sdsTrNF03,
                              QStringLiteral(" update FAT_MOVIMENTO_CAPA     set TOT_CUSTO_MEDIO = "
                                             "coalesce((select sum(FMI.VAL_CUSTO_MEDIO)")
                                  + linhas + QStringLiteral("), 0)   where ")
                                  + t.ChaveNota(QStringLiteral("FAT_MOVIMENTO_CAPA."))
                                  + QStringLiteral("    and exists        (select NUMERO_NOTA_FISCAL") + linhas
                                  + QLatin1Char(')'));
    }

    TTransacaoNota &t;
    TdmPecaServer &m;
    const QString empresa;
    const QString revenda;
};

} // namespace

void TTransacaoNota::RecalculaReservasItens()
{
    TRecalculoReservas(*this).Executa();
}
