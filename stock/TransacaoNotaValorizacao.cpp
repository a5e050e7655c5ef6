// The head of the item loop of the invoice stock transaction
// (TTransacaoNota::ValorizaItem): for the current row of cdsTrNF02 it fixes
// the item code, clears the item's month demand on its first movement of the
// month, reads the workshop request behind a Renault warranty order, gives an
// exit that empties the stock the whole stock value as its cost, sets the
// texts the row's postings write (TTransacaoNota::Linha), adds the row to the
// invoice cost totals, and runs the row's side postings that do not depend on
// the subtype: FCI batches, the boutique item, the future-delivery and
// future-sale counters and the Cummins order quantity.
#include "stock/ComandoEstoque.h"
#include "stock/TransacaoNota.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsMontaSQL.h"
#include "framework/UAplicacao.h"
#include "platform/data/DBClient.h"
#include "platform/data/DialetoBanco.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "server/udmGeralServer.h"
#include "stock/MovimentoEstoque.h"
#include "stock/udmPecaServer.h"

#include <QStringList>

#include <cmath>

namespace {

using transacao::kS;

// Cents, exact halves away from zero: the value divided by 0.01, 0.5 added
// (subtracted when negative), the integral part times 0.01. All of it in
// extended precision, the quotient included: the invoice totals are binary
// values (10.01 is a hair below), and a double 0.01 is a hair above the
// extended one, so in double 10.01 / 2 would give 5.01 and 1.25 / 2 0.62.
double ArredondaCentavo(long double valor)
{
    const long double centavo = 0.01L;
    const long double escalado = valor / centavo;
    const long double inteiro =
        valor < 0 ? std::trunc(escalado - 0.5L) : std::trunc(escalado + 0.5L);
    return static_cast<double>(inteiro * centavo);
}

// One row's valuation, one member per step, in the order they run.
class TValorizacaoItem
{
public:
    explicit TValorizacaoItem(TTransacaoNota &ATransacao)
        : t(ATransacao), m(ATransacao.Modulo), cds(ATransacao.Modulo.cdsTrNF02),
          l(ATransacao.Linha)
    {
    }

    void Executa()
    {
        IniciaLinha();
        ZeraDemandaMes();
        LePedidoGarantia();
        m.sdsTrNF03->Close();
        MapeiaItens();
        ValorEstoqueSaidaTotal();
        TextosQuantidade();
        TextosICMSRetido();
        MovimentaLoteFCI();
        GravaItemBoutique();
        TextoConferencia();
        VinculaPendenciasVolvo();
        ProcuraPecaPendente();
        SomaCustos();
        CalculaPrecos();
        MovimentaEncomendas();
    }

private:
    TField *Campo(const char *nome) const { return cds->FieldByName(QString::fromLatin1(nome)); }
    double Valor(const char *nome) const { return Campo(nome)->AsFloat(); }
    QString Texto(const char *nome) const { return Campo(nome)->AsString().trimmed(); }
    bool Entrada() const { return t.Tipo == QLatin1Char('E'); }
    bool Saida() const { return t.Tipo == QLatin1Char('S'); }
    QString Item() const { return QString::number(l.ItemEstoque); }

    void IniciaLinha();
    void ZeraDemandaMes();
    void LePedidoGarantia();
    void LeSolicitacaoGarantia();
    void MapeiaItens();
    void ValorEstoqueSaidaTotal();
    void TextosQuantidade();
    void TextosICMSRetido();
    void MovimentaLoteFCI();
    QString CarimboLoteFCI(const QString &codigos);
    void GravaItemBoutique();
    void TextoConferencia();
    void VinculaPendenciasVolvo();
    void ProcuraPecaPendente();
    void SomaCustos();
    void CalculaPrecos();
    void MovimentaEncomendas();
    void MovimentaEncomenda(const QString &Coluna, const QString &Sinal);

    TTransacaoNota &t;
    TdmPecaServer &m;
    TClientDataSet *cds;
    TLinhaTransacao &l;

    // The row as read, before the public code is mapped.
    int itemLido = 0;
    int ordem = 0;
    bool temPedido = false;  // PEDIDO not null
    QString pedido;
    bool temRevendaPedido = false;
    int revendaPedido = 0;
};

// ---- Start of the row

void TValorizacaoItem::IniciaLinha()
{
    itemLido = Campo("ITEM_ESTOQUE")->AsInteger();
    ordem = Campo("ORDEM")->AsInteger();
    temPedido = !Campo("PEDIDO")->IsNull();
    pedido = Texto("PEDIDO");
    temRevendaPedido = !Campo("REVENDA_PEDIDO")->IsNull();
    revendaPedido = Campo("REVENDA_PEDIDO")->AsInteger();

    l.ItemEstoque = itemLido;
    l.ItemEstoqueTransf = Campo("ITEM_ESTOQUE_RECEB_TRANSF")->AsInteger();
    l.TipoPedidoRenault = 0;
    l.SemEstoque.clear();
    l.ContatoPedido = 0;
    l.NroSolicitacao = 0;
    l.NroLancamento = 0;
    l.QuantidadeSolicitada = 0;
    l.ValDescontoSolicitado = 0;
    l.PerDescontoSolicitado = 0;
    l.ValUnitarioSolicitado = 0;
    l.TipoDesconto.clear();
    l.IndTot = 1;
    l.NroOSPedido = 0;
    l.VendedorAtendimento = 0;
    l.TipoServico.clear();
    if (t.Args.Acao == QLatin1String("E"))
        t.ItensExclusao.append(itemLido);
}

// ---- Month demand

void TValorizacaoItem::ZeraDemandaMes()
{
    // Only the months are compared, as the demand has always been kept.
    const rtl::TDateTime hoje = rtl::StrToDate(ModuloGeralEstoque().DataBD());
    if (Mes(t.DataHoraOperacao) != Mes(hoje) || t.ItensDemanda.contains(itemLido))
        return;
    t.ItensDemanda.append(itemLido);

    const QString empresa = QString::number(t.Args.Empresa);
    const QString revenda = QString::number(t.Args.Revenda);
    // DTA_ENTRADA_SAIDA holds the time of the movement: the upper bound is the
    // last instant of the month's last day, so an invoice of that afternoon
    // still counts.
    const QString inicio = DataPSql(t.Args.BancoDados, PrimeiroDiaTdt(t.DataHoraOperacao));
    const QString fim = DialetoBanco(t.Args.BancoDados)
                            .FimDoDiaPSql(rtl::DateTimeToQDate(UltimoDiaTdt(t.DataHoraOperacao)));
    const QString comando =
        QStringLiteral("select count(fmi.item_estoque) qtd"
                       "  from fat_movimento_capa fmc"
                       " inner join fat_movimento_item fmi on fmi.empresa = fmc.empresa"
                       "                                  and fmi.revenda = fmc.revenda"
                       "                                  and fmi.numero_nota_fiscal = fmc.numero_nota_fiscal"
                       "                                  and fmi.serie_nota_fiscal = fmc.serie_nota_fiscal"
                       "                                  and fmi.tipo_transacao = fmc.tipo_transacao"
                       "                                  and fmi.contador = fmc.contador"
                       " where fmc.empresa = ")
        + empresa + QStringLiteral("   and fmc.revenda = ") + revenda
        + QStringLiteral("   and fmi.item_estoque = ") + QString::number(itemLido)
        + QStringLiteral("   and fmc.status = 'F'") + QStringLiteral("   and fmc.dta_entrada_saida between ")
        + inicio + QStringLiteral(" and ") + fim
        + QStringLiteral("   and fmc.numero_nota_fiscal not in (select numero_nota_fiscal"
                         "                                        from fat_movimento_capa"
                         "                                       where empresa = ")
        + empresa + QStringLiteral("   and revenda = ") + revenda
        + QStringLiteral("   and numero_nota_fiscal = ") + t.NumeroNotaSQL()
        + QStringLiteral("   and serie_nota_fiscal = ") + rtl::QuotedStr(t.Args.SerieNotaFiscal)
        + QStringLiteral("   and tipo_transacao = ") + rtl::QuotedStr(t.Args.TipoTransacao)
        + QStringLiteral("   and contador = ") + QString::number(t.Args.Contador) + QLatin1Char(')');
    int quantidade = 0;
    LePrimeiraLinha(m.sdsConsultaLoc, comando, [&quantidade](TSQLDataSet *q) {
        quantidade = q->FieldByName(QStringLiteral("QTD"))->AsInteger();
    });
    if (quantidade != 0)
        return;
    TAplicacao &apl = SessaoEstoque();
    ExecutaComandoEstoque(m.sdsTrNF03,
                   QStringLiteral("UPDATE PEC_ITEM_REVENDA    SET DEMANDA_BALCAO    = 0,"
                                  "       DEMANDA_OFICINA   = 0,       DEMANDA_TELEMARK  = 0,"
                                  "       OCORRENCIA_VENDAS = 0,       DEMANDA_MES       = 0"
                                  "  WHERE EMPRESA = ")
                       + QString::number(apl.Empresa()) + QStringLiteral("    AND REVENDA = ")
                       + QString::number(apl.Revenda()) + QStringLiteral("    AND ITEM_ESTOQUE = ")
                       + QString::number(itemLido));
}

// ---- Renault warranty order

void TValorizacaoItem::LePedidoGarantia()
{
    if (t.NovaGarantia != kS)
        return;
    // A row without an order has no warranty order: its dealership or number
    // would leave the look-up without a value.
    if (!temPedido || !temRevendaPedido)
        return;
    const QString empresa = QString::number(t.Args.Empresa);
    QString tipoPedido;
    LePrimeiraLinha(m.sdsAuxMensagem,
                    QStringLiteral("select PP.TIPO  from PEC_PEDIDO PP where PP.EMPRESA = ") + empresa
                        + QStringLiteral("   and PP.REVENDA = ") + QString::number(revendaPedido)
                        + QStringLiteral("   and PP.PEDIDO  = ") + rtl::QuotedStr(pedido),
                    [&tipoPedido](TSQLDataSet *q) {
                        tipoPedido = q->FieldByName(QStringLiteral("TIPO"))->AsString().trimmed();
                    });
    if (tipoPedido != QLatin1String("G"))
        return;
    LeSolicitacaoGarantia();

    if (Entrada() && t.Args.Acao == QLatin1String("N") && l.TipoPedidoRenault != 0) {
        TAplicacao &apl = SessaoEstoque();
        ExecutaComandoEstoque(m.sdsTrNF03,
                       QStringLiteral("update FAT_MOVIMENTO_ITEM   set TIPO_PEDIDO_RENAULT  = ")
                           + QString::number(l.TipoPedidoRenault)
                           + QStringLiteral(",       SEM_ESTOQUE          = ")
                           + rtl::QuotedStr(l.SemEstoque)
                           + QStringLiteral(" where EMPRESA              = ")
                           + QString::number(apl.Empresa())
                           + QStringLiteral("   and REVENDA              = ")
                           + QString::number(apl.Revenda())
                           + QStringLiteral("   and NUMERO_NOTA_FISCAL   = ") + t.NumeroNotaSQL()
                           + QStringLiteral("   and SERIE_NOTA_FISCAL    = ")
                           + rtl::QuotedStr(t.Args.SerieNotaFiscal)
                           + QStringLiteral("   and TIPO_TRANSACAO       = ")
                           + rtl::QuotedStr(t.Args.TipoTransacao)
                           + QStringLiteral("   and CONTADOR             = ")
                           + QString::number(t.Args.Contador)
                           + QStringLiteral("   and ORDEM                = ") + QString::number(ordem));
    }
}

// The requested workshop part behind the warranty order's item, the
// attendance's vendor and the request's kind of service.
void TValorizacaoItem::LeSolicitacaoGarantia()
{
    LePrimeiraLinha(
        m.sdsAuxMensagem,
        QStringLiteral("select OPS.TIPO_PEDIDO_RENAULT,        OPS.SEM_ESTOQUE,        OPS.CONTATO,"
                       "        OPS.NRO_SOLICITACAO,        OPS.NRO_LANCAMENTO,        OPS.QUANTIDADE,"
                       "        OPS.VAL_DESCONTO,        OPS.PER_DESCONTO,        OPS.VAL_UNITARIO,"
                       "        OPS.TIPO_DESCONTO,        PIP.NRO_OS,        coalesce(OPS.INDTOT, 1)  INDTOT"
                       "   from PEC_ITEM_PEDIDO PIP"
                       "  inner join OFI_PECA_SOLICITADA OPS on OPS.EMPRESA = PIP.EMPRESA"
                       "                                    and OPS.REVENDA = PIP.REVENDA"
                       "                                    and OPS.CONTATO = PIP.CONTATO"
                       "                                    and OPS.ITEM_ESTOQUE = PIP.ITEM_ESTOQUE"
                       "  where PIP.EMPRESA = ")
            + QString::number(t.Args.Empresa) + QStringLiteral("    and PIP.REVENDA = ")
            + QString::number(revendaPedido) + QStringLiteral("    and PIP.PEDIDO = ")
            + rtl::QuotedStr(pedido) + QStringLiteral("    and PIP.ITEM_ESTOQUE = ")
            + QString::number(itemLido),
        [this](TSQLDataSet *q) {
            const auto campo = [q](const char *nome) { return q->FieldByName(QString::fromLatin1(nome)); };
            l.TipoPedidoRenault = campo("TIPO_PEDIDO_RENAULT")->AsInteger();
            l.SemEstoque = campo("SEM_ESTOQUE")->AsString().trimmed();
            l.ContatoPedido = campo("CONTATO")->AsInteger();
            l.NroSolicitacao = campo("NRO_SOLICITACAO")->AsInteger();
            l.NroLancamento = campo("NRO_LANCAMENTO")->AsInteger();
            l.QuantidadeSolicitada = campo("QUANTIDADE")->AsFloat();
            l.ValDescontoSolicitado = campo("VAL_DESCONTO")->AsFloat();
            l.PerDescontoSolicitado = campo("PER_DESCONTO")->AsFloat();
            l.ValUnitarioSolicitado = campo("VAL_UNITARIO")->AsFloat();
            l.TipoDesconto = campo("TIPO_DESCONTO")->AsString().trimmed();
            l.NroOSPedido = campo("NRO_OS")->AsInteger();
            l.IndTot = campo("INDTOT")->AsInteger();
        });

    TAplicacao &apl = SessaoEstoque();
    const QString filtro = QStringLiteral(" where EMPRESA = ") + QString::number(apl.Empresa())
                           + QStringLiteral("   and REVENDA = ") + QString::number(apl.Revenda())
                           + QStringLiteral("   and CONTATO = ") + QString::number(l.ContatoPedido);
    LePrimeiraLinha(m.sdsAuxMensagem, QStringLiteral("select VENDEDOR   from OFI_ATENDIMENTO") + filtro,
                    [this](TSQLDataSet *q) {
                        l.VendedorAtendimento = q->FieldByName(QStringLiteral("VENDEDOR"))->AsInteger();
                    });
    if (!LePrimeiraLinha(m.sdsAuxMensagem,
                         QStringLiteral("select TIPO_SERVICO   from OFI_SOLICITACAO") + filtro
                             + QStringLiteral("   and NRO_SOLICITACAO = ")
                             + QString::number(l.NroSolicitacao),
                         [this](TSQLDataSet *q) {
                             l.TipoServico =
                                 q->FieldByName(QStringLiteral("TIPO_SERVICO"))->AsString().trimmed();
                         }))
        l.TipoServico = QStringLiteral("GF");
}

// ---- Public item codes

void TValorizacaoItem::MapeiaItens()
{
    l.ItemEstoque = t.MapeiaItemPublico(l.ItemEstoque);
    if (l.ItemEstoqueTransf > 0)
        l.ItemEstoqueTransf = t.MapeiaItemPublico(l.ItemEstoqueTransf);
}

// ---- An exit that empties the stock

void TValorizacaoItem::ValorEstoqueSaidaTotal()
{
    l.ValorEstoqueSaidaTotal = 0;
    if (!Saida() || t.Args.Acao != QLatin1String("N"))
        return;
    // The stock row of the item as the invoice row names it.
    bool temEstoque = false;
    double quantidadeContabil = 0;
    double valorEstoque = 0;
    QString textoValorEstoque;
    LePrimeiraLinha(m.sdsTrNF03,
                    QStringLiteral("SELECT QTD_CONTABIL, VAL_ESTOQUE   FROM PEC_ITEM_REVENDA")
                        + movimento::FiltroItem(Campo("EMPRESA")->AsInteger(),
                                                Campo("REVENDA")->AsInteger(), itemLido),
                    [&](TSQLDataSet *q) {
                        temEstoque = true;
                        quantidadeContabil = q->FieldByName(QStringLiteral("QTD_CONTABIL"))->AsFloat();
                        const TField *valor = q->FieldByName(QStringLiteral("VAL_ESTOQUE"));
                        valorEstoque = valor->AsFloat();
                        textoValorEstoque = valor->AsString();
                    });
    if (!temEstoque || std::fabs(Valor("QUANTIDADE") - quantidadeContabil) > 0.001)
        return;
    l.ValorEstoqueSaidaTotal = valorEstoque;
    ExecutaComandoEstoque(m.sdsTrNF03, QStringLiteral("UPDATE FAT_MOVIMENTO_ITEM SET VAL_CUSTO_MEDIO = ")
                                    + movimento::NumeroCampo(textoValorEstoque)
                                    + QStringLiteral(" WHERE ") + t.ChaveNota()
                                    + QStringLiteral("   AND ORDEM = ") + QString::number(ordem));
}

// ---- Quantity, net value and retained ICMS

void TValorizacaoItem::TextosQuantidade()
{
    const TField *quantidade = Campo("QUANTIDADE");
    l.Quantidade = quantidade->AsFloat();
    l.TextoQuantidade = movimento::NumeroCampo(quantidade);
    l.TextoQuantidadeOriginal = quantidade->AsString();
    l.TextoValorLiquido =
        movimento::NumeroCalculado(Valor("VAL_TOTAL_NOTA_ITEM") - Valor("VAL_DESCONTO"));
}

void TValorizacaoItem::TextosICMSRetido()
{
    // An exit carries the stock's own unit values, never the invoice's.
    if (Valor("VAL_BASE_ICM_RETIDO") > 0 && Valor("VAL_ICMS_RETIDO") > 0 && !Saida()) {
        l.TextoBaseICMSRetido = movimento::NumeroCampo(Campo("VAL_BASE_ICM_RETIDO"));
        l.TextoValorICMSRetido = movimento::NumeroCampo(Campo("VAL_ICMS_RETIDO"));
    } else if (Valor("BASE_ICMS_RETIDO_UNITARIO_AUX") > 0 && Valor("VAL_ICMS_RETIDO_UNITARIO_AUX") > 0) {
        l.TextoBaseICMSRetido = movimento::NumeroCalculado(Valor("BASE_ICMS_RETIDO_UNITARIO_AUX"));
        l.TextoValorICMSRetido = movimento::NumeroCalculado(Valor("VAL_ICMS_RETIDO_UNITARIO_AUX"));
    } else {
        l.TextoBaseICMSRetido = QStringLiteral("0");
        l.TextoValorICMSRetido = QStringLiteral("0");
    }
}

// ---- FCI batches and boutique item

void TValorizacaoItem::MovimentaLoteFCI()
{
    const QString codigos = Campo("CODIGO_FCI")->AsString();
    if (codigos.trimmed().isEmpty())
        return;
    QString quantidades = Campo("QTDE_CADA_FCI")->AsString();
    if (quantidades.isEmpty())
        quantidades = rtl::FloatToStr(l.Quantidade);
    m.AtualizaLotesFCI(t.Args.Conexao, t.Args.Acao, QString::number(t.Args.Empresa),
                       QString::number(t.Args.Revenda), QString(t.Tipo), QString(t.Subtipo), Item(),
                       codigos, Campo("PRC_IMPORTACAO_CI")->AsString(), quantidades,
                       CarimboLoteFCI(codigos), l.Quantidade);
}

// Batches are told apart by their entry stamp: each FCI row of the call gets
// one a minute after the previous row's. An entry's new batch must not take
// the stamp of a batch of the same item and code that an earlier invoice made
// (posted a minute before, its later rows carry the stamps this call starts
// with): such stamps are passed over, a minute at a time.
QString TValorizacaoItem::CarimboLoteFCI(const QString &codigos)
{
    const QString bancoDados = SessaoEstoque().BancoDados();
    const auto carimbo = [&] {
        return DataHoraPSql(bancoDados, rtl::IncSecond(t.DataHoraSessao, 60 * qint64(t.LinhasFCI)));
    };
    ++t.LinhasFCI;
    if (t.Tipo != QLatin1Char('E') || t.Subtipo == QLatin1Char('D') || t.Args.Acao != QLatin1String("N"))
        return carimbo();
    QStringList lista;
    for (const QString &codigo : codigos.split(QLatin1Char(',')))
        lista << rtl::QuotedStr(codigo);
    const QString lotes = QStringLiteral("select count(*) QTD  from PEC_ITEM_REVENDA_FCI where EMPRESA = ")
                          + QString::number(t.Args.Empresa) + QStringLiteral("   and REVENDA = ")
                          + QString::number(t.Args.Revenda) + QStringLiteral("   and ITEM_ESTOQUE = ") + Item()
                          + QStringLiteral("   and CODIGO_FCI in (") + lista.join(QStringLiteral(", "))
                          + QStringLiteral(")   and DTA_ENTRADA = ");
    for (;;) {
        const QString candidato = carimbo();
        int ocupados = 0;
        LePrimeiraLinha(m.sdsTrNF03, lotes + candidato, [&ocupados](TSQLDataSet *q) {
            ocupados = q->FieldByName(QStringLiteral("QTD"))->AsInteger();
        });
        if (ocupados == 0)
            return candidato;
        ++t.LinhasFCI;
    }
}

void TValorizacaoItem::GravaItemBoutique()
{
    if (!t.AtendimentoBoutique)
        return;
    m.GravaBoutiqueItem(m.sdsAuxMensagem, t.DocumentoBoutique, Item(),
                        t.SinalMovimento + l.TextoQuantidade, QString::number(ordem));
}

// ---- Conference, Volvo pending parts, commitment

void TValorizacaoItem::TextoConferencia()
{
    if (Entrada() && Texto("CONFERENCIA") == kS) {
        l.TextoQuantidadeConferencia = l.TextoQuantidade;
        // Parts under conference are not free to commit: from here on no row
        // of the call commits pending parts.
        t.ComprometeItemPendente = false;
    } else {
        l.TextoQuantidadeConferencia = QStringLiteral("0");
    }
}

void TValorizacaoItem::VinculaPendenciasVolvo()
{
    TAplicacao &apl = SessaoEstoque();
    if (apl.Marca() == QLatin1String("VOLV") && apl.TipoMarca() == QLatin1String("Q") && temPedido)
        m.VinculaPendenciasPedido(itemLido, pedido, l.Quantidade);
}

void TValorizacaoItem::ProcuraPecaPendente()
{
    l.PecaPendenteEncontrada = false;
    m.sdsTrNF03->Close();
    if (t.ComprometeItemPendente && temPedido) {
        QString comando =
            QStringLiteral("select PP.ITEM_ESTOQUE,        IP.QTDE_PEDIDA,        PP.QUANTIDADE"
                           "   from PEC_ITEM_PEDIDO IP,        OFI_PECA_PENDENTE PP"
                           "  where IP.EMPRESA = ")
            + QString::number(t.Args.Empresa) + QStringLiteral("    and IP.REVENDA = ");
        // An order of another dealership: its own requests still open, and
        // those it received for this one.
        if (temRevendaPedido)
            comando += QString::number(revendaPedido) + QStringLiteral("    and IP.PEDIDO = ")
                       + rtl::QuotedStr(pedido) + QStringLiteral("    and IP.ITEM_ESTOQUE = ") + Item()
                       + QStringLiteral("    and PP.EMPRESA = IP.EMPRESA"
                                        "    and PP.REVENDA_PEDIDO = IP.REVENDA "
                                        "    and PP.PEDIDO  = IP.PEDIDO"
                                        "    and PP.ITEM_ESTOQUE = IP.ITEM_ESTOQUE"
                                        "    and ((PP.REVENDA = PP.REVENDA_PEDIDO "
                                        "    and PP.STATUS_PROVIDENCIA IN ('0','2','3', '5', '6'))"
                                        "     or (PP.STATUS_PROVIDENCIA = '1' "
                                        "    and PP.REVENDA <> PP.REVENDA_PEDIDO))");
        else
            comando += QString::number(t.Args.Revenda) + QStringLiteral("    and IP.PEDIDO = ")
                       + rtl::QuotedStr(pedido) + QStringLiteral("    and IP.ITEM_ESTOQUE = ") + Item()
                       + QStringLiteral("    and PP.EMPRESA = IP.EMPRESA"
                                        "    and PP.REVENDA = IP.REVENDA"
                                        "    and PP.PEDIDO  = IP.PEDIDO"
                                        "    and PP.ITEM_ESTOQUE = IP.ITEM_ESTOQUE"
                                        "    and PP.STATUS_PROVIDENCIA IN ('0','2','3', '5')");
        l.PecaPendenteEncontrada = LePrimeiraLinha(m.sdsAuxMensagem, comando, [](TSQLDataSet *) {});
    }
    l.TextoQuantidadeComprometida = Entrada() && t.ComprometeItemPendente && l.PecaPendenteEncontrada
                                        ? l.TextoQuantidade
                                        : QStringLiteral("0");
    m.sdsAuxMensagem->Close();
}

// ---- Costs and prices

void TValorizacaoItem::SomaCustos()
{
    const double custo = Valor("VAL_CUSTO_MEDIO");
    const double custoSemICMS = Valor("VAL_CUSTO_MEDIO_SEM_ICMSRET");
    const double saidaTotal = l.ValorEstoqueSaidaTotal;
    // The totals take the row's values. The texts the postings move the stock
    // value by never go below a cent for what comes in: an item without cost
    // still gets a value. An exit takes out what its row carries, 0 too: a
    // cent taken out for a row of no cost is a cent the stock never had, and
    // drives the value below zero row after row.
    t.TotalCusto += saidaTotal != 0 ? saidaTotal : custo;
    t.TotalCustoSemICMSRetido += custoSemICMS;
    const auto textoCampo = [this](const char *nome) {
        const QString texto = Campo(nome)->AsString();
        return texto.isEmpty() ? QStringLiteral("0") : movimento::NumeroCampo(texto);
    };
    const bool minimo = !Saida();
    if (saidaTotal != 0)  // only an exit has one
        l.TextoCusto = movimento::NumeroCalculado(saidaTotal);
    else if (custo <= 0.001 && minimo)
        l.TextoCusto = QStringLiteral("0.01");
    else
        l.TextoCusto = textoCampo("VAL_CUSTO_MEDIO");
    if (custoSemICMS <= 0.001 && minimo)
        l.TextoCustoSemICMSRetido = QStringLiteral("0.01");
    else
        l.TextoCustoSemICMSRetido = textoCampo("VAL_CUSTO_MEDIO_SEM_ICMSRET");

    const double quantidade = Valor("QUANTIDADE");
    l.TextoCustoUnitario = movimento::NumeroCalculado(quantidade != 0 ? custo / quantidade : custo);
}

void TValorizacaoItem::CalculaPrecos()
{
    const double total = Valor("VAL_TOTAL_NOTA_ITEM");
    const double desconto = Valor("VAL_DESCONTO");
    const double quantidade = Valor("QUANTIDADE");
    if (quantidade != 0)
        l.PrecoUnitarioLiquido =
            ArredondaCentavo((static_cast<long double>(total) - desconto) / quantidade);
    else
        l.PrecoUnitarioLiquido = total - desconto;
    l.TextoPrecoUnitarioLiquido = movimento::NumeroCalculado(l.PrecoUnitarioLiquido);

    if (t.ValorUltimaAquisicao != kS)
        return;
    double aquisicao = total + Valor("VAL_IPI") - desconto;
    if (t.ICMSRetidoUltimaAquisicao == kS)
        aquisicao += Valor("VALOR_ICMSRET_ARECOLHER") + Valor("VAL_ICMS_RETIDO");
    if (t.FreteUltimaAquisicao == kS)
        aquisicao += Valor("VAL_FRETE_PF");
    if (quantidade > 0)
        aquisicao /= quantidade;
    l.TextoValorAquisicao = movimento::NumeroCalculado(aquisicao);
}

// ---- Future delivery, future sale, Cummins orders

void TValorizacaoItem::MovimentaEncomendas()
{
    if (t.EntregaFutura && Entrada())
        MovimentaEncomenda(QStringLiteral("QTD_ENTREGA_FUTURA"), t.SinalContador);
    if (t.VendaFutura && Saida())
        MovimentaEncomenda(QStringLiteral("QTD_VENDA_FUTURA"), t.SinalMovimento);
    TAplicacao &apl = SessaoEstoque();
    if (t.NotaOrdem != kS || apl.Marca() != QLatin1String("CUMI") || !Saida())
        return;
    if (t.Args.Acao != QLatin1String("C"))
        MovimentaEncomenda(QStringLiteral("QTD_ORDEM"), t.SinalMovimento);
    else
        ExecutaComandoEstoque(m.sdsTrNF03,
                       QStringLiteral(" update   CUM_NF_ORDEM_ITEM     set STATUS = 'C' where EMPRESA = ")
                           + QString::number(apl.Empresa()) + QStringLiteral(" and REVENDA = ")
                           + QString::number(apl.Revenda()) + QStringLiteral(" and CONTATO = ")
                           + QString::number(t.Contato));
}

// The counter moved by the row's quantity; a decrease larger than the
// counter leaves it alone, and what is left below a cent becomes 0.
void TValorizacaoItem::MovimentaEncomenda(const QString &Coluna, const QString &Sinal)
{
    const QString filtro = movimento::FiltroItem(t.Args.Empresa, t.Args.Revenda, l.ItemEstoque);
    const QString contador = QStringLiteral("coalesce(") + Coluna + QStringLiteral(", 0)");
    QString condicao = filtro;
    if (Sinal == movimento::kSinalMenos)
        condicao += QStringLiteral("   AND ") + contador + QStringLiteral(" >= ") + l.TextoQuantidade;
    ExecutaComandoEstoque(m.sdsTrNF03,
                   movimento::AtualizaItemRevenda(Coluna + QStringLiteral("  = ") + contador
                                                      + QStringLiteral("  ") + Sinal
                                                      + ExigeNumeroSQL(l.TextoQuantidade),
                                                  condicao));
    ExecutaComandoEstoque(m.sdsTrNF03,
                   movimento::AtualizaItemRevenda(Coluna + QStringLiteral(" = 0 "),
                                                  filtro + QStringLiteral("   AND ") + contador
                                                      + QStringLiteral(" < 0.01")));
}

} // namespace

void TTransacaoNota::ValorizaItem()
{
    TValorizacaoItem(*this).Executa();
}

int TTransacaoNota::MapeiaItemPublico(int ItemEstoque) const
{
    const QString empresa = QString::number(Args.Empresa);
    int item = ItemEstoque;
    LePrimeiraLinha(Modulo.sdsTrNF03,
                    QStringLiteral("Select PIR.ITEM_ESTOQUE,              PIR.ITEM_PUBLICO,"
                                   "              PIE.ITEM_ESTOQUE_PUB  from PEC_ITEM_RELACAO PIR,"
                                   "       PEC_ITEM_ESTOQUE PIE   where PIR.EMPRESA = ")
                        + empresa + QStringLiteral(" AND   PIR.ITEM_PUBLICO = ")
                        + QString::number(ItemEstoque) + QStringLiteral(" AND   PIE.EMPRESA = ")
                        + empresa + QStringLiteral(" AND   PIE.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE "),
                    [&item](TSQLDataSet *q) {
                        item = q->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
                    });
    return item;
}
