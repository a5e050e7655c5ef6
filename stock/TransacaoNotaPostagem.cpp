// The ordinary posting of one invoice row (subtypes A, D, I, N, T) in the
// item loop of TTransacaoNota: the order release of an entry, the stock
// sufficiency check of a movement that takes stock out again, the warranty
// part handed to its workshop order, the owned-by-others flag and the one
// statement that moves the item's counters and values. The row values come
// from the valuation at the head of the row (TLinhaTransacao).
#include "stock/ComandoEstoque.h"
#include "stock/TransacaoNota.h"

#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/data/DBClient.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "server/udmGeralServer.h"
#include "stock/MovimentoEstoque.h"
#include "stock/udmPecaServer.h"

#include <QStringList>

namespace {

using transacao::kS;

class TPostagemNormal
{
public:
    explicit TPostagemNormal(TTransacaoNota &ATransacao)
        : t(ATransacao), linha(ATransacao.Linha), sds(ATransacao.Modulo.sdsTrNF03),
          item(ATransacao.Modulo.cdsTrNF02),
          q(movimento::NumeroCampo(ATransacao.Linha.TextoQuantidade)),
          entrada(ATransacao.Tipo == QLatin1Char('E')),
          entra(ATransacao.SinalMovimento == movimento::kSinalMais)
    {
    }

    void Executa()
    {
        LiberaPedido();
        VerificaEstoque();
        // A return of goods remitted out: the third parties' stock is moved
        // by the subtype postings, nothing here.
        if (entrada && t.Subtipo == QLatin1Char('D') && t.TipoDevolvida == kS
            && t.SubtipoDevolvida == kS)
            return;
        LeComprometimentos();
        if (SemEstoque())
            AlocaGarantia();
        DefinePertenceTerceiros();
        MovimentaContadores();
    }

private:
    TTransacaoNota &t;
    const TLinhaTransacao &linha;
    TSQLDataSet *sds;
    TClientDataSet *item;
    const QString q;      // the quantity text, checked
    const bool entrada;   // kind 'E'
    const bool entra;     // movement sign " + "
    double QtdFabricacao = 0;

    bool SemEstoque() const { return linha.SemEstoque == kS; }
    QString CampoLinha(const char *nome) const
    {
        return item->FieldByName(QString::fromLatin1(nome))->AsString().trimmed();
    }

    void LiberaPedido();
    void VerificaEstoque();
    double QuantidadeDevolvida() const;
    void LeComprometimentos();
    void AlocaGarantia();
    void DefinePertenceTerceiros();
    bool PertenceTerceirosPorOperacao(const QString &tipoLido);
    bool RemessaSimples(const QString &consultaCFOP);
    void MovimentaContadores();
    QStringList ClausulasQuantidade() const;
};

// ---- Order release

// The quantity an entry brings in leaves the item's quantity on order. Only
// an entry raised it: an exit that is cancelled or deleted (its movement sign
// is " + " too) releases nothing.
void TPostagemNormal::LiberaPedido()
{
    if (!entrada || !entra || CampoLinha("PEDIDO").isEmpty())
        return;
    const QString revendaPedido = CampoLinha("REVENDA_PEDIDO");
    const int revenda = revendaPedido.isEmpty()
                            ? item->FieldByName(QStringLiteral("REVENDA"))->AsInteger()
                            : item->FieldByName(QStringLiteral("REVENDA_PEDIDO"))->AsInteger();
    const QString filtro = movimento::FiltroItem(t.Args.Empresa, revenda, linha.ItemEstoque);
    // What the two statements below take off, kept on the row for its
    // reversal: the whole quantity, or what was on order when that is less.
    t.RegistraMovimentoPedido(
        QStringLiteral("QTD_LIBERADA_PEDIDA = coalesce((select case when QTD_PEDIDA < ") + q
        + QStringLiteral(" then QTD_PEDIDA when QTD_PEDIDA >= ") + q + QStringLiteral(" then ") + q
        + QStringLiteral(" else 0 end   from PEC_ITEM_REVENDA ") + filtro + QStringLiteral("), 0)"));
    const movimento::TComandosPiso baixa =
        movimento::BaixaPedida(QStringLiteral("QTD_PEDIDA"), t.SinalContador, q, filtro);
    ExecutaComandoEstoque(sds, baixa.Primeiro);
    ExecutaComandoEstoque(sds, baixa.Segundo);
}

// ---- Stock sufficiency check

// Every cancellation or deletion that takes stock out again, and every
// ordinary return that sends goods out, must find them free. An item without
// a stock row at the dealership has nothing free; the refusal still names it
// by its public code.
void TPostagemNormal::VerificaEstoque()
{
    if (entra)
        return;
    const bool recompra = t.RecompraGM || t.RecompraMBB || t.ProcessoVovozo || t.SaidaBackOrder;
    const bool devolucao = t.Subtipo == QLatin1Char('D')
                           && linha.TextoQuantidadeConferencia == QLatin1String("0") && !recompra;
    if (t.Args.Acao == QLatin1String("N") && !devolucao)
        return;

    QString publico;
    double disponivel = 0;
    LePrimeiraLinha(
        sds,
        QStringLiteral("SELECT PIE.ITEM_ESTOQUE_PUB,(") + movimento::FormulaLivre()
            + QStringLiteral(" + ") + movimento::NumeroCampo(linha.TextoQuantidadeComprometida)
            + QStringLiteral(")       QTDE_DISPONIVEL,        PIR.BASE_ICMS_RETIDO "
                             "  FROM PEC_ITEM_ESTOQUE PIE"
                             "  LEFT JOIN PEC_ITEM_REVENDA PIR ON PIR.EMPRESA = PIE.EMPRESA"
                             "                               AND PIR.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE"
                             "                               AND PIR.REVENDA = ")
            + QString::number(t.Args.Revenda) + QStringLiteral(" WHERE PIE.EMPRESA = ")
            + QString::number(t.Args.Empresa) + QStringLiteral("   AND PIE.ITEM_ESTOQUE = ")
            + QString::number(linha.ItemEstoque),
        [&](TSQLDataSet *c) {
            publico = c->FieldByName(QStringLiteral("ITEM_ESTOQUE_PUB"))->AsString().trimmed();
            disponivel = c->FieldByName(QStringLiteral("QTDE_DISPONIVEL"))->AsFloat();
        });
    disponivel += QuantidadeDevolvida();

    const int pedidoRenault = linha.TipoPedidoRenault;
    if (pedidoRenault != 450 && pedidoRenault != 480 && pedidoRenault != 490
        && linha.Quantidade - disponivel > 0.001)
        throw ERecusaItem(1, QStringLiteral("Quantidade em Estoque do Item [") + publico
                                 + QStringLiteral("] não permite Cancelamento/Exclusão."));
    const int itemLido = item->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
    if (t.Modulo.VerificaQuantidadeNegativa(t.Args.Empresa, t.Args.Revenda, itemLido))
        throw ERecusaItem(2, QStringLiteral("Item [") + publico
                                 + QStringLiteral("] possui quantidade negativa. Verificar!"));
}

// What the free quantity already holds back of the row itself, and the
// reversal gives back: the formula subtracts the stock under conference and
// the counter reservations, so a row under conference, or a warranty part of
// an attendance with counter lines, counts its quantity as free. Any other
// row's quantity is not in the free stock twice: a cancelled entry of 10
// with 4 free cannot leave.
double TPostagemNormal::QuantidadeDevolvida() const
{
    if (linha.TextoQuantidadeConferencia != QLatin1String("0"))
        return linha.Quantidade;
    if (linha.ContatoPedido < 1)
        return 0;
    int conta = 0;
    LePrimeiraLinha(sds,
                    QStringLiteral(" select count(EMPRESA) CONTA    from PEC_PECA_BALCAO  where EMPRESA = ")
                        + QString::number(t.Args.Empresa) + QStringLiteral("    and REVENDA = ")
                        + QString::number(t.Args.Revenda) + QStringLiteral("    and ATENDE_BALCAO = ")
                        + QString::number(t.Contato),
                    [&](TSQLDataSet *c) { conta = c->FieldByName(QStringLiteral("CONTA"))->AsInteger(); });
    return conta > 0 ? linha.Quantidade : 0;
}

// ---- Current commitments

void TPostagemNormal::LeComprometimentos()
{
    QtdFabricacao = 0;
    LePrimeiraLinha(sds,
                    QStringLiteral(" SELECT QTD_COMPROMETIDA, QTD_FABRICACAO  FROM PEC_ITEM_REVENDA  ")
                        + movimento::FiltroItem(t.Args.Empresa, t.Args.Revenda, linha.ItemEstoque),
                    [&](TSQLDataSet *c) {
                        QtdFabricacao = c->FieldByName(QStringLiteral("QTD_FABRICACAO"))->AsFloat();
                    });
}

// ---- Warranty part ordered for one workshop order

// The request is the warranty part's own (its request and line numbers): the
// other requests of the item in the same attendance keep their state.
void TPostagemNormal::AlocaGarantia()
{
    TAplicacao &apl = SessaoEstoque();
    const QString empresa = QString::number(apl.Empresa());
    const QString revenda = QString::number(apl.Revenda());
    const QString contato = QString::number(linha.ContatoPedido);
    const QString itemPosto = QString::number(linha.ItemEstoque);
    const QString solicitacao = QString::number(linha.NroSolicitacao);
    const QString lancamento = QString::number(linha.NroLancamento);
    const QString solicitada = QStringLiteral(" where EMPRESA         = ") + empresa
                               + QStringLiteral("   and REVENDA         = ") + revenda
                               + QStringLiteral("   and CONTATO         = ") + contato
                               + QStringLiteral("   and ITEM_ESTOQUE    = ") + itemPosto
                               + QStringLiteral("   and NRO_SOLICITACAO = ") + solicitacao
                               + QStringLiteral("   and NRO_LANCAMENTO  = ") + lancamento;
    if (!entra) {
        ExecutaComandoEstoque(sds, QStringLiteral("update OFI_PECA_SOLICITADA   set SITUACAO     = 4,"
                                           "       QTD_ALOCADA  = QTD_ALOCADA - ")
                                + q + solicitada + QStringLiteral("   and SITUACAO        = 2"));
        ExecutaComandoEstoque(sds, QStringLiteral("delete from OFI_PECA_OS where EMPRESA            = ")
                                + empresa + QStringLiteral("   and REVENDA            = ") + revenda
                                + QStringLiteral("   and CONTATO            = ") + contato
                                + QStringLiteral("   and ITEM_ESTOQUE       = ") + itemPosto
                                + QStringLiteral("   and NRO_SOLICITACAO    = ") + solicitacao
                                + QStringLiteral("   and NRO_LANCAMENTO_SOL = ") + lancamento);
        return;
    }
    ExecutaComandoEstoque(sds, QStringLiteral("update OFI_PECA_SOLICITADA   set SITUACAO     = 2,"
                                       "       QTD_ALOCADA  = QTD_ALOCADA + ")
                            + q + solicitada + QStringLiteral("   and SITUACAO        = 4"));

    const int numero = ModuloGeralEstoque().BuscaProximoNumeroTran(
        ConexaoEstoque().SQLConnection, apl.Empresa(), apl.Revenda(), QStringLiteral("OFI_PECA_OS"),
        QString::number(linha.NroOSPedido), 1);
    if (numero < 1)
        throw rtl::Exception(QStringLiteral("Não foi possível obter o número do lançamento da peça na OS ")
                             + QString::number(linha.NroOSPedido) + QLatin1Char('.'));
    ExecutaComandoEstoque(
        sds,
        QStringLiteral("Insert into OFI_PECA_OS (EMPRESA,   REVENDA,   NRO_OS,   NRO_LANCAMENTO,  CONTATO,"
                       "  NRO_SOLICITACAO,  NRO_LANCAMENTO_SOL,  ITEM_ESTOQUE,  VENDEDOR,  TIPO_SERVICO,"
                       "  QUANTIDADE,  VAL_DESCONTO,  PER_DESCONTO,  VAL_UNITARIO,  TIPO_LANCAMENTO,"
                       "  TIPO_DESCONTO,  SITUACAO,   INDTOT ) values (")
            + QStringList{empresa,
                          revenda,
                          QString::number(linha.NroOSPedido),
                          QString::number(numero),
                          contato,
                          solicitacao,
                          lancamento,
                          itemPosto,
                          QString::number(linha.VendedorAtendimento),
                          rtl::QuotedStr(linha.TipoServico),
                          movimento::NumeroCalculado(linha.QuantidadeSolicitada),
                          movimento::NumeroCalculado(linha.ValDescontoSolicitado),
                          movimento::NumeroCalculado(linha.PerDescontoSolicitado),
                          movimento::NumeroCalculado(linha.ValUnitarioSolicitado),
                          QStringLiteral("1"),
                          rtl::QuotedStr(linha.TipoDesconto),
                          QStringLiteral("'A'"),
                          QString::number(linha.IndTot)}
                  .join(QStringLiteral(", "))
            + QLatin1Char(')'));
}

// ---- Owned-by-others flag

void TPostagemNormal::DefinePertenceTerceiros()
{
    t.PertenceTerceiros = false;
    if (!SessaoEstoque().UtilizaGarantiaRemessaPertencenteTerceiro())
        return;
    const QString tipo = ConexaoEstoque().ExecutaSQLString(
        QStringLiteral(" select TIPO  from FAT_TIPO_TRANSACAO  where TIPO_TRANSACAO = ")
        + rtl::QuotedStr(t.Args.TipoTransacao));
    if (PertenceTerceirosPorOperacao(tipo))
        t.MarcaPertenceTerceiros();
}

bool TPostagemNormal::PertenceTerceirosPorOperacao(const QString &tipoLido)
{
    const QChar tipo = PrimeiraLetra(tipoLido);
    const QString itemPosto = QString::number(linha.ItemEstoque);
    if (tipo == QLatin1Char('E')) {
        if (t.Subtipo == QLatin1Char('D') && t.SubtipoDevolvida == QLatin1String("P"))
            return true;
        return RemessaSimples(QStringLiteral(" select CODFISCAL_OPERACAO  from FAT_MOVIMENTO_ITEM  where ")
                              + t.ChaveNota() + QStringLiteral("   and ITEM_ESTOQUE = ") + itemPosto);
    }
    QString recall;
    LePrimeiraLinha(sds,
                    QStringLiteral(" select TIPO_TRANSACAO_RECALL  from FCA_PARAMETRO  where EMPRESA = ")
                        + QString::number(t.Args.Empresa) + QStringLiteral("   and REVENDA = ")
                        + QString::number(t.Args.Revenda),
                    [&](TSQLDataSet *c) {
                        recall = c->FieldByName(QStringLiteral("TIPO_TRANSACAO_RECALL"))->AsString().trimmed();
                    });
    if (!recall.isEmpty() && recall == t.Args.TipoTransacao.trimmed())
        return true;
    if (tipo != QLatin1Char('S') || t.Subtipo != QLatin1Char('D'))
        return false;
    // The line of the item in the returned operation, looked up within the
    // company and dealership as the returned operation itself is.
    return RemessaSimples(
        QStringLiteral(" select FMI.CODFISCAL_OPERACAO   from FAT_MOVIMENTO_CAPA FMC"
                       "  inner join FAT_MOVIMENTO_ITEM FMI on FMI.EMPRESA = FMC.EMPRESA"
                       "                                   and FMI.REVENDA = FMC.REVENDA"
                       "                                   and FMI.NUMERO_NOTA_FISCAL = FMC.NUMERO_NOTA_FISCAL"
                       "                                   and FMI.SERIE_NOTA_FISCAL = FMC.SERIE_NOTA_FISCAL"
                       "                                   and FMI.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO"
                       "                                   and FMI.CONTADOR = FMC.CONTADOR"
                       "  where FMC.EMPRESA = ")
        + QString::number(t.Args.Empresa) + QStringLiteral("    and FMC.REVENDA = ")
        + QString::number(t.Args.Revenda) + QStringLiteral("    and FMC.FATOPERACAO = ")
        + QString::number(t.OperacaoDevolvida) + QStringLiteral("    and FMI.ITEM_ESTOQUE = ")
        + itemPosto);
}

// Whether the fiscal operation code the query answers (first row) is a simple
// remittance of parts owned by others. A line without a code is not.
bool TPostagemNormal::RemessaSimples(const QString &consultaCFOP)
{
    bool temCodigo = false;
    int cfop = 0;
    LePrimeiraLinha(sds, consultaCFOP, [&](TSQLDataSet *c) {
        const TField *campo = c->FieldByName(QStringLiteral("CODFISCAL_OPERACAO"));
        temCodigo = !campo->IsNull();
        cfop = campo->AsInteger();
    });
    if (!temCodigo)
        return false;
    QString remessa;
    LePrimeiraLinha(sds,
                    QStringLiteral(" select SIMPLES_REMESSA_FCA  from FAT_CODFISCAL_OPERACAO  where EMPRESA = ")
                        + QString::number(t.Args.Empresa) + QStringLiteral("   and REVENDA = ")
                        + QString::number(t.Args.Revenda)
                        + QStringLiteral("   and CODFISCAL_OPERACAO = ") + QString::number(cfop),
                    [&](TSQLDataSet *c) {
                        remessa = c->FieldByName(QStringLiteral("SIMPLES_REMESSA_FCA"))->AsString().trimmed();
                    });
    return remessa == kS;
}

// ---- The counter movement

// The quantity counters the row moves: the first case that applies.
QStringList TPostagemNormal::ClausulasQuantidade() const
{
    const QString &sinal = t.SinalMovimento;
    if (SemEstoque())
        return {movimento::Movimento(QStringLiteral("QTD_CONTABIL"), sinal, q),
                QStringLiteral("     ") + movimento::Movimento(QStringLiteral("QTD_ORCADA"), sinal, q)};
    if (linha.TipoPedidoRenault == 480) {
        // A part for a manufacturing order leaves into it, and arriving
        // settles what the order is waiting for.
        const QString direcao = entra && QtdFabricacao > 0 ? QStringLiteral("-") : QStringLiteral("+");
        return {movimento::Movimento(QStringLiteral("QTD_FABRICACAO"), direcao, q)};
    }
    QStringList clausulas;
    if (t.FechaMovInterno)
        clausulas << movimento::MovimentoNulo(QStringLiteral("QTD_MOV_INTERNA"), t.SinalContador, q);
    else if (t.PertenceTerceiros) {
        if (t.Args.AtualizaPertenceTerceiros)
            clausulas << movimento::MovimentoNulo(QStringLiteral("QTD_PERTENCE_TERCEIROS"), sinal, q);
    } else
        clausulas << movimento::Movimento(QStringLiteral("QTD_CONTABIL"), sinal, q);
    // The closing of an internal movement already names QTD_MOV_INTERNA: a
    // column twice in one SET is refused by the engine.
    if (t.SerieAjuste && !t.FechaMovInterno)
        clausulas << QStringLiteral(" ") + movimento::MovimentoNulo(QStringLiteral("QTD_MOV_INTERNA"), sinal, q);
    if (t.AtendimentoBoutique)
        clausulas << QStringLiteral(" ") + movimento::Movimento(QStringLiteral("QTD_BOUTIQUE"), sinal, q);
    return clausulas;
}

void TPostagemNormal::MovimentaContadores()
{
    const QString &sinal = t.SinalMovimento;
    QStringList clausulas = ClausulasQuantidade();
    clausulas << QStringLiteral("      ") + movimento::Movimento(QStringLiteral("VAL_ESTOQUE"), sinal, linha.TextoCusto)
              << QStringLiteral("      ")
                     + movimento::MovimentoNulo(QStringLiteral("VAL_ESTOQUE_SEM_ICMSRET"), sinal,
                                                linha.TextoCustoSemICMSRetido)
              << QStringLiteral("  ")
                     + movimento::Movimento(QStringLiteral("QTD_CONFERENCIA"), sinal,
                                            linha.TextoQuantidadeConferencia);
    if (!SemEstoque()) {
        // The parts committed to the pending requests of the row's order move
        // with the row; without such parts the commitment stays as it is.
        const bool compromete = t.ComprometeItemPendente && linha.PecaPendenteEncontrada;
        clausulas << QStringLiteral(" ")
                         + (compromete ? movimento::Movimento(QStringLiteral("QTD_COMPROMETIDA"), sinal,
                                                              linha.TextoQuantidadeComprometida)
                                       : QStringLiteral("QTD_COMPROMETIDA = QTD_COMPROMETIDA"));
    }
    clausulas << QStringLiteral("  ")
                     + movimento::Movimento(QStringLiteral("BASE_ICMS_RETIDO"), sinal, linha.TextoBaseICMSRetido)
              << QStringLiteral("  ")
                     + movimento::MovimentoNulo(QStringLiteral("VAL_ICMS_RETIDO"), sinal,
                                                linha.TextoValorICMSRetido)
              << QStringLiteral("  ORDEM_TRANSACAO = ORDEM_TRANSACAO + 1 ");
    ExecutaComandoEstoque(sds, movimento::AtualizaItemRevenda(
                            clausulas.join(QLatin1Char(',')),
                            movimento::FiltroItem(t.Args.Empresa, t.Args.Revenda, linha.ItemEstoque)));
}

} // namespace

void TTransacaoNota::PostaItemNormal()
{
    TPostagemNormal(*this).Executa();
}

void TTransacaoNota::MarcaPertenceTerceiros()
{
    PertenceTerceiros = true;
    LinhasPertenceTerceiros.insert(Modulo.cdsTrNF02->FieldByName(QStringLiteral("ORDEM"))->AsInteger());
    ItensPertenceTerceiros.insert(Linha.ItemEstoque);
}
