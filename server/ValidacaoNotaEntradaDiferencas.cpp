// Reconciliation of the incoming invoice's ICMS after the per-item walk: the
// retained ICMS against the header's, the ICMS of freight, insurance and
// packaging recomputed on their header values (the rounding placed on the
// item of the largest share), then the header's ICMS either written from the
// items or reconciled with the informed values. In "informed" mode every
// difference is moved onto one item so that the items add up to the header.
#include "server/ValidacaoNotaEntrada.h"

#include "platform/data/DBClient.h"
#include "server/ArredondamentoFiscal.h"
#include "server/udmGeralServer.h"

#include <cmath>

using validacao::EhS;
using validacao::Zero;

// Returns null on an empty list. Otherwise it returns the item at iLcItemCorrente when that index
// is valid, and the last item when it is not, including for a negative index.
const RItemLista *TValidacaoNotaEntrada::ItemCorrente() const
{
    if (Itens.empty())
        return nullptr;
    if (iLcItemCorrente >= 0 && size_t(iLcItemCorrente) < Itens.size())
        return &Itens[size_t(iLcItemCorrente)];
    return &Itens.back();
}

// Returns true only when the difference was moved onto an item. The moved amount is read from
// dPvDiferenca after the tolerance check, and Soma receives it in the unit of Calculado.
bool TValidacaoNotaEntrada::AplicaDiferenca(const QString &Legenda, const QString &Mostra,
                                            double Calculado, double Informado, int Alvo,
                                            double RItemLista::*Campo, double &Soma,
                                            bool Centavos)
{
    if (!ConfereDiferencaTolerancia(Legenda, Mostra, dPvDiferenca, Informado, Calculado))
        return false;
    // A blocking setting refuses the invoice whenever the tolerance check passes, before any item
    // is touched.
    if (sLcBloqueiaDiferenca == QLatin1String("S"))
        Recusa(QString());
    if (sLcTratarDiferencaPor != QLatin1String("I") || Itens.empty())
        return false;
    // An out-of-range target falls back to the first item.
    const size_t p = Alvo >= 0 && size_t(Alvo) < Itens.size() ? size_t(Alvo) : 0;
    RItemLista &r = Itens[p];
    const double d = dPvDiferenca;
    // Centavos marks a field kept in cents: a difference of 0.03 adds 3 to it, while Soma still
    // gets 0.03.
    r.*Campo += Centavos ? d * 100 : d;
    Soma += d;
    // The touched item becomes the current one, so later ItemCorrente calls and the negative check
    // see it.
    iLcItemCorrente = int(p);
    // The negative check receives the field in reais.
    if (ConfereValorNegativo(Legenda, d, Centavos ? r.*Campo / 100 : r.*Campo))
        Recusa(QString());
    return true;
}

void TValidacaoNotaEntrada::ConfereICMSRetidoEAcessorios()
{
    // Step A: retained ICMS.
    if (Args.PAjustarDiferencas && !bLcSomenteValoresXML
        && (!bLcConsideraICMSSTXML || Args.UsarEstesVlrsICMSRetRecol) && !Itens.empty()) {
        // The amounts are shown (S) unless the caller supplied its own retained ICMS values.
        const QString mostra = Args.UsarEstesVlrsICMSRet ? QStringLiteral("N") : QStringLiteral("S");
        const int alvo = iLcItemMaiorBaseICMSRetido;
        const size_t pAlvo = alvo >= 0 && size_t(alvo) < Itens.size() ? size_t(alvo) : 0;
        bool tocouARecolher = false;
        // Mirrors the last moved difference onto the item's to-collect field, never below zero.
        // This happens only for reduced-MVA XML on an item that has retained ICMS to collect.
        auto aRecolher = [&](double RItemLista::*campo) {
            RItemLista &r = Itens[pAlvo];
            if (!bLcMVAReduzidaXML || !r.TemICMSRetARecolher)
                return;
            r.*campo += dPvDiferenca;
            if (r.*campo < 0)
                r.*campo = 0;
            tocouARecolher = true;
        };
        // Base and value are reconciled one after the other; the second runs even when the first
        // moved nothing.
        if (AplicaDiferenca(QStringLiteral("Base de ICMS Retido"), mostra, dLcTotBaseICMSRetido,
                            Cab("VAL_BASE_ICM_RETIDO"), alvo, &RItemLista::Vlr_Base_ICMS_RT,
                            dLcTotBaseICMSRetido))
            aRecolher(&RItemLista::vlr_base_ICMSRET_ARecol);
        if (AplicaDiferenca(QStringLiteral("Valor de ICMS Retido"), mostra, dLcTotICMSRetido,
                            Cab("VAL_ICMS_RETIDO"), alvo, &RItemLista::Vlr_ICMS_RT,
                            dLcTotICMSRetido))
            aRecolher(&RItemLista::vlr_ICMSRET_ARecol);
        if (tocouARecolher) {
            RItemLista &r = Itens[pAlvo];
            // The condition amounts to either figure being zero, so the to-collect pair is kept
            // only when both are nonzero. E.g. base 500 with value 0 becomes 0 and 0.
            if ((r.vlr_base_ICMSRET_ARecol != 0 && r.vlr_ICMSRET_ARecol == 0)
                || r.vlr_base_ICMSRET_ARecol == 0) {
                r.vlr_base_ICMSRET_ARecol = 0;
                r.vlr_ICMSRET_ARecol = 0;
            }
            // This total is what AvisaICMSRetidoARecolher tests before warning.
            if (r.vlr_ICMSRET_ARecol > 0)
                dLcTotICMSRetRecolherMVA += r.vlr_ICMSRET_ARecol;
        }
    }

    // Step B: ICMS of the charges on their header values.
    if (!Itens.empty()) {
        // Itens is not empty here, so corrente is not null, and its ArredICMS rounding is used for
        // every charge.
        const RItemLista *corrente = ItemCorrente();
        const size_t pMaior = iLcItemMaiorPct >= 0 && size_t(iLcItemMaiorPct) < Itens.size()
                                  ? size_t(iLcItemMaiorPct)
                                  : 0;
        // Each entry is one charge and its slot in dLcTotICMSAcessorio. Slot 2 is not recomputed
        // here and only enters the sum.
        struct TCarga
        {
            int k;  // position in dLcTotICMSAcessorio
            double valor;
            int codigo;
            double aliquota;
        };
        const TCarga cargas[3] = {{0, dLcValFrete, iLcTributaFrete, dLcAliqICMSFrete},
                                  {1, dLcValSeguro, iLcTributaSeguro, dLcAliqICMSSeguro},
                                  {3, dLcValEmbalagem, iLcTributaEmbalagem, dLcAliqICMSEmbalagem}};
        if (!bLcFreteUsaCodTribItem) {
            for (const TCarga &c : cargas) {
                // A zero charge keeps whatever its slot already holds.
                if (c.valor == 0)
                    continue;
                double isento = 0, outros = 0, base = 0, reduzido = 0;
                bool subst = false;
                const double v = Modulo.CalculaICMSFSEE(corrente->ArredICMS, sLcBaseCalculoReduzida,
                                                        c.valor, c.aliquota, c.codigo, isento,
                                                        outros, base, reduzido, subst);
                // The recomputed ICMS in cents replaces the slot, and the change goes to the
                // largest-share item. E.g. slot 1230 and a new 1235 add 5 to both the item and the
                // total.
                const double centavos = E2(v) * 100;
                Itens[pMaior].Vlr_ICMFreteSeg += centavos - dLcTotICMSAcessorio[c.k];
                dLcTotICMSFreteSeg += centavos - dLcTotICMSAcessorio[c.k];
                dLcTotICMSAcessorio[c.k] = centavos;
            }
        }
        const double quatro = dLcTotICMSAcessorio[0] + dLcTotICMSAcessorio[1]
                              + dLcTotICMSAcessorio[2] + dLcTotICMSAcessorio[3];
        // Without an informed amount, the recomputed sum becomes the informed one in reais: 4998
        // cents gives 49.98.
        if (dLcICMSAcessoriosInformado == 0) {
            dLcICMSAcessoriosInformado = quatro / 100;
        } else if (!bLcFreteUsaCodTribItem) {
            // Otherwise the gap between the informed amount in cents and the sum goes onto the
            // largest-share item: 50.00 informed against 4998 adds 2.
            const double d = A0(dLcICMSAcessoriosInformado * 100) - quatro;
            Itens[pMaior].Vlr_ICMFreteSeg += d;
            dLcTotICMSFreteSeg += d;
        }
        dLcTotICMSFSEE = E2(dLcTotICMSFSEE);
    }

    // Step C: header ICMS.
    TClientDataSet *cdsNota = Modulo.cdsNota;
    const bool importacao = EhS(CabTexto("NOTA_PRODUTO_IMPORTADO"));
    // These modes write the header from the item totals instead of reconciling, and always return
    // after doing so.
    if (bLcSomenteValoresXML || Args.ImprimeNota || Args.UsarEstesVlrsICMSNormal) {
        // An import with XML-only values and the caller's other ICMS leaves the header untouched.
        if (Args.UsarEstesVlrsICMSOutros && importacao && bLcSomenteValoresXML)
            return;
        cdsNota->Edit();
        auto poe = [cdsNota](const char *campo, double valor) {
            cdsNota->FieldByName(QString::fromLatin1(campo))->SetAsFloat(valor);
        };
        if (!(Args.UsarEstesVlrsICMSNormal && importacao)) {
            poe("VAL_BASE_ICMS", A2(dLcTotBaseICMS));
            poe("VAL_ICMS", A2(dLcTotICMS));
            poe("VAL_ICMS_DIFERIDO", A2(dLcTotICMSDiferido));
            poe("VAL_ICMS_DIFERIDO_FSEE", A2(dLcTotDiferidoFSEE));
        }
        if (bLcGravaICMSOperPropria) {
            // Cab returns the header's current VAL_BASE_ICMS, which the lines above may have just
            // set, and the other ICMS base is added onto it. dLcTotOutros loses that base.
            poe("VAL_BASE_ICMS", Cab("VAL_BASE_ICMS") + dLcTotBaseICMSAuxOutros);
            dLcTotOutros -= dLcTotBaseICMSAuxOutros;
            poe("VAL_ICMS", Cab("VAL_ICMS") + A2(dLcTotICMSAuxOutros));
        } else {
            poe("BASE_ICMS_AUX_OUTROS", dLcTotBaseICMSAuxOutros);
            poe("VALOR_ICMS_AUX_OUTROS", A2(dLcTotICMSAuxOutros));
        }
        poe("DIFERENCA_ICMS_REDUZIDO", dLcTotDiferencaICMSReduzido);
        Grava(cdsNota);
        return;
    }

    const QString s = QStringLiteral("S");
    // From here on the informed header values rule, and each difference goes through
    // AplicaDiferenca toward the item of its largest share.
    AplicaDiferenca(QStringLiteral("Diferença ICMS Reduzido"), s, dLcTotDiferencaICMSReduzido,
                    Cab("DIFERENCA_ICMS_REDUZIDO"), iLcItemMaiorDiferencaReduzido,
                    &RItemLista::Diferenca_ICMS_Reduzido, dLcTotDiferencaICMSReduzido);

    const RItemLista *corrente = ItemCorrente();
    // The other ICMS is written from the items, not reconciled, in two cases. One is when the
    // header has no base yet and it is not folded into own operation. The other is when the
    // current item has an imported retained base to collect under reduced MVA.
    const bool gravaOutros =
        (!bLcGravaICMSOperPropria && dLcTotBaseICMSAuxOutros > 0.001
         && Zero(Cab("BASE_ICMS_AUX_OUTROS")))
        || (corrente && corrente->TemICMSRetARecolher
            && corrente->Vlr_Base_ICMS_RT_IMPORTADO_NFE > 0 && bLcMVAReduzidaXML);
    if (gravaOutros) {
        cdsNota->Edit();
        cdsNota->FieldByName(QStringLiteral("BASE_ICMS_AUX_OUTROS"))->SetAsFloat(dLcTotBaseICMSAuxOutros);
        cdsNota->FieldByName(QStringLiteral("VALOR_ICMS_AUX_OUTROS"))->SetAsFloat(dLcTotICMSAuxOutros);
        Grava(cdsNota);
    } else {
        AplicaDiferenca(QStringLiteral("Valor de ICMS Outros"), s, dLcTotICMSAuxOutros,
                        Cab("VALOR_ICMS_AUX_OUTROS"), iLcItemMaiorICMSAuxOutros,
                        &RItemLista::Valor_ICMS_Aux_Outros, dLcTotICMSAuxOutros);
        AplicaDiferenca(QStringLiteral("Base de ICMS Outros"), s, dLcTotBaseICMSAuxOutros,
                        Cab("BASE_ICMS_AUX_OUTROS"), iLcItemMaiorICMSAuxOutros,
                        &RItemLista::VlrBase_ICMS_Aux_Outros, dLcTotBaseICMSAuxOutros);
    }

    // Normal ICMS is reconciled only when the caller asked to adjust differences.
    if (!Args.PAjustarDiferencas)
        return;
    // The calculated sides include the charges' ICMS and base. Vlr_ICMS is kept in cents and the
    // base in reais.
    AplicaDiferenca(QStringLiteral("Valor do ICMS"), s, dLcTotICMS + dLcTotICMSFSEE,
                    dLcValorICMSInformado, iLcItemMaiorICMS, &RItemLista::Vlr_ICMS, dLcTotICMS,
                    true);
    AplicaDiferenca(QStringLiteral("Base do ICMS"), s, dLcTotBaseICMS + dLcTotBaseICMSFSEE,
                    dLcBaseICMSInformada, iLcItemMaiorICMS, &RItemLista::Vlr_Base_ICMS,
                    dLcTotBaseICMS);
    // With own-operation ICMS, the header's base and value are overwritten with the other ICMS
    // totals after the reconciliation.
    if (bLcGravaICMSOperPropria) {
        const RItemLista *atual = ItemCorrente();
        cdsNota->Edit();
        cdsNota->FieldByName(QStringLiteral("VAL_BASE_ICMS"))->SetAsFloat(dLcTotBaseICMSAuxOutros);
        // IPI stays in dLcTotOutros when it is summed into the ICMS base and the current item is
        // not marked for anticipated ICMS.
        if (EhS(CabTexto("SOMA_IPI_BASE_ICMS"))
            && !(atual && atual->Calcula_icms_antecipado == QLatin1String("S")))
            dLcTotOutros -= dLcTotBaseICMSAuxOutros - dLcTotIPI;
        else
            dLcTotOutros -= dLcTotBaseICMSAuxOutros;
        cdsNota->FieldByName(QStringLiteral("VAL_ICMS"))->SetAsFloat(A2(dLcTotICMSAuxOutros));
        Grava(cdsNota);
    }
}
