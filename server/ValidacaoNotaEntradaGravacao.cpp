// Header tax write-out of the incoming-invoice validation: the invoice-level
// sums of the item list go onto the header (PIS/COFINS on other amounts,
// exempt and other ICMS, the tax-reform totals, the discount) and the ICMS of
// the charges is either kept per charge or gathered into the FSEE fields, as
// FRETE_USA_CODTRBUT_ITEM says. One post at the end.
#include "server/ValidacaoNotaEntrada.h"

#include "platform/data/DBClient.h"
#include "server/ArredondamentoFiscal.h"
#include "server/udmGeralServer.h"

#include <cmath>

// Writes the invoice-level totals onto the current row of cdsNota inside a single Edit, and posts
// them once with Grava at the end. Fields are looked up by their Latin-1 name through campo. The
// reform totals are summed again from Itens on every call, while the other values come from the
// running dLc totals.
void TValidacaoNotaEntrada::GravaImpostosCabecalho()
{
    TClientDataSet *cdsNota = Modulo.cdsNota;
    auto campo = [cdsNota](const char *nome) {
        return cdsNota->FieldByName(QString::fromLatin1(nome));
    };
    auto poe = [&](const char *nome, double valor) { campo(nome)->SetAsFloat(valor); };
    // soma takes a pointer to a member, so one loop serves every entry of the reform table; an
    // empty Itens gives 0 for each field.
    auto soma = [this](double RItemLista::*c) {
        double t = 0;
        for (const RItemLista &r : Itens)
            t += r.*c;
        return t;
    };

    cdsNota->Edit();
    poe("BASE_PIS_OUTROS", dLcTotBasePISOutros);
    poe("PIS_OUTROS", dLcTotPISOutros);
    poe("BASE_COFINS_OUTROS", dLcTotBaseCOFINSOutros);
    poe("COFINS_OUTROS", dLcTotCOFINSOutros);
    poe("VAL_ISENTO", A2(dLcTotIsento));
    poe("VAL_OUTROS_ICMS", A2(dLcTotOutros));
    // The flag is written as "S" when at least one item has CalcularICMSSTBruto set, and as "N"
    // otherwise, including when Itens is empty.
    bool stBruto = false;
    for (const RItemLista &r : Itens)
        stBruto = stBruto || r.CalcularICMSSTBruto;
    campo("CALCULAR_ICMS_ST_BRUTO")->SetAsString(stBruto ? QStringLiteral("S") : QStringLiteral("N"));

    // Each header field is paired with the item member that is summed into it; the member is named
    // by pointer, so adding a field here needs no other change.
    static const struct
    {
        const char *campo;
        double RItemLista::*item;
    } reforma[] = {
        {"BASE_CBSIBS", &RItemLista::BaseCBSIBS},
        {"VAL_IBS_MUNICIPAL", &RItemLista::ValIBSMunicipal},
        {"VAL_IBS_ESTADUAL", &RItemLista::ValIBSEstadual},
        {"VAL_CBS", &RItemLista::ValCBS},
        {"VAL_IBS_ISENTO", &RItemLista::ValIBSIsento},
        {"VAL_CBS_ISENTO", &RItemLista::ValCBSIsento},
        {"BASE_IS", &RItemLista::BaseIS},
        {"VAL_IS", &RItemLista::ValsIS},
        {"VDIFCBS", &RItemLista::ValDifCBS},
        {"VDIFIBSUF", &RItemLista::ValDifIBSEstadual},
        {"VDIFIBSMUN", &RItemLista::ValDifIBSMunicipal},
        {"VAL_TRIBIBSUF_REG", &RItemLista::ValTribIbsUfReg},
        {"VAL_TRIBIBSMUN_REG", &RItemLista::ValTribIbsMunReg},
        {"VAL_TRIBCBS_REG", &RItemLista::ValTribCbsReg},
        {"VAL_TRIBIBSUF_GOV", &RItemLista::ValTribIbsUfGov},
        {"VAL_TRIBIBSMUN_GOV", &RItemLista::ValTribIbsMunGov},
        {"VAL_TRIBCBS_GOV", &RItemLista::ValTribCbsGov},
        {"VAL_VNFTOT_REF_TRIB", &RItemLista::ValVItemRefTrib},
        {"VAL_IBS", &RItemLista::ValIBS},
    };
    for (const auto &f : reforma)
        poe(f.campo, soma(f.item));
    poe("VALDESCONTO", dLcValDesconto);

    // The four per-charge accumulators are added, then divided by 100 and rounded by A2 before
    // writing; for example 1250 + 0 + 300 + 0 gives 15.5.
    const double cargasItens = dLcTotICMSAcessorio[0] + dLcTotICMSAcessorio[1]
                               + dLcTotICMSAcessorio[2] + dLcTotICMSAcessorio[3];
    // When the flag is off, the field is cleared rather than set to zero. When it is on, a
    // non-zero informed value wins over the sum of the items.
    if (!bLcFreteUsaCodTribItem)
        campo("VAL_ICM_FRETE_SEGURO")->Clear();
    else
        poe("VAL_ICM_FRETE_SEGURO", dLcICMSAcessoriosInformado != 0 ? dLcICMSAcessoriosInformado
                                                                     : A2(cargasItens / 100));

    const bool importacao = CabTexto("NOTA_PRODUTO_IMPORTADO") == QLatin1String("S");
    // The normal ICMS totals stay as they were when the arguments keep the informed normal ICMS of
    // an imported invoice, or when bLcGravaICMSOperPropria is set.
    if (!(Args.UsarEstesVlrsICMSNormal && importacao) && !bLcGravaICMSOperPropria) {
        poe("VAL_BASE_ICMS", A2(dLcTotBaseICMS));
        poe("VAL_ICMS", A2(dLcTotICMS));
        poe("VAL_ICMS_DIFERIDO", A2(dLcTotICMSDiferido));
    }

    // fsee and somasFSEE are parallel: index i of one belongs to index i of the other, so
    // reordering one alone writes sums into the wrong fields.
    static const char *const fsee[6] = {"VAL_ICM_FRETE_SEGURO", "BASE_ICMS_FSEE",
                                        "VAL_OUTROS_FSEE",      "VAL_ISENTO_FSEE",
                                        "DIFER_ICMS_REDUZ_FSEE", "VAL_ICMS_DIFERIDO_FSEE"};
    const double somasFSEE[6] = {dLcTotICMSFSEE,   dLcTotBaseICMSFSEE, dLcTotOutrosFSEE,
                                 dLcTotIsentoFSEE, dLcTotReduzidoFSEE, dLcTotDiferidoFSEE};
    // There are three cases: the flag is off; the flag is on and any charge is non-zero, in which
    // case the FSEE sums are written and the per-charge fields are cleared; or the flag is on and
    // there are no charges.
    if (!bLcFreteUsaCodTribItem) {
        for (const char *f : fsee)
            campo(f)->Clear();
        campo("BASE_ICMS_FRETE")->Clear();
        // The freight's base as read at the start goes to "other", or the
        // "other" read at the start stays.
        const TICMSAcessorio &frete = AcessoriosInformados[0];
        // For example, a freight base of 0 with Outros 40 writes 40.
        poe("VAL_ICMS_OUTROS_FRETE", frete.Base != 0 ? frete.Base : frete.Outros);
    } else if (dLcValFrete != 0 || dLcValSeguro != 0 || dLcValEmbalagem != 0
               || dLcValEncargos != 0) {
        for (int i = 0; i < 6; ++i)
            poe(fsee[i], somasFSEE[i]);
        static const char *const cargas[4] = {"FRETE", "SEGURO", "EMBALAGEM", "ENC_FINANCEIRO"};
        static const char *const prefixos[6] = {"VAL_ICMS_", "BASE_ICMS_", "VAL_ICMS_OUTROS_",
                                                "VAL_ICMS_ISENTO_", "DIF_ICMS_RED_", "ALIQ_ICMS_"};
        // Each name is built as prefix plus charge, for example "VAL_ICMS_" + "FRETE", so the
        // loops clear 4 × 6 = 24 fields.
        for (const char *c : cargas)
            for (const char *p : prefixos)
                cdsNota->FieldByName(QString::fromLatin1(p) + QString::fromLatin1(c))->Clear();
    } else {
        // No charges: only the FSEE fields the items no longer support are zeroed.
        for (int i = 0; i < 6; ++i)
            if (std::fabs(somasFSEE[i]) < 0.001 && std::fabs(Cab(fsee[i])) >= 0.001)
                poe(fsee[i], 0);
    }
    // All the writes above reach the dataset in this one post.
    Grava(cdsNota);
}
