// Per-item tax walk of the incoming-invoice validation: each item's own ICMS
// (deferral, reduced base, anticipated ICMS), the split of its value into
// exempt and other amounts, the ICMS of its share of the accessory amounts,
// the own-operation ICMS of substitution items, then the substitution ICMS,
// the FCP on it, the substitution ICMS to be collected, PIS/COFINS and the
// values of an import invoice. Also the calculation routines that read the
// item in hand.
#include "server/ValidacaoNotaEntrada.h"

#include "framework/UAplicacao.h"
#include "server/ArredondamentoFiscal.h"
#include "server/udmGeralServer.h"
#include "server/udmGeralServerFiscalApoio.h"

#include <cmath>

using namespace fiscal;

using validacao::EhS;

// ---------------------------------------------------------------------------
// Calculation routines on the item in hand
// ---------------------------------------------------------------------------
double TValidacaoNotaEntrada::CalculaBaseICMSRetido(const RItemLista &r, bool SomaFretePF) const
{
    double mercadoria = r.Vlr_Total;
    if (!(EhS(CabTexto("BASE_ICMS_RETIDO_BRUTO")) || r.CalcularICMSSTBruto)) {
        // Vlr_Desc and the accessory amounts are divided by 100 while Vlr_Total is not. For
        // example, Vlr_Total 1000 with Vlr_Desc 5000 gives a goods amount of 950. The discount is
        // taken off only when neither the header's BASE_ICMS_RETIDO_BRUTO nor the CFOP's
        // CALCULAR_ICMS_ST_BRUTO asks for the gross base.
        mercadoria = r.Vlr_Total - r.Vlr_Desc / 100;
        // The desonerated ICMS comes off the goods amount only on the net path and only when the
        // header flag says it was discounted in the invoice.
        if (EhS(CabTexto("ICMSDESONERADO_DESCONTADONOTA")))
            mercadoria -= r.Vlr_ICMS_Desonerado;
    }
    // Freight, packaging, insurance and financial charges join the goods amount, each divided by
    // 100 in the same way as the discount.
    double b = r.Vlr_Frete / 100 + mercadoria + r.Vlr_Embalagem / 100 + r.Vlr_Seguro / 100
               + r.Vlr_Encargos / 100;
    // Freight paid by a natural person joins only when the caller asks for it and the run's
    // Soma_FretePF_ICMRet argument is also set.
    if (SomaFretePF && Args.Soma_FretePF_ICMRet)
        b += r.Vlr_FretePF / 100;
    // With REDUZ_IPI_COM_BASEICMSTST set to S, the IPI enters before the percentage and is reduced
    // with the base. Otherwise it is added whole after the reduction. For example, b 1000, IPI 100
    // and 80 percent give 880 the first way and 900 the second, before rounding.
    const bool ipiAntes = r.ReduzIPICom_BaseICMSTST == QLatin1String("S");
    const double ipiAntesReducao = ipiAntes ? r.Vlr_IPI : 0;
    const double ipiDepois = ipiAntes ? 0 : r.Vlr_IPI;
    // A positive substitution base percentage from the tax code wins. Zero or less falls back to
    // the item's ordinary ICMS base percentage.
    const double pct = r.PctBaseICMSRetido > 0 ? r.PctBaseICMSRetido : r.BaseICMS;
    // The final rounding follows the CFOP's ARREDONDA_ICMS choice, which is carried in ArredICMS
    // as S or N.
    return Modulo.ArredondaUmValor(r.ArredICMS, ipiDepois + R2(pct / 100 * (b + ipiAntesReducao)));
}

double TValidacaoNotaEntrada::AplicaMargem(const RItemLista &r, double Base, double Margem) const
{
    // A zero or negative margin returns the base unchanged. For example, base 1000 with margin 40
    // gives 1400 before rounding.
    return Modulo.ArredondaUmValor(r.ArredICMS, Margem <= 0 ? Base : Base + Base * Margem / 100);
}

void TValidacaoNotaEntrada::CalculaFCPItem(RItemLista &r, double Base, double Aliquota) const
{
    // For transaction subtypes D and T the FCP amount already on the record is left as it is, not
    // zeroed.
    if (sLcSubtipoTransacao == QLatin1String("D") || sLcSubtipoTransacao == QLatin1String("T"))
        return;
    // A zero or negative rate zeroes the FCP. For example, base 1400 at rate 2 gives 28 before
    // rounding.
    r.ValICMSCombPobreza = Aliquota <= 0 ? 0 : R2(Aliquota / 100 * Base);
}

double TValidacaoNotaEntrada::CalculaValorICMSRetido(const RItemLista &r, bool SomaFretePF,
                                                     bool DescontaFCP, double Base,
                                                     double Aliquota) const
{
    // The ICMS already held in the other amounts comes off first. For example, base 1400 at 18
    // percent is 252; with 90 of own-operation ICMS, 162 remains before the further deductions
    // below.
    double t = E2(Base * Aliquota / 100 - r.Valor_ICMS_Aux_Outros);
    // Vlr_ICMFreteSeg is accumulated in CalculaICMSAcessorios as the accessory ICMS times 100,
    // hence the division.
    t -= r.Vlr_ICMFreteSeg / 100;
    if (EhS(CabTexto("ICMSDESONERADO_DESCONTADONOTA")))
        t -= r.Vlr_ICMS_Desonerado;
    // The natural-person freight ICMS is deducted only when all three hold: the caller asks, the
    // run argument is set and bLcNaoTiraICMSFretePF is true.
    if (SomaFretePF && Args.Soma_FretePF_ICMRet && bLcNaoTiraICMSFretePF)
        t -= r.Vlr_ICMS_FretePF / 100;
    // The FCP is deducted only for subtypes other than D and T, the same subtypes for which
    // CalculaFCPItem fills it, and only when it is positive.
    if (DescontaFCP && sLcSubtipoTransacao != QLatin1String("D")
        && sLcSubtipoTransacao != QLatin1String("T") && r.ValICMSCombPobreza > 0)
        t -= r.ValICMSCombPobreza;
    return Modulo.ArredondaUmValor(r.ArredICMS, t);
}

// ---------------------------------------------------------------------------
// The walk
// ---------------------------------------------------------------------------
void TValidacaoNotaEntrada::CalculaImpostosItens()
{
    // The header's substitution ICMS is the starting amount that the spread over participating
    // items consumes.
    dLcICMSRetidoRestante = Cab("VAL_ICMS_RETIDO");
    // The last item that takes part in the spread of the header's
    // substitution ICMS gets what the others leave, so they add up to it.
    iLcUltimoItemICMSRet = -1;
    // This first loop finds the last participating item before any item is processed.
    // iLcUltimoItemICMSRet stays -1 when no item takes part.
    for (size_t p = 0; p < Itens.size(); ++p)
        if (ParticipaRateioICMSRet(Itens[p]))
            iLcUltimoItemICMSRet = int(p);
    // Each item runs its own ICMS step before its substitution and PIS/COFINS step. The two steps
    // share the TPassoItem, whose net value v and base b are set by the first step.
    for (size_t p = 0; p < Itens.size(); ++p) {
        // The position travels with the item so that later steps can tell the last item and record
        // which index holds the largest values.
        TPassoItem passo{Itens[p], int(p)};
        CalculaICMSItem(passo);
        CalculaSTEPisCofinsItem(passo);
    }
}

bool TValidacaoNotaEntrada::ParticipaRateioICMSRet(const RItemLista &r) const
{
    // An item takes part when its CFOP marks substitution or anticipation, and either it has no
    // substitution ICMS to collect, or the XML brought a substitution base and the
    // reduced-MVA-from-XML flag is set.
    return r.ICMSRet_por_Subst
           && (!r.TemICMSRetARecolher
               || (r.Vlr_Base_ICMS_RT_IMPORTADO_NFE > 0 && bLcMVAReduzidaXML));
}

double TValidacaoNotaEntrada::IPIDaBase(const RItemLista &r) const
{
    // IPI enters the ICMS base only when the header's SOMA_IPI_BASE_ICMS is S and the item does
    // not compute anticipated ICMS. In every other case this returns 0.
    return EhS(CabTexto("SOMA_IPI_BASE_ICMS")) && r.Calcula_icms_antecipado != QLatin1String("S")
               ? r.Vlr_IPI
               : 0;
}

double TValidacaoNotaEntrada::BaseDoItem(const RItemLista &r, double v) const
{
    // The gross total replaces the net value only when BASE_ICMS_RETIDO_BRUTO is S and Aplicacao
    // exists and reports RENA. A null Aplicacao keeps the net value.
    const bool bruto = EhS(CabTexto("BASE_ICMS_RETIDO_BRUTO")) && Aplicacao
                       && Aplicacao->Marca() == QLatin1String("RENA");
    return bruto ? r.Vlr_Total : v;
}

void TValidacaoNotaEntrada::CalculaICMSItem(TPassoItem &s)
{
    RItemLista &r = s.r;
    // Only the last item may absorb the gap between the header's ICMS and the sum of the items'
    // ICMS, in CalculaICMSProprio.
    const bool ultimo = s.p == int(Itens.size()) - 1;
    const bool importacao = EhS(CabTexto("NOTA_PRODUTO_IMPORTADO"));
    // 1-3.
    if (!bLcConsideraICMSSTXML && !r.CalcBCICMSCargaTrib)
        r.Vlr_Base_ICMS = r.Vlr_ICMS = r.Vlr_ICMSDiferido = 0;
    // Both fields are rebuilt during this step: the accessory ICMS by accumulation in step 15-18
    // and the reduced difference in step 9-10. They start from zero here.
    r.Vlr_ICMFreteSeg = 0;
    r.Diferenca_ICMS_Reduzido = 0;
    // For example, Vlr_Total 1000 and Vlr_Desc 5000 give a net value v of 950.
    s.v = r.Vlr_Total - r.Vlr_Desc / 100;
    // An item that skips the own ICMS still has its own base amount.
    s.b = BaseDoItem(r, s.v);
    // The accessory total of the item is added whichever path the item takes below.
    dLcTotFSE += r.Vlr_FSE;

    // On an import invoice, when the run says to use the given other-amount values for a taxed
    // item, the whole net value becomes other amounts and the own ICMS is not computed.
    const bool outrosPorArgumento = Args.UsarEstesVlrsICMSOutros && r.OperFiscal == 1 && importacao;
    // An item taxed by its tax burden with substitution to collect, and with no substitution base
    // from the XML, takes the same shortcut when EstPecas_ST is set.
    const bool stCargaTributaria = Args.EstPecas_ST && r.CalculaSTCargaTrib
                                   && r.TemICMSRetARecolher
                                   && r.Vlr_Base_ICMS_RT_IMPORTADO_NFE == 0;
    if (outrosPorArgumento || stCargaTributaria) {
        r.Vlr_Outros = s.v;  // 4, 5: straight to step 12
    } else {
        CalculaICMSProprio(s, ultimo);  // 6-10
    }
    // Anticipated ICMS is worked out on both paths. It returns at once unless the item was marked
    // for it with both rates positive.
    CalculaICMSAntecipado(s);  // 12
    // Exempt (2) and other (3) operations take the whole base b, overwriting what was there. No
    // reduced-base remainder can be lost here, since that branch runs only for operation 1.
    if (r.OperFiscal == 2)
        r.Vlr_Isento = s.b;
    else if (r.OperFiscal == 3)
        r.Vlr_Outros = s.b;
    // Step 14 runs after the exempt/other split because it applies only to operation 3 and clears
    // the item's own ICMS and base.
    CalculaICMSOperacaoPropriaST(s);  // 14
    CalculaICMSAcessorios(s);         // 15-18
    // Exempt and other amounts are rounded before step 20 and before they join the run totals at
    // the end.
    r.Vlr_Isento = A2(r.Vlr_Isento);
    r.Vlr_Outros = A2(r.Vlr_Outros);
    // Step 20 can overwrite the base left by the earlier steps; for import invoices it zeroes the
    // base, ICMS and deferred ICMS.
    CalculaBaseICMSItem(s);  // 20
    // 21. ICMS the invoice does not state goes to the other amounts.
    if (r.CalculaICMSNaogravaNaNF) {
        if (r.Vlr_Base_ICMS > 0) {
            r.VlrBase_ICMS_Aux_Outros += r.Vlr_Base_ICMS;
            dLcTotBaseICMSAuxOutros += r.Vlr_Base_ICMS;
            r.Vlr_Outros += r.Vlr_Base_ICMS;
        }
        if (r.Vlr_ICMS > 0) {
            // Vlr_ICMS has been held times 100 since step 8, so it is divided back before joining
            // the other amounts.
            r.Valor_ICMS_Aux_Outros += r.Vlr_ICMS / 100;
            dLcTotICMSAuxOutros += r.Vlr_ICMS / 100;
        }
        // The item's rate is copied into the other-amount rate before the next line zeroes
        // AliqICMS. Swapping the two lines would lose the rate.
        if (r.VlrBase_ICMS_Aux_Outros > 0 && r.Aliq_ICMS_Aux_Outros == 0)
            r.Aliq_ICMS_Aux_Outros = r.AliqICMS;
        r.Vlr_Base_ICMS = r.Vlr_ICMS = r.AliqICMS = 0;
        // This flag is run-wide and is set by any item whose CFOP does not store the ICMS in the
        // invoice.
        bLcICMSNaoGravaNaNF = true;
    }
    // 22.
    if (r.Vlr_ICMS > dLcMaiorICMS) {
        dLcMaiorICMS = r.Vlr_ICMS;
        iLcItemMaiorICMS = s.p;
    }
    // The other-amount ICMS is compared times 100 so that it is on the same scale as Vlr_ICMS.
    if (r.Valor_ICMS_Aux_Outros * 100 > dLcMaiorICMSAuxOutros) {
        dLcMaiorICMSAuxOutros = r.Valor_ICMS_Aux_Outros * 100;
        iLcItemMaiorICMSAuxOutros = s.p;
    }
    // A Simples Nacional credit zeroes the ICMS after the largest-value tracking above, so that
    // tracking still sees the ICMS as computed.
    if (r.Val_Credito_ICMS_Simples_Nac > 0)
        r.Vlr_ICMS = r.Vlr_Base_ICMS = r.Vlr_ICMSDiferido = 0;
    dLcTotBaseICMS += r.Vlr_Base_ICMS;
    // The run's ICMS total is kept on the invoice scale, so the per-item value is divided back by
    // 100.
    dLcTotICMS += r.Vlr_ICMS / 100;
    dLcTotIsento += r.Vlr_Isento;
    dLcTotOutros += r.Vlr_Outros;
    dLcTotICMSDiferido += r.Vlr_ICMSDiferido;
    dLcTotICMSDiferidoFSEE += r.ValICMSDiferidoFSEE;
}

void TValidacaoNotaEntrada::CalculaICMSProprio(TPassoItem &s, bool Ultimo)
{
    RItemLista &r = s.r;
    const bool somaIPI = EhS(CabTexto("SOMA_IPI_BASE_ICMS"));
    // Only a taxed operation (1) computes its own ICMS. Items with other operations keep the
    // values already on the record.
    if (r.OperFiscal == 1) {
        // A tax-burden base on a returned invoice sets the own ICMS to zero.
        if (r.CalcBCICMSCargaTrib && Args.Nota_Devolvida) {
            r.Vlr_ICMS = 0;
        } else if (!bLcConsideraICMSSTXML || r.ValICMSDiferidoFSEE > 0) {
            double ipi = 0;
            // IPI is left out of the base when the application taxes IPI on parts and this item is
            // taxed for IPI, outside subtype D.
            if (somaIPI && r.Calcula_icms_antecipado != QLatin1String("S")
                && !(Aplicacao && Aplicacao->Tributa_IPI_Pecas()
                     && Modulo.ItemTributaIPI(EmpresaSessao(), r.CodigoItemAtual)
                     && sLcSubtipoTransacao != QLatin1String("D")))
                ipi = r.Vlr_IPI;
            r.Vlr_ICMS = TdmGeralServer::CalculaValorImposto(2, r.BaseICMS, ipi, r.AliqICMS, s.v);
            // 7. Deferral, and the last item absorbs the header's rounding.
            if (r.AliqICMSDiferimento != 0) {
                // The deferred part is worked out from the ICMS just found at the deferral rate,
                // then taken off it.
                r.Vlr_ICMSDiferido = TdmGeralServer::CalculaValorImposto(
                    2, r.BaseICMS, 0, r.AliqICMSDiferimento, r.Vlr_ICMS);
                r.Vlr_ICMS -= r.Vlr_ICMSDiferido;
            }
            // The ICMS keeps its unscaled value up to step 8, so the accumulated sum and the
            // header value are on the same scale.
            const double informado = Cab("VAL_ICMS");
            // Items other than the last only add to the sum. The last item takes the header value
            // minus the sum when that gap is within 0.05 of its own result. For example, header
            // 100.00, sum 81.97 and computed 18.05 give 18.03.
            if (!Ultimo) {
                dLcICMSAcumulado += r.Vlr_ICMS;
            } else if (informado > 0 && r.Vlr_ICMS > 0 && informado > dLcICMSAcumulado
                       && std::fabs(A2(informado - dLcICMSAcumulado) - r.Vlr_ICMS) <= 0.05 + 1e-9) {
                r.Vlr_ICMS = informado - dLcICMSAcumulado;
            }
        }
    }
    // 8.
    if (r.Vlr_ICMS != 0)
        r.Vlr_ICMS = A0(r.Vlr_ICMS * 100);
    // 9, 10. Reduced base.
    s.b = BaseDoItem(r, s.v);
    // The reduced-base split runs for operation 1 when the CFOP marks a reduced base, or when the
    // tax code's base is below 100 percent.
    if (r.OperFiscal == 1 && (EhS(sLcBaseCalculoReduzida) || r.BaseICMS < 100)) {
        double cheia = 0, reduzida = 0;
        // With XML values, the full base is the accessory amounts plus b plus the IPI allowed in
        // the base, and the reduced base is the one stored on the record.
        if (bLcConsideraICMSSTXML) {
            cheia = r.Vlr_Frete / 100 + s.b + r.Vlr_Seguro / 100 + r.Vlr_Encargos / 100
                    + r.Vlr_Embalagem / 100 + IPIDaBase(r);
            reduzida = r.Vlr_Base_ICMS;
        } else {
            // Without XML values, the full base is stored in Vlr_Base_ICMS before reduction. For
            // example, a full base of 1000 at 60 percent gives 600 reduced, and 400 goes to exempt
            // or other.
            cheia = somaIPI && r.Calcula_icms_antecipado != QLatin1String("S") ? r.Vlr_IPI + s.b
                                                                             : s.v;
            r.Vlr_Base_ICMS = cheia;
            cheia = E2(cheia);
            reduzida = E2(r.BaseICMS / 100 * cheia);
        }
        // The tax code's BCRED_ISEN_OUT decides where the difference goes: O means other amounts,
        // and any other value means exempt.
        if (sLcBCRedIsenOut == QLatin1String("O"))
            r.Vlr_Outros += cheia - reduzida;
        else
            r.Vlr_Isento += cheia - reduzida;
        // For a reduced-base CFOP the split is cleared again, and the ICMS lost by the reduction
        // is tracked instead. For example, 18 percent of 1000 is 180; less a Vlr_ICMS of 10800
        // divided by 100, the difference is 72.
        if (EhS(sLcBaseCalculoReduzida)) {
            r.Vlr_Isento = r.Vlr_Outros = 0;
            r.Diferenca_ICMS_Reduzido = A2(A2(r.AliqICMS / 100 * r.Vlr_Base_ICMS) - r.Vlr_ICMS / 100);
            dLcTotDiferencaICMSReduzido += r.Diferenca_ICMS_Reduzido;
            if (r.Diferenca_ICMS_Reduzido > dLcMaiorDiferencaReduzido) {
                dLcMaiorDiferencaReduzido = r.Diferenca_ICMS_Reduzido;
                iLcItemMaiorDiferencaReduzido = s.p;
            }
        }
    }
}

void TValidacaoNotaEntrada::CalculaICMSAntecipado(TPassoItem &s)
{
    RItemLista &r = s.r;
    // The calculation needs the S mark and both rates positive. Otherwise the record keeps the
    // anticipated values read from the item row.
    if (r.Calcula_icms_antecipado != QLatin1String("S") || r.Aliq_icms_antecipado_interna <= 0
        || r.Aliq_icms_antecipado_nf_origem <= 0)
        return;
    // The base is the net value plus the accessory amounts, each divided by 100. The origin side
    // keeps this amount without IPI.
    r.Base_icms_antecipado = r.Vlr_Frete / 100 + s.v + r.Vlr_Seguro / 100 + r.Vlr_Encargos / 100
                             + r.Vlr_Embalagem / 100;
    const double origem = r.Base_icms_antecipado;
    // IPI joins only the internal-rate side, and only when the header both computes IPI and adds
    // it to the ICMS base.
    if (EhS(CabTexto("CALCULAR_IPI")) && EhS(CabTexto("SOMA_IPI_BASE_ICMS")))
        r.Base_icms_antecipado += r.Vlr_IPI;
    auto arredonda = [&r](double x) { return r.ArredICMS == QLatin1String("S") ? R2(x) : T2(x); };
    // For example, a base of 1000 at 18 percent internal and 12 percent origin gives 180 - 120 =
    // 60. With an IPI of 100 the internal side is 198, giving 78.
    r.Val_icms_antecipado = arredonda(r.Base_icms_antecipado * r.Aliq_icms_antecipado_interna / 100)
                            - arredonda(origem * r.Aliq_icms_antecipado_nf_origem / 100);
}

void TValidacaoNotaEntrada::CalculaICMSOperacaoPropriaST(TPassoItem &s)
{
    RItemLista &r = s.r;
    // The own-operation ICMS of a substitution item applies only for operation 3 under
    // EstPecas_ST, outside import invoices, and only when the run is not limited to XML values.
    if (!bLcSomenteValoresXML && r.ICMSRet_por_Subst && Args.EstPecas_ST && r.OperFiscal == 3
        && !EhS(CabTexto("NOTA_PRODUTO_IMPORTADO"))) {
        // The item's own ICMS and base are cleared and recorded again as other amounts below.
        r.Vlr_ICMS = 0;
        r.Vlr_Base_ICMS = 0;
        // With a zero rate, the other-amount values keep what the item row brought.
        if (r.AliqICMS > 0) {
            s.b = BaseDoItem(r, s.v);
            r.Aliq_ICMS_Aux_Outros = r.AliqICMS;
            if (EhS(CabTexto("SOMA_IPI_BASE_ICMS"))
                && r.Calcula_icms_antecipado != QLatin1String("S")) {
                // With IPI in the ICMS base, the other-amount base is the percentage of b plus the
                // full IPI.
                r.VlrBase_ICMS_Aux_Outros = E2(r.BaseICMS / 100 * s.b) + r.Vlr_IPI;
                r.Valor_ICMS_Aux_Outros =
                    TdmGeralServer::CalculaValorImposto(2, r.BaseICMS, r.Vlr_IPI, r.AliqICMS, s.b);
            } else {
                // Otherwise the base and the value are both written back through the module
                // routine's reference arguments.
                TdmGeralServer::CalculaBaseEValor(r.ArredICMS, -2, r.VlrBase_ICMS_Aux_Outros, s.b,
                                                  r.BaseICMS, r.AliqICMS, r.Valor_ICMS_Aux_Outros);
            }
        }
    }
    // These totals take the record's other-amount values for every item, including items skipped
    // above, so values read from the row are counted too.
    dLcTotICMSAuxOutros += r.Valor_ICMS_Aux_Outros;
    dLcTotBaseICMSAuxOutros += r.VlrBase_ICMS_Aux_Outros;
}

void TValidacaoNotaEntrada::CalculaICMSAcessorios(TPassoItem &s)
{
    RItemLista &r = s.r;
    // 15. Tax code, rate and base percentage of each accessory amount:
    // freight, insurance, financial charges, packaging.
    int codigos[4] = {iLcTributaFrete, iLcTributaSeguro, iLcTributaEncargos, iLcTributaEmbalagem};
    double aliquotas[4] = {dLcAliqICMSFrete, dLcAliqICMSSeguro, dLcAliqICMSEncargos,
                           dLcAliqICMSEmbalagem};
    if (!bLcFreteUsaCodTribItem) {
        // The header's number serves as tax code (base) and as CFOP (rate).
        const int cfopFrete = int(Cab("CFOP_ICMS_FRETE"));
        // Only the freight entry is replaced from the header. Insurance, charges and packaging
        // keep the run-level codes and rates.
        codigos[0] = cfopFrete;
        // dLcPctBaseFrete is a member, so it is rewritten for each item and read again into
        // pctBases below.
        dLcPctBaseFrete = Modulo.BuscaPctBaseTributacao(cfopFrete, Args.EstPecas_ST);
        double diferimento = 0;
        // The module writes the freight rate into aliquotas[0] through its reference argument.
        Modulo.BuscaAliquotaICMSDiferimento(cfopFrete, EmpresaSessao(), RevendaSessao(),
                                            aliquotas[0], diferimento);
    } else {
        // When the accessories follow the item's tax code, all four take the item's code and rate.
        for (int k = 0; k < 4; ++k) {
            codigos[k] = r.CodTributacao;
            aliquotas[k] = r.AliqICMS;
        }
        // All four member percentages are set to the same value, looked up from the item's tax
        // code.
        dLcPctBaseFrete = dLcPctBaseSeguro = dLcPctBaseEncargos = dLcPctBaseEmbalagem =
            Modulo.BuscaPctBaseTributacao(r.CodTributacao, Args.EstPecas_ST);
    }
    const double pctBases[4] = {dLcPctBaseFrete, dLcPctBaseSeguro, dLcPctBaseEncargos,
                                dLcPctBaseEmbalagem};
    const double montantes[4] = {r.Vlr_Frete, r.Vlr_Seguro, r.Vlr_Encargos, r.Vlr_Embalagem};
    const double soma = montantes[0] + montantes[1] + montantes[2] + montantes[3];

    // 16.
    if (bLcFreteUsaCodTribItem) {
        if (!bLcConsideraICMSSTXML) {
            // The accessory amounts are summed without dividing by 100 and passed divided; the
            // freight entry's rate and code stand for all four here.
            r.BaseICMSFSEE = soma;
            if (r.BaseICMSFSEE > 0) {
                double isento = 0, outros = 0, base = 0, reduzido = 0;
                bool subst = false;
                r.ValICMSFSEE = Modulo.CalculaICMSFSEE(r.ArredICMS, sLcBaseCalculoReduzida,
                                                       soma / 100, aliquotas[0], codigos[0],
                                                       isento, outros, base, reduzido, subst);
                // When the ICMS is zero, the base the module returned is dropped.
                if (r.ValICMSFSEE == 0)
                    base = 0;
                // Deferral on the accessory ICMS follows the same rule as the item's own ICMS in
                // step 7.
                if (r.AliqICMSDiferimento != 0) {
                    r.ValICMSDiferidoFSEE = TdmGeralServer::CalculaValorImposto(
                        2, r.BaseICMS, 0, r.AliqICMSDiferimento, r.ValICMSFSEE);
                    r.ValICMSFSEE -= r.ValICMSDiferidoFSEE;
                }
                r.BaseICMSFSEE = base;
                r.ValIsentoFSEE = isento;
                r.ValOutrosFSEE = outros;
                r.ValDiferICMSReduzFSEE = reduzido;
                dLcTotBaseICMSFSEE += r.BaseICMSFSEE;
                dLcTotICMSFSEE += r.ValICMSFSEE;
                dLcTotIsentoFSEE += r.ValIsentoFSEE;
                dLcTotOutrosFSEE += r.ValOutrosFSEE;
                dLcTotReduzidoFSEE += r.ValDiferICMSReduzFSEE;
                dLcTotDiferidoFSEE += r.ValICMSDiferidoFSEE;
            }
        } else if (!bLcSomenteValoresXML) {
            // With XML values no tax is computed. The accessory sum goes to other amounts, to
            // exempt amounts, or to a base taxed at the item's rate, following how the item itself
            // came out.
            const double t = soma / 100;
            if (r.Vlr_ICMS <= 0) {
                if (r.Vlr_Isento <= 0) {
                    r.ValOutrosFSEE = t;
                    dLcTotOutrosFSEE += t;
                } else {
                    r.ValIsentoFSEE = t;
                    dLcTotIsentoFSEE += t;
                }
            } else {
                r.BaseICMSFSEE = t;
                r.ValICMSFSEE = r.AliqICMS / 100 * t;
                dLcTotBaseICMSFSEE += r.BaseICMSFSEE;
                dLcTotICMSFSEE += r.ValICMSFSEE;
            }
        }
    }

    // 17. One accessory at a time.
    double bases[4] = {0, 0, 0, 0};
    // Step 17 runs only when the XML values are not used; otherwise every entry in bases stays 0.
    if (!bLcConsideraICMSSTXML) {
        for (int k = 0; k < 4; ++k) {
            // Zero accessories are skipped, so no module call happens and bases[k] stays 0 for
            // step 18.
            if (montantes[k] == 0)
                continue;
            double isento = 0, outros = 0, base = 0, reduzido = 0;
            bool subst = false;
            const double i = Modulo.CalculaICMSFSEE(r.ArredICMS, sLcBaseCalculoReduzida,
                                                    montantes[k] / 100, aliquotas[k], codigos[k],
                                                    isento, outros, base, reduzido, subst);
            // Freight and packaging round halves up, insurance and charges to even.
            const double centavos = (k == 0 || k == 3) ? A2(i) * 100 : E2(i) * 100;
            bases[k] = base;
            // The informed-accessory totals grow only when accessories follow the item's tax code,
            // and they include substituted accessories.
            if (bLcFreteUsaCodTribItem) {
                TICMSAcessorio &a = AcessoriosInformados[k];
                a.Base += base;
                a.Isento += isento;
                a.Outros += outros;
                a.DiferencaReduzido += reduzido;
                a.ICMS += centavos;
            }
            // An accessory that the module reports as substituted adds nothing to the item's
            // accessory ICMS or to the run totals.
            if (!subst) {
                r.Base_ICMS_FSE += base;
                r.Vlr_ICMFreteSeg += centavos;
                dLcTotICMSFreteSeg += centavos;
                dLcTotICMSAcessorio[k] += centavos;
            }
        }
    }

    // 18. Own-operation ICMS of the accessory amounts of a substitution item.
    if (r.ICMSRet_por_Subst && Args.EstPecas_ST && r.OperFiscal == 3
        && r.Valor_ICMS_Aux_Outros > 0 && r.AliqICMS > 0 && !bLcSomenteValoresXML) {
        for (int k = 0; k < 4; ++k) {
            if (montantes[k] == 0)
                continue;
            double base = 0, icms = 0;
            // Only accessories that got no base in step 17 are taxed here, so an accessory is
            // never counted twice. When bases[k] is set, zeros are added.
            if (bases[k] == 0)
                TdmGeralServer::CalculaBaseEValor(r.ArredICMS, -2, base, montantes[k] / 100,
                                                  pctBases[k], aliquotas[k], icms);
            r.Valor_ICMS_Aux_Outros += icms;
            r.VlrBase_ICMS_Aux_Outros += base;
            dLcTotICMSAuxOutros += icms;
            dLcTotBaseICMSAuxOutros += base;
        }
    }
}

void TValidacaoNotaEntrada::CalculaBaseICMSItem(TPassoItem &s)
{
    RItemLista &r = s.r;
    const bool importacao = EhS(CabTexto("NOTA_PRODUTO_IMPORTADO"));
    // The same conditions that skipped steps 6-10 leave the base as it stands. The second check
    // also requires the run not to be limited to XML values.
    if (Args.UsarEstesVlrsICMSOutros && r.OperFiscal == 1 && importacao)
        return;
    if (Args.EstPecas_ST && r.CalculaSTCargaTrib && r.TemICMSRetARecolher
        && r.Vlr_Base_ICMS_RT_IMPORTADO_NFE == 0 && !bLcSomenteValoresXML)
        return;
    // On import invoices the item's ICMS, base and deferred ICMS are zeroed.
    if (importacao) {
        r.Vlr_Base_ICMS = r.Vlr_ICMS = r.Vlr_ICMSDiferido = 0;
        return;
    }
    if (r.Tributado && !bLcConsideraICMSSTXML && !r.CalcBCICMSCargaTrib) {
        const double ipi = IPIDaBase(r);
        // For example, a base percentage of 100, no IPI and v 950 give 950.
        r.Vlr_Base_ICMS = r.BaseICMS / 100 * (ipi + s.v);
        // Under the CALC_BASE_ICMS_LEI_MG flag, the base is the header's IMPOSTO_IMPORTACAO times
        // the percentage, replacing the line above.
        if (EhS(CabTexto("CALC_BASE_ICMS_LEI_MG")))
            r.Vlr_Base_ICMS = Cab("IMPOSTO_IMPORTACAO") * r.BaseICMS / 100;
        // A reduced-base CFOP keeps the full value plus IPI as the stored base. The reduction was
        // already split off in step 9-10.
        if (r.OperFiscal == 1 && EhS(sLcBaseCalculoReduzida) && r.BaseICMS < 100)
            r.Vlr_Base_ICMS = s.v + ipi;
    }
    // Every path that reaches here rounds the base, including bases kept from the row.
    r.Vlr_Base_ICMS = A2(r.Vlr_Base_ICMS);
}
