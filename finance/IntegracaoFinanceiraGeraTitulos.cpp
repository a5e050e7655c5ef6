// The title generation: the invoice's payment conditions, one after the
// other, each handed by its payment type (TIPO_PAGTO) to the writer of its
// records, and the routines only the generation uses: the card fee and its
// rounding, the move of a vehicle proposal's titles to the invoice, and the
// look-ups of the advance or proposal payment that pays a condition.
#include "finance/InsercaoTitulo.h"
#include "finance/ParcelasCondicao.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/BrevikUtilsArredondamento.h"
#include "framework/UAplicacao.h"
#include "platform/data/DialetoBanco.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "server/TipoPagamento.h"

#include <QScopedValueRollback>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

// An amount as the statements compare it: "########0.00" with a point.
QString Dinheiro(double Valor) { return TInsercaoTitulo::TextoDinheiro(Valor, QStringLiteral("VALOR")); }

// Open balance of the title FT (value less payments plus returns).
QString SaldoTitulo(const QString &FT)
{
    // Matches the row X of the payment or return table to FT on all six key columns, so only that
    // one title's payments and returns are summed.
    const QString chave = QStringLiteral(".EMPRESA = ") + FT + QStringLiteral(".EMPRESA and X.REVENDA = ") + FT +
                          QStringLiteral(".REVENDA and X.TITULO = ") + FT + QStringLiteral(".TITULO and X.DUPLICATA = ") +
                          FT + QStringLiteral(".DUPLICATA and X.CLIENTE = ") + FT +
                          QStringLiteral(".CLIENTE and X.TIPO = ") + FT + QStringLiteral(".TIPO");
    // Both sums go through coalesce, so a title with no payments and no returns yields its whole
    // VAL_TITULO. For FT = "FT", the result opens "(FT.VAL_TITULO - coalesce((select
    // sum(X.VAL_PAGAMENTO)…" and callers compare it against a payment value.
    return QStringLiteral("(") + FT +
           QStringLiteral(".VAL_TITULO - coalesce((select sum(X.VAL_PAGAMENTO) from FIN_TITULO_PAGAMENTO X"
                          " where X") +
           chave +
           QStringLiteral("), 0) + coalesce((select sum(X.VAL_DEVOLUCAO) from FIN_DEVOLUCAO X where X") +
           chave + QStringLiteral("), 0))");
}

// The payments of the final negotiation of the proposal of the attendance
// in the invoice's company and dealership, with their condition (aliases PR,
// PA, CP) and the title FT that Juncao joins.
QString PagamentosProposta(int Empresa, int Revenda, int Contato, const QString &Juncao)
{
    // PA joins on NEGOCIACAO_FINAL, so payments of earlier negotiations never match. Juncao is
    // inserted after the CP join and before the where clause, and callers append further " and …"
    // filters to the returned text.
    return QStringLiteral(" from VEI_PROPOSTA PR"
                          " join VEI_PAGAMENTO PA on PA.EMPRESA = PR.EMPRESA and PA.REVENDA = PR.REVENDA"
                          " and PA.PROPOSTA = PR.PROPOSTA and PA.NEGOCIACAO = PR.NEGOCIACAO_FINAL"
                          " join FAT_CONDICAO_PAGAMENTO CP on CP.EMPRESA = PA.EMPRESA"
                          " and CP.CONDICAO = PA.CONDICAO") +
           Juncao + QStringLiteral(" where PR.EMPRESA = ") +
           rtl::IntToStr(Empresa) + QStringLiteral(" and PR.REVENDA = ") + rtl::IntToStr(Revenda) +
           QStringLiteral(" and PR.CONTATO = ") + rtl::IntToStr(Contato);
}

} // namespace

// ---- the generation ------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::GeraTitulos(int Empresa, int Revenda, int FatOperacao,
                                                const QString &BancoDados, QChar TipoIntegracao,
                                                TDBXCallback *cbPfMensagem, const QString &Tipo,
                                                const QString &TestaCaixaAberto,
                                                int AOperacaoAnterior)
{
    // Points FcbEtapa at this run's callback until GeraTitulos returns, even by exception. It is
    // then restored to whatever it held before.
    const QScopedValueRollback<TDBXCallback *> mensagens(FcbEtapa, cbPfMensagem);
    // Only the start of a run clears Erro: the loop stops on this
    // generation's own failures.
    const TEtapa etapa(*this);
    // Per-run totals start from zero here, because the writers called in the loop below add to
    // them.
    Integrou = false;
    ParcelasProcessadas = 0;
    ValorDevolucao = 0;
    // Makes sure the proposal's cheques move only once, however many 'H' conditions the invoice
    // has.
    bool chequeTransferido = false;
    // Passed by reference to every advance condition, so the amount one advance could not cover
    // reaches the next 'A'/'B' row.
    double diferencaAdiantamento = 0;
    // The withheld PIS/COFINS/CSLL run over the whole invoice, and one
    // invoice (FATURA) number serves all its receivables.
    tot_pis = 0;
    tot_cofins = 0;
    tot_csll = 0;
    // Left empty so the first receivable writer of this invoice sets the FATURA number that the
    // later ones reuse.
    sPvFatura.clear();
    // Set again for each condition in the loop below; cleared here so nothing reads a previous
    // invoice's value before that.
    bPvUltimaCondicaoReceber = false;
    try {
        // An invoice whose TIPO is neither "E" nor "S" is treated as neither entry nor exit by the
        // checks below.
        const bool entrada = TextoNota("TIPO") == QLatin1String("E");
        const bool saida = TextoNota("TIPO") == QLatin1String("S");
        // The invoice's last term or single-installment receivable condition
        // that is written takes what its earlier titles left of the invoice's
        // taxes: one the automatic return takes writes nothing.
        const bool devolucao = ExecucaoDevolucao(TipoIntegracao);
        // The first pass only finds the position of the last 'F'/'N' condition that will really be
        // written. For conditions [A, F, N, C] it ends at 2; with none it stays -1, which no
        // position matches.
        int ultimaReceber = -1;
        int posicao = 0;
        // Positions count every row, including skipped ones, so they line up with the counting in
        // the second loop.
        for (cdsCondicoesNota->First(); !cdsCondicoesNota->Eof(); cdsCondicoesNota->Next(), ++posicao) {
            const QChar t =
                RetornaTipoPagamento(cdsCondicoesNota->FieldByName(QStringLiteral("TIPO_PAGTO"))->AsString());
            if ((t == QLatin1Char('F') || t == QLatin1Char('N')) && !(devolucao && CondicaoDaDevolucaoAutomatica()))
                ultimaReceber = posicao;
        }
        // A return invoice first collects what the returned invoice's
        // change, bonus and card titles give back.
        if (devolucao) {
            // The first pass left the cursor at Eof, so the return collection starts from the
            // first condition again.
            cdsCondicoesNota->First();
            ColetaDevolucaoInicial(cbPfMensagem);
        }
        // Reset so positions match the first pass. A condition skipped by continue still advances
        // posicao in the for increment, which keeps both counts aligned.
        posicao = 0;
        // Stops at the first condition after which this run's step reports a failure; the
        // remaining conditions write nothing.
        for (cdsCondicoesNota->First(); !cdsCondicoesNota->Eof() && !etapa.Falhou();
             cdsCondicoesNota->Next(), ++posicao) {
            // Accounting integration of the written records is asked for only on a return run
            // whose condition has INT_CONTABIL_DEV = "T".
            const bool integraContabil =
                devolucao
                && cdsCondicoesNota->FieldByName(QStringLiteral("INT_CONTABIL_DEV"))->AsString().trimmed()
                       == QLatin1String("T");
            const QString tipoPagto =
                cdsCondicoesNota->FieldByName(QStringLiteral("TIPO_PAGTO"))->AsString().trimmed();
            const QChar tipo = RetornaTipoPagamento(tipoPagto);
            const int condicao = cdsCondicoesNota->FieldByName(QStringLiteral("CONDICAO"))->AsInteger();
            // The condition's amount, read before any advance adjustment that may later rewrite
            // VAL_OPERACAO_CONDICAO on this row.
            const double valor = cdsCondicoesNota->FieldByName(QStringLiteral("VAL_OPERACAO_CONDICAO"))->AsFloat();
            // Added before the automatic-return check, so on an exit invoice even a condition the
            // return takes counts toward ValorTotalNota.
            if (saida)
                ValorTotalNota += valor;
            // Each condition is asked: a client special for one condition
            // pays the others by their own installment days.
            bClienteEspecial = VerificaSeClienteEspecial(Empresa, InteiroNota("CLIENTE"), condicao);
            // Loaded for every condition, ahead of the writers; GeraTitulosPrazo reads
            // cdsCondicaoDias for its installments.
            CarregaCondicaoDias(Empresa);
            // Cleared per condition so a fee read for an earlier card or term condition never
            // reaches a writer that does not read its own.
            Taxa = 0;
            // Taken by the automatic return: no ordinary writer for it.
            if (devolucao && ColetaDevolucaoCondicao(Empresa, cbPfMensagem))
                continue;

            // True only while the current row is the last receivable position found above, and
            // never on an entry invoice. With [A, F, N, C] it holds for N alone.
            bPvUltimaCondicaoReceber = !entrada && posicao == ultimaReceber;
            // Types come from RetornaTipoPagamento; a type not listed here falls to default and
            // writes nothing.
            switch (tipo.toLatin1()) {
            case 'A':
            case 'B':
                // Both advance types share one routine; 'B' also moves the proposal's titles
                // inside it, and diferencaAdiantamento is updated there.
                GeraTitulosAdiantamento(Empresa, Revenda, FatOperacao, BancoDados, cbPfMensagem, Tipo,
                                        integraContabil, diferencaAdiantamento);
                break;
            case 'C':
            case 'D':
                // Cash and debit go straight to the cashier with 'N' and -1, and the caller's
                // TestaCaixaAberto decides the open-cashier check.
                LancaCaixa(Empresa, Revenda, FatOperacao, BancoDados, TipoIntegracao, QLatin1Char('N'),
                           cbPfMensagem, -1, integraContabil, TestaCaixaAberto);
                break;
            case 'F':
                GeraTitulosPrazo(Empresa, Revenda, FatOperacao, BancoDados, cbPfMensagem,
                                 integraContabil);
                // Only invoices that are not entries add to ValorTotalFaturado, and only for term
                // conditions.
                if (!entrada)
                    ValorTotalFaturado += valor;
                break;
            case 'N':
                // A single-installment condition writes one title, so it counts as installment 1
                // of its condition (ParcelasProcessadasCR = 1) and as one more installment of the
                // invoice.
                ++ParcelasProcessadas;
                ValorTotal = 0;
                ValorTotalPCC = 0;
                ParcelasProcessadasCR = 1;
                if (entrada)
                    GravaTituloPagar(Empresa, Revenda, FatOperacao, BancoDados, 0, cbPfMensagem,
                                     integraContabil);
                else
                    GravaTituloReceber(Empresa, Revenda, FatOperacao, BancoDados, 0, cbPfMensagem);
                break;
            case 'P':
                // The post-dated cheque counter restarts per condition before its one
                // GravaTituloCheque call.
                ParcelasProcessadasChequePre = 0;
                GravaTituloCheque(Empresa, Revenda, FatOperacao, BancoDados);
                break;
            case 'Q':
            case 'T':
                // AOperacaoAnterior decides inside GeraTitulosCartao whether titles of an earlier
                // operation are moved or new card titles are computed.
                GeraTitulosCartao(Empresa, Revenda, FatOperacao, BancoDados, cbPfMensagem,
                                  AOperacaoAnterior);
                break;
            case 'H':
                // The proposal's cheques move with the first cheque condition.
                if (!chequeTransferido) {
                    chequeTransferido = true;
                    // The flag is set before the move, so even a failed move is not retried by a
                    // later 'H'.
                    GeraTitulosProposta(Empresa, Revenda, FatOperacao, tipo, cbPfMensagem);
                }
                break;
            case 'R':
                // Unlike cheques, card proposal titles are moved for every 'R' condition.
                GeraTitulosProposta(Empresa, Revenda, FatOperacao, tipo, cbPfMensagem);
                break;
            case 'V':
                // Customer credit is used only on entry invoices; on other invoices 'V' writes
                // nothing.
                if (entrada)
                    UtilizaCreditoCliente(Empresa, Revenda, BancoDados);
                break;
            // Unknown payment types are skipped silently.
            default:
                break;
            }
        }
    } catch (...) {
        // Any exception ends the whole loop; the remaining conditions are not written, and the
        // error is recorded under this routine's name.
        MarcaErroExcecao(QStringLiteral("GeraTitulos"));
    }
    // Cleared on both the normal and the exception path, since the catch above does not rethrow.
    bPvUltimaCondicaoReceber = false;
}

// 'F': one receivable (exit) or payable (entry) title per installment day.
void TdmIntegracaoFinanceiraServer::GeraTitulosPrazo(int Empresa, int Revenda, int FatOperacao,
                                                     const QString &BancoDados,
                                                     TDBXCallback *cbPfMensagem,
                                                     bool IntegraContabil)
{
    // Read only to name the condition in the error message.
    const int condicao = cdsCondicoesNota->FieldByName(QStringLiteral("CONDICAO"))->AsInteger();
    if (cdsCondicaoDias->IsEmpty()) {
        // A term condition without days would write nothing and pass as paid.
        MarcaErro();
        EnviaMensagem(cbPfMensagem, QStringLiteral("mtError#$#Condição de pagamento [") + rtl::IntToStr(condicao) +
                                        QStringLiteral("] sem dias de parcelamento: títulos não gerados."));
        return;
    }
    // ParcelasProcessadasCR restarts for each term condition, while ParcelasProcessadas keeps
    // counting across the whole invoice.
    ValorTotal = 0;
    ValorTotalPCC = 0;
    ParcelasProcessadasCR = 0;
    const bool entrada = TextoNota("TIPO") == QLatin1String("E");
    if (!entrada) {
        // Exit invoices take the bank's TAXA_ADMINISTRADORA_TR. A null BANCO, or no FIN_BANCO row
        // for it, leaves the fee at 0; entry invoices never read it.
        Taxa = 0;
        TField *banco = cdsCondicoesNota->FieldByName(QStringLiteral("BANCO"));
        if (!banco->IsNull()) {
            TConsultaAberta b(sdsTaxaAdministradora,
                              QStringLiteral("select TAXA_ADMINISTRADORA_TR from FIN_BANCO where EMPRESA = ") +
                                  rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                                  QStringLiteral(" and BANCO = ") + rtl::IntToStr(banco->AsInteger()));
            if (!b.Vazia())
                Taxa = b.Valor("TAXA_ADMINISTRADORA_TR");
        }
    }
    // Every installment's amount settled before the first is written: an
    // amount too small for them writes none.
    std::optional<std::vector<double>> parcelas = ParcelasCondicao(entrada, cbPfMensagem);
    // An empty result means the amounts were refused; ParcelasCondicao is relied on for any
    // message, and no title is written.
    if (!parcelas)
        return;
    // ValoresParcelas holds these amounts only while the loop runs and is restored on return.
    const QScopedValueRollback<std::vector<double>> valores(ValoresParcelas, std::move(*parcelas));
    // Past the installment limit every further one would be refused too: one
    // refusal (and its message) is enough.
    for (cdsCondicaoDias->First(); !cdsCondicaoDias->Eof() && ParcelasProcessadas <= kLimiteParcelas;
         cdsCondicaoDias->Next()) {
        // ParcelasProcessadasCR is the 1-based installment index of this condition that each
        // writer sees. The limit test uses the invoice-wide count before incrementing, so once
        // that count has passed kLimiteParcelas no further installment is attempted.
        ++ParcelasProcessadas;
        ++ParcelasProcessadasCR;
        if (entrada)
            GravaTituloPagar(Empresa, Revenda, FatOperacao, BancoDados, 0, cbPfMensagem, IntegraContabil);
        else
            GravaTituloReceber(Empresa, Revenda, FatOperacao, BancoDados, 0, cbPfMensagem);
    }
}

// 'H' and 'R': the proposal's cheque or card titles moved to the invoice,
// and the gatehouse release of the one that pays this condition.
void TdmIntegracaoFinanceiraServer::GeraTitulosProposta(int Empresa, int Revenda, int FatOperacao,
                                                        QChar TipoPagto, TDBXCallback *cbPfMensagem)
{
    const int contato = InteiroNota("CONTATO");
    // The titles move first; the gatehouse record below is written only if a matching proposal
    // payment is then found.
    TransfereTitulosProposta(Empresa, Revenda, contato, InteiroNota("OPERACAO"),
                             InteiroNota("NUMERO_NOTA_FISCAL"), TipoPagto, cbPfMensagem);
    const bool cheque = TipoPagto == QLatin1Char('H');
    // 1 asks for cheque payments and 2 for card. With no match, nothing is written for the
    // gatehouse.
    if (!LocalizaPagamentoProposta(Empresa, Revenda, cheque ? 1 : 2, contato))
        return;
    // The amount comes from the invoice condition, while DUPLICATA, CLIENTE and TITULO come from
    // the proposal payment that LocalizaPagamentoProposta just loaded into cdsFormaPagamento.
    GravaPortaria(Empresa, Revenda, 0,
                  cdsCondicoesNota->FieldByName(QStringLiteral("VAL_OPERACAO_CONDICAO"))->AsFloat(),
                  QStringLiteral("N"), cheque ? QStringLiteral("CH") : QStringLiteral("CT"),
                  QStringLiteral("null"),
                  cdsFormaPagamento->FieldByName(QStringLiteral("DUPLICATA"))->AsString().trimmed(),
                  InteiroNota("DEPARTAMENTO"),
                  cdsFormaPagamento->FieldByName(QStringLiteral("CLIENTE"))->AsInteger(), FatOperacao,
                  cdsFormaPagamento->FieldByName(QStringLiteral("TITULO"))->AsFloat());
}

// ---- advances ('A', 'B') ----------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::GeraTitulosAdiantamento(int Empresa, int Revenda, int FatOperacao,
                                                            const QString &BancoDados,
                                                            TDBXCallback *cbPfMensagem,
                                                            const QString &Tipo, bool IntegraContabil,
                                                            double &DiferencaAdiantamento)
{
    // Every campo read goes to the current row of cdsCondicoesNota, including values this routine
    // itself rewrites below.
    const auto campo = [this](const char *nome) {
        return cdsCondicoesNota->FieldByName(QString::fromLatin1(nome));
    };
    const QChar tipoPagto = RetornaTipoPagamento(campo("TIPO_PAGTO")->AsString());
    const int contato = InteiroNota("CONTATO");
    const int condicao = campo("CONDICAO")->AsInteger();
    const double valor = campo("VAL_OPERACAO_CONDICAO")->AsFloat();

    // 1. A negative amount: the invoice owes the client a new advance.
    if (valor < 0) {
        // Start empty; these are the titulo and duplicata handed to the gatehouse record after
        // GravaTituloAdiantamento.
        double titulo = 0;
        QString duplicata;
        GravaTituloAdiantamento(Empresa, Revenda, FatOperacao, BancoDados, titulo, duplicata,
                                QLatin1Char('P'), cbPfMensagem, IntegraContabil, 0);
        // A leasing client found for the contact pays; a result of 0 falls back to the invoice's
        // client.
        int pagador = BuscaClienteLeasing(Empresa, Revenda, contato);
        if (pagador == 0)
            pagador = InteiroNota("CLIENTE");
        GravaPortaria(Empresa, Revenda, 0, valor, QStringLiteral("N"), QStringLiteral("AD"),
                      QStringLiteral("null"), duplicata, InteiroNota("DEPARTAMENTO"), pagador,
                      FatOperacao, titulo);
    } else if (tipoPagto == QLatin1Char('B')) {
        // Only a non-negative 'B' condition moves the proposal's titles. Both branches then
        // continue to the advance lookup below.
        TransfereTitulosProposta(Empresa, Revenda, contato, InteiroNota("OPERACAO"),
                                 InteiroNota("NUMERO_NOTA_FISCAL"), tipoPagto, cbPfMensagem);
    }

    // 2./3. The advance that pays the condition.
    const bool simples = Tipo.trimmed().isEmpty()
                         && campo("REINTEGRACAO_SEPARADA")->AsString().trimmed() != QLatin1String("S");
    // Lookup by CONTADOR as the days when Tipo is blank and REINTEGRACAO_SEPARADA is not "S". No
    // advance found means nothing is paid or released.
    if (simples) {
        if (!LocalizaAdiantamento(Empresa, Revenda, contato, condicao, campo("CONTADOR")->AsInteger(),
                                  cbPfMensagem))
            return;
    } else {
        // A numeric IDENTIFICACAO gives the days: "30" gives 30. Text that is not a number, such
        // as "AB", sets numero false and CONTADOR is used instead.
        bool numero = false;
        int dias = campo("IDENTIFICACAO")->AsString().trimmed().toInt(&numero);
        if (!numero)
            dias = campo("CONTADOR")->AsInteger();
        if (!LocalizaAdiantamento(Empresa, Revenda, contato, condicao, dias, cbPfMensagem))
            return;
        // The carry-over and balance split below run only when the invoice has services
        // (TOT_SERVICOS > 0).
        if (cdsInformacaoNota->FieldByName(QStringLiteral("TOT_SERVICOS"))->AsFloat() > 0) {
            const int revendaTitulo =
                cdsFormaPagamento->FieldByName(QStringLiteral("REVENDA_TITULO"))->AsInteger();
            // What the previous advance could not cover goes to this row only.
            if (DiferencaAdiantamento > 0) {
                cdsCondicoesNota->Edit();
                campo("VAL_OPERACAO_CONDICAO")->SetAsFloat(campo("VAL_OPERACAO_CONDICAO")->AsFloat() +
                                                           DiferencaAdiantamento);
                cdsCondicoesNota->Post();
                DiferencaAdiantamento = 0;
            }
            // The balance of the advance just located, which the possibly increased condition
            // amount is compared against.
            const double saldo =
                retornaSaldoAd(Empresa, Revenda, InteiroNota("OPERACAO"), revendaTitulo, 0, 0);
            const double montante = campo("VAL_OPERACAO_CONDICAO")->AsFloat();
            // The 0.001 tolerance keeps float noise from counting as a shortfall. For example,
            // with an amount of 500 and a balance of 300, 200 is carried and this row is cut to
            // 300 when a next advance exists.
            if (montante - saldo > 0.001) {
                if (VerificaProxAdiantamento(Empresa, Revenda, InteiroNota("OPERACAO"), revendaTitulo,
                                             0, 0, saldo)) {
                    // Stored through TruncaValor(2, …) and then subtracted, so the row keeps
                    // exactly what the carry leaves; the next 'A'/'B' row adds the carry back.
                    DiferencaAdiantamento = TruncaValor(2, montante - saldo);
                    cdsCondicoesNota->Edit();
                    campo("VAL_OPERACAO_CONDICAO")->SetAsFloat(montante - DiferencaAdiantamento);
                    cdsCondicoesNota->Post();
                } else {
                    // With no next advance the shortfall is only logged and marked as an error;
                    // the payment below still runs with the full amount.
                    RegistraLogIntegracao(QStringLiteral("GeraTitulosAdiantamento: "),
                                          QStringLiteral("adiantamento sem saldo para a condição ") +
                                              rtl::IntToStr(condicao));
                    MarcaErro();
                }
            }
        }
    }

    // 4. Pay it, and release it at the gatehouse.
    const int revendaTitulo = cdsFormaPagamento->FieldByName(QStringLiteral("REVENDA_TITULO"))->AsInteger();
    // Pays with the condition's current amount, after any carry-in or cut above.
    BaixaAdiantamento(Empresa, Revenda, InteiroNota("OPERACAO"), BancoDados, cbPfMensagem, revendaTitulo,
                      condicao, IntegraContabil);
    // The released amount is the same adjusted one that was paid; the title keys are those of the
    // located advance.
    GravaPortaria(Empresa, Revenda, revendaTitulo, campo("VAL_OPERACAO_CONDICAO")->AsFloat(),
                  QStringLiteral("N"), QStringLiteral("AD"), QStringLiteral("null"),
                  cdsFormaPagamento->FieldByName(QStringLiteral("DUPLICATA"))->AsString().trimmed(),
                  InteiroNota("DEPARTAMENTO"),
                  cdsFormaPagamento->FieldByName(QStringLiteral("CLIENTE"))->AsInteger(), FatOperacao,
                  cdsFormaPagamento->FieldByName(QStringLiteral("TITULO"))->AsFloat());
}

// ---- cards ('Q', 'T') ---------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::GeraTitulosCartao(int Empresa, int Revenda, int FatOperacao,
                                                      const QString &BancoDados,
                                                      TDBXCallback *cbPfMensagem,
                                                      int AOperacaoAnterior)
{
    // Keeps messages from this routine's steps on the caller's callback while it runs, restoring
    // the previous one on return.
    const QScopedValueRollback<TDBXCallback *> mensagens(FcbEtapa, cbPfMensagem);
    // A positive earlier operation means its card titles are re-pointed to this invoice. Both
    // branches still go on to compute and write the card installments below.
    if (AOperacaoAnterior > 0) {
        // The card titles of an earlier operation become this invoice's.
        QString texto = QStringLiteral("LANCAMENTO REF. PEDIDO(S) : ");
        // One contact per row of cdsInformacaoNota. Contacts 12 and 15 with operation 900 give
        // "LANCAMENTO REF. PEDIDO(S) : 12 15 OPERACAO FIN: 900".
        for (cdsInformacaoNota->First(); !cdsInformacaoNota->Eof(); cdsInformacaoNota->Next())
            texto += rtl::IntToStr(InteiroNota("CONTATO")) + QLatin1Char(' ');
        // The loop left cdsInformacaoNota at Eof; it is rewound before OPERACAO is read for the
        // text and the statement.
        cdsInformacaoNota->First();
        texto += QStringLiteral("OPERACAO FIN: ") + rtl::IntToStr(InteiroNota("OPERACAO"));
        if (MontaTextoVeiculo(Empresa, Revenda, FatOperacao))
            texto += sPvVeiculo;
        // Titles are searched in the session's company and dealership when Aplicacao exists;
        // otherwise the arguments are used.
        const int empresaSessao = Aplicacao ? Aplicacao->Empresa() : Empresa;
        const int revendaSessao = Aplicacao ? Aplicacao->Revenda() : Revenda;
        // Clears OPERACAO_ANT, so titles matched once are not matched again by a later run with
        // the same earlier operation. HISTORICO gets the text through the dialect's line-break
        // form.
        const QString comando =
            QStringLiteral("UPDATE FIN_TITULO SET OPERACAO = ") + rtl::IntToStr(InteiroNota("OPERACAO")) +
            QStringLiteral(",     OPERACAO_ANT = NULL,     HISTORICO = ") +
            DialetoBanco(BancoDados).ColunaComQuebraLinha(QStringLiteral("HISTORICO")) +
            rtl::QuotedStr(texto) + QStringLiteral(" WHERE EMPRESA = ") + rtl::IntToStr(empresaSessao) +
            QStringLiteral("  AND REVENDA = ") + rtl::IntToStr(revendaSessao) +
            QStringLiteral("  AND OPERACAO_ANT = ") + rtl::IntToStr(AOperacaoAnterior);
        // Guarded like every statement: a failed move fails the run.
        try {
            // Closed before its command is replaced, because sdsAux is shared with other
            // statements.
            sdsAux->Close();
            sdsAux->SetCommandText(comando);
            sdsAux->ExecSQL();
        } catch (...) {
            MarcaErroExcecao(QStringLiteral("GeraTitulosCartao: ") + comando);
        }
    } else {
        // Fee, days and fixed due day start from defaults each time, so a null BANCO or no
        // FIN_BANCO row leaves a 0 fee, 30 days and no fixed day.
        TField *banco = cdsCondicoesNota->FieldByName(QStringLiteral("BANCO"));
        Taxa = 0;
        // The default of 30 days stays unless the bank row gives a non-null NUMERO_DIAS_CARTAO.
        NumeroDiasCartao = 30;
        // No bank, no fixed due day: never the previous card condition's.
        sPvVencFixo.clear();
        if (!banco->IsNull()) {
            TConsultaAberta b(sdsTaxaAdministradora,
                              QStringLiteral("select TAXA_ADMINISTRADORA, NUMERO_DIAS_CARTAO, VENCIMENTO_FIXO"
                                             " from FIN_BANCO where EMPRESA = ") +
                                  rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                                  QStringLiteral(" and BANCO = ") + rtl::IntToStr(banco->AsInteger()));
            if (!b.Vazia()) {
                Taxa = b.Valor("TAXA_ADMINISTRADORA");
                // A null column keeps the default 30 instead of reading it as 0.
                if (!b.Campo("NUMERO_DIAS_CARTAO")->IsNull())
                    NumeroDiasCartao = b.Campo("NUMERO_DIAS_CARTAO")->AsInteger();
                // Taken as the bank row gives it, possibly empty.
                sPvVencFixo = b.Texto("VENCIMENTO_FIXO");
            }
        }
    }
    // Per-condition card counters and totals start from zero before the installments are written.
    ParcelasProcessadasCartao = 0;
    NumeroTituloCT = 0;
    ValorTotal = 0;
    ValorTotalPCC = 0;
    // A missing or non-positive NUMERO_PARCELAS_CARTAO counts as a single installment.
    ParcelasCartao = cdsCondicoesNota->FieldByName(QStringLiteral("NUMERO_PARCELAS_CARTAO"))->AsInteger();
    if (ParcelasCartao <= 0)
        ParcelasCartao = 1;
    // One title per installment, numbered in DUPLICATA's three characters.
    if (ParcelasCartao > kLimiteParcelas) {
        // Over the limit, the condition is refused as a whole and no card title is written.
        MarcaErro();
        EnviaMensagem(cbPfMensagem, QStringLiteral("mtError#$#") + OrigemCondicao() + QStringLiteral(": ") +
                                        rtl::IntToStr(ParcelasCartao) + QStringLiteral(" parcelas de cartão passam de ") +
                                        rtl::IntToStr(kLimiteParcelas) +
                                        QStringLiteral(", o limite de parcelas de um título. Títulos não gerados."));
        return;
    }
    // Must run before the splits below, because it fills dPvValorParcela, dPvParcelaTaxaAdm, their
    // adjustments and iPvParcelaResto from the current condition.
    CalculaTaxaCartao();
    // The bank's rounding, unless it leaves an installment at zero or below
    // (ParcelasCondicao.h); a fee share may be zero, never negative. A total
    // fee below zero (a negative rate) is the bank's and stays as it gives it.
    const std::vector<double> regra =
        integracao::ParcelasIguais(ParcelasCartao, dPvValorParcela, dPvAjusteValorTitulo, iPvParcelaResto);
    // Amounts below kParcelaMinima make the split fail, and nothing is written.
    const std::optional<std::vector<double>> parcelas =
        integracao::ReparteParcelas(regra, 0, integracao::kParcelaMinima);
    // The refusal reports the sum of the bank-rule installments together with the installment
    // count.
    if (!parcelas) {
        RecusaParcelas(std::accumulate(regra.begin(), regra.end(), 0.0), ParcelasCartao, cbPfMensagem);
        return;
    }
    // Fee shares use the same installment that takes the remainder as the amounts do, so both line
    // up per installment.
    const std::vector<double> taxas =
        integracao::ParcelasIguais(ParcelasCartao, dPvParcelaTaxaAdm, dPvAjusteTaxaAdm, iPvParcelaResto);
    const QScopedValueRollback<std::vector<double>> valores(ValoresParcelasCartao, *parcelas);
    // With a minimum of 0, a failed split keeps the bank's own shares (value_or), as for a
    // negative total fee.
    const QScopedValueRollback<std::vector<double>> taxasParcelas(
        TaxasParcelasCartao, integracao::ReparteParcelas(taxas, 0, 0).value_or(taxas));
    // Each title is written with ParcelasProcessadasCartao set to its 1-based index, from 1 up to
    // ParcelasCartao.
    while (ParcelasProcessadasCartao != ParcelasCartao) {
        ++ParcelasProcessadasCartao;
        GravaTituloCartao(Empresa, Revenda, FatOperacao, BancoDados);
    }
}

// Fills the card members that GeraTitulosCartao splits: total fee, fee per installment, amount per
// installment, their rounding adjustments and which installment takes them.
void TdmIntegracaoFinanceiraServer::CalculaTaxaCartao()
{
    const auto campo = [this](const char *nome) {
        return cdsCondicoesNota->FieldByName(QString::fromLatin1(nome));
    };
    // Defaults used when BANCO is null, FIN_BANCO has no row, or TIPO_ARREDONDAMENTO is empty:
    // type "P", remainder on the first installment.
    QString tipo = QStringLiteral("P");
    // Stays true without a bank row; with a row, only "S" keeps it.
    bool primeira = true;
    if (!campo("BANCO")->IsNull()) {
        TConsultaAberta b(sdsTaxaAdministradora,
                          QStringLiteral("select AREDONDAR_NA_PRIMEIRA_PARCELA, TIPO_ARREDONDAMENTO"
                                         " from FIN_BANCO where EMPRESA = ") +
                              rtl::IntToStr(campo("EMPRESA")->AsInteger()) + QStringLiteral(" and REVENDA = ") +
                              rtl::IntToStr(campo("REVENDA")->AsInteger()) + QStringLiteral(" and BANCO = ") +
                              rtl::IntToStr(campo("BANCO")->AsInteger()));
        if (!b.Vazia()) {
            if (!b.Texto("TIPO_ARREDONDAMENTO").isEmpty())
                tipo = b.Texto("TIPO_ARREDONDAMENTO");
            primeira = b.Texto("AREDONDAR_NA_PRIMEIRA_PARCELA") == QLatin1String("S");
        }
    }
    // The remainder goes on installment 1 or on the last one; with 4 installments and no
    // first-installment rounding it is installment 4.
    iPvParcelaResto = primeira ? 1 : ParcelasCartao;
    const double valor = campo("VAL_OPERACAO_CONDICAO")->AsFloat();
    // Uses Taxa as left by GeraTitulosCartao for this condition, so it must be set before this
    // call.
    dPvTotalTaxaAdm = CalculaPercentual(tipo, valor, Taxa);
    // "S" keeps the fee out of the installments, so they sum to the whole amount. Otherwise the
    // fee is subtracted: 1000 with a fee of 30 spreads 970.
    const double deducao =
        campo("DESCONTAR_TAXA_ADMIN_PAGTO")->AsString().trimmed() == QLatin1String("S") ? 0 : dPvTotalTaxaAdm;
    // The fee's per-installment share and its adjustment are computed with the same rounding type
    // and count as the amounts.
    dPvParcelaTaxaAdm = CalculaParcela(ParcelasCartao, tipo, dPvTotalTaxaAdm);
    dPvAjusteTaxaAdm = CalculaDiferencaParcelas(ParcelasCartao, tipo, dPvTotalTaxaAdm, dPvParcelaTaxaAdm);
    // Installment amount and its adjustment use the amount net of the deduction above.
    dPvValorParcela = CalculaParcela(ParcelasCartao, tipo, valor - deducao);
    dPvAjusteValorTitulo = CalculaDiferencaParcelas(ParcelasCartao, tipo, valor - deducao, dPvValorParcela);
}

// ---- the vehicle proposal's titles ------------------------------------------------------

void TdmIntegracaoFinanceiraServer::TransfereTitulosProposta(int Empresa, int Revenda, int Contato,
                                                             int Operacao, int NumeroNota,
                                                             QChar TipoPagto,
                                                             TDBXCallback *cbPfMensagem)
{
    // Rows are copied out first because MoveLancamentosProposta reuses sdsAuxiliarA, which would
    // disturb this query's cursor.
    struct TTituloProposta
    {
        QString Titulo, Duplicata, Tipo, Status, Historico;
        int Cliente = 0;
        int OperacaoAntiga = 0;
    };
    // Reads the current invoice condition, whose payment number, amount and description select the
    // proposal payments.
    const auto campo = [this](const char *nome) {
        return cdsCondicoesNota->FieldByName(QString::fromLatin1(nome));
    };
    // Marker appended to each moved title's history and entries; MoveLancamentosProposta tests it
    // trimmed to avoid marking twice.
    const QString marcaNota = QStringLiteral(" nf: ") + rtl::IntToStr(NumeroNota);
    try {
        // A null NUMERO_PAGAMENTO is sent as -1 rather than as an empty SQL value.
        const QString numeroPagamento = campo("NUMERO_PAGAMENTO")->IsNull()
                                            ? QStringLiteral("-1")
                                            : rtl::IntToStr(campo("NUMERO_PAGAMENTO")->AsInteger());
        // Collected inside the inner scope so that the query's cursor is released before any
        // update runs.
        std::vector<TTituloProposta> titulos;
        {
            // Matches payments of the final negotiation by number, condition, amount, description
            // and payment type, joined to their FIN_TITULO rows.
            TConsultaAberta c(
                sdsAuxiliarA,
                QStringLiteral("select FT.TITULO, FT.DUPLICATA, FT.CLIENTE, FT.TIPO, FT.STATUS, FT.OPERACAO,"
                               " FT.HISTORICO") +
                    PagamentosProposta(Empresa, Revenda, Contato,
                                       QStringLiteral(" join FIN_TITULO FT on FT.EMPRESA = PA.EMPRESA"
                                                      " and FT.REVENDA = PA.REVENDA and FT.TITULO = PA.TITULO"
                                                      " and FT.DUPLICATA = PA.DUPLICATA"
                                                      " and FT.CLIENTE = PA.CLIENTE and FT.TIPO = PA.TIPO")) +
                    QStringLiteral(" and PA.NUMERO_PAGAMENTO = ") + numeroPagamento +
                    QStringLiteral(" and PA.CONDICAO = ") + rtl::IntToStr(campo("CONDICAO")->AsInteger()) +
                    QStringLiteral(" and PA.VAL_PAGAMENTO = ") + Dinheiro(campo("VAL_OPERACAO_CONDICAO")->AsFloat()) +
                    QStringLiteral(" and PA.DES_PAGAMENTO = ") +
                    rtl::QuotedStr(campo("DES_PAGAMENTO")->AsString().trimmed()) +
                    QStringLiteral(" and CP.TIPO_PAGTO = ") + rtl::QuotedStr(QString(TipoPagto)));
            // Loops over sdsAuxiliarA directly while reading the same rows through c.
            for (sdsAuxiliarA->First(); !sdsAuxiliarA->Eof(); sdsAuxiliarA->Next()) {
                TTituloProposta t;
                // Formatted with no decimals because it is placed unquoted in the update's where
                // clause.
                t.Titulo = QString::number(c.Campo("TITULO")->AsFloat(), 'f', 0);
                t.Duplicata = c.Campo("DUPLICATA")->AsString().trimmed();
                t.Cliente = c.Campo("CLIENTE")->AsInteger();
                t.Tipo = c.Texto("TIPO");
                t.Status = c.Texto("STATUS");
                // The old operation is kept so its accounting entries can follow the title.
                t.OperacaoAntiga = c.Campo("OPERACAO")->AsInteger();
                // A null history takes the markers as an empty one would.
                t.Historico = c.Campo("HISTORICO")->AsString();
                titulos.push_back(t);
            }
        }
        // Each title is updated and then has its entries moved, in that order.
        for (const TTituloProposta &t : titulos) {
            // An advance with status "PT" flags an error and sends the message, yet its update
            // below still runs.
            if (TipoPagto == QLatin1Char('B') && t.Tipo == QLatin1String("AD")
                && t.Status == QLatin1String("PT")) {
                MarcaErro();
                EnviaMensagem(cbPfMensagem,
                              QStringLiteral("mtError#$#[Erro 2605] A proposta possui adiantamento de contas a "
                                             "receber com pagamentos.\r\nÉ preciso estornar os pagamentos "
                                             "antes de emitir a nota fiscal."));
            }
            // Each call goes through ExecutaProtegido; the history keeps its old text followed by
            // " nf: N Nova Operacao: M".
            ExecutaProtegido(QStringLiteral("update FIN_TITULO set OPERACAO = ") + rtl::IntToStr(Operacao) +
                             QStringLiteral(", HISTORICO = ") +
                             rtl::QuotedStr(t.Historico + marcaNota + QStringLiteral(" Nova Operacao: ") +
                                            rtl::IntToStr(Operacao)) +
                             QStringLiteral(" where EMPRESA = ") + rtl::IntToStr(Empresa) +
                             QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) + QStringLiteral(" and TITULO = ") +
                             t.Titulo + QStringLiteral(" and CLIENTE = ") + rtl::IntToStr(t.Cliente) +
                             QStringLiteral(" and DUPLICATA = ") + rtl::QuotedStr(t.Duplicata) +
                             QStringLiteral(" and TIPO = ") + rtl::QuotedStr(t.Tipo));
            // Runs once per title, so several titles from one old operation ask for the same
            // entries again; the marker check skips those already moved.
            MoveLancamentosProposta(Empresa, Revenda, t.OperacaoAntiga, Operacao, marcaNota);
        }
    } catch (...) {
        // Any exception while reading or updating stops the remaining titles and is recorded under
        // this routine's name.
        MarcaErroExcecao(QStringLiteral("TransfereTitulosProposta"));
    }
}

// The accounting entries of a proposal title's old operation follow it, each
// marked once with the invoice number.
void TdmIntegracaoFinanceiraServer::MoveLancamentosProposta(int Empresa, int Revenda,
                                                            int OperacaoAntiga, int Operacao,
                                                            const QString &MarcaNota)
{
    // Trimmed for the test only. An entry whose complement already holds "nf: 123" is skipped; the
    // others get the untrimmed " nf: 123" appended.
    const QString marca = MarcaNota.trimmed();
    for (const TLancamentoContabil &l :
         LeLancamentosContabeis(sdsAuxiliarA, Empresa,
                                QStringLiteral(" and REVENDA_OPERACAO = ") + rtl::IntToStr(Revenda) +
                                    QStringLiteral(" and OPERACAO = ") + rtl::IntToStr(OperacaoAntiga)))
        if (!l.Complemento.contains(marca))
            MoveLancamentoContabil(Empresa, l, Operacao, l.Complemento + MarcaNota);
}

// ---- the advance or proposal payment of a condition ---------------------------------------

bool TdmIntegracaoFinanceiraServer::CopiaFormaPagamento(const QString &Comando)
{
    // Closed before the new command is set, since every lookup reuses sdsFormaPagamento.
    sdsFormaPagamento->Close();
    sdsFormaPagamento->SetCommandText(Comando);
    // Callers read TITULO, DUPLICATA, CLIENTE and, where selected, REVENDA_TITULO from the copy in
    // cdsFormaPagamento.
    CopiaParaClientDataSet(sdsFormaPagamento, cdsFormaPagamento);
    // Any row counts as found; several matching rows still give true.
    return !cdsFormaPagamento->IsEmpty();
}

// The workshop order form's advance, for an invoice of a workshop order.
bool TdmIntegracaoFinanceiraServer::BuscaPagamentoOS(int Empresa, int Revenda, int Contato,
                                                     int Condicao, int NroDias)
{
    // Without a TIPO_OS the invoice has no order form to search, and false is returned without a
    // query.
    const QString tipoOS = TextoNota("TIPO_OS");
    if (tipoOS.isEmpty())
        return false;
    // Formatted as the statements compare money, so the FO.VALOR match is an exact text-to-number
    // comparison.
    const QString valor =
        Dinheiro(cdsCondicoesNota->FieldByName(QStringLiteral("VAL_OPERACAO_CONDICAO"))->AsFloat());
    // Only advance ('AD') titles of origin 'G' in status EM or PP, for this condition, day count
    // and amount, are accepted.
    QString sql =
        QStringLiteral("select FO.TITULO, FO.DUPLICATA, FO.REVENDA_TITULO, FO.CLIENTE_TITULO as CLIENTE"
                       " from OFI_FORMA_PAGAMENTO_OS FO"
                       " join FIN_TITULO FT on FT.EMPRESA = FO.EMPRESA"
                       " and FT.REVENDA = coalesce(FO.REVENDA_TITULO, FO.REVENDA) and FT.TITULO = FO.TITULO"
                       " and FT.DUPLICATA = FO.DUPLICATA and FT.CLIENTE = FO.CLIENTE_TITULO and FT.TIPO = 'AD'"
                       " where FO.EMPRESA = ") +
        rtl::IntToStr(Empresa) + QStringLiteral(" and FO.REVENDA = ") + rtl::IntToStr(Revenda) +
        QStringLiteral(" and FO.TIPO_SERVICO_OS = ") + rtl::QuotedStr(tipoOS) +
        QStringLiteral(" and FO.CONDICAO = ") + rtl::IntToStr(Condicao) + QStringLiteral(" and FO.NRO_DIAS = ") + rtl::IntToStr(NroDias) +
        QStringLiteral(" and FO.ORIGEM = 'G' and FO.VALOR = ") + valor +
        QStringLiteral(" and FT.STATUS in ('EM', 'PP')");
    // Type "F" matches the title's client to the invoice's; any other type requires an order of
    // the contact.
    if (tipoOS == QLatin1String("F"))
        sql += QStringLiteral(" and FO.CLIENTE_TITULO = ") + rtl::IntToStr(InteiroNota("CLIENTE"));
    else
        sql += QStringLiteral(" and exists (select 1 from OFI_ORDEM_SERVICO OS where OS.EMPRESA = FO.EMPRESA"
                              " and OS.REVENDA = FO.REVENDA and OS.NRO_OS = FO.NRO_OS and OS.CONTATO = ") +
               rtl::IntToStr(Contato) + QLatin1Char(')');
    // Loads cdsFormaPagamento whether or not a row is found; the result says which.
    return CopiaFormaPagamento(sql);
}

// Tries five sources in order and stops at the first that yields a row, leaving that payment in
// cdsFormaPagamento; the proposal step can flag an error even when it finds one.
bool TdmIntegracaoFinanceiraServer::LocalizaAdiantamento(int Empresa, int Revenda, int Contato,
                                                         int Condicao, int NroDias,
                                                         TDBXCallback *cbPfMensagem)
{
    // The same formatted amount is matched in each source's value column.
    const QString valor =
        Dinheiro(cdsCondicoesNota->FieldByName(QStringLiteral("VAL_OPERACAO_CONDICAO"))->AsFloat());
    const QString empresa = rtl::IntToStr(Empresa), revenda = rtl::IntToStr(Revenda), contato = rtl::IntToStr(Contato), condicao = rtl::IntToStr(Condicao);
    // The attendance's contact and billing client (aliases CC, OA) of FP.
    const QString atendimento =
        QStringLiteral(" left join OFI_ATENDIMENTO OA on OA.EMPRESA = FP.EMPRESA and OA.REVENDA = FP.REVENDA"
                       " and OA.CONTATO = FP.CONTATO"
                       " left join CAC_CONTATO CC on CC.EMPRESA = FP.EMPRESA and CC.REVENDA = FP.REVENDA"
                       " and CC.CONTATO = FP.CONTATO");
    // Billing client when positive, otherwise the contact's client; step 2 uses this only when
    // CLIENTE_TITULO is not positive.
    const QString clienteAtendimento =
        QStringLiteral("case when OA.CLIENTE_FATURAMENTO > 0 then OA.CLIENTE_FATURAMENTO else CC.CLIENTE end");

    // 1. The workshop order form.
    if (BuscaPagamentoOS(Empresa, Revenda, Contato, Condicao, NroDias))
        return true;

    // 2. The attendance's payment.
    if (CopiaFormaPagamento(
            QStringLiteral("select FP.TITULO, FP.DUPLICATA, FP.REVENDA_TITULO,"
                           " case when FP.CLIENTE_TITULO > 0 then FP.CLIENTE_TITULO else ") +
            clienteAtendimento + QStringLiteral(" end as CLIENTE from OFI_FORMA_PAGAMENTO FP") + atendimento +
            QStringLiteral(" where FP.EMPRESA = ") + empresa + QStringLiteral(" and FP.REVENDA = ") + revenda +
            QStringLiteral(" and FP.CONTATO = ") + contato + QStringLiteral(" and FP.CONDICAO = ") + condicao +
            QStringLiteral(" and FP.CONTADOR = 1 and FP.NRO_DIAS = ") + rtl::IntToStr(NroDias)))
        return true;

    // 3. The vehicle proposal's advance; one whose balance falls short of the
    // payment is refused, found or not.
    {
        // A null payment number becomes -1 in the filter below.
        TField *numero = cdsCondicoesNota->FieldByName(QStringLiteral("NUMERO_PAGAMENTO"));
        const QString filtro = PagamentosProposta(Empresa, Revenda, Contato,
                                                  QStringLiteral(" join FIN_TITULO FT on FT.EMPRESA = PA.EMPRESA"
                                                                 " and FT.REVENDA = coalesce(PA.REVENDA_TITULO,"
                                                                 " PA.REVENDA) and FT.TITULO = PA.TITULO"
                                                                 " and FT.DUPLICATA = PA.DUPLICATA"
                                                                 " and FT.CLIENTE = PA.CLIENTE and FT.TIPO = 'AD'")) +
                               QStringLiteral(" and CP.TIPO_PAGTO in ('A', 'B') and PA.NUMERO_PAGAMENTO = ") +
                               (numero->IsNull() ? QStringLiteral("-1") : rtl::IntToStr(numero->AsInteger())) +
                               QStringLiteral(" and PA.VAL_PAGAMENTO = ") + valor;
        // Only a proposal advance whose open balance covers the payment counts as found.
        const bool achou = CopiaFormaPagamento(
            QStringLiteral("select PA.TITULO, PA.DUPLICATA, coalesce(PA.REVENDA_TITULO, PA.REVENDA) as"
                           " REVENDA_TITULO, PA.CLIENTE") +
            filtro + QStringLiteral(" and ") + SaldoTitulo(QStringLiteral("FT")) +
            QStringLiteral(" >= PA.VAL_PAGAMENTO"));
        // Counted separately, so a short advance is reported even when another row was found.
        bool curto = false;
        {
            // Uses the same filter with the balance test reversed.
            TConsultaAberta c(sdsAuxiliarA, QStringLiteral("select count(*) as QTDE") + filtro +
                                                QStringLiteral(" and ") + SaldoTitulo(QStringLiteral("FT")) +
                                                QStringLiteral(" < PA.VAL_PAGAMENTO"));
            curto = c.Campo("QTDE")->AsInteger() > 0;
        }
        // A short advance marks an error and sends the message, whatever achou holds.
        if (curto) {
            MarcaErro();
            EnviaMensagem(cbPfMensagem, QStringLiteral("mtError#$#[Erro 2639] Adiantamento possui saldo menor "
                                                       "que o valor do pagamento."));
        }
        // When nothing is found, the search goes on to step 4.
        if (achou)
            return true;
    }

    // 4. The order form again, then the attendance's payment by order form.
    if (BuscaPagamentoOS(Empresa, Revenda, Contato, Condicao, NroDias))
        return true;
    // Reaches the order form through the contact's NRO_OS with NRO_DIAS = 1, requiring an
    // advance-type condition and enough balance.
    if (CopiaFormaPagamento(
            QStringLiteral("select FO.TITULO, FO.DUPLICATA, FO.REVENDA_TITULO, FO.CLIENTE_TITULO as CLIENTE"
                           " from OFI_FORMA_PAGAMENTO FP"
                           " join CAC_CONTATO CC on CC.EMPRESA = FP.EMPRESA and CC.REVENDA = FP.REVENDA"
                           " and CC.CONTATO = FP.CONTATO"
                           " join OFI_FORMA_PAGAMENTO_OS FO on FO.EMPRESA = FP.EMPRESA and FO.REVENDA = FP.REVENDA"
                           " and FO.NRO_OS = CC.NRO_OS and FO.CONDICAO = FP.CONDICAO and FO.NRO_DIAS = FP.NRO_DIAS"
                           " join FAT_CONDICAO_PAGAMENTO CP on CP.EMPRESA = FP.EMPRESA and CP.CONDICAO = FP.CONDICAO"
                           " join FIN_TITULO FT on FT.EMPRESA = FO.EMPRESA"
                           " and FT.REVENDA = coalesce(FO.REVENDA_TITULO, FO.REVENDA) and FT.TITULO = FO.TITULO"
                           " and FT.DUPLICATA = FO.DUPLICATA and FT.CLIENTE = FO.CLIENTE_TITULO and FT.TIPO = 'AD'"
                           " where FP.EMPRESA = ") +
            empresa + QStringLiteral(" and FP.REVENDA = ") + revenda + QStringLiteral(" and FP.CONTATO = ") + contato +
            QStringLiteral(" and FP.CONDICAO = ") + condicao + QStringLiteral(" and FP.NRO_DIAS = 1 and FP.VALOR = ") +
            valor + QStringLiteral(" and CP.TIPO_PAGTO in ('A', 'B') and ") + SaldoTitulo(QStringLiteral("FT")) +
            QStringLiteral(" >= FP.VALOR")))
        return true;

    // 5. The attendance's payment by its advance title.
    return CopiaFormaPagamento(
        QStringLiteral("select FP.TITULO, FP.DUPLICATA, FP.REVENDA_TITULO, ") + clienteAtendimento +
        QStringLiteral(" as CLIENTE from OFI_FORMA_PAGAMENTO FP") + atendimento +
        QStringLiteral(" join FIN_TITULO FT on FT.EMPRESA = FP.EMPRESA and FT.REVENDA = FP.REVENDA"
                       " and FT.TITULO = FP.TITULO and FT.DUPLICATA = FP.DUPLICATA and FT.CLIENTE = CC.CLIENTE"
                       " and FT.TIPO = 'AD'"
                       " where FP.EMPRESA = ") +
        empresa + QStringLiteral(" and FP.REVENDA = ") + revenda + QStringLiteral(" and FP.CONTATO = ") + contato +
        QStringLiteral(" and FP.CONDICAO = ") + condicao + QStringLiteral(" and FP.VALOR = ") + valor);
}

// Loads the proposal payment of the condition's amount for cheques (Tipo 1) or cards (any other
// Tipo) whose title still has enough balance.
bool TdmIntegracaoFinanceiraServer::LocalizaPagamentoProposta(int Empresa, int Revenda, int Tipo,
                                                              int Contato)
{
    // Only 1 selects cheques; 2 or any other value selects cards.
    const bool cheque = Tipo == 1;
    const QString tipoPagto = cheque ? QStringLiteral("'H'") : QStringLiteral("'R'");
    const QString tipoTitulo = cheque ? QStringLiteral("'CH'") : QStringLiteral("'CT'");
    const QString valor =
        Dinheiro(cdsCondicoesNota->FieldByName(QStringLiteral("VAL_OPERACAO_CONDICAO"))->AsFloat());
    // The amount must match exactly, and the title's open balance must cover it.
    return CopiaFormaPagamento(
        QStringLiteral("select PA.TITULO, PA.DUPLICATA, PA.CLIENTE") +
        PagamentosProposta(Empresa, Revenda, Contato,
                           QStringLiteral(" join FIN_TITULO FT on FT.EMPRESA = PA.EMPRESA and FT.REVENDA = PA.REVENDA"
                                          " and FT.TITULO = PA.TITULO and FT.DUPLICATA = PA.DUPLICATA"
                                          " and FT.CLIENTE = PA.CLIENTE and FT.TIPO = ") +
                               tipoTitulo) +
        QStringLiteral(" and CP.TIPO_PAGTO = ") + tipoPagto + QStringLiteral(" and PA.VAL_PAGAMENTO = ") + valor +
        QStringLiteral(" and ") + SaldoTitulo(QStringLiteral("FT")) + QStringLiteral(" >= PA.VAL_PAGAMENTO"));
}
