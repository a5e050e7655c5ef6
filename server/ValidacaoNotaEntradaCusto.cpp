// Item cost of the incoming-invoice validation and the close of the
// write-back pass: the entry cost of each row with and without the retained
// ICMS (VAL_CUSTO_MEDIO, VAL_CUSTO_MEDIO_SEM_ICMSRET), worked in cents from
// the item's working record and the row as the earlier write-back steps left
// it; the row's remaining fields; and, after the pass, the warning on
// retained ICMS to collect. GravaItens (ValidacaoNotaEntradaGravacaoItens.cpp)
// calls these for each matched row before posting it.
#include "server/ValidacaoNotaEntrada.h"

#include "framework/BrevikUtilsDatas.h"
#include "framework/UAplicacao.h"
#include "platform/data/DBClient.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"
#include "server/ArredondamentoFiscal.h"
#include "server/udmGeralServer.h"
#include "server/udmGeralServerFiscalApoio.h"

#include <cmath>

using namespace fiscal;

using validacao::EhS;
using validacao::Zero;

namespace {

// What the ICMS costing rule of a national invoice adds (positive) or takes
// (negative), in cents.
double ICMSNacionalNoCusto(const TValidacaoNotaEntrada &v, const RItemLista &r, const QString &regra)
{
    // Row values read with Item are in reais and are turned into cents here, while r.Vlr_ICMS is
    // already in cents and is used as it stands.
    const double icmsLinha = v.Item("VAL_ICMS");
    const double icmsOutros = v.Item("VALOR_ICMS_AUX_OUTROS");
    const double icmsFreteSeguro = v.Item("VAL_ICMS_FRETE_SEGURO") * 100;
    // i prefers the row's own ICMS, e.g. VAL_ICMS 12.50 gives 1250; the working record's Vlr_ICMS
    // is used only when the row has none.
    const double i = icmsLinha > 0 ? icmsLinha * 100 : r.Vlr_ICMS;
    // Rule S adds the invoice's own ICMS plus the freight and insurance ICMS. The own ICMS is i
    // when bLcGravaICMSOperPropria is set and either ICMS is positive; otherwise it is the other
    // ICMS when positive, else the record's. E.g. i = 1250 and VAL_ICMS_FRETE_SEGURO 2.00 return
    // 1450.
    if (regra == QLatin1String("S")) {
        const double proprio = v.bLcGravaICMSOperPropria && (icmsLinha > 0 || r.Vlr_ICMS > 0)
                                   ? i
                                   : (icmsOutros <= 0 ? r.Vlr_ICMS : icmsOutros * 100);
        return proprio + icmsFreteSeguro;
    }
    // Rule D takes off the first positive of row ICMS, record ICMS and other ICMS, plus the
    // freight and insurance ICMS. E.g. row 0, record 800 and freight ICMS 1.00 give -900.
    if (regra == QLatin1String("D")) {
        double deduzido = 0;
        if (icmsLinha > 0)
            deduzido = icmsLinha * 100;
        else if (r.Vlr_ICMS > 0)
            deduzido = r.Vlr_ICMS;
        else if (icmsOutros > 0)
            deduzido = icmsOutros * 100;
        return -(deduzido + icmsFreteSeguro);
    }
    if (regra == QLatin1String("I"))
        return i;
    if (regra == QLatin1String("O"))
        return -(i + icmsFreteSeguro);
    // T and X move only the other ICMS; any other rule, including an empty one, leaves the cost
    // unchanged.
    if (regra == QLatin1String("T"))
        return icmsOutros * 100;
    if (regra == QLatin1String("X"))
        return -icmsOutros * 100;
    return 0;
}

// IPI of a national invoice, in cents: an industrialisation entry credits
// it; an item taxed by IPI in a dealership that taxes parts keeps it only on
// a transfer entry.
double IPINacionalNoCusto(TValidacaoNotaEntrada &v, const RItemLista &r, bool entradaTransferencia)
{
    // Vlr_IPI is in reais, so an IPI of 5.00 on an industrialisation entry returns -500, which the
    // caller adds.
    if (v.bLcEntradaIndustrializacao)
        return -r.Vlr_IPI * 100;
    // Without Aplicacao this test is skipped and the IPI is added in full.
    if (Aplicacao && Aplicacao->Tributa_IPI_Pecas()
        && v.Modulo.ItemTributaIPI(EmpresaSessao(), r.CodigoItemAtual))
        return entradaTransferencia ? r.Vlr_IPI * 100 : 0;
    return r.Vlr_IPI * 100;
}

// Import costs, IPI, PIS/COFINS and ICMS of an import, applied to c (cents).
double CustoImportacao(const TValidacaoNotaEntrada &v, const RItemLista &r, const QString &regra,
                       double c)
{
    const double icmsLinha = v.Item("VAL_ICMS");
    const double icmsOutros = v.Item("VALOR_ICMS_AUX_OUTROS");
    const double icmsFreteSeguro = v.Item("VAL_ICMS_FRETE_SEGURO") * 100;
    // Without a net weight the cost is rebuilt as the Siscomex fee, customs expenses and import
    // tax on top of c. With a weight only the customs expenses are added.
    if (v.Cab("VAL_PESO_LIQUIDO") <= 0)
        c = v.Item("VAL_TXSISCOMEX") * 100 + v.Item("VAL_DESP_ADUANEIRA") * 100
            + r.Imposto_importacao * 100 + c;
    else
        c += v.Item("VAL_DESP_ADUANEIRA") * 100;
    // S adds the IPI and D takes it off; any other value leaves it out of the cost.
    const QString ipiCusto = v.CabTexto("VAL_IPI_CUSTO");
    if (ipiCusto == QLatin1String("S"))
        c += r.Vlr_IPI * 100;
    else if (ipiCusto == QLatin1String("D"))
        c -= r.Vlr_IPI * 100;
    // The record's PIS and COFINS are already in cents.
    const QString pisCofins = v.CabTexto("SUBST_PISCOFINS_PECA");
    if (pisCofins == QLatin1String("S"))
        c += r.Vlr_PIS + r.Vlr_COFINS;
    else if (pisCofins == QLatin1String("D"))
        c -= r.Vlr_PIS + r.Vlr_COFINS;
    // In a PR dealership whose SOMA_ICMS_NORMAL is N, the ICMS leaves the cost whatever costing
    // rule was passed in. What leaves is the record's ICMS, or its other ICMS when that is not
    // positive, plus the freight and insurance ICMS.
    if (v.CabTexto("SOMA_ICMS_NORMAL") == QLatin1String("N") && UFRevendaSessao() == QLatin1String("PR")) {
        c -= (r.Vlr_ICMS > 0 ? r.Vlr_ICMS : r.Valor_ICMS_Aux_Outros) + icmsFreteSeguro;
    } else if (regra == QLatin1String("S")) {
        // When neither the row nor the record has ICMS, the other ICMS is used if positive;
        // otherwise the record's value added here is zero or less.
        if (icmsLinha <= 0 && r.Vlr_ICMS <= 0)
            c += icmsOutros <= 0 ? r.Vlr_ICMS : icmsOutros * 100;
        else
            c += icmsLinha > 0 ? icmsLinha * 100 : r.Vlr_ICMS;
        c += icmsFreteSeguro;
    } else if (regra == QLatin1String("D")) {
        // Unlike the national rule D, only the record's ICMS is taken off here.
        c -= r.Vlr_ICMS + icmsFreteSeguro;
    }
    return c;
}

} // namespace

// Returns the cost with retained ICMS, in cents, and leaves in c2 the same cost before the
// retained ICMS; both lose the Simples Nacional credit. The record's Vlr_ fields used without a
// factor are already in cents.
double TValidacaoNotaEntrada::CalculaCustoItem(const RItemLista &r, double &c2)
{
    const bool importacao = EhS(CabTexto("NOTA_PRODUTO_IMPORTADO"));
    const QString somaICMS = CabTexto("SOMA_ICMS_NORMAL_CUSTO");
    // Only an entry of subtype T counts as a transfer. A transfer keeps IPI where the dealership
    // taxes the part, and takes no PIS/COFINS credits.
    const bool entradaTransferencia = sLcTipo == QLatin1String("E")
                                      && sLcSubtipoTransacao == QLatin1String("T");

    // Vlr_Total is in reais and Vlr_Desc in cents, so 100.00 with a 5.00 discount starts at 9500.
    double c = r.Vlr_Total * 100 - r.Vlr_Desc;
    // Desonerated ICMS leaves the cost only when the header says the invoice discounted it.
    if (EhS(CabTexto("ICMSDESONERADO_DESCONTADONOTA")))
        c -= r.Vlr_ICMS_Desonerado * 100;
    // An import takes its ICMS, IPI and PIS/COFINS from CustoImportacao. A national invoice takes
    // them from the two helpers, plus charges and packaging.
    if (importacao) {
        c = CustoImportacao(*this, r, somaICMS, c);
    } else {
        c += ICMSNacionalNoCusto(*this, r, somaICMS);
        c += IPINacionalNoCusto(*this, r, entradaTransferencia);
        c += r.Vlr_Encargos + r.Vlr_Embalagem;
    }
    // Freight, insurance and PF freight are added on both paths.
    c += r.Vlr_Frete + r.Vlr_Seguro + r.Vlr_FretePF;
    if (EhS(CabTexto("SOMA_ICMS_ANTECIPADO_CUSTO")))
        c += r.Val_icms_antecipado * 100;
    // The row's SUFRAMA value counts only when the header carries a SUFRAMA total.
    if (Cab("TOT_SUFRAMA") > 0)
        c += Item("VAL_SUFRAMA") * 100;

    // Non-cumulative PIS/COFINS credits; COFINS became non-cumulative in
    // February 2004.
    if (importacao) {
        // An import adds its COFINS increase instead of taking credits.
        c += Item("VAL_MAJORACAO_COFINS") * 100;
    } else if (!bLcLucroPresumido && !entradaTransferencia) {
        c -= r.Vlr_PIS + r.Vlr_PISOutros;
        // Without Aplicacao the processing date read is 0, which is compared against the cut-off
        // like any other date.
        const double processamento = Aplicacao ? Aplicacao->DataProcessamento() : 0;
        if (!(processamento < AmPData(QStringLiteral("200402"))))
            c -= r.Vlr_COFINS + r.Vlr_COFINSOutros;
    }

    // S always takes the PF freight ICMS off. P does so only when that ICMS is not kept, or when
    // the caller does not add PF freight to retained ICMS, or does not handle parts stock by ST.
    const QString deduzFretePF = CabTexto("DEDUZ_ICMS_FPF_CUSTO_PECA");
    if (deduzFretePF == QLatin1String("S"))
        c -= r.Vlr_ICMS_FretePF;
    else if (deduzFretePF == QLatin1String("P")
             && (bLcNaoTiraICMSFretePF || !Args.Soma_FretePF_ICMRet || !Args.EstPecas_ST))
        c -= r.Vlr_ICMS_FretePF;

    c -= (Item("VAL_PIS_FPF") + Item("VAL_COFINS_FPF")) * 100;
    // An import already added its customs expenses in CustoImportacao, so they are added here only
    // for a national invoice.
    if (!importacao)
        c += Item("VAL_DESP_ADUANEIRA") * 100;
    c += (Item("VAL_SERVICO_COMANDER") + Item("VAL_AFRMM")) * 100;

    if (somaICMS == QLatin1String("I") || somaICMS == QLatin1String("S"))
        c += Item("VAL_ICMS_COMB_POBREZA") * 100;
    else if (somaICMS == QLatin1String("D") || somaICMS == QLatin1String("O"))
        c -= Item("VAL_ICMS_COMB_POBREZA") * 100;

    c += Item("VAL_FCP_ST") * 100;
    // c2 is taken here, so it holds everything except the retained ICMS, the retained ICMS to
    // collect and the FCP ST to collect.
    c2 = c;
    // E.g. c = 10000 with retained ICMS 5.00 becomes 10500 while c2 stays 10000. A Simples credit
    // of 1.00 then leaves 10400 and 9900.
    if (EhS(CabTexto("SOMA_ICMRET_CUSTO")) && !EhS(CabTexto("REGIME_ESPECIAL_ST")))
        c += (Item("VAL_ICMS_RETIDO") + Item("VALOR_ICMSRET_ARECOLHER")
              + Item("VAL_FCP_ST_ARECOLHER"))
             * 100;
    const double creditoSimples = Item("VAL_CREDITO_ICMS_SIMPLES_NAC") * 100;
    c -= creditoSimples;
    c2 -= creditoSimples;
    return c;
}

void TValidacaoNotaEntrada::ConfereCustoNegativo(double &c, double &c2)
{
    // Only c is checked; a negative c2 alongside a non-negative c passes.
    if (!(c < 0))
        return;
    // Each row is checked as it is costed: a negative cost found only on an
    // earlier row would otherwise be written and later posted to stock.
    if (iLcBloqueiaCustoNegativo < 0)
        iLcBloqueiaCustoNegativo =
            Modulo.BloqueiaCondicaoZerada(int(Cab("CONTATO"))) ? 1 : 0;
    // When the contact does not block, a negative cost is written as zero in both fields.
    if (iLcBloqueiaCustoNegativo == 0) {
        c = 0;
        c2 = 0;
        return;
    }
    // The refused row is not written; the rows posted before it stay.
    if (Modulo.cdsItens->State() == dsEdit)
        Modulo.cdsItens->Cancel();
    // The message shows the cost in reais: c = -123456 is formatted from -1234.56 with the mask.
    Recusa(QStringLiteral("mtError#$#A Nota Fiscal gerou custo médio negativo [%1].\r\n"
                          "A operação não será efetuada.")
               .arg(rtl::FormatFloat(QStringLiteral("###,##0.00"), E2(c / 100))));
}

void TValidacaoNotaEntrada::GravaCustoItem(double c, double c2)
{
    // A return that already carries its cost keeps it, and so does every
    // row when the caller keeps the stored average costs.
    const bool devolucao = sLcTipo == QLatin1String("E") && sLcSubtipoTransacao == QLatin1String("D");
    // The return test needs at least one cent of stored cost, so a return row stored at 0.00 is
    // costed again.
    if ((devolucao && Item("VAL_CUSTO_MEDIO") >= 0.01) || Args.UsarCustoMedio)
        return;
    // A NaN is written as zero instead of reaching the fields.
    if (std::isnan(c))
        c = 0;
    if (std::isnan(c2))
        c2 = 0;
    double custo = c / 100;
    // The markup applies to VAL_CUSTO_MEDIO only: c = 10000 at 5 percent gives 100 * 5 / 100 + 100
    // = 105, while the cost without retained ICMS stays c2 / 100.
    if (sLcAplicaPctAcrescCustoMed == QLatin1String("S"))
        custo = c / 100 * dLcPctAcrescCustoMed / 100 + c / 100;
    Modulo.cdsItens->FieldByName(QStringLiteral("VAL_CUSTO_MEDIO"))->SetAsFloat(custo);
    Modulo.cdsItens->FieldByName(QStringLiteral("VAL_CUSTO_MEDIO_SEM_ICMSRET"))->SetAsFloat(c2 / 100);
}

void TValidacaoNotaEntrada::GravaDemaisCamposItem(const RItemLista &r)
{
    TClientDataSet *cdsItens = Modulo.cdsItens;
    auto poe = [cdsItens](const char *nome, double valor) {
        cdsItens->FieldByName(QString::fromLatin1(nome))->SetAsFloat(valor);
    };

    // The caller's margin fills only an empty margin on a row with retained ICMS, and only when
    // data is written.
    if (Args.GravarDados && Item("VAL_ICMS_RETIDO") > 0 && Item("PCT_MARGEM_LUCRO_ITEM") == 0)
        poe("PCT_MARGEM_LUCRO_ITEM", Args.Margem_Lucro);

    // Unit retained ICMS: the row's own, else the stock's proportion.
    poe("VAL_ICMS_RETIDO_UNITARIO_AUX", Item("VAL_ICMS_RETIDO"));
    poe("BASE_ICMS_RETIDO_UNITARIO_AUX", Item("VAL_BASE_ICM_RETIDO"));
    // Only a zero base sends the row to the stock row, and then both unit fields are replaced from
    // it.
    if (Item("BASE_ICMS_RETIDO_UNITARIO_AUX") == 0) {
        const double quantidade = Item("QUANTIDADE");
        // The query keeps QTD_CONTABIL above zero, so the division holds. E.g. quantity 3 and
        // stock retained ICMS 40.00 over 10 units give 12.00. Without such a row the row's own
        // values stay.
        LePrimeiraLinha(
            Modulo.SqlDataSet(QStringLiteral("sdsAAux")),
            rtl::Preenche(QStringLiteral(" SELECT QTD_CONTABIL, VAL_ICMS_RETIDO, BASE_ICMS_RETIDO "
                                         " FROM PEC_ITEM_REVENDA  WHERE EMPRESA = %1   AND REVENDA = %2"
                                         "   AND ITEM_ESTOQUE = %3   AND VAL_ICMS_RETIDO IS NOT NULL "
                                         "   AND VAL_ICMS_RETIDO > 0    AND QTD_CONTABIL > 0 "),
                          EmpresaSessao(), RevendaSessao(), int(Item("ITEM_ESTOQUE"))),
            [&](TSQLDataSet *sds) {
                const double contabil = sds->FieldByName(QStringLiteral("QTD_CONTABIL"))->AsFloat();
                poe("VAL_ICMS_RETIDO_UNITARIO_AUX",
                    R2(quantidade * sds->FieldByName(QStringLiteral("VAL_ICMS_RETIDO"))->AsFloat()
                       / contabil));
                poe("BASE_ICMS_RETIDO_UNITARIO_AUX",
                    R2(quantidade * sds->FieldByName(QStringLiteral("BASE_ICMS_RETIDO"))->AsFloat()
                       / contabil));
            });
    }
    // A return from a Simples Nacional customer carries no unit retained ICMS.
    if (sLcTipo == QLatin1String("E") && sLcSubtipoTransacao == QLatin1String("D")
        && Item("VAL_ICMS_RETIDO_UNITARIO_AUX") > 0 && ItemTexto("CST_NF_ENTRADA") == QLatin1String("900")) {
        // A client with no row counts as not in Simples Nacional.
        QString simples = QStringLiteral("N");
        LePrimeiraLinha(Modulo.sdsConsultaLoc,
                        QStringLiteral("select coalesce(ENQUADRADO_NO_SIMPLES, 'N') "
                                       "ENQUADRADO_NO_SIMPLES  from FAT_CLIENTE where CLIENTE = %1")
                            .arg(qint64(Cab("CLIENTE"))),
                        [&](TSQLDataSet *sds) {
                            simples = sds->FieldByName(QStringLiteral("ENQUADRADO_NO_SIMPLES"))
                                          ->AsString()
                                          .trimmed();
                        });
        if (EhS(simples)) {
            poe("VAL_ICMS_RETIDO_UNITARIO_AUX", 0);
            poe("BASE_ICMS_RETIDO_UNITARIO_AUX", 0);
        }
    }

    if (Args.PAjustarDiferencas)
        cdsItens->FieldByName(QStringLiteral("CALCULADO"))->SetAsString(QStringLiteral("S"));

    // PF retained ICMS is cleared on every row; the anticipated ICMS and the PF PIS/COFINS come
    // from the working record.
    poe("BASE_ICMS_RETIDO_PF", 0);
    poe("VAL_ICMS_RETIDO_PF", 0);
    cdsItens->FieldByName(QStringLiteral("CALCULA_ICMS_ANTECIPADO"))->SetAsString(r.Calcula_icms_antecipado);
    poe("BASE_ICMS_ANTECIPADO", r.Base_icms_antecipado);
    poe("ALIQ_ICMS_ANTECIPADO_NF_ORIGEM", r.Aliq_icms_antecipado_nf_origem);
    poe("ALIQ_ICMS_ANTECIPADO_INTERNA", r.Aliq_icms_antecipado_interna);
    poe("VAL_ICMS_ANTECIPADO", r.Val_icms_antecipado);
    poe("BASE_PIS_FPF", r.Base_PIS_FPF);
    poe("VAL_PIS_FPF", r.VAL_PIS_FPF);
    poe("BASE_COFINS_FPF", r.Base_COFINS_FPF);
    poe("VAL_COFINS_FPF", r.VAL_COFINS_FPF);

    // A zero base clears its percentage; a nonzero base keeps whatever percentage the row already
    // has.
    if (Zero(Item("BASE_PIS")))
        poe("PCT_PIS", 0);
    if (Zero(Item("BASE_COFINS")))
        poe("PCT_COFINS", 0);

    // Everything below is written only when data is written.
    if (!Args.GravarDados)
        return;
    if (EhS(CabTexto("ICMSDESONERADO_DESCONTADONOTA")))
        poe("VAL_DESCONTO", Item("VAL_DESCONTO") + Item("VAL_ICMS_COMO_DESCONTO"));
    // Tax substitution not highlighted on the invoice: what the row's
    // retained ICMS holds beyond what was highlighted.
    const double baseND = Item("BASEST_NAO_DESTACADO"), valorND = Item("VALORST_NAO_DESTACADO");
    const double baseRet = Item("VAL_BASE_ICM_RETIDO"), valorRet = Item("VAL_ICMS_RETIDO");
    // If either pair is all zero, nothing is taken as not highlighted.
    if ((baseND == 0 && valorND == 0) || (baseRet == 0 && valorRet == 0)) {
        poe("BASEST_NAO_DESTACADO", 0);
        poe("VALORST_NAO_DESTACADO", 0);
    } else {
        // E.g. a retained base of 1000 and value of 180, against 400 and 72 highlighted, write 600
        // and 108. If either difference is zero, both fields are zeroed.
        const double base = baseRet - baseND, valor = valorRet - valorND;
        const bool algumZero = Zero(base) || Zero(valor);
        poe("BASEST_NAO_DESTACADO", algumZero ? 0 : base);
        poe("VALORST_NAO_DESTACADO", algumZero ? 0 : valor);
    }
}

void TValidacaoNotaEntrada::AvisaICMSRetidoARecolher()
{
    // dLcTotICMSRetRecolherMVA is accumulated by the retained ICMS reconciliation. The warning is
    // only sent; nothing is refused here.
    if (bLcMVAReduzidaXML && dLcTotICMSRetRecolherMVA > 0)
        Envia(QStringLiteral("mtWarning#$#Esta Nota Fiscal terá ICMS Retido a Recolher a ser pago ao Sefaz."));
}
