// Item write-back of the incoming-invoice validation: one loop over the rows
// of cdsItens copies each working record into its row (ICMS, charges, funds,
// retained ICMS, CBS/IBS on FAT_MOVIMENTO_IMPOSTOS) and recomputes the row's
// PIS/COFINS, their withholding and the conference flag. A row without a
// working record is left untouched.
#include "server/ValidacaoNotaEntrada.h"

#include "framework/UAplicacao.h"
#include "platform/data/DBClient.h"
#include "platform/rtl/Strings.h"
#include "server/ArredondamentoFiscal.h"
#include "server/udmGeralServer.h"
#include "server/udmGeralServerFiscalApoio.h"

#include <cmath>

using namespace fiscal;

using validacao::EhS;

// Writes every item row that has a working record. The running totals are reset first, because the
// helpers only add to them. A first pass over the rows sets bLcTemCreditoSimples before any row is
// written. Within a row the order matters: GravaPisCofinsItem reads VAL_ICMS_RETIDO, VAL_ICMS and
// VALOR_ICMS_AUX_OUTROS as GravaICMSItem left them. GravaValoresRateadosItem and GravaPisCofinsDI
// then may overwrite the ICMS and PIS/COFINS fields that were written before them.
void TValidacaoNotaEntrada::GravaItens()
{
    dLcTotRetencaoPis = dLcTotRetencaoCofins = 0;
    dLcTotDespAduaneira = dLcTotServicoComander = dLcTotAFRMM = dLcTotImpostoImportacao = 0;
    dLcTotSuframa = dLcTotBaseIPIItensIPI = dLcTotBaseIPI = 0;
    dLcTotBaseICMSOutrosInf = dLcTotICMSOutrosInf = dLcTotBaseICMSInf = dLcTotICMSInf = 0;
    dLcTotCreditoSimplesGravado = 0;
    dLcTotBasePisGravado = dLcTotPisGravado = dLcTotBaseCofinsGravado = dLcTotCofinsGravado = 0;
    ReabreItens();
    TClientDataSet *cdsItens = Modulo.cdsItens;
    // The flag must be known before any row is written: if any row already holds its own Simples
    // credit, GravaValoresRateadosItem spreads the header credit over no row.
    bLcTemCreditoSimples = false;
    for (cdsItens->First(); !cdsItens->Eof(); cdsItens->Next())
        if (std::fabs(Item("VAL_CREDITO_ICMS_SIMPLES_NAC")) >= 0.001)
            bLcTemCreditoSimples = true;

    bool simplesRemessa = false;
    for (cdsItens->First(); !cdsItens->Eof(); cdsItens->Next()) {
        // When ItemDaLinha returns null, the row gets no Edit and no post.
        RItemLista *r = ItemDaLinha();
        if (!r)
            continue;
        cdsItens->Edit();
        GravaICMSItem(*r);
        GravaImpostosReformaItem(*r);
        GravaPisCofinsItem(*r);
        // Conference flag: a CFOP without its row counts as no simple
        // remittance, so one item's verdict never depends on the item before.
        simplesRemessa = false;
        // The CFOP query runs once for each item, and only when the marking parameter is "S".
        if (sLcMarcarItensConfere == QLatin1String("S")) {
            TConsultaAberta c(Modulo.sdsConsultaLoc1,
                              rtl::Preenche(QStringLiteral("Select SIMPLES_REMESSA_FCA  from FAT_CODFISCAL_OPERACAO FCO "
                                                           " where FCO.EMPRESA = %1  and FCO.REVENDA = %2  and "
                                                           "FCO.CODFISCAL_OPERACAO = %3"),
                                            EmpresaSessao(), RevendaSessao(), int(Item("CODFISCAL_OPERACAO"))));
            if (!c.Vazia())
                simplesRemessa = EhS(c.Texto("SIMPLES_REMESSA_FCA"));
        }
        // The value starts from Args.Conferencia and is forced to "N" for a simple remittance or
        // for an E/P transaction. It is then forced to "S" when the item has an order and the
        // parameter row exists, and that last rule wins. For example, with Conferencia true, a
        // simple remittance and an order, the result is "S".
        QString conferencia = Args.Conferencia ? QStringLiteral("S") : QStringLiteral("N");
        if (sLcMarcarItensConfere == QLatin1String("S")
            && (simplesRemessa
                || (sLcTipo == QLatin1String("E") && sLcSubtipoTransacao == QLatin1String("P"))))
            conferencia = QStringLiteral("N");
        if (!ItemTexto("PEDIDO").isEmpty()) {
            // The query depends only on the session's enterprise and revenda, so it returns the
            // same answer for every row that has an order.
            TConsultaAberta c(Modulo.sdsConsultaLoc1,
                              rtl::Preenche(QStringLiteral("SELECT CONTROLE_RECEBIMENTO_COMPRA  FROM PEC_PARAMETRO "
                                                           "WHERE EMPRESA = %1 AND REVENDA = %2 AND "
                                                           "CONTROLE_RECEBIMENTO_COMPRA = 'S' "),
                                            EmpresaSessao(), RevendaSessao()));
            if (!c.Vazia())
                conferencia = QStringLiteral("S");
        }
        cdsItens->FieldByName(QStringLiteral("CONFERENCIA"))->SetAsString(conferencia);
        GravaValoresRateadosItem(*r);
        GravaPisCofinsDI(*r);

        // Cost of the row (ValidacaoNotaEntradaCusto.cpp), its remaining
        // fields, then the row is written.
        double c2 = 0;
        // CalculaCustoItem returns the cost and fills c2; c2 is then kept as
        // dLcCustoMedioSemICMSRet.
        double c = CalculaCustoItem(*r, c2);
        ConfereCustoNegativo(c, c2);
        dLcCustoMedio = c;
        dLcCustoMedioSemICMSRet = c2;
        GravaCustoItem(c, c2);
        GravaDemaisCamposItem(*r);
        Grava(cdsItens);
    }
    // This runs once, after every row has been posted.
    AvisaICMSRetidoARecolher();
}

// Copies the item's ICMS, charges, funds and retained ICMS into the current row. Values the record
// holds scaled by 100 are divided on writing, while bases and rates are written as they are. The
// first matching case decides the ICMS: an import, then the auxiliary other ICMS with
// bLcGravaICMSOperPropria set, then the auxiliary other ICMS alone, and finally the normal ICMS.
void TValidacaoNotaEntrada::GravaICMSItem(RItemLista &r)
{
    TClientDataSet *cdsItens = Modulo.cdsItens;
    auto poe = [cdsItens](const char *nome, double valor) {
        cdsItens->FieldByName(QString::fromLatin1(nome))->SetAsFloat(valor);
    };
    const bool importacao = EhS(CabTexto("NOTA_PRODUTO_IMPORTADO"));

    // 1-2. ICMS of the item.
    poe("VAL_ICMS", 0);
    poe("BASE_ICMS", 0);
    poe("ALIQUOTA_ICMS", 0);
    poe("PCT_PIS", r.PctPISItem);
    poe("PCT_COFINS", r.PctCOFINSItem);
    // Only the third case keeps the auxiliary other-ICMS trio; every other case clears it.
    auto zeraOutros = [&] {
        poe("BASE_ICMS_AUX_OUTROS", 0);
        poe("VALOR_ICMS_AUX_OUTROS", 0);
        poe("ALIQ_ICMS_AUX_OUTROS", 0);
    };
    if (importacao) {
        poe("BASE_ICMS", r.Vlr_Base_ICMS);
        poe("VAL_ICMS", r.Vlr_ICMS / 100);
        poe("ALIQUOTA_ICMS", r.AliqICMS);
        zeraOutros();
    } else if (r.Valor_ICMS_Aux_Outros != 0 && bLcGravaICMSOperPropria) {
        poe("BASE_ICMS", r.VlrBase_ICMS_Aux_Outros);
        poe("VAL_ICMS", r.Valor_ICMS_Aux_Outros);
        poe("ALIQUOTA_ICMS", r.Aliq_ICMS_Aux_Outros);
        if (EhS(CabTexto("SOMA_IPI_BASE_ICMS")) && r.Calcula_icms_antecipado != QLatin1String("S"))
            r.Vlr_Outros -= r.VlrBase_ICMS_Aux_Outros - r.Vlr_IPI;
        else
            r.Vlr_Outros -= r.VlrBase_ICMS_Aux_Outros;
        zeraOutros();
    } else if (r.Valor_ICMS_Aux_Outros != 0) {
        poe("BASE_ICMS_AUX_OUTROS", r.VlrBase_ICMS_Aux_Outros);
        poe("VALOR_ICMS_AUX_OUTROS", r.Valor_ICMS_Aux_Outros);
        poe("ALIQ_ICMS_AUX_OUTROS", r.Aliq_ICMS_Aux_Outros);
        if (r.Base_ICMS_FSE != 0)
            poe("ALIQUOTA_ICMS", r.AliqICMS);
    } else {
        poe("BASE_ICMS", r.Vlr_Base_ICMS);
        // The rate is written as 0 whenever the base is 0.
        poe("ALIQUOTA_ICMS", r.Vlr_Base_ICMS != 0 ? r.AliqICMS : 0);
        poe("VAL_ICMS", r.Vlr_ICMS / 100);
        poe("DIFERENCA_ICMS_REDUZIDO", r.Diferenca_ICMS_Reduzido);
        zeraOutros();
    }

    // 3-4.
    poe("VAL_ICMS_DIFERIDO", E2(r.Vlr_ICMSDiferido));
    poe("ALIQUOTA_DIFERENCA_ICMS", r.AliqICMSDiferimento);
    poe("VAL_ISENTO", E2(r.Vlr_Isento));
    poe("VAL_OUTROS", E2(r.Vlr_Outros));
    // For subtype "D" these four fields keep the values the row already had.
    if (sLcSubtipoTransacao != QLatin1String("D")) {
        poe("VAL_PIS", r.Vlr_PIS / 100);
        poe("VAL_COFINS", r.Vlr_COFINS / 100);
        poe("BASE_PIS", r.Vlr_Base_PIS);
        poe("BASE_COFINS", r.Vlr_Base_COFINS);
    }

    // 5. Charges.
    poe("VAL_FRETE", r.Vlr_Frete / 100);
    // A positive ValICMSFSEE is used as it is; otherwise the scaled Vlr_ICMFreteSeg divided by 100
    // is used.
    poe("VAL_ICMS_FRETE_SEGURO", r.ValICMSFSEE <= 0 ? r.Vlr_ICMFreteSeg / 100 : r.ValICMSFSEE);
    poe("BASE_ICMS_FSEE", r.BaseICMSFSEE);
    poe("VAL_ISENTO_FSEE", r.ValIsentoFSEE);
    poe("VAL_OUTROS_FSEE", r.ValOutrosFSEE);
    poe("DIFER_ICMS_REDUZ_FSEE", r.ValDiferICMSReduzFSEE);
    poe("VAL_ICMS_DIFERIDO_FSEE", r.ValICMSDiferidoFSEE);
    poe("VAL_SEGURO", r.Vlr_Seguro / 100);
    poe("VAL_ENCARGOS_FINANCEIROS", r.Vlr_Encargos / 100);
    // A NaN is replaced with 0 in the record itself, so the row never receives NaN and the record
    // keeps the 0 afterwards.
    if (std::isnan(r.Vlr_FretePF))
        r.Vlr_FretePF = 0;
    if (std::isnan(r.Vlr_ICMS_FretePF))
        r.Vlr_ICMS_FretePF = 0;
    poe("VAL_FRETE_PF", r.Vlr_FretePF / 100);
    poe("VAL_ICMS_FRETE_PF", r.Vlr_ICMS_FretePF / 100);
    poe("VAL_EMBALAGEM", r.Vlr_Embalagem / 100);
    poe("VAL_DESCONTO", r.Vlr_Desc / 100);
    poe("VAL_ICMS_COMO_DESCONTO", r.Vlr_ICMS_Desonerado);

    // 6-7.
    auto fundoST = [&] {
        poe("VAL_BCFCP_ST", r.Val_BCFCPST);
        poe("ALIQ_FCP_ST", r.Aliq_FCPST);
        poe("VAL_FCP_ST", r.Vlr_FCPST);
    };
    fundoST();
    // Step 10 rewrites these three fields, so the values the row ends with come from there.
    poe("VAL_BCFCP_ST_ARECOLHER", r.Val_BCFCPSTARECOLHER);
    poe("VAL_FCP_ST_ARECOLHER", r.Vlr_FCPSTARECOLHER);
    poe("ALIQ_FCP_ST_ARECOLHER", r.ALIQ_FCPSTARECOLHER);
    cdsItens->FieldByName(QStringLiteral("CODTRIBUTACAO_ITEM"))->SetAsInteger(r.CodTributacao);
    poe("BASE_PIS_OUTROS", r.Base_PISOutros);
    poe("BASE_COFINS_OUTROS", r.Base_COFINSOutros);
    poe("VAL_PIS_OUTROS", r.Vlr_PISOutros / 100);
    poe("VAL_COFINS_OUTROS", r.Vlr_COFINSOutros / 100);

    // 8.
    for (const char *f : {"BASE_ICMS", "BASE_PIS", "BASE_COFINS"})
        if (Item(f) < 0)
            poe(f, 0);

    // 9. Retained ICMS.
    poe("VAL_BASE_ICM_RETIDO", r.Vlr_Base_ICMS_RT);
    poe("VAL_ICMS_RETIDO", r.Vlr_ICMS_RT);
    // Under the special substitution regime, the discount equals the retained ICMS just written.
    if (EhS(CabTexto("REGIME_ESPECIAL_ST")))
        poe("DESCONTO_ICMS_RETIDO", Item("VAL_ICMS_RETIDO"));
    poe("BASE_ICMSRET_ARECOLHER", r.vlr_base_ICMSRET_ARecol);
    poe("VALOR_ICMSRET_ARECOLHER", r.vlr_ICMSRET_ARecol);

    // 10. Fund on substitution to collect, its rate always looked up again.
    const double aliq = Modulo.BuscaAliquotaFCPSTARecolher(
        EmpresaSessao(), RevendaSessao(), int(Item("CODFISCAL_OPERACAO")), CabTexto("UF_CLIENTE"));
    poe("ALIQ_FCP_ST_ARECOLHER", aliq);
    const double baseARecolher = Item("BASE_ICMSRET_ARECOLHER");
    if (aliq > 0 && baseARecolher > 0 && EhS(ItemTexto("TEM_ICMSRET_ARECOLHER"))) {
        poe("VAL_BCFCP_ST_ARECOLHER", baseARecolher);
        poe("VAL_FCP_ST_ARECOLHER", R2(baseARecolher * aliq / 100));
    } else {
        poe("VAL_BCFCP_ST_ARECOLHER", 0);
        poe("VAL_FCP_ST_ARECOLHER", 0);
        poe("ALIQ_FCP_ST_ARECOLHER", 0);
    }

    // 11. Poverty fund.
    poe("VAL_BC_FCP", r.ValBCFCP);
    poe("ALIQ_ICMS_COMB_POBRE", r.AliqICMSCombPobre);
    poe("VAL_ICMS_COMB_POBREZA", r.ValICMSCombPobreza);
    fundoST();
}

// Finds the FAT_MOVIMENTO_IMPOSTOS row for this invoice and for the ORDEM of the current item row,
// so cdsItens must already be on the item's row. The dataset is closed first so the new parameters
// take effect on Open. The values are written unscaled and posted once per item.
void TValidacaoNotaEntrada::GravaImpostosReformaItem(const RItemLista &r)
{
    TClientDataSet *cds = Modulo.cdsMovtoImpostos;
    cds->Close();
    cds->ParamByName(QStringLiteral("Empresa")).SetAsInteger(EmpresaSessao());
    cds->ParamByName(QStringLiteral("Revenda")).SetAsInteger(RevendaSessao());
    cds->ParamByName(QStringLiteral("NumeroNota")).SetAsFloat(Cab("NUMERO_NOTA_FISCAL"));
    cds->ParamByName(QStringLiteral("SerieNota")).SetAsString(CabChave("SERIE_NOTA_FISCAL"));
    cds->ParamByName(QStringLiteral("TipoTransacao")).SetAsString(CabChave("TIPO_TRANSACAO"));
    cds->ParamByName(QStringLiteral("Contador")).SetAsInteger(int(Cab("CONTADOR")));
    cds->ParamByName(QStringLiteral("OrdemItem")).SetAsInteger(int(Item("ORDEM")));
    cds->Open();
    // A missing row is not created.
    if (cds->IsEmpty())
        return;
    cds->Edit();
    const std::pair<const char *, double> campos[] = {
        {"BASE_CBSIBS", r.BaseCBSIBS},           {"VAL_IBS_MUNICIPAL", r.ValIBSMunicipal},
        {"VAL_IBS_ESTADUAL", r.ValIBSEstadual},  {"VAL_CBS", r.ValCBS},
        {"VAL_IBS_ISENTO", r.ValIBSIsento},      {"VAL_CBS_ISENTO", r.ValCBSIsento},
        {"BASE_IS", r.BaseIS},                   {"VAL_IS", r.ValsIS},
        {"VDIFCBS", r.ValDifCBS},                {"VDIFIBSUF", r.ValDifIBSEstadual},
        {"VDIFIBSMUN", r.ValDifIBSMunicipal},    {"VAL_TRIBIBSUF_REG", r.ValTribIbsUfReg},
        {"VAL_TRIBIBSMUN_REG", r.ValTribIbsMunReg}, {"VAL_TRIBCBS_REG", r.ValTribCbsReg},
        {"VAL_TRIBIBSUF_GOV", r.ValTribIbsUfGov}, {"VAL_TRIBIBSMUN_GOV", r.ValTribIbsMunGov},
        {"VAL_TRIBCBS_GOV", r.ValTribCbsGov},     {"VAL_VITEM_REF_TRIB", r.ValVItemRefTrib},
        {"VAL_IBS", r.ValIBS}};
    for (const auto &c : campos)
        cds->FieldByName(QString::fromLatin1(c.first))->SetAsFloat(c.second);
    Grava(cds);
}

// Recomputes PIS and COFINS from the item amount m and the addition a, then the withholding. Both
// withholding values start at 0 and are always written and added to the totals, so an item that
// does not qualify clears its withholding.
void TValidacaoNotaEntrada::GravaPisCofinsItem(RItemLista &r)
{
    TClientDataSet *cdsItens = Modulo.cdsItens;
    auto poe = [cdsItens](const char *nome, double valor) {
        cdsItens->FieldByName(QString::fromLatin1(nome))->SetAsFloat(valor);
    };
    double retPis = 0, retCofins = 0;
    if (sLcCalculaPisCofins == QLatin1String("S") && !bLcSomenteValoresXML
        && sLcSubtipoTransacao != QLatin1String("D")) {
        // The retained ICMS is read from the row that GravaICMSItem has already written.
        double a = bLcIPIBasePis ? r.Vlr_IPI : 0;
        if (EhS(CabTexto("SOMAR_ICMSST_BASE_PISCOFINS")))
            a += Item("VAL_ICMS_RETIDO");
        double m;
        // Under the application mark checked here with BASE_ICMS_RETIDO_BRUTO set, m is the gross
        // total. Otherwise the scaled discount, and optionally the desonerated ICMS, are
        // subtracted.
        if (EhS(CabTexto("BASE_ICMS_RETIDO_BRUTO")) && Aplicacao
            && Aplicacao->Marca() == QLatin1String("RENA")) {
            m = r.Vlr_Total;
        } else {
            m = r.Vlr_Total - r.Vlr_Desc / 100;
            if (EhS(CabTexto("ICMSDESONERADO_DESCONTADONOTA")))
                m -= r.Vlr_ICMS_Desonerado;
        }
        if (Modulo.bPvExcluirICMSBasePisCofins && sLcSubtipoTransacao != QLatin1String("T")) {
            // When r.Vlr_ICMS is not positive, the row's auxiliary other ICMS is excluded instead
            // of VAL_ICMS. For example, m 1000 with ICMS 120, fund 20 and no credit gives 860; m
            // is never below 0.
            double i = r.Vlr_ICMS <= 0 ? Item("VALOR_ICMS_AUX_OUTROS") : Item("VAL_ICMS");
            if (Modulo.bPvEclICMSDiferBasePisCofins && r.Vlr_ICMSDiferido > 0)
                i += r.Vlr_ICMSDiferido - r.ValICMSDiferidoFSEE;
            const double f = Modulo.bPvExcluirFCPBasePisCofins
                                 ? r.ValICMSCombPobreza + r.Val_FCP_OUTROS
                                 : 0;
            const double c = r.Val_Credito_ICMS_Simples_Nac > 0 ? r.Val_Credito_ICMS_Simples_Nac : 0;
            m -= i + f + c;
            if (m < 0)
                m = 0;
        }
        const bool importacao = EhS(CabTexto("NOTA_PRODUTO_IMPORTADO"));
        // With any of these set, a positive base already on the row is kept, and neither the base
        // nor its value is recomputed. Even when they are recomputed, the addition a is left out.
        const bool mantemInformado = Args.UsarBasePisCofinsInformada || bLcConsideraPisCofinsXML
                                     || !Args.PAjustarDiferencas;
        // The value's rate applies to the base as written: that base already
        // carries the base percentage, so it is not applied a second time.
        auto calcula = [&](const char *fBase, const char *fValor, double pctBase, double aliquota,
                           double &vlrBase, double &vlrValor) {
            if (!(mantemInformado && Item(fBase) > 0)) {
                const double acrescimo = (importacao || mantemInformado) ? 0 : a;
                poe(fBase, TdmGeralServer::CalculaValorImposto(2, 100, acrescimo, pctBase, m));
                poe(fValor, TdmGeralServer::CalculaValorImposto(2, 100, 0, aliquota, Item(fBase)));
            }
            // A base at or below 0.001 zeroes both the base and the value, even an informed one.
            if (!(Item(fBase) > 0.001)) {
                poe(fBase, 0);
                poe(fValor, 0);
            }
            // The record takes the final row values, with the value scaled back by 100; for
            // example, VAL_PIS 16.5 becomes Vlr_PIS 1650.
            vlrBase = Item(fBase);
            vlrValor = Item(fValor) * 100;
        };
        calcula("BASE_PIS", "VAL_PIS", r.BasePIS, r.PctPISItem, r.Vlr_Base_PIS, r.Vlr_PIS);
        calcula("BASE_COFINS", "VAL_COFINS", r.BaseCOFINS, r.PctCOFINSItem, r.Vlr_Base_COFINS,
                r.Vlr_COFINS);

        if (bLcCalculaRetencaoPisCofins && !r.PosicaoFiscal.trimmed().isEmpty()) {
            double pctPis = 0, pctCofins = 0;
            Modulo.RetornaPctRetencaoPisCofins(r.PosicaoFiscal, pctPis, pctCofins);
            const double basePis = Item("BASE_PIS"), baseCofins = Item("BASE_COFINS");
            // The withholding uses the bases just written; for example, base 1000 at 0.65 gives
            // R2(6.5) = 6.5.
            retPis = basePis > 0 && pctPis > 0 ? R2(basePis * pctPis / 100) : 0;
            retCofins = baseCofins > 0 && pctCofins > 0 ? R2(baseCofins * pctCofins / 100) : 0;
        }
    }
    poe("VAL_RETENCAO_PIS", retPis);
    poe("VAL_RETENCAO_COFINS", retCofins);
    dLcTotRetencaoPis += retPis;
    dLcTotRetencaoCofins += retCofins;
}

// Spreads header values over the items in proportion to r.Vlr_Total over a total. For example, a
// header value of 300, an item total of 200 and a total of 1000 give 300 × 200 × 100 / 1000 / 100
// = 60. Each spread value, read back from the row, is added to its running total.
void TValidacaoNotaEntrada::GravaValoresRateadosItem(RItemLista &r)
{
    TClientDataSet *cdsItens = Modulo.cdsItens;
    auto poe = [cdsItens](const char *nome, double valor) {
        cdsItens->FieldByName(QString::fromLatin1(nome))->SetAsFloat(valor);
    };
    const bool importacao = EhS(CabTexto("NOTA_PRODUTO_IMPORTADO"));
    // The item's share of a header value over a total.
    auto parte = [&](double h, double total, const QString &nome) {
        return E2(Divide(h * r.Vlr_Total * 100, total, nome) / 100);
    };
    const QString T = QStringLiteral("TOT_MERCADORIA");
    // A non-positive header value writes 0 to the row.
    auto rateia = [&](const char *campo, double &soma) {
        const double h = Cab(campo);
        poe(campo, h <= 0 ? 0 : parte(h, dLcTotMercadoria, T));
        soma += Item(campo);
    };

    // 4. Import and benefit values. An item that already holds the
    // declaration's value keeps the row's and adds nothing.
    if (r.Val_desp_aduaneira == 0)
        rateia("VAL_DESP_ADUANEIRA", dLcTotDespAduaneira);
    rateia("VAL_SERVICO_COMANDER", dLcTotServicoComander);
    if (r.Val_afrmm == 0)
        rateia("VAL_AFRMM", dLcTotAFRMM);
    // The import tax is not spread, only summed when positive.
    if (Item("IMPOSTO_IMPORTACAO") > 0)
        dLcTotImpostoImportacao += Item("IMPOSTO_IMPORTACAO");
    if (Cab("TOT_SUFRAMA") > 0) {
        poe("VAL_SUFRAMA", parte(Cab("TOT_SUFRAMA"), dLcTotMercadoria, T));
        dLcTotSuframa += Item("VAL_SUFRAMA");
    }

    // 5. IPI base.
    if (Cab("VAL_BASE_IPI") > 0 && !importacao) {
        if (Item("VAL_IPI") != 0) {
            poe("VAL_BASE_IPI", E2(Divide(r.Vlr_Total * 100, dLcTotItensComIPI,
                                          QStringLiteral("Itens com IPI"))
                                   / 100 * Cab("VAL_BASE_IPI")));
            dLcTotBaseIPIItensIPI += Item("VAL_BASE_IPI");
        }
    } else if (Item("VAL_BASE_IPI") <= 0) {
        // This runs only when the row's base is not positive: a row with IPI and a zero net weight
        // gets the import tax plus the item total, and any other row gets 0.
        poe("VAL_BASE_IPI", Item("VAL_IPI") != 0 && Cab("VAL_PESO_LIQUIDO") == 0
                                ? Item("IMPOSTO_IMPORTACAO") + r.Vlr_Total
                                : 0);
    }
    dLcTotBaseIPI += Item("VAL_BASE_IPI");

    const QString TT = QStringLiteral("Itens com ICMS informado");
    // 6. Informed "other" ICMS of an import.
    if (Args.UsarEstesVlrsICMSOutros && r.OperFiscal == 1 && importacao) {
        if (Cab("BASE_ICMS_AUX_OUTROS") <= 0) {
            poe("BASE_ICMS_AUX_OUTROS", 0);
        } else {
            poe("BASE_ICMS_AUX_OUTROS", parte(Cab("BASE_ICMS_AUX_OUTROS"), dLcTotItensICMSInformado, TT));
            dLcTotBaseICMSOutrosInf += Item("BASE_ICMS_AUX_OUTROS");
            poe("BASE_ICMS", 0);
            poe("VAL_ICMS", 0);
            poe("VAL_ISENTO", 0);
            poe("VAL_OUTROS", E2(r.Vlr_Outros));
        }
        if (Cab("VALOR_ICMS_AUX_OUTROS") <= 0) {
            poe("VALOR_ICMS_AUX_OUTROS", 0);
        } else {
            poe("VALOR_ICMS_AUX_OUTROS", parte(Cab("VALOR_ICMS_AUX_OUTROS"), dLcTotItensICMSInformado, TT));
            dLcTotICMSOutrosInf += Item("VALOR_ICMS_AUX_OUTROS");
            poe("ALIQ_ICMS_AUX_OUTROS", r.AliqICMS);
        }
        r.Valor_ICMS_Aux_Outros = Item("VALOR_ICMS_AUX_OUTROS") * 100;
    }
    // 7. Informed normal ICMS of an import.
    if (Args.UsarEstesVlrsICMSNormal && r.OperFiscal == 1 && importacao) {
        if (Cab("VAL_BASE_ICMS") <= 0) {
            poe("BASE_ICMS", 0);
        } else {
            poe("BASE_ICMS", parte(Cab("VAL_BASE_ICMS"), dLcTotItensICMSInformado, TT));
            dLcTotBaseICMSInf += Item("BASE_ICMS");
            for (const char *f : {"VAL_ISENTO", "VAL_OUTROS", "BASE_ICMS_AUX_OUTROS", "VALOR_ICMS_AUX_OUTROS"})
                poe(f, 0);
        }
        if (Cab("VAL_ICMS") <= 0) {
            poe("VAL_ICMS", 0);
        } else {
            poe("VAL_ICMS", parte(Cab("VAL_ICMS"), dLcTotItensICMSInformado, TT));
            dLcTotICMSInf += Item("VAL_ICMS");
        }
        r.Vlr_ICMS = Item("VAL_ICMS") * 100;
    }
    // 8. Simples Nacional credit.
    if (Cab("VAL_CREDITO_ICMS_SIMPLES_NAC") > 0 && r.OperFiscal == 1) {
        // The header credit is spread only when no row held its own credit in the first pass.
        if (!bLcTemCreditoSimples)
            poe("VAL_CREDITO_ICMS_SIMPLES_NAC",
                parte(Cab("VAL_CREDITO_ICMS_SIMPLES_NAC"), dLcTotItensICMSInformado, TT));
        dLcTotCreditoSimplesGravado += Item("VAL_CREDITO_ICMS_SIMPLES_NAC");
        // The row's ICMS leaves the header totals and becomes Other; for example, base 500 and
        // ICMS 60 lower dLcTotBaseICMS by 500 and dLcTotICMS by 60, and set VAL_OUTROS to 500,
        // replacing its previous value.
        dLcTotBaseICMS -= Item("BASE_ICMS");
        dLcTotICMS -= Item("VAL_ICMS");
        poe("VAL_OUTROS", Item("BASE_ICMS"));
        dLcTotOutros += Item("VAL_OUTROS");
        poe("BASE_ICMS", 0);
        poe("VAL_ICMS", 0);
    }
}

// Takes one of two paths. When the declaration carries PIS/COFINS bases, the values come per
// addition and NCM. Otherwise, only with Args.UsarEstesVlrsPisCofins, the header's informed values
// are spread over the items. Either path overwrites what GravaPisCofinsItem wrote and realigns the
// record.
void TValidacaoNotaEntrada::GravaPisCofinsDI(RItemLista &r)
{
    TClientDataSet *cdsItens = Modulo.cdsItens;
    auto poe = [cdsItens](const char *nome, double valor) {
        cdsItens->FieldByName(QString::fromLatin1(nome))->SetAsFloat(valor);
    };
    // The declaration decides as a whole: when some NCM row has a base, every
    // item looks its own row up (never the row a previous look-up left).
    bool declaracaoComBase = false;
    // The scan repeats for every item. When the declaration has no VAL_BASE_PIS_COFINS column, it
    // counts as having no base.
    if (TemDI() && cdsNCMsDaDI->FindField(QStringLiteral("VAL_BASE_PIS_COFINS")))
        for (cdsNCMsDaDI->First(); !cdsNCMsDaDI->Eof(); cdsNCMsDaDI->Next())
            if (cdsNCMsDaDI->FieldByName(QStringLiteral("VAL_BASE_PIS_COFINS"))->AsFloat() > 0)
                declaracaoComBase = true;
    if (declaracaoComBase) {
        // The values start at 0, so an item without a matching row, or with BasePIS not positive,
        // gets zeros written over its PIS/COFINS.
        double basePis = 0, valorPis = 0, baseCofins = 0, valorCofins = 0;
        const int adicao = int(Item("NFE_NUMERO_ADICAO"));
        // The row must match both the addition number and the first 8 characters of the trimmed
        // PosicaoFiscal; the first match wins.
        const QString ncm = r.PosicaoFiscal.trimmed().left(8);
        double baseDI = 0;
        for (cdsNCMsDaDI->First(); !cdsNCMsDaDI->Eof(); cdsNCMsDaDI->Next())
            if (cdsNCMsDaDI->FieldByName(QStringLiteral("NUMERO_ADICAO"))->AsInteger() == adicao
                && cdsNCMsDaDI->FieldByName(QStringLiteral("POSICAO_FISCAL"))->AsString().trimmed() == ncm) {
                baseDI = cdsNCMsDaDI->FieldByName(QStringLiteral("VAL_BASE_PIS_COFINS"))->AsFloat();
                break;
            }
        if (baseDI > 0 && r.BasePIS > 0)
            CalculaPisCofinsItemDI(adicao, ncm, r.Vlr_Total, baseDI, basePis, valorPis,
                                   baseCofins, valorCofins);
        dLcTotBasePisGravado += basePis;
        dLcTotPisGravado += valorPis;
        dLcTotBaseCofinsGravado += baseCofins;
        dLcTotCofinsGravado += valorCofins;
        poe("BASE_PIS", basePis);
        poe("VAL_PIS", valorPis);
        poe("BASE_COFINS", baseCofins);
        poe("VAL_COFINS", valorCofins);
        // Both rates are cleared when the COFINS base is not positive.
        if (!(baseCofins > 0)) {
            poe("PCT_PIS", 0);
            poe("PCT_COFINS", 0);
        }
        r.Vlr_PIS = valorPis * 100;
        r.Vlr_COFINS = valorCofins * 100;
        return;
    }
    if (!Args.UsarEstesVlrsPisCofins)
        return;
    const QString T = QStringLiteral("Itens com ICMS informado");
    auto parte = [&](double h) {
        return E2(Divide(h * r.Vlr_Total * 100, dLcTotItensICMSInformado, T) / 100);
    };
    // A non-positive header base leaves that tax untouched. A non-positive pctBase zeroes the
    // base, the percentage and the value. vlrItem changes only when a value is spread.
    auto espalha = [&](const char *cabBase, const char *cabValor, const char *fBase,
                       const char *fValor, const char *fPct, double pctBase, double &somaBase,
                       double &somaValor, double &vlrItem) {
        if (Cab(cabBase) <= 0)
            return;
        if (pctBase <= 0) {
            poe(fBase, 0);
            poe(fPct, 0);
        } else {
            poe(fBase, parte(Cab(cabBase)));
            somaBase += Item(fBase);
        }
        if (Cab(cabValor) <= 0 || pctBase <= 0) {
            poe(fValor, 0);
        } else {
            poe(fValor, parte(Cab(cabValor)));
            somaValor += Item(fValor);
            vlrItem = Item(fValor) * 100;
        }
    };
    espalha("VAL_BASE_PIS", "VAL_PIS", "BASE_PIS", "VAL_PIS", "PCT_PIS", r.BasePIS,
            dLcTotBasePisGravado, dLcTotPisGravado, r.Vlr_PIS);
    espalha("VAL_BASE_COFINS", "VAL_COFINS", "BASE_COFINS", "VAL_COFINS", "PCT_COFINS",
            r.BaseCOFINS, dLcTotBaseCofinsGravado, dLcTotCofinsGravado, r.Vlr_COFINS);
}

// Gets the item's import PIS/COFINS from the cdsValorPorNCM row keyed by addition and NCM. When
// that dataset is null or inactive, or the key is absent, the outputs keep what the caller passed.
// Each call adds its results to the row's running fields and posts, so items sharing a key
// accumulate.
void TValidacaoNotaEntrada::CalculaPisCofinsItemDI(int NumeroAdicao, const QString &NCM,
                                                   double ValorItem, double BaseDI,
                                                   double &BasePis, double &ValorPis,
                                                   double &BaseCofins, double &ValorCofins)
{
    TClientDataSet *cds = Modulo.cdsValorPorNCM;
    if (!cds || !cds->Active() || !cds->FindKey({NumeroAdicao, NCM}))
        return;
    auto v = [cds](const char *nome) { return cds->FieldByName(QString::fromLatin1(nome))->AsFloat(); };
    const double pct = v("PCT_BASE_PIS_COFINS");
    if (pct <= 0) {
        BasePis = 0;
    } else {
        // A percentage of 100 or more takes the whole item value. The base is then scaled by
        // BaseDI over the row's base; for example, item 1000 at 50 gives 500, and 900/1000 of that
        // gives 450.
        BasePis = pct >= 100 ? ValorItem : E2(ValorItem * pct / 100);
        BasePis = E2(Divide(BaseDI, v("VAL_BASE_PIS_COFINS"), QStringLiteral("VAL_BASE_PIS_COFINS"))
                     * BasePis);
        // The COFINS base mirrors the PIS base; when pct is not positive, BaseCofins keeps the
        // caller's value.
        BaseCofins = BasePis;
    }
    // For example, a rate of 2.1 on 450 gives E2(9.45).
    ValorPis = BasePis <= 0 || v("PCT_PIS_IMPORTA") <= 0 ? 0 : E2(v("PCT_PIS_IMPORTA") / 100 * BasePis);
    ValorCofins = BaseCofins <= 0 || v("PCT_COFINS_IMPORTA") <= 0
                      ? 0
                      : E2(v("PCT_COFINS_IMPORTA") / 100 * BaseCofins);
    cds->Edit();
    cds->FieldByName(QStringLiteral("BASE_PIS_COFINS_CALC"))->SetAsFloat(v("BASE_PIS_COFINS_CALC") + BasePis);
    cds->FieldByName(QStringLiteral("VAL_PIS"))->SetAsFloat(v("VAL_PIS") + ValorPis);
    cds->FieldByName(QStringLiteral("VAL_COFINS"))->SetAsFloat(v("VAL_COFINS") + ValorCofins);
    cds->Post();
}
