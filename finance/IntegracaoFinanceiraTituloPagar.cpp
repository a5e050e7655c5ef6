// The payable title writer of entry invoices: one CP title for the current
// invoice, condition and installment rows, with the accounting cross
// reference and posting when the caller asks for them, then the link of the
// vehicle-proposal payment the invoice names. Its failures go through
// MarcaErro: nothing is raised to the title generation.
#include "finance/InsercaoTitulo.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/UAplicacao.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "finance/ApoioIntegracao.h"

#include <QScopedValueRollback>

#include <cmath>
#include <optional>

namespace {

using integracao::Cents;
using integracao::kDiasBuscaDiaUtil;

// An expense description equal to this generic text is never added to the payable's history.
const QString kDespesas = QStringLiteral("NOTA FISCAL DE DESPESAS");

} // namespace

// What one payable title is made of, step by step.
struct TdmIntegracaoFinanceiraServer::TTituloPagar
{
    // These point at the server's invoice, condition and days datasets, which GravaTituloPagar
    // sets. Every step reads only their current rows.
    TClientDataSet *Nota = nullptr;
    TClientDataSet *Condicao = nullptr;
    TClientDataSet *Dias = nullptr;
    // This is the first letter of the condition's TIPO_PAGTO, or a null QChar when it is blank.
    // "F" builds the due date from days, and "N" makes the title count as the last installment for
    // PCC.
    QChar TipoPagto;
    double Titulo = 0;
    int Cliente = 0;
    // FIN_PARAMETRO of the dealership (all empty without a row).
    QString NaoGerarMenorDtProc, ConsideraCalendario, LevarDespesa, DuplicataPrevisao;
    // Left empty when neither the condition nor the invoice has an origin, which makes ORIGEM null
    // and gives -1 to the cross-reference lookup.
    std::optional<int> Origem;
    std::optional<int> Banco;
    // Either "N" or the first letter of the invoice's PREVISAO, as PrevisaoTituloPagar decides.
    QString Previsao;
    QString Duplicata;
    // Left empty when there is no due date, which is written as a null DTA_VENCIMENTO.
    std::optional<rtl::TDateTime> Vencimento;
    QString Historico;
    double Valor = 0;
    // The title's part of the invoice's PIS/COFINS/CSLL, which is taken off the value before the
    // title's PCC base is computed.
    double ParcelaPcc = 0;

    TField *N(const char *Campo) const { return Nota->FieldByName(QString::fromLatin1(Campo)); }
    TField *C(const char *Campo) const { return Condicao->FieldByName(QString::fromLatin1(Campo)); }
    TField *D(const char *Campo) const { return Dias->FieldByName(QString::fromLatin1(Campo)); }
    QString TextoN(const char *Campo) const { return N(Campo)->AsString().trimmed(); }
    QString TextoC(const char *Campo) const { return C(Campo)->AsString().trimmed(); }
    // The invoice number without decimals, used in the log texts and in the accounting posting.
    QString NumeroNota() const { return QString::number(Titulo, 'f', 0); }
};

void TdmIntegracaoFinanceiraServer::GravaTituloPagar(int Empresa, int Revenda, int FatOperacao,
                                                     const QString &BancoDados, double Valor,
                                                     TDBXCallback *cbPfMensagem, bool Contabiliza)
{
    // The callback is kept in FcbEtapa for this call only, and the old value comes back on any
    // exit, including an exception. ParcelaLivrePagar sends its messages through it.
    const QScopedValueRollback<TDBXCallback *> mensagens(FcbEtapa, cbPfMensagem);
    try {
        TTituloPagar t;
        t.Nota = cdsInformacaoNota;
        t.Condicao = cdsCondicoesNota;
        t.Dias = cdsCondicaoDias;
        // TextoC trims the text, so a TIPO_PAGTO of spaces counts as no payment type.
        t.TipoPagto = t.TextoC("TIPO_PAGTO").isEmpty() ? QChar() : t.TextoC("TIPO_PAGTO").at(0);
        t.Titulo = t.N("NUMERO_NOTA_FISCAL")->AsFloat();
        // A bank is taken only when the column is neither null nor blank; otherwise BANCO is
        // written null.
        if (!t.C("BANCO")->IsNull() && !t.TextoC("BANCO").isEmpty())
            t.Banco = t.C("BANCO")->AsInteger();

        // The client first: a taken installment is looked for under the
        // client the row will carry.
        ClienteTituloPagar(t);
        // A title with no free installment has already been logged and marked, so the run stops
        // here.
        if (!ParcelaLivrePagar(t, Empresa, Revenda))
            return;
        // The parameters must be read before the forecast and due-date steps, which use
        // DuplicataPrevisao, NaoGerarMenorDtProc and ConsideraCalendario.
        ParametrosTituloPagar(t, Empresa, Revenda);
        // The condition's origin wins over the invoice's. It is set before PrevisaoTituloPagar
        // because that step tests t.Origem.
        if (!t.C("ORIGEM")->IsNull())
            t.Origem = t.C("ORIGEM")->AsInteger();
        else if (!t.N("ORIGEM")->IsNull())
            t.Origem = t.N("ORIGEM")->AsInteger();
        PrevisaoTituloPagar(t, Empresa, Revenda);
        if (!VencimentoTituloPagar(t, Empresa, Revenda, BancoDados))
            return;

        // Base_PCC_Titulo is cleared before the value step, which may return early, and it is set
        // again only after a value has been computed.
        Base_PCC_NF = BasePCCNotaFiscal();
        Base_PCC_Titulo = 0;
        HistoricoTituloPagar(t, Empresa, Revenda, FatOperacao);
        if (!ValorTituloPagar(t, Valor))
            return;
        // The title's base uses its value less its PCC share. For example, a value of 1030 with a
        // share of 30 on an invoice of 2060 with a base of 2000 gives 1000.00.
        Base_PCC_Titulo = BasePCCTitulo(t.Valor - t.ParcelaPcc, t.N("TOT_NOTA_FISCAL")->AsFloat(), Base_PCC_NF);

        QString comando = InsercaoTituloPagar(t, Empresa, Revenda, FatOperacao, BancoDados);
        // Without accounting, the cross-reference placeholders are taken out of the statement;
        // with accounting, they must be filled, or the title is not written.
        if (!Contabiliza)
            comando = RemoveRefCruzada(comando);
        else if (!RefCruzadaTituloPagar(t, Empresa, Revenda, comando, cbPfMensagem))
            return;
        // The proposal payment is linked whether or not the insert succeeded.
        const bool inserido = ExecutaProtegido(comando);
        VinculaTituloPagarProposta(Empresa, Revenda);
        // A posting of a title that was not written would stand alone in the
        // accounting: only an inserted title is posted.
        if (inserido && Contabiliza)
            LancaTituloPagar(t, Empresa, Revenda, cbPfMensagem);
    } catch (...) {
        // Any exception marks the run's error and goes no further.
        MarcaErroExcecao(QStringLiteral("GravaTituloPagar"));
    }
}

// Step 14: the cross reference of the title fills the statement's
// placeholders; false (Erro set) when the library gives none.
bool TdmIntegracaoFinanceiraServer::RefCruzadaTituloPagar(const TTituloPagar &t, int Empresa,
                                                          int Revenda, QString &Comando,
                                                          TDBXCallback *cbPfMensagem)
{
    int revendaRef = 0;
    QString textoRef;
    // A missing bank or origin is passed as -1. The lookup asks for a CP reference of kind "LC".
    const int ref = BuscaRefCruzada(Empresa, Revenda, -1, t.Banco.value_or(-1), t.Origem.value_or(-1),
                                    QStringLiteral("CP"), QStringLiteral("LC"), QStringLiteral("S"),
                                    revendaRef, textoRef, cbPfMensagem, true, QStringLiteral("P"));
    // A negative reference means none was found: the title is logged, the error is marked and the
    // statement is not run.
    if (ref < 0) {
        RegistraLogIntegracao(QStringLiteral("GravaTituloPagar: "),
                              QStringLiteral("referência cruzada não obtida para o título ") +
                                  t.NumeroNota() + QLatin1Char('-') + t.Duplicata);
        MarcaErro();
        return false;
    }
    Comando = PreencheRefCruzada(Comando, revendaRef, ref);
    return true;
}

// Step 16's accounting posting of the inserted title; a refusal sets Erro.
void TdmIntegracaoFinanceiraServer::LancaTituloPagar(const TTituloPagar &t, int Empresa, int Revenda,
                                                     TDBXCallback *cbPfMensagem)
{
    // The invoice's operation is passed as both operation arguments of the posting.
    const int operacao = t.N("OPERACAO")->AsInteger();
    TField *entrada = t.N("DTA_ENTRADA_SAIDA");
    // An invoice with no entry date passes the date as "0".
    const QString data = entrada->IsNull() ? QStringLiteral("0") : rtl::DateToStr(entrada->AsDateTime());
    // A successful posting ends here. A refusal is logged with the title and installment and marks
    // the error.
    if (LancaContabilidade(QStringLiteral("L"), sdsIntegraFinanceiro->SQLConnection(), Empresa, Revenda,
                           operacao, operacao, t.N("USUARIO")->AsInteger(), cbPfMensagem,
                           QStringLiteral("null"), data, 0, t.Duplicata, 0, t.NumeroNota()))
        return;
    RegistraLogIntegracao(QStringLiteral("GravaTituloPagar: "),
                          QStringLiteral("lançamento contábil recusado para o título ") +
                              t.NumeroNota() + QLatin1Char('-') + t.Duplicata);
    MarcaErro();
}

// Step 6's client: the condition's title client, else the billing client,
// else the invoice's client.
void TdmIntegracaoFinanceiraServer::ClienteTituloPagar(TTituloPagar &t)
{
    // For example, with CLIENTE_TITULO null and CLIENTE_FATURAMENTO 88, the title goes to client
    // 88 whatever the invoice's CLIENTE is.
    TField *titulo = t.C("CLIENTE_TITULO");
    TField *faturamento = t.N("CLIENTE_FATURAMENTO");
    if (!titulo->IsNull())
        t.Cliente = titulo->AsInteger();
    else if (!faturamento->IsNull())
        t.Cliente = faturamento->AsInteger();
    else
        t.Cliente = t.N("CLIENTE")->AsInteger();
}

// Whether a payable of this title and client already holds the installment.
bool TdmIntegracaoFinanceiraServer::ExisteParcelaPagar(const TTituloPagar &t, int Empresa,
                                                       int Revenda, const QString &Duplicata)
{
    // Only payables (CP) of the title and the chosen client count as taking the installment.
    return ParcelaOcupada(Empresa, Revenda, t.Titulo, Duplicata, QStringLiteral("CP"), t.Cliente);
}

// Step 1: the installment number is raised past the payables of this title
// and client that already hold it; the raised number stays.
bool TdmIntegracaoFinanceiraServer::ParcelaLivrePagar(TTituloPagar &t, int Empresa, int Revenda)
{
    // ParcelasProcessadas is the member that is raised. The next title of the run starts from its
    // new value.
    return ProcuraParcelaLivre(ParcelasProcessadas, Empresa, Revenda, t.Titulo,
                               QStringLiteral("CP"), t.Cliente, OrigemCondicao(), FcbEtapa);
}

// Step 2.
void TdmIntegracaoFinanceiraServer::ParametrosTituloPagar(TTituloPagar &t, int Empresa, int Revenda)
{
    TConsultaAberta p(sdsAuxiliar,
                      QStringLiteral("select NAOGERAR_TITPAGAR_MENOR_DTPROC, TITPAGAR_CONSIDERA_CALENDARIO,"
                                     " LEVAR_DES_NF_DESPESA_TITULO, DUPLICATA_PREVISAO"
                                     " from FIN_PARAMETRO where EMPRESA = ") +
                          rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda));
    // With no parameter row, all four settings stay empty, and every "S" test below reads as off.
    if (p.Vazia())
        return;
    t.NaoGerarMenorDtProc = p.Texto("NAOGERAR_TITPAGAR_MENOR_DTPROC");
    t.ConsideraCalendario = p.Texto("TITPAGAR_CONSIDERA_CALENDARIO");
    t.LevarDespesa = p.Texto("LEVAR_DES_NF_DESPESA_TITULO");
    t.DuplicataPrevisao = p.Texto("DUPLICATA_PREVISAO");
}

// Step 5: the forecast flag and, for a forecast's first installment, the
// dealership's forecast installment text.
void TdmIntegracaoFinanceiraServer::PrevisaoTituloPagar(TTituloPagar &t, int Empresa, int Revenda)
{
    const QString previsaoNota = t.TextoN("PREVISAO");
    // An empty flag or "N" means no forecast.
    if (previsaoNota.isEmpty() || previsaoNota == QLatin1String("N")) {
        t.Previsao = QStringLiteral("N");
    } else {
        t.Previsao = previsaoNota.left(1);
        // A vehicle or parts invoice with an origin keeps its forecast only when the supplier's
        // title forecast or the invoice says "S", and the dealership also generates forecast
        // payables for that origin.
        if (t.Origem && (t.TextoN("NOTA_VEICULO") == QLatin1String("S")
                         || t.TextoN("NOTA_PECAS") == QLatin1String("S"))) {
            TField *faturamento = t.N("CLIENTE_FATURAMENTO");
            // The supplier is the billing client when there is one, else the invoice's client.
            const QString fornecedor = faturamento->IsNull() ? t.N("CLIENTE")->AsString()
                                                             : faturamento->AsString();
            QString tituloPrevisao, gerar;
            BuscaTituloPrevisao(fornecedor, tituloPrevisao);
            BuscaGerarPrevisaoPagar(Empresa, Revenda, gerar, rtl::IntToStr(*t.Origem));
            const bool pedida = tituloPrevisao == QLatin1String("S") || previsaoNota == QLatin1String("S");
            if (!(pedida && gerar == QLatin1String("S")))
                t.Previsao = QStringLiteral("N");
        }
    }

    // The installment defaults to the current number in two digits, for example "01".
    t.Duplicata = CompletaZeros(ParcelasProcessadas, 2);
    // Only the first installment of a forecast can take the dealership's forecast installment
    // text.
    if (t.Previsao == QLatin1String("N") || ParcelasProcessadas != 1)
        return;
    // No forecast installment set (no parameter row, or the column empty)
    // keeps the number: an empty DUPLICATA would stand for no installment.
    const QString previsao = t.DuplicataPrevisao;
    // A value of "NN" in any case keeps the number, and so does a forecast installment that this
    // title and client already hold as a payable.
    if (previsao.isEmpty() || previsao.toUpper() == QLatin1String("NN")
        || ExisteParcelaPagar(t, Empresa, Revenda, previsao))
        return;
    t.Duplicata = previsao;
}

// Step 7. False when no business day could be found (Erro set).
bool TdmIntegracaoFinanceiraServer::VencimentoTituloPagar(TTituloPagar &t, int Empresa, int Revenda,
                                                          const QString &BancoDados)
{
    // A payment type other than "F" takes the condition's cheque date as it stands.
    if (t.TipoPagto != QLatin1Char('F')) {
        // A condition without a cheque date leaves the due date empty rather
        // than 30/12/1899.
        if (!t.C("DTA_VENCIMENTO_CHEQUE")->IsNull())
            t.Vencimento = t.C("DTA_VENCIMENTO_CHEQUE")->AsDateTime();
    } else {
        // The processing date is the application's, or DataAtual when there is no application,
        // with its time of day cut off.
        const rtl::TDateTime processamento =
            std::floor(Aplicacao ? Aplicacao->DataProcessamento() : DataAtual);
        const QString base = t.TextoC("DTA_BASE_PAGAMENTO");
        // A base of "P" counts from the processing date, "E" from the entry date, and any other
        // value from the document date.
        rtl::TDateTime data = base == QLatin1String("P")   ? processamento
                              : base == QLatin1String("E") ? t.N("DTA_ENTRADA_SAIDA")->AsDateTime()
                                                           : t.N("DTA_DOCUMENTO")->AsDateTime();
        // For example, a document dated the 10th with 30 days falls due on the 40th day counted
        // from the month start, carried into the next month.
        data += t.D("QUANTIDADE_DIAS")->AsInteger();
        // With the flag "S", a due date earlier than the processing date is moved up to the
        // processing date.
        if (t.NaoGerarMenorDtProc == QLatin1String("S") && processamento > data)
            data = processamento;
        t.Vencimento = data;
    }
    // A title with no due date, or a dealership that ignores the calendar, keeps the date as it
    // is.
    if (!t.Vencimento || t.ConsideraCalendario != QLatin1String("S"))
        return true;
    // The due date is moved forward one day at a time, trying at most kDiasBuscaDiaUtil + 1 dates
    // starting with the date itself.
    for (int dias = 0; dias <= kDiasBuscaDiaUtil; ++dias) {
        if (EhDiaUtil(Empresa, Revenda, BancoDados, *t.Vencimento))
            return true;
        *t.Vencimento += 1;
    }
    // When no business day is found, the error is logged and marked, and the title is not written.
    RegistraLogIntegracao(QStringLiteral("GravaTituloPagar: "),
                          QStringLiteral("nenhum dia útil no calendário em ") +
                              rtl::IntToStr(kDiasBuscaDiaUtil) + QStringLiteral(" dias para o título ") +
                              t.NumeroNota());
    MarcaErro();
    return false;
}

// Step 9.
void TdmIntegracaoFinanceiraServer::HistoricoTituloPagar(TTituloPagar &t, int Empresa, int Revenda,
                                                         int FatOperacao)
{
    QString historico = QStringLiteral("LANCAMENTO REF. NOTA(S) FISCAL(IS) : ");
    {
        // Every row of the invoice dataset, its current row kept.
        const int atual = t.Nota->RecNo();
        // For example, two invoices give "LANCAMENTO REF. NOTA(S) FISCAL(IS) : 101 102 OPERACAO:
        // 7".
        for (t.Nota->First(); !t.Nota->Eof(); t.Nota->Next())
            historico += QString::number(t.N("NUMERO_NOTA_FISCAL")->AsFloat(), 'f', 0) + QLatin1Char(' ');
        t.Nota->SetRecNo(atual);
    }
    historico += QStringLiteral("OPERACAO: ") + rtl::IntToStr(FatOperacao);
    // sPvVeiculo is appended only when MontaTextoVeiculo reports that it built vehicle text.
    if (MontaTextoVeiculo(Empresa, Revenda, FatOperacao))
        historico += sPvVeiculo;
    historico += QLatin1Char(' ');
    const QString despesa = t.N("DESCRICAO_DESPESA")->AsString();
    // The expense description is added only when the parameter says so, the invoice's modality is
    // "D", it has services above 0 and its description is not the generic one.
    if (t.LevarDespesa == QLatin1String("S") && t.TextoN("MODALIDADE") == QLatin1String("D")
        && t.N("TOT_SERVICOS")->AsFloat() > 0 && despesa != kDespesas)
        historico += despesa + QLatin1Char(' ');
    const QString fatura = t.N("HISTORICO_FATURA")->AsString();
    // An invoice history of only spaces adds nothing.
    if (!fatura.trimmed().isEmpty())
        historico += fatura;
    t.Historico = historico;
}

// Step 10: the amount (IntegracaoFinanceiraParcelas.cpp) and its part of
// the invoice's PIS/COFINS/CSLL.
bool TdmIntegracaoFinanceiraServer::ValorTituloPagar(TTituloPagar &t, double Valor)
{
    // The invoice's total PCC is the sum of PIS-ST, COFINS-ST and CSLL.
    const double pcc = t.N("VAL_PIS_SUBST_TRIBUTARIA")->AsFloat() +
                       t.N("VAL_COFINS_SUBST_TRIBUTA")->AsFloat() + t.N("VAL_CSLL")->AsFloat();
    // A value passed in by the caller carries no PCC share.
    if (Valor != 0) {
        t.Valor = Valor;
        t.ParcelaPcc = 0;
    } else {
        // When the installment value cannot be found, the title is dropped.
        if (!ValorParcelaCondicao(true, t.Valor))
            return false;
        // The title is the last one when the days rows number ParcelasProcessadasCR or the payment
        // type is "N".
        const bool ultima = t.Dias->RecordCount() == ParcelasProcessadasCR || t.TipoPagto == QLatin1Char('N');
        if (ultima)
            t.ParcelaPcc = ValorTotalPCC <= 0 ? pcc : Cents(pcc - ValorTotalPCC);
        else
            t.ParcelaPcc = Cents(t.D("PERAMORTIZA")->AsFloat() * pcc / 100);
    }
    // These totals build up over the run's installments, and the last installment reads
    // ValorTotalPCC to take the remainder.
    ValorTotal += t.Valor;
    ValorTotalPCC += t.ParcelaPcc;
    return true;
}

// Steps 3 to 13 as one statement, with the cross-reference placeholders.
QString TdmIntegracaoFinanceiraServer::InsercaoTituloPagar(const TTituloPagar &t, int Empresa,
                                                           int Revenda, int FatOperacao,
                                                           const QString &BancoDados)
{
    TInsercaoTitulo ins(QStringLiteral("FIN_TITULO"), BancoDados);
    const auto inteiro = [&ins](const char *Coluna, TField *Campo) {
        ins.InteiroDoCampo(QString::fromLatin1(Coluna), Campo);
    };
    // These fixed values are the same on every payable: type CP, collection "S", authorised,
    // status "EM".
    ins.Inteiro(QStringLiteral("EMPRESA"), Empresa)
        .Inteiro(QStringLiteral("REVENDA"), Revenda)
        .Inteiro(QStringLiteral("FATOPERACAO"), FatOperacao)
        .Texto(QStringLiteral("TIPO"), QStringLiteral("CP"))
        .Texto(QStringLiteral("TIPO_COBRANCA"), QStringLiteral("S"))
        .Texto(QStringLiteral("AUTORIZACAO"), QStringLiteral("S"))
        .Texto(QStringLiteral("STATUS"), QStringLiteral("EM"));
    // InteiroDoCampo takes the column's value straight from the invoice field.
    inteiro("REVENDA_COMPROMISSO", t.N("REVENDA_COMPROMISSO"));
    ins.Numero(QStringLiteral("TITULO"), t.Titulo)
        .Texto(QStringLiteral("DUPLICATA"), t.Duplicata)
        .Inteiro(QStringLiteral("CLIENTE"), t.Cliente);
    if (t.C("SIGLA_IDENTIFICADORA")->IsNull())
        ins.Nulo(QStringLiteral("SIGLA_IDENTIFICADORA"));
    else
        ins.Texto(QStringLiteral("SIGLA_IDENTIFICADORA"), t.C("SIGLA_IDENTIFICADORA")->AsString());
    inteiro("OPERACAO", t.N("OPERACAO"));
    inteiro("DEPARTAMENTO", t.N("DEPARTAMENTO"));
    inteiro("USUARIO", t.N("USUARIO"));
    const rtl::TDateTime emissao = t.N("DTA_ENTRADA_SAIDA")->AsDateTime();
    // The emission and accounting dates are both the invoice's entry date.
    ins.Data(QStringLiteral("DTA_EMISSAO"), emissao).Data(QStringLiteral("DTA_CONTABIL"), emissao);
    if (t.Vencimento)
        ins.Data(QStringLiteral("DTA_VENCIMENTO"), *t.Vencimento);
    else
        ins.Nulo(QStringLiteral("DTA_VENCIMENTO"));
    ins.Texto(QStringLiteral("PAGAR_RECEBER"), QStringLiteral("P"))
        .Texto(QStringLiteral("HISTORICO"), t.Historico)
        .Dinheiro(QStringLiteral("VAL_TITULO"), t.Valor);
    if (t.Banco)
        ins.Inteiro(QStringLiteral("BANCO"), *t.Banco);
    else
        ins.Nulo(QStringLiteral("BANCO"));
    ins.Texto(QStringLiteral("PREVISAO"), t.Previsao);
    if (t.Origem)
        ins.Inteiro(QStringLiteral("ORIGEM"), *t.Origem);
    else
        ins.Nulo(QStringLiteral("ORIGEM"));
    // BASE_PCC is the base set by GravaTituloPagar just before this statement is built.
    ins.Dinheiro(QStringLiteral("BASE_PCC"), Base_PCC_Titulo)
        .Data(QStringLiteral("DTA_ULTIMA_ALTERACAO"), DataAtual);
    // FindField is used because the condition dataset may not have the column. Both a missing
    // column and a null value are written as a null CONDICAO.
    TField *condicao = t.Condicao->FindField(QStringLiteral("CONDICAO"));
    if (condicao && !condicao->IsNull())
        ins.Inteiro(QStringLiteral("CONDICAO"), condicao->AsInteger());
    else
        ins.Nulo(QStringLiteral("CONDICAO"));
    // The condition row that wrote the title, as the receivables say it: a
    // run of one line kind tells its payables from another kind's by it.
    TField *contador = t.Condicao->FindField(QStringLiteral("CONTADOR"));
    if (contador && !contador->IsNull())
        ins.Inteiro(QStringLiteral("CONTADOR_OPERACAO_CONDICAO"), contador->AsInteger());
    else
        ins.Nulo(QStringLiteral("CONTADOR_OPERACAO_CONDICAO"));
    return ins.ComIntegracao().Comando();
}
