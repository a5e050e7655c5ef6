// Set-up of the incoming-invoice validation: the header is opened, the
// settings every later phase depends on are read, and a header whose totals
// contradict its own switches is refused.
#include "server/ValidacaoNotaEntrada.h"

#include "framework/BrevikUtilsDatas.h"
#include "platform/data/DBClient.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"
#include "server/TipoPagamento.h"
#include "server/udmGeralServer.h"
#include "server/udmGeralServerFiscalApoio.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <vector>

using namespace fiscal;

namespace {

const QString kNotaNaoEncontrada = QStringLiteral("mtError#$#Nota fiscal não encontrada.");

using validacao::EhS;

// A quantity of NUMERIC(15,4) in ten-thousandths of a unit: sums and
// comparisons free of the rounding of doubles.
qint64 DezMilesimos(double Quantidade)
{
    return qRound64(Quantidade * 10000);
}

// Whether the movements of the lines of one item and customer (quantities in
// ten-thousandths) can take the customer's month row below zero, where the
// posting floors it. The posting reads the lines by item and purchase order
// (PEDIDO) and does not fix the order of the lines of one item and purchase
// order, so every order counts. With a row of `Saldo`, the lowest it reaches is the row plus every
// negative line. Without one, the first line posted inserts the row with its
// sign and only the others move it: two negative lines reach at least their
// sum, one negative line itself plus the smallest other line; a single line
// moves nothing.
bool ArmazemAbaixoDeZero(std::optional<qint64> Saldo, const std::vector<qint64> &Quantidades)
{
    qint64 negativas = 0;
    int quantasNegativas = 0;
    qint64 menorOutra = std::numeric_limits<qint64>::max();
    for (const qint64 q : Quantidades) {
        if (q < 0) {
            negativas += q;
            ++quantasNegativas;
        } else {
            menorOutra = std::min(menorOutra, q);
        }
    }
    if (quantasNegativas == 0)
        return false;
    if (Saldo)
        return *Saldo + negativas < 0;
    if (Quantidades.size() < 2)
        return false;
    return quantasNegativas >= 2 || negativas + menorOutra < 0;
}

} // namespace

void TValidacaoNotaEntrada::AbreCabecalho(const DataPacket &poNota)
{
    TClientDataSet chave;
    if (!poNota.IsNull()) {
        chave.SetData(poNota);
        if (!chave.Active())
            chave.Open();
    }
    if (!chave.Active() || chave.IsEmpty())
        Recusa(kNotaNaoEncontrada);
    auto campo = [&chave](const char *nome) { return chave.FieldByName(QString::fromLatin1(nome)); };

    TClientDataSet *cdsNota = Modulo.cdsNota;
    cdsNota->Close();
    cdsNota->ParamByName(QStringLiteral("Empresa")).SetAsInteger(campo("EMPRESA")->AsInteger());
    cdsNota->ParamByName(QStringLiteral("Revenda")).SetAsInteger(campo("REVENDA")->AsInteger());
    cdsNota->ParamByName(QStringLiteral("NumeroNota")).SetAsFloat(campo("NUMERO_NOTA_FISCAL")->AsFloat());
    cdsNota->ParamByName(QStringLiteral("SerieNota")).SetAsString(campo("SERIE_NOTA_FISCAL")->AsString());
    cdsNota->ParamByName(QStringLiteral("TipoTransacao")).SetAsString(campo("TIPO_TRANSACAO")->AsString());
    cdsNota->ParamByName(QStringLiteral("Contador")).SetAsInteger(campo("CONTADOR")->AsInteger());
    cdsNota->Open();
    if (cdsNota->IsEmpty())
        Recusa(kNotaNaoEncontrada);
}

void TValidacaoNotaEntrada::LeConfiguracoes()
{
    LeTolerancia();
    LeTipoTransacao();
    LeConsumidorFinal();
    LeTributacaoRevenda();
    LeParametrosPecas();
    LeValoresCabecalho();
    LeParametrosXML();
    LeRegimePisCofins();
}

void TValidacaoNotaEntrada::LeTolerancia()
{
    TConsultaAberta c(Modulo.sdsConsultaLoc,
                      rtl::Preenche(QStringLiteral("select TOLERA_ENTRADA from FAT_TOLERANCIA"
                                                   " where EMPRESA = %1 and REVENDA = %2"),
                                    EmpresaSessao(), RevendaSessao()));
    if (!c.Vazia())
        dLcToleranciaEntrada = c.Valor("TOLERA_ENTRADA");
}

void TValidacaoNotaEntrada::LeTipoTransacao()
{
    Modulo.bPvIsentoCalculaPisCofinsZFM = false;
    Modulo.bPvExcluirICMSBasePisCofins = false;
    Modulo.bPvExcluirFCPBasePisCofins = false;
    Modulo.bPvEclICMSDiferBasePisCofins = false;
    {
        TConsultaAberta c(
            Modulo.sdsConsultaLoc,
            QStringLiteral("select CALCULA_PIS_COFINS, TIPO, SUBTIPO_TRANSACAO,"
                           " CALCULA_RETENCAO_PIS_COFINS, PCT_ACRESC_CUSTO_MED,"
                           " APLICA_PCT_ACRESC_CUSTOMED, ENTRADA_INDUSTRIALIZACAO,"
                           " EXCLUIR_FCP_BASE_PIS_COFINS, EXCLUIR_ICMS_BASE_PIS_COFINS,"
                           " EXCL_ICM_DIFER_BASE_PISCOFINS, ISENTO_CALCULA_PIS_COFINS_ZFM,"
                           " CALCULA_PIS_COFINS_FPF, MARCAR_ITENS_CONFERE"
                           " from FAT_TIPO_TRANSACAO where TIPO_TRANSACAO = %1")
                .arg(rtl::QuotedStr(CabChave("TIPO_TRANSACAO"))));
        if (!c.Vazia()) {
            sLcCalculaPisCofins = c.Texto("CALCULA_PIS_COFINS");
            sLcTipo = c.Texto("TIPO");
            sLcSubtipoTransacao = c.Texto("SUBTIPO_TRANSACAO");
            bLcCalculaRetencaoPisCofins = EhS(c.Texto("CALCULA_RETENCAO_PIS_COFINS"));
            dLcPctAcrescCustoMed = c.Valor("PCT_ACRESC_CUSTO_MED");
            sLcAplicaPctAcrescCustoMed = c.Campo("APLICA_PCT_ACRESC_CUSTOMED")->IsNull()
                                             ? QStringLiteral("N")
                                             : c.Texto("APLICA_PCT_ACRESC_CUSTOMED");
            sLcCalculaPisCofinsFPF = c.Texto("CALCULA_PIS_COFINS_FPF");
            sLcMarcarItensConfere = c.Texto("MARCAR_ITENS_CONFERE");
            Modulo.bPvIsentoCalculaPisCofinsZFM = EhS(c.Texto("ISENTO_CALCULA_PIS_COFINS_ZFM"));
            if (EhS(c.Texto("EXCLUIR_ICMS_BASE_PIS_COFINS"))) {
                Modulo.bPvExcluirICMSBasePisCofins = true;
                Modulo.bPvExcluirFCPBasePisCofins = EhS(c.Texto("EXCLUIR_FCP_BASE_PIS_COFINS"));
                Modulo.bPvEclICMSDiferBasePisCofins = EhS(c.Texto("EXCL_ICM_DIFER_BASE_PISCOFINS"));
            }
        }
    }
    // The industrialisation flag is the header's own.
    bLcEntradaIndustrializacao = EhS(CabTexto("ENTRADA_INDUSTRIALIZACAO"));
}

void TValidacaoNotaEntrada::LeConsumidorFinal()
{
    // A contact the look-up cannot judge must not inherit the last run's values.
    Modulo.iPvIndicadorPresenca = 0;
    Modulo.sPvConsumidorFinal.clear();
    Modulo.bPvEhZonaFrancaManaus = false;
    Modulo.RetornaIndPresEConsFinal(EmpresaSessao(), RevendaSessao(),
                                    int(Cab("CONTATO")), Modulo.iPvIndicadorPresenca,
                                    Modulo.sPvConsumidorFinal, UFRevendaSessao(),
                                    Modulo.bPvEhZonaFrancaManaus);
    if (sLcSubtipoTransacao == QLatin1String("D") && Modulo.bPvEhZonaFrancaManaus
        && Modulo.sPvConsumidorFinal == QLatin1String("N")) {
        int contatoOriginal = 0;
        bool achou = false;
        {
            TConsultaAberta c(Modulo.sdsConsultaLoc,
                              rtl::Preenche(QStringLiteral("select CONTATO from FAT_MOVIMENTO_CAPA"
                                                           " where EMPRESA = %1 and REVENDA = %2"
                                                           " and FATOPERACAO = %3"),
                                            EmpresaSessao(), RevendaSessao(),
                                            qint64(Cab("FATOPERACAO_ORIGINAL"))));
            achou = !c.Vazia();
            if (achou)
                contatoOriginal = c.Campo("CONTATO")->AsInteger();
        }
        if (achou) {
            TConsultaAberta c(Modulo.sdsConsultaLoc1,
                              rtl::Preenche(QStringLiteral("select CONSUMIDOR_FINAL from FAT_DADO_ADICIONAL"
                                                           " where EMPRESA = %1 and REVENDA = %2"
                                                           " and CONTATO = %3"),
                                            EmpresaSessao(), RevendaSessao(), contatoOriginal));
            Modulo.sPvConsumidorFinal =
                !c.Vazia() && EhS(c.Texto("CONSUMIDOR_FINAL")) ? QStringLiteral("S")
                                                               : QStringLiteral("N");
        } else {
            TConsultaAberta c(Modulo.sdsConsultaLoc1,
                              QStringLiteral("select FISJUR from FAT_CLIENTE where CLIENTE = %1")
                                  .arg(qint64(Cab("CLIENTE"))));
            Modulo.sPvConsumidorFinal = !c.Vazia() && c.Texto("FISJUR") != QLatin1String("J")
                                            ? QStringLiteral("S")
                                            : QStringLiteral("N");
        }
    }
    if (Modulo.sPvConsumidorFinal == QLatin1String("S") && Modulo.bPvEhZonaFrancaManaus
        && Modulo.bPvIsentoCalculaPisCofinsZFM && sLcSubtipoTransacao == QLatin1String("D"))
        sLcCalculaPisCofins = QStringLiteral("N");
}

void TValidacaoNotaEntrada::LeTributacaoRevenda()
{
    {
        TConsultaAberta c(Modulo.sdsConsultaLoc,
                          rtl::Preenche(QStringLiteral("select TRIBUTA_FRETE, TRIBUTA_SEGURO, TRIBUTA_ENCARGOS,"
                                                       " COD_TRIBUT_BCRED, NAOTIRA_ICMS_FRETEPF_ICMRET"
                                                       " from GER_REVENDA where EMPRESA = %1 and REVENDA = %2"),
                                        EmpresaSessao(), RevendaSessao()));
        if (!c.Vazia()) {
            iLcTributaFrete = c.Campo("TRIBUTA_FRETE")->AsInteger();
            iLcTributaSeguro = c.Campo("TRIBUTA_SEGURO")->AsInteger();
            iLcTributaEncargos = c.Campo("TRIBUTA_ENCARGOS")->AsInteger();
            iLcTributaEmbalagem = iLcTributaEncargos;
            iLcCodTributBCRed = c.Campo("COD_TRIBUT_BCRED")->IsNull()
                                    ? 0
                                    : c.Campo("COD_TRIBUT_BCRED")->AsInteger();
            bLcNaoTiraICMSFretePF = EhS(c.Texto("NAOTIRA_ICMS_FRETEPF_ICMRET"));
        }
    }
    if (iLcCodTributBCRed != 0) {
        TConsultaAberta c(Modulo.sdsConsultaLoc1,
                          rtl::Preenche(QStringLiteral("select BCRED_ISEN_OUT from GER_CODIGO_TRIBUTACAO"
                                                       " where EMPRESA = %1 and CODIGO_TRIBUTACAO = %2"),
                                        EmpresaSessao(), iLcCodTributBCRed));
        if (!c.Vazia())
            sLcBCRedIsenOut = c.Texto("BCRED_ISEN_OUT");
    }

    const QString reduzida = CabTexto("BASE_CALCULO_REDUZIDA");
    if (reduzida.isEmpty() || reduzida == QLatin1String("N")) {
        sLcBaseCalculoReduzida = QStringLiteral("N");
        iLcCodTributBCRed = 0;
        sLcBCRedIsenOut = QStringLiteral("O");
    } else {
        sLcBaseCalculoReduzida = reduzida;
    }
    if (EhS(sLcBaseCalculoReduzida) && iLcCodTributBCRed != 0) {
        iLcTributaFrete = iLcCodTributBCRed;
        iLcTributaSeguro = iLcCodTributBCRed;
        iLcTributaEncargos = iLcCodTributBCRed;
        iLcTributaEmbalagem = iLcCodTributBCRed;
    }
}

void TValidacaoNotaEntrada::LeParametrosPecas()
{
    TConsultaAberta c(Modulo.sdsConsultaLoc,
                      rtl::Preenche(QStringLiteral("select BLOQ_ENT_S_ICMS_OU_ICMSRETIDO,"
                                                   " DIFERENCA_INFORMADO_CALCULADO, BLOQ_ITENS_INVENTARIADOS,"
                                                   " IMPORTAR_SOMENTE_VALOR_XML from PEC_PARAMETRO"
                                                   " where EMPRESA = %1 and REVENDA = %2"),
                                    EmpresaSessao(), RevendaSessao()));
    if (c.Vazia())
        return;
    sLcBloqueiaDiferenca = c.Texto("BLOQ_ENT_S_ICMS_OU_ICMSRETIDO");
    sLcTratarDiferencaPor = c.Campo("DIFERENCA_INFORMADO_CALCULADO")->IsNull()
                                ? QStringLiteral("I")
                                : c.Texto("DIFERENCA_INFORMADO_CALCULADO");
    bLcBloqueiaInventariados = EhS(c.Texto("BLOQ_ITENS_INVENTARIADOS"));
    bLcImportaSomenteValorXML = EhS(c.Texto("IMPORTAR_SOMENTE_VALOR_XML"));
}

void TValidacaoNotaEntrada::LeValoresCabecalho()
{
    dLcPctBaseFrete = Modulo.BuscaPctBaseTributacao(iLcTributaFrete, Args.EstPecas_ST);
    dLcPctBaseSeguro = Modulo.BuscaPctBaseTributacao(iLcTributaSeguro, Args.EstPecas_ST);
    dLcPctBaseEncargos = Modulo.BuscaPctBaseTributacao(iLcTributaEncargos, Args.EstPecas_ST);
    dLcPctBaseEmbalagem = Modulo.BuscaPctBaseTributacao(iLcTributaEmbalagem, Args.EstPecas_ST);

    dLcTotMercadoria = Cab("TOT_MERCADORIA");
    dLcTotIPI = Cab("TOT_IPI");
    dLcValDesconto = Cab("VALDESCONTO");
    dLcValFrete = Cab("VAL_FRETE");
    dLcValSeguro = Cab("VAL_SEGURO");
    dLcValEmbalagem = Cab("VAL_EMBALAGEM");
    dLcValEncargos = Cab("VAL_ENCARGOS_FINANCEIROS");
    dLcValFretePF = Cab("VAL_FRETE_PF");
    dLcValICMSFretePF = Cab("VAL_ICMS_FRETE_PF");
    dLcICMSAcessoriosInformado = Cab("VAL_ICMS_FRETE") + Cab("VAL_ICMS_SEGURO")
                                 + Cab("VAL_ICMS_ENC_FINANCEIRO") + Cab("VAL_ICMS_EMBALAGEM");
    dLcAliqICMSFrete = Cab("ALIQ_ICMS_FRETE");
    dLcAliqICMSSeguro = Cab("ALIQ_ICMS_SEGURO");
    dLcAliqICMSEmbalagem = Cab("ALIQ_ICMS_EMBALAGEM");
    dLcAliqICMSEncargos = Cab("ALIQ_ICMS_ENC_FINANCEIRO");

    static const char *const sufixos[4] = {"FRETE", "SEGURO", "ENC_FINANCEIRO", "EMBALAGEM"};
    bLcFreteUsaCodTribItem = EhS(CabTexto("FRETE_USA_CODTRBUT_ITEM"));
    for (int i = 0; i < 4; ++i) {
        TICMSAcessorio &a = AcessoriosInformados[i];
        const QString s = QString::fromLatin1(sufixos[i]);
        auto valor = [this](const QString &nome) {
            return Modulo.cdsNota->FieldByName(nome)->AsFloat();
        };
        a.Base = valor(QStringLiteral("BASE_ICMS_") + s);
        a.Isento = valor(QStringLiteral("VAL_ICMS_ISENTO_") + s);
        a.Outros = valor(QStringLiteral("VAL_ICMS_OUTROS_") + s);
        a.DiferencaReduzido = valor(QStringLiteral("DIF_ICMS_RED_") + s);
        // Rebuilt as sums over the items, which then carry the tax code.
        if (bLcFreteUsaCodTribItem)
            a = TICMSAcessorio{};
    }
}

void TValidacaoNotaEntrada::LeParametrosXML()
{
    double totalBase = 0, totalValor = 0;
    QString temReduzido;
    {
        TConsultaAberta c(
            Modulo.sdsConsultaLoc,
            rtl::Preenche(QStringLiteral("select coalesce(TOTAL_BASE_ICMS_XML, 0) as TOTAL_BASE_ICMS_XML,"
                                         " coalesce(TOTAL_VALOR_ICMS_XML, 0) as TOTAL_VALOR_ICMS_XML,"
                                         " TEM_BASE_ICMS_REDUZIDO, IMPORTA_MVA, IMPORTA_CST"
                                         " from FAT_PARAMETROS_IMPORTACAO_XML"
                                         " where EMPRESA = %1 and REVENDA = %2 and NUMERO_NOTA_FISCAL = %3"
                                         " and SERIE_NOTA_FISCAL = %4 and TIPO_TRANSACAO = %5 and CONTADOR = %6"),
                          qint64(Cab("EMPRESA")), qint64(Cab("REVENDA")),
                          QString::number(Cab("NUMERO_NOTA_FISCAL"), 'f', 0),
                          rtl::QuotedStr(CabChave("SERIE_NOTA_FISCAL")),
                          rtl::QuotedStr(CabChave("TIPO_TRANSACAO")), qint64(Cab("CONTADOR"))));
        if (!c.Vazia()) {
            totalBase = c.Valor("TOTAL_BASE_ICMS_XML");
            totalValor = c.Valor("TOTAL_VALOR_ICMS_XML");
            temReduzido = c.Texto("TEM_BASE_ICMS_REDUZIDO");
            sLcImportaMVA = c.Texto("IMPORTA_MVA");
            sLcImportaCST = c.Texto("IMPORTA_CST");
        }
    }
    if (totalBase != 0 && Cab("BASE_ICMS_AUX_OUTROS") == 0) {
        dLcBaseICMSInformada = totalBase;
        dLcValorICMSInformado = totalValor;
        sLcModoCST = sLcImportaCST;
    } else {
        dLcBaseICMSInformada = Cab("VAL_BASE_ICMS") + Cab("BASE_ICMS_FSEE");
        dLcValorICMSInformado = Cab("VAL_ICMS") + Cab("VAL_ICM_FRETE_SEGURO");
        sLcModoCST = EhS(temReduzido) ? sLcImportaCST : QStringLiteral("T");
    }
    bLcMVAReduzidaXML = sLcImportaMVA == QLatin1String("R") && sLcImportaCST == QLatin1String("T");
    bLcSomenteValoresXML = sLcImportaMVA == QLatin1String("X")
                           && sLcImportaCST == QLatin1String("X")
                           && sLcTratarDiferencaPor == QLatin1String("I")
                           && bLcImportaSomenteValorXML;
    bLcConsideraICMSSTXML = EhS(CabTexto("CONSIDERA_ICMS_ST_XML")) || bLcSomenteValoresXML;
    bLcConsideraPisCofinsXML = EhS(CabTexto("CONSIDERAR_PISCOFINS_XML"));
}

void TValidacaoNotaEntrada::LeRegimePisCofins()
{
    {
        TConsultaAberta c(Modulo.sdsConsultaLoc,
                          rtl::Preenche(QStringLiteral("select IPI_BASE_PIS, LUCRO_PRESUMIDO, PCT_PIS, PCT_COFINS"
                                                       " from GER_REVENDA where EMPRESA = %1 and REVENDA = %2"),
                                        EmpresaSessao(), RevendaSessao()));
        if (!c.Vazia()) {
            bLcIPIBasePis = EhS(c.Texto("IPI_BASE_PIS")) && !bLcEntradaIndustrializacao;
            bLcLucroPresumido = EhS(c.Texto("LUCRO_PRESUMIDO"));
            dLcPctPis = c.Valor("PCT_PIS");
            dLcPctCofins = c.Valor("PCT_COFINS");
        }
    }
    if (bLcSomenteValoresXML) {
        Modulo.bPvExcluirICMSBasePisCofins = false;
        Modulo.bPvExcluirFCPBasePisCofins = false;
        Modulo.bPvEclICMSDiferBasePisCofins = false;
        bLcIPIBasePis = false;
        bLcLucroPresumido = false;
    }
}

void TValidacaoNotaEntrada::ConfereCabecalho()
{
    const bool calculaIPI = EhS(CabTexto("CALCULAR_IPI"));
    if (dLcTotMercadoria < 0.01)
        Recusa(QStringLiteral("mtError#$#Não informado o valor total das mercadorias.\r\n"
                              "Consolidação não será executada!"));
    if (dLcTotIPI < 0.01 && calculaIPI)
        Recusa(QStringLiteral(
            "mtError#$#Solicitou cálculo do IPI mas não informou valor total do IPI."));
    if (dLcTotIPI >= 0.01 && !calculaIPI)
        Recusa(QStringLiteral(
            "mtError#$#Informou valor total do IPI mas não solicitou cálculo do IPI."));
}

// Whether the posting of this invoice moves the counters of the items'
// PEC_ITEM_REVENDA rows. The stock posting of a subtype 'Z' invoice (an entry
// into the customer warehouse) moves PEC_ITEM_ARMAZEM, inserting the
// customer's month row when there is none, and no counter of the stock row;
// every other subtype, and the workshop transaction that posts an invoice of
// an attendance of type "R" whatever its subtype, move them.
bool TValidacaoNotaEntrada::MovimentaEstoqueRevenda()
{
    if (!sLcSubtipoTransacao.startsWith(QLatin1Char('Z')))
        return true;
    return LeTipoAtendimento() == QLatin1String("R");
}

// What the header checks cannot see and the postings would take as it
// comes, read from the stored rows before the first item pass so that a
// refused invoice has nothing written:
// - an invoice without items;
// - a line of negative quantity whose posting moves the stock row's
//   counters: they are floored at zero, so the movement is lost while the
//   payables count the line's value. A customer-warehouse entry writes its
//   quantity with its sign and is let through, unless it would take the
//   customer's month row below zero (ConfereSaldoArmazem). Only recording
//   refuses; a check, which the item passes let through, is warned and goes
//   on;
// - when recording, an item whose stock has no row in the dealership while
//   the posting moves that row (its movement would change no row and be
//   lost);
// - when recording, a payment condition of negative amount (titles of
//   negative value), unless it is an advance: a negative advance gives the
//   supplier a new payable advance.
void TValidacaoNotaEntrada::ConfereItensECondicoes()
{
    const QString itens = QStringLiteral("select ORDEM, ITEM_ESTOQUE, QUANTIDADE from FAT_MOVIMENTO_ITEM")
                          + FiltroNotaSessao();
    {
        TConsultaAberta c(Modulo.sdsConsultaLoc, itens);
        if (c.Vazia())
            Recusa(QStringLiteral("mtError#$#Nota fiscal sem itens: o total das mercadorias informado [%1] "
                                  "não tem itens que o componham.\r\nConsolidação não será executada!")
                       .arg(rtl::FormatFloat(QStringLiteral("###,##0.00"), Cab("TOT_MERCADORIA"))));
    }
    const bool movimentaRevenda = MovimentaEstoqueRevenda();
    if (movimentaRevenda) {
        // The first such line, in item order (the statements read every row
        // and keep the first: "first n" is not SQL of every database kind).
        TConsultaAberta c(Modulo.sdsConsultaLoc,
                          QStringLiteral("select I.ORDEM, I.ITEM_ESTOQUE, I.QUANTIDADE from (") + itens
                              + QStringLiteral(") I where I.QUANTIDADE < 0 order by I.ORDEM"));
        if (!c.Vazia())
            RecusaQuantidadeNegativa(c.Texto("ITEM_ESTOQUE"), c.Texto("ORDEM"), c.Valor("QUANTIDADE"));
    } else {
        ConfereSaldoArmazem();
    }
    if (!Args.GravarDados)
        return;
    if (movimentaRevenda) {
        TConsultaAberta c(
            Modulo.sdsConsultaLoc,
            QStringLiteral("select E.ITEM_ESTOQUE_PUB from (") + itens
                + rtl::Preenche(QStringLiteral(") I inner join PEC_ITEM_RELACAO R on R.EMPRESA = %1"
                                               " and R.ITEM_PUBLICO = I.ITEM_ESTOQUE"
                                               " inner join PEC_ITEM_ESTOQUE E on E.EMPRESA = R.EMPRESA"
                                               " and E.ITEM_ESTOQUE = R.ITEM_ESTOQUE"
                                               " where not exists (select 1 from PEC_ITEM_REVENDA P"
                                               " where P.EMPRESA = %1 and P.REVENDA = %2"
                                               " and P.ITEM_ESTOQUE = R.ITEM_ESTOQUE)"
                                               " order by I.ORDEM"),
                                EmpresaSessao(), RevendaSessao()));
        if (!c.Vazia())
            Recusa(QStringLiteral("mtError#$#O item [%1] não possui estoque cadastrado na revenda [%2]: "
                                  "a entrada do item não seria movimentada.\r\n"
                                  "Consolidação não será executada!")
                       .arg(c.Texto("ITEM_ESTOQUE_PUB"), QString::number(RevendaSessao())));
    }
    ConfereCondicoesNegativas();
}

// A line of negative quantity that the posting would get wrong: refused when
// recording; a check is warned and goes on.
void TValidacaoNotaEntrada::RecusaQuantidadeNegativa(const QString &Item, const QString &Ordem,
                                                      double Quantidade)
{
    const QString texto = QStringLiteral("O item [%1] da linha %2 tem quantidade negativa [%3].\r\n"
                                         "Consolidação não será executada!")
                              .arg(Item, Ordem, rtl::FormatFloat(QStringLiteral("###,##0.####"), Quantidade));
    if (Args.GravarDados)
        Recusa(QStringLiteral("mtError#$#") + texto);
    Envia(QStringLiteral("mtWarning#$#") + texto);
}

// The item code the stock posting moves for an invoice line: the first item
// pass replaces a public code by its stock item (PEC_ITEM_RELACAO), and the
// posting maps the code it then reads once more in the same way.
int TValidacaoNotaEntrada::ItemPostado(int Item)
{
    for (int passo = 0; passo < 2; ++passo)
        LePrimeiraLinha(Modulo.sdsConsultaLoc,
                        rtl::Preenche(QStringLiteral("select R.ITEM_ESTOQUE from PEC_ITEM_RELACAO R"
                                                     " inner join PEC_ITEM_ESTOQUE E on E.EMPRESA = R.EMPRESA"
                                                     " and E.ITEM_ESTOQUE = R.ITEM_ESTOQUE"
                                                     " where R.EMPRESA = %1 and R.ITEM_PUBLICO = %2"),
                                      EmpresaSessao(), Item),
                        [&Item](TSQLDataSet *q) {
                            Item = q->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
                        });
    return Item;
}

// A customer-warehouse entry moves the customer's month row of the item
// (PEC_ITEM_ARMAZEM: the line's CLIENTE_ARMAZEM, else the invoice's client;
// the month of its entry date) and sets it to 0 when it ends below 0.01, or
// inserts the row with the line's quantity, whatever its sign, when there is
// none. A negative line that takes an existing row below zero would thus be
// lost in part (a row of 1 and a line of -3 end at 0) while the payables
// count the whole line: it is refused as any negative line that the posting
// floors. A row that stays at or above zero, and a single line without a row,
// pass; lines of one item and customer are judged together
// (ArmazemAbaixoDeZero).
void TValidacaoNotaEntrada::ConfereSaldoArmazem()
{
    struct TLinhaArmazem
    {
        QString Item, Ordem;
        double Quantidade = 0;
        std::pair<int, int> Chave;  // posting item, customer
    };
    std::vector<TLinhaArmazem> linhas;
    {
        TSQLDataSet *sds = Modulo.sdsConsultaLoc;
        TConsultaAberta c(sds, QStringLiteral("select ORDEM, ITEM_ESTOQUE, QUANTIDADE, CLIENTE_ARMAZEM"
                                              " from FAT_MOVIMENTO_ITEM")
                                   + FiltroNotaSessao() + QStringLiteral(" order by ORDEM"));
        for (; !sds->Eof(); sds->Next()) {
            const int cliente = c.Campo("CLIENTE_ARMAZEM")->AsInteger();
            linhas.push_back({c.Texto("ITEM_ESTOQUE"), c.Texto("ORDEM"), c.Valor("QUANTIDADE"),
                              {c.Campo("ITEM_ESTOQUE")->AsInteger(),
                               cliente > 0 ? cliente : int(Cab("CLIENTE"))}});
        }
    }
    auto negativa = [](const TLinhaArmazem &l) { return DezMilesimos(l.Quantidade) < 0; };
    if (std::none_of(linhas.cbegin(), linhas.cend(), negativa))
        return;
    for (TLinhaArmazem &l : linhas)
        l.Chave.first = ItemPostado(l.Chave.first);

    const double entrada = Modulo.cdsNota->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime();
    auto abaixoDeZero = [&](const std::pair<int, int> &chave) {
        std::optional<qint64> saldo;
        LePrimeiraLinha(Modulo.sdsConsultaLoc,
                        rtl::Preenche(QStringLiteral("select QUANTIDADE from PEC_ITEM_ARMAZEM"
                                                     " where EMPRESA = %1 and REVENDA = %2 and ITEM_ESTOQUE = %3"
                                                     " and CLIENTE_ARMAZEM = %4 and ANO = %5 and MES = %6"),
                                      EmpresaSessao(), RevendaSessao(), chave.first, chave.second,
                                      Ano(entrada), Mes(entrada)),
                        [&saldo](TSQLDataSet *q) {
                            saldo = DezMilesimos(q->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat());
                        });
        std::vector<qint64> quantidades;
        for (const TLinhaArmazem &l : linhas)
            if (l.Chave == chave)
                quantidades.push_back(DezMilesimos(l.Quantidade));
        return ArmazemAbaixoDeZero(saldo, quantidades);
    };
    // The first negative line, in line order, whose item and customer fail.
    std::map<std::pair<int, int>, bool> veredito;
    for (const TLinhaArmazem &l : linhas) {
        if (!negativa(l))
            continue;
        auto it = veredito.find(l.Chave);
        if (it == veredito.end())
            it = veredito.emplace(l.Chave, abaixoDeZero(l.Chave)).first;
        if (it->second) {
            RecusaQuantidadeNegativa(l.Item, l.Ordem, l.Quantidade);
            return;
        }
    }
}

// The type is judged as the title generation dispatches on it, by the first
// character of TIPO_PAGTO; a condition without a FAT_CONDICAO_PAGAMENTO row
// has no type and is refused.
void TValidacaoNotaEntrada::ConfereCondicoesNegativas()
{
    TSQLDataSet *sds = Modulo.sdsConsultaLoc;
    TConsultaAberta c(sds,
                      rtl::Preenche(QStringLiteral("select C.CONDICAO, C.VAL_OPERACAO_CONDICAO, P.TIPO_PAGTO"
                                                   " from FAT_OPERACAO_CONDICAO C"
                                                   " left join FAT_CONDICAO_PAGAMENTO P on P.EMPRESA = C.EMPRESA"
                                                   " and P.CONDICAO = C.CONDICAO"
                                                   " where C.EMPRESA = %1 and C.REVENDA = %2 and C.OPERACAO = %3"
                                                   " and C.VAL_OPERACAO_CONDICAO < 0"
                                                   " order by C.CONTADOR"),
                                    EmpresaSessao(), RevendaSessao(), qint64(Cab("FATOPERACAO"))));
    for (; !sds->Eof(); sds->Next()) {
        if (EhAdiantamento(RetornaTipoPagamento(c.Texto("TIPO_PAGTO"))))
            continue;
        Recusa(QStringLiteral("mtError#$#Condição de pagamento [%1] com valor negativo [%2]: "
                              "os títulos seriam gravados com valor negativo.\r\n"
                              "Consolidação não será executada!")
                   .arg(c.Texto("CONDICAO"),
                        rtl::FormatFloat(QStringLiteral("###,##0.00"), c.Valor("VAL_OPERACAO_CONDICAO"))));
    }
}
