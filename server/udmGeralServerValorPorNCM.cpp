// The incoming-invoice validation's entry point on the module, and the two
// pieces of it that work on the module's own datasets: the import-declaration
// values per addition and NCM (cdsValorPorNCM) and the item rebate
// (cdsItens through sdsBAux).
#include "server/ArredondamentoFiscal.h"
#include "server/ValidacaoNotaEntrada.h"
#include "server/udmGeralServer.h"
#include "server/udmGeralServerFiscalApoio.h"

#include "platform/data/DBClient.h"
#include "platform/rtl/Strings.h"

using namespace fiscal;

// Copies every flag and value into one TArgumentosValidacaoNota and hands it to a
// TValidacaoNotaEntrada built on this module and the message callback. The invoice, the NCM packet
// and pNotaEntradaErro go on to Executa by reference. The result is whatever Executa returns.
bool TdmGeralServer::ValidaItensNotaEntrada(
    DataPacket &poNota, DataPacket &poNCMsDaDI, bool GravarDados, bool ImprimeNota,
    bool EstPecas_ST, bool Soma_FretePF_ICMRet, bool PedeCodTributacao, int Tipo_Desconto,
    double Margem_Lucro, bool Nota_Devolvida, bool Conferencia, double TotMercadoria_devol,
    bool UsarEstesVlrsICMSRet, bool CalculaICMSRetARessarcir, bool UsarEstesVlrsICMSNormal,
    bool UsarEstesVlrsPisCofins, bool UsarEsteVlrFreteRateio, bool UsarEstesVlrsICMSOutros,
    bool UsarBasePisCofinsInformada, bool UsarEstesVlrsICMSRetRecol, bool &pNotaEntradaErro,
    TDBXCallback *cbPfMensagem, bool UsarCustoMedio, bool PAjustarDiferencas,
    double AliqICMSDiferRev)
{
    TArgumentosValidacaoNota a;
    a.GravarDados = GravarDados;
    a.ImprimeNota = ImprimeNota;
    a.EstPecas_ST = EstPecas_ST;
    a.Soma_FretePF_ICMRet = Soma_FretePF_ICMRet;
    a.PedeCodTributacao = PedeCodTributacao;
    a.Tipo_Desconto = Tipo_Desconto;
    a.Margem_Lucro = Margem_Lucro;
    a.Nota_Devolvida = Nota_Devolvida;
    a.Conferencia = Conferencia;
    a.TotMercadoria_devol = TotMercadoria_devol;
    a.UsarEstesVlrsICMSRet = UsarEstesVlrsICMSRet;
    a.CalculaICMSRetARessarcir = CalculaICMSRetARessarcir;
    a.UsarEstesVlrsICMSNormal = UsarEstesVlrsICMSNormal;
    a.UsarEstesVlrsPisCofins = UsarEstesVlrsPisCofins;
    a.UsarEsteVlrFreteRateio = UsarEsteVlrFreteRateio;
    a.UsarEstesVlrsICMSOutros = UsarEstesVlrsICMSOutros;
    a.UsarBasePisCofinsInformada = UsarBasePisCofinsInformada;
    a.UsarEstesVlrsICMSRetRecol = UsarEstesVlrsICMSRetRecol;
    a.UsarCustoMedio = UsarCustoMedio;
    a.PAjustarDiferencas = PAjustarDiferencas;
    a.AliqICMSDiferRev = AliqICMSDiferRev;
    TValidacaoNotaEntrada validacao(*this, a, cbPfMensagem);
    return validacao.Executa(poNota, poNCMsDaDI, pNotaEntradaErro);
}

// ---------------------------------------------------------------------------
// Import-declaration values by addition and NCM
// ---------------------------------------------------------------------------
void TdmGeralServer::CriaValorPorNCM(const QString &Texto)
{
    // An empty text returns at once, so cdsValorPorNCM keeps whatever structure and rows it
    // already had.
    if (Texto.isEmpty())
        return;
    TClientDataSet *cds = cdsValorPorNCM;
    // The dataset is rebuilt from scratch here. Closing it drops any earlier rows, and
    // CreateDataSet below reopens it empty.
    if (cds->Active())
        cds->Close();
    TFieldDefs &defs = cds->FieldDefs();
    defs.Clear();
    defs.Add(QStringLiteral("NUMERO_ADICAO"), ftInteger);
    defs.Add(QStringLiteral("POSICAO_FISCAL"), ftString, 8);
    defs.Add(QStringLiteral("VAL_BASE_PIS_COFINS"), ftFloat);
    defs.Add(QStringLiteral("PCT_PIS_IMPORTA"), ftFloat);
    defs.Add(QStringLiteral("PCT_COFINS_IMPORTA"), ftFloat);
    defs.Add(QStringLiteral("PCT_BASE_PIS_COFINS"), ftFloat);
    defs.Add(QStringLiteral("BASE_PIS_COFINS_CALC"), ftFloat);
    defs.Add(QStringLiteral("VAL_PIS"), ftFloat);
    defs.Add(QStringLiteral("VAL_COFINS"), ftFloat);
    defs.Add(QStringLiteral("ITEM_ESTOQUE_MAIOR_VLR"), ftInteger);
    defs.Add(QStringLiteral("MAIOR_VALOR"), ftFloat);
    // The names are gathered into a list before any index is deleted, so the deletes never change
    // the IndexDefs collection while it is being walked.
    for (const QString &nome : [cds] {
             QStringList nomes;
             for (const TIndexDef &i : cds->IndexDefs())
                 nomes << i.Name;
             return nomes;
         }())
        cds->DeleteIndex(nome);
    // One row per addition and NCM pair. AcumulaValorPorNCM's FindKey searches this key, so this
    // index must stay the active one while values are accumulated.
    cds->AddIndex(QStringLiteral("IDX_PRIMARIO"), QStringLiteral("NUMERO_ADICAO;POSICAO_FISCAL"),
                  TIndexOptions(ixPrimary) | ixUnique);
    cds->SetIndexName(QStringLiteral("IDX_PRIMARIO"));
    cds->CreateDataSet();
}

// Needs CriaValorPorNCM to have run first. FindKey on (addition, NCM) picks the row to edit, or a
// new row is inserted, so repeated calls for the same pair add into one row.
void TdmGeralServer::AcumulaValorPorNCM(int NumeroAdicao, int ItemEstoque, const QString &NCM,
                                        double ValorItem, double PctPisImporta,
                                        double PctCofinsImporta, double PctBasePisCofins)
{
    TClientDataSet *cds = cdsValorPorNCM;
    auto campo = [cds](const char *nome) { return cds->FieldByName(QString::fromLatin1(nome)); };
    if (cds->FindKey({NumeroAdicao, NCM}))
        cds->Edit();
    else
        cds->Insert();
    campo("NUMERO_ADICAO")->SetAsInteger(NumeroAdicao);
    campo("POSICAO_FISCAL")->SetAsString(NCM);

    // Example: a percentage of 40 on an item of 250.00 adds R2(100.00). A percentage of 100 or
    // more adds the whole 250.00. A percentage of zero or less adds nothing, but the row is still
    // written.
    double base = 0;
    if (PctBasePisCofins > 0 && PctBasePisCofins < 100)
        base = R2(ValorItem * PctBasePisCofins / 100);
    else if (PctBasePisCofins >= 100)
        base = ValorItem;
    // The base is a running sum over the pair's items. The three percentages below are
    // overwritten, so the row keeps the last item's values.
    campo("VAL_BASE_PIS_COFINS")->SetAsFloat(campo("VAL_BASE_PIS_COFINS")->AsFloat() + base);
    campo("PCT_PIS_IMPORTA")->SetAsFloat(PctPisImporta);
    campo("PCT_COFINS_IMPORTA")->SetAsFloat(PctCofinsImporta);
    campo("PCT_BASE_PIS_COFINS")->SetAsFloat(PctBasePisCofins);
    // Keeps the item with the largest value among items with a PIS percentage above zero. Because
    // the test is strict, a tie keeps the earlier item.
    if (ValorItem > campo("MAIOR_VALOR")->AsFloat() && PctPisImporta > 0) {
        campo("MAIOR_VALOR")->SetAsFloat(ValorItem);
        campo("ITEM_ESTOQUE_MAIOR_VLR")->SetAsInteger(ItemEstoque);
    }
    cds->Post();
}

// ---------------------------------------------------------------------------
// Item rebate
// ---------------------------------------------------------------------------
void TdmGeralServer::CalculaRebateItem()
{
    // Works on the current record of cdsItens. It reads the rebate percentage of the group matched
    // on the item's company, group and brand.
    TSQLDataSet *sdsBAux = SqlDataSet(QStringLiteral("sdsBAux"));
    TConsultaAberta grupo(
        sdsBAux,
        rtl::Preenche(QStringLiteral("select G.PER_REBATE from PEC_ITEM_ESTOQUE E"
                                     " inner join PEC_GRUPO G on G.EMPRESA = E.EMPRESA and G.GRUPO = E.GRUPO"
                                     " and G.MARCA = E.MARCA"
                                     " where E.EMPRESA = %1 and E.ITEM_ESTOQUE = %2"),
                      EmpresaSessao(), cdsItens->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger()));
    // If the item has no matching group, the three rebate fields are left as they were.
    if (grupo.Vazia())
        return;
    // Single precision on purpose: the rebate is stored as that product.
    const float p = float(grupo.Valor("PER_REBATE"));
    // Example: a total of 1234.56 with a rate of 2.5 gives a rebate of 30.864, computed in float
    // and then widened to double on write.
    const float base = float(cdsItens->FieldByName(QStringLiteral("VAL_TOTAL_NOTA_ITEM"))->AsFloat());
    const float rebate = base * p / 100.0f;

    // If the caller already has the record in edit or insert, the Post is left to the caller.
    // Otherwise this method opens the edit and posts it itself.
    const bool editando = cdsItens->State() == dsEdit || cdsItens->State() == dsInsert;
    if (!editando)
        cdsItens->Edit();
    cdsItens->FieldByName(QStringLiteral("VAL_REBATE"))->SetAsFloat(double(rebate));
    cdsItens->FieldByName(QStringLiteral("VAL_BASE_REBATE"))->SetAsFloat(double(base));
    cdsItens->FieldByName(QStringLiteral("VAL_PER_REBATE"))->SetAsFloat(double(p));
    if (!editando)
        cdsItens->Post();
}
