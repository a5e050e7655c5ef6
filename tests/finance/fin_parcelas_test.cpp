// The installments of a condition: every one above zero and all adding up to
// the condition's amount, the usual rounding kept wherever it already gives
// that, and an amount too small for its installments refused with nothing
// written. Invoice 1001 of client 500 (fin_titulos_apoio.h), department 'O'
// (so every title also writes its gatehouse release row).
#include "fin_titulos_apoio.h"
#include "finance/ParcelasCondicao.h"
#include "framework/BrevikUtilsArredondamento.h"
#include "platform/rtl/Rounding.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

using integracao::ParcelasPercentuais;
using integracao::ReparteParcelas;

qint64 Centavos(double v) { return std::llround(v * 100); }

std::vector<double> Repetido(std::initializer_list<std::pair<int, double>> blocos)
{
    std::vector<double> v;
    for (const auto &[quantidade, valor] : blocos)
        v.insert(v.end(), static_cast<std::size_t>(quantidade), valor);
    return v;
}

// The percentages a condition of n equal installments carries (4 decimals,
// the last making up 100).
std::vector<double> PercentuaisIguais(int n)
{
    std::vector<double> p(static_cast<std::size_t>(n), rtl::SimpleRoundTo(100.0 / n, -4));
    p.back() = rtl::SimpleRoundTo(100 - p.front() * (n - 1), -4);
    return p;
}

TEST(ReparteParcelas, CasosDaRegraEDosCentavos)
{
    struct Caso
    {
        const char *nome;
        std::vector<double> regra;
        double abatimento, minimo;
        std::optional<std::vector<double>> esperado;
    };
    const Caso casos[] = {
        {"regra positiva fica", {26.50, 31.50, 42.00}, 5.00, 0.01, std::vector<double>{26.50, 31.50, 42.00}},
        {"10,00 em 60: centavos aos primeiros", Repetido({{59, 0.17}, {1, -0.03}}), 0, 0.01,
         Repetido({{40, 0.17}, {20, 0.16}})},
        {"0,05 em 7 recusado", Repetido({{6, 0.01}, {1, -0.01}}), 0, 0.01, std::nullopt},
        {"0,01 em 2 recusado", {0.01, 0.00}, 0, 0.01, std::nullopt},
        {"0,07 em 7: um centavo cada", Repetido({{6, 0.01}, {1, 0.01}}), 0, 0.01, Repetido({{7, 0.01}})},
        {"valor zero numa parcela", {0.00}, 0, 0.01, std::nullopt},
        {"valor negativo", {-5.00, -5.00}, 0, 0.01, std::nullopt},
        {"ISS passa da primeira: segue nas seguintes", Repetido({{1, -6.25}, {22, 43.75}, {1, 43.76}}), 50.00, 0.01,
         Repetido({{1, 0.01}, {1, 37.50}, {22, 43.75}})},
        {"ISS numa parcela única não se desconta", {-1.00}, 5.00, 0.01, std::nullopt},
        {"taxa pode ser zero, nunca negativa", Repetido({{1, -0.01}, {6, 0.01}}), 0, 0,
         Repetido({{5, 0.01}, {2, 0.00}})},
        {"sem parcelas", {}, 0, 0.01, std::nullopt},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(ReparteParcelas(c.regra, c.abatimento, c.minimo), c.esperado);
    }
}

// The rule as the writers apply it: 1,000.01 in 24 with 50.00 of ISS gives a
// first installment of -6.25, which the shares mend.
TEST(ReparteParcelas, RegraDosPercentuaisComISS)
{
    const std::vector<double> regra = ParcelasPercentuais(PercentuaisIguais(24), 1000.01, 50.00);
    ASSERT_EQ(regra.size(), 24u);
    EXPECT_DOUBLE_EQ(regra.front(), -6.25);
    EXPECT_DOUBLE_EQ(regra.back(), 43.76);
    EXPECT_EQ(ParcelasPercentuais({30, 30, 40}, 100.00, 5.00), (std::vector<double>{26.50, 31.50, 42.00}));
}

// Any amount, count, set of percentages and ISS: refused exactly when the
// amount holds fewer cents than installments; otherwise every installment at
// least one cent, the sum exact, and the rule's figures kept where all of
// them were positive.
TEST(ReparteParcelas, SequenciasAleatorias)
{
    const quint32 semente = QRandomGenerator::global()->generate();
    SCOPED_TRACE("semente " + std::to_string(semente));
    QRandomGenerator aleatorio(semente);
    for (int i = 0; i < 20000; ++i) {
        const int n = aleatorio.bounded(1, 61);
        const qint64 liquido = aleatorio.bounded(-100, 200001);
        const double iss = aleatorio.bounded(3) == 0 ? aleatorio.bounded(0, 10001) / 100.0 : 0;
        std::vector<double> percentuais = PercentuaisIguais(n);
        if (aleatorio.bounded(2) == 0)
            for (double &p : percentuais)
                p = aleatorio.bounded(0, 1000001) / 10000.0;
        const std::vector<double> regra = ParcelasPercentuais(percentuais, liquido / 100.0, iss);
        const auto parcelas = ReparteParcelas(regra, iss, 0.01);
        SCOPED_TRACE("n " + std::to_string(n) + " liquido " + std::to_string(liquido) + " iss " +
                     std::to_string(iss));
        if (liquido < n) {
            EXPECT_FALSE(parcelas);
            continue;
        }
        ASSERT_TRUE(parcelas);
        ASSERT_EQ(parcelas->size(), static_cast<std::size_t>(n));
        qint64 soma = 0;
        for (double v : *parcelas) {
            EXPECT_GE(Centavos(v), 1);
            soma += Centavos(v);
        }
        EXPECT_EQ(soma, liquido);
        if (std::all_of(regra.begin(), regra.end(), [](double v) { return Centavos(v) >= 1; })) {
            EXPECT_EQ(*parcelas, regra);
        }
    }
}

class ModuloParcelas : public ModuloTitulos
{
public:
    using TdmIntegracaoFinanceiraServer::GeraTitulos;
    using TdmIntegracaoFinanceiraServer::GravaTituloReceber;
};

class ParcelasDaCondicao : public NotaFinanceira
{
protected:
    void SetUp() override
    {
        NotaFinanceira::SetUp();
        modulo = std::make_unique<ModuloParcelas>();
        parcelas = static_cast<ModuloParcelas *>(modulo.get());
        modulo->NotaFiscalFatura = QLatin1Char('S');
        modulo->DataAtual = rtl::EncodeDate(2025, 2, 20);
    }

    // One condition 12 of the kind ('F' receivable or payable by the
    // invoice's TIPO, 'Q' card, 'N' single) with n equal installments.
    void Prepara(char tipoTransacao, const char *tipoPagto, int n, double valor, double iss)
    {
        db.load({"delete from FIN_TITULO", "delete from GER_PORTARIA", "delete from FAT_OPERACAO_CONDICAO",
                 "delete from FAT_CONDICAO_DIAS", "delete from FAT_CONDICAO_PAGAMENTO where CONDICAO = 12"});
        mensagens.clear();
        modulo->Erro = false;
        db.exec(QStringLiteral("update FAT_TIPO_TRANSACAO set TIPO = '") + QLatin1Char(tipoTransacao) +
                QLatin1Char('\''));
        db.exec(QStringLiteral("update FIN_PARAMETRO set DESCONTA_ISS_1A_PARCELA = '") +
                (iss > 0 ? QLatin1Char('S') : QLatin1Char('N')) + QLatin1Char('\''));
        db.exec(QStringLiteral("insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
                               " values (1, 12, '") +
                QString::fromLatin1(tipoPagto) + QStringLiteral("', 'CONDICAO')"));
        Condicao(1, 12, valor, ", VAL_ISS_RETIDO, NUMERO_PARCELAS_CARTAO, DTA_VENCIMENTO_CHEQUE",
                 ", " + QString::number(iss, 'f', 2) + ", " + QString::number(n) + ", '2025-03-01'");
        const std::vector<double> p = PercentuaisIguais(n);
        for (int k = 0; k < n; ++k)
            Dias(12, 30 * (k + 1), p[static_cast<std::size_t>(k)]);
    }
    void Gera()
    {
        ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, QString()));
        ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 9, QString()));
        parcelas->GeraTitulos(1, 1, 9, "INTERBASE", QLatin1Char('N'), &callback, QString(), QString(), -1);
    }
    // The amounts in cents, in installment order.
    std::vector<qint64> CentavosTitulos()
    {
        std::vector<qint64> v;
        for (const QString &s : Linhas("select cast(VAL_TITULO as varchar(20)) from FIN_TITULO order by DUPLICATA"))
            v.push_back(Centavos(s.toDouble()));
        return v;
    }

    ModuloParcelas *parcelas = nullptr;
};

// The rule each kind applied before the shares: a term condition's
// percentages of the amount (the receivable with the ISS off the first), the
// card's equal shares with the remainder on the first (no bank: rounding "P").
std::vector<double> RegraDoTipo(char tipo, int n, double valor, double iss)
{
    if (tipo == 'T') {
        const double parcela = CalculaParcela(n, QStringLiteral("P"), valor);
        return integracao::ParcelasIguais(n, parcela,
                                          CalculaDiferencaParcelas(n, QStringLiteral("P"), valor, parcela), 1);
    }
    return ParcelasPercentuais(PercentuaisIguais(n), valor, tipo == 'R' && n > 1 ? iss : 0);
}

TEST_F(ParcelasDaCondicao, TodasAcimaDeZeroESomaExata)
{
    struct Tipo
    {
        const char *nome;
        char regra;  // 'R' receivable, 'P' payable, 'T' card
        char tipoTransacao;
        const char *tipoPagto;
        const char *tipoTitulo;
    };
    const Tipo tipos[] = {{"receber", 'R', 'S', "F", "CR"}, {"pagar", 'P', 'E', "F", "CP"},
                          {"cartão", 'T', 'S', "Q", "CT"}};
    for (const Tipo &t : tipos)
        for (int n : {1, 2, 3, 7, 24, 60})
            for (double valor : {0.01, 0.05, 10.00, 99.99, 100.00, 1000.01})
                for (bool comIss : {false, true}) {
                    // 50.00 on 1,000.01, as the dealership reported it; at least a cent.
                    const double iss = comIss ? std::max(0.01, rtl::SimpleRoundTo(valor * 0.05, -2)) : 0;
                    SCOPED_TRACE(std::string(t.nome) + " " + std::to_string(n) + " parcelas de " +
                                 std::to_string(valor) + " ISS " + std::to_string(iss));
                    Prepara(t.tipoTransacao, t.tipoPagto, n, valor, iss);
                    Gera();
                    const std::vector<qint64> titulos = CentavosTitulos();
                    if (Centavos(valor) < n) {
                        EXPECT_TRUE(modulo->Erro);
                        EXPECT_TRUE(titulos.empty());
                        EXPECT_EQ(Conta("select count(*) from GER_PORTARIA"), 0);
                        ASSERT_EQ(mensagens.size(), 1);
                        EXPECT_TRUE(mensagens.first().startsWith("mtError#$#Nota fiscal 1001 - Condição de "
                                                                 "pagamento 12: o valor "))
                            << mensagens.first().toStdString();
                        continue;
                    }
                    EXPECT_FALSE(modulo->Erro) << mensagens.join('|').toStdString();
                    ASSERT_EQ(titulos.size(), static_cast<std::size_t>(n));
                    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FIN_TITULO where TIPO = '") +
                                    t.tipoTitulo + "' and VAL_TITULO >= 0.01"),
                              n);
                    EXPECT_EQ(Linhas("select cast(sum(VAL_TITULO) as varchar(20)) from FIN_TITULO"),
                              QStringList({QString::number(valor, 'f', 2)}));
                    // Payables have no gatehouse release.
                    if (t.regra != 'P') {
                        EXPECT_EQ(Linhas("select cast(sum(VAL_PAGAMENTO) as varchar(20)) from GER_PORTARIA"),
                                  QStringList({QString::number(valor, 'f', 2)}));
                    }
                    std::vector<qint64> regra;
                    for (double v : RegraDoTipo(t.regra, n, valor, iss))
                        regra.push_back(Centavos(v));
                    if (std::all_of(regra.begin(), regra.end(), [](qint64 v) { return v >= 1; })) {
                        EXPECT_EQ(titulos, regra);
                    }
                }
}

// The fee shares of a card: 3 % of 10.00 in 60 gives 0.01 a share and -0.29
// on the first; shared in cents, none below zero, the total 0.30 kept.
TEST_F(ParcelasDaCondicao, TaxaDoCartaoNuncaNegativa)
{
    db.exec("insert into FIN_BANCO (EMPRESA, REVENDA, BANCO, TAXA_ADMINISTRADORA, NUMERO_DIAS_CARTAO,"
            " AREDONDAR_NA_PRIMEIRA_PARCELA) values (1, 1, 7, 3, 30, 'S')");
    db.exec("update FIN_PARAMETRO set DESCONTAR_TAXA_ADMIN_PAGTO = 'S'");
    Prepara('S', "Q", 60, 10.00, 0);
    db.exec("update FAT_OPERACAO_CONDICAO set BANCO = 7");
    Gera();
    EXPECT_FALSE(modulo->Erro) << mensagens.join('|').toStdString();
    EXPECT_EQ(Conta("select count(*) from FIN_TITULO where coalesce(VAL_TAXA_ADMINISTRATIVA, 0) >= 0"), 60);
    EXPECT_EQ(Conta("select count(*) from FIN_TITULO where VAL_TAXA_ADMINISTRATIVA = 0.01"), 30);
    EXPECT_EQ(Linhas("select cast(sum(VAL_TAXA_ADMINISTRATIVA) as varchar(20)) from FIN_TITULO"),
              QStringList({"0.30"}));
    EXPECT_EQ(Conta("select count(*) from FIN_TITULO where VAL_TITULO = 0.17"), 40);
}

// A single title ('N') of no amount, a receivable and a payable: refused with
// the invoice named; and the receivable writer called alone refuses the same.
TEST_F(ParcelasDaCondicao, TituloUnicoSemValorRecusado)
{
    for (char tipoTransacao : {'S', 'E'}) {
        SCOPED_TRACE(tipoTransacao);
        Prepara(tipoTransacao, "N", 1, 0.00, 0);
        Gera();
        EXPECT_TRUE(modulo->Erro);
        EXPECT_EQ(Conta("select count(*) from FIN_TITULO"), 0);
        EXPECT_EQ(mensagens, QStringList({"mtError#$#Nota fiscal 1001 - Condição de pagamento 12: o valor 0,00"
                                          " é menor que 0,01, o mínimo de uma parcela. Título não gerado."}));
    }

    // Seven installments of 0.05, the receivable writer called once per
    // installment as the generation does: each refuses, nothing is written.
    Prepara('S', "F", 7, 0.05, 0);
    ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, QString()));
    ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 9, QString()));
    modulo->CarregaCondicaoDias(1);
    modulo->ValorTotal = 0;
    modulo->ParcelasProcessadasCR = 0;
    for (int k = 0; k < 7; ++k) {
        ++modulo->ParcelasProcessadas;
        ++modulo->ParcelasProcessadasCR;
        parcelas->GravaTituloReceber(1, 1, 9, "INTERBASE", 0, &callback);
    }
    EXPECT_TRUE(modulo->Erro);
    EXPECT_EQ(Conta("select count(*) from FIN_TITULO"), 0);
    EXPECT_EQ(mensagens.first(), "mtError#$#Nota fiscal 1001 - Condição de pagamento 12: o valor 0,05"
                                 " não se divide em 7 parcelas de no mínimo 0,01. Títulos não gerados.");
}

// A refused condition after one already written: the run answers false,
// naming the invoice, and the caller's rollback leaves no title and no
// gatehouse release.
TEST_F(ParcelasDaCondicao, RecusaDepoisDeOutraCondicaoDesfeitaPeloChamador)
{
    Prepara('S', "F", 3, 100.00, 0);
    db.exec("insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 15, 'Q', 'CARTAO')");
    Condicao(2, 15, 0.05, ", NUMERO_PARCELAS_CARTAO, DTA_VENCIMENTO_CHEQUE", ", 7, '2025-04-01'");
    TDBXTransaction *t = Compartilhada()->BeginTransaction();
    EXPECT_FALSE(modulo->IntegraFinanceiro(Compartilhada(), 1, 1, 9, "INTERBASE", "S", "N", "20/02/2025",
                                           &callback, -1, QString(), QString(), -1));
    Compartilhada()->RollbackFreeAndNil(t);
    EXPECT_EQ(Conta("select count(*) from FIN_TITULO"), 0);
    EXPECT_EQ(Conta("select count(*) from GER_PORTARIA"), 0);
    EXPECT_TRUE(mensagens.contains("mtError#$#Nota fiscal 1001 - Condição de pagamento 15: o valor 0,05"
                                   " não se divide em 7 parcelas de no mínimo 0,01. Títulos não gerados."))
        << mensagens.join('|').toStdString();
}

} // namespace
