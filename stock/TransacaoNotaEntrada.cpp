// The entry steps of the item loop of the invoice stock transaction
// (TTransacaoNota::PostaEntradaItem), run for every row of an entry invoice:
// the price check of brand purchases, the receipt of the row's purchase-order
// line (or its reversal when the invoice is cancelled or deleted) and, when
// posting, the arrival of the parts that workshop and counter requests
// (OFI_PECA_PENDENTE) were waiting for: the invoice's quantity of the item
// and order is shared out among them, oldest contact first, and the contacts
// that got their parts in full or in part go to the arrival notices.
#include "stock/ComandoEstoque.h"
#include "stock/TransacaoNota.h"

#include "framework/BrevikUtilsCadeias.h"
#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsMontaSQL.h"
#include "framework/udmConexao.h"
#include "platform/data/DBClient.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "stock/MovimentoEstoque.h"
#include "stock/RegistroChegada.h"
#include "stock/udmPecaServer.h"

#include <QSet>
#include <QVector>

namespace {

// Quantities are compared with this tolerance: a − b above it is "above".
constexpr double kTolerancia = 0.001;
bool Acima(double a, double b) { return a - b > kTolerancia; }
bool Abaixo(double a, double b) { return b - a > kTolerancia; }

const QString kCondicaoAberta =
    QStringLiteral("    and (STATUS_PROVIDENCIA IN ('0','2','3','6')"
                   "    or (REVENDA_PEDIDO <> REVENDA "
                   "    and STATUS_PROVIDENCIA = '1'))");

// Hands every row of the query to `le`; the data set is closed on every exit.
template <class F>
void LeLinhas(TSQLDataSet *sds, const QString &comando, F le)
{
    TConsultaAberta consulta(sds, comando);
    for (sds->First(); !sds->Eof(); sds->Next())
        le(sds);
}

// Appends ", valor" the way the lists grow; their extreme commas go at the end.
void Acrescenta(QString &lista, const QString &valor)
{
    lista += QLatin1Char(',') + valor;
}

// A pending part as read for its status: its own key and what the status
// rule compares.
struct TPendenteAberto
{
    int Empresa = 0;
    int Revenda = 0;
    int Contato = 0;
    int ItemEstoque = 0;
    int Contador = 0;
    int RevendaPedido = 0;
    QString Status;
    int QuantidadeInteira = 0;  // QUANTIDADE read as a whole number
};

// A pending part that arrives in full is '5' at its own dealership or when it
// had already arrived at the ordering one ('1'); '1' otherwise.
QString StatusChegada(const TPendenteAberto &p)
{
    return (p.Revenda == p.RevendaPedido || p.Status == QLatin1String("1")) ? QStringLiteral("5")
                                                                            : QStringLiteral("1");
}

// One row's pending-part arrival, one member per step.
class TChegadaItem
{
public:
    TChegadaItem(TTransacaoNota &ATransacao, const QString &APedido)
        : t(ATransacao), m(ATransacao.Modulo), Pedido(APedido),
          Baixada(ATransacao.QuantidadeBaixadaAnterior)
    {
    }

    TListasChegada Executa()
    {
        if (Pedido.isEmpty())
            return l;
        LeNotaEPedidos();
        if (l.Pedidos.isEmpty())
            return l;
        LePendenteERecebido();
        if (!Acima(Pend, 0))
            return l;
        if (!Abaixo(Nf, Pend)) {
            ChegadaTotalTodos();
        } else if (!Abaixo(Nf, Pend - (Baixada - Rec))) {
            Baixada -= Pend - Nf;
            ChegadaTotalTodos();
        } else {
            DistribuiPorContato();
        }
        l.ContatosTotal = RemoveVirgulasExtremas(l.ContatosTotal);
        l.PedidosTotal = RemoveVirgulasExtremas(l.PedidosTotal);
        l.ContatosParcial = RemoveVirgulasExtremas(l.ContatosParcial);
        l.PedidosParcial = RemoveVirgulasExtremas(l.PedidosParcial);
        return l;
    }

private:
    QString Empresa() const { return QString::number(t.Args.Empresa); }
    QString Revenda() const { return QString::number(t.Args.Revenda); }
    QString Item() const { return QString::number(t.Linha.ItemEstoque); }
    // The status date: the operation's day (the notices' stamps move a clock
    // of their own).
    QString DataStatus() const { return DataPSql(t.Args.BancoDados, t.DataHoraOperacao); }

    QString FiltroNota() const
    {
        return QStringLiteral("  where ") + t.ChaveNota() + QStringLiteral("    and ITEM_ESTOQUE = ")
               + Item() + QStringLiteral("    and PEDIDO = ") + rtl::QuotedStr(Pedido);
    }
    // Company, pending column = dealership, item and the orders; `a` is the
    // table's alias with its dot, or empty.
    QString FiltroPendente(const QString &a = QString()) const
    {
        return QStringLiteral("  where ") + a + QStringLiteral("EMPRESA = ") + Empresa()
               + QStringLiteral("    and ") + a + l.ColunaPendente + QStringLiteral(" = ") + Revenda()
               + QStringLiteral("    and ") + a + QStringLiteral("ITEM_ESTOQUE = ") + Item()
               + QStringLiteral("    and ") + a + QStringLiteral("PEDIDO      in (") + l.Pedidos
               + QStringLiteral(") ");
    }

    void LeNotaEPedidos();
    void LePendenteERecebido();
    void ChegadaTotalTodos();
    void DistribuiPorContato();
    QVector<TPendenteAberto> LeAbertos(const QString &Contato);
    void AtualizaStatus(const TPendenteAberto &p);
    void MarcaParcial(const QString &Contato, const QString &PedidoContato);
    void Registra(const QString &FiltroPendente);

    TTransacaoNota &t;
    TdmPecaServer &m;
    const QString Pedido;
    double &Baixada;  // running: steps 7 and 8c lower it
    TListasChegada l;
    double Nf = 0;
    double Pend = 0;
    double Rec = 0;
};

// The invoice's whole quantity of the item and order (every line of it), the
// pending column, and the orders of those lines.
void TChegadaItem::LeNotaEPedidos()
{
    TSQLDataSet *sds = m.sdsAuxMensagem;
    LePrimeiraLinha(sds,
                    QStringLiteral(" select sum(QUANTIDADE) QUANTIDADE_NF   from FAT_MOVIMENTO_ITEM ")
                        + FiltroNota(),
                    [this](TSQLDataSet *q) {
                        Nf = q->FieldByName(QStringLiteral("QUANTIDADE_NF"))->AsFloat();
                    });
    l.ColunaPendente = t.Subtipo == QLatin1Char('T') ? QStringLiteral("REVENDA")
                                                     : QStringLiteral("REVENDA_PEDIDO");
    LeLinhas(sds, QStringLiteral(" select distinct(PEDIDO)   from FAT_MOVIMENTO_ITEM ") + FiltroNota(),
             [this](TSQLDataSet *q) { Acrescenta(l.Pedidos, rtl::QuotedStr(Texto(q, "PEDIDO"))); });
    l.Pedidos = RemoveVirgulasExtremas(l.Pedidos);
}

void TChegadaItem::LePendenteERecebido()
{
    TSQLDataSet *sds = m.sdsAuxMensagem;
    LePrimeiraLinha(sds,
                    QStringLiteral(" select sum(QUANTIDADE) QUANTIDADE_PEND   from OFI_PECA_PENDENTE ")
                        + FiltroPendente() + kCondicaoAberta,
                    [this](TSQLDataSet *q) {
                        Pend = q->FieldByName(QStringLiteral("QUANTIDADE_PEND"))->AsFloat();
                    });
    LePrimeiraLinha(sds,
                    QStringLiteral(" select sum(OPP.QUANTIDADE) QUANTIDADE_REC   from OFI_PECA_PENDENTE OPP ")
                        + FiltroPendente(QStringLiteral("OPP."))
                        + QStringLiteral("    and OPP.STATUS_PROVIDENCIA in ('5')"),
                    [this](TSQLDataSet *q) {
                        Rec = q->FieldByName(QStringLiteral("QUANTIDADE_REC"))->AsFloat();
                    });
}

// The open pending parts of the item and orders, of one contact when given;
// read whole before any of them is updated.
QVector<TPendenteAberto> TChegadaItem::LeAbertos(const QString &Contato)
{
    QString comando =
        QStringLiteral("SELECT EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR,        REVENDA_PEDIDO,"
                       " STATUS_PROVIDENCIA, QUANTIDADE   FROM OFI_PECA_PENDENTE ")
        + FiltroPendente() + kCondicaoAberta;
    if (!Contato.isEmpty())
        comando += QStringLiteral("   AND CONTATO = ") + Contato;
    QVector<TPendenteAberto> abertos;
    LeLinhas(m.sdsAuxMensagem, comando, [&abertos](TSQLDataSet *q) {
        const auto inteiro = [q](const char *c) { return q->FieldByName(QString::fromLatin1(c))->AsInteger(); };
        TPendenteAberto p;
        p.Empresa = inteiro("EMPRESA");
        p.Revenda = inteiro("REVENDA");
        p.Contato = inteiro("CONTATO");
        p.ItemEstoque = inteiro("ITEM_ESTOQUE");
        p.Contador = inteiro("CONTADOR");
        p.RevendaPedido = inteiro("REVENDA_PEDIDO");
        p.Status = Texto(q, "STATUS_PROVIDENCIA");
        p.QuantidadeInteira = inteiro("QUANTIDADE");
        abertos.push_back(p);
    });
    return abertos;
}

// The status rule on one pending part, addressed by its own key as read: the
// pending column alone would also reach another dealership's request that
// carries the same contact and counter numbers.
void TChegadaItem::AtualizaStatus(const TPendenteAberto &p)
{
    const QString filtro = QStringLiteral("  where EMPRESA      = ") + QString::number(p.Empresa)
                       + QStringLiteral("    and REVENDA      = ") + QString::number(p.Revenda)
                       + QStringLiteral("    and ITEM_ESTOQUE = ") + QString::number(p.ItemEstoque)
                       + QStringLiteral("    and CONTATO      = ") + QString::number(p.Contato)
                       + QStringLiteral("    and CONTADOR     = ") + QString::number(p.Contador);
    Registra(filtro);
    ExecutaComandoEstoque(m.sdsTrNF04, QStringLiteral(" update OFI_PECA_PENDENTE    set STATUS_PROVIDENCIA = ")
                                           + rtl::QuotedStr(StatusChegada(p))
                                           + QStringLiteral(",        DTA_ULT_ALT        = ") + DataStatus()
                                           + filtro);
}

// The requests a statement of the receipt is about to change, in the
// invoice's record when it keeps one.
void TChegadaItem::Registra(const QString &FiltroPendente)
{
    if (TRegistroChegada *registro = t.RegistroChegada())
        registro->RegistraPendentes(FiltroPendente,
                                    m.cdsTrNF02->FieldByName(QStringLiteral("ORDEM"))->AsInteger());
}

// Every open pending part arrives: total lists, the status rule on each.
void TChegadaItem::ChegadaTotalTodos()
{
    const QVector<TPendenteAberto> abertos = LeAbertos(QString());
    for (const TPendenteAberto &p : abertos)
        Acrescenta(l.ContatosTotal, QString::number(p.Contato));
    l.PedidosTotal = l.Pedidos;
    for (const TPendenteAberto &p : abertos)
        AtualizaStatus(p);
}

// A contact's parts of one order arrived in part: partial lists, its open
// requests of that order '6'.
void TChegadaItem::MarcaParcial(const QString &Contato, const QString &PedidoContato)
{
    Acrescenta(l.ContatosParcial, Contato);
    Acrescenta(l.PedidosParcial, PedidoContato);
    const QString filtro = QStringLiteral("  where EMPRESA      = ") + Empresa()
                       + QStringLiteral("    and ") + l.ColunaPendente + QStringLiteral(" = ") + Revenda()
                       + QStringLiteral("    and ITEM_ESTOQUE = ") + Item()
                       + QStringLiteral("    and PEDIDO       = ") + PedidoContato
                       + QStringLiteral("    and CONTATO      = ") + Contato
                       + QStringLiteral("    and STATUS_PROVIDENCIA in ('0','2','3','6')");
    Registra(filtro);
    ExecutaComandoEstoque(m.sdsTrNF04, QStringLiteral(" update OFI_PECA_PENDENTE    set STATUS_PROVIDENCIA = '6',"
                                                      "        DTA_ULT_ALT  = ")
                                           + DataStatus() + filtro);
}

// The arrival is shared out contact by contact, oldest contact first. A
// contact is settled once: the requests of a settled contact met later in
// the list are passed over (its first row already reached all of them).
void TChegadaItem::DistribuiPorContato()
{
    struct TLinha
    {
        QString Contato;
        double QuantidadePend = 0;
        QString Pedido;
    };
    QVector<TLinha> linhas;
    LeLinhas(m.sdsAuxMensagem,
             QStringLiteral(" select OPP.CONTATO, OPP.QUANTIDADE QUANTIDADE_PEND, OPP.PEDIDO"
                            "   from OFI_PECA_PENDENTE OPP, CAC_CONTATO CC")
                 + FiltroPendente(QStringLiteral("OPP."))
                 + QStringLiteral("    and CC.EMPRESA = OPP.EMPRESA    and CC.REVENDA = OPP.REVENDA"
                                  "    and CC.CONTATO = OPP.CONTATO"
                                  "    and OPP.STATUS_PROVIDENCIA in ('0','2','3', '6')"
                                  " order by CC.DTA_CONTATO, CC.CONTATO"),
             [&linhas](TSQLDataSet *q) {
                 linhas.push_back({Texto(q, "CONTATO"),
                                   q->FieldByName(QStringLiteral("QUANTIDADE_PEND"))->AsFloat(),
                                   rtl::QuotedStr(Texto(q, "PEDIDO"))});
             });

    double restante = Nf;
    QSet<QString> atendidos;
    for (const TLinha &linha : linhas) {
        if (!Acima(restante, 0))
            break;
        if (atendidos.contains(linha.Contato))
            continue;
        atendidos.insert(linha.Contato);
        if (!Abaixo(restante, linha.QuantidadePend)) {
            // a. Each of the contact's open requests, while something remains.
            for (const TPendenteAberto &p : LeAbertos(linha.Contato)) {
                if (!Acima(restante, 0))
                    break;
                const double quantidade = p.QuantidadeInteira;
                if (Abaixo(restante, quantidade)) {
                    MarcaParcial(linha.Contato, linha.Pedido);
                } else {
                    Acrescenta(l.ContatosTotal, linha.Contato);
                    Acrescenta(l.PedidosTotal, linha.Pedido);
                    AtualizaStatus(p);
                }
                restante -= quantidade;
            }
        } else if (Abaixo(restante, linha.QuantidadePend - (Baixada - Rec))) {
            // b. In part.
            MarcaParcial(linha.Contato, linha.Pedido);
            restante -= linha.QuantidadePend;
        } else {
            // c. Earlier receipts not yet given to a request cover the rest.
            Baixada -= linha.QuantidadePend - restante;
            Acrescenta(l.ContatosTotal, linha.Contato);
            Acrescenta(l.PedidosTotal, linha.Pedido);
            for (const TPendenteAberto &p : LeAbertos(linha.Contato))
                AtualizaStatus(p);
            restante -= linha.QuantidadePend;
        }
    }
}

QString PedidoLinha(const TTransacaoNota &t)
{
    return Texto(t.Modulo.cdsTrNF02, "PEDIDO");
}

} // namespace

// ---------------------------------------------------------------------------
// The entry steps of one row
// ---------------------------------------------------------------------------
void TTransacaoNota::PostaEntradaItem()
{
    PedidoUltimaEntrada = PedidoLinha(*this);
    VerificaDivergenciaPrecos();
    RecebePedidoItem();
    if (Args.Acao == QLatin1String("N"))
        DistribuiChegadaItem();
}

void TTransacaoNota::RecebePedidoItem()
{
    QuantidadeBaixadaAnterior = 0;
    const QString pedido = PedidoLinha(*this);
    if (pedido.isEmpty())
        return;
    const QString empresa = QString::number(Args.Empresa);
    const QString item = QString::number(Linha.ItemEstoque);
    const QString q = Linha.TextoQuantidade;
    movimento::NumeroCampo(q);

    TdmConexao &conexao = ConexaoEstoque();
    // A SUM always has its row: -1 is a failed read, which must not pass
    // for "nothing received" and share the arrival out wrongly.
    const double recebido = conexao.ExecutaSQLFloat(
        QStringLiteral("SELECT SUM(QTDE_BAIXADA) QTDE_BAIXADA   FROM PEC_ITEM_PEDIDO  WHERE EMPRESA = ")
        + empresa + QStringLiteral("    AND REVENDA = ") + QString::number(Args.Revenda)
        + QStringLiteral("    AND PEDIDO = ") + rtl::QuotedStr(pedido)
        + QStringLiteral("    AND ITEM_ESTOQUE = ") + item
        + QStringLiteral("    and SITUACAO     <> ('9')"));
    if (recebido < 0)
        throw rtl::Exception(QStringLiteral("Erro ao ler a quantidade recebida do pedido [") + pedido
                             + QStringLiteral("]: ") + conexao.GetMensagemErro());
    QuantidadeBaixadaAnterior = recebido;

    // The order's dealership: where the order line is, and where the
    // posting took the quantity off order.
    const QString revendaPedidoLinha = Texto(Modulo.cdsTrNF02, "REVENDA_PEDIDO");
    const QString revendaPedido = revendaPedidoLinha.isEmpty()
                                      ? Texto(Modulo.cdsTrNF02, "REVENDA")
                                      : revendaPedidoLinha;
    ExigeNumeroSQL(revendaPedido);
    const QString filtroLinha = QStringLiteral(" WHERE EMPRESA = ") + empresa
                                + QStringLiteral("   AND REVENDA = ") + revendaPedido
                                + QStringLiteral("   AND PEDIDO = ") + rtl::QuotedStr(pedido)
                                + QStringLiteral("   AND ITEM_ESTOQUE = ") + item;
    TSQLDataSet *sds = Modulo.sdsTrNF03;
    if (Args.Acao == QLatin1String("N")) {
        // What the two statements below receive on the line, kept on the row
        // for its reversal: what the line still lacked, or the whole
        // quantity. A row whose subtype released nothing from QTD_PEDIDA
        // keeps 0 there.
        RegistraMovimentoPedido(
            QStringLiteral("QTD_BAIXA_PEDIDO = coalesce((select case when (QTDE_PEDIDA-QTDE_BAIXADA) <= ") + q
            + QStringLiteral(" then QTDE_PEDIDA-QTDE_BAIXADA when QTDE_PEDIDA > (QTDE_BAIXADA+") + q
            + QStringLiteral(") then ") + q + QStringLiteral(" else 0 end   from PEC_ITEM_PEDIDO ") + filtroLinha
            + QStringLiteral("), 0),       QTD_LIBERADA_PEDIDA = coalesce(QTD_LIBERADA_PEDIDA, 0)"));
        ExecutaComandoEstoque(sds, QStringLiteral("UPDATE PEC_ITEM_PEDIDO  SET QTDE_BAIXADA = QTDE_PEDIDA,"
                                           "      SITUACAO = '3',      DTA_BAIXA = ")
                                + DataMovimentoSQL + filtroLinha
                                + QStringLiteral("   AND (QTDE_PEDIDA-QTDE_BAIXADA) <= ") + q);
        ExecutaComandoEstoque(sds, QStringLiteral("UPDATE PEC_ITEM_PEDIDO  SET QTDE_BAIXADA = QTDE_BAIXADA + ")
                                + q + QStringLiteral(",     SITUACAO = '2',      DTA_BAIXA = ")
                                + DataMovimentoSQL + filtroLinha
                                + QStringLiteral("   AND QTDE_PEDIDA > (QTDE_BAIXADA+") + q
                                + QLatin1Char(')'));
        return;
    }
    // The reversal takes off what this row's posting received on the line
    // and puts back on order what it took off QTD_PEDIDA (the posting capped
    // the one at the ordered quantity and floored the other at 0). The line
    // is received in full, in part (keeping its date) or open again by what
    // remains.
    const QString baixa = MovimentoPedidoPostado("QTD_BAIXA_PEDIDO");
    const QString liberada = MovimentoPedidoPostado("QTD_LIBERADA_PEDIDA");
    const QString resta = QStringLiteral("QTDE_BAIXADA > ") + baixa;
    const QString restante = QStringLiteral("(case when ") + resta + QStringLiteral(" then QTDE_BAIXADA - ")
                             + baixa + QStringLiteral(" else 0 end)");
    ExecutaComandoEstoque(sds, QStringLiteral("UPDATE PEC_ITEM_PEDIDO  SET QTDE_BAIXADA = ") + restante
                            + QStringLiteral(",      SITUACAO = (case when ") + resta
                            + QStringLiteral(" then (case when QTDE_BAIXADA - ") + baixa
                            + QStringLiteral(" >= QTDE_PEDIDA then '3' else '2' end) else '0' end),"
                                             "      DTA_BAIXA = (case when ")
                            + resta + QStringLiteral(" then DTA_BAIXA else null end)") + filtroLinha);
    ExecutaComandoEstoque(sds, QStringLiteral("update PEC_ITEM_REVENDA    set QTD_PEDIDA   = QTD_PEDIDA + ")
                            + liberada + QStringLiteral("  where EMPRESA      = ") + empresa
                            + QStringLiteral("    and REVENDA      = ") + revendaPedido
                            + QStringLiteral("    and ITEM_ESTOQUE = ") + item);
}

QString TTransacaoNota::MovimentoPedidoPostado(const char *Coluna) const
{
    if (!ColunasEstornoPedido)
        return movimento::NumeroCampo(Linha.TextoQuantidade);
    TField *campo = Modulo.cdsTrNF02->FieldByName(QString::fromLatin1(Coluna));
    return campo->IsNull() ? movimento::NumeroCampo(Linha.TextoQuantidade) : movimento::NumeroCampo(campo);
}

void TTransacaoNota::RegistraMovimentoPedido(const QString &Atribuicao)
{
    if (!ColunasEstornoPedido)
        return;
    ExecutaComandoEstoque(Modulo.sdsTrNF03,
                          QStringLiteral("UPDATE FAT_MOVIMENTO_ITEM   SET ") + Atribuicao + QStringLiteral("  WHERE ")
                              + ChaveNota() + QStringLiteral("   AND ORDEM = ")
                              + QString::number(Modulo.cdsTrNF02->FieldByName(QStringLiteral("ORDEM"))->AsInteger()));
}

void TTransacaoNota::DistribuiChegadaItem()
{
    // The first row of an item and order handled the invoice's whole
    // quantity of them.
    const int item = Modulo.cdsTrNF02->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
    const QString pedido = PedidoLinha(*this);
    if (item == ItemAnterior && pedido == PedidoAnterior)
        return;
    AvisaChegadaPendentes(TChegadaItem(*this, pedido).Executa());
}
