// Apportionment pass of the incoming-invoice validation: the header discount,
// relieved ICMS, freight, insurance, packaging and financial charges are
// spread over the items in whole cents; in the mode that adjusts differences
// what the cents lose against the header is placed on one item, so that the
// items add up to the header exactly.
#include "server/ValidacaoNotaEntrada.h"

#include "server/ArredondamentoFiscal.h"
#include "server/udmGeralServer.h"

#include <cmath>

void TValidacaoNotaEntrada::RateiaValores()
{
    dLcTotDesconto = dLcTotDescontoCentavos = dLcTotCreditoSimples = dLcTotDesonerado = 0;
    dLcTotFrete = dLcTotSeguro = dLcTotEmbalagem = dLcTotEncargos = 0;
    for (double &s : dLcTotReforma)
        s = 0;
    iLcItemMaiorDesconto = iLcItemMaiorCreditoSimples = 0;
    dLcMaiorDesconto = dLcMaiorCreditoSimples = 0;
    for (size_t p = 0; p < Itens.size(); ++p)
        RateiaItem(Itens[p], int(p));

    ConfereReformaTributaria();
    if (Args.PAjustarDiferencas && !bLcSomenteValoresXML && !Itens.empty()) {
        ConfereDescontoECredito();
        AjustaRestosRateio();
    }
    // The header discount is what the items hold once a difference has been
    // placed on one of them, so header and items agree.
    double centavos = 0;
    for (const RItemLista &r : Itens)
        centavos += r.Vlr_Desc;
    dLcValDesconto = A2(centavos / 100);
}

void TValidacaoNotaEntrada::RateiaItem(RItemLista &r, int Posicao)
{
    // 1. Discount: an item without one gets its own percentage or its share
    // of the header discount.
    if (r.Vlr_Desc == 0) {
        if (Args.Tipo_Desconto == 1 || (Args.Tipo_Desconto >= 0 && dLcValDesconto == 0))
            r.Vlr_Desc = A2(TdmGeralServer::CalculaValorImposto(2, 100, 0, r.PctDesc, r.Vlr_Total));
        else
            r.Vlr_Desc = A2(dLcValDesconto
                            * Divide(r.Vlr_Total, dLcTotMercadoria, QStringLiteral("TOT_MERCADORIA")));
    }
    r.Vlr_Desc = A2(r.Vlr_Desc);
    dLcTotDesconto += r.Vlr_Desc;
    r.Vlr_Desc = r.Vlr_Desc * 100;
    dLcTotDescontoCentavos += r.Vlr_Desc;
    if (r.Vlr_Desc > dLcMaiorDesconto) {
        dLcMaiorDesconto = r.Vlr_Desc;
        iLcItemMaiorDesconto = Posicao;
    }

    // 2. Simples Nacional credit.
    if (r.Val_Credito_ICMS_Simples_Nac > dLcMaiorCreditoSimples) {
        dLcMaiorCreditoSimples = r.Val_Credito_ICMS_Simples_Nac;
        iLcItemMaiorCreditoSimples = Posicao;
    }
    dLcTotCreditoSimples += r.Val_Credito_ICMS_Simples_Nac;

    // 3. Relieved ICMS granted as discount.
    const double desonerado = Cab("VAL_ICMS_COMO_DESCONTO");
    if (desonerado <= 0) {
        r.Vlr_ICMS_Desonerado = 0;
    } else if (r.Vlr_ICMS_Desonerado > 0
               && (bLcConsideraICMSSTXML || !Args.PAjustarDiferencas)) {
        dLcTotDesonerado += r.Vlr_ICMS_Desonerado;
    } else if (!bLcConsideraICMSSTXML) {
        r.Vlr_ICMS_Desonerado =
            A2(Divide(r.Vlr_Total, dLcTotMercadoria, QStringLiteral("TOT_MERCADORIA")) * desonerado);
        dLcTotDesonerado += r.Vlr_ICMS_Desonerado;
    }

    // 4. Accessory amounts, in cents.
    if (Args.UsarEsteVlrFreteRateio) {
        r.Vlr_Frete = A0(dLcValFrete * r.Pct_Item * 100);
        r.Vlr_Seguro = A0(dLcValSeguro * r.Pct_Item * 100);
        r.Vlr_Embalagem = A0(dLcValEmbalagem * r.Pct_Item * 100);
        r.Vlr_Encargos = A0(dLcValEncargos * r.Pct_Item * 100);
    } else {
        r.Vlr_Frete *= 100;
        r.Vlr_Seguro *= 100;
        r.Vlr_Embalagem *= 100;
        r.Vlr_Encargos *= 100;
    }
    dLcTotFrete += r.Vlr_Frete;
    dLcTotSeguro += r.Vlr_Seguro;
    dLcTotEmbalagem += r.Vlr_Embalagem;
    dLcTotEncargos += r.Vlr_Encargos;

    // 5. Taxable share (cents); a substitution code's negative percentage
    // adds nothing.
    r.Vlr_FSE = 0;
    if (dLcPctBaseFrete > 0.000001)
        r.Vlr_FSE = dLcPctBaseFrete / 100 * r.Vlr_Frete;
    if (dLcPctBaseSeguro > 0.000001)
        r.Vlr_FSE += dLcPctBaseSeguro / 100 * r.Vlr_Seguro;
    if (dLcPctBaseEmbalagem > 0.000001)
        r.Vlr_FSE += dLcPctBaseEmbalagem / 100 * r.Vlr_Embalagem;
    if (dLcPctBaseEncargos > 0.000001)
        r.Vlr_FSE += dLcPctBaseEncargos / 100 * r.Vlr_Encargos;

    // 6. Tax-reform values, in the order of the header comparisons.
    const double reforma[19] = {r.ValTribIbsUfReg, r.ValTribIbsMunReg, r.ValTribCbsReg,
                                r.ValTribIbsUfGov, r.ValTribIbsMunGov, r.ValTribCbsGov,
                                r.ValIBS,          r.ValVItemRefTrib,  r.ValDifCBS,
                                r.ValDifIBSEstadual, r.ValDifIBSMunicipal, r.BaseCBSIBS,
                                r.ValIBSMunicipal, r.ValIBSEstadual,   r.ValCBS,
                                r.ValIBSIsento,    r.ValCBSIsento,     r.BaseIS,
                                r.ValsIS};
    for (int i = 0; i < 19; ++i)
        dLcTotReforma[i] += reforma[i];
}

void TValidacaoNotaEntrada::AjustaRestosRateio()
{
    RItemLista &maior = Itens[size_t(iLcItemMaiorPct)];
    if (!bLcConsideraICMSSTXML && Args.UsarEsteVlrFreteRateio) {
        maior.Vlr_Frete += A0(dLcValFrete * 100) - dLcTotFrete;
        maior.Vlr_Seguro += A0(dLcValSeguro * 100) - dLcTotSeguro;
        maior.Vlr_Embalagem += A0(dLcValEmbalagem * 100) - dLcTotEmbalagem;
        maior.Vlr_Encargos += A0(dLcValEncargos * 100) - dLcTotEncargos;
    }
    maior.Vlr_FretePF += A0(dLcValFretePF * 100) - dLcTotFretePF;
    maior.Vlr_ICMS_FretePF += A0(dLcValICMSFretePF * 100) - dLcTotICMSFretePF;

    if (CabTexto("RATEIO_PIS_COFINS_FPF_TUDO") == QLatin1String("S")
        && std::fabs(dLcValFretePF) > 0.001) {
        const double d = dLcValFretePF - dLcTotBasePisFPF;
        if (std::fabs(d) > 0.001) {
            RItemLista &r = Itens[size_t(iLcItemMaiorBasePisFPF)];
            if (std::fabs(r.PctPISItem) > 0.001) {
                r.Base_PIS_FPF += d;
                r.VAL_PIS_FPF = R2(r.PctPISItem / 100 * r.Base_PIS_FPF);
            }
            if (std::fabs(r.PctCOFINSItem) > 0.001) {
                r.Base_COFINS_FPF += d;
                r.VAL_COFINS_FPF = R2(r.PctCOFINSItem / 100 * r.Base_COFINS_FPF);
            }
        }
    }
}
