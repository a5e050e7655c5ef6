#pragma once
// TTransacaoNota: one call of TdmPecaServer::TransacionaNota, the posting of
// an invoice's parts to the dealership's stock (Acao "N"), or its reversal
// (Acao "C" cancels, "E" deletes). The call's state lives in
// TEstadoTransacaoNota, by the phase that sets it, and its phases are
// members, in the order they run; Executa runs them all inside
// the one failure frame of the call. The module's data sets, which the
// phases share, stay on TdmPecaServer.
//
// Results: 0 posted; 1 or 2 an item refused by the stock sufficiency check
// (ERecusaItem); 3 an exception, whose message is left in the module's
// sPbMensagemErro and whose working statements go to "integrapecas.txt".
// Nothing here commits or rolls back: the caller owns the transaction.
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <QChar>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

// The "S" of the flags the phases read (one string for all of them).
namespace transacao {
inline const QString kS = QStringLiteral("S");
}

class TClientDataSet;
class TDBXCallback;
class TSQLConnection;
class TSQLDataSet;
class TdmPecaServer;
class TRegistroChegada;

// The arguments of TdmPecaServer::TransacionaNota, in its order.
struct TArgumentosTransacaoNota
{
    TSQLConnection *Conexao = nullptr;
    int Empresa = 0;
    int Revenda = 0;
    double NumeroNotaFiscal = 0;
    QString SerieNotaFiscal;
    QString TipoTransacao;
    int Contador = 0;
    QString BancoDados;
    QString Acao;
    QString DataHoraOperacao;
    TDBXCallback *cbPfMensagem = nullptr;  // nothing is sent through it
    QString Origem;
    bool AtualizaPertenceTerceiros = false;
};

// The stock sufficiency check's refusal of an item: ends the call with its
// result (1: the stock does not allow the cancellation or deletion; 2: the
// quantity would become negative) and its message, without the failure
// file.
class ERecusaItem : public rtl::Exception
{
public:
    ERecusaItem(int Resultado, const QString &Mensagem)
        : rtl::Exception(Mensagem), FResultado(Resultado)
    {
    }
    int Resultado() const { return FResultado; }

private:
    int FResultado;
};

// A reversal the invoice's state does not allow (a cancellation of an
// invoice already cancelled, a reversal of a transfer exit already
// received): ends the call with result 3 and its message before any
// statement has written anything, without the failure file.
class ERecusaNota : public ERecusaItem
{
public:
    explicit ERecusaNota(const QString &Mensagem) : ERecusaItem(3, Mensagem) {}
};

// The values of the current item row that the postings of the row write
// (set by the valuation at the head of each row). Texts are SQL numbers,
// "." as the decimal separator.
struct TLinhaTransacao
{
    int ItemEstoque = 0;             // item code, mapped from a public code
    int ItemEstoqueTransf = 0;       // transfer item code, mapped the same way
    double Quantidade = 0;
    QString TextoQuantidade;         // QUANTIDADE's text, "," -> "."
    QString TextoQuantidadeOriginal; // QUANTIDADE's text as the field gives it
    QString TextoValorLiquido;       // VAL_TOTAL_NOTA_ITEM - VAL_DESCONTO
    QString TextoBaseICMSRetido;
    QString TextoValorICMSRetido;
    QString TextoQuantidadeConferencia;
    bool PecaPendenteEncontrada = false;
    QString TextoQuantidadeComprometida;
    double ValorEstoqueSaidaTotal = 0;  // stock value of an exit that empties the stock
    QString TextoCusto;
    QString TextoCustoSemICMSRetido;
    QString TextoCustoUnitario;
    double PrecoUnitarioLiquido = 0;
    QString TextoPrecoUnitarioLiquido;
    QString TextoValorAquisicao;
    // The requested workshop part of a Renault warranty order.
    int TipoPedidoRenault = 0;
    QString SemEstoque;
    int ContatoPedido = 0;
    int NroSolicitacao = 0;
    int NroLancamento = 0;
    double QuantidadeSolicitada = 0;
    double ValDescontoSolicitado = 0;
    double PerDescontoSolicitado = 0;
    double ValUnitarioSolicitado = 0;
    QString TipoDesconto;
    int IndTot = 1;
    int NroOSPedido = 0;
    int VendedorAtendimento = 0;
    QString TipoServico;
};

// The lists an entry row's pending-part arrival hands to its arrival
// notices: comma-separated texts without a leading or trailing comma, orders
// quoted ('900'), contacts as digits.
struct TListasChegada
{
    QString Pedidos;          // the orders of the row
    QString ContatosTotal;    // pending parts that arrived in full
    QString PedidosTotal;
    QString ContatosParcial;  // pending parts that arrived in part
    QString PedidosParcial;
    // The OFI_PECA_PENDENTE column that must equal the posting dealership:
    // "REVENDA" for a transfer entry, "REVENDA_PEDIDO" otherwise.
    QString ColunaPendente = QStringLiteral("REVENDA");
};

// The state of one call of TTransacaoNota, grouped by the step that sets
// each part; the steps after it read it. TTransacaoNota derives from it so
// that every part keeps its name in the steps and in their helpers.
struct TEstadoTransacaoNota
{
    TEstadoTransacaoNota();
    ~TEstadoTransacaoNota();
    TEstadoTransacaoNota(const TEstadoTransacaoNota &) = delete;
    TEstadoTransacaoNota &operator=(const TEstadoTransacaoNota &) = delete;

    // ---- set by Prepara (phase 1)
    rtl::TDateTime DataHoraOperacao = 0;
    QString DataOperacaoSQL;       // DataPSql of the operation time
    QString DataHoraOperacaoSQL;   // DataHoraPSql of the operation time
    // The notices' own clock: starts at the operation time and only moves
    // back (CarimboMensagem moves it), so the dates the call writes stay on
    // the operation's day and month.
    rtl::TDateTime DataHoraMensagem = 0;
    int UsuarioSessao = 0;
    rtl::TDateTime DataHoraSessao = 0;  // base of the FCI batch time stamps
    bool SerieAjuste = false;      // SerieNotaFiscal "AJMI"
    // Item codes of every row of a deletion, in loop order, duplicates
    // included; and the items whose month demand this call has examined.
    // Emptied by Prepara, filled by ValorizaItem, emptied by Finaliza.
    QList<int> ItensExclusao;
    QList<int> ItensDemanda;
    // Emptied by Prepara; numbered by GravaCapaBoutique (phase 9).
    QString DocumentoBoutique;

    // ---- set by LeParametros (phase 2)
    bool RecompraGM = false;
    bool RecompraMBB = false;
    bool ProcessoVovozo = false;
    bool SaidaBackOrder = false;
    QString ColunaRecompra = QStringLiteral("QTD_CONFERENCIA");
    // ValorizaItem turns it off for good at a row received under conference.
    bool ComprometeItemPendente = false;
    QString DuplaTributacao;          // "S", "N", or "" without PEC_PARAMETRO
    QString ValorUltimaAquisicao = QStringLiteral("N");
    QString ICMSRetidoUltimaAquisicao = QStringLiteral("N");
    QString FreteUltimaAquisicao = QStringLiteral("N");
    bool AtualizaItemPendente = false;
    QString NovaGarantia = QStringLiteral("N");

    // ---- set by LeCabecalho (phase 3)
    int UsuarioNota = 0;
    int OperacaoDevolvida = 0;        // FATOPERACAO_ORIGINAL
    int RevendaDestino = 0;
    int EmpresaOrigemTransf = 0;
    int RevendaOrigemTransf = 0;
    int OperacaoOrigemTransf = 0;
    QString TipoOS;
    int Cliente = 0;
    rtl::TDateTime DataMovimento = 0;
    QString DataMovimentoSQL;
    QString DataDocumentoSQL;
    bool EntregaFutura = false;
    bool VendaFutura = false;
    QString AtualizaDemanda;
    bool FechaMovInterno = false;
    bool TemDepartamento = false;
    int Departamento = 0;
    QString IdentificacaoDepartamento;
    QChar Tipo = QLatin1Char(' ');     // 'E' entry, 'S' exit
    QChar Subtipo = QLatin1Char(' ');
    QString NotaOrdem;
    int Contato = 0;                   // the attendance
    // FMC.STATUS: 'F' once posted (the consolidation sets it before the
    // posting, in the same transaction), 'C' once cancelled.
    QString StatusNota;
    QString SinalMovimento;            // " + " or " - "
    QString SinalContador;             // the other one

    // ---- set by LeOperacaoDevolvida (phase 4)
    QString TipoDevolvida;
    QString SubtipoDevolvida;

    // ---- set by LeAtendimento (phase 5)
    bool AtendimentoBoutique = false;
    QString ContatosAtendimento;       // for an IN list
    QString NrosOSAtendimento;
    QString ChassiOS;
    int NroOS = 0;
    QString OrigemContato;

    // ---- set by LeItens (phase 7): the second copy of the items, for the
    // pending-part passes; released by Finaliza.
    std::unique_ptr<TClientDataSet> cdsTrNF02Pendentes;
    // Whether FAT_MOVIMENTO_ITEM has QTD_BAIXA_PEDIDO and QTD_LIBERADA_PEDIDA,
    // columns of this program's own (db/upgrade/fat_movimento_item_estorno_pedido.sql)
    // that a dealership's database may lack, as the connection's catalogue
    // says. With them a posted row keeps what it moved on its order and the
    // reversal gives back exactly that; without them no statement names them
    // and the reversal gives back the row's quantity.
    bool ColunasEstornoPedido = false;
    // The record of what the order receipt and the arrival wrote per pending
    // request (PEC_CHEGADA_PENDENTE, db/upgrade/pec_chegada_pendente.sql), a
    // table of this program's own: asked of the catalogue on the first use
    // of the call (TTransacaoNota::RegistroChegada).
    std::shared_ptr<TRegistroChegada> Registro;
    bool RegistroConsultado = false;

    // ---- set by the item loop (phase 10), row by row
    // FCI rows posted so far: each one's batches are stamped 60 seconds
    // after the previous one's, from DataHoraSessao. Read by ValorizaItem.
    int LinhasFCI = 0;
    // The current row's values: ValorizaItem sets them at the head of the
    // row; the postings of the row read them and add what they decide.
    TLinhaTransacao Linha;
    // Summed by ValorizaItem; read by FechaNota (phase 11).
    double TotalCusto = 0;              // TOT_CUSTO_MEDIO
    double TotalCustoSemICMSRetido = 0; // TOT_CUSTO_MEDIO_SEM_ICMSRET
    // Set by the row's postings (PostaItemNormal, PostaSubtiposItem) through
    // MarcaPertenceTerceiros: the current row is a remittance of parts owned
    // by others; the rows (ORDEM) and items so
    // decided in this call, whose costs are zeroed and whose stock is not
    // corrected after the loop (RecalculaReservasItens).
    bool PertenceTerceiros = false;
    QSet<int> LinhasPertenceTerceiros;
    QSet<int> ItensPertenceTerceiros;
    // Set by PostaEntradaItem: the order of the last entry row; read by
    // RecalculaReservasItens.
    QString PedidoUltimaEntrada;
    // Set by RecebePedidoItem for the row's arrival: the quantity the order
    // line(s) had received before this row (0 without order or line).
    double QuantidadeBaixadaAnterior = 0;
    // Set by PostaLinha at the end of each row: the row's ITEM_ESTOQUE and
    // PEDIDO as read (empty for none), for the next row's arrival.
    int ItemAnterior = 0;
    QString PedidoAnterior;
};

class TTransacaoNota : public TEstadoTransacaoNota
{
public:
    // ---- the call --------------------------------------------------------
    TTransacaoNota(TdmPecaServer &Modulo, const TArgumentosTransacaoNota &Args);
    virtual ~TTransacaoNota();
    TTransacaoNota(const TTransacaoNota &) = delete;
    TTransacaoNota &operator=(const TTransacaoNota &) = delete;

    // The whole call: the arguments checked, the phases in order inside the
    // failure frame; the result, with the module's sPbMensagemErro set.
    int Executa();

    // Refuses what no phase can run with (rtl::EConvertError /
    // rtl::Exception): an Acao other than "N", "C", "E", no connection, an
    // operation time that is not a date-time. Runs no statement.
    void ValidaArgumentos();

    // Whether the call moves stock: a posting always; a cancellation or
    // deletion only of a posted invoice (STATUS 'F'). A cancelled invoice
    // was reversed by its cancellation, and one never posted moved nothing:
    // either has nothing left to take back. Read after LeCabecalho.
    bool MoveEstoque() const;
    // Refuses (ERecusaNota) a cancellation of an invoice already cancelled.
    void VerificaStatusNota() const;
    // Refuses (ERecusaNota) a cancellation or deletion of a transfer exit
    // (kind 'S', subtype 'T') while a transfer entry posted (STATUS 'F') has
    // this exit's operation as its source: the message names the entry and
    // its dealership, whose reversal must come first
    // (TransacaoNotaTransferencia.cpp).
    void RecusaEstornoSaidaRecebida();
    // "1001/1/E01/1": the invoice as the messages name it; the static form
    // names another invoice the same way.
    QString IdentificacaoNota() const;
    static QString IdentificacaoNota(double Numero, const QString &Serie, const QString &TipoTransacao,
                                     int Contador);

    // ---- what the call runs on ------------------------------------------
    // Its module and its arguments; the state its steps set is
    // TEstadoTransacaoNota, above.
    TdmPecaServer &Modulo;
    const TArgumentosTransacaoNota Args;

    // ---- phases, in the order Executa runs them --------------------------
    void Prepara();                    // 1. times, user, lists, data sets bound
    void LeParametros();               // 2. repurchase, back-order and parameter switches
    void LeCabecalho();                // 3. invoice header and its derived values
    void LeOperacaoDevolvida();        // 4. kind and subtype of a returned invoice
    void LeAtendimento();              // 5. boutique, OS chassis and number, contact origin
    void CopiaVendedoresDevolucao();   // 6. vendors of a return
    void LeItens();                    // 7. item query into cdsTrNF02 and the second copy
    // 8. Takes back the pending workshop and counter parts the invoice had
    // delivered (Acao "E", or "C" of an entry, with the update-pending-items
    // switch): exactly what its posting recorded, or, without a record, by
    // walking the requests.
    virtual void EstornaPecasPendentes();
    // The item and order of the current row of the second item copy, for an
    // entry posted without the record (TransacaoNotaPassadasPendentes.cpp):
    // every request of the order at the order's dealership that an arrival
    // served, those concluded latest first, given back what it took, until
    // the invoice's whole quantity of the item and order is given back.
    void EstornaPendentesItemPedido();
    // An entry posted with the record is reversed from it whatever the
    // update-pending-items switch says now: the record says what was done.
    void EstornaRegistroChegada();
    // The invoice's record of the pending requests its posting changed, or
    // none: without the update-pending-items switch, or on a database
    // without the table.
    TRegistroChegada *RegistroChegada();
    // The same whatever the switch says: for the reversal.
    TRegistroChegada *RegistroDaTabela();
    void GravaCapaBoutique();          // 9. boutique document of a boutique attendance
    void PercorreItens();              // 10. the item loop
    // 11. Closes, cancels or deletes the invoice, with the counter-sale and
    // contact closing of a posting.
    virtual void EncerraNota();
    // Its steps, in their order. Every Acao: the data sets of the loop
    // closed and every row of the invoice marked calculated (CALCULADO 'F').
    void MarcaItensCalculados();
    // A posting: the invoice closed (STATUS 'F') with its cost totals.
    void FechaNota();
    // Whether Origem is one whose posting closes the counter sale and the
    // contact: "null", "", "ST" or "ATENDIMENTOBALCAO".
    bool OrigemEncerraBalcao() const;
    // A posting of an attendance: its counter lines archived and deleted
    // (dual taxation 'N'), its sales contact and attendance closed, and the
    // contact's action "VENDA EXECUTADA".
    void EncerraBalcaoEContato();
    // A cancellation: the invoice marked cancelled with the operation date
    // and the session user; for an exit, the open transfer entry it made in
    // another dealership deleted (as by a deletion); its OS vehicle records
    // deleted.
    void CancelaNota();
    // The open transfer entry (type E/T, STATUS 'A') of this exit in another
    // dealership of the company: its items, then its header.
    void ExcluiEntradaTransferencia();
    // A deletion: the invoice's rows in its dependent tables, its items and
    // its header, in that order, and for an exit the open transfer entry it
    // made in another dealership; raises "[Erro 2213] ..." when the header is
    // still there afterwards.
    void ExcluiNota();
    // 12. Recomputes the reservations and closes every item of the invoice
    // (those the loop read, after a deletion); zeroes the cost of the rows
    // that are a remittance owned by others (TransacaoNotaRecalculo.cpp).
    virtual void RecalculaReservasItens();
    // 13. Hands the arrived parts to the pending requests (an entry posted
    // with the update-pending-items switch).
    // Each item and order of the invoice is offered once, with its whole
    // quantity on the invoice (TransacaoNotaPassadasPendentes.cpp).
    virtual void ChegadaPecasPendentes();
    // 14. Takes back the weekly demand of a cancelled Toyota exit whose
    // transaction type updates the demand: every row's quantity and one
    // occurrence off the item's TOY_DEMANDA_SEMANA row of the movement
    // date's week (TransacaoNotaDemandaSemanal.cpp).
    virtual void EstornaDemandaSemanal();
    void Finaliza();                   // 15. data sets closed, copies released

    // ---- the steps of one row of the item loop, in their order -----------
    // Item code, month demand, Renault order, public code, stock value of an
    // exit that empties the stock, the row's texts and costs, FCI batch,
    // boutique item, future delivery and sale, Cummins order quantity.
    virtual void ValorizaItem();
    // Ordinary posting of the row's counters, with the stock sufficiency
    // check (subtypes A, D, I, N, T).
    virtual void PostaItemNormal();
    // Transfers in transit, repurchase returns and back orders of the row:
    // MovimentaTransito, then MovimentaRecompra
    // (TransacaoNotaTransferencia.cpp).
    virtual void PostaTransferenciaRecompraItem();
    // QTD_TRANSITO of a transfer (subtype 'T'): an exit puts the quantity in
    // transit at the destination dealership, on the item the destination
    // knows under its transfer code; an entry whose transfer exit stands
    // (neither cancelled nor deleted) takes it out here. Counter sign,
    // floored at 0.
    void MovimentaTransito();
    // The repurchase column of a GM or MBB repurchase or Cummins back-order
    // return exit (contact origin 'S'), by the movement sign, floored at 0;
    // its reversal (cancellation or deletion) frees the repurchase or
    // back-order rows that point to the invoice as their exit.
    void MovimentaRecompra();
    // The back-order lines (CUM_PARTNET, or CUM_VOVOZO_PEDIDO_ITENS in the
    // Vovozo process) of the row's item that the invoice attended, each freed
    // with its own figures; the Vovozo orders stamped.
    void LiberaBackOrders();
    // Releases the row's reservations and closes the attendance's quotes;
    // for a purchase, the automatic pricing and the last purchase (a posting,
    // subtypes D, I, N, T).
    virtual void LiberaReservasItem();
    // Releases the counter-sale reservations (QTD_NEGOCIACAO and
    // QTD_NEGOCIACAO_BOUTIQUE) of the row's item that the attendance's
    // committed counter lines hold, by the row's quantity, never below 0.
    // Also run for every Acao by the posting of subtype 'S'.
    void LiberaNegociacaoBalcao();
    // Postings of the row's subtype, item dates and demand.
    virtual void PostaSubtiposItem();
    // Purchase-order receipt, price divergence and arrival notices of an
    // entry row (TransacaoNotaEntrada.cpp).
    virtual void PostaEntradaItem();
    // ---- the entry steps of PostaEntradaItem, in their order
    // Notice of a FORD or GM purchase whose price strays from the expected
    // one beyond the dealership's tolerance.
    virtual void VerificaDivergenciaPrecos();
    // The time stamp of a notice from UsuarioOrigem to UsuarioDestino: the
    // notices' clock (DataHoraMensagem) moved back one second at a time until
    // GER_MENSAGEM has no message of that pair at that second; its
    // DataHoraPSql literal. The clock stays moved for the rest of the call,
    // so every later notice is stamped before this one; the operation time
    // itself does not move.
    QString CarimboMensagem(int UsuarioOrigem, int UsuarioDestino);
    // Marks the row's order line received (Acao "N") or reopens it (cancel,
    // delete), after reading what the line had received before.
    virtual void RecebePedidoItem();
    // Keeps on the current row's FAT_MOVIMENTO_ITEM what its posting moves on
    // the order ("QTD_BAIXA_PEDIDO = ..."), for its reversal; nothing on a
    // database without those columns (ColunasEstornoPedido).
    void RegistraMovimentoPedido(const QString &Atribuicao);
    // What the current row's posting moved, as kept in Coluna
    // (QTD_BAIXA_PEDIDO or QTD_LIBERADA_PEDIDA), as an SQL number; the row's
    // whole quantity when its posting kept nothing (posted before the columns
    // existed) or the database has no such columns.
    QString MovimentoPedidoPostado(const char *Coluna) const;
    // Shares the arrival (Acao "N") out among the pending parts waiting for
    // the row's item and order, oldest contact first; ends in the notices.
    virtual void DistribuiChegadaItem();
    // Messages to the users waiting for the arrived parts.
    virtual void AvisaChegadaPendentes(const TListasChegada &Listas);
    // Marks the current row, and its item, a remittance of parts owned by
    // others.
    void MarcaPertenceTerceiros();
    // Zeroes the residue a row leaves on the item's stock counters.
    virtual void AcertaResiduoItem();

    // The stock item behind a public item code (PEC_ITEM_RELACAO with its
    // PEC_ITEM_ESTOQUE row), looked up on sdsTrNF03; the code itself when it
    // is no public code of the company.
    int MapeiaItemPublico(int ItemEstoque) const;

    // Copies the rows of the open sdsTrNF02 into Destino: its field
    // definitions rebuilt from the query's (not required), the values by
    // field name; Destino is left on its first row. The query stays open.
    void CopiaItens(TClientDataSet &Destino) const;

    // The contacts and OS numbers behind an attendance, as ", " lists, one
    // entry per distinct contact and OS pair of OFI_ORDEM_SERVICO: the
    // attendance's own OS, or, when OS of other contacts point to it through
    // CONTATO_NFREVISAO_HONDA, those instead. Both empty when there is none.
    // Looks up on the module's sdsAAux and sdsBAux (udmPecaServerVinculos.cpp).
    virtual void BuscaContatosOS(int Empresa, int Revenda, int Contato, QString &Contatos,
                                 QString &NrosOS) const;

    // ---- SQL pieces ------------------------------------------------------
    // "EMPRESA = 1 and REVENDA = 1 and NUMERO_NOTA_FISCAL = ..." for the
    // invoice of the call; `alias` prefixes every column ("FMC."), `colunaTipo`
    // names the type column when it must be qualified apart.
    QString ChaveNota(const QString &alias = QString(), const QString &colunaTipo = QString()) const;
    // The invoice number as the statements carry it.
    QString NumeroNotaSQL() const;
    // " where EMPRESA = ... and CONTADOR_SAIDA = ...": the invoice as the
    // exit of a repurchase or back-order row.
    QString ChaveSaida() const;

protected:
    // The item-loop body for the current row of cdsTrNF02.
    void PostaLinha();
    // The failure path of an exception: result 3, the message, the file.
    int Falha(const QString &Mensagem);
};
