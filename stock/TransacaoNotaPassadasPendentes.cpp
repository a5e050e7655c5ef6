// The two passes of the invoice stock transaction over its rows with an
// order, each item and order once with the invoice's whole quantity of it:
// the arrival of a posted entry, which offers it to the arrival itself
// (TdmPecaServer::AtualizaItemPendente, udmPecaServerChegadaPendente.cpp),
// and the reversal of a deleted or cancelled entry, which gives it back to
// the requests the arrival served, so that they wait again.
#include "stock/TransacaoNota.h"

#include "framework/BrevikUtilsMontaSQL.h"
#include "framework/udmConexao.h"
#include "platform/data/ColunasFirebird.h"
#include "platform/data/DBClient.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "stock/ComandoEstoque.h"
#include "stock/MovimentoEstoque.h"
#include "stock/OSPendente.h"
#include "stock/RegistroChegada.h"
#include "stock/udmPecaServer.h"

#include <QSet>
#include <QVector>

#include <algorithm>

namespace {

// The rows of the second item copy that the passes consider: with an order
// and its dealership, and not received under conference.
bool LinhaComPedido(TClientDataSet &cds)
{
    return !cds.FieldByName(QStringLiteral("REVENDA_PEDIDO"))->IsNull()
           && !cds.FieldByName(QStringLiteral("PEDIDO"))->IsNull()
           && cds.FieldByName(QStringLiteral("CONFERENCIA"))->AsString().trimmed() == QLatin1String("N");
}

// An item and order of the invoice as both passes take them: the order's
// dealership, the order and the item, checked to be numbers where they are
// written as such; the first row of the copy that names them stands for all.
struct TItemPedido
{
    QString RevendaPedido;
    QString Pedido;
    QString Item;

    explicit TItemPedido(TClientDataSet &cds)
        : RevendaPedido(ExigeNumeroSQL(Texto(&cds, "REVENDA_PEDIDO"))), Pedido(Texto(&cds, "PEDIDO")),
          Item(ExigeNumeroSQL(Texto(&cds, "ITEM_ESTOQUE")))
    {
    }
    QString Chave() const { return RevendaPedido + QLatin1Char('|') + Pedido + QLatin1Char('|') + Item; }
};

// Calls f once per item and order of the copy's order rows, positioned on the
// first row that names them.
template <typename F>
void CadaItemPedido(TClientDataSet &cds, F f)
{
    QSet<QString> vistos;
    for (cds.First(); !cds.Eof(); cds.Next()) {
        if (!LinhaComPedido(cds))
            continue;
        const TItemPedido ip(cds);
        if (vistos.contains(ip.Chave()))
            continue;
        vistos.insert(ip.Chave());
        f(ip);
    }
}

// The quantity of the item and order on the whole invoice (every row of the
// current row's dealership), as the arrival is offered it and the reversal
// gives it back.
double QuantidadeNaNota(const TTransacaoNota &t, TClientDataSet &cds, const TItemPedido &ip)
{
    TdmConexao &conexao = ConexaoEstoque();
    // The sum always has its row: -1 is a failed read, never a quantity.
    const double quantidade = conexao.ExecutaSQLFloat(
        QStringLiteral("select sum(QUANTIDADE) as QUANTIDADE  from FAT_MOVIMENTO_ITEM  where EMPRESA = ")
        + QString::number(t.Args.Empresa) + QStringLiteral("    and REVENDA = ")
        + ExigeNumeroSQL(Texto(&cds, "REVENDA")) + QStringLiteral("    and NUMERO_NOTA_FISCAL = ")
        + t.NumeroNotaSQL() + QStringLiteral("    and SERIE_NOTA_FISCAL = ")
        + rtl::QuotedStr(t.Args.SerieNotaFiscal) + QStringLiteral("    and TIPO_TRANSACAO = ")
        + rtl::QuotedStr(t.Args.TipoTransacao) + QStringLiteral("    and CONTADOR = ")
        + QString::number(t.Args.Contador) + QStringLiteral("    and ITEM_ESTOQUE = ") + ip.Item
        + QStringLiteral("   and PEDIDO = ") + rtl::QuotedStr(ip.Pedido));
    if (quantidade < 0) {
        const QString erro = conexao.GetMensagemErro();
        throw rtl::Exception(erro.isEmpty() ? QStringLiteral("Erro ao ler a quantidade do item [") + ip.Item
                                                  + QStringLiteral("] do pedido [") + ip.Pedido
                                                  + QStringLiteral("] na nota.")
                                            : erro);
    }
    return quantidade;
}

// A request of the order that the arrival served, as read.
struct TPendenteServido
{
    int Contato = 0, Solicitacao = 0, Lancamento = 0, Contador = 0, NroOS = 0;
    double Quantidade = 0;
    QString Status;
    QString Origem;  // its contact's: "O" workshop, "P" counter
    bool ContatoFechado = false;
    QString Deixado;  // the state the reversed entry left it in
};

// One request of the reversal of an entry posted without the record, one
// member per step in the order they run: it gets back what it took of the
// entry, at most what the requests before it left of what the entry brought.
// It is routed as the arrival routed it: a request the arrival concluded '8'
// got its commitment released, else its contact's origin tells a workshop
// request (the allocation of its requested part) from a counter one (the
// commitment of its counter line). A line that keeps an earlier entry's part
// after the give-back was filled in part by this one: only this entry's part
// goes, on the counters a partial arrival moves. The request was found at the
// order's dealership: every statement and the availability are of that
// dealership, not of the session's.
class TEstornoPendente
{
public:
    TEstornoPendente(TTransacaoNota &ATransacao, const TItemPedido &AItemPedido, const TPendenteServido &APendente,
                     double Restante, TRegistroChegada *ARegistro)
        : m(ATransacao.Modulo), registro(ARegistro), Empresa(ATransacao.Args.Empresa),
          empresa(QString::number(ATransacao.Args.Empresa)), revenda(AItemPedido.RevendaPedido),
          compromete(ATransacao.ComprometeItemPendente),
          item(AItemPedido.Item), p(APendente), c(QString::number(APendente.Contato)),
          // At most its own quantity, at most what is left of the entry.
          quantidade(std::min(Restante, APendente.Quantidade))
    {
        filtroPendente = QStringLiteral(" where EMPRESA      = ") + empresa
                         + QStringLiteral("   and REVENDA      = ") + revenda
                         + QStringLiteral("   and CONTATO      = ") + c
                         + QStringLiteral("   and ITEM_ESTOQUE = ") + item
                         + QStringLiteral("   and CONTADOR     = ") + QString::number(p.Contador);
        reabre = QStringLiteral("Update OFI_PECA_PENDENTE   set DTA_CONCLUSAO      = null,"
                                "       STATUS_PROVIDENCIA = 3")
                 + filtroPendente;
        filtroItem = movimento::FiltroItem(Empresa, revenda.toInt(), item.toInt());
        chave = TChavePendente{revenda.toInt(), APendente.Contato, item.toInt(), APendente.Contador};
    }

    // What the request got back.
    double Executa()
    {
        // A request the record has steps of was changed last by an entry
        // posted with it, after this one: this entry served it only when it
        // left it waiting in part ('6') for that entry. Its state before this
        // entry then goes to the record, which puts it back with the rest.
        if (registro) {
            const QString antes = registro->StatusAntesDoRegistro(chave);
            if (!antes.isEmpty() && antes != QLatin1String("6"))
                return 0;
            noRegistro = !antes.isEmpty();
        }
        if (p.Status == QLatin1String("8") || (p.Status == QLatin1String("6") && Fechada()))
            EstornaLiberacao();
        else if (p.Origem == QLatin1String("O"))
            EstornaAlocacao();
        else if (p.Origem == QLatin1String("P"))
            EstornaBalcao();
        return devolvida;
    }
    // After the entry's quantity is given back, a request of an attendance
    // the walk gave back to: the requests of one attendance share its
    // requested part or counter line, and what the walk gave back under one
    // of them may have been another's. It waits again ('3') when nothing of
    // an entry without the record stays on its row.
    void ReabreSeNadaFica();

private:
    // A request the arrival closed ('8'), or handled and kept in '6', because
    // its attendance or OS was closed: its commitment was released.
    void EstornaLiberacao();
    // Its attendance, or the OS of a workshop request, closed: the arrival
    // released its commitment instead of allocating or committing.
    bool Fechada() const
    {
        return p.ContatoFechado
               || (p.Origem == QLatin1String("O")
                   && pendentes::OSFechada(m.sdsAuxMensagem, empresa, revenda, c, p.NroOS, p.Solicitacao,
                                           SessaoEstoque().Marca()));
    }
    // A counter sale.
    void EstornaBalcao();
    // A workshop request: the allocation goes back to the requested part.
    void EstornaAlocacao();
    // The request waits again ('3', no conclusion date) when it is in one of
    // `estados` (in any when empty); when the record holds a later step of
    // it, that step's state before says so instead.
    void Reabre(TSQLDataSet *sds, const QString &estados);
    // A reservation of the item less `q`, down to 0 at most: the posting's
    // recount of the reservations (from the workshop and counter tables)
    // may have set the counter since, and recounts it after the reversal.
    void DevolveReserva(const char *coluna, const QString &q)
    {
        const QString c = QString::fromLatin1(coluna);
        ExecutaComandoEstoque(m.sdsTrNF03, QStringLiteral("UPDATE PEC_ITEM_REVENDA   SET ") + c
                                               + QStringLiteral(" = case when ") + c + QStringLiteral(" > ") + q
                                               + QStringLiteral(" then ") + c + QStringLiteral(" - ") + q
                                               + QStringLiteral(" else 0 end") + filtroItem);
    }

    TdmPecaServer &m;
    // The record of the entries posted with it, when the table exists: what
    // they hold of a row this entry also changed is theirs.
    TRegistroChegada *const registro;
    TChavePendente chave;
    bool noRegistro = false;
    const int Empresa;
    const QString empresa;
    const QString revenda;
    const bool compromete;
    const QString item;
    const TPendenteServido p;
    const QString c;  // its contact as the statements carry it
    double quantidade;
    double devolvida = 0;
    // Its key, its reopening, the item's filter.
    QString filtroPendente;
    QString reabre;
    QString filtroItem;
};

void TEstornoPendente::ReabreSeNadaFica()
{
    if (registro) {
        const QString antes = registro->StatusAntesDoRegistro(chave);
        if (!antes.isEmpty() && antes != QLatin1String("6"))
            return;
        noRegistro = !antes.isEmpty();
    }
    if (p.Status != QLatin1String("8") && !Fechada()) {
        double fica = 0;
        if (p.Origem == QLatin1String("O")) {
            LePrimeiraLinha(m.sdsConsultaLoc,
                            QStringLiteral("select OPS.QTD_ALOCADA")
                                + pendentes::DeSolicitada(empresa, revenda, c, p.Solicitacao, p.Lancamento),
                            [&fica](TSQLDataSet *q) {
                                fica = q->FieldByName(QStringLiteral("QTD_ALOCADA"))->AsFloat();
                            });
            if (registro)
                fica -= registro->AlocadaRegistrada(chave, p.Solicitacao, p.Lancamento);
        } else if (p.Origem == QLatin1String("P")) {
            LePrimeiraLinha(m.sdsConsultaLoc,
                            QStringLiteral("select QTDE_COMPROMETIDA   from PEC_PECA_BALCAO where EMPRESA       = ")
                                + empresa + QStringLiteral("   and REVENDA       = ") + revenda
                                + QStringLiteral("   and ATENDE_BALCAO = ") + c
                                + QStringLiteral("   and ITEM_ESTOQUE  = ") + item
                                + QStringLiteral("   and ORDEM         = ") + QString::number(p.Lancamento),
                            [&fica](TSQLDataSet *q) {
                                fica = q->FieldByName(QStringLiteral("QTDE_COMPROMETIDA"))->AsFloat();
                            });
            if (registro)
                fica -= registro->ComprometidaRegistrada(chave, p.Lancamento);
        }
        if (pendentes::Maior(fica, 0))
            return;
    }
    Reabre(m.sdsTrNF04, QStringLiteral("6, 7, 8"));
}

void TEstornoPendente::Reabre(TSQLDataSet *sds, const QString &estados)
{
    if (noRegistro)
        registro->ReabreNoRegistro(chave);
    else
        ExecutaComandoEstoque(sds, estados.isEmpty() ? reabre
                                                     : reabre + QStringLiteral("    and STATUS_PROVIDENCIA in (")
                                                           + estados + QLatin1Char(')'));
}

void TEstornoPendente::EstornaLiberacao()
{
    if (noRegistro)
        registro->ReabreNoRegistro(chave);
    else if (ExecutaComandoEstoque(m.sdsTrNF04, reabre + QStringLiteral("    and STATUS_PROVIDENCIA in (6, 8)")) < 1)
        return;
    // What the arrival released of the item's commitment is committed again.
    if (compromete)
        ExecutaComandoEstoque(m.sdsTrNF03,
                              QStringLiteral("UPDATE PEC_ITEM_REVENDA   SET QTD_COMPROMETIDA = QTD_COMPROMETIDA + ")
                                  + movimento::NumeroCalculado(quantidade) + filtroItem);
    devolvida = quantidade;
}

void TEstornoPendente::EstornaBalcao()
{
    const QString chaveBalcao = QStringLiteral(" where EMPRESA       = ") + empresa
                                + QStringLiteral("   and REVENDA       = ") + revenda
                                + QStringLiteral("   and ATENDE_BALCAO = ") + c
                                + QStringLiteral("   and ITEM_ESTOQUE  = ") + item
                                + QStringLiteral("   and ORDEM         = ") + QString::number(p.Lancamento);
    // What the arrival committed to the counter line is in the line's
    // commitment, less what entries posted with the record committed to it
    // (requests of the attendance may share the line).
    const double registrada = registro ? registro->ComprometidaRegistrada(chave, p.Lancamento) : 0;
    double semRegistro = 0;
    if (!LePrimeiraLinha(m.sdsConsultaLoc,
                         QStringLiteral("select QUANTIDADE,        QTDE_COMPROMETIDA   from PEC_PECA_BALCAO")
                             + chaveBalcao,
                         [&semRegistro, registrada](TSQLDataSet *q) {
                             semRegistro = std::max(
                                 0.0, q->FieldByName(QStringLiteral("QTDE_COMPROMETIDA"))->AsFloat() - registrada);
                         }))
        semRegistro = quantidade;
    if (pendentes::Maior(registrada, 0) && !pendentes::Maior(semRegistro, 0))
        return;
    quantidade = std::max(0.0, std::min(quantidade, semRegistro));
    const QString q = movimento::NumeroCalculado(quantidade);
    // A line committed in part by an earlier entry stays committed.
    ExecutaComandoEstoque(m.sdsTrNF03, QStringLiteral("Update PEC_PECA_BALCAO   set COMPROMETIDO      = case when "
                                                      "QTDE_COMPROMETIDA - ")
                                           + q + QStringLiteral(" > ") + movimento::NumeroCalculado(pendentes::kTolerancia)
                                           + QStringLiteral(" then COMPROMETIDO else 'N' end,"
                                                            "       QTDE_COMPROMETIDA = QTDE_COMPROMETIDA - ")
                                           + q + chaveBalcao);
    const double disponivel =
        ModuloGeralEstoque().MovimentaItem(m.sdsConsultaLoc->SQLConnection(), Empresa, revenda.toInt(), item.toInt(),
                                           QStringLiteral("DISPONIVEL"), QStringLiteral("BALCAO"), 0, true);
    // The line's state is what the steps recorded since wrote: the state
    // before this entry goes to the first of them, when nothing of an entry
    // without the record stays on the line.
    if (!pendentes::Maior(registrada, 0))
        ExecutaComandoEstoque(m.sdsTrNF03, QStringLiteral("Update PEC_PECA_BALCAO   set QTDE_DISPONIVEL = ")
                                               + movimento::NumeroCalculado(disponivel) + chaveBalcao);
    else if (!pendentes::Maior(semRegistro - quantidade, 0))
        registro->BalcaoNoRegistro(chave, p.Lancamento, disponivel);
    Reabre(m.sdsTrNF03, QString());
    DevolveReserva("QTD_NEGOCIACAO", q);
    devolvida = quantidade;
}

void TEstornoPendente::EstornaAlocacao()
{
    // What the arrival allocated to the request's own requested part, less
    // what entries posted with the record allocated to it (requests of the
    // attendance may share the part).
    const double registrada =
        registro ? registro->AlocadaRegistrada(chave, p.Solicitacao, p.Lancamento) : 0;
    double alocada = 0;
    LePrimeiraLinha(m.sdsConsultaLoc,
                    QStringLiteral("select OPS.QUANTIDADE,        OPS.QTD_ALOCADA")
                        + pendentes::DeSolicitada(empresa, revenda, c, p.Solicitacao, p.Lancamento),
                    [&alocada](TSQLDataSet *q) {
                        alocada = q->FieldByName(QStringLiteral("QTD_ALOCADA"))->AsFloat();
                    });
    const bool ficaRegistrada = pendentes::Maior(registrada, 0);
    alocada = std::max(0.0, alocada - registrada);
    if (ficaRegistrada && !pendentes::Maior(alocada, 0))
        return;
    quantidade = std::max(0.0, std::min(quantidade, alocada));
    // An earlier entry's part stays on the line: this entry completed it.
    const bool parcial = pendentes::Maior(alocada - quantidade, 0);
    // The line keeps what entries recorded since allocated: its status is
    // theirs (the status before this entry goes to the first of them).
    const bool fica = parcial || ficaRegistrada;
    const QString q = movimento::NumeroCalculado(quantidade);
    // The request's own line: another line of the item in the same
    // attendance is no part of this order (the arrival allocated to this one).
    const QString filtroSolicitada =
        QStringLiteral(" where EMPRESA      = ") + empresa + QStringLiteral("   and REVENDA      = ") + revenda
        + QStringLiteral("   and CONTATO      = ") + c + QStringLiteral("   and ITEM_ESTOQUE = ") + item
        + QStringLiteral("   and NRO_SOLICITACAO = ") + QString::number(p.Solicitacao)
        + QStringLiteral("   and NRO_LANCAMENTO  = ") + QString::number(p.Lancamento);
    const int alteradas = ExecutaComandoEstoque(
        m.sdsTrNF03, QStringLiteral("update OFI_PECA_SOLICITADA   set ")
                         + (fica ? QString() : QStringLiteral("SITUACAO     = 4,       "))
                         + QStringLiteral("QTD_ALOCADA  = QTD_ALOCADA - ") + q + filtroSolicitada
                         + (fica ? QStringLiteral("   and SITUACAO in (2, 9)")
                                 : QStringLiteral("   and SITUACAO     = 2")));
    // No requested line in 2: no OS line and no reservation to give back.
    if (alteradas < 1)
        return;
    if (!parcial && ficaRegistrada)
        registro->SolicitadaNoRegistro(chave, p.Solicitacao, p.Lancamento);
    const QString linhaOS = QStringLiteral(" where EMPRESA = ") + empresa
                            + QStringLiteral("   and REVENDA            = ") + revenda
                            + QStringLiteral("   and CONTATO            = ") + c
                            + QStringLiteral("   and NRO_SOLICITACAO    = ") + QString::number(p.Solicitacao)
                            + QStringLiteral("   and NRO_LANCAMENTO_SOL = ") + QString::number(p.Lancamento);
    if (parcial) {
        // What the partial arrival added to the OS line, its picking-list
        // line and the item's allocation.
        int lancamentoOS = 0;
        LePrimeiraLinha(m.sdsAuxMensagem, QStringLiteral("select NRO_LANCAMENTO   from OFI_PECA_OS") + linhaOS,
                        [&lancamentoOS](TSQLDataSet *r) {
                            lancamentoOS = r->FieldByName(QStringLiteral("NRO_LANCAMENTO"))->AsInteger();
                        });
        ExecutaComandoEstoque(m.sdsTrNF03, QStringLiteral("update OFI_PECA_OS   set QUANTIDADE = QUANTIDADE - ") + q
                                               + linhaOS);
        if (lancamentoOS > 0)
            ExecutaComandoEstoque(m.sdsTrNF03,
                                  QStringLiteral("update PEC_ROMANEIO   set QUANTIDADE = QUANTIDADE - ") + q
                                      + QStringLiteral(" where EMPRESA        = ") + empresa
                                      + QStringLiteral("   and REVENDA        = ") + revenda
                                      + QStringLiteral("   and CONTATO        = ") + c
                                      + QStringLiteral("   and ITEM_ESTOQUE   = ") + item
                                      + QStringLiteral("   and NRO_LANCAMENTO = ") + QString::number(lancamentoOS));
        DevolveReserva("QTD_ALOCADA", q);
    } else {
        // The entry's normal arrival wrote the OS line; what a recorded
        // entry added to it since stays on it.
        ExecutaComandoEstoque(m.sdsTrNF03, ficaRegistrada
                                               ? QStringLiteral("update OFI_PECA_OS   set QUANTIDADE = QUANTIDADE - ")
                                                     + q + linhaOS
                                               : QStringLiteral("Delete from OFI_PECA_OS") + linhaOS);
        DevolveReserva("QTD_ORCADA", q);
    }
    // Waiting again: from '7', and from '6' (a partial arrival) when none of
    // it stays allocated.
    Reabre(m.sdsTrNF04, parcial ? QStringLiteral("7") : QStringLiteral("6, 7"));
    devolvida = quantidade;
}

// The requests of the item and order that an arrival served (concluded in 7
// or 8, or handled and kept in 6), at the order's dealership, those concluded
// (or last changed) latest first: the entry reversed is most often the
// latest, and its requests are the last an arrival served.
QVector<TPendenteServido> LeServidos(TdmPecaServer &m, const QString &empresa, const TItemPedido &ip)
{
    QVector<TPendenteServido> servidos;
    TConsultaAberta q(m.sdsConsultaLoc,
                      QStringLiteral("select OPP.CONTATO,        OPP.NRO_SOLICITACAO,"
                                     "        OPP.NRO_LANCAMENTO,        OPP.CONTADOR,        OPP.QUANTIDADE,"
                                     "        OPP.STATUS_PROVIDENCIA,        OPP.NRO_OS,        CC.ORIGEM,"
                                     "        CC.SITUACAO"
                                     "   from OFI_PECA_PENDENTE OPP")
                          + pendentes::JuncaoContatoPendente() + QStringLiteral(" where OPP.EMPRESA      = ")
                          + empresa + QStringLiteral("   and OPP.REVENDA      = ") + ip.RevendaPedido
                          + QStringLiteral("   and OPP.PEDIDO       = ") + rtl::QuotedStr(ip.Pedido)
                          + QStringLiteral("   and OPP.ITEM_ESTOQUE = ") + ip.Item
                          + QStringLiteral("   and OPP.STATUS_PROVIDENCIA in ('6', '7', '8')")
                          // Those without either date last, on every database kind
                          // (the kinds disagree on where an empty key falls in a descending sort).
                          + QStringLiteral("  order by case when coalesce(OPP.DTA_CONCLUSAO, OPP.DTA_ULT_ALT) is null"
                                           " then 1 else 0 end, coalesce(OPP.DTA_CONCLUSAO, OPP.DTA_ULT_ALT) desc,"
                                           " CC.DTA_CONTATO desc, OPP.CONTATO desc, OPP.CONTADOR desc"));
    for (m.sdsConsultaLoc->First(); !m.sdsConsultaLoc->Eof(); m.sdsConsultaLoc->Next()) {
        TPendenteServido p;
        p.Contato = q.Campo("CONTATO")->AsInteger();
        p.Solicitacao = q.Campo("NRO_SOLICITACAO")->AsInteger();
        p.Lancamento = q.Campo("NRO_LANCAMENTO")->AsInteger();
        p.Contador = q.Campo("CONTADOR")->AsInteger();
        p.Quantidade = q.Valor("QUANTIDADE");
        p.Status = q.Texto("STATUS_PROVIDENCIA");
        p.Origem = q.Texto("ORIGEM");
        p.NroOS = q.Campo("NRO_OS")->AsInteger();
        p.ContatoFechado = q.Texto("SITUACAO") == QLatin1String("F");
        servidos.push_back(p);
    }
    return servidos;
}

// What the arrival allocated or committed is measured on its rows; what it
// released for a closed attendance left no row: given back after the
// others, with what is left of the entry, those it concluded ('8', released
// whole) before the one it released in part ('6'). A request changed since
// by an entry posted with the record is ranked by the state the walked entry
// left it in, the state before that record.
void OrdenaParaEstorno(QVector<TPendenteServido> &servidos, TRegistroChegada *registro, const TItemPedido &ip)
{
    for (TPendenteServido &p : servidos) {
        p.Deixado = p.Status;
        if (registro) {
            const QString antes = registro->StatusAntesDoRegistro(
                TChavePendente{ip.RevendaPedido.toInt(), p.Contato, ip.Item.toInt(), p.Contador});
            if (!antes.isEmpty())
                p.Deixado = antes;
        }
    }
    const auto liberacao = [](const TPendenteServido &p) {
        return p.Deixado == QLatin1String("8") ? 1 : (p.Deixado == QLatin1String("6") && p.ContatoFechado ? 2 : 0);
    };
    std::stable_sort(servidos.begin(), servidos.end(),
                     [&liberacao](const TPendenteServido &a, const TPendenteServido &b) {
                         return liberacao(a) < liberacao(b);
                     });
}

} // namespace

// ---------------------------------------------------------------------------
// 8. Reversal of a deleted or cancelled entry
// ---------------------------------------------------------------------------
void TTransacaoNota::EstornaPecasPendentes()
{
    // An entry posted with the record: exactly what its posting wrote.
    if (TRegistroChegada *registro = RegistroDaTabela(); registro && registro->Estorna())
        return;
    // Posted before the record existed, or on a database without it: each
    // item and order once, as the arrival was offered it.
    CadaItemPedido(*cdsTrNF02Pendentes, [this](const TItemPedido &) { EstornaPendentesItemPedido(); });
}

void TTransacaoNota::EstornaRegistroChegada()
{
    if (TRegistroChegada *registro = RegistroDaTabela())
        registro->Estorna();
}

TRegistroChegada *TTransacaoNota::RegistroChegada()
{
    TRegistroChegada *registro = RegistroDaTabela();
    return AtualizaItemPendente ? registro : nullptr;
}

TRegistroChegada *TTransacaoNota::RegistroDaTabela()
{
    if (!RegistroConsultado) {
        RegistroConsultado = true;
        if (Args.Conexao && TabelaNoCatalogo(*Args.Conexao, TRegistroChegada::Tabela()))
            Registro = std::make_shared<TRegistroChegada>(
                Args.Empresa,
                QString::number(Args.Empresa) + QStringLiteral(", ") + QString::number(Args.Revenda)
                    + QStringLiteral(", ") + NumeroNotaSQL() + QStringLiteral(", ")
                    + rtl::QuotedStr(Args.SerieNotaFiscal) + QStringLiteral(", ")
                    + rtl::QuotedStr(Args.TipoTransacao) + QStringLiteral(", ") + QString::number(Args.Contador),
                ChaveNota(), Modulo.sdsTrNF03, Modulo.sdsAuxMensagem);
        else if (AtualizaItemPendente)
            ModuloGeralEstoque().RegistraMonitor(
                QStringLiteral("tabela ") + TRegistroChegada::Tabela()
                + QStringLiteral(" ausente: estorno da chegada pelas requisições"));
    }
    return Registro.get();
}

void TTransacaoNota::EstornaPendentesItemPedido()
{
    TClientDataSet &cds = *cdsTrNF02Pendentes;
    const TItemPedido ip(cds);
    // Read whole before the first statement: the requests' reads and
    // statements reuse the data set.
    QVector<TPendenteServido> servidos = LeServidos(Modulo, QString::number(Args.Empresa), ip);
    TRegistroChegada *registro = RegistroDaTabela();
    OrdenaParaEstorno(servidos, registro, ip);
    double restante = QuantidadeNaNota(*this, cds, ip);
    QSet<int> atendimentos;  // those given back to
    for (const TPendenteServido &p : servidos) {
        // The entry's whole quantity given back: the requests after these
        // were served by other entries.
        if (!pendentes::Maior(restante, 0))
            break;
        const double devolvida = TEstornoPendente(*this, ip, p, restante, registro).Executa();
        if (devolvida > 0)
            atendimentos.insert(p.Contato);
        restante -= devolvida;
    }
    // The requests of those attendances, given back to or not, as their
    // rows are now.
    for (const TPendenteServido &p : servidos)
        if (atendimentos.contains(p.Contato))
            TEstornoPendente(*this, ip, p, 0, registro).ReabreSeNadaFica();
}

// ---------------------------------------------------------------------------
// 13. Arrival of a posted entry
// ---------------------------------------------------------------------------
void TTransacaoNota::ChegadaPecasPendentes()
{
    TClientDataSet &cds = *cdsTrNF02Pendentes;
    // Each item and order is offered once, with the invoice's whole quantity
    // of it: offered again, a request kept in 6 would be served twice.
    TRegistroChegada *registro = RegistroChegada();
    if (registro)
        registro->Marca();
    CadaItemPedido(cds, [&](const TItemPedido &ip) {
        Modulo.AtualizaItemPendente(Args.Empresa, ip.RevendaPedido.toInt(), ip.Item.toInt(), ip.Pedido,
                                    QuantidadeNaNota(*this, cds, ip), ComprometeItemPendente, registro,
                                    cds.FieldByName(QStringLiteral("ORDEM"))->AsInteger());
    });
}
