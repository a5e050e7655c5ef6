// Tax classification of the general server module: the forwarders to the
// general companion library (CFOP, tax codes, a part's tax code, the
// adjustment invoice's taxes), the tax code's CST and substitution flag, IPI
// on sale, the presence indicator and final-consumer flag of an invoice
// contact, and the fiscal-benefit codes with the presumed credit.
#include "server/ArredondamentoFiscal.h"
#include "server/udmGeralServer.h"
#include "server/udmGeralServerFiscalApoio.h"

#include "platform/companion/TaviraGeral01.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Strings.h"

using namespace fiscal;

// ---- forwarders -----------------------------------------------------------------

int TdmGeralServer::RetornaCFO(int Empresa, int Revenda, const QString &UF,
                               const QString &TipoTransacao, int Cliente, int Tributacao,
                               const QString &TipoItem, const QString &UFForaMunicipio,
                               const QString &NCM, int PIndicadorPresenca,
                               double EndClienteEmissaoNF)
{
    // Each forwarder switches the library context first and passes the module's session id as the
    // last argument.
    AtualizaContextoDLL(TBibliotecaTavira::Geral01);
    return DLL_RetornaCFO(Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao, TipoItem,
                          UFForaMunicipio, NCM, PIndicadorPresenca, EndClienteEmissaoNF,
                          iPvIDSessao);
}

// The benefit-code output of the full look-up is dropped, for callers that need only the tax code.
int TdmGeralServer::RetornaCodTributacao(int Empresa, int Revenda, const QString &TipoTransacao,
                                         int CodTributacao, int pCodCliente, const QString &NCM,
                                         int PIndicadorPresenca)
{
    QString beneficio;
    return RetornaCodTributacaoBenef(Empresa, Revenda, TipoTransacao, CodTributacao, beneficio,
                                     pCodCliente, NCM, PIndicadorPresenca);
}

// vCodigoBeneficioFiscal is filled by the library alongside the returned tax code.
int TdmGeralServer::RetornaCodTributacaoBenef(int Empresa, int Revenda,
                                              const QString &TipoTransacao, int CodTributacao,
                                              QString &vCodigoBeneficioFiscal, int pCodCliente,
                                              const QString &NCM, int PIndicadorPresenca)
{
    AtualizaContextoDLL(TBibliotecaTavira::Geral01);
    return DLL_RetornaCodTributacao(Empresa, Revenda, TipoTransacao, CodTributacao,
                                    vCodigoBeneficioFiscal, pCodCliente, NCM, PIndicadorPresenca,
                                    iPvIDSessao);
}

// The PIS and COFINS bases come back through the references, and the tax code is the return value.
int TdmGeralServer::PegaCodTributacaoPeca(const QString &ItemEstoque, const QString &EntradaSaida,
                                          double &PBasePis, double &PBaseCofins)
{
    AtualizaContextoDLL(TBibliotecaTavira::Geral01);
    return DLL_PegaCodTributacaoPeca(ItemEstoque, EntradaSaida, PBasePis, PBaseCofins,
                                     iPvIDSessao);
}

// Every ICMS, ICMS-ret, PIS and COFINS value is an output reference that the library fills.
void TdmGeralServer::CalculaImpostoNFAjuste(
    int PCodTributacao, int PCodFiscalOperacao, double PMargemLucro, double PValor_Item,
    bool PEstPecas_St, const QString &PEntradaSaida, const QString &PCalculaPisCofins,
    double PPctPis, double PPctCofins, double PPercentPis, double PPercentCofins,
    double &PBaseICMS, double &PAliqICMS, double &PValorICMS, double &PIsento, double &POutros,
    double &PBaseICMSRet, double &PValorICMSRet, double &PBaseICMS_Outros,
    double &PAliqICMS_Outros, double &PValorICMS_Outros, double &PBasePis, double &PValorPis,
    double &PBaseCofins, double &PValorCofins)
{
    AtualizaContextoDLL(TBibliotecaTavira::Geral01);
    DLL_CalculaImpostoNFAjuste(PCodTributacao, PCodFiscalOperacao, PMargemLucro, PValor_Item,
                               PEstPecas_St, PEntradaSaida, PCalculaPisCofins, PPctPis,
                               PPctCofins, PPercentPis, PPercentCofins, PBaseICMS, PAliqICMS,
                               PValorICMS, PIsento, POutros, PBaseICMSRet, PValorICMSRet,
                               PBaseICMS_Outros, PAliqICMS_Outros, PValorICMS_Outros, PBasePis,
                               PValorPis, PBaseCofins, PValorCofins, iPvIDSessao);
}

// ---- one-row look-ups -------------------------------------------------------------

QString TdmGeralServer::RetornaCodigoCST(int PEmpresa, int PCodTributacao)
{
    TConsultaAberta c(sdsConsulta, rtl::Preenche(QStringLiteral("select CODIGO_CST from GER_CODIGO_TRIBUTACAO"
                                                                " where EMPRESA = %1 and CODIGO_TRIBUTACAO = %2"),
                                                 PEmpresa, PCodTributacao));
    // A tax code unknown to the company gives an empty CST. RetornaCodBenefFiscalRBC reads that as
    // "no code".
    return c.Vazia() ? QString() : c.Texto("CODIGO_CST");
}

QString TdmGeralServer::RetornaSubstituicao(int PEmpresa, int PCodTributacao)
{
    TConsultaAberta c(sdsConsulta, rtl::Preenche(QStringLiteral("select SUBSTITUICAO from GER_CODIGO_TRIBUTACAO"
                                                                " where EMPRESA = %1 and CODIGO_TRIBUTACAO = %2"),
                                                 PEmpresa, PCodTributacao));
    // An empty result likewise means no row for the company and tax code.
    return c.Vazia() ? QString() : c.Texto("SUBSTITUICAO");
}

bool TdmGeralServer::ItemTributaIPI(int PEmpresa, int CodigoInterno)
{
    TConsultaAberta c(sdsConsulta, rtl::Preenche(QStringLiteral("select IPI_VENDA from PEC_ITEM_ESTOQUE"
                                                                " where EMPRESA = %1 and ITEM_ESTOQUE = %2"),
                                                 PEmpresa, CodigoInterno));
    // IPI applies only when the part exists and IPI_VENDA equals "S". A missing part gives false.
    return !c.Vazia() && c.Texto("IPI_VENDA") == QLatin1String("S");
}

bool TdmGeralServer::ExisteIndicadorPresenca(int PEmpresa, int PRevenda, int PContato)
{
    TConsultaAberta c(sdsConsulta,
                      rtl::Preenche(QStringLiteral("select INDICADOR_PRESENCA from FAT_DADO_ADICIONAL"
                                                   " where EMPRESA = %1 and REVENDA = %2 and CONTATO = %3"),
                                    PEmpresa, PRevenda, PContato));
    // Any non-null indicator counts, including 0. Only a missing row or a null value gives false.
    return !c.Vazia() && !c.Campo("INDICADOR_PRESENCA")->IsNull();
}

// ---- presence indicator and final consumer -------------------------------------------

namespace {

// The module's default presence: the indicator of the default form of
// contact in the parameters of the contact's department kind (empty when
// there is none).
QString PresencaPadrao(TSQLDataSet *sds, int PContato)
{
    QString tipo;
    {
        // The session's company and dealership are used here, not the ones the caller passed.
        TConsultaAberta c(sds, rtl::Preenche(QStringLiteral("select D.IDENTIFICACAO from CAC_CONTATO C"
                                                            " inner join GER_DEPARTAMENTO D on D.EMPRESA = C.EMPRESA"
                                                            " and D.REVENDA = C.REVENDA"
                                                            " and D.DEPARTAMENTO = C.DEPARTAMENTO"
                                                            " where C.EMPRESA = %1 and C.REVENDA = %2"
                                                            " and C.CONTATO = %3"),
                                             EmpresaSessao(), RevendaSessao(), PContato));
        tipo = c.Vazia() ? QString() : c.Texto("IDENTIFICACAO");
    }
    // IDENTIFICACAO "V" reads VEI_PARAMETRO and "O" reads OFI_PARAMETRO. Any other value,
    // including a contact with no department row, reads PEC_PARAMETRO.
    const QString tabela = tipo == QLatin1String("V")   ? QStringLiteral("VEI_PARAMETRO")
                           : tipo == QLatin1String("O") ? QStringLiteral("OFI_PARAMETRO")
                                                        : QStringLiteral("PEC_PARAMETRO");
    // The default is the indicator of the form of contact named in that table's row.
    TConsultaAberta c(sds, rtl::Preenche(QStringLiteral("select F.INDICADOR_PRESENCA from %1 P"
                                                        " inner join CAC_FORMA_CONTATO F on F.EMPRESA = P.EMPRESA"
                                                        " and F.FORMA_CONTATO = P.FORMA_CONTATO"
                                                        " where P.EMPRESA = %2 and P.REVENDA = %3"),
                                         tabela, EmpresaSessao(), RevendaSessao()));
    // An empty result means no default. Callers then fall back to the fixed values in
    // IndicadorPresenca.
    return c.Vazia() ? QString() : c.Texto("INDICADOR_PRESENCA");
}

// The indicator stated for the contact when there is one; else, without a
// default or under the partilha, 3 for a client delivering to another state
// and 1 otherwise; else the default.
int IndicadorPresenca(TField *Indicado, const QString &UFEntrega, const QString &UFRevenda,
                      const QString &Padrao, bool Partilha)
{
    // An indicator stated for the contact always wins, even under the partilha.
    if (!Indicado->IsNull())
        return Indicado->AsInteger();
    // Example: under the partilha, delivery state "BA" with dealership "SP" gives 3, and the same
    // state gives 1. Without the partilha and with no default, the result is 1 whatever the
    // states.
    if (Padrao.isEmpty() || Partilha)
        return UFEntrega != UFRevenda && Partilha ? 3 : 1;
    // The stored default text is converted to an integer here.
    return rtl::StrToInt(Padrao);
}

} // namespace

void TdmGeralServer::RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato,
                                              int &PIndPres, QString &PConsFinal,
                                              const QString &PUFRevenda,
                                              bool &PEhZonaFrancaManaus)
{
    // A contact of 0 or less leaves every output as the caller set it.
    if (PContato <= 0)
        return;
    {
        // This member flag is refreshed on each call from the session's dealership row. A missing
        // row turns it off.
        TConsultaAberta c(sdsConsulta,
                          rtl::Preenche(QStringLiteral("select USAR_PER_ACRESCIMO_PARTILHA from GER_REVENDA"
                                                       " where EMPRESA = %1 and REVENDA = %2"),
                                        EmpresaSessao(), RevendaSessao()));
        bPvUsarPctAcrescPartilha = !c.Vazia()
                                   && c.Texto("USAR_PER_ACRESCIMO_PARTILHA") == QLatin1String("S");
    }
    // The default is read up front because both paths below may need it.
    const QString padrao = PresencaPadrao(sdsConsulta, PContato);
    // %1 is the table alias, filled with "A" for the first query and "C" for the second.
    const QString contato = QStringLiteral(" where %1.EMPRESA = %2 and %1.REVENDA = %3"
                                           " and %1.CONTATO = %4");

    {
        // The category is left-joined: a contact whose client has none keeps
        // its own stated indicator and flag (its category flag reads empty).
        TConsultaAberta c(
            sdsConsulta,
            QStringLiteral("select A.INDICADOR_PRESENCA, A.CONSUMIDOR_FINAL,"
                           " FC.EH_ZONA_FRANCA_MANAUS, FC.UF_ENTREGA, FC.FISJUR,"
                           " CAT.CONSUMIDOR_FINAL as CONSUMIDOR_FINAL_CAT"
                           " from FAT_DADO_ADICIONAL A"
                           " left join CAC_CONTATO C on C.EMPRESA = A.EMPRESA"
                           " and C.REVENDA = A.REVENDA and C.CONTATO = A.CONTATO"
                           " left join FAT_CLIENTE FC on FC.CLIENTE = C.CLIENTE"
                           " left join FAT_CATEGORIA_CLIENTE CAT on CAT.CATEGORIA = FC.CATEGORIA")
                + rtl::Preenche(contato, QStringLiteral("A"), PEmpresa, PRevenda, PContato));
        // The first path is used when the contact has its own row of additional data. The second
        // query runs only when it has none.
        if (!c.Vazia()) {
            // The zone flag is set only when a row is found; otherwise the caller's value stays.
            PEhZonaFrancaManaus = c.Texto("EH_ZONA_FRANCA_MANAUS") == QLatin1String("S");
            const QString daNota = c.Texto("CONSUMIDOR_FINAL");
            const QString daCategoria = c.Texto("CONSUMIDOR_FINAL_CAT");
            // Precedence is the row's own flag, then the category's flag, then whatever PConsFinal
            // held on entry.
            if (!daNota.isEmpty())
                PConsFinal = daNota;
            else if (!daCategoria.isEmpty())
                PConsFinal = daCategoria;
            // Example: a FISJUR "F" client whose own flag says "N" while its category says "S"
            // ends up as "S".
            if (PConsFinal == QLatin1String("N") && c.Texto("FISJUR") == QLatin1String("F")
                && daCategoria == QLatin1String("S"))
                PConsFinal = QStringLiteral("S");
            PIndPres = IndicadorPresenca(c.Campo("INDICADOR_PRESENCA"), c.Texto("UF_ENTREGA"),
                                         PUFRevenda, padrao, bPvUsarPctAcrescPartilha);
            // The return keeps the contact-level query below from overwriting these outputs.
            return;
        }
    }

    // The inner joins drop contacts without a form of contact, and clients without a category. In
    // those cases only the default can apply.
    TConsultaAberta c(
        sdsConsulta,
        QStringLiteral("select C.CLIENTE, F.INDICADOR_PRESENCA,"
                       " CAT.CONSUMIDOR_FINAL as CONSUMIDOR_FINAL_CAT,"
                       " FC.EH_ZONA_FRANCA_MANAUS, FC.UF_ENTREGA"
                       " from CAC_CONTATO C"
                       " inner join CAC_FORMA_CONTATO F on F.EMPRESA = C.EMPRESA"
                       " and F.FORMA_CONTATO = C.FORMA_CONTATO"
                       " left join FAT_CLIENTE FC on FC.CLIENTE = C.CLIENTE"
                       " inner join FAT_CATEGORIA_CLIENTE CAT on CAT.CATEGORIA = FC.CATEGORIA")
            + rtl::Preenche(contato, QStringLiteral("C"), PEmpresa, PRevenda, PContato));
    if (!c.Vazia()) {
        PEhZonaFrancaManaus = c.Texto("EH_ZONA_FRANCA_MANAUS") == QLatin1String("S");
        const QString daCategoria = c.Texto("CONSUMIDOR_FINAL_CAT");
        if (!daCategoria.isEmpty())
            PConsFinal = daCategoria;
        PIndPres = IndicadorPresenca(c.Campo("INDICADOR_PRESENCA"), c.Texto("UF_ENTREGA"),
                                     PUFRevenda, padrao, bPvUsarPctAcrescPartilha);
    } else if (!padrao.isEmpty() && !bPvUsarPctAcrescPartilha) {
        PIndPres = rtl::StrToInt(padrao);
    }
}

// ---- benefit codes and presumed credit ------------------------------------------------

namespace {

// TemCliente false means no client row was found. UF then stays empty and Categoria stays 0.
struct TDestino
{
    bool TemCliente = false;
    QString UF;
    int Categoria = 0;
};

// The state the benefit is looked up for: the dealership's when the buyer is
// present (indicator 0 or 1), else the client's delivery state when it has
// one; and the client's category (null: 0).
TDestino DestinoECategoria(TSQLDataSet *sds, int pCliente, const QString &pUF,
                           int PIndicadorPresenca)
{
    TConsultaAberta c(sds, QStringLiteral("select UF_ENTREGA, CATEGORIA from FAT_CLIENTE"
                                          " where CLIENTE = %1")
                               .arg(pCliente));
    TDestino d;
    if (c.Vazia())
        return d;
    d.TemCliente = true;
    // A null category counts as 0, and both benefit look-ups filter by that value.
    d.Categoria = c.Campo("CATEGORIA")->IsNull() ? 0 : c.Campo("CATEGORIA")->AsInteger();
    const QString entrega = c.Texto("UF_ENTREGA");
    // Example: indicator 2 with delivery state "RJ" gives "RJ". Indicator 1, or an empty delivery
    // state, gives pUF.
    d.UF = PIndicadorPresenca == 0 || PIndicadorPresenca == 1 || entrega.isEmpty() ? pUF
                                                                                   : entrega;
    return d;
}

// Steps shared by both benefit codes: the fiscal reference of the client's
// category wins; without it (or with a null code), the NCM range rule.
QString CodigoBeneficio(TSQLDataSet *sds, const char *coluna, int pEmpresa, int pRevenda,
                        int pCliente, int PCodTributacao, const QString &pTipoTransacao,
                        const QString &pUF, const QString &PNCM, int PIndicadorPresenca)
{
    const TDestino d = DestinoECategoria(sds, pCliente, pUF, PIndicadorPresenca);
    const QString col = QString::fromLatin1(coluna);
    // The category table is searched only for a known client. With no client, the NCM rule is
    // still tried with an empty state and category 0.
    if (d.TemCliente) {
        TConsultaAberta c(sds, rtl::Preenche(QStringLiteral("select %1 from FAT_REF_CODIGO_FISCAL"
                                                            " where EMPRESA = %2 and REVENDA = %3"
                                                            " and CATEGORIA = %4 and CODIGO_TRIBUTACAO = %5"
                                                            " and TIPO_TRANSACAO = "),
                                             col, pEmpresa, pRevenda, d.Categoria, PCodTributacao)
                                   + rtl::QuotedStr(pTipoTransacao) + QStringLiteral(" and UF = ")
                                   + rtl::QuotedStr(d.UF));
        // A null code in a matching row falls through to the NCM rule instead of being returned.
        if (!c.Vazia() && !c.Campo(coluna)->IsNull())
            return c.Texto(coluna);
    }
    // Without an NCM the second rule cannot match, so the result is empty.
    if (PNCM.isEmpty())
        return QString();
    // The NCM goes through DigitosSQL and must fall within a row's NCM_INICIAL and NCM_FINAL for
    // that type, state, category and tax code.
    TConsultaAberta c(sds, rtl::Preenche(QStringLiteral("select %1 from FAT_REF_NCM_COD_TRIB"
                                                        " where EMPRESA = %2 and REVENDA = %3"
                                                        " and %4 between NCM_INICIAL and NCM_FINAL"
                                                        " and TIPO_TRANSACAO = "),
                                         col, pEmpresa, pRevenda, DigitosSQL(PNCM))
                               + rtl::QuotedStr(pTipoTransacao) + QStringLiteral(" and UF = ")
                               + rtl::QuotedStr(d.UF)
                               + rtl::Preenche(QStringLiteral(" and CATEGORIA = %1 and COD_TRIBUTACAO_DEST = %2"),
                                               d.Categoria, PCodTributacao));
    return c.Vazia() ? QString() : c.Texto(coluna);
}

} // namespace

QString TdmGeralServer::RetornaCodBenefFiscalRBC(int pEmpresa, int pRevenda, int pCliente,
                                                 int PCodTributacao,
                                                 const QString &pTipoTransacao,
                                                 const QString &pUF, const QString &PNCM,
                                                 int PIndicadorPresenca)
{
    // Only CST "51" can have this code. Any other CST, or an unknown tax code, gives an empty
    // result.
    if (RetornaCodigoCST(pEmpresa, PCodTributacao) != QLatin1String("51"))
        return QString();
    {
        // The moment from which the electronic invoice asks for the code, by
        // environment (1: production).
        const QString parametro = Aplicacao && Aplicacao->NfeAmbiente() == 1
                                      ? QStringLiteral("NT2019.001_PROD_CBENEFRBC")
                                      : QStringLiteral("NT2019.001_HOM_CBENEFRBC");
        // A missing parameter row means the code is never asked for in that environment.
        TConsultaAberta c(sdsConsulta,
                          QStringLiteral("select VALOR from GER_PARAM_CORINGA where PARAMETRO = ")
                              + rtl::QuotedStr(parametro));
        if (c.Vazia())
            return QString();
        // A null VALOR reads as 0, so any current moment is later and the look-up goes ahead.
        const double desde = c.Campo("VALOR")->IsNull() ? 0 : c.Campo("VALOR")->AsDateTime();
        // The current moment must be strictly later than the stored one.
        if (!(rtl::Clock().Now() > desde))
            return QString();
    }
    return CodigoBeneficio(sdsConsulta, "COD_BENEF_FISCAL_RBC", pEmpresa, pRevenda, pCliente,
                           PCodTributacao, pTipoTransacao, pUF, PNCM, PIndicadorPresenca);
}

QString TdmGeralServer::RetornaCodBenefCredPresumido(int pEmpresa, int pRevenda, int pCliente,
                                                     int PCodTributacao,
                                                     const QString &pTipoTransacao,
                                                     const QString &pUF, const QString &PNCM,
                                                     int PIndicadorPresenca)
{
    // Unlike the code above, this one has no CST or date gate. It goes straight to the shared
    // look-up.
    return CodigoBeneficio(sdsConsulta, "COD_BENEF_CREDPRESUMIDO", pEmpresa, pRevenda, pCliente,
                           PCodTributacao, pTipoTransacao, pUF, PNCM, PIndicadorPresenca);
}

void TdmGeralServer::CalculaValorCredPresumido(double pBaseICMS, double pAliqICMS,
                                               double pValICMS, int PCodFiscal,
                                               double &pAliqICMSEFetiva,
                                               double &pValCredPresumido)
{
    // Both outputs are zeroed first, so every early return leaves 0 in them.
    pAliqICMSEFetiva = 0;
    pValCredPresumido = 0;
    // The rate pAliqICMS is only checked for being positive; it does not enter the result.
    if (pBaseICMS <= 0 || pAliqICMS <= 0 || pValICMS <= 0)
        return;
    TConsultaAberta c(sdsConsulta, QStringLiteral("select ALIQ_ICMS_EF from FAT_ALIQ_EFETIVA"
                                                  " where CODFISCAL_OPERACAO = %1")
                                       .arg(PCodFiscal));
    // A fiscal operation with no effective rate gives 0, which leaves both outputs at 0.
    const double aliquota = c.Vazia() ? 0 : c.Valor("ALIQ_ICMS_EF");
    if (aliquota > 0) {
        pAliqICMSEFetiva = aliquota;
        // Example: base 1000, ICMS 180, effective rate 12 gives 180 − R2(120), a credit of 60.
        pValCredPresumido = pValICMS - R2(pBaseICMS * aliquota / 100);
    }
}
