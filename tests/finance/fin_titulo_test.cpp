// The financial title row's builder and its neighbours: the gatehouse release
// row, the payers of leasing and CDC-financed sales, the title's share of the
// invoice's PIS/COFINS/CSLL and the marking of cash-regime reference titles.
#include "finance/InsercaoTitulo.h"
#include "fin_titulos_apoio.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <limits>

namespace {

// The value literal the builder writes for one value.
QString Literal(const std::function<void(TInsercaoTitulo &)> &adiciona)
{
    // Builds an insert holding one value and returns only that value's text. The 8 skips the
    // length of "values (", and the size arithmetic drops the closing parenthesis, so with one
    // column what is left is exactly the literal.
    TInsercaoTitulo ins("FIN_TITULO", "INTERBASE");
    adiciona(ins);
    const QString cmd = ins.Comando();
    const int inicio = cmd.indexOf("values (") + 8;
    return cmd.mid(inicio, cmd.size() - inicio - 1);
}

// Each case goes through Literal alone, so the builder's formatting is checked one value kind at a
// time. The second half covers the integration markers, the per-table cut and non-finite amounts.
TEST(InsercaoTitulo, CadaValorEscritoDeUmSoJeito)
{
    struct Caso
    {
        const char *nome;
        std::function<void(TInsercaoTitulo &)> adiciona;
        QString literal;
    };
    // This is 202 characters. Cutting HISTORICO at 200 keeps 199 H's and the X, which shows the
    // limit counts the text before the quotes are added.
    const QString historico = QString(199, 'H') + "XYZ";
    // Money prints two decimals with a dot and no thousands separator, so 1234567.891 becomes .89.
    // -0.001 rounds to zero and loses its sign, and percentages print four decimals. An
    // installment below 10 is padded to two digits while 123 stays whole, and a quote inside text
    // is doubled.
    const Caso casos[] = {
        {"dinheiro", [](TInsercaoTitulo &i) { i.Dinheiro("VAL_TITULO", 1234.5); }, "1234.50"},
        {"dinheiro negativo", [](TInsercaoTitulo &i) { i.Dinheiro("VAL_TITULO", -0.5); }, "-0.50"},
        {"dinheiro sem milhar", [](TInsercaoTitulo &i) { i.Dinheiro("VAL_TITULO", 1234567.891); },
         "1234567.89"},
        {"zero sem sinal", [](TInsercaoTitulo &i) { i.Dinheiro("VAL_TITULO", -0.001); }, "0.00"},
        {"percentual", [](TInsercaoTitulo &i) { i.Percentual("TAXA_ADMINISTRADORA", 2.375); }, "2.3750"},
        {"histórico cortado",
         [&](TInsercaoTitulo &i) { i.Texto("HISTORICO", QString(260, 'A')); }, "'" + QString(200, 'A') + "'"},
        {"histórico cortado antes das aspas",
         [&](TInsercaoTitulo &i) { i.Texto("HISTORICO", historico); }, "'" + QString(199, 'H') + "X'"},
        {"texto com máximo", [](TInsercaoTitulo &i) { i.Texto("NRO_PAC", "ABCDEF", 3); }, "'ABC'"},
        {"parcela 7", [](TInsercaoTitulo &i) { i.Duplicata("DUPLICATA", 7); }, "'07'"},
        {"parcela 123", [](TInsercaoTitulo &i) { i.Duplicata("DUPLICATA", 123); }, "'123'"},
        {"aspas dobradas", [](TInsercaoTitulo &i) { i.Texto("IDENTIFICACAO", "D'Ávila"); }, "'D''Ávila'"},
        {"data", [](TInsercaoTitulo &i) { i.Data("DTA_EMISSAO", rtl::EncodeDate(2025, 2, 14)); },
         "CAST('2025-02-14' AS DATE)"},
        {"nulo", [](TInsercaoTitulo &i) { i.Nulo("ORIGEM"); }, "null"},
        {"inteiro", [](TInsercaoTitulo &i) { i.Inteiro("CLIENTE", 500); }, "500"},
        {"número do título", [](TInsercaoTitulo &i) { i.Numero("TITULO", 1001.0); }, "1001"},
    };
    // The case name goes into the failure message, so a mismatch names its case.
    for (const Caso &c : casos)
        EXPECT_EQ(Literal(c.adiciona), c.literal) << c.nome;

    TInsercaoTitulo ins("FIN_TITULO", "INTERBASE");
    // ComIntegracao appends a marker to both the column list and the values list, glued to the
    // last entry with no comma, so the helpers below can drop it or turn it into the
    // cross-reference columns.
    ins.Inteiro("EMPRESA", 1).Texto("TIPO", "CR").ComIntegracao();
    EXPECT_EQ(ins.Comando(),
              "insert into FIN_TITULO (EMPRESA, TIPO@CAMPO_INTEGRACAO@) values (1, 'CR'@VALOR_INTEGRACAO@)");
    EXPECT_EQ(RemoveRefCruzada(ins.Comando()), "insert into FIN_TITULO (EMPRESA, TIPO) values (1, 'CR')");
    // PreencheRefCruzada puts a comma but no space before each added column and value, so this
    // part of the text is spaced differently from the builder's own ", ".
    EXPECT_EQ(PreencheRefCruzada(ins.Comando(), 2, 77),
              "insert into FIN_TITULO (EMPRESA, TIPO,REVENDA_REFCRUZADA,REFCRUZADA) values (1, 'CR',2,77)");

    // A history is a history only in FIN_TITULO.
    TInsercaoTitulo outra("GER_PORTARIA", "INTERBASE");
    // The same 260 characters reach GER_PORTARIA whole: the 200-character cut applies only when
    // the table named in the constructor is FIN_TITULO.
    outra.Texto("HISTORICO", QString(260, 'A'));
    EXPECT_TRUE(outra.Comando().contains(QString(260, 'A')));

    // Both NaN and infinity must make Dinheiro throw EConvertError with a message naming the
    // field. ADD_FAILURE is reached only when no exception comes out.
    for (double ruim : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        try {
            TInsercaoTitulo i("FIN_TITULO", "INTERBASE");
            i.Dinheiro("VAL_PIS", ruim);
            ADD_FAILURE() << "sem exceção";
        } catch (const rtl::EConvertError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("VAL_PIS"));
        }
    }
}

TEST(InsercaoTitulo, RateioDoPCCPeloValorDoTitulo)
{
    double csll = -1, pis = -1, cofins = -1;
    // Each tax is scaled by the title's share of the invoice. 300 of 1000 is 0.3, so 10.00 gives
    // 3.00, 6.50 gives 1.95 and 30.00 gives 9.00. The outputs start at -1 to show that each one is
    // written.
    ModuloTitulos::RateiaPCCTitulo(1000.00, 300.00, 10.00, 6.50, 30.00, csll, pis, cofins);
    EXPECT_DOUBLE_EQ(csll, 3.00);
    EXPECT_DOUBLE_EQ(pis, 1.95);
    EXPECT_DOUBLE_EQ(cofins, 9.00);
    // A zero invoice value must give zero for every tax; a division by that zero would not sum to
    // exactly 0.0.
    ModuloTitulos::RateiaPCCTitulo(0, 300.00, 10.00, 6.50, 30.00, csll, pis, cofins);
    EXPECT_EQ(csll + pis + cofins, 0.0);
    // Halves away from zero: 0.125 of 1.00 is 0.13.
    ModuloTitulos::RateiaPCCTitulo(800.00, 100.00, 1.00, 0, 0, csll, pis, cofins);
    EXPECT_DOUBLE_EQ(csll, 0.13);
}

class TituloNota : public NotaFinanceira
{
protected:
    // Reads every GER_PORTARIA row in CONTADOR order as one "|"-joined line of 15 columns. Nulls
    // become the word null, and VAL_PAGAMENTO is cast to text so the amount compares as its stored
    // decimal.
    QStringList Portarias()
    {
        QStringList linhas;
        QSqlQuery q(db.database());
        q.exec("select EMPRESA, REVENDA, OPERACAO, CONTADOR, TITULO, DUPLICATA, CLIENTE, TIPO,"
               " cast(VAL_PAGAMENTO as varchar(20)), NRO_APROVACAO, SITUACAO, OBSERVACAO, USUARIO, DTA_APROVACAO,"
               " REVENDA_TITULO from GER_PORTARIA order by CONTADOR");
        while (q.next()) {
            QStringList c;
            for (int i = 0; i < 15; ++i)
                c << (q.value(i).isNull() ? "null" : q.value(i).toString().trimmed());
            linhas << c.join("|");
        }
        return linhas;
    }
};

TEST_F(TituloNota, PortariaDeDepartamentoDeOficinaOuVendas)
{
    // As the expected rows show, a title dealership of 0 is written as the invoice dealership 1
    // while 3 stays 3. The amount -250.00 is stored as 250.00, the text "null" ends up as a SQL
    // null, and CONTADOR counts 1 then 2.
    modulo->GravaPortaria(1, 1, 0, -250.00, "N", "AD", "null", "00", 4, 500, 9, 8);
    modulo->GravaPortaria(1, 1, 3, 100.10, "N", "CR", "null", "01", 4, 500, 9, 8);
    EXPECT_EQ(Portarias(), QStringList({"1|1|9|1|8|00|500|AD|250.00|null|N|null|null|null|1",
                                        "1|1|9|2|8|01|500|CR|100.10|null|N|null|null|null|3"}));
    // Department 5 marked 'P' and department 6, which has no GER_DEPARTAMENTO row at all, both
    // write nothing and raise no error. Only the workshop department 4 has produced rows so far.
    db.exec("insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 5, 'P')");
    modulo->GravaPortaria(1, 1, 0, 10.00, "N", "CX", "null", "00", 5, 500, 9, 8);
    modulo->GravaPortaria(1, 1, 0, 10.00, "N", "CX", "null", "00", 6, 500, 9, 8);  // no department row
    EXPECT_EQ(Portarias().size(), 2);
    EXPECT_FALSE(modulo->Erro);

    // A release row that cannot be written fails the run.
    db.exec("update GER_DEPARTAMENTO set IDENTIFICACAO = 'V' where DEPARTAMENTO = 5");
    // With department 5 now 'V' a row is attempted. This write, with installment "0000", is the
    // one expected to fail: it sets Erro, registers one failure and leaves the table at two rows.
    modulo->GravaPortaria(1, 1, 0, 10.00, "N", "CX", "null", "0000", 5, 500, 9, 8);
    EXPECT_TRUE(modulo->Erro);
    EXPECT_EQ(modulo->FalhasRegistradas(), 1);
    EXPECT_EQ(Portarias().size(), 2);
}

TEST_F(TituloNota, PagadorDoLeasingEDoCDC)
{
    // Contact 70 of dealership 1 belongs to client 500, and its proposal 44 closes on negotiation
    // 2, financed by 800. Dealership 1's financing condition is 30. Dealership 2 has its own
    // contact 71, proposal 45 and financer 801.
    db.load({"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, 70, 500)",
             "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 2, 71, 501)",
             "insert into VEI_PARAMETRO (EMPRESA, REVENDA, CONDICAO_FINANCIAMENTO) values (1, 1, 30)",
             "insert into VEI_PARAMETRO (EMPRESA, REVENDA) values (1, 2)",
             "insert into VEI_NEGOCIACAO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, FINANCEIRA)"
             " values (1, 1, 44, 2, 800)",
             "insert into VEI_NEGOCIACAO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, FINANCEIRA)"
             " values (1, 2, 45, 1, 801)"});
    Condicao(1, 10, 1000.00);
    // The invoice's condition 10 is loaded so that the last case can make it equal to the
    // dealership's financing condition.
    Carrega();
    struct Caso
    {
        const char *nome;
        const char *preparo;
        int leasing, cdc;
    };
    // The statements accumulate and no case undoes the one before. With leasing switch F and a
    // proposal, leasing goes to the contact's client 500, while CDC, its switch still unset, goes
    // to financer 800. Switch C pays nobody until the proposal carries its own C marks, and then
    // both go to the financer. Once the invoice condition equals the financing condition, both go
    // to the contact's client.
    const Caso casos[] = {
        {"sem proposta", "update VEI_PARAMETRO set FATURAMENTO_LEASING = 'F'", 0, 0},
        {"chave F: o cliente do contato",
         "insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, NEGOCIACAO_FINAL) values (1, 1, 44, 70, 2)",
         500, 800},
        {"chave C sem a marca da proposta", "update VEI_PARAMETRO set FATURAMENTO_LEASING = 'C', FATURAMENTO_CDC = 'C'",
         0, 0},
        {"chave C com a marca: a financeira",
         "update VEI_PROPOSTA set FATURAMENTO_LEASING = 'C', FATURAMENTO_CDC = 'C'", 800, 800},
        {"condição de financiamento: o cliente do contato",
         "update VEI_PARAMETRO set CONDICAO_FINANCIAMENTO = 10 where REVENDA = 1", 500, 500},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec(c.preparo);
        EXPECT_EQ(modulo->BuscaClienteLeasing(1, 1, 70), c.leasing);
        EXPECT_EQ(modulo->BuscaClienteCDC(1, 1, 70), c.cdc);
    }
    // The same contact number in dealership 2 is another attendance.
    db.exec("insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, NEGOCIACAO_FINAL,"
            " FATURAMENTO_LEASING) values (1, 2, 45, 71, 1, 'C')");
    // Contact 71 has a proposal only in dealership 2, so dealership 1 finds none. Dealership 2's
    // parameters already carry C from the earlier unfiltered update, and its proposal is marked C,
    // so leasing goes to financer 801.
    EXPECT_EQ(modulo->BuscaClienteLeasing(1, 1, 71), 0);
    EXPECT_EQ(modulo->BuscaClienteLeasing(1, 2, 71), 801);
}

TEST_F(TituloNota, MarcaOsTitulosDaBaseDoPCCEIgnoraOResto)
{
    // Client 500 owns 1001/01, 1002/02 and 1002/03, and client 501 also has a 1001/01.
    for (const char *t : {"1001, '01'", "1002, '02'", "1002, '03'"})
        db.exec(QStringLiteral("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)"
                               " values (1, 1, ") + t + ", 500, 'CR')");
    db.exec("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO) values (1, 1, 1001, '01', 501, 'CR')");
    // Entries are split on ";" and each is read as title-installment after the "#"; the letters
    // before "#" do not pick the row. "abc" and the empty installment are skipped without error,
    // 1002/03 is not listed, and the client argument keeps client 501's 1001/01 unmarked.
    modulo->MarcaContatoBasePCC(1, 1, 70, 500, "x#1001-01;a#1002-02;b#abc-03;c#1002-");
    EXPECT_EQ(db.scalar("select list(TITULO || '/' || DUPLICATA || '/' || CLIENTE) from"
                        " (select * from FIN_TITULO where CONTATO_SERVIU_BASE_PCC = 70"
                        " order by TITULO, DUPLICATA, CLIENTE)").toString(),
              "1001/01/500,1002/02/500");
    EXPECT_FALSE(modulo->Erro);
    EXPECT_EQ(modulo->FalhasRegistradas(), 0);

    // An update that fails is logged and the next part still runs.
    db.exec("alter table FIN_TITULO alter CONTATO_SERVIU_BASE_PCC to CONTATO_BASE_PCC_ANTIGO");
    modulo->Erro = true;  // a failure before stays a failure
    modulo->MarcaContatoBasePCC(1, 1, 70, 500, "#1001-01;");
    EXPECT_TRUE(modulo->Erro);
    // Erro was already true, so this only shows that it is not reset. The failed update is not
    // counted in FalhasRegistradas.
    EXPECT_EQ(modulo->FalhasRegistradas(), 0);
}

} // namespace
