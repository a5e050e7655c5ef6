/*
 * Posts one invoice's stock movement inside the caller's transaction, or reverses it on a
 * cancellation ('C') or deletion ('E'). Executa runs a fixed sequence: it checks the arguments,
 * binds the module's datasets to the caller's connection, reads the switches, the header and the
 * attendance, then copies the item rows into client datasets and posts them one row at a time.
 * After that it closes the invoice and, for an entry, handles its pending requests. What the early
 * steps read (type, subtype, signs, switches, SQL pieces) is kept in members that later steps use,
 * so the order of the calls matters. A failure returns a result code, and the caller does the
 * rollback.
 */
#include "stock/TransacaoNota.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/BrevikUtilsLog.h"
#include "framework/BrevikUtilsMontaSQL.h"
#include "framework/UAplicacao.h"
#include "platform/data/ColunasFirebird.h"
#include "platform/data/DBClient.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "server/udmGeralServer.h"
#include "stock/ComandoEstoque.h"
#include "stock/MovimentoEstoque.h"
#include "stock/udmPecaServer.h"

#include <QDir>

namespace {

// The "no" value stored in the text switches that LeParametros sets to kS or kN.
const QString kN = QStringLiteral("N");
// The item table, asked of the catalogue in LeItens for the two optional columns.
const QString kItemNota = QStringLiteral("FAT_MOVIMENTO_ITEM");
using transacao::kS;

// Integers as the statements carry them: a null reads as 0 (its empty text
// would break the statement).
int Inteiro(TSQLDataSet *sds, const char *campo)
{
    return sds->FieldByName(QString::fromLatin1(campo))->AsInteger();
}

} // namespace

TEstadoTransacaoNota::TEstadoTransacaoNota() = default;
TEstadoTransacaoNota::~TEstadoTransacaoNota() = default;

// Keeps the module, whose datasets every step uses, and the call's arguments; no statement runs
// until Executa.
TTransacaoNota::TTransacaoNota(TdmPecaServer &AModulo, const TArgumentosTransacaoNota &AArgs)
    : Modulo(AModulo), Args(AArgs)
{
}

TTransacaoNota::~TTransacaoNota() = default;

// ---------------------------------------------------------------------------
// The call and its failure frame
// ---------------------------------------------------------------------------
int TTransacaoNota::Executa()
{
    // Cleared first, so a call that succeeds leaves no message from an earlier call on the same
    // module.
    Modulo.sPbMensagemErro.clear();
    // Refused before any statement: nothing ran, so the failure file would
    // only repeat the previous call's statements.
    try {
        // Throws for an action other than N, C or E, for a missing connection and for a date/time
        // text that does not parse; each ends with result 3 and only the message.
        ValidaArgumentos();
    } catch (const std::exception &e) {
        Modulo.sPbMensagemErro = MensagemExcecao(e);
        return 3;
    }
    // From here on every failure is caught below: a refused item returns its own code, and any
    // other exception goes through Falha and returns 3.
    try {
        // Prepara must come first: it binds the datasets to the caller's connection and builds the
        // dates that every later statement uses.
        Prepara();
        LeParametros();
        LeCabecalho();
        // Needs StatusNota and so comes after LeCabecalho.
        VerificaStatusNota();
        RecusaEstornoSaidaRecebida();
        // A cancellation or deletion of an invoice whose status is not 'F' moves no stock, so the
        // item steps are skipped and the call still returns 0.
        if (!MoveEstoque()) {
            // Only the invoice's own rows: its vendors of a return, then its
            // cancellation or deletion.
            CopiaVendedoresDevolucao();
            EncerraNota();
            Finaliza();
            return 0;
        }
        // Only the stock path reads the returned operation, the attendance and the items; the
        // vendor copy needs OperacaoDevolvida and so comes after LeOperacaoDevolvida.
        LeOperacaoDevolvida();
        LeAtendimento();
        CopiaVendedoresDevolucao();
        LeItens();
        // A cancelled entry gives back the requests it served as a deleted
        // one does: its stock goes, so their allocations go too.
        if (Args.Acao == QLatin1String("E") || (Args.Acao == QLatin1String("C") && Tipo == QLatin1Char('E'))) {
            // With ATUALIZAR_ITEM_PENDENTE on, the pending requests are walked; otherwise the
            // arrival record is reversed. Either way this happens before the item loop moves any
            // stock.
            if (AtualizaItemPendente)
                EstornaPecasPendentes();
            else
                EstornaRegistroChegada();
        }
        // The boutique header is written before the items, so the document number is already in
        // DocumentoBoutique when the rows are posted.
        if (AtendimentoBoutique)
            GravaCapaBoutique();
        PercorreItens();
        EncerraNota();
        // Reservations are recalculated after EncerraNota has closed the invoice.
        RecalculaReservasItens();
        // Only a new posting of an entry with ATUALIZAR_ITEM_PENDENTE on serves pending requests;
        // its reversal is the branch above.
        if (Tipo == QLatin1Char('E') && Args.Acao == QLatin1String("N") && AtualizaItemPendente)
            ChegadaPecasPendentes();
        EstornaDemandaSemanal();
        Finaliza();
        return 0;
    } catch (const ERecusaItem &e) {
        // A refused item ends the call with its own result code. No failure file is written, and
        // only some of the datasets are closed here, along with the per-call lists and the private
        // item copy.
        Modulo.sPbMensagemErro = e.Message();
        Modulo.sdsTrNF01->Close();
        Modulo.sdsTrNF02->Close();
        Modulo.cdsTrNF02->Close();
        ItensExclusao.clear();
        ItensDemanda.clear();
        cdsTrNF02Pendentes.reset();
        return e.Resultado();
    } catch (const std::exception &e) {
        // Any other failure: file, cleanup and result 3 in Falha.
        return Falha(MensagemExcecao(e));
    }
}

int TTransacaoNota::Falha(const QString &Mensagem)
{
    // The message is set before the file is written, so it is kept even if writing the file fails.
    Modulo.sPbMensagemErro = Mensagem;
    // Each dataset's command text is the last statement it was given, so the file shows which
    // statement each of the three cursors held when the call stopped.
    const QString texto = QStringLiteral("cdsTrNF01: ") + Modulo.sdsTrNF01->CommandText()
                          + QStringLiteral("\r\nsdsTrNF02: ") + Modulo.sdsTrNF02->CommandText()
                          + QStringLiteral("\r\nsdsTrNF03: ") + Modulo.sdsTrNF03->CommandText();
    // The file only helps to find the statement: a folder that cannot take
    // it must not hide the failure itself.
    try {
        Modulo.GravaArquivoIntegraPecas(texto);
    } catch (const std::exception &e) {
        GravaLog(QDir(PastaLog()).filePath(QStringLiteral("Log.txt")),
                 QStringLiteral("TransacionaNota: "), MensagemExcecao(e));
    }
    // No cursor stays open on the caller's connection for its rollback.
    try {
        // Finaliza closes the datasets and frees the private copy; if it throws, only the copy is
        // freed and the call still returns 3.
        Finaliza();
    } catch (const std::exception &) {
        cdsTrNF02Pendentes.reset();
    }
    return 3;
}

void TTransacaoNota::ValidaArgumentos()
{
    if (Args.Acao != QLatin1String("N") && Args.Acao != QLatin1String("C")
        && Args.Acao != QLatin1String("E"))
        throw rtl::Exception(QStringLiteral("Ação [") + Args.Acao
                             + QStringLiteral("] inválida na transação da nota fiscal."));
    if (!Args.Conexao)
        throw rtl::Exception(
            QStringLiteral("Conexão não informada para a transação da nota fiscal."));
    // The date/time text is parsed here, inside Executa's first try, so a bad value is answered
    // with 3 before any statement runs.
    DataHoraOperacao = rtl::StrToDateTime(Args.DataHoraOperacao);
}

// Joins the number, series, transaction type and counter with '/', for messages only. For example,
// series "A", type "E1" and counter 1 end in ".../A/E1/1".
QString TTransacaoNota::IdentificacaoNota(double Numero, const QString &Serie, const QString &TipoTransacao,
                                          int Contador)
{
    return rtl::FloatToStr(Numero) + QLatin1Char('/') + Serie + QLatin1Char('/') + TipoTransacao + QLatin1Char('/')
           + QString::number(Contador);
}

// This invoice's identification, built from the call's arguments.
QString TTransacaoNota::IdentificacaoNota() const
{
    return IdentificacaoNota(Args.NumeroNotaFiscal, Args.SerieNotaFiscal, Args.TipoTransacao, Args.Contador);
}

bool TTransacaoNota::MoveEstoque() const
{
    // A new posting always moves stock. A cancellation or deletion moves it only when the header's
    // STATUS is 'F', so this is meaningful only after LeCabecalho.
    return Args.Acao == QLatin1String("N") || StatusNota == QLatin1String("F");
}

void TTransacaoNota::VerificaStatusNota() const
{
    // Only a cancellation of an invoice that is already 'C' is refused here; for any other status,
    // MoveEstoque decides whether stock moves.
    if (Args.Acao == QLatin1String("C") && StatusNota == QLatin1String("C"))
        throw ERecusaNota(QStringLiteral("Nota fiscal ") + IdentificacaoNota()
                          + QStringLiteral(" já está cancelada: não há movimento de estoque a estornar."));
}

// ---------------------------------------------------------------------------
// SQL pieces
// ---------------------------------------------------------------------------
QString TTransacaoNota::NumeroNotaSQL() const
{
    // The invoice number in the form the statements compare against, built by
    // movimento::NumeroCalculado.
    return movimento::NumeroCalculado(Args.NumeroNotaFiscal);
}

QString TTransacaoNota::ChaveNota(const QString &alias, const QString &colunaTipo) const
{
    // `colunaTipo` replaces the transaction-type column when both joined tables have
    // TIPO_TRANSACAO (LeItens); otherwise it gets the same prefix as the other columns.
    const QString tipo = colunaTipo.isEmpty() ? alias + QStringLiteral("TIPO_TRANSACAO") : colunaTipo;
    // Gives the six key columns as one "and" chain with no leading " where". Each column is
    // prefixed with `alias` (e.g. "FMC."), or left unqualified when the alias is empty, and the
    // text values are quoted with QuotedStr.
    return alias + QStringLiteral("EMPRESA = ") + QString::number(Args.Empresa)
           + QStringLiteral(" and ") + alias + QStringLiteral("REVENDA = ")
           + QString::number(Args.Revenda) + QStringLiteral(" and ") + alias
           + QStringLiteral("NUMERO_NOTA_FISCAL = ") + NumeroNotaSQL() + QStringLiteral(" and ")
           + alias + QStringLiteral("SERIE_NOTA_FISCAL = ") + rtl::QuotedStr(Args.SerieNotaFiscal)
           + QStringLiteral(" and ") + tipo + QStringLiteral(" = ")
           + rtl::QuotedStr(Args.TipoTransacao) + QStringLiteral(" and ") + alias
           + QStringLiteral("CONTADOR = ") + QString::number(Args.Contador);
}

QString TTransacaoNota::ChaveSaida() const
{
    // The same invoice seen as an outgoing note: the repurchase and back-order tables key it with
    // *_SAIDA columns. Unlike ChaveNota, it starts with " where".
    return QStringLiteral(" where EMPRESA = ") + QString::number(Args.Empresa)
           + QStringLiteral("   and REVENDA = ") + QString::number(Args.Revenda)
           + QStringLiteral("   and NUMERO_NOTA_SAIDA = ") + NumeroNotaSQL()
           + QStringLiteral("   and SERIE_NOTA_SAIDA = ") + rtl::QuotedStr(Args.SerieNotaFiscal)
           + QStringLiteral("   and TIPO_TRANSACAO_SAIDA = ") + rtl::QuotedStr(Args.TipoTransacao)
           + QStringLiteral("   and CONTADOR_SAIDA = ") + QString::number(Args.Contador);
}

namespace {

QString FiltroEmpresaRevenda(int Empresa, int Revenda)
{
    // Starts with " where", so callers add further conditions with "and".
    return QStringLiteral(" where EMPRESA = ") + QString::number(Empresa)
           + QStringLiteral("   and REVENDA = ") + QString::number(Revenda);
}

} // namespace

// ---------------------------------------------------------------------------
// 1. Set-up
// ---------------------------------------------------------------------------
void TTransacaoNota::Prepara()
{
    // The session supplies the user and the session date/time here, and the company, dealership
    // and brand in later steps.
    TAplicacao &apl = SessaoEstoque();
    // The operation's date, and its date with time, written in the form that Args.BancoDados calls
    // for.
    DataOperacaoSQL = DataPSql(Args.BancoDados, DataHoraOperacao);
    DataHoraOperacaoSQL = DataHoraPSql(Args.BancoDados, DataHoraOperacao);
    DataHoraMensagem = DataHoraOperacao;
    UsuarioSessao = apl.Usuario();
    DataHoraSessao = apl.DataHora(false, true);
    // Set only for series AJMI.
    SerieAjuste = Args.SerieNotaFiscal == QLatin1String("AJMI");
    // The per-call lists start empty, whatever an earlier call left in them.
    ItensExclusao.clear();
    ItensDemanda.clear();

    Modulo.sdsAuxMensagem->Close();
    Modulo.sdsAux2Mensagem->Close();
    Modulo.sdsTrNF01->Close();
    Modulo.sdsAuxA->Close();
    // sdsAuxA too: the negative-quantity check of a reversal must read what
    // this call wrote, inside the caller's transaction, and a module created
    // before the connection has no other.
    for (TSQLDataSet *sds : {Modulo.sdsTrNF01, Modulo.sdsTrNF02, Modulo.sdsTrNF03,
                             Modulo.sdsTrNF04, Modulo.sdsAuxMensagem, Modulo.sdsAux2Mensagem,
                             Modulo.sdsAuxA})
        sds->SetSQLConnection(Args.Conexao);
    // The default repurchase quantity column; LeParametros switches it to QTD_COMPROMETIDA when
    // the back-order control parameter is 1.
    ColunaRecompra = QStringLiteral("QTD_CONFERENCIA");
    // Stays empty unless GravaCapaBoutique draws a number.
    DocumentoBoutique.clear();
}

// ---------------------------------------------------------------------------
// 2. Switches read before the items
// ---------------------------------------------------------------------------
void TTransacaoNota::LeParametros()
{
    TSQLDataSet *sds = Modulo.sdsAuxMensagem;
    // An existence check: true when the statement returns a row, and nothing is read from that
    // row.
    const auto existe = [sds](const QString &comando) {
        return LePrimeiraLinha(sds, comando, [](TSQLDataSet *) {});
    };
    // Whether the invoice, as an outgoing note, appears in each repurchase table.
    RecompraGM = existe(QStringLiteral("select NUMERO_ORDEM_RETORNO   from GMC_RECOMPRA")
                        + ChaveSaida());
    RecompraMBB = existe(QStringLiteral("select NUMERO_ORDEM_RETORNO   from MBB_RECOMPRA")
                         + ChaveSaida());
    // The vovozo process decides which order table and which control column the back-order check
    // uses.
    ProcessoVovozo = Modulo.NotaProcessoVovozo(QString::number(Args.Empresa),
                                               QString::number(Args.Revenda), NumeroNotaSQL());
    const QString tabelaPedido = ProcessoVovozo ? QStringLiteral("CUM_VOVOZO_PEDIDO_ITENS")
                                                : QStringLiteral("CUM_PARTNET");
    const QString colunaControle = ProcessoVovozo ? QStringLiteral("QTD_CTRL_SALDO_ITENS_VOVOZO")
                                                  : QStringLiteral("QTD_CONTROLE_SALDO_ITENS");
    SaidaBackOrder = existe(QStringLiteral("select PEDIDO   from ") + tabelaPedido + ChaveSaida());
    // Vovozo stays on only when the invoice is a back-order exit in the vovozo table; otherwise
    // the flag is reset.
    if (!SaidaBackOrder)
        ProcessoVovozo = false;

    TAplicacao &apl = SessaoEstoque();
    // The control parameter is read for the session's company and dealership, not the invoice's. A
    // value of 1 takes repurchase quantities from QTD_COMPROMETIDA.
    if (SaidaBackOrder)
        LePrimeiraLinha(sds,
                        QStringLiteral("select ") + colunaControle
                            + QStringLiteral(" CONTROLE   from CUM_PARAMETRO")
                            + FiltroEmpresaRevenda(apl.Empresa(), apl.Revenda()),
                        [this](TSQLDataSet *q) {
                            if (q->FieldByName(QStringLiteral("CONTROLE"))->AsFloat() == 1)
                                ColunaRecompra = QStringLiteral("QTD_COMPROMETIDA");
                        });

    // The PEC_PARAMETRO switches: each one is on only when its column holds kS.
    const bool temParametro = LePrimeiraLinha(
        sds,
        QStringLiteral("select COMPROMETE_ITEM_PENDENTE,        PECA_MAIS_DE_UMA_TRIBUTACAO,"
                       "        CON_TEL_CON_VAL_ULT_AQUISICAO,        CON_ICMS_RET_REC_ULT_AQUISICAO,"
                       "        CON_FRET_POR_FOR_ULT_AQUISICAO   from PEC_PARAMETRO")
            + FiltroEmpresaRevenda(Args.Empresa, Args.Revenda),
        [this](TSQLDataSet *q) {
            const auto sim = [q](const char *campo) { return Texto(q, campo) == kS; };
            ComprometeItemPendente = sim("COMPROMETE_ITEM_PENDENTE");
            DuplaTributacao = sim("PECA_MAIS_DE_UMA_TRIBUTACAO") ? kS : kN;
            ValorUltimaAquisicao = sim("CON_TEL_CON_VAL_ULT_AQUISICAO") ? kS : kN;
            ICMSRetidoUltimaAquisicao = sim("CON_ICMS_RET_REC_ULT_AQUISICAO") ? kS : kN;
            FreteUltimaAquisicao = sim("CON_FRET_POR_FOR_ULT_AQUISICAO") ? kS : kN;
        });
    // Without a parameter row, pending-item commitment is off and the three purchase switches are
    // 'N'. DuplaTributacao becomes empty rather than 'N'.
    if (!temParametro) {
        ComprometeItemPendente = false;
        DuplaTributacao.clear();
        ValorUltimaAquisicao = ICMSRetidoUltimaAquisicao = FreteUltimaAquisicao = kN;
    }

    // Off unless OFI_PARAMETRO has a row with the switch set to kS; this switch picks which
    // reversal of pending requests Executa runs.
    AtualizaItemPendente = false;
    LePrimeiraLinha(sds,
                    QStringLiteral("select ATUALIZAR_ITEM_PENDENTE   from OFI_PARAMETRO")
                        + FiltroEmpresaRevenda(Args.Empresa, Args.Revenda),
                    [this](TSQLDataSet *q) {
                        AtualizaItemPendente = Texto(q, "ATUALIZAR_ITEM_PENDENTE") == kS;
                    });

    // 'N' unless the session's brand is RENA and REN_PARAMETRO has a row; in that case it holds
    // the column's text as read.
    NovaGarantia = kN;
    if (apl.Marca() == QLatin1String("RENA"))
        LePrimeiraLinha(sds,
                        QStringLiteral("select NOVA_GARANTIA   from REN_PARAMETRO")
                            + FiltroEmpresaRevenda(Args.Empresa, Args.Revenda),
                        [this](TSQLDataSet *q) { NovaGarantia = Texto(q, "NOVA_GARANTIA"); });
}

// ---------------------------------------------------------------------------
// 3. Invoice header
// ---------------------------------------------------------------------------
void TTransacaoNota::LeCabecalho()
{
    TSQLDataSet *sds = Modulo.sdsTrNF01;
    sds->Close();
    // The inner join means a header whose transaction type is missing returns no row.
    // REVENDA_DESTINO is the highest dealership of the company whose client is the invoice's
    // client; it is null, and so reads as 0, when there is none.
    sds->SetCommandText(
        QStringLiteral("select FMC.USUARIO,        FMC.FATOPERACAO_ORIGINAL,        FMC.DEPARTAMENTO,"
                       "        FMC.DTA_DOCUMENTO,        FMC.DTA_ENTRADA_SAIDA,        FMC.CONTATO,"
                       "        FMC.CLIENTE,        FMC.ENCOMENDA_ENTREGA_FUTURA,"
                       "        FMC.ENCOMENDA_VENDA_FUTURA,        FMC.DTA_PROCESSAMENTO,"
                       "        FMC.TIPO_OS,        FTT.TIPO,        FTT.SUBTIPO_TRANSACAO,"
                       "        FTT.NOTA_ORDEM,        FMC.EMPRESA_ORIGINAL_TRANS,"
                       "        FMC.REVENDA_ORIGINAL_TRANS,        FMC.OPERACAO_ORIGINAL_TRANS,"
                       "        (select max(GR.REVENDA)           from GER_REVENDA GR"
                       "          where GR.EMPRESA = FMC.EMPRESA            and GR.CLIENTE = FMC.CLIENTE)"
                       " REVENDA_DESTINO,        FTT.ATUALIZA_DEMANDA,        FMC.NF_FECHA_MOV_INT,        FMC.STATUS"
                       "   from FAT_MOVIMENTO_CAPA FMC"
                       "  inner join FAT_TIPO_TRANSACAO FTT on FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO"
                       "  where ")
        + ChaveNota(QStringLiteral("FMC.")));
    sds->Open();
    // Without its header (or its transaction type) the invoice has no kind:
    // no counter would move and the invoice would still be closed.
    if (sds->IsEmpty()) {
        sds->Close();
        throw rtl::Exception(QStringLiteral("Nota fiscal ") + IdentificacaoNota()
                             + QStringLiteral(" não encontrada para a transação de estoque."));
    }
    // Null integer columns read as 0 through Inteiro.
    UsuarioNota = Inteiro(sds, "USUARIO");
    OperacaoDevolvida = Inteiro(sds, "FATOPERACAO_ORIGINAL");
    RevendaDestino = Inteiro(sds, "REVENDA_DESTINO");
    EmpresaOrigemTransf = Inteiro(sds, "EMPRESA_ORIGINAL_TRANS");
    RevendaOrigemTransf = Inteiro(sds, "REVENDA_ORIGINAL_TRANS");
    OperacaoOrigemTransf = Inteiro(sds, "OPERACAO_ORIGINAL_TRANS");
    TipoOS = Texto(sds, "TIPO_OS");
    // SCA's OS types have two letters; the stock steps know the first.
    if (SessaoEstoque().Marca() == QLatin1String("SCA") && !TipoOS.isEmpty())
        TipoOS = TipoOS.left(1);
    Cliente = Inteiro(sds, "CLIENTE");
    DataMovimento = sds->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime();
    DataMovimentoSQL = DataPSql(Args.BancoDados, DataMovimento);
    DataDocumentoSQL =
        DataPSql(Args.BancoDados, sds->FieldByName(QStringLiteral("DTA_DOCUMENTO"))->AsDateTime());
    EntregaFutura = Texto(sds, "ENCOMENDA_ENTREGA_FUTURA") == kS;
    VendaFutura = Texto(sds, "ENCOMENDA_VENDA_FUTURA") == kS;
    AtualizaDemanda = Texto(sds, "ATUALIZA_DEMANDA");
    FechaMovInterno = Texto(sds, "NF_FECHA_MOV_INT") == kS;
    // Null is tested before Inteiro, which would read a missing department as 0 just like
    // department 0.
    TemDepartamento = !sds->FieldByName(QStringLiteral("DEPARTAMENTO"))->IsNull();
    Departamento = Inteiro(sds, "DEPARTAMENTO");
    // Type and subtype keep only their first letter; later steps test them against letter sets
    // such as "ADINT" and "DPR".
    Tipo = PrimeiraLetra(Texto(sds, "TIPO"));
    Subtipo = PrimeiraLetra(Texto(sds, "SUBTIPO_TRANSACAO"));
    NotaOrdem = Texto(sds, "NOTA_ORDEM");
    Contato = Inteiro(sds, "CONTATO");
    StatusNota = Texto(sds, "STATUS");
    sds->Close();

    // Cleared first, so an invoice with no department, or one whose department row is missing,
    // leaves it empty.
    IdentificacaoDepartamento.clear();
    if (TemDepartamento)
        LePrimeiraLinha(Modulo.sdsAuxMensagem,
                        QStringLiteral("select IDENTIFICACAO   from GER_DEPARTAMENTO")
                            + FiltroEmpresaRevenda(Args.Empresa, Args.Revenda)
                            + QStringLiteral("   and DEPARTAMENTO = ") + QString::number(Departamento),
                        [this](TSQLDataSet *q) { IdentificacaoDepartamento = Texto(q, "IDENTIFICACAO"); });

    // A cancellation or deletion runs the posting's movements backwards.
    SinalMovimento = movimento::SinalMovimento(Tipo, Args.Acao);
    // The counters move opposite to the stock movement.
    SinalContador = movimento::TrocaSinal(SinalMovimento);
}

// ---------------------------------------------------------------------------
// 4. Returned operation
// ---------------------------------------------------------------------------
void TTransacaoNota::LeOperacaoDevolvida()
{
    // Both are emptied first. An invoice with no returned operation, or whose subtype is not D, P
    // or R, leaves them empty.
    TipoDevolvida.clear();
    SubtipoDevolvida.clear();
    if (OperacaoDevolvida == 0 || !QStringLiteral("DPR").contains(Subtipo))
        return;
    // The returned operation's type and subtype, found by its FATOPERACAO in the same company and
    // dealership; if no row is found, both stay empty.
    LePrimeiraLinha(Modulo.sdsAuxMensagem,
                    QStringLiteral("select FTT.TIPO,        FTT.SUBTIPO_TRANSACAO"
                                   "   from FAT_MOVIMENTO_CAPA FMC"
                                   "  inner join FAT_TIPO_TRANSACAO FTT on FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO"
                                   "  where FMC.EMPRESA = ")
                        + QString::number(Args.Empresa) + QStringLiteral("    and FMC.REVENDA = ")
                        + QString::number(Args.Revenda) + QStringLiteral("    and FMC.FATOPERACAO = ")
                        + QString::number(OperacaoDevolvida),
                    [this](TSQLDataSet *q) {
                        TipoDevolvida = Texto(q, "TIPO");
                        SubtipoDevolvida = Texto(q, "SUBTIPO_TRANSACAO");
                    });
}

// ---------------------------------------------------------------------------
// 5. Attendance data
// ---------------------------------------------------------------------------
void TTransacaoNota::LeAtendimento()
{
    TSQLDataSet *sds = Modulo.sdsTrNF03;
    const QString contato = QString::number(Contato);
    // Off unless the attendance row has CONTATO_BOUTIQUE set to kS.
    AtendimentoBoutique = false;
    LePrimeiraLinha(sds,
                    QStringLiteral("select CONTATO_BOUTIQUE   from OFI_ATENDIMENTO")
                        + FiltroEmpresaRevenda(Args.Empresa, Args.Revenda)
                        + QStringLiteral("   and CONTATO = ") + contato,
                    [this](TSQLDataSet *q) { AtendimentoBoutique = Texto(q, "CONTATO_BOUTIQUE") == kS; });

    // Fills the attendance's contact list and OS numbers. An empty list falls back to the
    // invoice's own contact, so the IN list below is never empty.
    BuscaContatosOS(Args.Empresa, Args.Revenda, Contato, ContatosAtendimento, NrosOSAtendimento);
    if (ContatosAtendimento.trimmed().isEmpty())
        ContatosAtendimento = contato;
    // The list goes into an IN condition: every entry must be a number.
    for (const QString &c : ContatosAtendimento.split(QLatin1Char(',')))
        ExigeNumeroSQL(c);

    ChassiOS.clear();
    NroOS = 0;
    // The chassis and OS come from the row handed to the callback, across all of the attendance's
    // contacts. A row without a chassis, or with an OS number of 0 or less, leaves both unset.
    LePrimeiraLinha(sds,
                    QStringLiteral("select OA.CHASSI,        OS.NRO_OS   from OFI_ATENDIMENTO OA"
                                   "  inner join OFI_ORDEM_SERVICO OS on OS.EMPRESA = OA.EMPRESA"
                                   "                                 and OS.REVENDA = OA.REVENDA"
                                   "                                 and OS.CONTATO = OA.CONTATO"
                                   "  where OA.EMPRESA = ")
                        + QString::number(Args.Empresa) + QStringLiteral("    and OA.REVENDA = ")
                        + QString::number(Args.Revenda) + QStringLiteral("    and OA.CONTATO in (")
                        + ContatosAtendimento + QLatin1Char(')'),
                    [this](TSQLDataSet *q) {
                        const QString chassi = Texto(q, "CHASSI");
                        const int os = Inteiro(q, "NRO_OS");
                        if (!chassi.isEmpty() && os > 0) {
                            ChassiOS = chassi;
                            NroOS = os;
                        }
                    });
    // The vehicle record is linked to this invoice and OS only once: the insert runs only when no
    // row with that chassis, invoice key and OS exists, so a repeated call adds nothing.
    if (!ChassiOS.isEmpty()) {
        const QString filtro = QStringLiteral(" where CHASSI = ") + rtl::QuotedStr(ChassiOS)
                               + QStringLiteral("   and ") + ChaveNota()
                               + QStringLiteral("   and NRO_OS = ") + QString::number(NroOS);
        if (!LePrimeiraLinha(sds, QStringLiteral("select CHASSI   from OFI_FICHA_MOVIMENTO") + filtro,
                             [](TSQLDataSet *) {}))
            ExecutaComandoEstoque(sds, QStringLiteral("Insert into OFI_FICHA_MOVIMENTO (CHASSI, EMPRESA, REVENDA, "
                                               "NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
                                               "CONTADOR, NRO_OS) values (")
                                    + rtl::QuotedStr(ChassiOS) + QStringLiteral(", ")
                                    + QString::number(Args.Empresa) + QStringLiteral(", ")
                                    + QString::number(Args.Revenda) + QStringLiteral(", ")
                                    + NumeroNotaSQL() + QStringLiteral(", ")
                                    + rtl::QuotedStr(Args.SerieNotaFiscal) + QStringLiteral(", ")
                                    + rtl::QuotedStr(Args.TipoTransacao) + QStringLiteral(", ")
                                    + QString::number(Args.Contador) + QStringLiteral(", ")
                                    + QString::number(NroOS) + QLatin1Char(')'));
    }

    // Stays empty when the contact has no CAC_CONTATO row.
    OrigemContato.clear();
    LePrimeiraLinha(sds,
                    QStringLiteral("select ORIGEM   from CAC_CONTATO")
                        + FiltroEmpresaRevenda(Args.Empresa, Args.Revenda)
                        + QStringLiteral("   and CONTATO = ") + contato,
                    [this](TSQLDataSet *q) { OrigemContato = Texto(q, "ORIGEM"); });
}

// ---------------------------------------------------------------------------
// 6. Vendors of a return
// ---------------------------------------------------------------------------
void TTransacaoNota::CopiaVendedoresDevolucao()
{
    // Only returns (subtype 'D') have vendors copied. Deleting first means the copy replaces,
    // rather than adds to, the rows of an earlier call; this also runs on the path that moves no
    // stock.
    if (Subtipo != QLatin1Char('D'))
        return;
    ExecutaComandoEstoque(Modulo.sdsTrNF03,
                   QStringLiteral("DELETE FROM FAT_NOTAS_VENDEDOR  WHERE ") + ChaveNota());
    // A deletion stops after the delete, so the invoice is left with no vendors.
    if (Args.Acao == QLatin1String("E"))
        return;
    // Copies each distinct vendor of the returned operation's invoices that have a positive
    // merchandise total, and files them under this invoice's key.
    ExecutaComandoEstoque(
        Modulo.sdsTrNF03,
        QStringLiteral("INSERT INTO FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                       "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, VENDEDOR, TIPO_VENDEDOR) "
                       "SELECT DISTINCT FNV.EMPRESA,        FNV.REVENDA,        ")
            + NumeroNotaSQL() + QStringLiteral(",        ") + rtl::QuotedStr(Args.SerieNotaFiscal)
            + QStringLiteral(",        ") + rtl::QuotedStr(Args.TipoTransacao)
            + QStringLiteral(",        ") + QString::number(Args.Contador)
            + QStringLiteral(",        FNV.VENDEDOR,        FNV.TIPO_VENDEDOR"
                             "   FROM FAT_NOTAS_VENDEDOR FNV"
                             "  INNER JOIN FAT_MOVIMENTO_CAPA FMC ON FMC.EMPRESA = FNV.EMPRESA"
                             "                                   AND FMC.REVENDA = FNV.REVENDA"
                             "                                   AND FMC.NUMERO_NOTA_FISCAL = FNV.NUMERO_NOTA_FISCAL"
                             "                                   AND FMC.SERIE_NOTA_FISCAL = FNV.SERIE_NOTA_FISCAL"
                             "                                   AND FMC.TIPO_TRANSACAO = FNV.TIPO_TRANSACAO"
                             "                                   AND FMC.CONTADOR = FNV.CONTADOR"
                             "  WHERE FMC.EMPRESA = ")
            + QString::number(Args.Empresa) + QStringLiteral("    AND FMC.REVENDA = ")
            + QString::number(Args.Revenda) + QStringLiteral("    AND FMC.FATOPERACAO = ")
            + QString::number(OperacaoDevolvida) + QStringLiteral("   AND FMC.TOT_MERCADORIA > 0"));
}

// ---------------------------------------------------------------------------
// 7. Item copy
// ---------------------------------------------------------------------------
void TTransacaoNota::LeItens()
{
    // The item query is rebuilt on each call, because its columns depend on the catalogue of the
    // caller's database.
    TSQLDataSet *sds = Modulo.sdsTrNF02;
    sds->Close();
    // The two columns are this program's own: a dealership's database may
    // lack them, and a statement that names them would fail every posting.
    ColunasEstornoPedido = ColunaNoCatalogo(*Args.Conexao, kItemNota, QStringLiteral("QTD_BAIXA_PEDIDO"))
                           && ColunaNoCatalogo(*Args.Conexao, kItemNota, QStringLiteral("QTD_LIBERADA_PEDIDA"));
    // Only a monitor note: the reversal then uses the invoice quantity instead of the order
    // quantities.
    if (!ColunasEstornoPedido)
        ModuloGeralEstoque().RegistraMonitor(
            QStringLiteral("colunas de estorno do pedido ausentes: estorno pela quantidade da nota"));
    // ATUALIZA_DEMANDA is the transaction type's (the item row has none); the
    // item's own TIPO_TRANSACAO is qualified, since both tables have one.
    // QTD_BAIXA_PEDIDO and QTD_LIBERADA_PEDIDA, when the database has them,
    // are what the row's posting moved on its order, which a reversal gives
    // back.
    sds->SetCommandText(
        QStringLiteral("select ATUALIZA_DEMANDA,        FF.ATUALIZA_DEMANDA_TRANSF,"
                       "        BASE_ICMS_RETIDO_UNITARIO_AUX,        VAL_ICMS_RETIDO_UNITARIO_AUX,"
                       "        CONFERENCIA,        EMPRESA,        REVENDA,        NUMERO_NOTA_FISCAL,"
                       "        SERIE_NOTA_FISCAL,        FAT_MOVIMENTO_ITEM.TIPO_TRANSACAO,"
                       "        CONTADOR,        ORDEM,        ITEM_ESTOQUE,        ITEM_ESTOQUE_RECEB_TRANSF,"
                       "        PEDIDO,        REVENDA_PEDIDO,        QUANTIDADE,        VAL_BASE_ICM_RETIDO,"
                       "        VAL_ICMS_RETIDO,        VAL_CUSTO_MEDIO,        VAL_CUSTO_MEDIO_SEM_ICMSRET,"
                       "        VAL_DESCONTO,        VAL_TOTAL_NOTA_ITEM,        CLIENTE_ARMAZEM,"
                       "        CODIGO_FCI,        PRC_IMPORTACAO_CI,        QTDE_CADA_FCI,        VAL_IPI,"
                       "        VALOR_ICMSRET_ARECOLHER,        VAL_FRETE_PF,        VAL_PIS,        VAL_COFINS")
        + (ColunasEstornoPedido ? QStringLiteral(",        QTD_BAIXA_PEDIDO,        QTD_LIBERADA_PEDIDA")
                                : QString())
        + QStringLiteral("   from FAT_MOVIMENTO_ITEM"
                         "   left outer join FAT_TIPO_TRANSACAO FF"
                         "     on FF.TIPO_TRANSACAO = FAT_MOVIMENTO_ITEM.TIPO_TRANSACAO"
                         "  where ")
        + ChaveNota(QString(), QStringLiteral("FAT_MOVIMENTO_ITEM.TIPO_TRANSACAO"))
        + QStringLiteral(" order by ITEM_ESTOQUE, PEDIDO"));
    sds->Open();
    // Two separate copies: cdsTrNF02 is walked by PercorreItens, and cdsTrNF02Pendentes belongs to
    // this object and is freed by Finaliza.
    CopiaItens(*Modulo.cdsTrNF02);
    cdsTrNF02Pendentes = std::make_unique<TClientDataSet>();
    CopiaItens(*cdsTrNF02Pendentes);
    // The server cursor is closed once both copies hold the rows.
    sds->Close();
}

void TTransacaoNota::CopiaItens(TClientDataSet &Destino) const
{
    // The source must be open. Destino gets the source's field structure and every row, then is
    // left on its first row.
    TSQLDataSet *origem = Modulo.sdsTrNF02;
    Destino.Close();
    Destino.FieldDefs().Clear();
    for (TField *campo : origem->Fields()) {
        const TFieldDef *def = nullptr;
        // Size and precision come from the source's field definition with the same name, when one
        // exists; otherwise the field's own size is used. No field is required.
        const int i = origem->FieldDefs().IndexOf(campo->FieldName());
        if (i >= 0)
            def = &origem->FieldDefs()[i];
        TFieldDef &novo = Destino.FieldDefs().Add(campo->FieldName(), campo->DataType(),
                                                  def ? def->Size : campo->Size(), false);
        if (def)
            novo.Precision = def->Precision;
    }
    Destino.CreateDataSet();
    // Starts from First, so the second copy works even though the first left the source at its
    // end.
    for (origem->First(); !origem->Eof(); origem->Next()) {
        Destino.Append();
        // Values are copied by field name, which matches because the structure was built from the
        // same fields.
        for (TField *campo : origem->Fields())
            Destino.FieldByName(campo->FieldName())->SetValue(campo->Value());
        Destino.Post();
    }
    Destino.First();
}

// ---------------------------------------------------------------------------
// 9. Boutique document
// ---------------------------------------------------------------------------
void TTransacaoNota::GravaCapaBoutique()
{
    // The general client module's forwarder sits above this layer: the
    // server module draws the number, inside the caller's transaction.
    TdmGeralServer &geral = ModuloGeralEstoque();
    TAplicacao &apl = SessaoEstoque();
    // The next DOCUMENTO of PEC_BOUTIQUE_CAPA for the session's company and dealership, drawn on
    // the connection of sdsConsultaLoc.
    const int numero = geral.BuscaProximoNumeroTran(
        Modulo.sdsConsultaLoc->SQLConnection(), apl.Empresa(), apl.Revenda(),
        QStringLiteral("PEC_BOUTIQUE_CAPA"), QStringLiteral("DOCUMENTO"), 1);
    // A number below 1 means none was obtained; the call stops before any header is written.
    if (numero < 1)
        throw rtl::Exception(
            QStringLiteral("Não foi possível obter o número do documento da boutique."));
    DocumentoBoutique = QString::number(numero);
    const QString contato = QString::number(Contato);
    // A cancellation writes a header of kind 'E' with the cancellation text; any other action
    // writes kind 'S' with the sale text.
    if (Args.Acao == QLatin1String("C"))
        Modulo.GravaBoutiqueCapa(QStringLiteral("CANCELAMENTO DE NOTA BOUTIQUE - CONTATO: ") + contato,
                                 Modulo.sdsConsultaLoc, DocumentoBoutique, QStringLiteral("E"));
    else
        Modulo.GravaBoutiqueCapa(QStringLiteral("VENDA DA BOUTIQUE - CONTATO: ") + contato,
                                 Modulo.sdsConsultaLoc, DocumentoBoutique, QStringLiteral("S"));
}

// ---------------------------------------------------------------------------
// 10. Item loop
// ---------------------------------------------------------------------------
void TTransacaoNota::PercorreItens()
{
    TClientDataSet *cds = Modulo.cdsTrNF02;
    // One PostaLinha per copied row, in the query's order of item and then order.
    for (cds->First(); !cds->Eof(); cds->Next())
        PostaLinha();
}

void TTransacaoNota::PostaLinha()
{
    TClientDataSet *cds = Modulo.cdsTrNF02;
    // Read before the steps: they may map the item code, never the row.
    const int item = cds->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
    // The order number is trimmed, so the values kept in PedidoAnterior have no surrounding
    // blanks.
    const QString pedido = cds->FieldByName(QStringLiteral("PEDIDO"))->AsString().trimmed();
    ValorizaItem();
    // Subtypes A, D, I, N and T run the normal posting, the transfer and repurchase step and the
    // release of reservations, in that order. The subtype steps and the residue rule run for every
    // row.
    if (QStringLiteral("ADINT").contains(Subtipo)) {
        PostaItemNormal();
        PostaTransferenciaRecompraItem();
        LiberaReservasItem();
    }
    PostaSubtiposItem();
    // Entry invoices also get the entry step for the row.
    if (Tipo == QLatin1Char('E'))
        PostaEntradaItem();
    AcertaResiduoItem();
    // Set last, so every step of this row still sees the previous row's item and order.
    ItemAnterior = item;
    PedidoAnterior = pedido;
}

// ---------------------------------------------------------------------------
// 15. End of the call
// ---------------------------------------------------------------------------
void TTransacaoNota::Finaliza()
{
    // Runs at the end of every path that reaches it: on success, when no stock moves, and from
    // Falha. sdsTrNF04 and sdsAuxA are not closed here.
    for (TDataSet *ds : std::initializer_list<TDataSet *>{
             Modulo.sdsTrNF01, Modulo.cdsTrNF02, Modulo.sdsTrNF02, Modulo.sdsTrNF03,
             Modulo.sdsAuxMensagem, Modulo.sdsAux2Mensagem})
        ds->Close();
    ItensExclusao.clear();
    ItensDemanda.clear();
    // Frees the private item copy, so it does not outlast the call.
    cdsTrNF02Pendentes.reset();
}

// ---------------------------------------------------------------------------
// The residue rule of a row
// ---------------------------------------------------------------------------
void TTransacaoNota::AcertaResiduoItem()
{
    // The residue rule runs on sdsTrNF03 for the item held in Linha, after all of the row's steps.
    movimento::AcertaResiduo(*Modulo.sdsTrNF03, Args.Empresa, Args.Revenda, Linha.ItemEstoque);
}
