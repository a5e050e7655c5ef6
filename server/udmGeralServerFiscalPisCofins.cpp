// PIS/COFINS and ISSQN rules of the general server module, and the
// tax-burden increase of the fiscal reference.
#include "server/ArredondamentoFiscal.h"
#include "server/udmGeralServer.h"
#include "server/udmGeralServerFiscalApoio.h"

#include "platform/data/DBClient.h"
#include "platform/rtl/Strings.h"

using namespace fiscal;

namespace {

// Delivery state and category of a client; false when the client is unknown.
bool LeEntregaCliente(TSQLDataSet *sds, int Cliente, QString &UFEntrega, int &Categoria)
{
    // A null category is read as 0, so such clients match reference rows of category 0.
    TConsultaAberta c(sds, QStringLiteral("select UF_ENTREGA, coalesce(CATEGORIA, 0) as CATEGORIA "
                                          "from FAT_CLIENTE where CLIENTE = ")
                               + QString::number(Cliente));
    // An unknown client returns false and leaves both outputs as they came.
    if (c.Vazia())
        return false;
    UFEntrega = c.Texto("UF_ENTREGA");
    Categoria = c.Campo("CATEGORIA")->AsInteger();
    return true;
}

} // namespace

void TdmGeralServer::RetornaPctPisPctCofins(int Empresa, int Revenda, const QString &UF,
                                            const QString &TipoTransacao, int Cliente,
                                            int Tributacao, const QString &TipoItem,
                                            const QString &UFForaMunicipio, const QString &NCM,
                                            double &PctPISRefNCM, double &PctCOFINSRefNCM,
                                            double &PBasePISNCM, double &PBaseCOFINSNCM)
{
    QString estado;
    int categoria = 0;
    // An unknown client returns at once with the four outputs as the caller passed them; they are
    // set only after the query below runs.
    if (!LeEntregaCliente(sdsConsulta, Cliente, estado, categoria))
        return;
    // The state is UFForaMunicipio when given, else the client's delivery state, else UF.
    if (estado.isEmpty())
        estado = UF;
    if (!UFForaMunicipio.isEmpty())
        estado = UFForaMunicipio;
    // Service items ("S"), a missing NCM or no state at all also leave the outputs untouched.
    if (estado.isEmpty() || NCM.isEmpty() || TipoItem == QLatin1String("S"))
        return;

    // The NCM goes in unquoted through DigitosSQL, which throws on any text that is not all
    // digits. The row must match the category and the original tax code exactly.
    TConsultaAberta c(sdsConsulta,
                      rtl::Preenche(QStringLiteral("select PCT_PIS, PCT_COFINS, PCT_BASE_PIS, PCT_BASE_COFINS, "
                                                   "CODFISCAL_OPERACAO from FAT_REF_NCM_COD_TRIB where EMPRESA = %1 "
                                                   "and REVENDA = %2 and %3 between NCM_INICIAL and NCM_FINAL "
                                                   "and TIPO_TRANSACAO = "),
                                    Empresa, Revenda, DigitosSQL(NCM))
                          + rtl::QuotedStr(TipoTransacao) + QStringLiteral(" and UF = ")
                          + rtl::QuotedStr(estado)
                          + rtl::Preenche(QStringLiteral(" and CATEGORIA = %1 and COD_TRIBUTACAO_ORI = %2"),
                                          categoria, Tributacao));
    // A query that finds nothing zeroes all four outputs.
    const bool achou = !c.Vazia();
    PctPISRefNCM = achou ? c.Valor("PCT_PIS") : 0;
    PctCOFINSRefNCM = achou ? c.Valor("PCT_COFINS") : 0;
    PBasePISNCM = achou ? c.Valor("PCT_BASE_PIS") : 0;
    PBaseCOFINSNCM = achou ? c.Valor("PCT_BASE_COFINS") : 0;
}

void TdmGeralServer::RetornaPctRetencaoPisCofins(const QString &PPosicaoFiscal,
                                                 double &PPctRetencaoPis,
                                                 double &PPctRetencaoCofins)
{
    // Zeroed first, so an unknown classification gives 0 for both; a position with anything but
    // digits throws before the query.
    PPctRetencaoPis = 0;
    PPctRetencaoCofins = 0;
    TConsultaAberta c(sdsConsulta,
                      QStringLiteral("select PCT_RETENCAO_PIS, PCT_RETENCAO_COFINS "
                                     "from PEC_CLASS_FISCAL where CLASSIFICACAO = ")
                          + DigitosSQL(PPosicaoFiscal));
    if (c.Vazia())
        return;
    PPctRetencaoPis = c.Valor("PCT_RETENCAO_PIS");
    PPctRetencaoCofins = c.Valor("PCT_RETENCAO_COFINS");
}

double TdmGeralServer::ArredondamentoISSQN(const QString &PArredondaISSQN, double PBaseISSQN,
                                           double PAliquotaISSQN)
{
    // 1234.56 at 2 % gives 24.6912 before adjustment. "S" and "C" each pick their own rounding,
    // and any other flag, empty included, picks C2.
    const double x = PBaseISSQN * PAliquotaISSQN / 100;
    if (PArredondaISSQN == QLatin1String("S"))
        return R2(x);
    if (PArredondaISSQN == QLatin1String("C"))
        return ArredondaMeioParaPar(2, x, 0.00001);
    return C2(x);
}

// Returns the largest increase among the matching rows. The client's delivery state wins over PUF,
// and an unknown client gives 0.
double TdmGeralServer::RetornaPctAcrescCargaTributaria(int PEmpresa, int PRevenda, int PCliente,
                                                       int PCodTributacao,
                                                       const QString &PTipoTransacao,
                                                       const QString &PUF)
{
    QString estado;
    int categoria = 0;
    if (!LeEntregaCliente(sdsConsulta, PCliente, estado, categoria))
        return 0;
    if (estado.isEmpty())
        estado = PUF;
    TConsultaAberta c(sdsConsulta,
                      rtl::Preenche(QStringLiteral("select max(PCT_ACRES_CARGATRIB) as PCT from FAT_REF_CODIGO_FISCAL "
                                                   "where EMPRESA = %1 and REVENDA = %2 and CATEGORIA = %3 "
                                                   "and CODIGO_TRIBUTACAO = %4 and TIPO_TRANSACAO = "),
                                    PEmpresa, PRevenda, categoria, PCodTributacao)
                          + rtl::QuotedStr(PTipoTransacao) + QStringLiteral(" and UF = ")
                          + rtl::QuotedStr(estado));
    return c.Vazia() ? 0 : c.Valor("PCT");
}

// ---------------------------------------------------------------------------
// Apportionment of the PIS/COFINS substitution totals
// ---------------------------------------------------------------------------
namespace {

// One substitution total spread over the items: its base or value column,
// the total, what the items received and the residue left for the second pass.
struct TRateio
{
    const char *Coluna;
    double Total;
    // Sum of the shares written in the first pass.
    double Soma = 0;
    // What the shares missed of the total, placed in the second pass.
    double Residuo = 0;
};

} // namespace

// Spreads the four substitution totals over the items of the invoice at cdsNota's current row, in
// proportion to each item's value. It then puts whatever the rounded shares missed on one item per
// tax.
void TdmGeralServer::RateioPisCofinsST(double, const QString &, const QString &, int,
                                       double PTotalMercadoria, double PBasePisST,
                                       double PValorPisST, double PBaseCofinsST,
                                       double PValorCofinsST)
{
    // Each item's share is its value over the merchandise total: without a
    // total there is nothing to share by, and no item may be left half done.
    if (PTotalMercadoria <= 0
        && (PBasePisST > 0 || PValorPisST > 0 || PBaseCofinsST > 0 || PValorCofinsST > 0))
        throw rtl::Exception(
            QStringLiteral("Total de mercadorias zerado: rateio do PIS/COFINS ST não efetuado."));

    // The item query is filtered by the keys of the invoice at cdsNota's current row, so cdsNota
    // must already sit on that invoice.
    cdsItens->Close();
    cdsItens->ParamByName(QStringLiteral("Empresa")).SetAsInteger(EmpresaSessao());
    cdsItens->ParamByName(QStringLiteral("Revenda")).SetAsInteger(RevendaSessao());
    cdsItens->ParamByName(QStringLiteral("NumeroNota"))
        .SetAsFloat(cdsNota->FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL"))->AsFloat());
    cdsItens->ParamByName(QStringLiteral("SerieNota"))
        .SetAsString(cdsNota->FieldByName(QStringLiteral("SERIE_NOTA_FISCAL"))->AsString());
    cdsItens->ParamByName(QStringLiteral("TipoTransacao"))
        .SetAsString(cdsNota->FieldByName(QStringLiteral("TIPO_TRANSACAO"))->AsString());
    cdsItens->ParamByName(QStringLiteral("Contador"))
        .SetAsInteger(cdsNota->FieldByName(QStringLiteral("CONTADOR"))->AsInteger());
    cdsItens->Open();

    TRateio basePis{"VAL_BASE_PIS_ST", PBasePisST};
    TRateio valorPis{"VAL_PIS_SUBTRIBUTARIA", PValorPisST};
    TRateio baseCofins{"VAL_BASE_COFINS_ST", PBaseCofinsST};
    TRateio valorCofins{"VAL_COFINS_SUBST_TRIBUTARIA", PValorCofinsST};
    auto campo = [this](const char *nome) {
        return cdsItens->FieldByName(QString::fromLatin1(nome));
    };
    auto reparte = [&](TRateio &r) {
        // Share = total × item value / merchandise total. A PIS total of 10 over three items of a
        // third each gives 3.333… per item before E2, and whatever the three rounded shares miss
        // of 10 becomes the residue. A zero total writes 0.
        const double v = r.Total > 0 ? E2(r.Total * campo("VAL_TOTAL_NOTA_ITEM")->AsFloat()
                                          / PTotalMercadoria)
                                     : 0;
        campo(r.Coluna)->SetAsFloat(v);
        r.Soma += v;
    };

    cdsItens->First();
    while (!cdsItens->Eof()) {
        cdsItens->Edit();
        // PIS columns are written only on items with a PIS base, and COFINS columns only on items
        // with a COFINS base; other items keep what they had.
        if (campo("BASE_PIS")->AsFloat() > 0) {
            reparte(basePis);
            reparte(valorPis);
        }
        if (campo("BASE_COFINS")->AsFloat() > 0) {
            reparte(baseCofins);
            reparte(valorCofins);
        }
        cdsItens->Post();
        cdsItens->Next();
    }

    TRateio *todos[] = {&basePis, &valorPis, &baseCofins, &valorCofins};
    auto semResiduo = [&todos] {
        for (const TRateio *r : todos)
            if (r->Residuo != 0)
                return false;
        return true;
    };
    for (TRateio *r : todos)
        r->Residuo = r->Soma > 0 ? R2(r->Total - r->Soma) : 0;
    if (semResiduo())
        return;

    // The residues of a tax go to the first item that received its base.
    auto coloca = [&](const char *colunaBase, TRateio &base, TRateio &valor) {
        // Only an item whose ST base column got a positive share takes the residues, and the base
        // and value residues of one tax go to the same item.
        if (campo(colunaBase)->AsFloat() <= 0)
            return;
        for (TRateio *r : {&base, &valor}) {
            if (r->Residuo != 0) {
                campo(r->Coluna)->SetAsFloat(campo(r->Coluna)->AsFloat() + r->Residuo);
                r->Residuo = 0;
            }
        }
    };
    cdsItens->First();
    while (!cdsItens->Eof()) {
        cdsItens->Edit();
        coloca("VAL_BASE_PIS_ST", basePis, valorPis);
        coloca("VAL_BASE_COFINS_ST", baseCofins, valorCofins);
        cdsItens->Post();
        // Checked after Post so the item that took the last residue is saved before the walk
        // stops.
        if (semResiduo())
            break;
        cdsItens->Next();
    }
}
