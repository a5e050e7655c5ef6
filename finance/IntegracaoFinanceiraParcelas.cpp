// The amounts of a term condition's installments for the receivable and
// payable writers, and the refusal of an amount too small for its
// installments; the card's are settled by the card generation
// (IntegracaoFinanceiraGeraTitulos.cpp) through the same ReparteParcelas.
#include "finance/ParcelasCondicao.h"
#include "finance/udmIntegracaoFinanceiraServer.h"

#include "finance/ApoioIntegracao.h"
#include "framework/BrevikUtilsArredondamento.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"

// Answers the administration fee withheld from a receivable amount. It is Valor * Taxa / 100,
// rounded by ArredondaValor at -2, but only when the condition's DESCONTAR_TAXA_ADMIN_PAGTO_TR is
// "S" after trimming; otherwise it is 0. For example, Valor 200 with Taxa 2.5 gives 5.
double TdmIntegracaoFinanceiraServer::TaxaDescontadaReceber(double Valor) const
{
    return cdsCondicoesNota->FieldByName(QStringLiteral("DESCONTAR_TAXA_ADMIN_PAGTO_TR"))->AsString().trimmed()
                   == QLatin1String("S")
               ? ArredondaValor(-2, Valor * Taxa / 100)
               : 0;
}

// Builds the condition's installment amounts from three inputs: the net amount, the ISS charged to
// the first installment, and one percentage per installment. An empty optional means
// ReparteParcelas could not split the amount, and by then the refusal has already been reported
// through cbPfMensagem.
std::optional<std::vector<double>> TdmIntegracaoFinanceiraServer::ParcelasCondicao(bool Pagar,
                                                                                TDBXCallback *cbPfMensagem)
{
    const auto campo = [this](const char *nome) {
        return cdsCondicoesNota->FieldByName(QString::fromLatin1(nome));
    };
    const double operacao = campo("VAL_OPERACAO_CONDICAO")->AsFloat();
    double liquido = integracao::Cents(operacao);
    double iss = 0;
    // Payables split the whole operation amount. Receivables first lose the discounted fee and
    // take the retained ISS only when DESCONTA_ISS_1A_PARCELA is "S".
    if (!Pagar) {
        liquido = integracao::Cents(operacao - TaxaDescontadaReceber(operacao));
        if (campo("DESCONTA_ISS_1A_PARCELA")->AsString().trimmed() == QLatin1String("S"))
            iss = campo("VAL_ISS_RETIDO")->AsFloat();
    }
    // Kind 'N' is one title for the whole amount, whatever days the condition has.
    std::vector<double> percentuais;
    if (campo("TIPO_PAGTO")->AsString().trimmed().startsWith(QLatin1Char('N'))) {
        percentuais.push_back(100);
    } else {
        // Every row, the writer's current row kept.
        const int atual = cdsCondicaoDias->RecNo();
        TField *percentual = cdsCondicaoDias->FieldByName(QStringLiteral("PERAMORTIZA"));
        for (cdsCondicaoDias->First(); !cdsCondicaoDias->Eof(); cdsCondicaoDias->Next())
            percentuais.push_back(percentual->AsFloat());
        // A RecNo below 1 is not a row to go back to, so the position is then left where the loop
        // ended.
        if (atual >= 1)
            cdsCondicaoDias->SetRecNo(atual);
    }
    // ParcelasPercentuais turns the percentages into amounts of liquido with the ISS.
    // ReparteParcelas then checks them against kParcelaMinima and either answers the final amounts
    // or answers nothing.
    std::optional<std::vector<double>> parcelas = integracao::ReparteParcelas(
        integracao::ParcelasPercentuais(percentuais, liquido, iss), iss, integracao::kParcelaMinima);
    if (!parcelas)
        RecusaParcelas(liquido, static_cast<int>(percentuais.size()), cbPfMensagem);
    return parcelas;
}

// Gives the amount of installment number ParcelasProcessadasCR, which counts from 1. It uses
// ValoresParcelas when that is filled and otherwise computes the installments on the spot with
// FcbEtapa. For example, 3 installments with ParcelasProcessadasCR 3 read index 2, the last one; 0
// or 4 is logged, marks an error and answers false.
bool TdmIntegracaoFinanceiraServer::ValorParcelaCondicao(bool Pagar, double &Valor)
{
    // proprias owns the computed vector, so the pointer into it stays valid until the method
    // returns.
    std::optional<std::vector<double>> proprias;
    const std::vector<double> *parcelas = &ValoresParcelas;
    if (ValoresParcelas.empty()) {
        proprias = ParcelasCondicao(Pagar, FcbEtapa);
        if (!proprias)
            return false;
        parcelas = &*proprias;
    }
    const int indice = ParcelasProcessadasCR - 1;
    if (indice < 0 || indice >= static_cast<int>(parcelas->size())) {
        // The generation counts one installment per row: another count is a
        // caller's fault, not an amount to guess.
        RegistraLogIntegracao(QStringLiteral("ValorParcelaCondicao: "),
                              QStringLiteral("parcela ") + rtl::IntToStr(ParcelasProcessadasCR) +
                                  QStringLiteral(" fora das ") + rtl::IntToStr(static_cast<int>(parcelas->size())) +
                                  QStringLiteral(" da condição"));
        MarcaErro();
        return false;
    }
    Valor = (*parcelas)[static_cast<std::size_t>(indice)];
    return true;
}

// Marks the error before telling the user. The note number is shown as digits and the amount in
// #,##0.00 form. A single installment is refused for being under 0,01, and several are refused for
// not splitting into that many parts of at least 0,01.
void TdmIntegracaoFinanceiraServer::RecusaParcelas(double Valor, int Parcelas, TDBXCallback *cbPfMensagem)
{
    MarcaErro();
    const QString nota =
        integracao::Digitos(cdsInformacaoNota->FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL"))->AsFloat());
    const QString valor = rtl::FormatFloat(QStringLiteral("#,##0.00"), Valor);
    EnviaMensagem(cbPfMensagem,
                  QStringLiteral("mtError#$#Nota fiscal ") + nota + QStringLiteral(" - ") + OrigemCondicao() +
                      (Parcelas == 1 ? QStringLiteral(": o valor ") + valor +
                                           QStringLiteral(" é menor que 0,01, o mínimo de uma parcela."
                                                          " Título não gerado.")
                                     : QStringLiteral(": o valor ") + valor + QStringLiteral(" não se divide em ") +
                                           rtl::IntToStr(Parcelas) +
                                           QStringLiteral(" parcelas de no mínimo 0,01. Títulos não gerados.")));
}
