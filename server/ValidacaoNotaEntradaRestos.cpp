// Remainders of the incoming-invoice validation's write-back: each
// invoice-level value spread over the items by share is rounded per item, so
// the items can miss the header by a few cents; the difference goes to the
// first row that may take it. An import declaration with PIS/COFINS by
// addition and NCM is instead compared with what the items computed
// (cdsValorPorNCM), the user confirms larger differences, and they go to the
// item of largest value of the addition and NCM. Runs after the write-back
// pass (ValidacaoNotaEntradaGravacaoItens.cpp), whose running sums it reads.
#include "server/ValidacaoNotaEntrada.h"

#include "platform/data/DBClient.h"
#include "platform/rtl/Conversions.h"
#include "server/ArredondamentoFiscal.h"
#include "server/udmGeralServer.h"

#include <array>
#include <cmath>

namespace {

// A packet without the value columns carries no values.
double ValorDI(TClientDataSet &NCMsDaDI, const char *nome)
{
    TField *f = NCMsDaDI.FindField(QString::fromLatin1(nome));
    return f ? f->AsFloat() : 0;
}

QString ValorFormatado(double v)
{
    return rtl::FormatFloat(QStringLiteral("###,##0.00"), v);
}

// The NCM as the confirmation shows it: the declaration's whole text read as
// a number and written back (leading zeros dropped), then its first eight
// characters.
QString NCMMostrado(const QString &ncm)
{
    bool ok = false;
    const qlonglong n = ncm.toLongLong(&ok);
    return (ok ? QString::number(n) : ncm).left(8);
}

// One remainder and where it may go.
struct TResto
{
    double valor;
    const char *campo;
    enum { Sempre, Positivo, NaoZero } condicao;
    double custo;  // sign of its effect on VAL_CUSTO_MEDIO (0: none)
};

// One declaration difference, the row field it goes to, and whether it
// also lowers the row's cost.
struct TDiferencaDI
{
    double dif;
    const char *campo;
    bool custo;
};

// Adds the differences to the row of the item of largest value of the
// addition and NCM, each where the row's field is not zero. When that item
// is not among the invoice's rows the differences stay unplaced.
void ColocaDiferencasDI(TValidacaoNotaEntrada &v, int ItemMaior, const std::array<TDiferencaDI, 4> &difs)
{
    v.ReabreItens();
    TClientDataSet *cdsItens = v.Modulo.cdsItens;
    cdsItens->First();
    while (!cdsItens->Eof() && int(v.Item("ITEM_ESTOQUE")) != ItemMaior)
        cdsItens->Next();
    if (cdsItens->Eof())
        return;
    for (const TDiferencaDI &d : difs) {
        if (d.dif == 0 || v.Item(d.campo) == 0)
            continue;
        cdsItens->Edit();
        cdsItens->FieldByName(QString::fromLatin1(d.campo))->SetAsFloat(v.Item(d.campo) + d.dif);
        if (d.custo)
            cdsItens->FieldByName(QStringLiteral("VAL_CUSTO_MEDIO"))
                ->SetAsFloat(v.Item("VAL_CUSTO_MEDIO") - d.dif);
        v.Grava(cdsItens);
    }
}

} // namespace

bool TValidacaoNotaEntrada::ExistemValoresPisCofinsDI(TClientDataSet &NCMsDaDI)
{
    double soma = 0;
    for (NCMsDaDI.First(); !NCMsDaDI.Eof(); NCMsDaDI.Next())
        soma += ValorDI(NCMsDaDI, "VAL_BASE_PIS_COFINS") + ValorDI(NCMsDaDI, "VAL_PIS")
                + ValorDI(NCMsDaDI, "VAL_COFINS");
    return std::fabs(soma) >= 0.001;
}

void TValidacaoNotaEntrada::ConfereValoresPisCofinsDI(TClientDataSet &ValorPorNCM,
                                                      TClientDataSet &NCMsDaDI, bool &Aceito,
                                                      double Tolerancia)
{
    Aceito = true;
    auto resumo = [&ValorPorNCM](const char *nome) {
        return ValorPorNCM.FieldByName(QString::fromLatin1(nome))->AsFloat();
    };
    for (NCMsDaDI.First(); !NCMsDaDI.Eof(); NCMsDaDI.Next()) {
        const int adicao = NCMsDaDI.FieldByName(QStringLiteral("NUMERO_ADICAO"))->AsInteger();
        const QString ncm =
            NCMsDaDI.FieldByName(QStringLiteral("POSICAO_FISCAL"))->AsString().trimmed().left(8);
        // Each declaration row has only its own differences: one that its
        // item could not take is neither asked about again nor placed under
        // another addition, and a row without its summary has none.
        if (!ValorPorNCM.FindKey({adicao, ncm}))
            continue;
        const double baseDI = ValorDI(NCMsDaDI, "VAL_BASE_PIS_COFINS");
        const double pisDI = ValorDI(NCMsDaDI, "VAL_PIS");
        const double cofinsDI = ValorDI(NCMsDaDI, "VAL_COFINS");
        const double difBasePis = baseDI <= 0 ? 0 : R2(baseDI - resumo("BASE_PIS_COFINS_CALC"));
        const double difBaseCofins = difBasePis;
        const double difPis = pisDI <= 0 ? 0 : R2(pisDI - resumo("VAL_PIS"));
        const double difCofins = cofinsDI <= 0 ? 0 : R2(cofinsDI - resumo("VAL_COFINS"));

        if (std::fabs(difBasePis) > Tolerancia || std::fabs(difPis) > Tolerancia
            || std::fabs(difCofins) > Tolerancia) {
            const QString ncmMostrado =
                NCMMostrado(NCMsDaDI.FieldByName(QStringLiteral("POSICAO_FISCAL"))->AsString().trimmed());
            const QString texto =
                QStringLiteral(
                    "Valores de Base e/ou Valor do PIS/COFINS informados desta Adição [%1] e deste "
                    "NCM [%2] \r\nBase PIS/COFINS [%3]: \r\nValor PIS [%4]: \r\nValor COFINS [%5]: "
                    "\r\nDiferem dos valores de Base e/ou Valor do PIS/COFINS calculados: \r\nBase "
                    "PIS/COFINS [%6]: \r\nValor PIS [%7]: \r\nValor COFINS [%8]: \r\n Aceitar o "
                    "valor informado? ")
                    .arg(QString::number(adicao), ncmMostrado, ValorFormatado(baseDI), ValorFormatado(pisDI),
                         ValorFormatado(cofinsDI), ValorFormatado(resumo("BASE_PIS_COFINS_CALC")),
                         ValorFormatado(resumo("VAL_PIS")), ValorFormatado(resumo("VAL_COFINS")));
            if (!Envia(QStringLiteral("mtConfirmation#$#") + texto)) {
                Aceito = false;
                return;
            }
        }
        if (difBasePis == 0 && difBaseCofins == 0 && difPis == 0 && difCofins == 0)
            continue;

        ColocaDiferencasDI(*this, int(resumo("ITEM_ESTOQUE_MAIOR_VLR")),
                           {{{difBasePis, "BASE_PIS", false},
                             {difPis, "VAL_PIS", true},
                             {difBaseCofins, "BASE_COFINS", false},
                             {difCofins, "VAL_COFINS", true}}});
    }
}

void TValidacaoNotaEntrada::AjustaRestosCabecalho()
{
    const bool importacao = CabTexto("NOTA_PRODUTO_IMPORTADO") == QLatin1String("S");
    // A spread that gave the rows nothing leaves nothing to place.
    auto resto = [](double cabecalho, double soma) { return soma > 0 ? R2(cabecalho - soma) : 0.0; };

    double basePis = 0, pis = 0, baseCofins = 0, cofins = 0;
    TClientDataSet *valorPorNCM = Modulo.cdsValorPorNCM;
    if (valorPorNCM && valorPorNCM->Active() && !valorPorNCM->IsEmpty() && TemDI()
        && ExistemValoresPisCofinsDI(*cdsNCMsDaDI)) {
        bool aceito = true;
        ConfereValoresPisCofinsDI(*valorPorNCM, *cdsNCMsDaDI, aceito, dLcToleranciaEntrada);
        // The user refused a difference: the confirmation was the message.
        if (!aceito)
            Recusa(QString());
    } else {
        basePis = resto(Cab("VAL_BASE_PIS"), dLcTotBasePisGravado);
        pis = resto(Cab("VAL_PIS"), dLcTotPisGravado);
        baseCofins = resto(Cab("VAL_BASE_COFINS"), dLcTotBaseCofinsGravado);
        cofins = resto(Cab("VAL_COFINS"), dLcTotCofinsGravado);
    }

    const double custoNacional = importacao ? 0 : 1;
    TResto restos[] = {
        {resto(Cab("VAL_CREDITO_ICMS_SIMPLES_NAC"), dLcTotCreditoSimplesGravado),
         "VAL_CREDITO_ICMS_SIMPLES_NAC", TResto::NaoZero, -1},
        {resto(Cab("VAL_DESP_ADUANEIRA"), dLcTotDespAduaneira), "VAL_DESP_ADUANEIRA",
         TResto::Sempre, custoNacional},
        {resto(Cab("VAL_SERVICO_COMANDER"), dLcTotServicoComander), "VAL_SERVICO_COMANDER",
         TResto::Sempre, 1},
        {resto(Cab("VAL_AFRMM"), dLcTotAFRMM), "VAL_AFRMM", TResto::Sempre, 1},
        {resto(Cab("IMPOSTO_IMPORTACAO"), dLcTotImpostoImportacao), "IMPOSTO_IMPORTACAO",
         TResto::Sempre, 0},
        {Cab("TOT_SUFRAMA") > 0 ? resto(Cab("TOT_SUFRAMA"), dLcTotSuframa) : 0, "VAL_SUFRAMA",
         TResto::Sempre, 0},
        {resto(Cab("BASE_ICMS_AUX_OUTROS"), dLcTotBaseICMSOutrosInf), "BASE_ICMS_AUX_OUTROS",
         TResto::Positivo, 0},
        {resto(Cab("VALOR_ICMS_AUX_OUTROS"), dLcTotICMSOutrosInf), "VALOR_ICMS_AUX_OUTROS",
         TResto::Positivo, 0},
        {resto(Cab("VAL_BASE_ICMS"), dLcTotBaseICMSInf), "BASE_ICMS", TResto::Sempre, 0},
        {resto(Cab("VAL_ICMS"), dLcTotICMSInf), "VAL_ICMS", TResto::Sempre, 0},
        {basePis, "BASE_PIS", TResto::NaoZero, 0},
        {pis, "VAL_PIS", TResto::NaoZero, -custoNacional},
        {baseCofins, "BASE_COFINS", TResto::NaoZero, 0},
        {cofins, "VAL_COFINS", TResto::NaoZero, -custoNacional},
    };
    // The IPI base of the IPI items, unrounded.
    double baseIPI = Cab("VAL_BASE_IPI") != 0 ? Cab("VAL_BASE_IPI") - dLcTotBaseIPIItensIPI : 0;

    bool algum = false;
    for (const TResto &r : restos)
        algum = algum || r.valor != 0;
    TClientDataSet *cdsItens = Modulo.cdsItens;
    if (algum) {
        ReabreItens();
        for (cdsItens->First(); !cdsItens->Eof(); cdsItens->Next()) {
            for (TResto &r : restos) {
                if (r.valor == 0)
                    continue;
                const double atual = Item(r.campo);
                if ((r.condicao == TResto::Positivo && !(atual > 0))
                    || (r.condicao == TResto::NaoZero && atual == 0))
                    continue;
                cdsItens->Edit();
                cdsItens->FieldByName(QString::fromLatin1(r.campo))->SetAsFloat(atual + r.valor);
                if (r.custo != 0)
                    cdsItens->FieldByName(QStringLiteral("VAL_CUSTO_MEDIO"))
                        ->SetAsFloat(Item("VAL_CUSTO_MEDIO") + r.custo * r.valor);
                Grava(cdsItens);
                r.valor = 0;
            }
        }
    }

    if (baseIPI == 0)
        return;
    ReabreItens();
    for (cdsItens->First(); !cdsItens->Eof(); cdsItens->Next())
        if (Item("VAL_IPI") != 0 && Item("VAL_BASE_IPI") > baseIPI) {
            cdsItens->Edit();
            cdsItens->FieldByName(QStringLiteral("VAL_BASE_IPI"))->SetAsFloat(Item("VAL_BASE_IPI") + baseIPI);
            Grava(cdsItens);
            break;
        }
}
