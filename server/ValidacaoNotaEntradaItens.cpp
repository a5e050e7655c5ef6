// First item pass of the incoming-invoice validation: every item is checked,
// its CFOP, stock item and tax code are looked up, and its working record
// (RItemLista) is built with its share of the invoice, its share of the
// freight paid by a natural person and the PIS/COFINS on that freight.
#include "server/ValidacaoNotaEntrada.h"

#include "platform/data/DBClient.h"
#include "platform/rtl/Strings.h"
#include "server/ArredondamentoFiscal.h"
#include "server/udmGeralServer.h"
#include "server/udmGeralServerFiscalApoio.h"

#include <cmath>

using namespace fiscal;

using validacao::EhS;

// What the look-ups of one item give besides the CFOP settings.
struct TValidacaoNotaEntrada::TDadosEstoque
{
    // This stock item comes from the item relation found by the row's public code. It is written
    // back to the row when it differs.
    int ItemEstoque = 0;       // the relation's stock item
    int ItemEstoqueAtual = 0;  // ITEM_ESTOQUE of PEC_ITEM_ESTOQUE
    // The stock item's tax code. It feeds the tax-code derivation when the row has none, and the
    // PIS/COFINS rate look-up.
    int CodigoTributacaoE = 0;
    // These PIS/COFINS base percentages are zeroed when the run does not compute PIS/COFINS.
    double BasePis = 0;
    double BaseCofins = 0;
    double PctPisImporta = 0;
    double PctCofinsImporta = 0;
    // Only the first 8 characters, trimmed, are used as the NCM key for the per-NCM values.
    QString PosicaoFiscal;
    QString CodigoPublico;
    // This code can be replaced by the run's reduced-base code in LeCodigoTributacao.
    int CodTributacao = 0;
    // True only when the tax code's OPERACAO_FISCAL text is exactly 1.
    bool Tributado = false;
    int OperFiscal = 0;
    // Either the tax code's percentage, or 100 minus the XML's reduced-base percentage.
    double BaseICMS = 0;
    double PctBaseICMSRetido = 0;
    // The tax code's SUBSTITUICAO text. N, together with a reduced-base CFOP, switches the tax
    // code.
    QString Substituicao;
    QString ReduzIPI;
};

double TValidacaoNotaEntrada::ValorDeduzivel(double Valor)
{
    // Only amounts above 0.001 count; 0.001 itself is taken as nothing.
    return Valor - 0.001 > 1e-9 ? Valor : 0;
}

void TValidacaoNotaEntrada::CriaListaItens()
{
    // The list is cleared and the flag set before reopening, so a repeated call rebuilds the list
    // from scratch.
    Itens.clear();
    bLcListaCriada = true;
    ReabreItens();
    // The per-NCM values are keyed by the invoice number without decimals. AcumulaValorPorNCM in
    // LeItemEstoque adds each item to them.
    if (TemDI())
        Modulo.CriaValorPorNCM(QString::number(Cab("NUMERO_NOTA_FISCAL"), 'f', 0));
}

void TValidacaoNotaEntrada::SomaQuantidades()
{
    // The total is reset so that a repeated pass does not double it. The loop leaves the cursor at
    // the end.
    dLcTotQuantidade = 0;
    for (Modulo.cdsItens->First(); !Modulo.cdsItens->Eof(); Modulo.cdsItens->Next())
        dLcTotQuantidade += Item("QUANTIDADE");
}

void TValidacaoNotaEntrada::PrimeiraPassagemItens()
{
    // Quantities are summed first, and the pass restarts from the first row because the sum moved
    // the cursor.
    SomaQuantidades();
    TClientDataSet *cdsItens = Modulo.cdsItens;
    for (cdsItens->First(); !cdsItens->Eof(); cdsItens->Next()) {
        // A row marked F in CALCULADO means the invoice already has consolidated items, and Recusa
        // is called.
        if (ItemTexto("CALCULADO") == QLatin1String("F"))
            Recusa(QStringLiteral("mtError#$#Atenção! Nota já possui itens consolidados. "
                                  "A totalização não será efetuada."));

        // Both zero fields are named in one message. For example, a row with zero quantity and
        // zero value reads "Quantidade e Valor".
        QString zerados;
        if (Item("QUANTIDADE") == 0)
            zerados = QStringLiteral("Quantidade");
        if (Item("VAL_TOTAL_NOTA_ITEM") == 0)
            zerados += zerados.isEmpty() ? QStringLiteral("Valor") : QStringLiteral(" e Valor");
        if (!zerados.isEmpty())
            Recusa(QStringLiteral("mtError#$#[Erro 2435] Existem peças com %1 igual a zeros!")
                       .arg(zerados));

        // Only rows with INDTOT 1 count toward the computed totals. Each withheld amount is
        // deducted only when above 0.001.
        if (cdsItens->FieldByName(QStringLiteral("INDTOT"))->AsInteger() == 1) {
            dLcTotMercadoriaCalc += Item("VAL_TOTAL_NOTA_ITEM")
                                    - ValorDeduzivel(Item("VAL_DESCONTO_IRRF"))
                                    - ValorDeduzivel(Item("VAL_PIS_SUBTRIBUTARIA"))
                                    - ValorDeduzivel(Item("VAL_COFINS_SUBST_TRIBUTARIA"))
                                    - ValorDeduzivel(Item("VAL_CSLL"));
            dLcTotIPICalc += Item("VAL_IPI");
        }

        // A missing or zero CFOP is refused. The CFOP settings are then looked up by its text.
        const int cfop = cdsItens->FieldByName(QStringLiteral("CODFISCAL_OPERACAO"))->AsInteger();
        if (cfop < 1)
            Recusa(QStringLiteral("mtError#$#Item da Nota sem Código Fiscal da Operação."));
        // InfoItem is rebuilt for each row and read by LeCodigoTributacao and MontaRegistroItem,
        // so it must come first.
        LeConfiguracaoCFOP(QString::number(cfop));

        TDadosEstoque dados;
        // LeItemEstoque sets the tax code that LeCodigoTributacao looks up, so the order matters.
        LeItemEstoque(dados);
        LeCodigoTributacao(dados);

        // On a returned invoice, the row discounts are summed without the 0.001 rule.
        if (Args.Nota_Devolvida)
            dLcTotDescontoItens += Item("VAL_DESCONTO");

        MontaRegistroItem(dados);
        // The rebate and the write check run only when the caller asked for the data to be stored.
        if (Args.GravarDados) {
            Modulo.CalculaRebateItem();
            ConfereGravacao(cdsItens);
        }
    }
}

void TValidacaoNotaEntrada::LeConfiguracaoCFOP(const QString &CFOPItem)
{
    // The reset keeps settings from the previous row's CFOP from carrying into this row.
    InfoItem = RInfoItem{};
    TConsultaAberta c(
        Modulo.sdsConsultaLoc,
        rtl::Preenche(QStringLiteral("select ALIQUOTA_ICMS, ARREDONDA_ICMS, SOMA_ICMS_RETIDO, ICMS_RETIDO,"
                                     " CALCULAICMS_NAOGRAVA_NANF, CALCULAR_ICMS_ST_BRUTO, ICMS_RETIDO_SUBST,"
                                     " CALC_ICMS_DIFER_NT201305, ALIQ_DIFERIMENTO_ICMS, ANTECIPACAO,"
                                     " GRAVAR_ICMS_OPER_PROP, PCT_FECOP, CALCULA_ICMS_ANTECIPADO,"
                                     " CALC_BC_ICMS_CARGATRIB, CALCULA_ST_CARGATRIB"
                                     " from FAT_CODFISCAL_OPERACAO"
                                     " where EMPRESA = %1 and REVENDA = %2 and CODFISCAL_OPERACAO = %3"),
                      EmpresaSessao(), RevendaSessao(), CFOPItem));
    // A CFOP without a row reads as zeros and blanks, as its columns would.
    const bool tem = !c.Vazia();
    auto num = [&](const char *n) { return tem ? c.Valor(n) : 0.0; };
    auto txt = [&](const char *n) { return tem ? c.Texto(n) : QString(); };

    const double aliqItem = Item("ALIQUOTA_ICMS");
    const double aliqAuxOutros = Item("ALIQ_ICMS_AUX_OUTROS");
    // CST mode T takes the CFOP's rate. Any other mode takes the rate on the item row.
    const double aliqModo = sLcModoCST == QLatin1String("T") ? num("ALIQUOTA_ICMS") : aliqItem;
    if (bLcConsideraICMSSTXML) {
        // With XML values, a positive other-amount rate on the row wins. The deferral rate then
        // comes from the row, not from the CFOP.
        InfoItem.AliqICMS = aliqAuxOutros > 0 ? aliqAuxOutros : aliqModo;
        InfoItem.AliqICMSDiferimento = Item("ALIQUOTA_DIFERENCA_ICMS");
    } else {
        InfoItem.AliqICMS = aliqModo;
        // Without XML values, deferral applies only when the CFOP's CALC_ICMS_DIFER_NT201305 flag
        // is S.
        InfoItem.AliqICMSDiferimento =
            EhS(txt("CALC_ICMS_DIFER_NT201305")) ? num("ALIQ_DIFERIMENTO_ICMS") : 0;
    }
    // Normalised to S or N; later code compares ArredICMS with S.
    InfoItem.ArredICMS = EhS(txt("ARREDONDA_ICMS")) ? QStringLiteral("S") : QStringLiteral("N");
    InfoItem.SomaICMSRet = EhS(txt("SOMA_ICMS_RETIDO"));
    InfoItem.AliqICMSRetido = num("ICMS_RETIDO");
    const double fcpItem = Item("ALIQ_ICMS_COMB_POBRE");
    // A positive FCP rate on the row wins over the CFOP's percentage.
    InfoItem.PctFECOP = fcpItem > 0 ? fcpItem : num("PCT_FECOP");
    InfoItem.CalculaICMSNaogravaNaNF = EhS(txt("CALCULAICMS_NAOGRAVA_NANF"));
    InfoItem.CalcularICMSSTBruto = EhS(txt("CALCULAR_ICMS_ST_BRUTO"));
    InfoItem.GravarICMSOperProp = EhS(txt("GRAVAR_ICMS_OPER_PROP"));
    InfoItem.CalcBCICMSCargaTrib = EhS(txt("CALC_BC_ICMS_CARGATRIB"));
    InfoItem.CalculaSTCargaTrib = EhS(txt("CALCULA_ST_CARGATRIB"));
    // Either the CFOP's substitution flag or its anticipation flag marks the item as a
    // substitution item.
    InfoItem.ICMSRet_por_Subst = EhS(txt("ICMS_RETIDO_SUBST")) || EhS(txt("ANTECIPACAO"));
    // The flag is only ever set here, never cleared, so one such CFOP marks the whole run.
    if (InfoItem.GravarICMSOperProp)
        bLcGravaICMSOperPropria = true;

    const TField *antecipadoItem =
        Modulo.cdsItens->FieldByName(QStringLiteral("CALCULA_ICMS_ANTECIPADO"));
    // A non-null CALCULA_ICMS_ANTECIPADO on the row, trimmed, overrides the CFOP's setting.
    const bool antecipado = antecipadoItem->IsNull()
                                ? EhS(txt("CALCULA_ICMS_ANTECIPADO"))
                                : EhS(antecipadoItem->AsString().trimmed());
    if (antecipado) {
        InfoItem.Calcula_icms_antecipado = QStringLiteral("S");
        // The rates are taken only when both are positive. Otherwise they stay 0 from the reset,
        // and CalculaICMSAntecipado then does nothing.
        if (num("ALIQUOTA_ICMS") > 0 && num("ICMS_RETIDO") > 0) {
            InfoItem.AliqAntecipadoOrigem = num("ALIQUOTA_ICMS");
            InfoItem.AliqAntecipadoInterna = num("ICMS_RETIDO");
        }
    } else {
        InfoItem.Calcula_icms_antecipado = QStringLiteral("N");
    }
}

void TValidacaoNotaEntrada::LeItemEstoque(TDadosEstoque &Dados)
{
    TClientDataSet *cdsItens = Modulo.cdsItens;
    // The row's ITEM_ESTOQUE is looked up as the public item code in the item relation.
    const int itemNota = cdsItens->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
    int itemPublico = 0;
    QString codigoPublico, bloqueado;
    bool achou = false;
    {
        TConsultaAberta c(Modulo.sdsConsultaLoc,
                          rtl::Preenche(QStringLiteral("select R.ITEM_ESTOQUE, R.ITEM_PUBLICO, E.ITEM_ESTOQUE_PUB,"
                                                       " E.BLOQUEAR_COMPRA from PEC_ITEM_RELACAO R"
                                                       " inner join PEC_ITEM_ESTOQUE E on E.EMPRESA = R.EMPRESA"
                                                       " and E.ITEM_ESTOQUE = R.ITEM_ESTOQUE"
                                                       " where R.EMPRESA = %1 and R.ITEM_PUBLICO = %2"),
                                        EmpresaSessao(), itemNota));
        achou = !c.Vazia();
        if (achou) {
            Dados.ItemEstoque = c.Campo("ITEM_ESTOQUE")->AsInteger();
            itemPublico = c.Campo("ITEM_PUBLICO")->AsInteger();
            codigoPublico = c.Texto("ITEM_ESTOQUE_PUB");
            bloqueado = c.Texto("BLOQUEAR_COMPRA");
        }
    }
    // Without a relation the item would be read as stock item 0 and stored
    // unchanged: refused instead.
    if (!achou)
        Recusa(QStringLiteral("mtError#$#O item [%1] não possui relação de itens.\r\n"
                              "Consolidação não será executada!")
                   .arg(itemNota));
    // A stock item marked BLOQUEAR_COMPRA S is refused with its public code in the message.
    if (EhS(bloqueado))
        Recusa(QStringLiteral("mtError#$#O item [") + codigoPublico
               + QStringLiteral("] não pode ser movimentado, pois encontra-se em processo de "
                                "Bloqueio para Entrada. \r\n\r\nConforme marcação do parâmetro "
                                "em: [Peças - Cadastros - Itens - Aba Manutenção] o campo "
                                "[Bloqueado para Entrada]"));
    // An item counts as in inventory when a count is open (neither X nor F), or finished with a
    // nonzero adjustment.
    if (bLcBloqueiaInventariados) {
        TConsultaAberta c(Modulo.sdsConsultaLoc,
                          rtl::Preenche(QStringLiteral("select ITEM_ESTOQUE from PEC_ITEM_INVENTARIO"
                                                       " where EMPRESA = %1 and REVENDA = %2 and ITEM_ESTOQUE = %3"
                                                       " and SITUACAO not in ('X', 'F')"
                                                       " union"
                                                       " select ITEM_ESTOQUE from PEC_ITEM_INVENTARIO"
                                                       " where EMPRESA = %1 and REVENDA = %2 and ITEM_ESTOQUE = %3"
                                                       " and SITUACAO = 'F' and QTDE_AJUSTE <> 0"),
                                        EmpresaSessao(), RevendaSessao(), Dados.ItemEstoque));
        if (!c.Vazia())
            Recusa(QStringLiteral("mtError#$#O item [") + codigoPublico
                   + QStringLiteral("] não pode ser movimentado, pois encontra-se em processo de "
                                    "inventário no momento. \r\n\r\nConforme marcação do "
                                    "parâmetro em: [Peças - Parâmetros - Aba Peças] o campo "
                                    "[Bloquear a utilização de itens que estão com processo de "
                                    "inventário em andamento.]"));
    }
    // When the relation gives a different stock item, the row is edited and stored with it. Later
    // reads of ITEM_ESTOQUE on this row see the new code.
    if (Dados.ItemEstoque != itemPublico) {
        cdsItens->Edit();
        cdsItens->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->SetAsInteger(Dados.ItemEstoque);
        Grava(cdsItens);
    }

    {
        TConsultaAberta c(Modulo.sdsConsultaLoc,
                          rtl::Preenche(QStringLiteral("select E.ITEM_ESTOQUE, E.CODIGO_TRIBUTACAO_E, E.BASE_PIS,"
                                                       " E.BASE_COFINS, E.PCT_PIS_IMPORTA, E.PCT_COFINS_IMPORTA,"
                                                       " E.POSICAO_FISCAL, E.ITEM_ESTOQUE_PUB"
                                                       " from PEC_ITEM_ESTOQUE E"
                                                       " inner join PEC_ITEM_RELACAO R on R.EMPRESA = E.EMPRESA"
                                                       " and R.ITEM_ESTOQUE = E.ITEM_ESTOQUE"
                                                       " where E.EMPRESA = %1 and R.ITEM_PUBLICO = %2"),
                                        EmpresaSessao(), Dados.ItemEstoque));
        // When this look-up finds nothing, the fields keep their zero and empty defaults.
        if (!c.Vazia()) {
            Dados.ItemEstoqueAtual = c.Campo("ITEM_ESTOQUE")->AsInteger();
            Dados.CodigoTributacaoE = c.Campo("CODIGO_TRIBUTACAO_E")->AsInteger();
            Dados.BasePis = c.Valor("BASE_PIS");
            Dados.BaseCofins = c.Valor("BASE_COFINS");
            Dados.PctPisImporta = c.Valor("PCT_PIS_IMPORTA");
            Dados.PctCofinsImporta = c.Valor("PCT_COFINS_IMPORTA");
            Dados.PosicaoFiscal = c.Campo("POSICAO_FISCAL")->AsString();
            Dados.CodigoPublico = c.Texto("ITEM_ESTOQUE_PUB");
        }
    }
    const TField *codItem = cdsItens->FieldByName(QStringLiteral("CODTRIBUTACAO_ITEM"));
    // A non-null tax code on the row wins. Otherwise the module derives it from the transaction
    // type and the stock item's tax code.
    Dados.CodTributacao =
        !codItem->IsNull()
            ? codItem->AsInteger()
            : Modulo.RetornaCodTributacao(EmpresaSessao(), RevendaSessao(),
                                          CabChave("TIPO_TRANSACAO"), Dados.CodigoTributacaoE, 0,
                                          QString(), 0);
    // When the run does not compute PIS/COFINS, the base percentages are zeroed before they reach
    // the record or the per-NCM values.
    if (sLcCalculaPisCofins == QLatin1String("N")) {
        Dados.BasePis = 0;
        Dados.BaseCofins = 0;
    }
    // With import declarations, the item's value joins its NCM group under the addition number,
    // using the stock code stored above.
    if (TemDI())
        Modulo.AcumulaValorPorNCM(
            cdsItens->FieldByName(QStringLiteral("NFE_NUMERO_ADICAO"))->AsInteger(),
            cdsItens->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger(),
            Dados.PosicaoFiscal.trimmed().left(8), Item("VAL_TOTAL_NOTA_ITEM"),
            Dados.PctPisImporta, Dados.PctCofinsImporta, Dados.BasePis);
}

void TValidacaoNotaEntrada::LeCodigoTributacao(TDadosEstoque &Dados)
{
    auto consulta = [](int codigo) {
        return rtl::Preenche(QStringLiteral("select OPERACAO_FISCAL, BCRED_ISEN_OUT, BASE_ICM, SUBSTITUICAO,"
                                            " PCT_BASE_ICMS_RETIDO, REDUZ_IPI_COM_BASEICMSTST"
                                            " from GER_CODIGO_TRIBUTACAO"
                                            " where EMPRESA = %1 and CODIGO_TRIBUTACAO = %2"),
                             EmpresaSessao(), codigo);
    };
    // The base percentages: the tax code's, or those of the XML's reduced
    // base for an untaxed code outside CST mode "T".
    auto aplica = [this, &Dados](const TConsultaAberta &c) {
        // Only the text 1 counts as taxed. OperFiscal below is the same text read as a number.
        Dados.Tributado = c.Texto("OPERACAO_FISCAL") == QLatin1String("1");
        if (sLcModoCST == QLatin1String("T") || Dados.Tributado) {
            Dados.BaseICMS = c.Valor("BASE_ICM");
            Dados.PctBaseICMSRetido = c.Valor("PCT_BASE_ICMS_RETIDO");
        } else {
            // For example, a 40 percent reduction in the XML gives a base percentage of 60.
            Dados.BaseICMS = 100 - Item("PCT_BASE_REDUZIDA_XML");
            Dados.PctBaseICMSRetido = Item("PCT_BASE_REDUZIDA_ST_XML");
        }
        Dados.Substituicao = c.Texto("SUBSTITUICAO");
        Dados.OperFiscal = c.Texto("OPERACAO_FISCAL").toInt();
        Dados.ReduzIPI = c.Texto("REDUZ_IPI_COM_BASEICMSTST");
    };
    {
        TConsultaAberta c(Modulo.sdsConsultaLoc, consulta(Dados.CodTributacao));
        // A tax code without a row is refused.
        if (c.Vazia())
            Recusa(QStringLiteral("mtError#$#Erro Código Tributação!"));
        aplica(c);
        // BCRED_ISEN_OUT is taken only from a taxed code. Otherwise the member keeps the value
        // from an earlier row.
        if (Dados.Tributado)
            sLcBCRedIsenOut = c.Texto("BCRED_ISEN_OUT");
    }
    // A reduced-base CFOP with a non-substitution code switches to the run's reduced-base code. If
    // that code has no row, the code changes but the values from the first code remain.
    if (EhS(sLcBaseCalculoReduzida) && Dados.Substituicao == QLatin1String("N")) {
        Dados.CodTributacao = iLcCodTributBCRed;
        TConsultaAberta c(Modulo.sdsConsultaLoc1, consulta(Dados.CodTributacao));
        if (!c.Vazia())
            aplica(c);
    }
}

void TValidacaoNotaEntrada::MontaRegistroItem(const TDadosEstoque &Dados)
{
    RItemLista r;
    // The row's own ICMS values are read with XML values, when differences are not adjusted, or
    // for a tax-burden base on a returned invoice. Otherwise the record keeps its initial values.
    const bool valoresICMSDoItem =
        bLcConsideraICMSSTXML || !Args.PAjustarDiferencas
        || (InfoItem.CalcBCICMSCargaTrib && Args.Nota_Devolvida);
    const bool valoresSTDoItem = bLcConsideraICMSSTXML || !Args.PAjustarDiferencas;

    r.OrdemItem = Modulo.cdsItens->FieldByName(QStringLiteral("ORDEM"))->AsInteger();
    r.CodigoItem = Dados.ItemEstoque;
    r.CodigoItemAtual = Dados.ItemEstoqueAtual;
    r.OperFiscal = Dados.OperFiscal;
    r.CodTributacao = Dados.CodTributacao;
    r.BaseICMS = Dados.BaseICMS;
    r.BasePIS = Dados.BasePis;
    r.BaseCOFINS = Dados.BaseCofins;
    r.PctDesc = Item("PER_DESCONTO");
    r.AliqICMS = InfoItem.AliqICMS;
    r.AliqICMSDiferimento = InfoItem.AliqICMSDiferimento;
    r.PctICMSRet = InfoItem.AliqICMSRetido;
    r.Qtde = Item("QUANTIDADE");
    r.Vlr_Total = Item("VAL_TOTAL_NOTA_ITEM");
    if (valoresICMSDoItem) {
        r.Vlr_Base_ICMS = Item("BASE_ICMS");
        r.Vlr_ICMS = Item("VAL_ICMS");
        r.Vlr_ICMSDiferido = Item("VAL_ICMS_DIFERIDO");
    }
    r.Vlr_IPI = Item("VAL_IPI");
    r.Vlr_Base_PIS = Item("BASE_PIS");
    r.Vlr_Base_COFINS = Item("BASE_COFINS");
    // The row's PIS/COFINS amounts are taken only when the run uses only XML values or the subtype
    // is D.
    if (bLcSomenteValoresXML || sLcSubtipoTransacao == QLatin1String("D")) {
        r.Vlr_PIS = Item("VAL_PIS");
        r.Vlr_COFINS = Item("VAL_COFINS");
    }
    r.Vlr_Desc = Item("VAL_DESCONTO");
    // When the run spreads freight by its own argument, the accessory amounts are not read from
    // the row.
    if (!Args.UsarEsteVlrFreteRateio) {
        r.Vlr_Frete = Item("VAL_FRETE");
        r.Vlr_Seguro = Item("VAL_SEGURO");
        r.Vlr_Encargos = Item("VAL_ENCARGOS_FINANCEIROS");
        r.Vlr_Embalagem = Item("VAL_EMBALAGEM");
    }
    r.Base_ICMS_Aux_Outros = Item("BASE_ICMS_AUX_OUTROS");
    // The same column fills both other-amount base fields, so later steps can change one and keep
    // the other.
    r.VlrBase_ICMS_Aux_Outros = Item("BASE_ICMS_AUX_OUTROS");
    r.Valor_ICMS_Aux_Outros = Item("VALOR_ICMS_AUX_OUTROS");
    r.Aliq_ICMS_Aux_Outros = Item("ALIQ_ICMS_AUX_OUTROS");
    // A positive margin on the row wins over the run's margin argument.
    r.PctMargemLucroItem =
        Item("PCT_MARGEM_LUCRO_ITEM") > 0 ? Item("PCT_MARGEM_LUCRO_ITEM") : Args.Margem_Lucro;
    if (valoresSTDoItem) {
        r.Vlr_Base_ICMS_RT = Item("VAL_BASE_ICM_RETIDO");
        r.Vlr_ICMS_RT = Item("VAL_ICMS_RETIDO");
        r.Aliq_ICMS_RT = Item("ALIQ_ICMS_RETIDO");
        r.Vlr_ICMS_Desonerado = Item("VAL_ICMS_COMO_DESCONTO");
    }
    // Read whatever the run's settings, unlike the substitution base above. Later steps use it to
    // tell whether the XML brought a substitution base.
    r.Vlr_Base_ICMS_RT_IMPORTADO_NFE = Item("VAL_BASE_ICM_RETIDO");
    r.ValICMSDiferidoFSEE = Item("VAL_ICMS_DIFERIDO_FSEE");
    r.ValDiferICMSReduzFSEE = Item("DIFER_ICMS_REDUZ_FSEE");
    r.PctBaseICMSRetido = Dados.PctBaseICMSRetido;
    r.Val_BCFCPST = Item("VAL_BCFCP_ST");
    r.Aliq_FCPST = Item("ALIQ_FCP_ST");
    r.Vlr_FCPST = Item("VAL_FCP_ST");
    r.ValBCFCP = Item("VAL_BC_FCP");
    r.AliqICMSCombPobre = InfoItem.PctFECOP;
    r.ValICMSCombPobreza = Item("VAL_ICMS_COMB_POBREZA");
    r.Vlr_ICMS_RT_IMPORTADO_NFE = Item("VAL_ICMS_RETIDO");
    LeImpostosReforma(r);
    r.CalcBCICMSCargaTrib = InfoItem.CalcBCICMSCargaTrib;
    r.CalculaSTCargaTrib = InfoItem.CalculaSTCargaTrib;
    r.Tributado = Dados.Tributado;
    r.Substituicao = EhS(Dados.Substituicao);
    r.ICMSRet_por_Subst = InfoItem.ICMSRet_por_Subst;
    r.SomaICMSRet = InfoItem.SomaICMSRet;
    // An item has substitution ICMS to collect when the row says so, or when its CFOP computes
    // substitution by tax burden.
    r.TemICMSRetARecolher = EhS(ItemTexto("TEM_ICMSRET_ARECOLHER")) || InfoItem.CalculaSTCargaTrib;
    r.CalculaICMSNaogravaNaNF = InfoItem.CalculaICMSNaogravaNaNF;
    r.CalcularICMSSTBruto = InfoItem.CalcularICMSSTBruto;
    r.GravarICMSOperProp = InfoItem.GravarICMSOperProp;
    r.ArredICMS = InfoItem.ArredICMS;
    r.CodigoPublico = Dados.CodigoPublico;
    r.SomaICMSRetTotalNota =
        EhS(ItemTexto("SOMA_ICMSRET_TOTALNOTA")) ? QStringLiteral("S") : QStringLiteral("N");
    r.ReduzIPICom_BaseICMSTST = Dados.ReduzIPI;
    r.PosicaoFiscal = Dados.PosicaoFiscal;
    r.Calcula_icms_antecipado = InfoItem.Calcula_icms_antecipado;
    r.Base_icms_antecipado = Item("BASE_ICMS_ANTECIPADO");
    r.Aliq_icms_antecipado_nf_origem = InfoItem.AliqAntecipadoOrigem;
    r.Aliq_icms_antecipado_interna = InfoItem.AliqAntecipadoInterna;
    r.Val_icms_antecipado = Item("VAL_ICMS_ANTECIPADO");
    r.Imposto_importacao = Item("IMPOSTO_IMPORTACAO");
    r.Val_peso_liquido = Item("VAL_PESO_LIQUIDO");
    r.Val_txsiscomex = Item("VAL_TXSISCOMEX");
    r.Val_desp_aduaneira = Item("VAL_DESP_ADUANEIRA");
    r.Val_afrmm = Item("VAL_AFRMM");
    r.Val_majoracao_cofins = Item("VAL_MAJORACAO_COFINS");
    r.Val_BCFCP_OUTROS = Item("VAL_BC_FCP_OUTROS");
    r.Val_FCP_OUTROS = Item("VAL_FCP_OUTROS");
    r.Val_BCFCPSTARECOLHER = Item("VAL_BCFCP_ST_ARECOLHER");
    r.Vlr_FCPSTARECOLHER = Item("VAL_FCP_ST_ARECOLHER");
    r.ALIQ_FCPSTARECOLHER = Item("ALIQ_FCP_ST_ARECOLHER");
    r.Val_Credito_ICMS_Simples_Nac = Item("VAL_CREDITO_ICMS_SIMPLES_NAC");

    // Runs after BasePIS and BaseCOFINS are set from the stock item, because the NCM look-up may
    // replace them.
    CalculaAliquotasPisCofins(r, Dados);

    // The item's share of the invoice net of discounts.
    const double totalLiquido = dLcTotMercadoria - dLcValDesconto;
    // For example, Vlr_Total 300 with no discount over a net invoice of 1000 gives 0.3. A net
    // total within 0.000001 of zero gives 0.
    r.Pct_Item = std::fabs(totalLiquido) <= 0.000001
                     ? 0
                     : Divide(r.Vlr_Total - r.Vlr_Desc, totalLiquido, QStringLiteral("TOT_MERCADORIA"));
    if (r.Pct_Item > dLcMaiorPctItem) {
        dLcMaiorPctItem = r.Pct_Item;
        // The index recorded is the position this record takes in the push_back below.
        iLcItemMaiorPct = int(Itens.size());
    }
    // The freight share needs Pct_Item and the PIS/COFINS rates, so it comes after both.
    CalculaFretePessoaFisica(r);

    Itens.push_back(r);
    // The record is summed from its place in the list, after it has been added.
    SomaItemIncluido(Itens.back());
}

void TValidacaoNotaEntrada::LeImpostosReforma(RItemLista &r)
{
    TClientDataSet *cds = Modulo.cdsMovtoImpostos;
    // The query is closed and given fresh parameters for each item, so each item reads only its
    // own row.
    cds->Close();
    cds->ParamByName(QStringLiteral("Empresa")).SetAsInteger(int(Cab("EMPRESA")));
    cds->ParamByName(QStringLiteral("Revenda")).SetAsInteger(int(Cab("REVENDA")));
    cds->ParamByName(QStringLiteral("NumeroNota")).SetAsFloat(Cab("NUMERO_NOTA_FISCAL"));
    cds->ParamByName(QStringLiteral("SerieNota")).SetAsString(CabChave("SERIE_NOTA_FISCAL"));
    cds->ParamByName(QStringLiteral("TipoTransacao")).SetAsString(CabChave("TIPO_TRANSACAO"));
    cds->ParamByName(QStringLiteral("Contador")).SetAsInteger(int(Cab("CONTADOR")));
    cds->ParamByName(QStringLiteral("OrdemItem")).SetAsInteger(r.OrdemItem);
    cds->Open();
    // With no row, the record keeps the tax-reform values it already had.
    if (cds->IsEmpty())
        return;
    auto v = [cds](const char *nome) { return cds->FieldByName(QString::fromLatin1(nome))->AsFloat(); };
    r.BaseCBSIBS = v("BASE_CBSIBS");
    r.ValIBSMunicipal = v("VAL_IBS_MUNICIPAL");
    r.ValIBSEstadual = v("VAL_IBS_ESTADUAL");
    r.ValCBS = v("VAL_CBS");
    r.ValIBSIsento = v("VAL_IBS_ISENTO");
    r.ValCBSIsento = v("VAL_CBS_ISENTO");
    r.BaseIS = v("BASE_IS");
    r.ValsIS = v("VAL_IS");
    r.ValDifCBS = v("VDIFCBS");
    r.ValDifIBSEstadual = v("VDIFIBSUF");
    r.ValDifIBSMunicipal = v("VDIFIBSMUN");
    r.ValTribIbsUfReg = v("VAL_TRIBIBSUF_REG");
    r.ValTribIbsMunReg = v("VAL_TRIBIBSMUN_REG");
    r.ValTribCbsReg = v("VAL_TRIBCBS_REG");
    r.ValTribIbsUfGov = v("VAL_TRIBIBSUF_GOV");
    r.ValTribIbsMunGov = v("VAL_TRIBIBSMUN_GOV");
    r.ValTribCbsGov = v("VAL_TRIBCBS_GOV");
    r.ValVItemRefTrib = v("VAL_VITEM_REF_TRIB");
    r.ValIBS = v("VAL_IBS");
}

void TValidacaoNotaEntrada::CalculaAliquotasPisCofins(RItemLista &r, const TDadosEstoque &Dados)
{
    // Rates are reset so that an item whose run does not compute PIS/COFINS carries none.
    r.dLcPisImportado = 0;
    r.dLcCofinsImportado = 0;
    r.PctPISItem = 0;
    r.PctCOFINSItem = 0;
    if (sLcCalculaPisCofins == QLatin1String("N")) {
        // Under the presumed-profit regime, the PIS/COFINS amounts and the freight bases are also
        // zeroed.
        if (bLcLucroPresumido) {
            r.Vlr_Base_PIS = 0;
            r.Vlr_Base_COFINS = 0;
            r.Base_PIS_FPF = 0;
            r.Base_COFINS_FPF = 0;
        }
        return;
    }
    double pisNCM = 0, cofinsNCM = 0, basePisNCM = 0, baseCofinsNCM = 0;
    Modulo.RetornaPctPisPctCofins(EmpresaSessao(), RevendaSessao(), CabTexto("UF_CLIENTE"),
                                  CabChave("TIPO_TRANSACAO"), int(Cab("CLIENTE")),
                                  Dados.CodigoTributacaoE, QStringLiteral("P"), QString(),
                                  Dados.PosicaoFiscal, pisNCM, cofinsNCM, basePisNCM,
                                  baseCofinsNCM);
    const bool devolucao = sLcSubtipoTransacao == QLatin1String("D");
    const bool importado = EhS(CabTexto("NOTA_PRODUTO_IMPORTADO"));
    // Rates are recalculated only when neither the given bases nor the XML are used and
    // differences are adjusted.
    const bool recalcula =
        !Args.UsarBasePisCofinsInformada && !bLcConsideraPisCofinsXML && Args.PAjustarDiferencas;

    // One tax at a time: the item's rate, the import rate, or the
    // dealership's rate replaced by the NCM's.
    auto escolhe = [&](double pctItem, double importa, double pctRevenda, double ncm,
                       double baseNCM, double &importado_, double &pct, double &base) {
        // A positive rate on the row is kept unless rates are recalculated; the import rate is
        // still recorded.
        if (pctItem > 0 && !recalcula) {
            importado_ = importa;
            pct = pctItem;
        } else if ((importa > 0 && importado) || (devolucao && importa > 0)) {
            // An import invoice, or a return, with a positive import rate uses that rate. A return
            // uses the row's rate instead, even when it is zero.
            importado_ = pct = devolucao ? pctItem : importa;
        } else {
            // Otherwise the dealership's rate applies. Outside returns, a positive NCM rate and
            // base replace it.
            importado_ = 0;
            pct = pctRevenda;
            if (!devolucao) {
                if (ncm > 0)
                    pct = ncm;
                if (baseNCM > 0)
                    base = baseNCM;
            }
        }
    };
    escolhe(Item("PCT_PIS"), Dados.PctPisImporta, dLcPctPis, pisNCM, basePisNCM, r.dLcPisImportado,
            r.PctPISItem, r.BasePIS);
    escolhe(Item("PCT_COFINS"), Dados.PctCofinsImporta, dLcPctCofins, cofinsNCM, baseCofinsNCM,
            r.dLcCofinsImportado, r.PctCOFINSItem, r.BaseCOFINS);
}

void TValidacaoNotaEntrada::CalculaFretePessoaFisica(RItemLista &r)
{
    // For example, a freight of 50 with Pct_Item 0.3 gives 1500; a freight ICMS of 9 gives 270,
    // truncated.
    r.Vlr_FretePF = A0(dLcValFretePF * r.Pct_Item * 100);
    r.Vlr_ICMS_FretePF = std::trunc(dLcValICMSFretePF * r.Pct_Item * 100);
    dLcTotFretePF += r.Vlr_FretePF;
    dLcTotICMSFretePF += r.Vlr_ICMS_FretePF;

    // These fields are reset so that only an item meeting the conditions below carries freight
    // PIS/COFINS.
    r.Base_PIS_FPF = r.VAL_PIS_FPF = r.Base_COFINS_FPF = r.VAL_COFINS_FPF = 0;
    if (dLcValFretePF > 0 && sLcCalculaPisCofins == QLatin1String("S")
        && EhS(sLcCalculaPisCofinsFPF)) {
        // This share uses the gross total ratio, not Pct_Item. For example, 300 of 1000 with a
        // freight of 50 gives 15.
        const double s = Divide(r.Vlr_Total, dLcTotMercadoria, QStringLiteral("TOT_MERCADORIA"))
                         * dLcValFretePF;
        auto calcula = [&](double baseValor, double importado, double basePct, double pct,
                           double &baseFPF, double &valFPF) {
            // With XML values, the base scales the share by the item's base amount. When that
            // amount is zero, the item's reset zeros stay.
            if (bLcConsideraPisCofinsXML) {
                if (baseValor > 0) {
                    baseFPF = R2(s * baseValor / 100);
                    valFPF = R2(pct / 100 * baseFPF);
                }
                return;
            }
            // A positive import rate stands in for the base percentage.
            const double p = importado > 0 ? importado : basePct;
            bool temBase = false;
            if (p > 0) {
                baseFPF = R2(s * p / 100);
                temBase = true;
            } else if (EhS(CabTexto("RATEIO_PIS_COFINS_FPF_TUDO"))) {
                baseFPF = R2(s);
                temBase = true;
            } else {
                baseFPF = valFPF = 0;
            }
            if (temBase) {
                // When the module excludes ICMS from the PIS/COFINS base, the item's freight ICMS,
                // divided back by 100, is taken off.
                if (Modulo.bPvExcluirICMSBasePisCofins)
                    baseFPF -= R2(r.Vlr_ICMS_FretePF / 100);
                valFPF = R2(pct / 100 * baseFPF);
            }
        };
        calcula(r.Vlr_Base_PIS, r.dLcPisImportado, r.BasePIS, r.PctPISItem, r.Base_PIS_FPF,
                r.VAL_PIS_FPF);
        calcula(r.Vlr_Base_COFINS, r.dLcCofinsImportado, r.BaseCOFINS, r.PctCOFINSItem,
                r.Base_COFINS_FPF, r.VAL_COFINS_FPF);
    }
    // The largest is judged before this item's base joins the sum.
    double maior = Itens.empty() ? 0 : Itens[size_t(iLcItemMaiorBasePisFPF)].Base_PIS_FPF;
    if (r.Base_PIS_FPF > maior)
        iLcItemMaiorBasePisFPF = int(Itens.size());
    dLcTotBasePisFPF += r.Base_PIS_FPF;
}

void TValidacaoNotaEntrada::SomaItemIncluido(const RItemLista &r)
{
    // Substitution items whose given values the run uses count toward this total, unless they have
    // substitution to collect without an XML base.
    if (r.ICMSRet_por_Subst && Args.UsarEstesVlrsICMSRet
        && (!r.TemICMSRetARecolher || r.Vlr_Base_ICMS_RT_IMPORTADO_NFE > 0))
        dLcTotItensICMSRet += r.Vlr_Total;
    if (r.Vlr_IPI != 0)
        dLcTotItensComIPI += r.Vlr_Total;
    // Taxed items count toward this total when the header has a Simples Nacional credit or the run
    // uses given normal or other ICMS values.
    if (r.OperFiscal == 1
        && (Cab("VAL_CREDITO_ICMS_SIMPLES_NAC") > 0 || Args.UsarEstesVlrsICMSNormal
            || Args.UsarEstesVlrsICMSOutros))
        dLcTotItensICMSInformado += r.Vlr_Total;
    // Items with substitution to collect and no XML base, or every item when the run uses the
    // given values, count toward the to-collect total.
    if ((r.TemICMSRetARecolher && r.Vlr_Base_ICMS_RT_IMPORTADO_NFE == 0)
        || Args.UsarEstesVlrsICMSRetRecol)
        dLcTotItensICMSRetRecolher += r.Vlr_Total;
    // Set by any item with gross substitution and never cleared here.
    if (r.CalcularICMSSTBruto)
        sLcCalculaICMSSTBruto = QStringLiteral("S");
}
