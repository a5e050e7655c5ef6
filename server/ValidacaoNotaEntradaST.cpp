// Second half of the per-item tax walk of the incoming-invoice validation:
// PIS/COFINS on the accessory amounts, the substitution ICMS (computed, or
// spread from the header), the substitution ICMS to be collected, the
// PIS/COFINS base and values, and the ICMS and substitution ICMS of an
// import invoice built from its import costs.
#include "server/ValidacaoNotaEntrada.h"

#include "framework/UAplicacao.h"
#include "server/ArredondamentoFiscal.h"
#include "server/udmGeralServer.h"
#include "server/udmGeralServerFiscalApoio.h"

#include <cmath>

using namespace fiscal;

using validacao::EhS;

// The order matters. CalculaICMSRetidoARecolher may move or clear the ST fields that
// CalculaICMSRetidoItem sets, and it adds what is left to the run totals. CalculaPisCofinsItem can
// add Vlr_ICMS_RT to the PIS/COFINS base. CalculaImportacaoItem reads the Vlr_PIS and Vlr_COFINS
// that CalculaPisCofinsItem leaves.
void TValidacaoNotaEntrada::CalculaSTEPisCofinsItem(TPassoItem &s)
{
    CalculaPisCofinsAcessorios(s);  // 23
    // The ST amount is worked out here only when the XML's ST values are not taken as they stand
    // and differences are being adjusted; otherwise the item keeps the ST fields it already
    // carries.
    if (!bLcConsideraICMSSTXML && Args.PAjustarDiferencas)
        CalculaICMSRetidoItem(s);  // 24, 25
    CalculaICMSRetidoARecolher(s);  // 26
    CalculaPisCofinsItem(s);        // 27
    CalculaImportacaoItem(s);       // 28
}

void TValidacaoNotaEntrada::CalculaPisCofinsAcessorios(TPassoItem &s)
{
    RItemLista &r = s.r;
    // Nothing is calculated on the accessories of an import invoice, when sLcCalculaPisCofins is
    // "N", or in XML-only mode; each tax then ends with base and value at zero.
    const bool calcula = !EhS(CabTexto("NOTA_PRODUTO_IMPORTADO"))
                         && sLcCalculaPisCofins != QLatin1String("N") && !bLcSomenteValoresXML;
    auto calculaUm = [&](double basePct, double importado, double pct, double &base,
                         double &valor, double &totBase, double &totValor) {
        // Reset first, so an item with no base share (basePct 0) or with nothing to calculate ends
        // at zero rather than with an earlier value.
        base = valor = 0;
        if (!calcula || basePct == 0)
            return;
        // The four item amounts are divided by 100 here, while the ICMS amounts below are
        // subtracted as they stand; for example, freight 5000 and insurance 2500 give a = 75.
        double a = (r.Vlr_Frete + r.Vlr_Seguro + r.Vlr_Encargos + r.Vlr_Embalagem) / 100;
        if (Modulo.bPvExcluirICMSBasePisCofins) {
            // ValICMSFSEE is used when positive, else Vlr_ICMFreteSeg divided by 100; the deferred
            // accessory ICMS also comes off when the second switch is on.
            a -= r.ValICMSFSEE > 0 ? r.ValICMSFSEE : r.Vlr_ICMFreteSeg / 100;
            if (Modulo.bPvEclICMSDiferBasePisCofins && r.ValICMSDiferidoFSEE > 0)
                a -= r.ValICMSDiferidoFSEE;
        }
        base = TdmGeralServer::CalculaValorImposto(2, 100, 0, 100, a);
        // The value uses the imported rate whenever it is positive and the item rate otherwise,
        // over the same amount a as the base.
        valor = TdmGeralServer::CalculaValorImposto(2, 100, 0, importado > 0 ? importado : pct, a);
        // The run totals take the value as the helper returns it, before it is stored through
        // A0(valor * 100).
        totBase += base;
        totValor += valor;
        if (valor != 0)
            valor = A0(valor * 100);
    };
    calculaUm(r.BasePIS, r.dLcPisImportado, r.PctPISItem, r.Base_PISOutros, r.Vlr_PISOutros,
              dLcTotBasePISOutros, dLcTotPISOutros);
    calculaUm(r.BaseCOFINS, r.dLcCofinsImportado, r.PctCOFINSItem, r.Base_COFINSOutros,
              r.Vlr_COFINSOutros, dLcTotBaseCOFINSOutros, dLcTotCOFINSOutros);
}

// The item's ST is either computed from its own data or spread from the header's informed amounts
// by the item's share of value. The computed path returns early, so the spread never overwrites
// it.
void TValidacaoNotaEntrada::CalculaICMSRetidoItem(TPassoItem &s)
{
    RItemLista &r = s.r;
    // An item with ST to be collected and no ST base in the XML lets the computed path run even
    // when the header's informed ST values are in use.
    const bool aRecolherSemBase = r.TemICMSRetARecolher && r.Vlr_Base_ICMS_RT_IMPORTADO_NFE == 0;
    if (Args.EstPecas_ST && r.Calcula_icms_antecipado != QLatin1String("S")
        && (r.PctICMSRet != 0 || r.CalculaSTCargaTrib)
        && (!Args.UsarEstesVlrsICMSRet || aRecolherSemBase)) {
        // 24. Computed; an informed amount stays unless the calculated one
        // exceeds it by more than a cent.
        if (r.CalculaSTCargaTrib) {
            // Under the tax-burden rule, the amount to be collected comes from a percentage looked
            // up for client, taxation code, transaction and state. With no positive percentage it
            // falls back to Aliq_ICMS_Aux_Outros, and with neither, base and value are zeroed.
            // Example: base 1000 at 4 percent gives 40 before ArredondaUmValor.
            r.vlr_base_ICMSRET_ARecol = CalculaBaseICMSRetido(r, true);
            const double p = Modulo.RetornaPctAcrescCargaTributaria(
                EmpresaSessao(), RevendaSessao(), int(Cab("CLIENTE")), r.CodTributacao,
                CabChave("TIPO_TRANSACAO"), CabTexto("UF_CLIENTE"));
            if (p <= 0) {
                if (r.Aliq_ICMS_Aux_Outros <= 0)
                    r.vlr_base_ICMSRET_ARecol = r.vlr_ICMSRET_ARecol = 0;
                else
                    r.vlr_ICMSRET_ARecol = CalculaValorICMSRetido(
                        r, true, false, r.vlr_base_ICMSRET_ARecol, r.Aliq_ICMS_Aux_Outros);
            } else {
                r.vlr_ICMSRET_ARecol =
                    Modulo.ArredondaUmValor(r.ArredICMS, r.vlr_base_ICMSRET_ARecol * p / 100);
            }
        }
        // A positive XML base wins when larger: computed 1150 against XML 1200 keeps 1200. The ST
        // value below takes the larger of computed and XML in the same way.
        r.Vlr_Base_ICMS_RT = AplicaMargem(r, CalculaBaseICMSRetido(r, false), r.PctMargemLucroItem);
        if (r.Vlr_Base_ICMS_RT_IMPORTADO_NFE > 0)
            r.Vlr_Base_ICMS_RT =
                TdmGeralServer::EscolheMaiorValor(r.Vlr_Base_ICMS_RT, r.Vlr_Base_ICMS_RT_IMPORTADO_NFE);
        // The FCP is worked out on the final ST base, including an XML base that won, before the
        // ST value is computed.
        CalculaFCPItem(r, r.Vlr_Base_ICMS_RT, r.AliqICMSCombPobre);
        r.Vlr_ICMS_RT = CalculaValorICMSRetido(r, false, true, r.Vlr_Base_ICMS_RT, r.PctICMSRet);
        if (r.Vlr_ICMS_RT_IMPORTADO_NFE > 0)
            r.Vlr_ICMS_RT = TdmGeralServer::EscolheMaiorValor(r.Vlr_ICMS_RT, r.Vlr_ICMS_RT_IMPORTADO_NFE);
        return;
    }
    if (bLcSomenteValoresXML || !Args.UsarEstesVlrsICMSRet || !ParticipaRateioICMSRet(r))
        return;
    // 25. Spread from the header; the last item taking part gets the rest.
    const double retido = Cab("VAL_ICMS_RETIDO");
    if (retido > 0) {
        // When s.p equals iLcUltimoItemICMSRet, the item takes what dLcICMSRetidoRestante still
        // holds, so the rounded shares add up to the header amount.
        if (s.p == iLcUltimoItemICMSRet) {
            r.Vlr_ICMS_RT = R2(dLcICMSRetidoRestante);
        } else {
            // Example: an item of 250 among items totalling 1000 gives 25, then 0.25 after /100. A
            // header ST of 80 puts 20 here and takes 20 off the remainder.
            r.Vlr_ICMS_RT = E2(Divide(r.Vlr_Total * 100, dLcTotItensICMSRet,
                                      QStringLiteral("VAL_ICMS_RETIDO")) / 100 * retido);
            dLcICMSRetidoRestante -= r.Vlr_ICMS_RT;
        }
    }
    // The base uses the same share but has no last-item remainder.
    const double baseRetido = Cab("VAL_BASE_ICM_RETIDO");
    if (baseRetido > 0)
        r.Vlr_Base_ICMS_RT = E2(Divide(r.Vlr_Total * 100, dLcTotItensICMSRet,
                                       QStringLiteral("VAL_BASE_ICM_RETIDO")) / 100 * baseRetido);
    CalculaFCPItem(r, r.Vlr_Base_ICMS_RT, r.AliqICMSCombPobre);
    // Except on a return (D) or a transfer (T), the item's ValICMSCombPobreza is taken out of the
    // spread ST value.
    if (sLcSubtipoTransacao != QLatin1String("D") && sLcSubtipoTransacao != QLatin1String("T"))
        r.Vlr_ICMS_RT -= r.ValICMSCombPobreza;
}

void TValidacaoNotaEntrada::CalculaICMSRetidoARecolher(TPassoItem &s)
{
    RItemLista &r = s.r;
    const bool semBaseImportada = r.Vlr_Base_ICMS_RT_IMPORTADO_NFE == 0;
    const double baseARecolher = Cab("BASE_ICMSRET_ARECOLHER");
    const double valorARecolher = Cab("VALOR_ICMSRET_ARECOLHER");
    // When the header's informed amounts to be collected are both positive and the item is flagged
    // without an XML base, those amounts are spread by value share. The item's retained ST is then
    // cleared, so it is not counted as retained below.
    if (Args.UsarEstesVlrsICMSRetRecol && r.TemICMSRetARecolher && semBaseImportada
        && baseARecolher > 0 && valorARecolher > 0 && !bLcSomenteValoresXML) {
        // Example: an item of 400 among items totalling 2000 gives 0.2; a header base of 500 and
        // value of 90 put 100 and 18 on the item.
        const double parte = Divide(r.Vlr_Total * 100, dLcTotItensICMSRetRecolher,
                                    QStringLiteral("BASE_ICMSRET_ARECOLHER")) / 100;
        r.vlr_base_ICMSRET_ARecol = E2(parte * baseARecolher);
        r.vlr_ICMSRET_ARecol = E2(parte * valorARecolher);
        r.Vlr_Base_ICMS_RT = r.Vlr_ICMS_RT = 0;
    } else if (!bLcSomenteValoresXML && r.Vlr_Base_ICMS_RT > 0
               && ((r.TemICMSRetARecolher && semBaseImportada) || Args.UsarEstesVlrsICMSRetRecol)) {
        // Under the tax-burden rule the amounts were already set in CalculaICMSRetidoItem, and
        // with informed amounts nothing is recomputed. Otherwise the margin is applied and the
        // larger XML value is kept, as for retained ST, with the "to be collected" flag passed to
        // the helpers.
        if (!r.CalculaSTCargaTrib && !Args.UsarEstesVlrsICMSRetRecol) {
            r.vlr_base_ICMSRET_ARecol =
                AplicaMargem(r, CalculaBaseICMSRetido(r, true), r.PctMargemLucroItem);
            if (r.Vlr_Base_ICMS_RT_IMPORTADO_NFE > 0)
                r.vlr_base_ICMSRET_ARecol = TdmGeralServer::EscolheMaiorValor(
                    r.vlr_base_ICMSRET_ARecol, r.Vlr_Base_ICMS_RT_IMPORTADO_NFE);
            r.vlr_ICMSRET_ARecol =
                CalculaValorICMSRetido(r, true, false, r.vlr_base_ICMSRET_ARecol, r.PctICMSRet);
            if (r.Vlr_ICMS_RT_IMPORTADO_NFE > 0)
                r.vlr_ICMSRET_ARecol =
                    TdmGeralServer::EscolheMaiorValor(r.vlr_ICMSRET_ARecol, r.Vlr_ICMS_RT_IMPORTADO_NFE);
            if (bLcMVAReduzidaXML && r.TemICMSRetARecolher && r.vlr_base_ICMSRET_ARecol > 0)
                dLcTotICMSRetRecolherMVA += r.vlr_ICMSRET_ARecol;
        }
        // Clearing the retained fields makes the item's ST count only as ST to be collected.
        if ((r.TemICMSRetARecolher && semBaseImportada) || !Args.UsarEstesVlrsICMSRetRecol)
            r.Vlr_Base_ICMS_RT = r.Vlr_ICMS_RT = 0;
    }
    // Items count here only when both base and value are non-zero. Import invoices are excluded
    // because CalculaImportacaoItem adds its own amounts. The strict comparison keeps the earlier
    // item when two share the largest base.
    if (r.Vlr_Base_ICMS_RT != 0 && r.Vlr_ICMS_RT != 0 && !EhS(CabTexto("NOTA_PRODUTO_IMPORTADO"))) {
        dLcTotBaseICMSRetido += r.Vlr_Base_ICMS_RT;
        dLcTotICMSRetido += r.Vlr_ICMS_RT;
        if (r.Vlr_Base_ICMS_RT > dLcMaiorBaseICMSRetido) {
            dLcMaiorBaseICMSRetido = r.Vlr_Base_ICMS_RT;
            iLcItemMaiorBaseICMSRetido = s.p;
        }
    }
}

void TValidacaoNotaEntrada::CalculaPisCofinsItem(TPassoItem &s)
{
    RItemLista &r = s.r;
    // The gross base applies only when the header asks for it and the application's brand matches;
    // a null Aplicacao means the net base.
    const bool bruto = EhS(CabTexto("BASE_ICMS_RETIDO_BRUTO")) && Aplicacao
                       && Aplicacao->Marca() == QLatin1String("RENA");
    double q = r.Vlr_Total;
    if (!bruto) {
        // Net example: a total of 500 with a Vlr_Desc of 2000 (divided by 100) gives 480.
        q = r.Vlr_Total - r.Vlr_Desc / 100;
        if (EhS(CabTexto("ICMSDESONERADO_DESCONTADONOTA")))
            q -= r.Vlr_ICMS_Desonerado;
    }
    const bool devolucaoOuTransf =
        sLcSubtipoTransacao == QLatin1String("T") || sLcSubtipoTransacao == QLatin1String("D");
    // Returns and transfers keep ICMS in the base. Otherwise the item's ICMS (Vlr_ICMS/100 when
    // positive, else Valor_ICMS_Aux_Outros), the deferred ICMS net of its accessory part, the FCP
    // and a positive Simples credit come off. Example: 480 less an ICMS of 57.60 gives 422.40.
    if (Modulo.bPvExcluirICMSBasePisCofins && !bLcSomenteValoresXML && !devolucaoOuTransf) {
        double icms = r.Vlr_ICMS > 0 ? r.Vlr_ICMS / 100 : r.Valor_ICMS_Aux_Outros;
        if (Modulo.bPvEclICMSDiferBasePisCofins && r.Vlr_ICMSDiferido > 0)
            icms += r.Vlr_ICMSDiferido - r.ValICMSDiferidoFSEE;
        const double fcp =
            Modulo.bPvExcluirFCPBasePisCofins ? r.ValICMSCombPobreza + r.Val_FCP_OUTROS : 0;
        const double credito = r.Val_Credito_ICMS_Simples_Nac > 0 ? r.Val_Credito_ICMS_Simples_Nac : 0;
        // The base never goes below zero.
        q = icms + fcp + credito > q ? 0 : q - (icms + fcp + credito);
    }
    const bool devolucao = sLcSubtipoTransacao == QLatin1String("D");
    const bool importacao = EhS(CabTexto("NOTA_PRODUTO_IMPORTADO"));
    const bool recalcula =
        !Args.UsarBasePisCofinsInformada && !bLcConsideraPisCofinsXML && Args.PAjustarDiferencas;
    // addend is IPI when bLcIPIBasePis is set, plus the ST value when the header asks for it. It
    // reaches the helper only in the fully computed branch.
    double addend = bLcIPIBasePis ? r.Vlr_IPI : 0;
    if (EhS(CabTexto("SOMAR_ICMSST_BASE_PISCOFINS")))
        addend += r.Vlr_ICMS_RT;

    auto calculaUm = [&](double importado, double pct, double basePct, double &base, double &valor,
                         double *totBase) {
        if (!(sLcCalculaPisCofins != QLatin1String("N") || bLcSomenteValoresXML)) {
            base = valor = 0;
            return;
        }
        if (bLcSomenteValoresXML || devolucao)
            return;  // the values read from the invoice stay, in currency
        // Only the PIS call passes totBase, so dLcTotBasePis takes q once per item and later feeds
        // RateioPisCofinsST.
        if (totBase)
            *totBase += q;
        // In this branch recalcula can be true only for an import invoice with an imported rate.
        // The value is then taken on s.v with the base share, as it also is when no base exists
        // yet; otherwise it is taken on the existing base at 100 percent.
        if ((importado > 0 && importacao) || Args.UsarBasePisCofinsInformada
            || bLcConsideraPisCofinsXML || !Args.PAjustarDiferencas) {
            const double aliq = importado > 0 ? importado : pct;
            if (recalcula || base <= 0)
                valor = TdmGeralServer::CalculaValorImposto(2, basePct, 0, aliq, s.v);
            else
                valor = TdmGeralServer::CalculaValorImposto(2, 100, 0, aliq, base);
        } else if (basePct <= 0) {
            // A zero base share gives no value but leaves the stored base as it was.
            valor = 0;
        } else {
            // Only this branch overwrites the base, setting it to q.
            valor = TdmGeralServer::CalculaValorImposto(2, basePct, addend, pct, q);
            base = q;
        }
        if (valor != 0)
            valor = A0(valor * 100);
    };
    calculaUm(r.dLcPisImportado, r.PctPISItem, r.BasePIS, r.Vlr_Base_PIS, r.Vlr_PIS, &dLcTotBasePis);
    calculaUm(r.dLcCofinsImportado, r.PctCOFINSItem, r.BaseCOFINS, r.Vlr_Base_COFINS, r.Vlr_COFINS,
              nullptr);
}

void TValidacaoNotaEntrada::CalculaImportacaoItem(TPassoItem &s)
{
    RItemLista &r = s.r;
    if (!EhS(CabTexto("NOTA_PRODUTO_IMPORTADO")) || bLcSomenteValoresXML)
        return;
    // Example: an item of 2000 on a merchandise total of 10000 gives 0.2, so customs expenses of
    // 500 put 100 on the item.
    const double parte = Divide(r.Vlr_Total * 100, dLcTotMercadoria, QStringLiteral("TOT_MERCADORIA")) / 100;
    const double d = E2(Cab("VAL_DESP_ADUANEIRA") * parte);
    double m = 0;
    double w = 0;
    // With no net weight, the header's COFINS increase and customs expenses are spread by share;
    // with a weight, the item's own fields are summed instead.
    if (Cab("VAL_PESO_LIQUIDO") <= 0) {
        m = E2(Cab("VAL_MAJORACAO_COFINS") * parte);
        w = s.v + r.Vlr_IPI + r.Imposto_importacao + d + r.Val_txsiscomex + r.Val_afrmm + m
            + r.Vlr_PIS / 100 + r.Vlr_COFINS / 100;
    } else {
        w = s.v + r.Vlr_IPI + r.Vlr_PIS / 100 + r.Vlr_COFINS / 100 + r.Val_txsiscomex
            + r.Val_desp_aduaneira + r.Val_afrmm + r.Val_majoracao_cofins;
    }
    // ICMS is grossed up on w. A Simples credit zeroes the ICMS, base and deferred ICMS. With
    // neither a credit nor a rate, the existing values stay.
    if (r.Val_Credito_ICMS_Simples_Nac <= 0 && r.AliqICMS > 0) {
        r.Vlr_Base_ICMS = TdmGeralServer::CalculaPorDentro(2, w, r.AliqICMS);
        r.Vlr_ICMS = TdmGeralServer::CalculaValorImposto(2, 100, 0, r.AliqICMS, r.Vlr_Base_ICMS);
        dLcTotBaseICMS += r.Vlr_Base_ICMS;
        dLcTotICMS += r.Vlr_ICMS;
        if (r.Vlr_ICMS != 0)
            r.Vlr_ICMS = A0(r.Vlr_ICMS * 100);
    } else if (r.Val_Credito_ICMS_Simples_Nac > 0) {
        r.Vlr_ICMS = r.Vlr_Base_ICMS = r.Vlr_ICMSDiferido = 0;
    }
    if (Args.EstPecas_ST && r.PctICMSRet != 0) {
        // Example: 1000 with a 40 percent margin becomes 1400. At an 18 percent ST rate that gives
        // 252, less own ICMS of 120 (Vlr_ICMS/100), for 132. This base always uses d and m, and m
        // is 0 when a net weight exists.
        double base = s.v + r.Vlr_IPI + r.Imposto_importacao + d + r.Val_txsiscomex + r.Val_afrmm
                      + m + r.Vlr_PIS / 100 + r.Vlr_COFINS / 100;
        if (r.PctMargemLucroItem > 0)
            base += base * r.PctMargemLucroItem / 100;
        r.Vlr_Base_ICMS_RT = Modulo.ArredondaUmValor(r.ArredICMS, base);
        r.Vlr_ICMS_RT = E2(r.Vlr_Base_ICMS_RT * r.PctICMSRet / 100 - r.Vlr_ICMS / 100);
        dLcTotBaseICMSRetido += r.Vlr_Base_ICMS_RT;
        dLcTotICMSRetido += r.Vlr_ICMS_RT;
    }
}
