// Informed against calculated totals of the incoming-invoice validation: the
// three comparison routines, the checks after the first item pass and those
// after the apportionment (tax reform, relieved ICMS, discount, Simples
// Nacional credit).
#include "server/ValidacaoNotaEntrada.h"

#include "platform/rtl/Conversions.h"
#include "server/ArredondamentoFiscal.h"
#include "server/udmGeralServer.h"

#include <cmath>

namespace {

const QString kMoeda = QStringLiteral("###,##0.00");
const QString kMoedaTotal = QStringLiteral("###,###,##0.00");
const QString kQuantidade = QStringLiteral("###,##0");

// Formats with one of the three masks above: money, larger totals, or whole quantities.
QString F(const QString &mascara, double v)
{
    return rtl::FormatFloat(mascara, v);
}

} // namespace

// Returns true whenever informed and calculated differ after R2, and leaves informed minus
// calculated in Diferenca for the caller to place on an item. Beyond dLcToleranciaEntrada, when
// Mostra is "S", it sends the blocking text if differences block, or else a notice naming which
// value prevails. Within tolerance, a non-zero difference sends only the blocking text.
bool TValidacaoNotaEntrada::ConfereDiferencaTolerancia(const QString &Campo, const QString &Mostra,
                                                       double &Diferenca, double Informado,
                                                       double Calculado)
{
    Diferenca = R2(Informado - Calculado);
    const QString informado = F(kMoeda, Informado);
    const QString calculado = F(kMoeda, Calculado);
    const QString bloqueio =
        QStringLiteral("mtWarning#$#A Diferença entre o valor informado [%1] e o valor calculado "
                       "[%2] do campo [%3] é maior que o permitido.\r\n\r\nConsolidação não será "
                       "executada!")
            .arg(informado, calculado, Campo);
    const bool bloqueia = sLcBloqueiaDiferenca == QLatin1String("S");
    // Example: with a tolerance of 0.05, informed 100.00 and calculated 99.90 differ by 0.10,
    // which is beyond. The 0.0001 margin keeps a difference equal to the tolerance within it.
    if (std::fabs(Diferenca) - dLcToleranciaEntrada > 0.0001) {
        if (Mostra == QLatin1String("S")) {
            if (bloqueia)
                Envia(bloqueio);
            else
                Envia(QStringLiteral("mtWarning#$#A Diferença entre o valor informado [%1] e o "
                                     "valor calculado [%2] do campo [%3] é maior que o "
                                     "permitido.\r\nSerá considerado o valor [%4], conforme "
                                     "parâmetro [Tratar diferenças de valores na entrada de "
                                     "peças pelo valor:] em Peças - Parâmetros, aba [Compras].")
                          .arg(informado, calculado, Campo,
                               sLcTratarDiferencaPor == QLatin1String("I")
                                   ? QStringLiteral("Informado")
                                   : QStringLiteral("Calculado")));
        }
        return true;
    }
    if (Diferenca != 0) {
        if (bloqueia)
            Envia(bloqueio);
        return true;
    }
    Diferenca = 0;
    return false;
}

// The second argument is ignored. The only effect is a warning beyond tolerance. Diferenca always
// comes back 0, so a caller that adjusts by it moves nothing.
bool TValidacaoNotaEntrada::ConfereDiferencaSoma(const QString &Campo, const QString &,
                                                 double &Diferenca, double Informado,
                                                 double Somado)
{
    Diferenca = R2(Informado - Somado);
    bool avisou = false;
    if (std::fabs(Diferenca) - dLcToleranciaEntrada > 0.0001) {
        Envia(QStringLiteral("mtWarning#$#Existe Diferença entre o valor informado [%1] e o valor "
                             "somado [%2] do campo [%3]. Será considerado o valor da soma dos "
                             "itens!")
                  .arg(F(kMoeda, Informado), F(kMoeda, Somado), Campo));
        avisou = true;
    }
    // The items' sum prevails: nothing is placed on an item.
    Diferenca = 0;
    return avisou;
}

bool TValidacaoNotaEntrada::ConfereValorNegativo(const QString &Campo, double Diferenca,
                                                 double Valor)
{
    // Written as !(Valor < 0), so a NaN is not reported as negative.
    if (!(Valor < 0))
        return false;
    Envia(QStringLiteral("mtWarning#$#O Valor da diferença [%1] ajustado no campo [%2], deixou o "
                         "mesmo negativo [%3].\r\nConsolidação não será executada!")
              .arg(F(kMoeda, Diferenca), Campo, F(kMoeda, Valor)));
    return true;
}

void TValidacaoNotaEntrada::ConfereTotaisPrimeiraPassagem()
{
    // When printing, the calculated IPI and merchandise totals are written to the header and
    // adopted. Otherwise, with adjustments on, a gap over 0.009 (a cent or more) goes to Recusa.
    if (Args.ImprimeNota) {
        TClientDataSet *cdsNota = Modulo.cdsNota;
        cdsNota->Edit();
        cdsNota->FieldByName(QStringLiteral("TOT_IPI"))->SetAsFloat(dLcTotIPICalc);
        cdsNota->FieldByName(QStringLiteral("TOT_MERCADORIA"))->SetAsFloat(dLcTotMercadoriaCalc);
        Grava(cdsNota);
        dLcTotIPI = dLcTotIPICalc;
        dLcTotMercadoria = dLcTotMercadoriaCalc;
    } else if (Args.PAjustarDiferencas) {
        if (std::fabs(dLcTotMercadoriaCalc - dLcTotMercadoria) > 0.009)
            Recusa(QStringLiteral("mtError#$#Atenção! Total de Mercadorias Informado: [%1].\r\n"
                                  "Total de Mercadorias Calculado: [%2].\r\n"
                                  "Consolidação não será executada!")
                       .arg(F(kMoedaTotal, dLcTotMercadoria), F(kMoedaTotal, dLcTotMercadoriaCalc)));
        if (CabTexto("CALCULAR_IPI") == QLatin1String("S")
            && std::fabs(dLcTotIPICalc - dLcTotIPI) > 0.009)
            Recusa(QStringLiteral("mtError#$#Atenção! Total de IPI Informado: [%1].\r\n"
                                  "Total de IPI Calculado: [%2].\r\n"
                                  "Consolidação não será executada!")
                       .arg(F(kMoedaTotal, dLcTotIPI), F(kMoedaTotal, dLcTotIPICalc)));
    }
    if (Args.Nota_Devolvida) {
        // On a returned invoice, a zero item discount total falls back to the header's
        // VALDESCONTO. dLcValDesconto takes the result for the discount check in
        // ConfereDescontoECredito.
        if (dLcTotDescontoItens == 0)
            dLcTotDescontoItens = Cab("VALDESCONTO");
        dLcValDesconto = dLcTotDescontoItens;
    }
    const double informadas = Cab("TOT_QUANTIDADES");
    // The quantity check runs only with adjustments on, no printing, and an informed total above
    // 0.01.
    if (Args.PAjustarDiferencas && informadas > 0.01 && !Args.ImprimeNota
        && A2(dLcTotQuantidade) != A2(informadas))
        Recusa(QStringLiteral("mtError#$#Foram informadas [%1] quantidades e totalizadas [%2]!\r\n"
                              "Consolidação não será executada!")
                   .arg(F(kQuantidade, informadas), F(kQuantidade, dLcTotQuantidade)));
}

void TValidacaoNotaEntrada::ConfereReformaTributaria()
{
    struct Campo
    {
        const char *coluna;
        const char *rotulo;
    };
    // In the order of dLcTotReforma.
    static const Campo campos[19] = {
        {"VAL_TRIBIBSUF_REG", "Valor de tributação IBS estadual regular"},
        {"VAL_TRIBIBSMUN_REG", "Valor de tributação IBS municipal regular"},
        {"VAL_TRIBCBS_REG", "Valor de tributação CBS regular"},
        {"VAL_TRIBIBSUF_GOV", "Valor de tributação IBS estadual governamental"},
        {"VAL_TRIBIBSMUN_GOV", "Valor de tributação IBS municipal governamental"},
        {"VAL_TRIBCBS_GOV", "Valor de tributação CBS governamental"},
        {"VAL_IBS", "Valor do IBS"},
        {"VAL_VNFTOT_REF_TRIB", "Valor VNFTOT "},
        {"VDIFCBS", "Valor de diferimento do CBS"},
        {"VDIFIBSUF", "Valor de diferimento do IBS Estadual"},
        {"VDIFIBSMUN", "Valor de diferimento do IBS Municipal"},
        {"BASE_CBSIBS", "Valor da base do CBS / IBS"},
        {"VAL_IBS_MUNICIPAL", "Valor da Valor do IBS Municipal"},
        {"VAL_IBS_ESTADUAL", "Valor da Valor do IBS Estadual"},
        {"VAL_CBS", "Valor da Valor do CBS"},
        {"VAL_IBS_ISENTO", "Valor da Valor do IBS Isento"},
        {"VAL_CBS_ISENTO", "Valor da Valor do CBS Isento"},
        {"BASE_IS", "Valor da base do IS"},
        {"VAL_IS", "Valor do IS"},
    };
    // The bound must match the 19 entries of campos and of dLcTotReforma, which are paired by
    // position. Only positive informed fields are checked, and ConfereDiferencaSoma only warns.
    for (int i = 0; i < 19; ++i) {
        const double informado = Cab(campos[i].coluna);
        if (informado > 0)
            ConfereDiferencaSoma(QString::fromUtf8(campos[i].rotulo), QStringLiteral("S"),
                                 dPvDiferenca, informado, dLcTotReforma[i]);
    }
}

void TValidacaoNotaEntrada::ConfereDescontoECredito()
{
    // Relieved ICMS granted as discount: what the items miss goes to the
    // item of the largest share.
    const double desonerado = Cab("VAL_ICMS_COMO_DESCONTO");
    if (desonerado > 0) {
        double soma = 0;
        for (const RItemLista &r : Itens)
            soma += r.Vlr_ICMS_Desonerado;
        // Only a shortfall is topped up: a header of 100.00 against items summing to 99.50 adds
        // 0.50 to the item at iLcItemMaiorPct. Items summing above the header stay as they are.
        if (desonerado - soma > 0.001)
            Itens[size_t(iLcItemMaiorPct)].Vlr_ICMS_Desonerado += R2(desonerado - soma);
    }

    const bool bloqueia = sLcBloqueiaDiferenca == QLatin1String("S");
    const bool informadoPrevalece = sLcTratarDiferencaPor == QLatin1String("I");
    if (ConfereDiferencaTolerancia(QStringLiteral("Valor do Desconto"), QStringLiteral("S"),
                                   dPvDiferenca, dLcValDesconto, dLcTotDesconto)) {
        // Recusa gets an empty text because ConfereDiferencaTolerancia has already sent the
        // blocking message.
        if (bloqueia)
            Recusa(QString());
        // Example: informed 50.00 against calculated 49.98 gives 0.02, which goes in as 2 on
        // Vlr_Desc of the item at iLcItemMaiorDesconto. That item is then checked, divided by 100,
        // for going negative; dLcTotDesconto is left as it was.
        if (informadoPrevalece || Args.Tipo_Desconto == 1) {
            RItemLista &r = Itens[size_t(iLcItemMaiorDesconto)];
            r.Vlr_Desc += dPvDiferenca * 100;
            if (ConfereValorNegativo(QStringLiteral("Valor do Desconto"), dPvDiferenca,
                                     r.Vlr_Desc / 100))
                Recusa(QString());
        }
    }

    const QString simples = QStringLiteral("Diferença Simples Nacional");
    if (ConfereDiferencaTolerancia(simples, QStringLiteral("S"), dPvDiferenca,
                                   Cab("VAL_CREDITO_ICMS_SIMPLES_NAC"), dLcTotCreditoSimples)) {
        if (bloqueia)
            Recusa(QString());
        // The Simples credit is adjusted only when the informed value prevails. Unlike the
        // discount, the difference is added unscaled, and the run total moves with it.
        if (informadoPrevalece) {
            RItemLista &r = Itens[size_t(iLcItemMaiorCreditoSimples)];
            r.Val_Credito_ICMS_Simples_Nac += dPvDiferenca;
            dLcTotCreditoSimples += dPvDiferenca;
            if (ConfereValorNegativo(simples, dPvDiferenca, r.Val_Credito_ICMS_Simples_Nac))
                Recusa(QString());
        }
    }
}
