// The cancellation of an invoice's financial integration (mode "C" of
// IntegraFinanceiro): the titles the invoice's operation launched, each
// undone by its kind (cash postings reversed, proposal cheques and cards
// moved to a new operation, cheques and payables deleted with what hangs on
// them, receivables and advances cancelled or, when they were generated
// against earlier titles, that origin amount given back to the client by
// DevolveValorOrigem), then the advance payments that paid the invoice's
// advance conditions reversed. A title with payments
// stops the cancellation: the caller rolls everything back.
#include "finance/ChaveTitulo.h"
#include "finance/InsercaoTitulo.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/BrevikUtilsDatas.h"
#include "platform/data/DBErrors.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "finance/ApoioIntegracao.h"

#include <QScopedValueRollback>
#include <QSet>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

using integracao::TextoCampo;

// The columns of a launched title, in their order; GRUPO and TRANSACAO once.
const QString kColunasLancados = QStringLiteral(
    "select FT.TIPO, FT.VAL_TITULO, FT.PAGAR_RECEBER, FT.STATUS, FT.TITULO, FT.DUPLICATA, FT.CLIENTE,"
    " FC.NOME, FT.GRUPO, FT.TRANSACAO, FT.EMPRESA, FT.REVENDA, FT.OPERACAO, FT.TIPO_COBRANCA, FT.CAIXA,"
    " FT.BANCO, FT.DEPARTAMENTO, FT.USUARIO, FT.ORIGEM, FT.DTA_VENCIMENTO, FT.HISTORICO,"
    " cast('0' as varchar(20)) as NRO_CHEQUE, FT.NUMERO_CHEQUE, FT.ORIGEM_FORMULA_CUSTEIO,"
    " FT.EXCLUI_TITULO_NA_DEVOLUCAO, coalesce(CP.DEVOLUCAO_AUTOMATICA, 'S') as DEVOLUCAO_AUTOMATICA,"
    " FT.PROPOSTA, coalesce(FC.COMO_ABATER_TITULOS_DEVOLUCAO, 'C') as COMO_ABATER_TITULOS_DEVOLUCAO,"
    " FT.CONTATO_SERVIU_BASE_PCC"
    " from FIN_TITULO FT"
    " join FAT_CLIENTE FC on FC.CLIENTE = FT.CLIENTE"
    " left join FAT_CONDICAO_PAGAMENTO CP on CP.EMPRESA = FT.EMPRESA and CP.CONDICAO = FT.CONDICAO");

} // namespace

// The key of the current launched title, as every statement here writes it.
QString TdmIntegracaoFinanceiraServer::ChaveTituloLancado(int Empresa, int Revenda, const QString &Prefixo,
                                                          const QString &Sufixo) const
{
    // Builds the key from whichever record of cdsTitulosLancados is current, so every caller must
    // position that cursor first. The title number is read as a float, and Prefixo and Sufixo go
    // to CondicaoTitulo unchanged. ExcluiTitulo passes "_HISTORICO" and "_PGTO" for its history
    // and payment-link statements.
    TClientDataSet *t = cdsTitulosLancados;
    return CondicaoTitulo(Empresa, Revenda, t->FieldByName(QStringLiteral("TITULO"))->AsFloat(),
                          TextoCampo(t, "DUPLICATA"), t->FieldByName(QStringLiteral("CLIENTE"))->AsInteger(),
                          TextoCampo(t, "TIPO"), Prefixo, Sufixo);
}

void TdmIntegracaoFinanceiraServer::CancelaIntegracao(int Empresa, int Revenda, int FatOperacao,
                                                      const QString &BancoDados, QChar TipoIntegracao,
                                                      rtl::TDateTime DataProcessamento,
                                                      TDBXCallback *cbPfMensagem, int pUsuario)
{
    // FcbEtapa points at this run's callback until the method leaves by any path, return or
    // exception, and then gets its previous value back. EstornaAdiantamentosNota sends its failure
    // message through FcbEtapa, so it must run inside this scope.
    const QScopedValueRollback<TDBXCallback *> mensagens(FcbEtapa, cbPfMensagem);
    // Only the start of the run clears Erro: a failure of an earlier step
    // (the vehicle advances) leaves nothing to treat here.
    if (Erro)
        return;
    // FSemGuarda starts false for each run. The catch below reads and clears it with
    // std::exchange, so only a flag raised during this run makes the exception go on to the
    // caller, and no raised flag carries into a later run.
    FSemGuarda = false;
    try {
        {
            // Read once per run, because CancelaTitulo consults bPvPCCRegimeCaixa for every title.
            // A missing dealership row counts as not cash regime. The block closes the query
            // before the loop reuses sdsAuxiliar.
            TConsultaAberta r(sdsAuxiliar,
                              QStringLiteral("select PCC_REGIME_CAIXA from GER_REVENDA where EMPRESA = ") +
                                  rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda));
            bPvPCCRegimeCaixa = !r.Vazia() && r.Texto("PCC_REGIME_CAIXA") == QLatin1String("S");
        }
        // A return invoice takes its own path: neither the title loop nor the advance reversal
        // below runs for it.
        if (TextoNota("SUBTIPO_TRANSACAO") == QLatin1String("D")) {
            CancelaNotaDevolucao(Empresa, Revenda, FatOperacao, BancoDados, TipoIntegracao, DataProcessamento,
                                 cbPfMensagem, pUsuario);
            return;
        }
        // Titles go first, and the advance payments are reversed only when no title step set Erro.
        // A blocked or failed title cancellation therefore leaves the advances as they are.
        CancelaTitulosLancados(Empresa, Revenda, FatOperacao, BancoDados, TipoIntegracao, DataProcessamento,
                               cbPfMensagem, pUsuario);
        if (!Erro)
            EstornaAdiantamentosNota(Empresa, Revenda, InteiroNota("OPERACAO"), BancoDados);
    } catch (...) {
        // The origin delete and the alert of the automatic return are not
        // guarded: their failure is the caller's, who rolls back.
        if (std::exchange(FSemGuarda, false))
            throw;
        // Any other exception becomes an error flag marked with this method's name, so the caller
        // sees it through Erro, not as a throw.
        MarcaErroExcecao(QStringLiteral("CancelaIntegracao"));
    }
}

// The title loop. It walks the list taken when it starts, whatever a step
// does to the shared dataset, and stops at the next title once Erro is set.
void TdmIntegracaoFinanceiraServer::CancelaTitulosLancados(int Empresa, int Revenda, int FatOperacao,
                                                           const QString &BancoDados, QChar TipoIntegracao,
                                                           rtl::TDateTime DataProcessamento,
                                                           TDBXCallback *cbPfMensagem, int pUsuario)
{
    // The invoice's operation, read once: it selects the titles and is passed to
    // VinculaPagamentoProposta for each receivable.
    const int operacaoNota = InteiroNota("OPERACAO");
    // Titulo -1 loads every title of the operation, and the empty Modo means the payment-row
    // fallback in CarregaTitulosLancados never applies here. When no title is found there is
    // nothing to undo, and the method returns without marking an error.
    if (!CarregaTitulosLancados(Empresa, Revenda, operacaoNota, -1, QString(), QString(), QString()))
        return;
    // The count is taken from the list as loaded, before any step reloads the shared dataset. The
    // loop moves by 1-based SetRecNo up to this count.
    const int titulos = cdsTitulosLancados->RecordCount();
    // The whole list is checked before any title is touched. On false, Erro is already set and the
    // message sent, so nothing has changed yet.
    if (!TitulosCancelaveis(Empresa, Revenda, cbPfMensagem))
        return;
    // Each title operation gives its origin amount back at most once, even when several of its
    // titles qualify. Titles whose key is in FTitulosDevolvidos are skipped below; the set is
    // cleared here so that nothing from an earlier run counts.
    QSet<int> operacoesDevolvidas;
    FTitulosDevolvidos.clear();
    // Erro is checked before each title, so a failing step stops the loop at the next title, not
    // in the middle of one.
    for (int i = 1; i <= titulos && !Erro; ++i) {
        cdsTitulosLancados->SetRecNo(i);
        const QString tipo = TextoCampo(cdsTitulosLancados, "TIPO");
        // The number as plain integer text, e.g. 1234.0 becomes "1234", so it can be compared with
        // a condition's NUMERO_CHEQUE.
        const QString titulo = QString::number(cdsTitulosLancados->FieldByName(QStringLiteral("TITULO"))->AsFloat(),
                                               'f', 0);
        // Reads the first character of TIPO_PAGTO on whatever condition is current. That is why
        // each branch positions cdsCondicoesNota with LocalizaCondicao before the checks below use
        // it.
        const auto tipoPagto = [this] { return TextoCampo(cdsCondicoesNota, "TIPO_PAGTO").left(1); };
        // A cheque looks first for the condition that carries its own number, then for any "H"
        // condition. If neither exists, the condition left current by the previous title decides
        // the branch below.
        if (tipo == QLatin1String("CH")) {
            if (!LocalizaCondicao([&] { return TextoCampo(cdsCondicoesNota, "NUMERO_CHEQUE") == titulo; }))
                LocalizaCondicao([&] { return tipoPagto() == QLatin1String("H"); });
        } else if (tipo == QLatin1String("CT")) {
            // A card title whose history mentions a new operation is matched to an "R" condition.
            // Any other card title is matched to "T", then to "Q".
            if (TextoCampo(cdsTitulosLancados, "HISTORICO").contains(QLatin1String("Nova Operacao")))
                LocalizaCondicao([&] { return tipoPagto() == QLatin1String("R"); });
            else if (!LocalizaCondicao([&] { return tipoPagto() == QLatin1String("T"); }))
                LocalizaCondicao([&] { return tipoPagto() == QLatin1String("Q"); });
        } else if (tipo == QLatin1String("CX")) {
            // The condition row that wrote the posting, else a cash condition
            // of the posting's own box; another condition would reverse it
            // on a wrong or empty box.
            const QString caixa = TextoCampo(cdsTitulosLancados, "CAIXA");
            // Both stay empty when the title row is not found; the first, exact search then fails
            // on its isEmpty check and the looser searches decide.
            QString condicao, contador;
            {
                // kColunasLancados does not carry the condition or its counter, so they are read
                // from the title row itself.
                TConsultaAberta p(sdsAuxiliar,
                                  QStringLiteral("select CONDICAO, CONTADOR_OPERACAO_CONDICAO from FIN_TITULO where ") +
                                      ChaveTituloLancado(Empresa, Revenda));
                if (!p.Vazia()) {
                    condicao = p.Texto("CONDICAO");
                    contador = p.Texto("CONTADOR_OPERACAO_CONDICAO");
                }
            }
            // "D" and "C" payment types count as cash conditions.
            const auto dinheiro = [&] { return tipoPagto() == QLatin1String("D") || tipoPagto() == QLatin1String("C"); };
            const auto daCaixa = [&] { return dinheiro() && TextoCampo(cdsCondicoesNota, "CAIXA") == caixa; };
            // Three searches, from narrowest to widest: the exact writing condition on the
            // posting's box, any cash condition on that box, then any cash condition. When all
            // three fail, the current condition stays.
            if (!LocalizaCondicao([&] {
                    return daCaixa() && !condicao.isEmpty() && TextoCampo(cdsCondicoesNota, "CONDICAO") == condicao
                           && TextoCampo(cdsCondicoesNota, "CONTADOR") == contador;
                })
                && !LocalizaCondicao(daCaixa))
                LocalizaCondicao(dinheiro);
            // LancaCaixa runs against the condition now current in cdsCondicoesNota, which is why
            // the searches above come before it.
            LancaCaixa(Empresa, Revenda, FatOperacao, BancoDados, TipoIntegracao, QLatin1Char('N'), cbPfMensagem,
                       -1, false, QString());
            // A return invoice's cash reversed: its offsetting stays.
            Integrou = true;
            // Cash postings skip the returned-title check, the delete or cancel, and the proposal
            // link below.
            continue;
        }
        // Returned in full by this cancellation's return: it stays "DE".
        if (FTitulosDevolvidos.contains(ChaveTituloLancado(Empresa, Revenda)))
            continue;
        // A cheque matched to an "H" condition, or a card matched to an "R" condition, is moved to
        // a new operation instead of being deleted. This relies on the condition positioned by the
        // searches above.
        if ((tipo == QLatin1String("CH") && tipoPagto() == QLatin1String("H"))
            || (tipo == QLatin1String("CT") && tipoPagto() == QLatin1String("R"))) {
            RelancaCheque(Empresa, Revenda, BancoDados, pUsuario, DataProcessamento, cbPfMensagem);
            continue;
        }
        // Cheques without an "H" condition, and payables, are deleted together with everything
        // keyed to them.
        if (tipo == QLatin1String("CH") || tipo == QLatin1String("CP")) {
            ExcluiTitulo(Empresa, Revenda, BancoDados);
            continue;
        }
        // The origins are summed per title operation within this invoice. SomaTitulosOrigem never
        // returns a negative value.
        const int operacaoTitulo = cdsTitulosLancados->FieldByName(QStringLiteral("OPERACAO"))->AsInteger();
        const double origens = SomaTitulosOrigem(Empresa, Revenda, FatOperacao, operacaoTitulo);
        // Example: a title of 1000 with origins of 400 gives 400 back through DevolveValorOrigem.
        // A title of 300 with origins of 400, no origins at all, or a second title of an operation
        // already given back is cancelled instead.
        if (origens > 0 && cdsTitulosLancados->FieldByName(QStringLiteral("VAL_TITULO"))->AsFloat() > origens
            && !operacoesDevolvidas.contains(operacaoTitulo)) {
            operacoesDevolvidas.insert(operacaoTitulo);
            // These members are set before DevolveValorOrigem runs: the amount is the origin sum,
            // and the date and number are those of the invoice being cancelled.
            ValorDevolucao = origens;
            DataDevolucao = cdsInformacaoNota->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime();
            // The invoice number is stored as a float and truncated to int here.
            NotaDevolucao = static_cast<int>(
                cdsInformacaoNota->FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL"))->AsFloat());
            // The return reloads the shared list: the loop's own comes back,
            // on the title that started it.
            const DataPacket lista = cdsTitulosLancados->Data();
            // The list is restored and the cursor put back on row i, so the following iterations
            // and the "CR" check below read the same titles and the same row as before the return.
            DevolveValorOrigem(Empresa, Revenda, FatOperacao, BancoDados, TipoIntegracao, cbPfMensagem);
            cdsTitulosLancados->SetData(lista);
            cdsTitulosLancados->SetRecNo(i);
        } else {
            // Uses the invoice's contact, whose cash-regime marks CancelaTitulo clears when the
            // dealership uses that regime.
            CancelaTitulo(Empresa, Revenda, BancoDados, pUsuario, InteiroNota("CONTATO"));
        }
        // Reached after either the return or the cancellation. A receivable is re-read from the
        // restored row and linked through VinculaPagamentoProposta with mode 'C', the condition
        // currently positioned and the title's due date, value and number.
        if (TextoCampo(cdsTitulosLancados, "TIPO") == QLatin1String("CR"))
            VinculaPagamentoProposta(
                Empresa, Revenda, cbPfMensagem, QLatin1Char('C'),
                cdsTitulosLancados->FieldByName(QStringLiteral("DTA_VENCIMENTO"))->AsDateTime(),
                cdsTitulosLancados->FieldByName(QStringLiteral("VAL_TITULO"))->AsFloat(), BancoDados,
                QStringLiteral("CR"), TextoCampo(cdsTitulosLancados, "DUPLICATA"),
                cdsCondicoesNota->FieldByName(QStringLiteral("CONDICAO"))->AsInteger(),
                cdsTitulosLancados->FieldByName(QStringLiteral("CLIENTE"))->AsInteger(),
                cdsTitulosLancados->FieldByName(QStringLiteral("TITULO"))->AsFloat(), operacaoNota,
                InteiroNota("CONTATO"));
    }
}

// The first condition that answers true becomes current; none: the current
// condition stays.
bool TdmIntegracaoFinanceiraServer::LocalizaCondicao(const std::function<bool()> &Aceita)
{
    // The current record is remembered so that a failed search leaves the caller where it was. A
    // successful search leaves the cursor on the matching row.
    const int atual = cdsCondicoesNota->RecNo();
    for (cdsCondicoesNota->First(); !cdsCondicoesNota->Eof(); cdsCondicoesNota->Next())
        if (Aceita())
            return true;
    // RecNo is not positive when the dataset had no current record; in that case nothing is
    // restored.
    if (atual > 0)
        cdsCondicoesNota->SetRecNo(atual);
    return false;
}

bool TdmIntegracaoFinanceiraServer::CarregaTitulosLancados(int Empresa, int Revenda, int Operacao, int Titulo,
                                                           const QString &Duplicata, const QString &Tipo,
                                                           const QString &Modo)
{
    // Operacao selects the launched titles. When Titulo is not -1, the title number, installment
    // and type narrow the result to one title.
    QString onde = QStringLiteral(" where FT.EMPRESA = ") + rtl::IntToStr(Empresa) + QStringLiteral(" and FT.REVENDA = ") +
                   rtl::IntToStr(Revenda) + QStringLiteral(" and FT.OPERACAO = ") + rtl::IntToStr(Operacao);
    if (Titulo != -1)
        onde += QStringLiteral(" and FT.TITULO = ") + rtl::IntToStr(Titulo) + QStringLiteral(" and FT.DUPLICATA = ") +
                rtl::QuotedStr(Duplicata) + QStringLiteral(" and FT.TIPO = ") + rtl::QuotedStr(Tipo);
    // The order is by column position: TIPO, TITULO, DUPLICATA. The payment-row select below keeps
    // those three columns in the same positions, so the same order holds for both.
    const QString ordem = QStringLiteral(" order by 1, 5, 6");
    // The command text is changed only on a closed dataset; CopiaParaClientDataSet then fills
    // cdsTitulosLancados from it.
    sdsTitulosLancados->Close();
    sdsTitulosLancados->SetCommandText(kColunasLancados + onde + ordem);
    CopiaParaClientDataSet(sdsTitulosLancados, cdsTitulosLancados);
    bool achou = !cdsTitulosLancados->IsEmpty();
    // DEVOLUCAO_AUTOMATICA is read from the condition that is current at the time of the call, and
    // only when the conditions dataset is open.
    TField *devolucao = cdsCondicoesNota->Active() ? cdsCondicoesNota->FindField(QStringLiteral("DEVOLUCAO_AUTOMATICA"))
                                                   : nullptr;
    // The fallback applies only when no title was found, the mode is "D" and that condition allows
    // automatic return. Literal columns keep the field names of kColunasLancados, so callers read
    // the rows the same way, with STATUS 'EM' and PAGAR_RECEBER 'P'.
    if (!achou && Modo == QLatin1String("D") && devolucao && devolucao->AsString().trimmed() == QLatin1String("S")) {
        // The payments of the operation stand in for its titles; what a
        // payment row does not hold comes from the title it paid.
        sdsTitulosLancados->SetCommandText(
            QStringLiteral(
                "select TP.TIPO, TP.VAL_PAGAMENTO as VAL_TITULO, cast('P' as char(1)) as PAGAR_RECEBER,"
                " cast('EM' as varchar(2)) as STATUS, TP.TITULO, TP.DUPLICATA, TP.CLIENTE, FC.NOME, FT.GRUPO,"
                " FT.TRANSACAO, TP.EMPRESA, TP.REVENDA, TP.OPERACAO, FT.TIPO_COBRANCA, FT.CAIXA, FT.BANCO,"
                " FT.DEPARTAMENTO, FT.USUARIO, FT.ORIGEM, TP.DTA_PAGAMENTO as DTA_VENCIMENTO,"
                " cast(' ' as varchar(200)) as HISTORICO, cast('0' as varchar(20)) as NRO_CHEQUE,"
                " cast('0' as varchar(60)) as NUMERO_CHEQUE, cast('' as char(1)) as ORIGEM_FORMULA_CUSTEIO,"
                " cast('N' as char(1)) as EXCLUI_TITULO_NA_DEVOLUCAO, cast('S' as char(1)) as DEVOLUCAO_AUTOMATICA,"
                " cast(0 as integer) as PROPOSTA,"
                " coalesce(FC.COMO_ABATER_TITULOS_DEVOLUCAO, 'C') as COMO_ABATER_TITULOS_DEVOLUCAO,"
                " FT.CONTATO_SERVIU_BASE_PCC"
                " from FIN_TITULO_PAGAMENTO TP"
                " join FAT_CLIENTE FC on FC.CLIENTE = TP.CLIENTE"
                " left join FIN_TITULO FT on FT.EMPRESA = TP.EMPRESA and FT.REVENDA = TP.REVENDA"
                " and FT.TITULO = TP.TITULO and FT.DUPLICATA = TP.DUPLICATA and FT.CLIENTE = TP.CLIENTE"
                " and FT.TIPO = TP.TIPO"
                " where TP.EMPRESA = ") +
            rtl::IntToStr(Empresa) + QStringLiteral(" and TP.REVENDA = ") + rtl::IntToStr(Revenda) + QStringLiteral(" and TP.OPERACAO = ") +
            rtl::IntToStr(Operacao) + ordem);
        // The payment rows replace the empty title list in cdsTitulosLancados.
        CopiaParaClientDataSet(sdsTitulosLancados, cdsTitulosLancados);
        achou = !cdsTitulosLancados->IsEmpty();
    }
    // Runs on whichever list was loaded, before the cursor is placed on the first row.
    SubstituiAdiantamentosUsados();
    cdsTitulosLancados->First();
    // Reports whether either query found rows; the substitution does not change the count.
    return achou;
}

// An advance used up, not by payment on account, stands for the receivable
// of the same vehicle proposal when there is one (copied by field name).
void TdmIntegracaoFinanceiraServer::SubstituiAdiantamentosUsados(bool ExigeCobranca)
{
    TClientDataSet *t = cdsTitulosLancados;
    for (t->First(); !t->Eof(); t->Next()) {
        // Only advances with status "PT" are replaced. With ExigeCobranca set, advances whose
        // TIPO_COBRANCA is "P" are also skipped.
        if (TextoCampo(t, "TIPO") != QLatin1String("AD") || TextoCampo(t, "STATUS") != QLatin1String("PT")
            || (ExigeCobranca && TextoCampo(t, "TIPO_COBRANCA") == QLatin1String("P")))
            continue;
        // A null proposal matches only a receivable whose proposal is null as well.
        TField *proposta = t->FieldByName(QStringLiteral("PROPOSTA"));
        const QString condicaoProposta =
            proposta->IsNull() ? QStringLiteral(" and FT.PROPOSTA is null")
                               : QStringLiteral(" and FT.PROPOSTA = ") + rtl::IntToStr(proposta->AsInteger());
        // The search is for the receivable with the advance's number, installment, client and
        // proposal. It uses sdsAuxiliarA, so the row loop over cdsTitulosLancados is not
        // disturbed.
        sdsAuxiliarA->Close();
        sdsAuxiliarA->SetCommandText(
            kColunasLancados + QStringLiteral(" where FT.EMPRESA = ") +
            rtl::IntToStr(t->FieldByName(QStringLiteral("EMPRESA"))->AsInteger()) + QStringLiteral(" and FT.REVENDA = ") +
            rtl::IntToStr(t->FieldByName(QStringLiteral("REVENDA"))->AsInteger()) + condicaoProposta +
            QStringLiteral(" and FT.TITULO = ") +
            QString::number(t->FieldByName(QStringLiteral("TITULO"))->AsFloat(), 'f', 0) +
            QStringLiteral(" and FT.DUPLICATA = ") + rtl::QuotedStr(TextoCampo(t, "DUPLICATA")) +
            QStringLiteral(" and FT.CLIENTE = ") + rtl::IntToStr(t->FieldByName(QStringLiteral("CLIENTE"))->AsInteger()) +
            QStringLiteral(" and FT.TIPO = 'CR'"));
        sdsAuxiliarA->Open();
        if (!sdsAuxiliarA->IsEmpty()) {
            // Every field of the row that the query also returns is overwritten. Since the query
            // uses kColunasLancados, the row then reads as the receivable, type "CR" included,
            // while keeping its place in the list.
            t->Edit();
            for (int i = 0; i < t->FieldCount(); ++i) {
                TField *destino = t->Fields()[i];
                if (TField *origem = sdsAuxiliarA->FindField(destino->FieldName()))
                    destino->SetValue(origem->Value());
            }
            t->Post();
        }
        sdsAuxiliarA->Close();
    }
}

bool TdmIntegracaoFinanceiraServer::TituloTemPagamento(int Empresa, int Revenda, double *Pagamentos)
{
    // Sums all payments recorded under the current launched title's key.
    TConsultaAberta c(sdsAuxiliar, QStringLiteral("select sum(VAL_PAGAMENTO) as PAGAMENTOS from FIN_TITULO_PAGAMENTO"
                                                  " where ") +
                                       ChaveTituloLancado(Empresa, Revenda));
    // When no row is returned or the sum is null, there are no payments.
    const double soma = c.Vazia() || c.Campo("PAGAMENTOS")->IsNull() ? 0 : c.Valor("PAGAMENTOS");
    // Pagamentos is optional; TitulosCancelaveis uses it to print the amount.
    if (Pagamentos)
        *Pagamentos = soma;
    // Any sum that is not zero in cents is a payment (0.50 included).
    return std::llround(soma * 100) != 0;
}

// Every launched title is looked at before any is changed: one with payments
// (any sum not zero in cents, 0.50 included) or with returns a return
// invoice offset against it stops the cancellation, and the message names
// the invoice, the title and the cause. A title cancelled before keeps its
// old returns as history: they stop nothing. Cash postings are reversed,
// never stopped.
bool TdmIntegracaoFinanceiraServer::TitulosCancelaveis(int Empresa, int Revenda, TDBXCallback *cbPfMensagem)
{
    TClientDataSet *t = cdsTitulosLancados;
    const int titulos = t->RecordCount();
    // The loop walks by record number and leaves the cursor on the last title it examined. The
    // caller repositions it with SetRecNo before using it.
    for (int i = 1; i <= titulos; ++i) {
        t->SetRecNo(i);
        if (TextoCampo(t, "TIPO") == QLatin1String("CX"))
            continue;
        // The label reads, for instance, "CR 1234-01 do cliente 55", and is used in the message.
        const QString titulo = TextoCampo(t, "TIPO") + QLatin1Char(' ') +
                               QString::number(t->FieldByName(QStringLiteral("TITULO"))->AsFloat(), 'f', 0) +
                               QLatin1Char('-') + TextoCampo(t, "DUPLICATA") + QStringLiteral(" do cliente ") +
                               rtl::IntToStr(t->FieldByName(QStringLiteral("CLIENTE"))->AsInteger());
        QString causa;
        double pagamentos = 0;
        // Payments are checked first, so a title that has both payments and returns is reported
        // for its payments.
        if (TituloTemPagamento(Empresa, Revenda, &pagamentos)) {
            causa = QStringLiteral("o título ") + titulo + QStringLiteral(" já tem pagamentos (") +
                    rtl::FormatFloat(QStringLiteral("###,##0.00"), pagamentos) +
                    QStringLiteral("): estorne os pagamentos antes de cancelar a nota.");
        } else if (TextoCampo(t, "STATUS") != QLatin1String("CA")) {
            const QString devolucao = DevolucaoDoTituloLancado(Empresa, Revenda);
            if (!devolucao.isEmpty())
                causa = QStringLiteral("o título ") + titulo + QStringLiteral(" tem devolução ") + devolucao +
                        QStringLiteral(": cancele antes a nota fiscal de devolução.");
        }
        if (causa.isEmpty())
            continue;
        // Only the first blocking title is reported: the error is marked and the method returns at
        // once.
        MarcaErro();
        EnviaMensagem(cbPfMensagem, QStringLiteral("mtError#$#Nota fiscal ") +
                                        QString::number(cdsInformacaoNota->FieldByName(
                                                            QStringLiteral("NUMERO_NOTA_FISCAL"))->AsFloat(),
                                                        'f', 0) +
                                        QStringLiteral(": cancelamento da integração financeira não efetuado, ") +
                                        causa);
        return false;
    }
    return true;
}

// The returns on the current launched title ("(150,00) da nota fiscal de
// devolução 4321" when the return invoice of the first is found), or empty
// when none adds up to a cent.
QString TdmIntegracaoFinanceiraServer::DevolucaoDoTituloLancado(int Empresa, int Revenda)
{
    double devolvido = 0;
    int operacao = 0;
    {
        // When a title has several returns, min picks the lowest-numbered return operation to name
        // its invoice.
        TConsultaAberta c(sdsAuxiliar, QStringLiteral("select sum(VAL_DEVOLUCAO) as DEVOLVIDO, min(OPERACAO) as OPERACAO"
                                                      " from FIN_DEVOLUCAO where ") +
                                           ChaveTituloLancado(Empresa, Revenda));
        // No row or a null sum means the title has no returns at all.
        if (c.Vazia() || c.Campo("DEVOLVIDO")->IsNull())
            return QString();
        devolvido = c.Valor("DEVOLVIDO");
        operacao = c.Campo("OPERACAO")->AsInteger();
    }
    // Example: a total of 0.004 rounds to 0 cents and counts as no return.
    if (std::llround(devolvido * 100) == 0)
        return QString();
    QString texto = QStringLiteral("(") + rtl::FormatFloat(QStringLiteral("###,##0.00"), devolvido) +
                    QLatin1Char(')');
    // When the return operation has no invoice header, the text keeps only the amount.
    if (operacao > 0) {
        TConsultaAberta n(sdsAuxiliar,
                          QStringLiteral("select NUMERO_NOTA_FISCAL from FAT_MOVIMENTO_CAPA where EMPRESA = ") +
                              rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                              QStringLiteral(" and OPERACAO = ") + rtl::IntToStr(operacao));
        if (!n.Vazia())
            texto += QStringLiteral(" da nota fiscal de devolução ") +
                     QString::number(n.Valor("NUMERO_NOTA_FISCAL"), 'f', 0);
    }
    return texto;
}

void TdmIntegracaoFinanceiraServer::CancelaTitulo(int Empresa, int Revenda, const QString &BancoDados, int Usuario,
                                                  int Contato)
{
    // DataAtual is used for both the cancellation date and the last-change date.
    const QString data = DataPSql(BancoDados, DataAtual);
    QString comando = QStringLiteral("update FIN_TITULO set STATUS = 'CA'");
    // Usuario -1 leaves USUARIO_OPERACAO as it was.
    if (Usuario != -1)
        comando += QStringLiteral(", USUARIO_OPERACAO = ") + rtl::IntToStr(Usuario);
    comando += QStringLiteral(", DTA_CANCELAMENTO = ") + data + QStringLiteral(", DTA_ULTIMA_ALTERACAO = ") + data +
               QStringLiteral(", CONTATO_SERVIU_BASE_PCC = null where ") + ChaveTituloLancado(Empresa, Revenda);
    ExecutaProtegido(comando);
    // The title's gatehouse releases are removed with no operation argument, under the rule of
    // ExcluiLiberacoesPortaria.
    ExcluiLiberacoesPortaria(QStringLiteral(" where ") + ChaveTituloLancado(Empresa, Revenda));
    // The titles this invoice's attendance served as cash-regime base lose
    // the mark; another attendance's marks stay.
    if (bPvPCCRegimeCaixa)
        ExecutaProtegido(QStringLiteral("update FIN_TITULO set CONTATO_SERVIU_BASE_PCC = null where EMPRESA = ") +
                         rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                         QStringLiteral(" and CONTATO_SERVIU_BASE_PCC = ") + rtl::IntToStr(Contato));
}

void TdmIntegracaoFinanceiraServer::ExcluiTitulo(int Empresa, int Revenda, const QString &)
{
    TClientDataSet *t = cdsTitulosLancados;
    // Status, key and fields are all read while this row is current, before the statements run.
    const bool cancelado = TextoCampo(t, "STATUS") == QLatin1String("CA");
    const QString chave = ChaveTituloLancado(Empresa, Revenda);
    const QString titulo = QString::number(t->FieldByName(QStringLiteral("TITULO"))->AsFloat(), 'f', 0);
    const QString duplicata = rtl::QuotedStr(TextoCampo(t, "DUPLICATA"));
    const QString cliente = rtl::IntToStr(t->FieldByName(QStringLiteral("CLIENTE"))->AsInteger());
    const QString tipo = rtl::QuotedStr(TextoCampo(t, "TIPO"));
    // The history rows, keyed through the "_HISTORICO" suffix.
    ExecutaProtegido(QStringLiteral("delete from FIN_HISTORICO_TITULO where ") +
                     ChaveTituloLancado(Empresa, Revenda, QString(), QStringLiteral("_HISTORICO")));
    // This statement uses the row's own EMPRESA and REVENDA, not the parameters.
    ExecutaProtegido(QStringLiteral("delete from VWB_NOTAS_FA3 where EMPRESA = ") +
                     rtl::IntToStr(t->FieldByName(QStringLiteral("EMPRESA"))->AsInteger()) + QStringLiteral(" and REVENDA = ") +
                     rtl::IntToStr(t->FieldByName(QStringLiteral("REVENDA"))->AsInteger()) + QStringLiteral(" and TITULO = ") +
                     titulo + QStringLiteral(" and DUPLICATA = ") + duplicata + QStringLiteral(" and CLIENTE = ") +
                     cliente + QStringLiteral(" and TIPO = ") + tipo);
    // Every gatehouse row on the key is deleted here, whatever its SITUACAO.
    ExecutaProtegido(QStringLiteral("delete from GER_PORTARIA where ") + chave);
    // Vehicle payments keep their rows and only lose the link to the title.
    ExecutaProtegido(QStringLiteral("update VEI_PAGAMENTO set TITULO = null, DUPLICATA = null, CLIENTE = null,"
                                    " TIPO = null where ") +
                     chave);
    ExecutaProtegido(QStringLiteral("delete from FIN_RECIBO where ") + chave);
    // Only a title already cancelled loses its returns, cheque returns, payments and approvals
    // through this loop.
    if (cancelado)
        for (const char *tabela : {"FIN_DEVOLUCAO", "FIN_DEVOLUCAO_CHEQUE", "FIN_TITULO_PAGAMENTO",
                                   "FIN_TITULO_APROVACAO"})
            ExecutaProtegido(QStringLiteral("delete from ") + QString::fromLatin1(tabela) +
                             QStringLiteral(" where ") + chave);
    // Payments of other titles that point at this one through the "_PGTO" columns are unlinked,
    // not deleted, before the title's own payments go.
    ExecutaProtegido(QStringLiteral("update FIN_TITULO_PAGAMENTO set EMPRESA_PGTO = null, REVENDA_PGTO = null,"
                                    " TITULO_PGTO = null, DUPLICATA_PGTO = null, TIPO_PGTO = null,"
                                    " CLIENTE_PGTO = null where ") +
                     ChaveTituloLancado(Empresa, Revenda, QString(), QStringLiteral("_PGTO")));
    ExecutaProtegido(QStringLiteral("delete from FIN_TITULO_PAGAMENTO where ") + chave);
    // The title row itself is deleted only after everything keyed to it is gone.
    ExecutaProtegido(QStringLiteral("delete from FIN_TITULO where ") + chave);
    // Origin rows are matched by client, type and the invoice's operation; the operation is
    // written as quoted text.
    ExecutaProtegido(QStringLiteral("delete from FIN_TITULO_ORIGEM where EMPRESA = ") + rtl::IntToStr(Empresa) +
                     QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) + QStringLiteral(" and CLIENTE = ") + cliente +
                     QStringLiteral(" and TIPO = ") + tipo + QStringLiteral(" and OPERACAO = ") +
                     rtl::QuotedStr(rtl::IntToStr(InteiroNota("OPERACAO"))));
}

void TdmIntegracaoFinanceiraServer::RelancaCheque(int Empresa, int Revenda, const QString &BancoDados, int Usuario,
                                                  rtl::TDateTime DataProcessamento, TDBXCallback *cbPfMensagem)
{
    // A new financial operation receives the cheque, which is rewritten with a new history line.
    // The title is kept, not cancelled.
    const int operacao = GravaOperacaoFinanceira(Empresa, Revenda, cbPfMensagem, DataProcessamento, Usuario,
                                                 BancoDados);
    ExecutaProtegido(QStringLiteral("update FIN_TITULO set OPERACAO = ") + rtl::IntToStr(operacao) +
                     QStringLiteral(", HISTORICO = ") + rtl::QuotedStr(QStringLiteral("Lançamento de cheque")) +
                     QStringLiteral(" where ") + ChaveTituloLancado(Empresa, Revenda));
    // toInt gives 0 for an installment that is not numeric.
    const int parcela = TextoCampo(cdsTitulosLancados, "DUPLICATA").toInt();
    // When the accounting posting for the new operation is refused, the failure is logged and Erro
    // is set, which stops the title loop at the next title.
    if (!LancaContabilidade(QStringLiteral("L"), sdsTitulosLancados->SQLConnection(), Empresa, Revenda, operacao,
                            operacao, Usuario, cbPfMensagem, QStringLiteral("null"),
                            rtl::DateTimeToStr(DataProcessamento), 0, CompletaZeros(parcela, 2), 0, QString())) {
        RegistraLogIntegracao(QStringLiteral("RelancaCheque: "),
                              QStringLiteral("lançamento contábil recusado para a operação ") + rtl::IntToStr(operacao));
        MarcaErro();
    }
}

// The gatehouse releases of a title not yet used at the gate (SITUACAO 'N')
// go with the title's cancellation; a used one stays as the record of what
// went through. FatOperacao above 0: only the release that invoice wrote.
void TdmIntegracaoFinanceiraServer::ExcluiLiberacoesPortaria(const QString &Chave, int FatOperacao)
{
    // Chave must begin with its own where clause, as both callers pass it. The SITUACAO and
    // operation filters are appended after it.
    ExecutaProtegido(QStringLiteral("delete from GER_PORTARIA") + Chave + QStringLiteral(" and SITUACAO = 'N'") +
                     (FatOperacao > 0 ? QStringLiteral(" and OPERACAO = ") + rtl::IntToStr(FatOperacao) : QString()));
}

double TdmIntegracaoFinanceiraServer::SomaTitulosOrigem(int Empresa, int Revenda, int FatOperacao, int Operacao)
{
    // Only origins recorded for this invoice (FATOPERACAO) and this title operation are summed.
    TConsultaAberta c(sdsAuxiliar,
                      QStringLiteral("select sum(VAL_TITULO) as SOMA_TITULOS_ORIGEM from FIN_TITULO_ORIGEM"
                                     " where EMPRESA = ") +
                          rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                          QStringLiteral(" and FATOPERACAO = ") + rtl::IntToStr(FatOperacao) +
                          QStringLiteral(" and OPERACAO = ") + rtl::IntToStr(Operacao));
    const double soma = c.Vazia() ? 0 : c.Valor("SOMA_TITULOS_ORIGEM");
    // No row, or a negative sum, gives 0. Callers test only for a value above 0.
    return soma > 0 ? soma : 0;
}

// The advance payments this invoice's integration wrote: every 'AD' payment
// under its operation made in this dealership, found by the title, the
// installment and the payment number as written, whatever their amounts (a
// condition whose advance could not cover it paid another amount than its
// own). Each payment and its receipt go; the advance gets back its balance
// and status. A payment that cannot be taken back fails the run, named.
void TdmIntegracaoFinanceiraServer::EstornaAdiantamentosNota(int Empresa, int Revenda, int Operacao,
                                                             const QString &BancoDados)
{
    // "A" and "B" payment types are the invoice's advance conditions.
    const auto condicaoAdiantamento = [this] {
        const QString tipoPagto = TextoCampo(cdsCondicoesNota, "TIPO_PAGTO").left(1);
        return tipoPagto == QLatin1String("A") || tipoPagto == QLatin1String("B");
    };
    // An invoice without advance conditions has no advance payments to reverse.
    if (!LocalizaCondicao(condicaoAdiantamento))
        return;
    // The invoice's advance conditions: the one a payment recorded on its
    // advance goes with the payment.
    QStringList condicoes;
    // Every advance condition's number is collected; LimpaCondicaoUso receives them as a
    // comma-separated list.
    for (cdsCondicoesNota->First(); !cdsCondicoesNota->Eof(); cdsCondicoesNota->Next())
        if (condicaoAdiantamento())
            condicoes << rtl::IntToStr(cdsCondicoesNota->FieldByName(QStringLiteral("CONDICAO"))->AsInteger());
    // A payment's identity as read, kept apart from the query.
    struct TPagamento
    {
        int Revenda = 0, Cliente = 0, Numero = 0;
        double Titulo = 0;
        QString Duplicata;
    };
    std::vector<TPagamento> pagamentos;
    {
        // REVENDA is the advance's own dealership, which can differ from the invoice's dealership,
        // held in REVENDA_PAGAMENTO. The order makes the reversals run in a fixed sequence.
        TConsultaAberta c(sdsAuxiliar,
                          QStringLiteral("select REVENDA, TITULO, DUPLICATA, CLIENTE, NRO_PAGAMENTO"
                                         " from FIN_TITULO_PAGAMENTO where EMPRESA = ") +
                              rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA_PAGAMENTO = ") + rtl::IntToStr(Revenda) +
                              QStringLiteral(" and OPERACAO = ") + rtl::IntToStr(Operacao) +
                              QStringLiteral(" and TIPO = 'AD' order by REVENDA, TITULO, DUPLICATA, CLIENTE,"
                                             " NRO_PAGAMENTO"));
        // All payments are collected before any is deleted, because the statements below reuse
        // sdsAuxiliar.
        for (sdsAuxiliar->First(); !sdsAuxiliar->Eof(); sdsAuxiliar->Next())
            pagamentos.push_back({c.Campo("REVENDA")->AsInteger(), c.Campo("CLIENTE")->AsInteger(),
                                  c.Campo("NRO_PAGAMENTO")->AsInteger(), c.Valor("TITULO"), c.Texto("DUPLICATA")});
    }
    const QString hoje = DataPSql(BancoDados, DataAtual);
    for (const TPagamento &p : pagamentos) {
        // A TEtapa is created for each payment, and Falhou is checked after that payment's
        // statements to send its named message.
        const TEtapa etapa(*this);
        // The receipt and the payment sit in the advance's own dealership.
        const QString adiantamento =
            ChaveTitulo(Empresa, p.Revenda, p.Titulo, p.Duplicata, p.Cliente, QStringLiteral("AD"));
        // The payment key is the advance key narrowed to this payment number.
        const QString pagamento = adiantamento + QStringLiteral(" and NRO_PAGAMENTO = ") + rtl::IntToStr(p.Numero);
        ExecutaProtegido(QStringLiteral("delete from FIN_RECIBO") + pagamento);
        ExecutaProtegido(QStringLiteral("delete from FIN_TITULO_PAGAMENTO") + pagamento);
        // The gatehouse release the invoice wrote for the advance, in the
        // invoice's dealership.
        ExcluiLiberacoesPortaria(
            ChaveTitulo(Empresa, Revenda, p.Titulo, p.Duplicata, p.Cliente, QStringLiteral("AD")),
            InteiroNota("FATOPERACAO"));
        // The advance returns to "EM" unless payments over 0.004 remain on it, in which case it
        // becomes "PP". Example: a remaining 0.003 still gives "EM".
        QString status = QStringLiteral("EM");
        try {
            TConsultaAberta s(sdsAuxiliar, QStringLiteral("select sum(VAL_PAGAMENTO) as PAGO from FIN_TITULO_PAGAMENTO") +
                                               adiantamento);
            if (!s.Vazia() && s.Valor("PAGO") > 0.004)
                status = QStringLiteral("PP");
        } catch (...) {
            MarcaErroExcecao(QStringLiteral("EstornaAdiantamentosNota"));
        }
        // The status, last-change date and condition clean-up are written together in one
        // statement.
        ExecutaProtegido(QStringLiteral("update FIN_TITULO set STATUS = ") + rtl::QuotedStr(status) +
                         QStringLiteral(", DTA_ULTIMA_ALTERACAO = ") + hoje +
                         integracao::LimpaCondicaoUso(status, condicoes.join(QStringLiteral(", "))) + adiantamento);
        // The message goes through FcbEtapa, which CancelaIntegracao set for the run. The loop
        // still goes on to the next payment.
        if (etapa.Falhou())
            EnviaMensagem(FcbEtapa, QStringLiteral("mtError#$#O pagamento ") + rtl::IntToStr(p.Numero) +
                                        QStringLiteral(" do adiantamento ") + QString::number(p.Titulo, 'f', 0) +
                                        QLatin1Char('-') + p.Duplicata + QStringLiteral(" do cliente ") +
                                        rtl::IntToStr(p.Cliente) + QStringLiteral(" (revenda ") + rtl::IntToStr(p.Revenda) +
                                        QStringLiteral(") não pôde ser estornado: cancelamento não realizado."));
    }
}
