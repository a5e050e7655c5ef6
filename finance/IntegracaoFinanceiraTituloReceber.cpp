// The receivable title writer: one CR title for the current invoice,
// condition and installment rows, then the vehicle-proposal payment link and
// the gatehouse release row. Its failures go through MarcaErro: nothing is
// raised to the title generation.
#include "finance/InsercaoTitulo.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "framework/BrevikUtilsArredondamento.h"
#include "framework/BrevikUtilsDatas.h"
#include "platform/data/DBErrors.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "server/udmGeralServer.h"
#include "finance/ApoioIntegracao.h"

#include <QScopedValueRollback>

#include <optional>

namespace {

using integracao::Cents;

// "= value", or "is null" for a missing one: the reference row of an invoice
// without workshop order has none.
QString IgualA(TField *Campo, bool Texto)
{
    // Texto also counts a blank or all-space text as missing. The fragment starts with a space so
    // it can follow a column name. Text is trimmed and quoted with QuotedStr; integers are not
    // quoted. NRO_OS 1234 gives " = 1234", TIPO_OS " A " gives " = 'A'", and a null NRO_OS gives "
    // is null", which a plain "=" comparison would never match.
    if (Campo->IsNull() || (Texto && Campo->AsString().trimmed().isEmpty()))
        return QStringLiteral(" is null");
    return QStringLiteral(" = ") + (Texto ? rtl::QuotedStr(Campo->AsString().trimmed())
                                          : rtl::IntToStr(Campo->AsInteger()));
}

// A day of the date's month; a day the month lacks (31 in April) is its last.
rtl::TDateTime DiaDoMes(rtl::TDateTime Data, int Dia)
{
    // Only the year and month of Data are kept, and its own day is dropped. Dia is clamped with
    // DaysInAMonth: Dia 30 on a date in February 2023 gives 28 February 2023, while Dia 15 gives
    // the 15th.
    int ano = 0, mes = 0, d = 0;
    rtl::DecodeDate(Data, ano, mes, d);
    return rtl::EncodeDate(ano, mes, std::min(Dia, rtl::DaysInAMonth(ano, mes)));
}

} // namespace

// What one receivable title is made of, step by step.
struct TdmIntegracaoFinanceiraServer::TTituloReceber
{
    // The three datasets are only pointed at and are read at their current rows. The caller's
    // cursor positions therefore decide which invoice, condition and installment the title is
    // built from.
    TClientDataSet *Nota = nullptr;
    TClientDataSet *Condicao = nullptr;
    TClientDataSet *Dias = nullptr;
    // This is the first character of the condition's TIPO_PAGTO, or a null QChar when it is blank.
    // A blank kind then matches none of the 'F', 'N' and 'O' tests in the due date and the
    // collection fee; UltimaParcela is left with only its count test.
    QChar TipoPagto;
    // It is true only when the dealership's GER_REVENDA row has PCC_REGIME_CAIXA = 'S'. It gates
    // the reference lookup and the CSLL choice in TributosTituloReceber.
    bool RegimeCaixa = false;
    // These come from the attendance's e-commerce order. With no such order they stay empty and
    // zero, and the Kovraio client swap in ClienteTituloReceber never fires.
    QString Canal;
    int ClienteKovraio = 0;
    int CondicaoKovraio = 0;
    // The title number, held as a double: either the invoice number or the run's drawn FATURA
    // number.
    double Titulo = 0;
    int Cliente = 0;
    int Categoria = 0;
    bool Veiculo = false;
    // Left empty when the lowest workshop order of the contact has no warranty registration; an
    // empty value is written as NULL.
    std::optional<QString> RGGarantia;
    // It is empty only for a condition that falls to the cheque branch and has no cheque date. The
    // row then gets a NULL DTA_VENCIMENTO and no rescheduled date, and the proposal link receives
    // 0.
    std::optional<rtl::TDateTime> Vencimento;
    double Valor = 0;
    // The collection fee is set only for kinds 'F' and 'N'. It is zeroed again when the condition
    // uses the accessories fee.
    double TaxaCobranca = 0;
    // Cash-regime reference row, when taken.
    bool ReferenciaTomada = false;
    // These are copied from the FIN_REF_REGIME_CAIXA row when ReferenciaRegimeCaixa takes it.
    // Otherwise they stay 0 and are still written as 0, not NULL.
    double RefBasePisCofins = 0, RefPis = 0, RefCofins = 0, RefBaseCsll = 0, RefPecas = 0,
           RefServicos = 0, RefCsll = 0;
    // Holds the contact whose reference was taken, or 0, which writes CONTATO_SERVIU_BASE_PCC as
    // NULL.
    int ContatoServiuBase = 0;
    // Empty values are written as NULL. Pis and Cofins stay empty when the invoice has none of the
    // three taxes; in that case Csll is set only from a positive cash-regime reference.
    std::optional<double> Pis, Cofins, Csll;
    double BasePcc = 0;
    // Filled by VerificaOrigem. The text "null" writes ORIGEM as NULL, and any other text is
    // converted with toLongLong.
    QString Origem;

    // N, C and D look a field up by name in Nota, Condicao and Dias at their current rows. TextoN
    // and TextoC add trimming, so blank text compares as empty.
    TField *N(const char *Campo) const { return Nota->FieldByName(QString::fromLatin1(Campo)); }
    TField *C(const char *Campo) const { return Condicao->FieldByName(QString::fromLatin1(Campo)); }
    TField *D(const char *Campo) const { return Dias->FieldByName(QString::fromLatin1(Campo)); }
    QString TextoN(const char *Campo) const { return N(Campo)->AsString().trimmed(); }
    QString TextoC(const char *Campo) const { return C(Campo)->AsString().trimmed(); }
    // The condition's last installment (or its only one, kind 'N').
    bool UltimaParcela(int ProcessadasCR) const
    {
        // True when the count of installment rows equals the processed count, or when the kind is
        // 'N'. Example: with 3 rows in Dias and ProcessadasCR at 3 this is the last installment;
        // at 2 it is not.
        return Dias->RecordCount() == ProcessadasCR || TipoPagto == QLatin1Char('N');
    }
};

// The later steps read what the earlier ones set. The e-commerce data must come before the payer,
// the cash-regime reference before the taxes, and the insert before the proposal link and the
// gatehouse row.
void TdmIntegracaoFinanceiraServer::GravaTituloReceber(int Empresa, int Revenda, int FatOperacao,
                                                       const QString &BancoDados, double Valor,
                                                       TDBXCallback *cbPfMensagem)
{
    // FcbEtapa points at this call's callback for the whole call. It gets its earlier value back
    // on every exit, including the early returns and a caught exception.
    const QScopedValueRollback<TDBXCallback *> mensagens(FcbEtapa, cbPfMensagem);
    // Any exception, including the EDatabaseError from NumeroTituloReceber, ends up in
    // MarcaErroExcecao; nothing propagates to the caller.
    try {
        TTituloReceber t;
        t.Nota = cdsInformacaoNota;
        t.Condicao = cdsCondicoesNota;
        t.Dias = cdsCondicaoDias;
        t.TipoPagto = t.TextoC("TIPO_PAGTO").isEmpty() ? QChar() : t.TextoC("TIPO_PAGTO").at(0);
        const int contato = t.N("CONTATO")->AsInteger();

        // The amount first: a condition too small for its installments
        // draws no number.
        if (!ValorTituloReceber(t, Valor))
            return;
        // Must run before ClienteTituloReceber, which compares the condition with the Canal and
        // CondicaoKovraio read here.
        ConfiguracaoTituloReceber(t, Empresa, Revenda);
        // The payer and the number first: a taken installment is looked for
        // under the title and client the row will carry.
        const int leasing = BuscaClienteLeasing(Empresa, Revenda, contato);
        // The CDC client is looked up only when there is no leasing client, so leasing always wins
        // in ClienteTituloReceber.
        const int cdc = leasing != 0 ? 0 : BuscaClienteCDC(Empresa, Revenda, contato);
        if (!NumeroTituloReceber(t, Empresa, Revenda))
            return;
        ClienteTituloReceber(t, leasing, cdc);
        if (!ParcelaLivre(t, Empresa, Revenda))
            return;
        VeiculoTituloReceber(t, Empresa, Revenda, FatOperacao);

        // The receivable's base is the invoice's own PCC base.
        Base_PCC_NF = IncidePCC() && t.N("VAL_BASE_PCC")->AsFloat() > 0 ? t.N("VAL_BASE_PCC")->AsFloat() : 0;
        // Reset here; the line further down recomputes this title's base from its own amount.
        Base_PCC_Titulo = 0;

        t.Vencimento = VencimentoTituloReceber(t, BancoDados);
        // ValorTotal keeps adding across titles and is not reset here.
        ValorTotal += t.Valor;

        // A null bank is passed as 0 to the fee lookup.
        const int banco = t.C("BANCO")->IsNull() ? 0 : t.C("BANCO")->AsInteger();
        if (t.TipoPagto == QLatin1Char('F') || t.TipoPagto == QLatin1Char('N'))
            t.TaxaCobranca = BuscaTaxaCobranca(Empresa, Revenda, t.N("DEPARTAMENTO")->AsInteger(),
                                               t.Cliente, banco);
        if (t.TextoC("UTILIZA_TAXA_ACESSORIOS") == QLatin1String("S"))
            t.TaxaCobranca = 0;

        // Must run before TributosTituloReceber, which reads RefCsll.
        ReferenciaRegimeCaixa(t, Empresa, Revenda);
        TributosTituloReceber(t);

        // Replaces the zero set above with this title's share of the invoice's PCC base, worked
        // out from t.Valor, the invoice total and Base_PCC_NF.
        Base_PCC_Titulo = BasePCCTitulo(t.Valor, t.N("TOT_NOTA_FISCAL")->AsFloat(), Base_PCC_NF);
        t.BasePcc = Base_PCC_Titulo;
        VerificaOrigem(Empresa, Revenda, t.Origem,
                       t.C("ORIGEM")->IsNull() ? QString() : t.C("ORIGEM")->AsString());

        // Taken before the insert from ParcelasProcessadas, the same counter the row's DUPLICATA
        // column is built from. The proposal link and the gatehouse row therefore name the
        // installment that was written.
        const QString duplicata = CompletaZeros(ParcelasProcessadas, 2);
        // A failed insert returns before the proposal link, so neither a link nor a gatehouse row
        // refers to a title that was not written.
        if (!ExecutaProtegido(InsercaoTituloReceber(t, Empresa, Revenda, FatOperacao, BancoDados)))
            return;
        const int condicao = t.C("CONDICAO")->AsInteger();
        const bool vinculado = VinculaPagamentoProposta(
            Empresa, Revenda, cbPfMensagem, QLatin1Char('N'), t.Vencimento.value_or(0), t.Valor,
            BancoDados, QStringLiteral("CR"), duplicata, condicao, t.Cliente, t.Titulo,
            t.N("OPERACAO")->AsInteger(), contato);
        // The gatehouse row is written only when the payment was linked to a proposal.
        if (vinculado)
            GravaPortaria(Empresa, Revenda, 0, t.Valor, QStringLiteral("N"), QStringLiteral("CR"),
                          QStringLiteral("null"), duplicata, t.N("DEPARTAMENTO")->AsInteger(),
                          t.Cliente, FatOperacao, t.Titulo);
    } catch (...) {
        MarcaErroExcecao(QStringLiteral("GravaTituloReceber"));
    }
}

// Step 1: the dealership's cash regime and the attendance's e-commerce order.
void TdmIntegracaoFinanceiraServer::ConfiguracaoTituloReceber(TTituloReceber &t, int Empresa,
                                                              int Revenda)
{
    {
        // The enclosing block ends r before e reuses sdsAuxiliar below.
        TConsultaAberta r(sdsAuxiliar,
                          QStringLiteral("select PCC_REGIME_CAIXA from GER_REVENDA where EMPRESA = ") +
                              rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda));
        // A missing dealership row counts as no cash regime.
        t.RegimeCaixa = !r.Vazia() && r.Texto("PCC_REGIME_CAIXA") == QLatin1String("S");
    }
    // Also kept on the module, outside t.
    bPvPCCRegimeCaixa = t.RegimeCaixa;
    // The inner joins to PEC_PARAMETRO and to the 'GIFT_PAYMENT' row of PEC_PAGTO_KOVRAIO mean an
    // order without those rows returns nothing. The left join to OFI_ATENDIMENTO adds no selected
    // column.
    TConsultaAberta e(
        sdsAuxiliar,
        QStringLiteral("select PPE.CANAL, PP.CLIENTE_PGTO_KOVRAIO, PPK.CONDICAO"
                       " from PEC_PEDIDO_ECOMMERCE PPE"
                       " left join OFI_ATENDIMENTO OA on OA.EMPRESA = PPE.EMPRESA"
                       " and OA.REVENDA = PPE.REVENDA and OA.CONTATO = PPE.CONTATO"
                       " join PEC_PARAMETRO PP on PP.EMPRESA = PPE.EMPRESA and PP.REVENDA = PPE.REVENDA"
                       " join PEC_PAGTO_KOVRAIO PPK on PPK.CONDICAO_KOVRAIO = 'GIFT_PAYMENT'"
                       " where PPE.EMPRESA = ") +
            rtl::IntToStr(Empresa) + QStringLiteral(" and PPE.REVENDA = ") + rtl::IntToStr(Revenda) +
            QStringLiteral(" and PPE.CONTATO = ") + rtl::IntToStr(t.N("CONTATO")->AsInteger()));
    // Only the first row is read; with no row the three fields keep their defaults.
    if (!e.Vazia()) {
        t.Canal = e.Texto("CANAL");
        t.ClienteKovraio = e.Campo("CLIENTE_PGTO_KOVRAIO")->AsInteger();
        t.CondicaoKovraio = e.Campo("CONDICAO")->AsInteger();
    }
}

// Step 8: the invoice number, or the run's invoice (FATURA) number drawn
// once for the run's first title.
bool TdmIntegracaoFinanceiraServer::NumeroTituloReceber(TTituloReceber &t, int Empresa, int Revenda)
{
    // With NotaFiscalFatura 'S', each title takes its invoice's number and no FATURA number is
    // drawn.
    if (NotaFiscalFatura == QLatin1Char('S')) {
        t.Titulo = t.N("NUMERO_NOTA_FISCAL")->AsFloat();
        return true;
    }
    // sPvFatura is filled only when empty. The first title of the run draws the number, and later
    // titles reuse it.
    if (sPvFatura.isEmpty()) {
        // Thrown before drawing; the catch in GravaTituloReceber turns it into MarcaErroExcecao.
        if (!dmGeralServer)
            throw EDatabaseError(QStringLiteral("Numeração indisponível: módulo geral do servidor não criado."));
        if (!SorteiaNumeroFatura(Empresa, Revenda, QStringLiteral("GravaTituloReceber: ")))
            return false;
    }
    t.Titulo = sPvFatura.toDouble();
    return true;
}

// Step 9: the leasing or CDC payer, else the billing client or the client
// (a "BEES" order's gift payment: the Kovraio client).
void TdmIntegracaoFinanceiraServer::ClienteTituloReceber(TTituloReceber &t, int Leasing, int Cdc)
{
    // The order of precedence is leasing, then CDC, then the billing client, then the invoice
    // client. Example: a "BEES" order whose condition equals CondicaoKovraio is charged to
    // ClienteKovraio, but only when there is neither a leasing nor a CDC client.
    if (Leasing != 0) {
        t.Cliente = Leasing;
    } else if (Cdc != 0) {
        t.Cliente = Cdc;
    } else {
        TField *faturamento = t.N("CLIENTE_FATURAMENTO");
        t.Cliente = faturamento->IsNull() ? t.N("CLIENTE")->AsInteger() : faturamento->AsInteger();
        if (t.Canal == QLatin1String("BEES") && t.C("CONDICAO")->AsInteger() == t.CondicaoKovraio)
            t.Cliente = t.ClienteKovraio;
    }
}

// Step 2: the installment number is raised past the receivables of this
// title and client that already hold it; the raised number stays.
bool TdmIntegracaoFinanceiraServer::SorteiaNumeroFatura(int Empresa, int Revenda, const QString &Rotina)
{
    // Without dmGeralServer the number is 0 and takes the failure path below. The call asks for
    // the next FATURA value of FIN_TITULO on the integration connection.
    const int numero = dmGeralServer ? dmGeralServer->BuscaProximoNumeroTran(
                                           sdsIntegraFinanceiro->SQLConnection(), Empresa, Revenda,
                                           QStringLiteral("FIN_TITULO"), QStringLiteral("FATURA"), 1)
                                     : 0;
    // On a number of zero or less, sPvFatura stays empty, so the next title of the run tries to
    // draw again.
    if (numero <= 0) {
        RegistraLogIntegracao(Rotina, QStringLiteral("número de fatura não obtido (") + rtl::IntToStr(numero) +
                                          QLatin1Char(')'));
        MarcaErro();
        return false;
    }
    sPvFatura = rtl::IntToStr(numero);
    return true;
}

// Searches under type "CR" with the title and client already set on t, starting from
// ParcelasProcessadas. FcbEtapa carries the callback installed by GravaTituloReceber.
bool TdmIntegracaoFinanceiraServer::ParcelaLivre(TTituloReceber &t, int Empresa, int Revenda)
{
    return ProcuraParcelaLivre(ParcelasProcessadas, Empresa, Revenda, t.Titulo, QStringLiteral("CR"),
                               t.Cliente, OrigemCondicao(), FcbEtapa);
}

// Steps 3 and 6: the vehicle's category and the workshop order's warranty
// registration.
void TdmIntegracaoFinanceiraServer::VeiculoTituloReceber(TTituloReceber &t, int Empresa,
                                                         int Revenda, int FatOperacao)
{
    // Only invoices flagged NOTA_VEICULO 'S' look up a vehicle, and only the first row of the
    // query gives the category.
    if (t.TextoN("NOTA_VEICULO") == QLatin1String("S")) {
        TConsultaAberta v(sdsAuxiliar,
                          QStringLiteral("select VV.CATEGORIA_VEICULO from FAT_MOVIMENTO_CAPA MC"
                                         " join FAT_MOVIMENTO_VEICULO MV on MV.EMPRESA = MC.EMPRESA"
                                         " and MV.REVENDA = MC.REVENDA"
                                         " and MV.NUMERO_NOTA_FISCAL = MC.NUMERO_NOTA_FISCAL"
                                         " and MV.SERIE_NOTA_FISCAL = MC.SERIE_NOTA_FISCAL"
                                         " and MV.TIPO_TRANSACAO = MC.TIPO_TRANSACAO"
                                         " and MV.CONTADOR = MC.CONTADOR"
                                         " join VEI_VEICULO VV on VV.EMPRESA = MV.EMPRESA"
                                         " and VV.VEICULO = MV.VEICULO"
                                         " where MC.EMPRESA = ") +
                              rtl::IntToStr(Empresa) + QStringLiteral(" and MC.REVENDA = ") + rtl::IntToStr(Revenda) +
                              QStringLiteral(" and MC.FATOPERACAO = ") + rtl::IntToStr(FatOperacao));
        // With no vehicle row, Veiculo stays false and Categoria stays 0. Both are then written as
        // NULL TIPO_ITEM and NULL CATEGORIA.
        if (!v.Vazia()) {
            t.Veiculo = true;
            t.Categoria = v.Campo("CATEGORIA_VEICULO")->AsInteger();
        }
    }
    // Ordered by NRO_OS, so only the lowest order number of the contact is examined. A null
    // registration there leaves RGGarantia empty even when a later order has one.
    TConsultaAberta o(sdsAuxiliar,
                      QStringLiteral("select RG_GARANTIA from OFI_ORDEM_SERVICO where EMPRESA = ") +
                          rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
                          QStringLiteral(" and CONTATO = ") + rtl::IntToStr(t.N("CONTATO")->AsInteger()) +
                          QStringLiteral(" order by NRO_OS"));
    if (!o.Vazia() && !o.Campo("RG_GARANTIA")->IsNull())
        t.RGGarantia = o.Campo("RG_GARANTIA")->AsString();
}

// Step 11 (weekdays 1 = Sunday ... 7 = Saturday).
std::optional<rtl::TDateTime>
TdmIntegracaoFinanceiraServer::VencimentoTituloReceber(const TTituloReceber &t,
                                                       const QString &BancoDados)
{
    const rtl::TDateTime emissao = t.N("DTA_ENTRADA_SAIDA")->AsDateTime();
    // Special clients with kind 'F' follow the grace-day, fixed-day and weekday rules below. Other
    // 'F' conditions just add the installment's days.
    if (bClienteEspecial && t.TipoPagto == QLatin1Char('F')) {
        rtl::TDateTime data = RetornaDataSePrimeiraParcela(t.D("PARCELA")->AsInteger() == 1, emissao,
                                                           t.D("QUANTIDADE_DIAS")->AsInteger());
        bool ok = false;
        // A blank or non-numeric CARENCIA_ESPECIAL, or a value of zero or less, adds no grace
        // days.
        const int carencia = t.TextoC("CARENCIA_ESPECIAL").toInt(&ok);
        if (ok && carencia > 0)
            data += carencia;
        // A fixed day earlier than the current day moves to the next month. Example: for a date of
        // 20 May, day 10 gives 10 June and day 25 gives 25 May. Day 31 in a 30-day month becomes
        // the 30th through DiaDoMes.
        const int dia = t.C("DIA_ESPECIFICO_ESPEC")->AsInteger();
        if (dia > 0) {
            int ano = 0, mes = 0, d = 0;
            rtl::DecodeDate(data, ano, mes, d);
            data = DiaDoMes(dia < d ? SomaMesNaData(data) : data, dia);
        }
        // The date only moves forward, by 1 to 6 days. Example: from a Thursday (5) to a wanted
        // Monday (2), 2 < 5, so 2 + 7 - 5 = 4 days. From a Monday (2) to a wanted Friday (6), 4
        // days are added.
        const int diaSemana = t.C("DIA_SEMANA_ESPECIAL")->AsInteger();
        const int semana = rtl::DayOfWeek(data);
        if (diaSemana > 0 && diaSemana != semana)
            data += diaSemana < semana ? diaSemana + 7 - semana : diaSemana - semana;
        return data;
    }
    if (t.TipoPagto == QLatin1Char('F')) {
        rtl::TDateTime data = emissao + t.D("QUANTIDADE_DIAS")->AsInteger();
        // The adjustment is asked again after each move. A date pushed onto another non-working
        // day therefore moves again, until DiasAjusteVencimento returns 0.
        if (t.TextoC("DESCONSIDERA_VENCTO_FERFIMSEM") == QLatin1String("S"))
            for (int ajuste = DiasAjusteVencimento(BancoDados, data); ajuste > 0;
                 ajuste = DiasAjusteVencimento(BancoDados, data))
                data += ajuste;
        return data;
    }
    // Kind 'O' falls due on the issue date. Every other kind, 'N' and blank included, takes the
    // condition's cheque date.
    if (t.TipoPagto == QLatin1Char('O'))
        return emissao;
    // A condition without a cheque date leaves the due date empty rather
    // than 30/12/1899.
    if (t.C("DTA_VENCIMENTO_CHEQUE")->IsNull())
        return std::nullopt;
    return t.C("DTA_VENCIMENTO_CHEQUE")->AsDateTime();
}

// Step 13: the amount, from Valor or from the condition's installment
// (IntegracaoFinanceiraParcelas.cpp, where the fee and the ISS come off).
bool TdmIntegracaoFinanceiraServer::ValorTituloReceber(TTituloReceber &t, double Valor)
{
    // A Valor of 0 means the amount comes from the current installment. A false result there stops
    // the title before any number is drawn.
    if (Valor == 0)
        return ValorParcelaCondicao(false, t.Valor);
    // Example: a Valor of 1000.00 with TaxaDescontadaReceber returning 25.00 gives a title of
    // 975.00.
    t.Valor = Valor - TaxaDescontadaReceber(Valor);
    return true;
}

// Step 16: the cash-regime PIS/COFINS/CSLL reference of this installment.
void TdmIntegracaoFinanceiraServer::ReferenciaRegimeCaixa(TTituloReceber &t, int Empresa,
                                                          int Revenda)
{
    // Outside the cash regime, every reference field and ContatoServiuBase stay 0.
    if (!t.RegimeCaixa)
        return;
    const int contato = t.N("CONTATO")->AsInteger();
    // Keyed by the contact, the invoice's CLIENTE field, and the workshop order and its type
    // (null-aware through IgualA). Also keyed by the condition and the installment number
    // ParcelasProcessadas.
    const QString sql =
        QStringLiteral("select VAL_BASE_PISCOFINS_ST, VAL_PIS_ST, VAL_COFINS_ST, VAL_BASE_CSLL,"
                       " VAL_PECAS, VAL_SERVICOS, VAL_CSLL, TITULOS_SOMADOS"
                       " from FIN_REF_REGIME_CAIXA where EMPRESA = ") +
        rtl::IntToStr(Empresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Revenda) +
        QStringLiteral(" and CONTATO = ") + rtl::IntToStr(contato) + QStringLiteral(" and CLIENTE = ") +
        rtl::IntToStr(t.N("CLIENTE")->AsInteger()) + QStringLiteral(" and NRO_OS") + IgualA(t.N("NRO_OS"), false) +
        QStringLiteral(" and TIPO") + IgualA(t.N("TIPO_OS"), true) +
        QStringLiteral(" and COND_PAGTO = ") + rtl::IntToStr(t.C("CONDICAO")->AsInteger()) +
        QStringLiteral(" and PARCELA = ") + rtl::IntToStr(ParcelasProcessadas);
    QString titulosSomados;
    {
        // The block closes r before MarcaContatoBasePCC runs.
        TConsultaAberta r(sdsAuxiliar, sql);
        if (r.Vazia())
            return;
        // Separate titles: the parts invoice takes the parts reference, the
        // services invoice the services one.
        const bool toma =
            sPvTituloSeparado != QLatin1String("S")
            || (t.TextoN("NOTA_PECAS") == QLatin1String("S") && r.Valor("VAL_PECAS") > 0)
            || (t.TextoN("NOTA_SERVICOS") == QLatin1String("S") && r.Valor("VAL_SERVICOS") > 0);
        // Without separate titles, any row is taken. Example: with separate titles, a parts
        // invoice whose row has VAL_PECAS 0 leaves the reference untaken and t unchanged.
        if (!toma)
            return;
        t.ReferenciaTomada = true;
        t.RefBasePisCofins = r.Valor("VAL_BASE_PISCOFINS_ST");
        t.RefPis = r.Valor("VAL_PIS_ST");
        t.RefCofins = r.Valor("VAL_COFINS_ST");
        t.RefBaseCsll = r.Valor("VAL_BASE_CSLL");
        t.RefPecas = r.Valor("VAL_PECAS");
        t.RefServicos = r.Valor("VAL_SERVICOS");
        t.RefCsll = r.Valor("VAL_CSLL");
        t.ContatoServiuBase = contato;
        titulosSomados = r.Texto("TITULOS_SOMADOS");
    }
    // An empty TITULOS_SOMADOS, or the literal text "null" in any case, marks nothing.
    if (!titulosSomados.isEmpty() && titulosSomados.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0)
        MarcaContatoBasePCC(Empresa, Revenda, contato, t.N("CLIENTE")->AsInteger(), titulosSomados);
}

// Step 17. The running totals cover the invoice (the generation clears them
// once per run): only the last installment of the invoice's last receivable
// condition takes the invoice's amounts less what the earlier titles
// withheld, so two term conditions never withhold the taxes twice.
void TdmIntegracaoFinanceiraServer::TributosTituloReceber(TTituloReceber &t)
{
    const double csll = t.N("VAL_CSLL")->AsFloat();
    const double pis = t.N("VAL_PIS_SUBST_TRIBUTARIA")->AsFloat();
    const double cofins = t.N("VAL_COFINS_SUBST_TRIBUTA")->AsFloat();
    // An invoice with none of the three taxes leaves Pis and Cofins empty and does not touch the
    // running totals.
    if (csll <= 0 && pis <= 0 && cofins <= 0) {
        if (t.RegimeCaixa && t.RefCsll > 0)
            t.Csll = t.RefCsll;
        return;
    }
    double tituloCsll = 0, tituloPis = 0, tituloCofins = 0;
    // Computes this title's share of each tax from the invoice total and t.Valor.
    RateiaPCCTitulo(t.N("TOT_NOTA_FISCAL")->AsFloat(), t.Valor, csll, pis, cofins, tituloCsll,
                    tituloPis, tituloCofins);
    // The last installment takes the remainder instead of its share, so rounding leaves no cents
    // over or under. Example: an invoice PIS of 10.00, with earlier titles summing 6.67, gives
    // this title 3.33.
    if (bPvUltimaCondicaoReceber && t.UltimaParcela(ParcelasProcessadasCR)) {
        tituloPis = Cents(pis - tot_pis);
        tituloCofins = Cents(cofins - tot_cofins);
        tituloCsll = Cents(csll - tot_csll);
    }
    tot_pis += tituloPis;
    tot_cofins += tituloCofins;
    tot_csll += tituloCsll;
    t.Pis = tituloPis;
    t.Cofins = tituloCofins;
    // In the cash regime, the reference CSLL is written even when it is 0, while the running total
    // still adds the computed share.
    t.Csll = t.RegimeCaixa ? t.RefCsll : tituloCsll;
}

// Steps 5 to 23 as one statement, columns in the steps' order.
QString TdmIntegracaoFinanceiraServer::InsercaoTituloReceber(const TTituloReceber &t, int Empresa,
                                                             int Revenda, int FatOperacao,
                                                             const QString &BancoDados)
{
    TInsercaoTitulo ins(QStringLiteral("FIN_TITULO"), BancoDados);
    // The lambdas map condition or invoice fields onto columns; opcional writes an empty value as
    // NULL.
    const auto inteiro = [&ins](const char *Coluna, TField *Campo) {
        ins.InteiroDoCampo(QString::fromLatin1(Coluna), Campo);
    };
    const auto texto = [&ins](const char *Coluna, TField *Campo) {
        ins.TextoDoCampo(QString::fromLatin1(Coluna), Campo);
    };
    const auto opcional = [&ins](const char *Coluna, const std::optional<double> &Valor) {
        if (Valor)
            ins.Dinheiro(QString::fromLatin1(Coluna), *Valor);
        else
            ins.Nulo(QString::fromLatin1(Coluna));
    };
    // A blank TIPO_COBRANCA on the invoice is written as "S".
    const QString cobranca = t.TextoN("TIPO_COBRANCA");
    ins.Inteiro(QStringLiteral("EMPRESA"), Empresa)
        .Inteiro(QStringLiteral("REVENDA"), Revenda)
        .Inteiro(QStringLiteral("FATOPERACAO"), FatOperacao)
        .Texto(QStringLiteral("TIPO"), QStringLiteral("CR"))
        .Texto(QStringLiteral("TIPO_COBRANCA"), cobranca.isEmpty() ? QStringLiteral("S") : cobranca)
        .Texto(QStringLiteral("AUTORIZACAO"), QStringLiteral("S"))
        .Texto(QStringLiteral("STATUS"), QStringLiteral("EM"));
    if (t.RGGarantia)
        ins.Texto(QStringLiteral("RG_GARANTIA"), *t.RGGarantia);
    else
        ins.Nulo(QStringLiteral("RG_GARANTIA"));
    inteiro("REVENDA_COMPROMISSO", t.N("REVENDA_COMPROMISSO"));
    // DUPLICATA is built from ParcelasProcessadas at insert time, the same counter that gave the
    // duplicata text in GravaTituloReceber.
    ins.Numero(QStringLiteral("TITULO"), t.Titulo)
        .Duplicata(QStringLiteral("DUPLICATA"), ParcelasProcessadas)
        .Inteiro(QStringLiteral("CLIENTE"), t.Cliente);
    inteiro("OPERACAO", t.N("OPERACAO"));
    ins.Texto(QStringLiteral("IMPRESSAO"), QStringLiteral("N"));
    inteiro("DEPARTAMENTO", t.N("DEPARTAMENTO"));
    inteiro("USUARIO", t.N("USUARIO"));
    // The issue date also serves as the accounting date.
    const rtl::TDateTime emissao = t.N("DTA_ENTRADA_SAIDA")->AsDateTime();
    ins.Data(QStringLiteral("DTA_EMISSAO"), emissao).Data(QStringLiteral("DTA_CONTABIL"), emissao);
    if (t.Vencimento)
        ins.Data(QStringLiteral("DTA_VENCIMENTO"), *t.Vencimento);
    else
        ins.Nulo(QStringLiteral("DTA_VENCIMENTO"));
    ins.Texto(QStringLiteral("PAGAR_RECEBER"), QStringLiteral("R"))
        .Texto(QStringLiteral("HISTORICO"),
               QStringLiteral("LANCAMENTO REF. PEDIDO: ") + t.N("CONTATO")->AsString().trimmed())
        .Dinheiro(QStringLiteral("VAL_TITULO"), t.Valor);
    // A null or blank condition bank writes NULL.
    if (t.C("BANCO")->IsNull() || t.TextoC("BANCO").isEmpty())
        ins.Nulo(QStringLiteral("BANCO"));
    else
        ins.Inteiro(QStringLiteral("BANCO"), t.C("BANCO")->AsInteger());
    opcional("VAL_PIS", t.Pis);
    opcional("VAL_COFINS", t.Cofins);
    opcional("VAL_CSLL", t.Csll);
    ins.Data(QStringLiteral("DTA_ULTIMA_ALTERACAO"), DataAtual)
        .Dinheiro(QStringLiteral("TAXA_COBRANCA"), t.TaxaCobranca)
        .Dinheiro(QStringLiteral("BASE_PCC"), t.BasePcc);
    // "null" is written as NULL. Any other text goes through toLongLong, which yields 0 for text
    // that is not a number.
    if (t.Origem == QLatin1String("null"))
        ins.Nulo(QStringLiteral("ORIGEM"));
    else
        ins.Inteiro(QStringLiteral("ORIGEM"), t.Origem.toLongLong());
    texto("CONTRA_APRESENTACAO", t.C("CONTRA_APRESENTACAO"));
    inteiro("CONDICAO", t.C("CONDICAO"));
    texto("IDENTIFICACAO", t.C("IDENTIFICACAO"));
    texto("NRO_PAC", t.C("NRO_PAC"));
    texto("DES_PAGAMENTO", t.C("DES_PAGAMENTO"));
    // Taxa is a module member, not a field of t.
    ins.Percentual(QStringLiteral("TAXA_ADMINISTRADORA"), Taxa);
    inteiro("CONTADOR_OPERACAO_CONDICAO", t.C("CONTADOR"));
    ins.Dinheiro(QStringLiteral("VAL_BASE_PISCOFINS_ST"), t.RefBasePisCofins)
        .Dinheiro(QStringLiteral("VAL_PIS_ST"), t.RefPis)
        .Dinheiro(QStringLiteral("VAL_COFINS_ST"), t.RefCofins)
        .Dinheiro(QStringLiteral("VAL_BASE_CSLL"), t.RefBaseCsll)
        .Dinheiro(QStringLiteral("VAL_PECAS"), t.RefPecas)
        .Dinheiro(QStringLiteral("VAL_SERVICOS"), t.RefServicos);
    // Positive values are written and 0 becomes NULL; the same rule holds for CATEGORIA below.
    if (t.ContatoServiuBase >= 1)
        ins.Inteiro(QStringLiteral("CONTATO_SERVIU_BASE_PCC"), t.ContatoServiuBase);
    else
        ins.Nulo(QStringLiteral("CONTATO_SERVIU_BASE_PCC"));
    if (t.Veiculo)
        ins.Texto(QStringLiteral("TIPO_ITEM"), QStringLiteral("V"));
    else
        ins.Nulo(QStringLiteral("TIPO_ITEM"));
    const QString solicitacao = t.TextoN("SOLICITACAO_SERVICO");
    if (solicitacao.isEmpty())
        ins.Nulo(QStringLiteral("SOLICITACAO_SERVICO"));
    else
        ins.Texto(QStringLiteral("SOLICITACAO_SERVICO"), solicitacao);
    if (t.Categoria >= 1)
        ins.Inteiro(QStringLiteral("CATEGORIA"), t.Categoria);
    else
        ins.Nulo(QStringLiteral("CATEGORIA"));
    // All three are needed: FINAME 'S', at least one day, and a due date. Example: a due date of
    // 10 March with 30 days gives a rescheduled date of 9 April.
    const int diasFiname = t.C("NRO_DIAS_CONDICAO_FINAME")->AsInteger();
    if (t.TextoC("FINAME") == QLatin1String("S") && diasFiname >= 1 && t.Vencimento)
        ins.Data(QStringLiteral("DTA_VENCIMENTO_REAGENDADO"), *t.Vencimento + diasFiname);
    else
        ins.Nulo(QStringLiteral("DTA_VENCIMENTO_REAGENDADO"));
    // Only the statement text is returned; GravaTituloReceber executes it through
    // ExecutaProtegido.
    return ins.Comando();
}
