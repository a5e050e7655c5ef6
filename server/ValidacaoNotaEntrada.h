#pragma once
// TValidacaoNotaEntrada: one run of TdmGeralServer::ValidaItensNotaEntrada,
// the validation (and, when asked, the consolidation) of an incoming parts
// invoice. The module method builds one of these per call and runs it; the
// object holds everything the call works on: the arguments, the settings and
// header values read at set-up, the list of item working records, the running
// sums, the maxima and the list positions that decide where rounding
// remainders go.
//
// The run is a fixed sequence of phases (Executa). Each phase has its own
// member function, and the phases are spread over .cpp files of their own:
//   ValidacaoNotaEntrada.cpp          frame: order of the phases, refusals, exits
//   ValidacaoNotaEntradaConfig.cpp    set-up, settings and the header checks
//   ValidacaoNotaEntradaItens.cpp     first item pass and the item working record
//   ValidacaoNotaEntradaTotais.cpp    informed against calculated totals
//   ValidacaoNotaEntradaRateio.cpp    apportionment pass and its remainders
//   ValidacaoNotaEntradaICMS.cpp      per-item ICMS walk and the routines on the item
//   ValidacaoNotaEntradaST.cpp        same walk: substitution, PIS/COFINS, import values
//   ValidacaoNotaEntradaDiferencas.cpp retained, charge and header ICMS against the informed
//   ValidacaoNotaEntradaGravacao.cpp  header tax write-out
//   ValidacaoNotaEntradaRessarcimento.cpp item matching, retained ICMS to be refunded
//   ValidacaoNotaEntradaGravacaoItens.cpp item write-back: ICMS, charges, funds, PIS/COFINS
//   ValidacaoNotaEntradaCusto.cpp     cost of a row and its remaining fields
//   ValidacaoNotaEntradaRestos.cpp    remainders on the rows, import-declaration PIS/COFINS
//   ValidacaoNotaEntradaTotalizacao.cpp invoice totals, natural-person freight, rate difference
//   ValidacaoNotaEntradaConsolidacao.cpp consolidation and the normal end
//
// A check that refuses the invoice throws TRecusaNota with the full message
// text ("mtError#$#..."); only the frame catches it. Any other exception
// travels to the caller after the frame's clean-up.
#include "platform/data/DataPacket.h"

#include <QString>

#include <cmath>
#include <memory>
#include <vector>

class TDBXCallback;
class TdmGeralServer;
class TClientDataSet;
class TCustomClientDataSet;
class TField;
class IPostagensNotaEntrada;

// Small tests the phases share.
namespace validacao {
// A flag column answered "S".
inline bool EhS(const QString &v)
{
    return v == QLatin1String("S");
}
// Zero within a thousandth: the amounts are rounded to cents.
inline bool Zero(double v)
{
    return std::fabs(v) < 0.001;
}
} // namespace validacao

// The working record of one invoice item. Money is in currency units except
// the fields marked "cents", which from the apportionment on hold the amount
// times 100 (whole cents kept as double).
struct RItemLista
{
    int OrdemItem = 0;
    int CodigoItem = 0;       // stock item found through PEC_ITEM_RELACAO
    int CodigoItemAtual = 0;  // ITEM_ESTOQUE of PEC_ITEM_ESTOQUE
    int OperFiscal = 0;       // 1 taxed, 2 exempt, 3 other
    int CodTributacao = 0;
    double Vlr_FSE = 0;  // cents: taxable share of freight, insurance, packaging, charges
    double BaseICMS = 0;
    double BasePIS = 0;
    double BaseCOFINS = 0;
    double PctDesc = 0;
    double AliqICMS = 0;
    double AliqICMSDiferimento = 0;
    double PctICMSRet = 0;
    double Vlr_Unit = 0;
    double Qtde = 0;
    double Pct_Item = 0;
    double Vlr_Total = 0;
    double Vlr_Base_ICMS = 0;
    double Vlr_ICMS = 0;  // cents once the ICMS walk has rounded it
    double Vlr_ICMSDiferido = 0;
    double Base_ICMS_FSE = 0;
    double Vlr_IPI = 0;
    double Vlr_Base_PIS = 0;
    double Vlr_Base_COFINS = 0;
    double Vlr_PIS = 0;
    double Vlr_COFINS = 0;
    double Vlr_Desc = 0;      // cents from the apportionment on
    double Vlr_Frete = 0;     // cents from the apportionment on
    double Vlr_Seguro = 0;    // cents from the apportionment on
    double Vlr_Encargos = 0;  // cents from the apportionment on
    double Vlr_FretePF = 0;       // cents
    double Vlr_ICMS_FretePF = 0;  // cents
    double Vlr_Isento = 0;
    double Vlr_Outros = 0;
    double Vlr_ICMFreteSeg = 0;  // cents
    double Vlr_Embalagem = 0;    // cents from the apportionment on
    double Base_ICMS_Aux_Outros = 0;
    double VlrBase_ICMS_Aux_Outros = 0;
    double Valor_ICMS_Aux_Outros = 0;
    double Aliq_ICMS_Aux_Outros = 0;
    double Diferenca_ICMS_Reduzido = 0;
    double Base_PISOutros = 0;
    double Base_COFINSOutros = 0;
    double Vlr_PISOutros = 0;
    double Vlr_COFINSOutros = 0;
    double PctMargemLucroItem = 0;
    double Vlr_Base_ICMS_RT = 0;
    double Vlr_ICMS_RT = 0;
    double Aliq_ICMS_RT = 0;
    double Vlr_Base_ICMS_RT_IMPORTADO_NFE = 0;
    double BaseICMSFSEE = 0;
    double ValICMSFSEE = 0;
    double ValICMSDiferidoFSEE = 0;
    double ValIsentoFSEE = 0;
    double ValOutrosFSEE = 0;
    double ValDiferICMSReduzFSEE = 0;
    double dLcPisImportado = 0;
    double dLcCofinsImportado = 0;
    double PctBaseICMSRetido = 0;
    double PctPISItem = 0;
    double PctCOFINSItem = 0;
    double vlr_base_ICMSRET_ARecol = 0;
    double vlr_ICMSRET_ARecol = 0;
    double Vlr_ICMS_Desonerado = 0;
    double Val_BCFCPST = 0;
    double Aliq_FCPST = 0;
    double Vlr_FCPST = 0;
    double ValBCFCP = 0;
    double AliqICMSCombPobre = 0;
    double ValICMSCombPobreza = 0;
    double Vlr_ICMS_RT_IMPORTADO_NFE = 0;
    // The item's row of FAT_MOVIMENTO_IMPOSTOS (0 without a row).
    double BaseCBSIBS = 0;
    double ValIBSMunicipal = 0;
    double ValIBSEstadual = 0;
    double ValCBS = 0;
    double ValIBSIsento = 0;
    double ValCBSIsento = 0;
    double BaseIS = 0;
    double ValsIS = 0;
    double ValDifCBS = 0;
    double ValDifIBSEstadual = 0;
    double ValDifIBSMunicipal = 0;
    double ValTribIbsUfReg = 0;
    double ValTribIbsMunReg = 0;
    double ValTribCbsReg = 0;
    double ValTribIbsUfGov = 0;
    double ValTribIbsMunGov = 0;
    double ValTribCbsGov = 0;
    double ValVItemRefTrib = 0;
    double ValIBS = 0;
    bool CalcBCICMSCargaTrib = false;
    bool CalculaSTCargaTrib = false;
    bool Tributado = false;
    bool Substituicao = false;
    bool ICMSRet_por_Subst = false;
    bool SomaICMSRet = false;
    bool TemICMSRetARecolher = false;
    bool CalculaICMSNaogravaNaNF = false;
    bool CalcularICMSSTBruto = false;
    bool GravarICMSOperProp = false;
    QString ArredICMS;
    QString CodigoPublico;
    QString SomaICMSRetTotalNota;
    QString ReduzIPICom_BaseICMSTST;
    QString PosicaoFiscal;
    QString Calcula_icms_antecipado;
    double Base_icms_antecipado = 0;
    double Aliq_icms_antecipado_nf_origem = 0;
    double Aliq_icms_antecipado_interna = 0;
    double Val_icms_antecipado = 0;
    double Imposto_importacao = 0;
    double Val_peso_liquido = 0;
    double Val_txsiscomex = 0;
    double Val_desp_aduaneira = 0;
    double Val_afrmm = 0;
    double Val_majoracao_cofins = 0;
    double Val_BCFCP_OUTROS = 0;
    double Val_FCP_OUTROS = 0;
    double Base_PIS_FPF = 0;
    double VAL_PIS_FPF = 0;
    double Base_COFINS_FPF = 0;
    double VAL_COFINS_FPF = 0;
    double Val_BCFCPSTARECOLHER = 0;
    double Vlr_FCPSTARECOLHER = 0;
    double ALIQ_FCPSTARECOLHER = 0;
    double Val_Credito_ICMS_Simples_Nac = 0;
};

// The CFOP settings of the item being read (one per run, reused per item).
struct RInfoItem
{
    double AliqICMS = 0;
    double AliqICMSDiferimento = 0;
    double AliqICMSRetido = 0;
    double PctFECOP = 0;
    bool CalcBCICMSCargaTrib = false;
    bool CalculaSTCargaTrib = false;
    bool ICMSRet_por_Subst = false;
    bool SomaICMSRet = false;
    bool CalculaICMSNaogravaNaNF = false;
    bool CalcularICMSSTBruto = false;
    bool GravarICMSOperProp = false;
    QString ArredICMS;
    QString Calcula_icms_antecipado;
    // Rates of the anticipated ICMS (origin invoice and internal).
    double AliqAntecipadoOrigem = 0;
    double AliqAntecipadoInterna = 0;
};

// The switches of ValidaItensNotaEntrada, by their own names.
struct TArgumentosValidacaoNota
{
    bool GravarDados = false;
    bool ImprimeNota = false;
    bool EstPecas_ST = false;
    bool Soma_FretePF_ICMRet = false;
    bool PedeCodTributacao = false;  // not read
    int Tipo_Desconto = 0;
    double Margem_Lucro = 0;
    bool Nota_Devolvida = false;
    bool Conferencia = false;
    double TotMercadoria_devol = 0;  // not read
    bool UsarEstesVlrsICMSRet = false;
    bool CalculaICMSRetARessarcir = false;
    bool UsarEstesVlrsICMSNormal = false;
    bool UsarEstesVlrsPisCofins = false;
    bool UsarEsteVlrFreteRateio = false;
    bool UsarEstesVlrsICMSOutros = false;
    bool UsarBasePisCofinsInformada = false;
    bool UsarEstesVlrsICMSRetRecol = false;
    bool UsarCustoMedio = false;
    bool PAjustarDiferencas = false;
    double AliqICMSDiferRev = 0;
};

// A refusal of the invoice: the whole message as it is sent ("mtError#$#..."),
// or empty when the check has already sent its warning.
struct TRecusaNota
{
    QString Mensagem;
};

// ICMS splits the header states for one accessory amount (freight, insurance,
// financial charges, packaging).
struct TICMSAcessorio
{
    double Base = 0;
    double Isento = 0;
    double Outros = 0;
    double DiferencaReduzido = 0;
    double ICMS = 0;  // cents, rebuilt from the items when they carry the tax code
};

class TValidacaoNotaEntrada
{
public:
    TValidacaoNotaEntrada(TdmGeralServer &Modulo, const TArgumentosValidacaoNota &Args,
                          TDBXCallback *cbPfMensagem);
    ~TValidacaoNotaEntrada();
    TValidacaoNotaEntrada(const TValidacaoNotaEntrada &) = delete;
    TValidacaoNotaEntrada &operator=(const TValidacaoNotaEntrada &) = delete;

    // The whole run: True only at the normal end (poNota then holds the
    // header packet after every update).
    bool Executa(DataPacket &poNota, const DataPacket &poNCMsDaDI, bool &pNotaEntradaErro);

    // ---- settings of the run ---------------------------------------------------
    double dLcToleranciaEntrada = 0;
    QString sLcCalculaPisCofins;
    QString sLcTipo;
    QString sLcSubtipoTransacao;
    QString sLcCalculaPisCofinsFPF;
    QString sLcMarcarItensConfere;
    bool bLcCalculaRetencaoPisCofins = false;
    double dLcPctAcrescCustoMed = 0;
    QString sLcAplicaPctAcrescCustoMed;
    bool bLcEntradaIndustrializacao = false;
    int iLcTributaFrete = 0;
    int iLcTributaSeguro = 0;
    int iLcTributaEncargos = 0;
    int iLcTributaEmbalagem = 0;
    bool bLcNaoTiraICMSFretePF = false;
    int iLcCodTributBCRed = 0;
    QString sLcBCRedIsenOut = QStringLiteral("O");
    QString sLcBaseCalculoReduzida = QStringLiteral("N");
    QString sLcBloqueiaDiferenca;
    QString sLcTratarDiferencaPor;
    bool bLcBloqueiaInventariados = false;
    bool bLcImportaSomenteValorXML = false;
    double dLcPctBaseFrete = 0;
    double dLcPctBaseSeguro = 0;
    double dLcPctBaseEncargos = 0;
    double dLcPctBaseEmbalagem = 0;
    double dLcBaseICMSInformada = 0;
    double dLcValorICMSInformado = 0;
    QString sLcModoCST;
    QString sLcImportaMVA;
    QString sLcImportaCST;
    bool bLcMVAReduzidaXML = false;
    bool bLcSomenteValoresXML = false;
    bool bLcConsideraICMSSTXML = false;
    bool bLcConsideraPisCofinsXML = false;
    bool bLcIPIBasePis = false;
    bool bLcLucroPresumido = false;
    double dLcPctPis = 0;
    double dLcPctCofins = 0;

    // ---- header amounts (the informed totals are changed in memory) ----------
    double dLcTotMercadoria = 0;  // TOT_MERCADORIA
    double dLcTotIPI = 0;         // TOT_IPI
    double dLcValDesconto = 0;    // VALDESCONTO, the in-memory header discount
    double dLcValFrete = 0;
    double dLcValSeguro = 0;
    double dLcValEmbalagem = 0;
    double dLcValEncargos = 0;
    double dLcValFretePF = 0;
    double dLcValICMSFretePF = 0;
    double dLcICMSAcessoriosInformado = 0;  // ICMS of freight + insurance + charges + packaging
    double dLcAliqICMSFrete = 0;
    double dLcAliqICMSSeguro = 0;
    double dLcAliqICMSEmbalagem = 0;
    double dLcAliqICMSEncargos = 0;
    // Freight, insurance, financial charges, packaging, in that order.
    TICMSAcessorio AcessoriosInformados[4];
    bool bLcFreteUsaCodTribItem = false;

    // ---- item list and first-pass values ---------------------------------------
    std::vector<RItemLista> Itens;
    bool bLcListaCriada = false;
    RInfoItem InfoItem;
    double dLcTotQuantidade = 0;
    double dLcTotMercadoriaCalc = 0;
    double dLcTotIPICalc = 0;
    double dLcTotDescontoItens = 0;
    bool bLcGravaICMSOperPropria = false;
    double dLcMaiorPctItem = 0;
    int iLcItemMaiorPct = 0;
    double dLcTotFretePF = 0;
    double dLcTotICMSFretePF = 0;
    double dLcTotBasePisFPF = 0;
    int iLcItemMaiorBasePisFPF = 0;
    double dLcTotItensICMSRet = 0;
    double dLcTotItensComIPI = 0;
    double dLcTotItensICMSInformado = 0;
    double dLcTotItensICMSRetRecolher = 0;
    QString sLcCalculaICMSSTBruto;

    // ---- apportionment pass -------------------------------------------------------
    double dLcTotDesconto = 0;
    double dLcTotDescontoCentavos = 0;
    double dLcTotCreditoSimples = 0;
    double dLcTotDesonerado = 0;
    double dLcTotFrete = 0;
    double dLcTotSeguro = 0;
    double dLcTotEmbalagem = 0;
    double dLcTotEncargos = 0;
    int iLcItemMaiorDesconto = 0;
    int iLcItemMaiorCreditoSimples = 0;
    double dLcMaiorDesconto = 0;        // cents
    double dLcMaiorCreditoSimples = 0;
    // The tax-reform sums, in the order of the header comparisons.
    double dLcTotReforma[19] = {};

    // ---- per-item tax walk ---------------------------------------------------------
    double dLcTotBaseICMS = 0;
    double dLcTotICMS = 0;  // currency units
    double dLcTotIsento = 0;
    double dLcTotOutros = 0;
    double dLcTotICMSDiferido = 0;
    double dLcTotICMSDiferidoFSEE = 0;
    double dLcTotFSE = 0;
    double dLcTotBaseICMSAuxOutros = 0;
    double dLcTotICMSAuxOutros = 0;
    double dLcTotDiferencaICMSReduzido = 0;
    double dLcTotICMSFreteSeg = 0;  // cents
    // The items' ICMS of each charge, in cents: freight, insurance, financial
    // charges, packaging (the order of AcessoriosInformados).
    double dLcTotICMSAcessorio[4] = {};
    double dLcTotBaseICMSFSEE = 0;
    double dLcTotICMSFSEE = 0;
    double dLcTotIsentoFSEE = 0;
    double dLcTotOutrosFSEE = 0;
    double dLcTotReduzidoFSEE = 0;
    double dLcTotDiferidoFSEE = 0;
    double dLcICMSAcumulado = 0;  // own ICMS of every item but the last
    int iLcItemMaiorDiferencaReduzido = 0;
    int iLcItemMaiorICMS = 0;
    int iLcItemMaiorICMSAuxOutros = 0;
    double dLcMaiorDiferencaReduzido = 0;
    double dLcMaiorICMS = 0;
    double dLcMaiorICMSAuxOutros = 0;
    bool bLcICMSNaoGravaNaNF = false;
    double dLcTotPISOutros = 0;
    double dLcTotBasePISOutros = 0;
    double dLcTotCOFINSOutros = 0;
    double dLcTotBaseCOFINSOutros = 0;
    double dLcTotBasePis = 0;
    double dLcTotBaseICMSRetido = 0;
    double dLcTotICMSRetido = 0;
    int iLcItemMaiorBaseICMSRetido = 0;
    double dLcMaiorBaseICMSRetido = 0;
    double dLcTotICMSRetRecolherMVA = 0;
    // The part of the header's substitution ICMS not yet given to an item,
    // and the position of the last item taking part (-1: none).
    double dLcICMSRetidoRestante = 0;
    int iLcUltimoItemICMSRet = -1;

    // ---- reconciliation, write-out and refund -------------------------------------
    // The item the last difference went to (-1: none yet; then the last item
    // of the list stands for it). Two decisions of the reconciliation read it.
    int iLcItemCorrente = -1;
    const RItemLista *ItemCorrente() const;
    // Applies one difference: tolerance check, refusal, and in "informed"
    // mode the move of d onto Alvo (Campo of the item, in cents when
    // Centavos) and onto Soma. Answers whether d was moved.
    bool AplicaDiferenca(const QString &Legenda, const QString &Mostra, double Calculado,
                         double Informado, int Alvo, double RItemLista::*Campo, double &Soma,
                         bool Centavos = false);
    double dLcTotBaseICMSRetARessarcir = 0;
    double dLcTotICMSRetARessarcir = 0;
    // Item write-back: some row held a Simples Nacional credit before the pass.
    bool bLcTemCreditoSimples = false;
    double dLcTotRetencaoPis = 0;
    double dLcTotRetencaoCofins = 0;
    void GravaICMSItem(RItemLista &r);
    void GravaImpostosReformaItem(const RItemLista &r);
    void GravaPisCofinsItem(RItemLista &r);
    void GravaValoresRateadosItem(RItemLista &r);
    void GravaPisCofinsDI(RItemLista &r);
    // PIS/COFINS of an item from the import declaration's addition and NCM
    // (cdsValorPorNCM); nothing changes when the pair is not there.
    void CalculaPisCofinsItemDI(int NumeroAdicao, const QString &NCM, double ValorItem,
                                double BaseDI, double &BasePis, double &ValorPis,
                                double &BaseCofins, double &ValorCofins);
    // Running sums of the write-back pass.
    double dLcTotDespAduaneira = 0, dLcTotServicoComander = 0, dLcTotAFRMM = 0;
    double dLcTotImpostoImportacao = 0, dLcTotSuframa = 0, dLcTotBaseIPIItensIPI = 0;
    double dLcTotBaseIPI = 0, dLcTotBaseICMSOutrosInf = 0, dLcTotICMSOutrosInf = 0;
    double dLcTotBaseICMSInf = 0, dLcTotICMSInf = 0, dLcTotCreditoSimplesGravado = 0;
    double dLcTotBasePisGravado = 0, dLcTotPisGravado = 0;
    double dLcTotBaseCofinsGravado = 0, dLcTotCofinsGravado = 0;
    // Reopens cdsItens on the invoice key of cdsNota.
    void ReabreItens();
    // The working record of the current cdsItens row: the first whose
    // CodigoItem and OrdemItem are the row's ITEM_ESTOQUE and ORDEM (null: none).
    RItemLista *ItemDaLinha();

    // ---- calculation routines on the item in hand -----------------------------
    double CalculaBaseICMSRetido(const RItemLista &Item, bool SomaFretePF) const;
    double AplicaMargem(const RItemLista &Item, double Base, double Margem) const;
    void CalculaFCPItem(RItemLista &Item, double Base, double Aliquota) const;
    double CalculaValorICMSRetido(const RItemLista &Item, bool SomaFretePF, bool DescontaFCP,
                                  double Base, double Aliquota) const;

    // The difference the comparison routines leave for their callers.
    double dPvDiferenca = 0;

    // An amount deducted from the merchandise total only above 0.001.
    static double ValorDeduzivel(double Valor);

    // ---- the routines that compare informed and calculated values ------------
    bool ConfereDiferencaTolerancia(const QString &Campo, const QString &Mostra,
                                    double &Diferenca, double Informado, double Calculado);
    bool ConfereDiferencaSoma(const QString &Campo, const QString &Mostra, double &Diferenca,
                              double Informado, double Somado);
    bool ConfereValorNegativo(const QString &Campo, double Diferenca, double Valor);

public:
    // ---- invoice totals and consolidation (ValidacaoNotaEntradaTotalizacao.cpp,
    // ValidacaoNotaEntradaConsolidacao.cpp) -----------------------------------------
    // The invoice key as the statements of both steps write it:
    // " WHERE EMPRESA = ... AND CONTADOR = ..." (session company and
    // dealership, the rest from cdsNota).
    QString FiltroNotaSessao() const;
    // The summing statement over the invoice's item rows (on sdsAAux).
    QString MontaSQLSomaItens() const;
    // The statement that marks the invoice consolidated (STATUS 'F'), unless
    // it is consolidated or cancelled ('C') already.
    QString MontaSQLStatusConsolidada() const;
    // Why the status statement changed no row: the invoice is gone,
    // cancelled or already consolidated (the message to send).
    QString MotivoNaoConsolidada();
    // The consolidation opened the shared connection's transaction; it
    // failed (its message sent), which the normal end turns into
    // pNotaEntradaErro.
    bool bLcTransacaoConsolidacao = false;
    bool bLcErroConsolidacao = false;
    // The normal end: the run's transaction rolled back when still open, the
    // item list freed, cdsItens left closed on the invoice without a filter,
    // the refreshed header in poNota, the rest released.
    void EncerraValidacao(DataPacket &poNota, bool &pNotaEntradaErro);

private:
    void TotalizaICMSCabecalho();
    // TOT_MERCADORIA plus charges and the taxes the invoice adds, less the
    // discount: the base of the invoice total.
    double TotalNotaFiscal() const;
    void RateiaFretePFEPisCofinsST(double TotalNota);
    void CalculaDiferencaAliquotaItens();
    // TIPO_ATENDIMENTO of the invoice's contact (empty: no attendance).
    QString LeTipoAtendimento();
    bool PostaEstoque(IPostagensNotaEntrada *Postagens, const QString &TipoAtendimento);
    bool IntegraFinanceiro(IPostagensNotaEntrada &Postagens);

public:
    // Phases, in the order Executa runs them. Public so that a test can run
    // the first ones and look at the state they leave; only Executa runs a
    // validation.
    void AbreCabecalho(const DataPacket &poNota);                 // 1
    void LeConfiguracoes();                                       // 1
    void ConfereCabecalho();                                      // 1
    void ConfereItensECondicoes();                                // 1
    void CriaListaItens();                                        // 2
    void PrimeiraPassagemItens();                                 // 3
    void ConfereTotaisPrimeiraPassagem();                         // 4
    void RateiaValores();                                         // 5
    void CalculaImpostosItens();                                  // 6
    void ConfereICMSRetidoEAcessorios();                          // 7
    void GravaImpostosCabecalho();                                // 8
    void CalculaICMSRetidoARessarcir();                           // 9
    void GravaItens();                                            // 10
    void AjustaRestosCabecalho();                                 // 11
    void TotalizaNota();                                          // 12
    void ConsolidaNota();                                         // 13

private:
    // Set-up steps.
    void LeTolerancia();
    void LeTipoTransacao();
    void LeConsumidorFinal();
    void LeTributacaoRevenda();
    void LeParametrosPecas();
    void LeValoresCabecalho();
    void LeParametrosXML();
    void LeRegimePisCofins();
    // Checks before anything is written (ConfereItensECondicoes).
    bool MovimentaEstoqueRevenda();
    void RecusaQuantidadeNegativa(const QString &Item, const QString &Ordem, double Quantidade);
    void ConfereSaldoArmazem();
    int ItemPostado(int Item);
    void ConfereCondicoesNegativas();

    // First item pass.
    void SomaQuantidades();
    void LeConfiguracaoCFOP(const QString &CFOPItem);
    struct TDadosEstoque;
    void LeItemEstoque(TDadosEstoque &Dados);
    void LeCodigoTributacao(TDadosEstoque &Dados);
    void MontaRegistroItem(const TDadosEstoque &Dados);
    void LeImpostosReforma(RItemLista &Item);
    void CalculaAliquotasPisCofins(RItemLista &Item, const TDadosEstoque &Dados);
    void CalculaFretePessoaFisica(RItemLista &Item);
    void SomaItemIncluido(const RItemLista &Item);

    // Per-item tax walk: the item, its list position, its net value v and
    // its base amount b.
    struct TPassoItem
    {
        RItemLista &r;
        int p;
        double v = 0;
        double b = 0;
    };
    bool ParticipaRateioICMSRet(const RItemLista &Item) const;
    double IPIDaBase(const RItemLista &Item) const;
    double BaseDoItem(const RItemLista &Item, double v) const;
    void CalculaICMSItem(TPassoItem &s);
    void CalculaICMSProprio(TPassoItem &s, bool Ultimo);
    void CalculaICMSAntecipado(TPassoItem &s);
    void CalculaICMSOperacaoPropriaST(TPassoItem &s);
    void CalculaICMSAcessorios(TPassoItem &s);
    void CalculaBaseICMSItem(TPassoItem &s);
    void CalculaSTEPisCofinsItem(TPassoItem &s);
    void CalculaPisCofinsAcessorios(TPassoItem &s);
    void CalculaICMSRetidoItem(TPassoItem &s);
    void CalculaICMSRetidoARecolher(TPassoItem &s);
    void CalculaPisCofinsItem(TPassoItem &s);
    void CalculaImportacaoItem(TPassoItem &s);

    // Apportionment steps.
    void RateiaItem(RItemLista &Item, int Posicao);
    void ConfereReformaTributaria();
    void ConfereDescontoECredito();
    void AjustaRestosRateio();

    // Error exit (rolls back a transaction the run opened) and the release
    // of the run's resources that both exits share.
    void SaidaComErro();
    void Libera();

public:
    // ---- access to the module and the current rows -----------------------------
    // Sends one message through the caller's channel and answers its reply.
    bool Envia(const QString &Texto);
    // Refuses the invoice with the text (kind and separator included).
    [[noreturn]] static void Recusa(const QString &Texto);
    // Posts a module dataset and refuses the run when the database refuses the row.
    void Grava(TCustomClientDataSet *DataSet);
    // After a post made elsewhere (the rebate): refuses when the row was refused.
    void ConfereGravacao(TCustomClientDataSet *DataSet);
    // Whether the engine's text tells of a row another workstation's
    // transaction holds or has changed meanwhile.
    static bool EhConflito(const QString &Texto);
    // Numerator / denominator; a zero denominator (or a result that is not a
    // number) refuses the run naming the total.
    static double Divide(double Numerador, double Denominador, const QString &Campo);
    double Cab(const char *Campo) const;      // header column as a number
    QString CabTexto(const char *Campo) const;  // header column as trimmed text
    // A text column of the invoice key (series, transaction type) as stored:
    // a series may begin with a blank (" A "), and a trimmed one would name
    // another invoice.
    QString CabChave(const char *Campo) const;
    double Item(const char *Campo) const;     // current item column as a number
    QString ItemTexto(const char *Campo) const;

    TdmGeralServer &Modulo;
    TArgumentosValidacaoNota Args;
    TDBXCallback *cbPfMensagem;
    // The import-declaration rows the caller sent (empty packet: no declaration).
    std::unique_ptr<TClientDataSet> cdsNCMsDaDI;
    bool TemDI() const;

public:
    // ---- item cost and remainders (ValidacaoNotaEntradaCusto.cpp,
    //      ValidacaoNotaEntradaRestos.cpp) ----------------------------------------
    // Entry cost of the current cdsItens row from its working record, in
    // cents: the answer with the retained ICMS, c2 without it. Reads the row
    // and the header, writes nothing.
    double CalculaCustoItem(const RItemLista &r, double &c2);
    // Writes the two costs onto the row in edit (unless the row keeps its own).
    void GravaCustoItem(double c, double c2);
    // The fields of the row that follow the cost (the caller posts it).
    void GravaDemaisCamposItem(const RItemLista &r);
    // Refuses (or, for an excused contact, zeroes) a negative cost as soon
    // as a row computes it; answers the costs to write.
    void ConfereCustoNegativo(double &c, double &c2);
    // The warning on retained ICMS to collect, once the pass is over.
    void AvisaICMSRetidoARecolher();
    // c and c2 of the last row costed.
    double dLcCustoMedio = 0;
    double dLcCustoMedioSemICMSRet = 0;
    // Whether the contact's negative costs are blocked, asked once per run:
    // -1 not asked yet, 1 blocked, 0 excused (written as 0).
    int iLcBloqueiaCustoNegativo = -1;

    // True when the declaration rows carry some base or value (leaves the
    // dataset at its end).
    static bool ExistemValoresPisCofinsDI(TClientDataSet &NCMsDaDI);
    // Compares the declaration with the values per addition and NCM; answers
    // False (Aceito False) when the user refuses a difference beyond the
    // tolerance. Moves accepted differences onto the item of largest value.
    void ConfereValoresPisCofinsDI(TClientDataSet &ValorPorNCM, TClientDataSet &NCMsDaDI,
                                   bool &Aceito, double Tolerancia);

private:
    class TGuardaGravacao;
    std::unique_ptr<TGuardaGravacao> m_guardaGravacao;
    QString m_erroGravacao;
};
