// The writing phase of a return run: what the collection put in the holder's
// lists written to the database in a fixed order: the trade-in change
// advances paid off, the payments and returns of the original titles, the
// card and bonus titles' returns, the difference titles. Each title can be
// posted to accounting by itself (cross reference, new financial operation,
// posting); a refused posting fails the run like any other failure.
#include "finance/ChaveTitulo.h"
#include "finance/InsercaoTitulo.h"
#include "finance/NotaFiscalDevolucaoColeta.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/UAplicacao.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"

#include <optional>

namespace {

// Returns the run's holder, NotaFiscalDevolucaoAtual, and raises when there is none or it has no
// data module, so every writer below fails at once instead of reaching through a null pointer.
TNotaFiscalDevolucao &NotaEmExecucao()
{
    if (!NotaFiscalDevolucaoAtual || !NotaFiscalDevolucaoAtual->dmIntegracaoFinanceiraServer)
        throw rtl::Exception(QStringLiteral("Devolução automática fora de uma execução de "
                                            "nota de devolução."));
    return *NotaFiscalDevolucaoAtual;
}

// A cash box, bank or origin of a title as the cross reference takes it: -1
// when empty; a text that is no whole number raises naming it.
int CodigoTitulo(const QString &Valor, const char *Nome)
{
    // Trimmed first, so "  " gives -1 and " 12 " gives 12; "12a" raises EConvertError with Nome in
    // the message, e.g. "o caixa".
    const QString v = Valor.trimmed();
    if (v.isEmpty())
        return -1;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok)
        throw rtl::EConvertError(QStringLiteral("Valor inválido para ") + QLatin1String(Nome) +
                                 QStringLiteral(" do título: '") + Valor + QLatin1Char('\''));
    return n;
}

// The key of a title of the original invoice.
QString ChaveTitulo(const TTituloOrigem &t)
{
    // The overload's text is appended straight after a table name or a SET list in the statements
    // below, so it has to carry the whole where clause for the title's six key columns.
    return ChaveTitulo(t.Empresa, t.Revenda, t.Titulo, t.Duplicata, t.Cliente, t.Tipo);
}

QString Descreve(const TTituloOrigem &t)
{
    // Text for logs: type "CR", title 4321 and installment "02" give "título CR 4321-02".
    return QStringLiteral("título ") + t.Tipo + QLatin1Char(' ') + rtl::IntToStr(t.Titulo) + QLatin1Char('-') +
           t.Duplicata;
}

// A new 'Operacao Financeira' of the session's company, dealership, user
// and processing date; a failure sets Erro.
int NovaOperacao(TNotaFiscalDevolucao &nota, TDBXCallback *cbPfMensagem)
{
    TdmIntegracaoFinanceiraServer &m = *nota.dmIntegracaoFinanceiraServer;
    TAplicacao *a = nota.Aplicacao;
    // Without an application every argument falls back: company, dealership and user 0, the data
    // module's DataAtual as date, and an empty database name.
    return m.GravaOperacaoFinanceira(a ? a->Empresa() : 0, a ? a->Revenda() : 0, cbPfMensagem,
                                     a ? a->DataProcessamento() : m.DataAtual, a ? a->Usuario() : 0,
                                     a ? a->BancoDados() : QString());
}

// The title's next payment number (raises when the read fails).
int ProximoPagamento(TdmIntegracaoFinanceiraServer &m, const TTituloOrigem &t)
{
    // The coalesce makes a title's first payment number 1; a title already holding payments 1 and
    // 2 gets 3.
    TConsultaAberta c(m.sdsAux, QStringLiteral("select coalesce(max(NRO_PAGAMENTO), 0) + 1 as PROXIMO"
                                               " from FIN_TITULO_PAGAMENTO") +
                                    ChaveTitulo(t));
    // No Vazia check is needed: an aggregate without group by returns one row.
    return c.Campo("PROXIMO")->AsInteger();
}

// The payment row of ValorPagamento on the return date, by the return
// invoice's user; OPERACAO and REFCRUZADA only when given.
void GravaLinhaPagamento(TdmIntegracaoFinanceiraServer &m, const TTituloOrigem &t, int Numero,
                         std::optional<int> Operacao, std::optional<int> Referencia,
                         const QString &BancoDados)
{
    TdmIntegracaoFinanceiraServer::TPagamentoTitulo p;
    p.Empresa = t.Empresa;
    p.Revenda = t.Revenda;
    p.Tipo = t.Tipo;
    p.Titulo = t.Titulo;
    p.Duplicata = t.Duplicata;
    p.Cliente = t.Cliente;
    p.NroPagamento = Numero;
    p.Departamento = t.Departamento;
    p.Data = m.DataDevolucao;
    p.Valor = t.ValorPagamento;
    p.RevendaPagamento = t.Revenda;
    // Left empty by callers whose title is not posted by itself; the row is then built without an
    // operation.
    p.Operacao = Operacao;
    // The user is the return invoice's, not the session's, matching the return row of
    // GravaDevolucaoTitulo.
    p.Usuario = m.cdsInformacaoNota->FieldByName(QStringLiteral("USUARIO"))->AsInteger();
    TInsercaoTitulo i = TdmIntegracaoFinanceiraServer::MontaInsercaoPagamento(p, BancoDados);
    // The cross reference is appended after MontaInsercaoPagamento builds the row, and only when
    // the caller obtained one.
    if (Referencia)
        i.Inteiro(QStringLiteral("REFCRUZADA"), *Referencia);
    m.ExecutaProtegido(i.Comando());
}

// The cross reference of a payment ("PG"); -1 when it fails or raises.
int ReferenciaPagamento(TdmIntegracaoFinanceiraServer &m, const TTituloOrigem &t,
                        const QString &PagarReceber, TDBXCallback *cbPfMensagem)
{
    // CodigoTitulo can raise on an origin that is no whole number; that and any exception of
    // BuscaRefCruzada end up here as a marked error and -1, so callers treat both like a reference
    // not found.
    try {
        int revendaReferencia = 0;
        QString textoReferencia;
        return BuscaRefCruzada(t.Empresa, t.Revenda, -1, -1, CodigoTitulo(t.Origem, "a origem"), t.Tipo,
                               QStringLiteral("PG"), QStringLiteral("P"), revendaReferencia,
                               textoReferencia, cbPfMensagem, true, PagarReceber);
    } catch (...) {
        m.MarcaErroExcecao(QStringLiteral("BuscaRefCruzadaAtual"));
        return -1;
    }
}

// The posting of a payment ("P"); a refused or failed one sets Erro.
void LancaPagamento(TNotaFiscalDevolucao &nota, const TTituloOrigem &t, int Operacao, int Referencia,
                    TDBXCallback *cbPfMensagem)
{
    TdmIntegracaoFinanceiraServer &m = *nota.dmIntegracaoFinanceiraServer;
    try {
        // Posting type "P" passes the new financial operation and the title's own one; a refusal
        // is logged and marked, an exception only marked, and neither leaves this function.
        if (!LancaContabilidade(QStringLiteral("P"), m.sdsIntegraFinanceiro->SQLConnection(), t.Empresa,
                                t.Revenda, Operacao, t.Operacao, nota.Aplicacao ? nota.Aplicacao->Usuario() : 0,
                                cbPfMensagem, QStringLiteral("null"), QStringLiteral("0"), 0, t.Duplicata,
                                Referencia, rtl::IntToStr(t.Titulo))) {
            RegistraLogIntegracao(QStringLiteral("LancaPagamento: "),
                                  QStringLiteral("lançamento contábil recusado: ") + Descreve(t));
            m.MarcaErro();
        }
    } catch (...) {
        m.MarcaErroExcecao(QStringLiteral("LancaPagamento"));
    }
}

// The title's STATUS once its return or payment is written.
void AtualizaStatus(TdmIntegracaoFinanceiraServer &m, const TTituloOrigem &t,
                    const QString &BancoDados)
{
    // The status comes from the title's StatusDevolucao, so QuitaAdiantamentoTroco's copy with
    // "PT" writes "PT"; the date is DataAtual in the form DataPSql gives for BancoDados.
    m.ExecutaProtegido(QStringLiteral("update FIN_TITULO set STATUS = ") +
                       rtl::QuotedStr(t.StatusDevolucao) +
                       QStringLiteral(", DTA_ULTIMA_ALTERACAO = ") + DataPSql(BancoDados, m.DataAtual) +
                       ChaveTitulo(t));
}

// The return invoice no longer owes its origin to the original invoice.
void RemoveVinculoOrigem(TdmIntegracaoFinanceiraServer &m, int Empresa, int Revenda)
{
    // Reads an integer column of the return invoice's current row.
    const auto nota = [&m](const char *Coluna) {
        return m.cdsInformacaoNota->FieldByName(QString::fromLatin1(Coluna))->AsInteger();
    };
    int operacaoOriginal = 0;
    {
        // The original invoice's OPERACAO, looked up by the return invoice's FATOPERACAO_ORIGINAL;
        // the block ends the query object before the delete runs.
        TConsultaAberta c(m.sdsAux, QStringLiteral("select OPERACAO from FAT_MOVIMENTO_CAPA where EMPRESA = ") +
                                        rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                                        QStringLiteral(" and FATOPERACAO = ") +
                                        rtl::IntToStr(nota("FATOPERACAO_ORIGINAL")));
        // No original movement row means no link to remove; it returns quietly without marking an
        // error.
        if (c.Vazia())
            return;
        operacaoOriginal = c.Campo("OPERACAO")->AsInteger();
    }
    // Deletes the FIN_TITULO_ORIGEM rows tying the return invoice's FATOPERACAO to the original
    // operation.
    m.ExecutaProtegido(QStringLiteral("delete from FIN_TITULO_ORIGEM where EMPRESA = ") + rtl::IntToStr(Empresa) +
                       QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                       QStringLiteral(" and FATOPERACAO = ") + rtl::IntToStr(nota("FATOPERACAO")) +
                       QStringLiteral(" and OPERACAO = ") + rtl::IntToStr(operacaoOriginal));
}

} // namespace

void TTituloOrigem::GravaDevolucaoTitulo(TTituloOrigem &ATituloOrigem, const QString &BancoDados,
                                         TDBXCallback *cbPfMensagem, bool PorTitulo,
                                         int OperacaoDevolucao)
{
    TNotaFiscalDevolucao &nota = NotaEmExecucao();
    TdmIntegracaoFinanceiraServer &m = *nota.dmIntegracaoFinanceiraServer;
    // etapa.Falhou() is checked after each step so that, once one step fails, the steps after it
    // are skipped.
    const TdmIntegracaoFinanceiraServer::TEtapa etapa(m);
    const TTituloOrigem &t = ATituloOrigem;
    const int usuarioSessao = nota.Aplicacao ? nota.Aplicacao->Usuario() : 0;
    // Formula costing titles come with PorTitulo true; the others are posted by themselves only
    // when their own IntegraPeloTitulo is set.
    const bool contabiliza = PorTitulo || t.IntegraPeloTitulo;

    // 1. The cross reference of the return.
    int referencia = -1;
    // The reference is fetched before anything is written: a -1 or a marked failure returns with
    // no return row, so no posted return exists without its reference.
    if (contabiliza) {
        try {
            int revendaReferencia = 0;
            QString textoReferencia;
            referencia = BuscaRefCruzada(t.Empresa, t.Revenda, CodigoTitulo(t.Caixa, "o caixa"),
                                         CodigoTitulo(t.Banco, "o banco"),
                                         CodigoTitulo(t.Origem, "a origem"), t.Tipo,
                                         QStringLiteral("DV"), t.TipoCobranca, revendaReferencia,
                                         textoReferencia, cbPfMensagem, true, QString());
        } catch (...) {
            m.MarcaErroExcecao(QStringLiteral("GravaDevolucaoTitulo"));
        }
        if (referencia == -1 || etapa.Falhou()) {
            m.MarcaErro();
            return;
        }
    }

    // 2. The title's next return number.
    int numero = 1;
    {
        // The same max plus one as payments: a title's first return gets 1.
        TConsultaAberta c(m.sdsAux, QStringLiteral("select coalesce(max(NRO_DEVOLUCAO), 0) + 1 as PROXIMO"
                                                   " from FIN_DEVOLUCAO") +
                                        ChaveTitulo(t));
        numero = c.Campo("PROXIMO")->AsInteger();
    }

    // 3. The operation: the return invoice's, or a new one for a title
    // posted by itself.
    const int operacao = contabiliza && OperacaoDevolucao == -1 ? NovaOperacao(nota, cbPfMensagem)
                                                                 : OperacaoDevolucao;

    // 4. The return row.
    TInsercaoTitulo i(QStringLiteral("FIN_DEVOLUCAO"), BancoDados);
    i.Inteiro(QStringLiteral("EMPRESA"), t.Empresa)
        .Inteiro(QStringLiteral("REVENDA"), t.Revenda)
        .Inteiro(QStringLiteral("TITULO"), t.Titulo)
        .Texto(QStringLiteral("DUPLICATA"), t.Duplicata)
        .Inteiro(QStringLiteral("CLIENTE"), t.Cliente)
        .Texto(QStringLiteral("TIPO"), t.Tipo)
        .Inteiro(QStringLiteral("USUARIO"),
                 m.cdsInformacaoNota->FieldByName(QStringLiteral("USUARIO"))->AsInteger())
        .Inteiro(QStringLiteral("NRO_DEVOLUCAO"), numero)
        .Data(QStringLiteral("DTA_DEVOLUCAO"), m.DataDevolucao)
        .Dinheiro(QStringLiteral("VAL_DEVOLUCAO"), t.ValorDevolucao)
        .Texto(QStringLiteral("HISTORICO"),
               QStringLiteral("Nota Fiscal Devolução: ") + rtl::IntToStr(m.NotaDevolucao) + QStringLiteral("\r\n") +
                   t.HistoricoDevolucao,
               400);
    // -1 only when the title is not posted and the caller passed -1, as for card titles without
    // IntegraPeloTitulo; the column then goes in as null.
    if (operacao == -1)
        i.Nulo(QStringLiteral("OPERACAO"));
    else
        i.Inteiro(QStringLiteral("OPERACAO"), operacao);
    m.ExecutaProtegido(i.Comando());

    // 5. The posting of the return; a refused one fails the run.
    if (contabiliza && !etapa.Falhou()) {
        try {
            // "D" when the title got its own new operation (card and formula titles pass -1), "DN"
            // when it goes under the invoice's operation passed in for the invoiced titles.
            if (!LancaContabilidade(OperacaoDevolucao == -1 ? QStringLiteral("D") : QStringLiteral("DN"),
                                    m.sdsIntegraFinanceiro->SQLConnection(), t.Empresa, t.Revenda,
                                    operacao, t.Operacao, usuarioSessao, cbPfMensagem,
                                    QStringLiteral("null"), QStringLiteral("0"), 0, t.Duplicata,
                                    referencia, rtl::IntToStr(t.Titulo))) {
                RegistraLogIntegracao(QStringLiteral("GravaDevolucaoTitulo: "),
                                      QStringLiteral("lançamento contábil recusado: ") +
                                          Descreve(t));
                m.MarcaErro();
            }
        } catch (...) {
            m.MarcaErroExcecao(QStringLiteral("GravaDevolucaoTitulo"));
        }
    }
    // 6. and 7.
    if (!etapa.Falhou())
        AtualizaStatus(m, t, BancoDados);
    // The session's company and dealership when there is an application, else the title's; it runs
    // again for each returned title with the same criteria.
    if (!etapa.Falhou())
        RemoveVinculoOrigem(m, nota.Aplicacao ? nota.Aplicacao->Empresa() : t.Empresa,
                            nota.Aplicacao ? nota.Aplicacao->Revenda() : t.Revenda);
}

void TTituloOrigem::GravaPagamentoTitulo(TTituloOrigem &ATituloOrigem, const QString &BancoDados,
                                         TDBXCallback *cbPfMensagem)
{
    TNotaFiscalDevolucao &nota = NotaEmExecucao();
    TdmIntegracaoFinanceiraServer &m = *nota.dmIntegracaoFinanceiraServer;
    const TdmIntegracaoFinanceiraServer::TEtapa etapa(m);
    const TTituloOrigem &t = ATituloOrigem;
    // Posted payments go reference, number, new operation, row, posting in that order, so a failed
    // look-up writes nothing.
    if (t.IntegraPeloTitulo) {
        const int referencia = ReferenciaPagamento(m, t, QString(), cbPfMensagem);
        if (referencia == -1 || etapa.Falhou()) {
            m.MarcaErro();
            return;
        }
        const int numero = ProximoPagamento(m, t);
        const int operacao = NovaOperacao(nota, cbPfMensagem);
        GravaLinhaPagamento(m, t, numero, operacao, referencia, BancoDados);
        if (!etapa.Falhou())
            LancaPagamento(nota, t, operacao, referencia, cbPfMensagem);
    } else {
        // An unposted payment gets only its row, without operation or reference, and no posting.
        GravaLinhaPagamento(m, t, ProximoPagamento(m, t), std::nullopt, std::nullopt, BancoDados);
    }
    if (!etapa.Falhou())
        AtualizaStatus(m, t, BancoDados);
}

void TTituloOrigem::QuitaAdiantamentoTroco(TTituloOrigem &ATituloOrigem, const QString &BancoDados,
                                           TDBXCallback *cbPfMensagem, bool Ultimo)
{
    TNotaFiscalDevolucao &nota = NotaEmExecucao();
    TdmIntegracaoFinanceiraServer &m = *nota.dmIntegracaoFinanceiraServer;
    const TdmIntegracaoFinanceiraServer::TEtapa etapa(m);
    // A copy, so setting "PT" leaves the list's item untouched; the untouched item is what the
    // Troco builder later receives as its reference.
    TTituloOrigem pago = ATituloOrigem;
    pago.StatusDevolucao = QStringLiteral("PT");
    // A zero payment skips the payoff but still lets the last call add the change's difference
    // title.
    if (devolucao::Maior(pago.ValorPagamento, 0)) {
        std::optional<int> referencia;
        bool escreve = true;
        if (pago.IntegraPeloTitulo) {
            referencia = ReferenciaPagamento(m, pago, QStringLiteral("P"), cbPfMensagem);
            // A failed reference blocks the row and status but not the function: the check below
            // then sees the failure and adds no difference title.
            if (*referencia == -1 || etapa.Falhou()) {
                m.MarcaErro();
                escreve = false;
            }
        }
        if (escreve) {
            const int numero = ProximoPagamento(m, pago);
            const int operacao = NovaOperacao(nota, cbPfMensagem);
            GravaLinhaPagamento(m, pago, numero, operacao, referencia, BancoDados);
            // Only a posted advance has a reference, so only it is posted; an unposted one still
            // gets a new operation on its row.
            if (referencia && !etapa.Falhou())
                LancaPagamento(nota, pago, operacao, *referencia, cbPfMensagem);
            if (!etapa.Falhou())
                AtualizaStatus(m, pago, BancoDados);
        }
    }
    // The change the returned titles did not spend goes back to the client.
    if (!etapa.Falhou() && Ultimo && devolucao::Maior(m.ValorAdTroco, 0))
        nota.AdicionaTituloDiferenca(TConstrutorDiferenca::Troco, m.ValorAdTroco, cbPfMensagem,
                                     &ATituloOrigem);
}

// The company, dealership, invoice and integration type parameters are unused; Operacao is the
// reloaded invoice's operation, which invoiced titles' returns are posted under.
void TdmIntegracaoFinanceiraServer::GravaDevolucaoAutomatica(int, int, int, int Operacao,
                                                             const QString &BancoDados, QChar,
                                                             TDBXCallback *cbPfMensagem)
{
    try {
        TNotaFiscalDevolucao &nota = NotaEmExecucao();
        TListaTitulosOrigem &troco = nota.AdiantamentosTrocoNaTroca;
        for (int i = 0; i < troco.Count(); ++i) {
            TTituloOrigem *t = troco.Items(i);
            // The caller marks the list's last item as Ultimo, and only that call may add the
            // Troco difference title with m.ValorAdTroco.
            if (t->DevolucaoAutomatica)
                t->QuitaAdiantamentoTroco(*t, BancoDados, cbPfMensagem, i == troco.Count() - 1);
        }
        TListaTitulosOrigem &faturados = nota.TitulosFatDupFinanADCR;
        for (int i = 0; i < faturados.Count(); ++i) {
            TTituloOrigem *t = faturados.Items(i);
            if (!t->DevolucaoAutomatica)
                continue;
            // A title can have both: its payment is written before its return.
            if (devolucao::Maior(t->ValorPagamento, 0))
                t->GravaPagamentoTitulo(*t, BancoDados, cbPfMensagem);
            if (devolucao::Maior(t->ValorDevolucao, 0))
                t->GravaDevolucaoTitulo(*t, BancoDados, cbPfMensagem, false, Operacao);
        }
        for (TListaTitulosOrigem *lista : {&nota.TitulosCartao, &nota.TitulosFormulaCusteio}) {
            // Card titles are returned only when flagged Devolver, and pass -1 so a posted one
            // gets its own operation.
            const bool porTitulo = lista == &nota.TitulosFormulaCusteio;
            for (int i = 0; i < lista->Count(); ++i) {
                TTituloOrigem *t = lista->Items(i);
                if (t->DevolucaoAutomatica && t->Devolver)
                    t->GravaDevolucaoTitulo(*t, BancoDados, cbPfMensagem, porTitulo, -1);
            }
        }
        // Difference titles go last, including the Troco one queued during the first loop.
        nota.GravaTitulosDiferenca(BancoDados, cbPfMensagem);
    } catch (...) {
        // Any exception of the whole phase is caught and only marked; titles written before it
        // stay written.
        MarcaErroExcecao(QStringLiteral("GravaDevolucaoAutomatica"));
    }
}

// Mode 'D' of IntegraFinanceiro, the conditions loaded: the return run's
// holder for the length of the run, the title generation collecting, then
// the writing phase on the invoice reloaded with all its lines.
void TdmIntegracaoFinanceiraServer::IntegraNotaDevolucao(int Empresa, int Revenda, int FatOperacao,
                                                         const QString &BancoDados,
                                                         QChar TipoIntegracao,
                                                         TDBXCallback *cbPfMensagem,
                                                         const QString &Tipo,
                                                         const QString &TestaCaixaAberto,
                                                         int AOperacaoAnterior)
{
    // The guard lives until this function returns, covering both the collection and the writing
    // phase.
    TGuardaNotaFiscalDevolucao guarda(this, ::Aplicacao);
    GeraTitulos(Empresa, Revenda, FatOperacao, BancoDados, TipoIntegracao, cbPfMensagem, Tipo,
                TestaCaixaAberto, AOperacaoAnterior);
    // Date and number are read from the row GeraTitulos left, before CarregaInformacaoNota reloads
    // the invoice dataset.
    DataDevolucao = cdsInformacaoNota->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime();
    NotaDevolucao = InteiroNota("NUMERO_NOTA_FISCAL");
    CarregaInformacaoNota(Empresa, Revenda, FatOperacao, QString());
    // The operation is read after the reload, from the invoice reloaded with all its lines.
    GravaDevolucaoAutomatica(Empresa, Revenda, FatOperacao, InteiroNota("OPERACAO"), BancoDados,
                             TipoIntegracao, cbPfMensagem);
}
