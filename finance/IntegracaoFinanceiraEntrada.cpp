// IntegraFinanceiro: one run of the financial integration over one invoice,
// as the incoming-invoice consolidation calls it. The run binds the module's
// datasets to the caller's connection, loads the invoice, settles the mode
// and hands the invoice to the steps of that mode; its result is the failure
// flag as the last step leaves it.
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "server/TipoPagamento.h"

#include <QScopedValueRollback>

#include <initializer_list>

// The end of every run, whichever way it leaves (an exception of a loader
// included): the run's datasets closed and the trade-in change cleared.
class TdmIntegracaoFinanceiraServer::TFimExecucao
{
public:
    explicit TFimExecucao(TdmIntegracaoFinanceiraServer &Modulo) : m_modulo(Modulo) {}
    ~TFimExecucao()
    {
        m_modulo.ValorAdTroco = 0;
        try {
            m_modulo.FechaExecucao();
        } catch (...) {
            // Never out of a destructor: the dataset that would not close is
            // only written down.
            RegistraLogIntegracao(QStringLiteral("IntegraFinanceiro: fechamento - "),
                                  MensagemExcecao(std::current_exception()));
        }
    }
    TFimExecucao(const TFimExecucao &) = delete;
    TFimExecucao &operator=(const TFimExecucao &) = delete;

private:
    TdmIntegracaoFinanceiraServer &m_modulo;
};

bool TdmIntegracaoFinanceiraServer::IntegraFinanceiro(
    TSQLConnection *Conexao, int Empresa, int Revenda, int FatOperacao, const QString &BancoDados,
    const QString &NotaFatura, const QString &TipoIntegracao, const QString &DataProcessamento,
    TDBXCallback *cbPfMensagem, int pUsuario, const QString &Tipo,
    const QString &TestaCaixaAberto, int AOperacaoAnterior)
{
    // Read before anything changes: a text that is no date raises naming it.
    const rtl::TDateTime dataProcessamento = rtl::StrToDateTime(DataProcessamento);
    // Only the start of a run clears the flag: left from an earlier run, it
    // would refuse an invoice with nothing to integrate; cleared by a step,
    // it would report an earlier failure of this run as success.
    Erro = false;
    FCausaPrimeiraFalha.clear();
    TFimExecucao fim(*this);
    // The steps that take no callback of their own answer through the run's.
    const QScopedValueRollback<TDBXCallback *> mensagens(FcbEtapa, cbPfMensagem);

    sdsAuxiliarB->Close();
    NotaFiscalFatura = NotaFatura.isEmpty() ? QChar() : NotaFatura.at(0);
    DataAtual = dataProcessamento;
    VinculaExecucao(Conexao);
    ValorTotalFaturado = 0;
    ValorTotalNota = 0;
    ValorAdTroco = 0;
    bClienteEspecial = false;
    // The invoice (FATURA) number the receivable writer draws for a run's
    // first title: one run's number never goes to the next invoice.
    sPvFatura.clear();

    const QChar modoPedido = TipoIntegracao.isEmpty() ? QChar() : TipoIntegracao.at(0);
    const bool modoConhecido = modoPedido == QLatin1Char('C') || modoPedido == QLatin1Char('N')
                               || modoPedido == QLatin1Char('D');
    if (!CarregaInformacaoNota(Empresa, Revenda, FatOperacao, Tipo)) {
        // The header inner-joins client, transaction type and department: a
        // missing one hides an invoice whose conditions are there to be
        // integrated.
        if (modoConhecido && Tipo.trimmed().isEmpty()
            && TemCondicoesOperacao(Empresa, Revenda, FatOperacao))
            RecusaNotaSemCadastro(FatOperacao, cbPfMensagem);
        return !Erro;
    }

    // A return invoice is integrated as one only when it names the invoice
    // it returns.
    QString modo = TipoIntegracao;
    if (modo != QLatin1String("C") && TextoNota("SUBTIPO_TRANSACAO") == QLatin1String("D"))
        modo = cdsInformacaoNota->FieldByName(QStringLiteral("FATOPERACAO_ORIGINAL"))->IsNull()
                   ? QStringLiteral("N")
                   : QStringLiteral("D");
    const QChar letra = modo.isEmpty() ? QChar() : modo.at(0);

    if (letra == QLatin1Char('C')) {
        CancelaNota(Conexao, Empresa, Revenda, FatOperacao, BancoDados, letra, cbPfMensagem,
                    pUsuario, Tipo);
        // The cancellation has no caller of its own to report why it failed.
        if (Erro && !FCausaPrimeiraFalha.isEmpty())
            EnviaMensagem(cbPfMensagem, QStringLiteral("mtError#$#Cancelamento da integração financeira "
                                                       "da operação [") +
                                            rtl::IntToStr(FatOperacao) + QStringLiteral("] não efetuado: ") +
                                            FCausaPrimeiraFalha);
    } else if (letra == QLatin1Char('N')) {
        if (CarregaCondicoesExecucao(Empresa, Revenda, FatOperacao, Tipo, cbPfMensagem)
            && !RecusaIntegracaoRepetida(Empresa, Revenda, FatOperacao, letra, Tipo, cbPfMensagem))
            IntegraNotaNormal(Conexao, Empresa, Revenda, FatOperacao, BancoDados, cbPfMensagem,
                              Tipo, TestaCaixaAberto, AOperacaoAnterior);
    } else if (letra == QLatin1Char('D')) {
        if (CarregaCondicoesExecucao(Empresa, Revenda, FatOperacao, Tipo, cbPfMensagem)
            && !RecusaIntegracaoRepetida(Empresa, Revenda, FatOperacao, letra, Tipo, cbPfMensagem))
            IntegraNotaDevolucao(Empresa, Revenda, FatOperacao, BancoDados, letra, cbPfMensagem,
                                 Tipo, TestaCaixaAberto, AOperacaoAnterior);
    }
    return !Erro;
}

// ---- the run's datasets ----------------------------------------------------------

void TdmIntegracaoFinanceiraServer::VinculaExecucao(TSQLConnection *Conexao)
{
    // The tax titles' datasets keep the connection they were bound to at
    // creation. Each dataset is closed before it moves: a cursor left open
    // on another connection would outlive its binding.
    for (TSQLDataSet *sds : {sdsCondicoesNota, sdsIntegraFinanceiro, sdsInformacaoNota,
                             sdsInformacaoFormula, sdsCondicaoDias, sdsTaxaAdministradora,
                             sdsTitulosLancados, sdsSaldoCaixa, sdsDevolucoes, sdsVeiPagamento,
                             sdsFormaPagamento, sdsParametro, sdsAux, sdsAuxiliar, sdsAuxA,
                             sdsAuxiliarA, sdsAuxiliarB, sdsInformacaoVeiculo,
                             sdsCondicaoDiasPolitica, sdsPagamentoPorConta}) {
        sds->Close();
        sds->SetSQLConnection(Conexao);
    }
    // A module created before the shared connection existed (the postings of
    // the general modules may be) has no binding there: those take the run's.
    for (TSQLDataSet *sds : {sdsIcmsSTDif, sdsFCP, sdsICMSANTEC, sdsICMSRAR, sdsFunrural})
        if (!sds->SQLConnection())
            sds->SetSQLConnection(Conexao);
}

void TdmIntegracaoFinanceiraServer::FechaExecucao()
{
    for (TDataSet *ds : std::initializer_list<TDataSet *>{
             sdsIntegraFinanceiro, cdsInformacaoNota, sdsInformacaoNota, cdsInformacaoFormula,
             sdsInformacaoFormula, cdsCondicoesNota, sdsCondicoesNota, cdsCondicaoDias,
             sdsCondicaoDias, sdsTaxaAdministradora, cdsTitulosLancados, sdsTitulosLancados,
             sdsSaldoCaixa, cdsDevolucoes, sdsDevolucoes, cdsPagamentoPorConta,
             sdsPagamentoPorConta, sdsVeiPagamento, cdsFormaPagamento, sdsFormaPagamento,
             sdsParametro, sdsAuxiliar, sdsAux})
        ds->Close();
}

// ---- conditions ----------------------------------------------------------------------

bool TdmIntegracaoFinanceiraServer::TemCondicoesOperacao(int Empresa, int Revenda, int FatOperacao)
{
    TConsultaAberta c(sdsAuxiliar,
                      QStringLiteral("select count(*) as QTDE from FAT_OPERACAO_CONDICAO"
                                     " where EMPRESA = ") +
                          rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                          QStringLiteral(" and OPERACAO = ") + rtl::IntToStr(FatOperacao));
    return c.Campo("QTDE")->AsInteger() > 0;
}

bool TdmIntegracaoFinanceiraServer::CarregaCondicoesExecucao(int Empresa, int Revenda,
                                                             int FatOperacao, const QString &Tipo,
                                                             TDBXCallback *cbPfMensagem)
{
    if (CarregaCondicoesNota(Empresa, Revenda, FatOperacao, Tipo))
        return true;
    // The conditions inner-join the payment condition and FIN_PARAMETRO: a
    // missing one hides conditions that are there, and the invoice would
    // pass as integrated without its titles.
    if (Tipo.trimmed().isEmpty() && TemCondicoesOperacao(Empresa, Revenda, FatOperacao))
        RecusaNotaSemCadastro(FatOperacao, cbPfMensagem);
    return false;
}

void TdmIntegracaoFinanceiraServer::RecusaNotaSemCadastro(int FatOperacao,
                                                          TDBXCallback *cbPfMensagem)
{
    MarcaErro();
    EnviaMensagem(cbPfMensagem,
                  QStringLiteral("mtError#$#Nota fiscal da operação [") + rtl::IntToStr(FatOperacao) +
                      QStringLiteral("]: cliente, tipo de transação, departamento, condição de "
                                     "pagamento ou parâmetros do financeiro não cadastrados: "
                                     "títulos não gerados."));
}

// ---- a posting repeated ------------------------------------------------------------------

// A caller that retries after a lost answer posts the same invoice again:
// what the invoice's conditions already wrote is found before anything is
// written, and the run is refused naming the invoice and what it found. A
// run looks only at what its own condition rows wrote (a title or a cash
// posting names the condition and the row's CONTADOR), so an invoice
// integrated one line kind per run still is when two kinds share a
// condition; cancelled receivables and cards, and cash postings reversed
// (each reversal under its posting's condition row), count as not written.
bool TdmIntegracaoFinanceiraServer::RecusaIntegracaoRepetida(int Empresa, int Revenda, int FatOperacao,
                                                            QChar Modo, const QString &Tipo,
                                                            TDBXCallback *cbPfMensagem)
{
    const QString daNota = QStringLiteral(" where EMPRESA = ") + rtl::IntToStr(Empresa) +
                           QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                           QStringLiteral(" and OPERACAO = ") + rtl::IntToStr(InteiroNota("OPERACAO"));
    // The side of the invoice's own cash postings; their reversals take the other.
    const QString lado = TextoNota("TIPO") == QLatin1String("E") ? QStringLiteral("P") : QStringLiteral("R");
    QString achado;
    for (cdsCondicoesNota->First(); !cdsCondicoesNota->Eof() && achado.isEmpty(); cdsCondicoesNota->Next()) {
        const int condicao = cdsCondicoesNota->FieldByName(QStringLiteral("CONDICAO"))->AsInteger();
        TField *contador = cdsCondicoesNota->FieldByName(QStringLiteral("CONTADOR"));
        const QString daCondicao = daNota + QStringLiteral(" and CONDICAO = ") + rtl::IntToStr(condicao);
        // What this condition row wrote carries its CONTADOR; a row of
        // another line kind under the same condition has its own. A title
        // without one (written before the counter was kept) may be this
        // row's and counts as such.
        const QString doContador =
            contador->IsNull() ? QString()
                               : QStringLiteral(" and coalesce(CONTADOR_OPERACAO_CONDICAO, ") +
                                     rtl::IntToStr(contador->AsInteger()) + QStringLiteral(") = ") +
                                     rtl::IntToStr(contador->AsInteger());
        {
            TConsultaAberta t(sdsAuxiliar,
                              QStringLiteral("select TIPO, TITULO, DUPLICATA, CLIENTE from FIN_TITULO") + daCondicao +
                                  QStringLiteral(" and FATOPERACAO = ") + rtl::IntToStr(FatOperacao) +
                                  QStringLiteral(" and TIPO in ('CR', 'CP', 'CH', 'CT') and STATUS <> 'CA'") +
                                  doContador + QStringLiteral(" order by TIPO, TITULO, DUPLICATA"));
            if (!t.Vazia())
                achado = QStringLiteral("o título ") + t.Texto("TIPO") + QLatin1Char(' ') +
                         QString::number(t.Valor("TITULO"), 'f', 0) + QLatin1Char('-') + t.Texto("DUPLICATA") +
                         QStringLiteral(" do cliente ") + rtl::IntToStr(t.Campo("CLIENTE")->AsInteger()) +
                         QStringLiteral(" da condição de pagamento ") + rtl::IntToStr(condicao) +
                         QStringLiteral(" já existe");
        }
        if (!achado.isEmpty())
            break;
        TConsultaAberta c(sdsAuxiliar,
                          QStringLiteral("select sum(case when PAGAR_RECEBER = ") + rtl::QuotedStr(lado) +
                              QStringLiteral(" then 1 else -1 end) as LANCAMENTOS from FIN_TITULO") + daCondicao +
                              QStringLiteral(" and TIPO = 'CX'") + doContador);
        if (!c.Vazia() && c.Valor("LANCAMENTOS") > 0)
            achado = QStringLiteral("o lançamento de caixa da condição de pagamento ") + rtl::IntToStr(condicao) +
                     QStringLiteral(" já existe");
        // An advance row of a run of one line kind: the payment it made, when
        // the database keeps the row on the payment (a run of the whole
        // invoice looks for any payment of the invoice below).
        const QChar tipoPagto =
            RetornaTipoPagamento(cdsCondicoesNota->FieldByName(QStringLiteral("TIPO_PAGTO"))->AsString());
        if (achado.isEmpty() && !Tipo.trimmed().isEmpty() && !contador->IsNull() && EhAdiantamento(tipoPagto)
            && PagamentoGuardaContador()) {
            TConsultaAberta a(sdsAuxiliar,
                              QStringLiteral("select TITULO, DUPLICATA, CLIENTE from FIN_TITULO_PAGAMENTO"
                                             " where EMPRESA = ") +
                                  rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA_PAGAMENTO = ") +
                                  rtl::IntToStr(Revenda) + QStringLiteral(" and OPERACAO = ") +
                                  rtl::IntToStr(InteiroNota("OPERACAO")) +
                                  QStringLiteral(" and TIPO = 'AD' and CONTADOR_OPERACAO_CONDICAO = ") +
                                  rtl::IntToStr(contador->AsInteger()) +
                                  QStringLiteral(" order by TITULO, DUPLICATA"));
            if (!a.Vazia())
                achado = QStringLiteral("o adiantamento ") + QString::number(a.Valor("TITULO"), 'f', 0) +
                         QLatin1Char('-') + a.Texto("DUPLICATA") + QStringLiteral(" do cliente ") +
                         rtl::IntToStr(a.Campo("CLIENTE")->AsInteger()) +
                         QStringLiteral(" já foi pago por ela (condição de pagamento ") + rtl::IntToStr(condicao) +
                         QLatin1Char(')');
        }
    }
    // The advances it paid and, for a return, its returns on the titles of
    // the invoice it returns: neither says which condition wrote it, so only
    // a run of the whole invoice asks.
    if (achado.isEmpty() && Tipo.trimmed().isEmpty()) {
        TConsultaAberta a(sdsAuxiliar, QStringLiteral("select TITULO, DUPLICATA, CLIENTE from FIN_TITULO_PAGAMENTO"
                                                      " where EMPRESA = ") +
                                           rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA_PAGAMENTO = ") +
                                           rtl::IntToStr(Revenda) + QStringLiteral(" and OPERACAO = ") +
                                           rtl::IntToStr(InteiroNota("OPERACAO")) +
                                           QStringLiteral(" and TIPO = 'AD' order by TITULO, DUPLICATA"));
        if (!a.Vazia())
            achado = QStringLiteral("o adiantamento ") + QString::number(a.Valor("TITULO"), 'f', 0) +
                     QLatin1Char('-') + a.Texto("DUPLICATA") + QStringLiteral(" do cliente ") +
                     rtl::IntToStr(a.Campo("CLIENTE")->AsInteger()) + QStringLiteral(" já foi pago por ela");
    }
    if (achado.isEmpty() && Tipo.trimmed().isEmpty() && Modo == QLatin1Char('D')) {
        TConsultaAberta d(sdsAuxiliar, QStringLiteral("select count(*) as QTDE from FIN_DEVOLUCAO") + daNota);
        if (d.Valor("QTDE") > 0)
            achado = QStringLiteral("suas devoluções nos títulos da nota devolvida já foram lançadas");
    }
    cdsCondicoesNota->First();
    if (achado.isEmpty())
        return false;
    MarcaErro();
    EnviaMensagem(cbPfMensagem,
                  QStringLiteral("mtError#$#Nota fiscal ") +
                      QString::number(cdsInformacaoNota->FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL"))->AsFloat(),
                                      'f', 0) +
                      QStringLiteral(" já integrada ao financeiro: ") + achado + QStringLiteral("; nada foi gerado."));
    return true;
}

// ---- the modes -----------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::CancelaNota(TSQLConnection *Conexao, int Empresa, int Revenda,
                                                int FatOperacao, const QString &BancoDados,
                                                QChar Modo, TDBXCallback *cbPfMensagem,
                                                int pUsuario, const QString &Tipo)
{
    if (!CarregaCondicoesExecucao(Empresa, Revenda, FatOperacao, Tipo, cbPfMensagem))
        return;
    // Its result is not the run's: its failures reach Erro by themselves.
    if (TextoNota("NOTA_VEICULO") == QLatin1String("S"))
        VerificaADCR(Conexao, Empresa, Revenda, FatOperacao, InteiroNota("OPERACAO"));
    CancelaIntegracao(Empresa, Revenda, FatOperacao, BancoDados, Modo, DataAtual, cbPfMensagem,
                      pUsuario);
}

// Every test reads the invoice's row as it stands at that moment; the steps
// after the title generation run whatever Erro holds, and the run answers it.
void TdmIntegracaoFinanceiraServer::IntegraNotaNormal(TSQLConnection *Conexao, int Empresa,
                                                      int Revenda, int FatOperacao,
                                                      const QString &BancoDados,
                                                      TDBXCallback *cbPfMensagem,
                                                      const QString &Tipo,
                                                      const QString &TestaCaixaAberto,
                                                      int AOperacaoAnterior)
{
    cdsCondicoesNota->First();
    bClienteEspecial = VerificaSeClienteEspecial(
        Empresa, InteiroNota("CLIENTE"),
        cdsCondicoesNota->FieldByName(QStringLiteral("CONDICAO"))->AsInteger());
    GeraTitulos(Empresa, Revenda, FatOperacao, BancoDados, QLatin1Char('N'), cbPfMensagem, Tipo,
                TestaCaixaAberto, AOperacaoAnterior);
    AtualizaEstatisticaCliente(InteiroNota("CLIENTE"), BancoDados, DataAtual);
    const auto normal = [this] { return TextoNota("SUBTIPO_TRANSACAO") == QLatin1String("N"); };
    if (TextoNota("TIPO") == QLatin1String("E") && normal())
        AtualizaIndiceCompra(Empresa, Revenda, FatOperacao, BancoDados);
    if (TextoNota("TIPO") == QLatin1String("S") && normal())
        AtualizaVencimentoVeiculo(Empresa, Revenda, FatOperacao, BancoDados);
    AtualizaVencimentoGarantia(Empresa, Revenda, InteiroNota("CONTATO"), BancoDados);
    PegaInformacaoFormula(Empresa, Revenda, FatOperacao, BancoDados, Conexao, cbPfMensagem);
    GeraTitulosICMSST(Empresa, Revenda, FatOperacao, BancoDados, Conexao, cbPfMensagem);
    ParcelasProcessadas = 1;
    if (normal())
        GeraTitulosDIFAL(Empresa, Revenda, FatOperacao, BancoDados, Conexao, cbPfMensagem);
    if (normal() && TextoNota("NOTA_SERVICOS") == QLatin1String("N"))
        GeraTitulosFCP(Empresa, Revenda, FatOperacao, BancoDados, Conexao, cbPfMensagem);
    if (normal())
        GeraTitulosICMSAntecipado(Empresa, Revenda, FatOperacao, BancoDados, Conexao,
                                  cbPfMensagem);
    if (normal())
        GeraTitulosICMSRetido(Empresa, Revenda, FatOperacao, BancoDados, Conexao, cbPfMensagem);
    if (normal())
        GeraTitulosFunrural(Empresa, Revenda, FatOperacao, BancoDados, Conexao, cbPfMensagem);
}

// ---- the invoice's row -----------------------------------------------------------------

QString TdmIntegracaoFinanceiraServer::TextoNota(const char *Coluna) const
{
    return cdsInformacaoNota->FieldByName(QString::fromLatin1(Coluna))->AsString().trimmed();
}

int TdmIntegracaoFinanceiraServer::InteiroNota(const char *Coluna) const
{
    return cdsInformacaoNota->FieldByName(QString::fromLatin1(Coluna))->AsInteger();
}
