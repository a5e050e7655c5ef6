// The title generation by payment type: the dispatch of the invoice's
// conditions to their writers, the card fee and its rounding, the move of a
// vehicle proposal's titles and of an earlier operation's card titles, and the
// look-ups of the advance that pays a condition. Invoice 1001 of client 500
// (fin_titulos_apoio.h), exit, issued 14/02/2025, CONTATO 70, department 'O'.
#include "fin_titulos_apoio.h"
#include "finance/NotaFiscalDevolucao.h"
#include "framework/UAplicacao.h"
#include "platform/data/DialetoBanco.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Makes seven protected members of TdmIntegracaoFinanceiraServer public through
// using-declarations, so each writer and look-up can be called alone rather than only through a
// whole run.
class ModuloGera : public ModuloTitulos
{
public:
    using TdmIntegracaoFinanceiraServer::CalculaTaxaCartao;
    using TdmIntegracaoFinanceiraServer::GeraTitulos;
    using TdmIntegracaoFinanceiraServer::GeraTitulosAdiantamento;
    using TdmIntegracaoFinanceiraServer::GeraTitulosCartao;
    using TdmIntegracaoFinanceiraServer::LocalizaAdiantamento;
    using TdmIntegracaoFinanceiraServer::LocalizaPagamentoProposta;
    using TdmIntegracaoFinanceiraServer::TransfereTitulosProposta;
};

// Works on invoice operation 9 and replaces the base fixture's module with ModuloGera.
class GeracaoTitulos : public NotaFinanceira
{
protected:
    void SetUp() override
    {
        NotaFinanceira::SetUp();
        // modulo owns the new module, and gera is a non-owning downcast of it that stays valid
        // until modulo is replaced.
        modulo = std::make_unique<ModuloGera>();
        gera = static_cast<ModuloGera *>(modulo.get());
        // 'S' makes the titles take the invoice number 1001, as the expected rows show.
        modulo->NotaFiscalFatura = QLatin1Char('S');
        modulo->DataAtual = rtl::EncodeDate(2025, 2, 20);
    }

    // A payment condition of the company with its payment type.
    void FormaPagamento(int condicao, const char *tipo)
    {
        // Deleted first so calling it again for the same condition leaves a single row of the new
        // type.
        db.exec(QStringLiteral("delete from FAT_CONDICAO_PAGAMENTO where CONDICAO = ") +
                QString::number(condicao));
        db.exec(QStringLiteral("insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO,"
                               " DES_CONDICAO) values (1, ") +
                QString::number(condicao) + QStringLiteral(", '") + QString::fromLatin1(tipo) +
                QStringLiteral("', 'CONDICAO')"));
    }
    void Limpa()
    {
        // Resets what one case leaves for the next: titles, gatehouse rows, the invoice's
        // conditions and their days, messages, Erro and both totals. The invoice row itself is
        // kept.
        db.load({"delete from FIN_TITULO", "delete from GER_PORTARIA",
                 "delete from FAT_OPERACAO_CONDICAO", "delete from FAT_CONDICAO_DIAS"});
        mensagens.clear();
        modulo->Erro = false;
        modulo->ValorTotalNota = 0;
        modulo->ValorTotalFaturado = 0;
    }
    // The loaders, then the generation, as a normal run calls them.
    void Gera(int operacaoAnterior = -1)
    {
        // An ASSERT in a void helper returns only from the helper, so a failed load skips the
        // generation while the test body carries on.
        ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, QString()));
        ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 9, QString()));
        // Mode 'N', with operacaoAnterior left at -1 unless a test names an earlier operation
        // whose card titles should move.
        gera->GeraTitulos(1, 1, 9, "INTERBASE", QLatin1Char('N'), &callback, QString(), QString(),
                          operacaoAnterior);
    }
    QStringList Titulos()
    {
        // One text per title, ordered so the lists compare regardless of insert order.
        return Linhas("select TIPO || '/' || TITULO || '/' || DUPLICATA || '/' || CONDICAO from FIN_TITULO"
                      " order by TIPO, TITULO, DUPLICATA");
    }

    ModuloGera *gera = nullptr;
};

TEST_F(GeracaoTitulos, CadaFormaDePagamentoNoSeuEscritor)
{
    struct Caso
    {
        const char *nome;
        const char *tipoPagto;
        const char *tipoTransacao;
        bool dias;
        QStringList titulos;
        QStringList mensagens;
    };
    // 'F' writes one title per days row, and 'N' writes a single title with no days rows. An entry
    // gives CP instead of CR. An unknown letter, credit 'V' and advance 'A' write nothing and
    // raise nothing here. 'C' needs an open cash register and fails with error 2069. 'P' writes a
    // CH under cheque number 555 with installment '00'. 'Q' and 'T' write card title 1.
    const Caso casos[] = {
        {"saída a prazo", "F", "S", true, {"CR/1001/01/12", "CR/1001/02/12", "CR/1001/03/12"}, {}},
        {"saída à vista", "N", "S", false, {"CR/1001/01/12"}, {}},
        {"entrada a prazo", "F", "E", true, {"CP/1001/01/12", "CP/1001/02/12", "CP/1001/03/12"}, {}},
        {"outra letra", "X", "S", true, {}, {}},
        {"crédito numa saída", "V", "S", true, {}, {}},
        {"crédito numa entrada sem crédito", "V", "E", true, {}, {}},
        {"caixa sem caixa", "C", "S", true, {},
         {"mtError#$#[Erro 2069] Operação que envolve Caixa. Caixa [] tem que estar aberto."}},
        {"cheque pré-datado", "P", "S", true, {"CH/555/00/12"}, {}},
        {"cartão", "Q", "S", true, {"CT/1/01/12"}, {}},
        {"cartão T", "T", "S", true, {"CT/1/01/12"}, {}},
        {"adiantamento sem adiantamento a pagar", "A", "S", true, {}, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Limpa();
        // No where clause, so every transaction type row takes the case's letter.
        db.exec(QStringLiteral("update FAT_TIPO_TRANSACAO set TIPO = '") +
                QString::fromLatin1(c.tipoTransacao) + QLatin1Char('\''));
        FormaPagamento(12, c.tipoPagto);
        // Every case carries a cheque due date and number, but only the cheque writer's title
        // shows them.
        Condicao(1, 12, 1000.00, ", DTA_VENCIMENTO_CHEQUE, NUMERO_CHEQUE", ", '2025-03-01', '555'");
        if (c.dias) {
            // Days and percentage per row: 30, 60 and 90 days at 30, 30 and 40 percent.
            Dias(12, 30, 30);
            Dias(12, 60, 30);
            Dias(12, 90, 40);
        }
        Gera();
        EXPECT_EQ(Titulos(), c.titulos);
        EXPECT_EQ(mensagens, c.mensagens);
        // Erro is set exactly when a message came.
        EXPECT_EQ(modulo->Erro, !c.mensagens.isEmpty());
    }
}

TEST_F(GeracaoTitulos, SomasDaNotaEDoFaturado)
{
    FormaPagamento(11, "N");
    // Condition 10 is a term condition with 100 percent at 30 days; condition 11 is cash 'N'.
    Condicao(1, 10, 600.00);
    Condicao(2, 11, 400.00, ", DTA_VENCIMENTO_CHEQUE", ", '2025-03-01'");
    Dias(10, 30, 100);
    Gera();
    EXPECT_FALSE(modulo->Erro) << mensagens.join('|').toStdString();
    // ValorTotalNota sums both conditions, 600.00 plus 400.00, while ValorTotalFaturado counts
    // only the term one.
    EXPECT_DOUBLE_EQ(modulo->ValorTotalNota, 1000.00);
    EXPECT_DOUBLE_EQ(modulo->ValorTotalFaturado, 600.00);
    EXPECT_EQ(Linhas("select cast(VAL_TITULO as varchar(20)) from FIN_TITULO order by DUPLICATA"),
              QStringList({"600.00", "400.00"}));
}

TEST_F(GeracaoTitulos, CondicaoAPrazoSemDiasRecusadaEParaAsSeguintes)
{
    FormaPagamento(11, "N");
    Condicao(1, 10, 600.00);
    Condicao(2, 11, 400.00, ", DTA_VENCIMENTO_CHEQUE", ", '2025-03-01'");
    // Condition 10 has no days rows, so the run reports it and stops. Not even cash condition 11,
    // which follows it, is written.
    Gera();
    EXPECT_TRUE(modulo->Erro);
    EXPECT_EQ(mensagens, QStringList({QString::fromUtf8("mtError#$#Condição de pagamento [10] sem dias de "
                                                        "parcelamento: títulos não gerados.")}));
    EXPECT_EQ(Titulos(), QStringList());
}

TEST_F(GeracaoTitulos, UmaFalhaAnteriorNaoParaAGeracao)
{
    // The loop stops on this generation's failures, not on an earlier one's.
    Condicao(1, 10, 1000.00);
    Dias(10, 30, 100);
    // Erro is set before the run: the condition is still written, and Erro remains set afterwards.
    modulo->MarcaErro();
    Gera();
    EXPECT_EQ(Titulos(), QStringList({"CR/1001/01/10"}));
    EXPECT_TRUE(modulo->Erro);
}

TEST_F(GeracaoTitulos, ClienteEspecialSoNaSuaCondicao)
{
    // Client 500 is listed for special condition 10, whose special table splits 50/50, so its
    // 400.00 becomes two titles of 200.00. Condition 20 is not special and follows its days rows:
    // 600.00 at 30, 30 and 40 percent gives 180.00, 180.00 and 240.00.
    db.load({"update FAT_CONDICAO_PAGAMENTO set CONDICAO_ESPECIAL = 'S', INTERV_DIAS_ESPECIAL = 30"
             " where CONDICAO = 10",
             "insert into FAT_CLIENTE_PAGTO_ESPECIAL (EMPRESA, CLIENTE, CONDICAO) values (1, 500, 10)",
             "insert into FAT_PARCELAS_PAGTO_ESPECIAL (EMPRESA, CONDICAO, PARCELA, PER_AMORT_ESPECIAL)"
             " values (1, 10, 1, 50)",
             "insert into FAT_PARCELAS_PAGTO_ESPECIAL (EMPRESA, CONDICAO, PARCELA, PER_AMORT_ESPECIAL)"
             " values (1, 10, 2, 50)"});
    FormaPagamento(20, "F");
    Condicao(1, 10, 400.00);
    Condicao(2, 20, 600.00);
    Dias(20, 30, 30);
    Dias(20, 60, 30);
    Dias(20, 90, 40);
    Gera();
    EXPECT_FALSE(modulo->Erro) << mensagens.join('|').toStdString();
    EXPECT_EQ(Linhas("select CONDICAO || ' ' || cast(VAL_TITULO as varchar(20)) from FIN_TITULO"
                     " order by DUPLICATA"),
              QStringList({"10 200.00", "10 200.00", "20 180.00", "20 180.00", "20 240.00"}));
    // The days count from the invoice's issue date. Thirty days after the 14th of February is the
    // 16th of March, and 60 and 90 days give the 15th of April and the 15th of May.
    EXPECT_EQ(Linhas("select cast(DTA_VENCIMENTO as varchar(10)) from FIN_TITULO where CONDICAO = 20"
                     " order by DUPLICATA"),
              QStringList({"2025-03-16", "2025-04-15", "2025-05-15"}));
}

TEST_F(GeracaoTitulos, ImpostosRetidosUmaVezPorNota)
{
    // Two receivable conditions: the last one's last installment takes what
    // the earlier titles left of the invoice's PIS, COFINS and CSLL.
    db.exec("update FAT_MOVIMENTO_CAPA set VAL_PIS_SUBST_TRIBUTARIA = 6.50,"
            " VAL_COFINS_SUBST_TRIBUTA = 30.00, VAL_CSLL = 10.00");
    // Client 500's legal-person row switches on all three retentions.
    db.exec("insert into FAT_PESSOA_JURIDICA (CLIENTE, INCIDE_PIS_ST, INCIDE_COFINS_ST, INCIDE_CSLL)"
            " values (500, 'S', 'S', 'S')");
    FormaPagamento(11, "N");
    Condicao(1, 10, 600.00);
    Condicao(2, 11, 400.00, ", DTA_VENCIMENTO_CHEQUE", ", '2025-03-01'");
    Dias(10, 30, 100);
    Gera();
    EXPECT_FALSE(modulo->Erro) << mensagens.join('|').toStdString();
    // 600.00 is 60 percent of the 1000.00 invoice, giving 3.90, 18.00 and 6.00. The last title
    // takes the rest: 6.50 - 3.90 = 2.60, 30.00 - 18.00 = 12.00 and 10.00 - 6.00 = 4.00.
    EXPECT_EQ(Linhas("select cast(VAL_PIS as varchar(20)) || '/' || cast(VAL_COFINS as varchar(20)) || '/'"
                     " || cast(VAL_CSLL as varchar(20)) from FIN_TITULO order by DUPLICATA"),
              QStringList({"3.90/18.00/6.00", "2.60/12.00/4.00"}));
    // The last-receivable-condition flag is left false once the run ends.
    EXPECT_FALSE(modulo->bPvUltimaCondicaoReceber);
}

// DUPLICATA holds three characters: with installments '01' to '255' of
// the invoice taken, a term condition of two installments writes '256' and
// '257', the last taking what the first left.
TEST_F(GeracaoTitulos, ParcelasAlemDeUmByte)
{
    // Inserts installments 1 to 255 of title 1001, padding those below 10 to two characters: '01'
    // to '09', then '10' to '255'.
    db.exec("execute block as declare i integer = 1; begin while (i <= 255) do begin"
            " insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS, VAL_TITULO)"
            " values (1, 1, 1001, iif(:i < 10, '0' || :i, :i), 500, 'CR', 'EM', 1.00); i = i + 1; end end");
    Condicao(1, 10, 100.00);
    // 33.3333 percent of 100.00 rounds to 33.33, and the last installment takes the remaining
    // 66.67.
    Dias(10, 30, 33.3333);
    Dias(10, 60, 66.6667);
    Gera();
    EXPECT_FALSE(modulo->Erro) << mensagens.join('|').toStdString();
    EXPECT_TRUE(mensagens.isEmpty());
    // OPERACAO = 300 selects the new titles, since the inserted rows carry no operation.
    EXPECT_EQ(Linhas("select DUPLICATA || '/' || cast(VAL_TITULO as varchar(20)) from FIN_TITULO where OPERACAO = 300"
                     " order by DUPLICATA"),
              QStringList({"256/33.33", "257/66.67"}));
}

TEST_F(GeracaoTitulos, ImpostosRetidosNoUltimoTituloEscrito)
{
    // A return (subtype 'D') naming the invoice it returns (operation 5, no
    // titles): condition 11 ('N', 600.00) is written, the last term
    // condition (10, 400.00) is taken by the automatic return and writes
    // nothing, so the one title written carries the invoice's whole PIS,
    // COFINS and CSLL.
    db.load({"update FAT_TIPO_TRANSACAO set SUBTIPO_TRANSACAO = 'D'",
             "update FAT_MOVIMENTO_CAPA set FATOPERACAO_ORIGINAL = 5, VAL_PIS_SUBST_TRIBUTARIA = 6.50,"
             " VAL_COFINS_SUBST_TRIBUTA = 30.00, VAL_CSLL = 10.00",
             "insert into FAT_PESSOA_JURIDICA (CLIENTE, INCIDE_PIS_ST, INCIDE_COFINS_ST, INCIDE_CSLL)"
             " values (500, 'S', 'S', 'S')",
             "update FAT_CONDICAO_PAGAMENTO set DEVOLUCAO_AUTOMATICA = 'S', DEVOLUCAO_AUTOMATICA_CARTAO = 'S'"
             " where CONDICAO = 10"});
    FormaPagamento(11, "N");
    Condicao(1, 11, 600.00, ", DTA_VENCIMENTO_CHEQUE", ", '2025-03-01'");
    Condicao(2, 10, 400.00, ", DTA_VENCIMENTO_CHEQUE", ", '2025-04-01'");
    Dias(10, 30, 100);
    ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, QString()));
    ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 9, QString()));
    {
        // The guard lives only inside the block, so its destructor runs before the checks below.
        TGuardaNotaFiscalDevolucao devolucao(modulo.get(), ::Aplicacao);
        // Mode 'D' runs the generation as a return.
        gera->GeraTitulos(1, 1, 9, "INTERBASE", QLatin1Char('D'), &callback, QString(), QString(), -1);
    }
    EXPECT_FALSE(modulo->Erro) << mensagens.join('|').toStdString();
    // Only condition 11's title exists, and it carries 6.50, 30.00 and 10.00 whole.
    EXPECT_EQ(Linhas("select CONDICAO || '/' || cast(VAL_PIS as varchar(20)) || '/' || cast(VAL_COFINS as varchar(20))"
                     " || '/' || cast(VAL_CSLL as varchar(20)) from FIN_TITULO"),
              QStringList({"11/6.50/30.00/10.00"}));
}

// ---- cards ----------------------------------------------------------------------------

class CartaoGera : public GeracaoTitulos
{
protected:
    void SetUp() override
    {
        GeracaoTitulos::SetUp();
        // Every card test uses condition 15 as card type 'Q'.
        FormaPagamento(15, "Q");
    }
    // The card condition's row loaded, as the generation leaves it.
    void CondicaoCartao(int parcelas, const QString &banco = QStringLiteral("7"))
    {
        db.exec("delete from FAT_OPERACAO_CONDICAO");
        // This is the only condition left, worth 100.00. banco goes in as raw SQL, so "null" means
        // no bank.
        Condicao(1, 15, 100.00, ", BANCO, NUMERO_PARCELAS_CARTAO",
                 ", " + banco + ", " + QString::number(parcelas));
        // Both loaders rerun so the module reads the new row.
        ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, QString()));
        ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 9, QString()));
    }
};

TEST_F(CartaoGera, TaxaEArredondamentoDasParcelas)
{
    struct Caso
    {
        const char *nome;
        const char *arredondarPrimeira;
        const char *descontarTaxa;
        double valorParcela, ajusteValor;
        int parcelaResto;
    };
    const Caso casos[] = {
        {"resto na primeira", "S", "N", 32.33, 0.01, 1},
        {"taxa não descontada do pagamento", "S", "S", 33.33, 0.01, 1},
        {"resto na última", "N", "N", 32.33, 0.01, 3},
    };
    // Bank 7 charges 3.0 percent and has an empty rounding type.
    db.exec("insert into FIN_BANCO (EMPRESA, REVENDA, BANCO, TAXA_ADMINISTRADORA, TIPO_ARREDONDAMENTO)"
            " values (1, 1, 7, 3.0, '')");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec(QStringLiteral("update FIN_BANCO set AREDONDAR_NA_PRIMEIRA_PARCELA = '") +
                QString::fromLatin1(c.arredondarPrimeira) + QLatin1Char('\''));
        db.exec(QStringLiteral("update FIN_PARAMETRO set DESCONTAR_TAXA_ADMIN_PAGTO = '") +
                QString::fromLatin1(c.descontarTaxa) + QLatin1Char('\''));
        CondicaoCartao(3);
        // Set by hand to what GeraTitulosCartao leaves; its own test checks both fields.
        modulo->Taxa = 3.0;
        modulo->ParcelasCartao = 3;
        gera->CalculaTaxaCartao();
        // The fee is 3 percent of 100.00, which is 3.00 in total and 1.00 per installment, with no
        // fee remainder.
        EXPECT_NEAR(modulo->dPvTotalTaxaAdm, 3.00, 1e-9);
        EXPECT_NEAR(modulo->dPvParcelaTaxaAdm, 1.00, 1e-9);
        EXPECT_NEAR(modulo->dPvAjusteTaxaAdm, 0.00, 1e-9);
        // With DESCONTAR 'N' each installment is (100.00 - 3.00) / 3 = 32.33, and 97.00 - 96.99
        // leaves 0.01. With 'S' it is 100.00 / 3 = 33.33, and 100.00 - 99.99 leaves 0.01.
        EXPECT_NEAR(modulo->dPvValorParcela, c.valorParcela, 1e-9);
        EXPECT_NEAR(modulo->dPvAjusteValorTitulo, c.ajusteValor, 1e-9);
        // The 0.01 goes to installment 1 when AREDONDAR_NA_PRIMEIRA_PARCELA is 'S', and to the
        // last, 3, otherwise.
        EXPECT_EQ(modulo->iPvParcelaResto, c.parcelaResto);
    }
}

TEST_F(CartaoGera, UmTituloPorParcelaComAsTaxasDoBanco)
{
    // Bank 7 has a 2.5 percent fee, 28 days and fixed due dates 'S'.
    db.exec("insert into FIN_BANCO (EMPRESA, REVENDA, BANCO, TAXA_ADMINISTRADORA, NUMERO_DIAS_CARTAO,"
            " VENCIMENTO_FIXO) values (1, 1, 7, 2.5, 28, 'S')");
    struct Caso
    {
        const char *nome;
        int parcelas;
        const char *banco;
        int chamadas;
        double taxa;
        int dias;
        const char *vencFixo;
    };
    // Zero installments count as one. With no bank, or bank 8 missing from FIN_BANCO, the fee is
    // 0, the days fall to 30 and the fixed-due flag is emptied, even though each case sets it to
    // "S" first.
    const Caso casos[] = {
        {"três parcelas", 3, "7", 3, 2.5, 28, "S"},
        {"zero parcelas é uma", 0, "7", 1, 2.5, 28, "S"},
        {"sem banco", 2, "null", 2, 0, 30, ""},
        {"banco sem cadastro", 1, "8", 1, 0, 30, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec("delete from FIN_TITULO");
        CondicaoCartao(c.parcelas, QString::fromLatin1(c.banco));
        mensagens.clear();
        modulo->sPvVencFixo = "S";
        gera->GeraTitulosCartao(1, 1, 9, "INTERBASE", &callback, -1);
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
        // One CT title per installment.
        EXPECT_EQ(Conta("select count(*) from FIN_TITULO where TIPO = 'CT'"), c.chamadas);
        EXPECT_EQ(modulo->ParcelasCartao, std::max(c.parcelas, 1));
        EXPECT_DOUBLE_EQ(modulo->Taxa, c.taxa);
        EXPECT_EQ(modulo->NumeroDiasCartao, c.dias);
        EXPECT_EQ(modulo->sPvVencFixo, QString::fromLatin1(c.vencFixo));
    }
}

// One card title per installment up to DUPLICATA's three characters: 256
// installments are 256 titles ('01' to '256'); 1000 are refused, naming the
// limit and the condition, with nothing written.
TEST_F(CartaoGera, ParcelasAlemDeUmByteAteOLimite)
{
    // With no bank the 100.00 is split with no fee, and the 256 installments still sum to exactly
    // 100.00.
    CondicaoCartao(256, "null");
    gera->GeraTitulosCartao(1, 1, 9, "INTERBASE", &callback, -1);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(modulo->Erro);
    EXPECT_EQ(Conta("select count(distinct DUPLICATA) from FIN_TITULO where TIPO = 'CT'"), 256);
    EXPECT_EQ(Linhas("select max(cast(DUPLICATA as integer)) || '/' || sum(VAL_TITULO) from FIN_TITULO"),
              QStringList({"256/100.00"}));

    db.exec("delete from FIN_TITULO");
    CondicaoCartao(1000, "null");
    gera->GeraTitulosCartao(1, 1, 9, "INTERBASE", &callback, -1);
    EXPECT_TRUE(modulo->Erro);
    EXPECT_EQ(mensagens, QStringList({"mtError#$#Condição de pagamento 15: 1000 parcelas de cartão passam de 999,"
                                      " o limite de parcelas de um título. Títulos não gerados."}));
    // The zero count shows the limit is checked before any title is written.
    EXPECT_EQ(Conta("select count(*) from FIN_TITULO"), 0);
}

TEST_F(CartaoGera, TitulosDaOperacaoAnteriorPassamANota)
{
    // Invoice operation 31. Titles 40/'01' and 40/'02' of dealership 1, and 41/'01' of dealership
    // 2, belong to earlier operation 77; only the first has a history.
    db.load({"update FAT_MOVIMENTO_CAPA set OPERACAO = 31",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, OPERACAO,"
             " OPERACAO_ANT, HISTORICO) values (1, 1, 40, '01', 500, 'CT', 77, 77, 'VENDA BALCAO')",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, OPERACAO,"
             " OPERACAO_ANT) values (1, 1, 40, '02', 500, 'CT', 77, 77)",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, OPERACAO,"
             " OPERACAO_ANT) values (1, 2, 41, '01', 500, 'CT', 77, 77)"});
    CondicaoCartao(1);
    // Passing 77 as the earlier operation moves its card titles onto this invoice.
    gera->GeraTitulosCartao(1, 1, 9, "INTERBASE", &callback, 77);
    // The appended text names CONTATO 70 and the new operation 31.
    const QString texto = QStringLiteral("LANCAMENTO REF. PEDIDO(S) : 70 OPERACAO FIN: 31");
    // Moved titles take OPERACAO 31 and lose OPERACAO_ANT, which shows as 0 through coalesce. The
    // text is appended after CR LF, and a null history becomes CR LF plus the text.
    EXPECT_EQ(Linhas("select OPERACAO || '/' || coalesce(OPERACAO_ANT, 0) || '/' || HISTORICO"
                     " from FIN_TITULO where REVENDA = 1 and TITULO = 40 order by DUPLICATA"),
              QStringList({"31/0/VENDA BALCAO\r\n" + texto, "31/0/\r\n" + texto}));
    // Another dealership's titles stay where they are.
    EXPECT_EQ(Linhas("select OPERACAO_ANT from FIN_TITULO where REVENDA = 2"), QStringList({"77"}));
    // The card writer still runs for the condition: the client's next card title.
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    // 41/'01' here is dealership 1's new card title for condition 15.
    EXPECT_EQ(Linhas("select TITULO || '/' || DUPLICATA from FIN_TITULO where REVENDA = 1 and TITULO <> 40"),
              QStringList({"41/01"}));
}

TEST(DialetoHistorico, QuebraDeLinhaPorTipoDeBanco)
{
    // Each dialect reads a null column as empty, adds CR and LF with its own functions and ends
    // with its concatenation operator so text can follow. Indefinido gets the same text as
    // SqlServer.
    EXPECT_EQ(DialetoBanco(TTipoBanco::Firebird).ColunaComQuebraLinha("HISTORICO"),
              " COALESCE(HISTORICO, '') || ASCII_CHAR(13) || ASCII_CHAR(10) || ");
    EXPECT_EQ(DialetoBanco(TTipoBanco::Oracle).ColunaComQuebraLinha("HISTORICO"),
              " NVL(HISTORICO, '') || CHR(13) || CHR(10) || ");
    EXPECT_EQ(DialetoBanco(TTipoBanco::SqlServer).ColunaComQuebraLinha("HISTORICO"),
              " ISNULL(HISTORICO, '') + CHAR(13) + CHAR(10) + ");
    EXPECT_EQ(DialetoBanco(TTipoBanco::DB2).ColunaComQuebraLinha("HISTORICO"),
              " COALESCE(HISTORICO, '') || CHR(13) || CHR(10) || ");
    EXPECT_EQ(DialetoBanco(TTipoBanco::Indefinido).ColunaComQuebraLinha("HISTORICO"),
              " ISNULL(HISTORICO, '') + CHAR(13) + CHAR(10) + ");
}

// ---- the vehicle proposal -----------------------------------------------------------------

class PropostaGera : public GeracaoTitulos
{
protected:
    void SetUp() override
    {
        GeracaoTitulos::SetUp();
        // Invoice operation 31. Proposal 5 belongs to contact 70 with final negotiation 2, which
        // the payments below use.
        db.load({"update FAT_MOVIMENTO_CAPA set OPERACAO = 31",
                 "insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, NEGOCIACAO_FINAL)"
                 " values (1, 1, 5, 70, 2)"});
    }
    // A payment of the proposal's final negotiation and its title.
    void Pagamento(int numero, int condicao, const char *tipo, double titulo, double valor,
                   const QString &historico = QStringLiteral("null"), const char *status = "EM",
                   double pago = 0)
    {
        // The title number is printed with no decimals and the value with two.
        const QString t = QString::number(titulo, 'f', 0);
        const QString v = QString::number(valor, 'f', 2);
        // A payment of negotiation 2 that points at installment '01' of client 500's title, the
        // one it was paid with.
        db.exec(QStringLiteral("insert into VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO,"
                               " NUMERO_PAGAMENTO, CONDICAO, VAL_PAGAMENTO, DES_PAGAMENTO, TITULO,"
                               " DUPLICATA, CLIENTE, TIPO) values (1, 1, 5, 2, ") +
                QString::number(numero) + ", " + QString::number(condicao) + ", " + v +
                ", 'PAGAMENTO', " + t + ", '01', 500, '" + QString::fromLatin1(tipo) + "')");
        // The matching title sits under operation 50 with the given status. historico is raw SQL,
        // so the default "null" leaves it empty.
        db.exec(QStringLiteral("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE,"
                               " TIPO, STATUS, OPERACAO, VAL_TITULO, HISTORICO) values (1, 1, ") +
                t + ", '01', 500, '" + QString::fromLatin1(tipo) + "', '" +
                QString::fromLatin1(status) + "', 50, " + v + ", " + historico + ")");
        // A payment row is added only when pago is positive; it reduces the title's open balance.
        if (pago > 0)
            db.exec(QStringLiteral("insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO,"
                                   " DUPLICATA, CLIENTE, TIPO, NRO_PAGAMENTO, VAL_PAGAMENTO)"
                                   " values (1, 1, ") +
                    t + ", '01', 500, '" + QString::fromLatin1(tipo) + "', 1, " +
                    QString::number(pago, 'f', 2) + ")");
    }
    void CondicaoProposta(int contador, int condicao, double valor, int numeroPagamento)
    {
        // Links the condition to the proposal payment through NUMERO_PAGAMENTO and the same
        // DES_PAGAMENTO text.
        Condicao(contador, condicao, valor, ", DES_PAGAMENTO, NUMERO_PAGAMENTO",
                 ", 'PAGAMENTO', " + QString::number(numeroPagamento));
    }
};

TEST_F(PropostaGera, ChequeDaPropostaSoNaPrimeiraCondicaoDeCheque)
{
    FormaPagamento(13, "H");
    Pagamento(1, 13, "CH", 700, 500.00, "'CHEQUE DA PROPOSTA'");
    // Two accounting entries under operation 50, one with a complement and one without.
    db.load({"insert into CTB_LANCAMENTO (EMPRESA, REVENDA, ANO_MES, LANCAMENTO, OPERACAO,"
             " REVENDA_OPERACAO, HIS_COMPLEMENTAR) values (1, 1, 202502, 1, 50, 1, 'ENTRADA')",
             "insert into CTB_LANCAMENTO (EMPRESA, REVENDA, ANO_MES, LANCAMENTO, OPERACAO,"
             " REVENDA_OPERACAO) values (1, 1, 202502, 2, 50, 1)"});
    CondicaoProposta(1, 13, 500.00, 1);
    // Both conditions point at payment 1, yet FIN_TITULO ends with a single row under 31.
    CondicaoProposta(2, 13, 500.00, 1);
    Gera();
    EXPECT_FALSE(modulo->Erro) << mensagens.join('|').toStdString();
    // The history gains " nf: 1001 Nova Operacao: 31".
    EXPECT_EQ(Linhas("select OPERACAO || '/' || HISTORICO from FIN_TITULO"),
              QStringList({"31/CHEQUE DA PROPOSTA nf: 1001 Nova Operacao: 31"}));
    // Entries of operation 50 move to 31 and gain " nf: 1001", so a null complement becomes that
    // text alone.
    EXPECT_EQ(Linhas("select OPERACAO || '/' || HIS_COMPLEMENTAR from CTB_LANCAMENTO order by LANCAMENTO"),
              QStringList({"31/ENTRADA nf: 1001", "31/ nf: 1001"}));
    // One gatehouse row for the cheque, with its title, installment, client and value.
    EXPECT_EQ(Linhas("select TIPO || '/' || TITULO || '/' || DUPLICATA || '/' || CLIENTE || '/' ||"
                     " cast(VAL_PAGAMENTO as varchar(20)) from GER_PORTARIA"),
              QStringList({"CH/700/01/500/500.00"}));
}

TEST_F(PropostaGera, HistoricoNuloRecebeAsMarcas)
{
    FormaPagamento(13, "H");
    Pagamento(1, 13, "CH", 700, 500.00);
    CondicaoProposta(1, 13, 500.00, 1);
    Gera();
    // A null history is read as empty, so the result starts with the appended text's own space, as
    // the brackets show.
    EXPECT_EQ(Linhas("select '[' || HISTORICO || ']' from FIN_TITULO"),
              QStringList({"[ nf: 1001 Nova Operacao: 31]"}));
}

TEST_F(PropostaGera, AdiantamentoPagoDaPropostaRecusado)
{
    FormaPagamento(12, "B");
    // Advance 900 already has status 'PT'.
    Pagamento(1, 12, "AD", 900, 500.00, "'SINAL'", "PT");
    CondicaoProposta(1, 12, 500.00, 1);
    ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, QString()));
    ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 9, QString()));
    // Called alone with contact 70, operation 31, invoice 1001 and type 'B'.
    gera->TransfereTitulosProposta(1, 1, 70, 31, 1001, QLatin1Char('B'), &callback);
    EXPECT_TRUE(modulo->Erro);
    EXPECT_EQ(mensagens,
              QStringList({QString::fromUtf8("mtError#$#[Erro 2605] A proposta possui adiantamento de "
                                             "contas a receber com pagamentos.\r\nÉ preciso estornar os "
                                             "pagamentos antes de emitir a nota fiscal.")}));
    // The step goes on: the title still moves.
    EXPECT_EQ(Linhas("select OPERACAO from FIN_TITULO"), QStringList({"31"}));
}

// ---- the advance of a condition ------------------------------------------------------------

class AdiantamentoGera : public PropostaGera
{
protected:
    void SetUp() override
    {
        PropostaGera::SetUp();
        // Condition 14 is an advance 'A' that pays proposal payment 1 of 500.00.
        FormaPagamento(14, "A");
        CondicaoProposta(1, 14, 500.00, 1);
        ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, QString()));
        ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 9, QString()));
    }
    // The advance found for condition 14 at one day, as TITULO/CLIENTE.
    QString Localiza()
    {
        // The invoice's TIPO_OS is read from the loaded row.
        EXPECT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, QString()));
        if (!gera->LocalizaAdiantamento(1, 1, 70, 14, 1, &callback))
            return QStringLiteral("nenhum");
        // Reads title and client from the record the look-up leaves current in cdsFormaPagamento.
        return QString::number(modulo->cdsFormaPagamento->FieldByName("TITULO")->AsInteger()) + "/" +
               QString::number(modulo->cdsFormaPagamento->FieldByName("CLIENTE")->AsInteger());
    }
    void Adiantamento(int revenda, double titulo, double valor, const char *status = "EM")
    {
        // An AD title of client 500, installment '01', in the given dealership.
        db.exec(QStringLiteral("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE,"
                               " TIPO, STATUS, VAL_TITULO) values (1, ") +
                QString::number(revenda) + ", " + QString::number(titulo, 'f', 0) + ", '01', 500, 'AD', '" +
                QString::fromLatin1(status) + "', " + QString::number(valor, 'f', 2) + ")");
    }
};

TEST_F(AdiantamentoGera, FichaDaOrdemDeServicoPrimeiro)
{
    Adiantamento(1, 800, 500.00);
    // The workshop-order form names advance 800 of client 500 for order type 'F'. The attendance
    // form names 801 with CLIENTE_TITULO 0, and the expected 600 is contact 70's client.
    db.load({"insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, CLIENTE_TITULO, CONDICAO,"
             " NRO_DIAS, ORIGEM, TIPO_SERVICO_OS, VALOR, TITULO, DUPLICATA) values"
             " (1, 1, 3, 500, 14, 1, 'G', 'F', 500.00, 800, '01')",
             "insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CLIENTE_TITULO, CONDICAO,"
             " CONTADOR, NRO_DIAS, VALOR, TITULO, DUPLICATA) values (1, 1, 70, 0, 14, 1, 1, 500.00, 801, '01')",
             "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, 70, 600)"});
    EXPECT_EQ(Localiza(), QStringLiteral("801/600"));  // no workshop order type: the attendance's
    // With TIPO_OS 'F', the order form's advance is taken ahead of the attendance's.
    db.exec("update FAT_MOVIMENTO_CAPA set TIPO_OS = 'F'");
    EXPECT_EQ(Localiza(), QStringLiteral("800/500"));
    // A paid advance is not offered by the order form.
    db.exec("update FIN_TITULO set STATUS = 'PT' where TITULO = 800");
    EXPECT_EQ(Localiza(), QStringLiteral("801/600"));
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(AdiantamentoGera, AdiantamentoDaPropostaPeloSaldo)
{
    FormaPagamento(12, "A");
    db.exec("update FAT_OPERACAO_CONDICAO set CONDICAO = 12");
    ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 9, QString()));
    // Advance 900 of 500.00 pays proposal payment 1.
    Pagamento(1, 12, "AD", 900, 500.00);
    EXPECT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, QString()));
    EXPECT_TRUE(gera->LocalizaAdiantamento(1, 1, 70, 12, 1, &callback));
    EXPECT_EQ(modulo->cdsFormaPagamento->FieldByName("TITULO")->AsInteger(), 900);
    EXPECT_FALSE(modulo->Erro);

    // A payment of 100.00 leaves 400.00: refused, and not found.
    db.exec("insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
            " NRO_PAGAMENTO, VAL_PAGAMENTO) values (1, 1, 900, '01', 500, 'AD', 1, 100.00)");
    // The balance is 500.00 - 100.00 = 400.00, below the payment's 500.00.
    EXPECT_FALSE(gera->LocalizaAdiantamento(1, 1, 70, 12, 1, &callback));
    EXPECT_TRUE(modulo->Erro);
    EXPECT_EQ(mensagens, QStringList({"mtError#$#[Erro 2639] Adiantamento possui saldo menor que o valor do "
                                      "pagamento."}));

    // A return on the advance opens its balance again.
    db.exec("insert into FIN_DEVOLUCAO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
            " NRO_DEVOLUCAO, VAL_DEVOLUCAO) values (1, 1, 900, '01', 500, 'AD', 1, 100.00)");
    mensagens.clear();
    // 500.00 - 100.00 + 100.00 = 500.00 covers the payment again.
    EXPECT_TRUE(gera->LocalizaAdiantamento(1, 1, 70, 12, 1, &callback));
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(AdiantamentoGera, OutraRevendaNaoPagaACondicao)
{
    // The same attendance number in dealership 2: its proposal, its forms.
    FormaPagamento(12, "A");
    db.exec("update FAT_OPERACAO_CONDICAO set CONDICAO = 12");
    ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 9, QString()));
    db.load({"update VEI_PROPOSTA set REVENDA = 2",
             "insert into VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, NUMERO_PAGAMENTO,"
             " CONDICAO, VAL_PAGAMENTO, TITULO, DUPLICATA, CLIENTE, TIPO) values"
             " (1, 2, 5, 2, 1, 12, 500.00, 900, '01', 500, 'AD')",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS,"
             " VAL_TITULO) values (1, 2, 900, '01', 500, 'AD', 'EM', 500.00)",
             "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 2, 70, 500)",
             "insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONDICAO, CONTADOR, NRO_DIAS,"
             " VALOR, TITULO, DUPLICATA) values (1, 2, 70, 12, 1, 1, 500.00, 900, '01')"});
    EXPECT_TRUE(modulo->CarregaInformacaoNota(1, 1, 9, QString()));
    // The invoice is in dealership 1, so the proposal, contact, advance and form in dealership 2
    // are not found, and no error is raised.
    EXPECT_FALSE(gera->LocalizaAdiantamento(1, 1, 70, 12, 1, &callback));
    EXPECT_FALSE(modulo->Erro);
}

TEST_F(AdiantamentoGera, PagamentoDaPropostaComSaldoAberto)
{
    FormaPagamento(16, "R");
    db.exec("update FAT_OPERACAO_CONDICAO set CONDICAO = 16");
    ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 9, QString()));
    // Card payment 2 on title 710 of 500.00.
    Pagamento(2, 16, "CT", 710, 500.00);
    EXPECT_FALSE(gera->LocalizaPagamentoProposta(1, 1, 1, 70));  // no cheque
    EXPECT_TRUE(gera->LocalizaPagamentoProposta(1, 1, 2, 70));
    EXPECT_EQ(modulo->cdsFormaPagamento->FieldByName("TITULO")->AsInteger(), 710);
    // A payment of 0.01 leaves 499.99 against the 500.00 payment, and the look-up then fails.
    db.exec("insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
            " NRO_PAGAMENTO, VAL_PAGAMENTO) values (1, 1, 710, '01', 500, 'CT', 1, 0.01)");
    EXPECT_FALSE(gera->LocalizaPagamentoProposta(1, 1, 2, 70));
}

TEST_F(AdiantamentoGera, AdiantamentoDaCondicaoPagoELiberadoNaPortaria)
{
    // The attendance's advance 801 of client 600 pays condition 14 and is
    // released at the gatehouse.
    db.load({"insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CLIENTE_TITULO, CONDICAO,"
             " CONTADOR, NRO_DIAS, VALOR, TITULO, DUPLICATA) values (1, 1, 70, 600, 14, 1, 1, 500.00, 801, '01')",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS, VAL_TITULO)"
             " values (1, 1, 801, '01', 600, 'AD', 'EM', 500.00)"});
    // diferenca is passed by reference and reused across both runs.
    double diferenca = 0;
    // Advance 801 is paid in full: status PT, a payment of 500.00 and a gatehouse row for
    // dealership 1.
    gera->GeraTitulosAdiantamento(1, 1, 9, "INTERBASE", &callback, QString(), false, diferenca);
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_FALSE(modulo->Erro);
    EXPECT_EQ(Linhas("select STATUS from FIN_TITULO where TITULO = 801"), QStringList({"PT"}));
    EXPECT_EQ(Linhas("select cast(VAL_PAGAMENTO as varchar(20)) from FIN_TITULO_PAGAMENTO where TITULO = 801"),
              QStringList({"500.00"}));
    EXPECT_EQ(Linhas("select TIPO || '/' || TITULO || '/' || CLIENTE || '/' || REVENDA_TITULO from GER_PORTARIA"),
              QStringList({"AD/801/600/1"}));

    // A negative amount first owes the client a new advance, released too;
    // the search still follows (nothing found here).
    db.exec("delete from OFI_FORMA_PAGAMENTO");
    db.exec("delete from GER_PORTARIA");
    db.exec("update FAT_OPERACAO_CONDICAO set VAL_OPERACAO_CONDICAO = -50.00");
    ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 9, QString()));
    gera->GeraTitulosAdiantamento(1, 1, 9, "INTERBASE", &callback, QString(), false, diferenca);
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_FALSE(modulo->Erro);
    // The new advance is title 1 of the invoice's client 500 for 50.00, with TIPO_COBRANCA 'P'.
    EXPECT_EQ(Linhas("select TITULO || '/' || CLIENTE || '/' || VAL_TITULO || '/' || TIPO_COBRANCA from FIN_TITULO"
                     " where TIPO = 'AD' and CLIENTE = 500"),
              QStringList({"1/500/50.00/P"}));
    EXPECT_EQ(Linhas("select TIPO || '/' || TITULO || '/' || CLIENTE || '/' || VAL_PAGAMENTO from GER_PORTARIA"),
              QStringList({"AD/1/500/50.00"}));
}

} // namespace
