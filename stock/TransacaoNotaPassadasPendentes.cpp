// The two passes of the invoice stock transaction over its rows with an
// order: the reversal of a deleted or cancelled entry (the requests it had
// served wait again) and the arrival of a posted entry, which offers each
// item and order once to the arrival itself
// (TdmPecaServer::AtualizaItemPendente, udmPecaServerChegadaPendente.cpp).
#include "stock/TransacaoNota.h"

#include "framework/BrevikUtilsMontaSQL.h"
#include "framework/udmConexao.h"
#include "platform/data/DBClient.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "stock/ComandoEstoque.h"
#include "stock/MovimentoEstoque.h"
#include "stock/OSPendente.h"
#include "stock/udmPecaServer.h"

#include <QSet>

#include <cmath>

namespace {

// The rows of the second item copy that the passes consider: with an order
// and its dealership, and not received under conference.
bool LinhaComPedido(TClientDataSet &cds)
{
    return !cds.FieldByName(QStringLiteral("REVENDA_PEDIDO"))->IsNull()
           && !cds.FieldByName(QStringLiteral("PEDIDO"))->IsNull()
           && cds.FieldByName(QStringLiteral("CONFERENCIA"))->AsString().trimmed() == QLatin1String("N");
}

// A quantity bound by another that lies strictly between 0 and the whole.
bool EntreZeroETotal(double Parte, double Total)
{
    return pendentes::Maior(Parte, 0) && pendentes::Maior(Total, Parte);
}


// One row of the reversal, one member per step in the order they run. The
// request was found at the order's dealership: every statement and the
// availability are of that dealership, not of the session's.
class TEstornoPendente
{
public:
    TEstornoPendente(TTransacaoNota &ATransacao, TClientDataSet &cds)
        : m(ATransacao.Modulo), apl(SessaoEstoque()), Empresa(ATransacao.Args.Empresa),
          empresa(QString::number(ATransacao.Args.Empresa)),
          revenda(ExigeNumeroSQL(Texto(&cds, "REVENDA_PEDIDO"))), item(ExigeNumeroSQL(Texto(&cds, "ITEM_ESTOQUE"))),
          pedido(Texto(&cds, "PEDIDO")), quantidade(cds.FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat())
    {
    }

    void Executa()
    {
        LePendente();
        c = QString::number(contato);
        filtroPendente = QStringLiteral(" where EMPRESA      = ") + empresa
                         + QStringLiteral("   and REVENDA      = ") + revenda
                         + QStringLiteral("   and CONTATO      = ") + c
                         + QStringLiteral("   and ITEM_ESTOQUE = ") + item
                         + QStringLiteral("   and CONTADOR     = ") + QString::number(contador);
        reabre = QStringLiteral("Update OFI_PECA_PENDENTE   set DTA_CONCLUSAO      = null,"
                                "       STATUS_PROVIDENCIA = 3")
                 + filtroPendente;
        filtroItem = movimento::FiltroItem(Empresa, revenda.toInt(), item.toInt());
        if (os < 1)
            EstornaBalcao();
        else
            EstornaOficina();
    }

private:
    // 1.-2. The request the order served and the quantity to give back:
    // the row's, at most the request's.
    void LePendente();
    // 3. A counter sale (or a request without OS).
    void EstornaBalcao();
    bool AtendimentoFechado() const;
    // 4. A workshop request.
    void EstornaOficina();
    // The OS is open: the allocation goes back to the requested part.
    void EstornaAlocacao();

    TdmPecaServer &m;
    TAplicacao &apl;
    const int Empresa;
    const QString empresa;
    const QString revenda;
    const QString item;
    const QString pedido;
    double quantidade;
    // The request, 0 and empty when none was found.
    int contato = 0, os = 0, solicitacao = 0, lancamento = 0, contador = 0;
    QString status;
    // Its key as the statements carry it, its reopening, the item's filter.
    QString c;
    QString filtroPendente;
    QString reabre;
    QString filtroItem;
};

void TEstornoPendente::LePendente()
{
    LePrimeiraLinha(m.sdsConsultaLoc,
                    QStringLiteral("select CONTATO,        NRO_OS,        NRO_SOLICITACAO,        NRO_LANCAMENTO,"
                                   "        CONTADOR,        QUANTIDADE,        STATUS_PROVIDENCIA"
                                   "   from OFI_PECA_PENDENTE where EMPRESA      = ")
                        + empresa + QStringLiteral("   and REVENDA      = ") + revenda
                        + QStringLiteral("   and PEDIDO       = ") + rtl::QuotedStr(pedido)
                        + QStringLiteral("   and ITEM_ESTOQUE = ") + item,
                    [this](TSQLDataSet *q) {
                        const auto campo = [q](const char *nome) { return q->FieldByName(QString::fromLatin1(nome)); };
                        contato = campo("CONTATO")->AsInteger();
                        os = campo("NRO_OS")->AsInteger();
                        solicitacao = campo("NRO_SOLICITACAO")->AsInteger();
                        lancamento = campo("NRO_LANCAMENTO")->AsInteger();
                        contador = campo("CONTADOR")->AsInteger();
                        status = campo("STATUS_PROVIDENCIA")->AsString().trimmed();
                        const double pendente = campo("QUANTIDADE")->AsFloat();
                        if (pendentes::Maior(quantidade, pendente))
                            quantidade = pendente;
                    });
}

bool TEstornoPendente::AtendimentoFechado() const
{
    bool fechado = contato < 1;
    if (!fechado)
        LePrimeiraLinha(m.sdsAuxMensagem,
                        QStringLiteral("select SITUACAO   from CAC_CONTATO  where EMPRESA = ") + empresa
                            + QStringLiteral("    and REVENDA = ") + revenda + QStringLiteral("    and CONTATO = ") + c,
                        [&fechado](TSQLDataSet *q) {
                            fechado = q->FieldByName(QStringLiteral("SITUACAO"))->AsString().trimmed()
                                      == QLatin1String("F");
                        });
    return fechado;
}

void TEstornoPendente::EstornaBalcao()
{
    if (AtendimentoFechado()) {
        ExecutaComandoEstoque(m.sdsTrNF03, reabre);
        return;
    }
    const QString chaveBalcao = QStringLiteral(" where EMPRESA       = ") + empresa
                                + QStringLiteral("   and REVENDA       = ") + revenda
                                + QStringLiteral("   and ATENDE_BALCAO = ") + c
                                + QStringLiteral("   and ITEM_ESTOQUE  = ") + item
                                + QStringLiteral("   and ORDEM         = ") + QString::number(lancamento);
    LePrimeiraLinha(m.sdsConsultaLoc,
                    QStringLiteral("select QUANTIDADE,        QTDE_COMPROMETIDA   from PEC_PECA_BALCAO") + chaveBalcao,
                    [this](TSQLDataSet *q) {
                        const double linha = q->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat();
                        const double comprometida = q->FieldByName(QStringLiteral("QTDE_COMPROMETIDA"))->AsFloat();
                        if (EntreZeroETotal(comprometida, linha) && status == QLatin1String("6"))
                            quantidade = comprometida;
                    });
    const QString q = movimento::NumeroCalculado(quantidade);
    ExecutaComandoEstoque(m.sdsTrNF03, QStringLiteral("Update PEC_PECA_BALCAO   set COMPROMETIDO      = 'N',"
                                                      "       QTDE_COMPROMETIDA = QTDE_COMPROMETIDA - ")
                                           + q + chaveBalcao);
    const double disponivel =
        ModuloGeralEstoque().MovimentaItem(m.sdsConsultaLoc->SQLConnection(), Empresa, revenda.toInt(), item.toInt(),
                                           QStringLiteral("DISPONIVEL"), QStringLiteral("BALCAO"), 0, true);
    ExecutaComandoEstoque(m.sdsTrNF03, QStringLiteral("Update PEC_PECA_BALCAO   set QTDE_DISPONIVEL = ")
                                           + movimento::NumeroCalculado(disponivel) + chaveBalcao);
    ExecutaComandoEstoque(m.sdsTrNF03, reabre);
    ExecutaComandoEstoque(m.sdsTrNF03,
                          QStringLiteral("UPDATE PEC_ITEM_REVENDA   SET QTD_NEGOCIACAO = QTD_NEGOCIACAO - ") + q
                              + filtroItem);
}

void TEstornoPendente::EstornaOficina()
{
    // Is its OS, or its service, closed?
    if (pendentes::OSFechada(m.sdsAuxMensagem, empresa, revenda, c, os, solicitacao, apl.Marca()))
        ExecutaComandoEstoque(m.sdsTrNF04, QStringLiteral(" update OFI_PECA_PENDENTE    set STATUS_PROVIDENCIA = 3 ")
                                               + filtroPendente + QStringLiteral("    and STATUS_PROVIDENCIA = 8"));
    else
        EstornaAlocacao();
}

void TEstornoPendente::EstornaAlocacao()
{
    LePrimeiraLinha(m.sdsConsultaLoc,
                    QStringLiteral("select OPS.QUANTIDADE,        OPS.QTD_ALOCADA")
                        + pendentes::DeSolicitada(empresa, revenda, c, solicitacao, lancamento),
                    [this](TSQLDataSet *q) {
                        const double solicitada = q->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat();
                        const double alocada = q->FieldByName(QStringLiteral("QTD_ALOCADA"))->AsFloat();
                        if (EntreZeroETotal(alocada, solicitada) && status == QLatin1String("6"))
                            quantidade = alocada;
                    });
    const QString q = movimento::NumeroCalculado(quantidade);
    TSQLDataSet *sds = m.sdsTrNF03;
    sds->Close();
    sds->SetCommandText(QStringLiteral("update OFI_PECA_SOLICITADA   set SITUACAO     = 4,"
                                       "       QTD_ALOCADA  = QTD_ALOCADA - ")
                        + q + QStringLiteral(" where EMPRESA      = ") + empresa
                        + QStringLiteral("   and REVENDA      = ") + revenda
                        + QStringLiteral("   and CONTATO      = ") + c
                        + QStringLiteral("   and ITEM_ESTOQUE = ") + item
                        + QStringLiteral("   and SITUACAO     = 2"));
    // No requested line in 2: no OS line and no reservation to give back.
    if (sds->ExecSQL(true) < 1)
        return;
    ExecutaComandoEstoque(m.sdsTrNF03,
                          QStringLiteral("Delete from OFI_PECA_OS where EMPRESA = ") + empresa
                              + QStringLiteral("   and REVENDA            = ") + revenda
                              + QStringLiteral("   and CONTATO            = ") + c
                              + QStringLiteral("   and NRO_SOLICITACAO    = ") + QString::number(solicitacao)
                              + QStringLiteral("   and NRO_LANCAMENTO_SOL = ") + QString::number(lancamento));
    ExecutaComandoEstoque(m.sdsTrNF03,
                          QStringLiteral("UPDATE PEC_ITEM_REVENDA SET        QTD_ORCADA   = QTD_ORCADA - ") + q
                              + filtroItem);
    ExecutaComandoEstoque(m.sdsTrNF04, reabre + QStringLiteral("    and STATUS_PROVIDENCIA = 7"));
}

} // namespace

// ---------------------------------------------------------------------------
// 8. Reversal of a deleted or cancelled entry
// ---------------------------------------------------------------------------
void TTransacaoNota::EstornaPecasPendentes()
{
    TClientDataSet &cds = *cdsTrNF02Pendentes;
    for (cds.First(); !cds.Eof(); cds.Next())
        if (LinhaComPedido(cds))
            EstornaPendenteLinha();
}

void TTransacaoNota::EstornaPendenteLinha()
{
    TEstornoPendente(*this, *cdsTrNF02Pendentes).Executa();
}

// ---------------------------------------------------------------------------
// 13. Arrival of a posted entry
// ---------------------------------------------------------------------------
void TTransacaoNota::ChegadaPecasPendentes()
{
    TClientDataSet &cds = *cdsTrNF02Pendentes;
    // Each item and order is offered once, with the invoice's whole quantity
    // of it: offered again, a request kept in 6 would be served twice.
    QSet<QString> oferecidos;
    for (cds.First(); !cds.Eof(); cds.Next()) {
        if (!LinhaComPedido(cds))
            continue;
        const QString revendaPedido = ExigeNumeroSQL(Texto(&cds, "REVENDA_PEDIDO"));
        const QString pedido = Texto(&cds, "PEDIDO");
        const QString item = ExigeNumeroSQL(Texto(&cds, "ITEM_ESTOQUE"));
        const QString chave = revendaPedido + QLatin1Char('|') + pedido + QLatin1Char('|') + item;
        if (oferecidos.contains(chave))
            continue;
        oferecidos.insert(chave);

        TdmConexao &conexao = ConexaoEstoque();
        // The sum always has its row: -1 is a failed read, never a quantity.
        const double quantidade = conexao.ExecutaSQLFloat(
            QStringLiteral("select sum(QUANTIDADE) as QUANTIDADE  from FAT_MOVIMENTO_ITEM  where EMPRESA = ")
            + QString::number(Args.Empresa) + QStringLiteral("    and REVENDA = ")
            + ExigeNumeroSQL(Texto(&cds, "REVENDA")) + QStringLiteral("    and NUMERO_NOTA_FISCAL = ")
            + NumeroNotaSQL() + QStringLiteral("    and SERIE_NOTA_FISCAL = ")
            + rtl::QuotedStr(Args.SerieNotaFiscal) + QStringLiteral("    and TIPO_TRANSACAO = ")
            + rtl::QuotedStr(Args.TipoTransacao) + QStringLiteral("    and CONTADOR = ")
            + QString::number(Args.Contador) + QStringLiteral("    and ITEM_ESTOQUE = ") + item
            + QStringLiteral("   and PEDIDO = ") + rtl::QuotedStr(pedido));
        if (quantidade < 0) {
            const QString erro = conexao.GetMensagemErro();
            throw rtl::Exception(erro.isEmpty()
                                     ? QStringLiteral("Erro ao ler a quantidade do item [") + item
                                           + QStringLiteral("] do pedido [") + pedido + QStringLiteral("] na nota.")
                                     : erro);
        }
        Modulo.AtualizaItemPendente(Args.Empresa, revendaPedido.toInt(), item.toInt(), pedido, quantidade,
                                    ComprometeItemPendente);
    }
}
