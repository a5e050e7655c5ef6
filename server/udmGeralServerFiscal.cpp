// ICMS rates and ICMS calculations of the general server module, and the
// calculation routines of the incoming-invoice validation.
#include "server/ArredondamentoFiscal.h"
#include "server/udmGeralServer.h"
#include "server/udmGeralServerFiscalApoio.h"

#include "platform/rtl/Strings.h"

#include <cmath>

using namespace fiscal;

// Only the exact text "S" picks R2; any other text, empty included, picks T2.
double TdmGeralServer::ArredondaUmValor(const QString &PTipoArredondamento, double PValor)
{
    return PTipoArredondamento == QLatin1String("S") ? R2(PValor) : T2(PValor);
}

// ---------------------------------------------------------------------------
// Calculation routines of the incoming-invoice validation
// ---------------------------------------------------------------------------
void TdmGeralServer::CalculaBaseEValor(const QString &Arredonda, int Digitos, double &Base,
                                       double Montante, double PctBase, double Aliquota,
                                       double &Valor)
{
    // Any flag but "N" adjusts with ArredondaValor and the digits as given, while "N" cuts with
    // CortaDecimais at the absolute digit count. The value is always taken from the already
    // adjusted base: 1000 at a 41.67 % base and 18 % gives a base of 416.70 and a value of 75.006
    // before its own adjustment.
    if (Arredonda != QLatin1String("N")) {
        Base = ArredondaValor(Digitos, Montante * PctBase / 100);
        Valor = ArredondaValor(Digitos, Base * Aliquota / 100);
        return;
    }
    const int decimais = std::abs(Digitos);
    Base = CortaDecimais(decimais, Montante * PctBase / 100);
    Valor = CortaDecimais(decimais, Base * Aliquota / 100);
}

// Montante 1000 at a 50 % base with an addend of 20 and a rate of 12: the base is 500, the taxed
// amount 520 and the tax 62.40, before adjustment.
double TdmGeralServer::CalculaValorImposto(int Digitos, double PctBase, double Acrescimo,
                                           double Aliquota, double Montante)
{
    // The base is rounded before the addend (the item's IPI) joins it; the
    // tax is rounded halves up, then to even.
    const double t = E2(PctBase / 100 * Montante, Digitos) + Acrescimo;
    const double v = ArredondaValor(-Digitos, Aliquota / 100 * t);
    return E2(v, Digitos);
}

// Grosses a value up so that the tax is included in it: 100 at 18 % gives 100 / 0.82, about
// 121.95, before the final adjustments. A rate of 100 or more throws before the division.
double TdmGeralServer::CalculaPorDentro(int Digitos, double Valor, double Aliquota)
{
    ExigeAliquotaAbaixoDeCem(Aliquota);
    const double t = E2(Valor, Digitos);
    const double u = t / ((100 - Aliquota) / 100);
    return E2(R2(u), Digitos);
}

double TdmGeralServer::EscolheMaiorValor(double ValorA, double ValorB)
{
    // The calculated value (first) wins only when it is more than a cent
    // above the informed one.
    const double d = R2(ValorA - ValorB);
    return d > 0.01 ? ValorA : ValorB;
}

// Returns 0 when the code is unknown, when OPERACAO_FISCAL is "2" or when BASE_ICM is not
// positive. A substitution code returns its percentage negated unless EstPecas_ST is set, so a
// BASE_ICM of 70 gives -70.
double TdmGeralServer::BuscaPctBaseTributacao(int CodTributacao, bool EstPecas_ST)
{
    TConsultaAberta c(sdsConsultaLoc,
                      QStringLiteral("select BASE_ICM, SUBSTITUICAO, OPERACAO_FISCAL "
                                     "from GER_CODIGO_TRIBUTACAO where EMPRESA = ")
                          + QString::number(EmpresaSessao())
                          + QStringLiteral(" and CODIGO_TRIBUTACAO = ")
                          + QString::number(CodTributacao));
    if (c.Vazia())
        return 0;
    if (c.Texto("OPERACAO_FISCAL") == QLatin1String("2"))
        return 0;
    double pct = c.Valor("BASE_ICM");
    if (pct <= 0.000001)
        return 0;
    if (c.Texto("SUBSTITUICAO") == QLatin1String("S") && !EstPecas_ST)
        pct = -pct;
    return pct;
}

// ---------------------------------------------------------------------------
// ICMS rates
// ---------------------------------------------------------------------------
QString TdmGeralServer::RetornaAliqICMSEstadual(const QString &PUF, int POrigem)
{
    TConsultaAberta c(sdsConsulta,
                      QStringLiteral("select PCT_ICMS_ESTADUAL, PCT_ICMS_ITEM_NACIONAL, "
                                     "PCT_ICMS_ITEM_IMPORTADA from GER_ESTADO where UF = ")
                          + rtl::QuotedStr(PUF));
    // An unknown state yields the fixed text "0,00" without going through the formatting below.
    if (c.Vazia())
        return QStringLiteral("0,00");
    // The interstate rate of the origin, the state's own rate when it is null.
    auto interestadual = [&c](const char *coluna) {
        return c.Campo(coluna)->IsNull() ? c.Valor("PCT_ICMS_ESTADUAL") : c.Valor(coluna);
    };
    double aliquota = 0;
    // A non-zero origin uses the imported-item rate whatever the state. A national item in the
    // session dealership's own state uses the state's rate, and in any other state the national
    // interstate rate.
    if (POrigem != 0)
        aliquota = interestadual("PCT_ICMS_ITEM_IMPORTADA");
    else if (PUF == UFRevendaSessao())
        aliquota = c.Valor("PCT_ICMS_ESTADUAL");
    else
        aliquota = interestadual("PCT_ICMS_ITEM_NACIONAL");
    // The rate goes back as text with two decimals and grouped thousands, not as a number.
    return rtl::FormatFloat(QStringLiteral("###,###,##0.00"), aliquota);
}

double TdmGeralServer::BuscaAliquotaICMS(int PCfop, int pEmpresa, int pRevenda)
{
    // -1 for either key stands for the session's company or dealership.
    const int empresa = pEmpresa == -1 ? EmpresaSessao() : pEmpresa;
    const int revenda = pRevenda == -1 ? RevendaSessao() : pRevenda;
    TConsultaAberta c(sdsConsulta,
                      rtl::Preenche(QStringLiteral("select ALIQUOTA_ICMS from FAT_CODFISCAL_OPERACAO "
                                                   "where EMPRESA = %1 and REVENDA = %2 and CODFISCAL_OPERACAO = %3"),
                                    empresa, revenda, PCfop));
    return c.Vazia() ? 0 : c.Valor("ALIQUOTA_ICMS");
}

void TdmGeralServer::BuscaAliquotaICMSDiferimento(int PCfop, int PEmpresa, int PRevenda,
                                                  double &PAliqICMS, double &PAliqDiferimento)
{
    // Zeroed first so an unknown CFOP leaves both outputs at 0; the deferral rate is read only
    // when CALC_ICMS_DIFER_NT201305 is "S".
    PAliqICMS = 0;
    PAliqDiferimento = 0;
    TConsultaAberta c(sdsConsulta,
                      rtl::Preenche(QStringLiteral("select ALIQUOTA_ICMS, CALC_ICMS_DIFER_NT201305, "
                                                   "ALIQ_DIFERIMENTO_ICMS from FAT_CODFISCAL_OPERACAO "
                                                   "where EMPRESA = %1 and REVENDA = %2 and CODFISCAL_OPERACAO = %3"),
                                    PEmpresa, PRevenda, PCfop));
    if (c.Vazia())
        return;
    PAliqICMS = c.Valor("ALIQUOTA_ICMS");
    if (c.Texto("CALC_ICMS_DIFER_NT201305") == QLatin1String("S"))
        PAliqDiferimento = c.Valor("ALIQ_DIFERIMENTO_ICMS");
}

double TdmGeralServer::BuscaAliquotaFCPSTARecolher(int pEmpresa, int pRevenda, int PCFOP,
                                                   const QString &PUFFornecedor)
{
    TConsultaAberta c(sdsConsulta,
                      rtl::Preenche(QStringLiteral("select ALIQ_FCP_ST from FAT_CFOP_UF where EMPRESA = %1 "
                                                   "and REVENDA = %2 and CODFISCAL_OPERACAO = %3 and UF = "),
                                    pEmpresa, pRevenda, PCFOP)
                          + rtl::QuotedStr(PUFFornecedor));
    // Gives 0 when the CFOP has no row for the supplier's state.
    return c.Vazia() ? 0 : c.Valor("ALIQ_FCP_ST");
}

// ---------------------------------------------------------------------------
// ICMS split of an item and difference of rate
// ---------------------------------------------------------------------------
double TdmGeralServer::CalculaICMSFSEE(const QString &PArredonda, const QString &PBCReduz,
                                       double PValor, double PAliq_ICMS, int PCodtributacao,
                                       double &PValIsento, double &PValOutros, double &PValBase,
                                       double &PICMS_Reduzido, bool &PSubstituicao)
{
    // All outputs are cleared first, so an unknown tax code returns 0 with every output at 0 and
    // PSubstituicao false.
    PValIsento = 0;
    PValOutros = 0;
    PValBase = 0;
    PICMS_Reduzido = 0;
    PSubstituicao = false;
    TConsultaAberta c(sdsConsulta,
                      rtl::Preenche(QStringLiteral("select BASE_ICM, OPERACAO_FISCAL, SUBSTITUICAO, BCRED_ISEN_OUT "
                                                   "from GER_CODIGO_TRIBUTACAO where EMPRESA = %1 "
                                                   "and CODIGO_TRIBUTACAO = %2"),
                                    EmpresaSessao(), PCodtributacao));
    if (c.Vazia())
        return 0;
    // The substitution flag is reported for every operation, including those where the whole value
    // goes to exempt or other below.
    PSubstituicao = c.Texto("SUBSTITUICAO") == QLatin1String("S");
    const QString operacao = c.Texto("OPERACAO_FISCAL");
    // Any operation but "1" carries no ICMS: operation "3" puts the whole value in PValOutros, and
    // any other puts it in PValIsento.
    if (operacao != QLatin1String("1")) {
        (operacao == QLatin1String("3") ? PValOutros : PValIsento) = PValor;
        return 0;
    }
    // Only "N" truncates; any other flag, empty included, takes E2.
    const bool trunca = PArredonda == QLatin1String("N");
    const bool reduz = PBCReduz == QLatin1String("S");
    const double baseIcm = c.Valor("BASE_ICM");
    auto arredonda = [trunca](double v) { return trunca ? T2(v) : E2(v); };

    const double icms = arredonda(PValor * baseIcm / 100 * PAliq_ICMS / 100);
    // With the reduction flag and a base under 100 %, the base reported is the full value, so the
    // remainder below is 0; otherwise it is the value at BASE_ICM. For 1000 at a BASE_ICM of 60
    // and 12 %, the ICMS is 72. Without the flag the base is 600 and 400 is exempt; with it the
    // base is 1000 and the reduction is 120 less 72, or 48, before adjustment.
    PValBase = baseIcm < 100 && reduz ? PValor : arredonda(PValor * baseIcm / 100);
    if (reduz) {
        // What the reduction takes off: the ICMS of the full base less the
        // ICMS of the reduced one (both in the currency unit).
        PICMS_Reduzido = trunca ? T2(T2(PAliq_ICMS / 100 * PValBase) - icms)
                                : A2(A2(PAliq_ICMS / 100 * PValBase) - icms);
    }
    // The part of the value outside the base; it goes to others only for a reduced base marked "O"
    // in BCRED_ISEN_OUT.
    const double resto = PValor - PValBase;
    if (reduz && baseIcm < 100 && c.Texto("BCRED_ISEN_OUT") == QLatin1String("O"))
        PValOutros = resto;
    else
        PValIsento = resto;
    return icms;
}

double TdmGeralServer::CalculaDiferICMSReduzido(double PValorItem, double PAliqICMSInterItem,
                                                double PAliqICMSDiferRev, double PVlrFSEE,
                                                double PValICMSRetido, const QString &PDiferMGSP)
{
    const double inter = PAliqICMSInterItem;
    const double difer = PAliqICMSDiferRev;
    // There is no difference unless both rates and the item value are positive and the
    // dealership's rate is above the interstate one.
    if (!(inter > 0 && difer > 0 && PValorItem > 0 && difer > inter))
        return 0;
    const double base = PValorItem + PVlrFSEE;
    const double diff = difer - inter;
    // Base 1000 with 7 % interstate and 18 % internal, before rounding: the "S" rule and the
    // default rule without retained ICMS both give 110. PR grosses the base up to 1075.27 and
    // takes 11 % of it, about 118.28.
    if (PDiferMGSP == QLatin1String("S"))
        return std::fabs(R2(base * difer / 100) - R2(base * inter / 100));

    const QString uf = UFRevendaSessao();
    if (uf == QLatin1String("PR")) {
        ExigeAliquotaAbaixoDeCem(inter);
        return R2(diff / 100 * R2(base / (1 - inter / 100)));
    }
    // RS and BA take the interstate ICMS off the base, gross the rest up by the internal rate,
    // charge that rate on it and subtract the interstate ICMS. With the numbers above, 930 / 0.82
    // is about 1134.15, giving 204.15 less 70, or 134.15.
    if (uf == QLatin1String("RS") || uf == QLatin1String("BA")) {
        ExigeAliquotaAbaixoDeCem(difer);
        const double e = R2(base * inter / 100);
        return R2(difer / 100 * R2((base - e) / (1 - difer / 100)) - e);
    }
    // Same sum as RS and BA, but a negative result becomes 0.
    if (uf == QLatin1String("MG")) {
        ExigeAliquotaAbaixoDeCem(difer);
        const double e = R2(base * inter / 100);
        const double r = R2(difer / 100 * R2((base - e) / ((100 - difer) / 100))) - e;
        return r < 0 ? 0 : r;
    }
    // Other states: with retained ICMS, the difference is charged on the base less that amount,
    // and the retained ICMS is then subtracted only when it is smaller than the result.
    if (PValICMSRetido <= 0)
        return R2(base * diff / 100);
    const double r = R2((base - PValICMSRetido) * diff / 100);
    return PValICMSRetido < r ? r - PValICMSRetido : r;
}
