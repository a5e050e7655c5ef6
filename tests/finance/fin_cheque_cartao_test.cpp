// The cheque and card title writers: one CH title per post-dated cheque, one
// CT title per card installment with the fee written back on the invoice's
// condition row, the gatehouse rows, the due dates of the card, the QR
// payment item, and the cheque data refused before anything is written.
//
// The invoice of fin_titulos_apoio.h moved to FATOPERACAO 88, OPERACAO 77,
// department 3 ('O'), user 12, entered 02/03/2026.
#include "fin_titulos_apoio.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Re-declares three generator methods of TdmIntegracaoFinanceiraServer in a public section, so the
// fixture can call the cheque writer, the card writer and the whole generation directly on the
// module.
class ModuloCheque : public ModuloTitulos
{
public:
    using TdmIntegracaoFinanceiraServer::GeraTitulos;
    using TdmIntegracaoFinanceiraServer::GravaTituloCartao;
    using TdmIntegracaoFinanceiraServer::GravaTituloCheque;
};

// History text that every CH and CT title here is expected to carry; its OPERACAO 88 is the
// FATOPERACAO that SetUp writes on the invoice, not its OPERACAO 77.
const QString kHistorico = QStringLiteral("LANCAMENTO REF. NOTA(S) FISCAL(IS) : 1001 OPERACAO: 88");

// Fixture for both writers: it moves the invoice to operation 88, adds a cheque-pre condition 30
// and a card condition 40, and builds the module before each test.
class ChequeCartao : public NotaFinanceira
{
protected:
    void SetUp() override
    {
        // The base setup must run first, because the update below changes the invoice row it
        // creates.
        NotaFinanceira::SetUp();
        // Department 3 is given identification 'O'. Test CartaoSemTaxaNulo... changes it to 'P'
        // and then expects no GER_PORTARIA rows, so this value is what lets the card tests expect
        // gatehouse rows.
        db.load({
            "update FAT_MOVIMENTO_CAPA set FATOPERACAO = 88, OPERACAO = 77, DEPARTAMENTO = 3,"
            " USUARIO = 12, DTA_ENTRADA_SAIDA = '2026-03-02', DTA_DOCUMENTO = '2026-03-02'",
            "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO)"
            " values (1, 1, 3, 'O')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 30, 'P', 'CHEQUE PRE')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 40, 'T', 'CARTAO')",
        });
        // The object is created as a ModuloCheque, so the static_cast on the next line is valid;
        // `cheque` is only a typed alias and `modulo` keeps ownership.
        modulo = std::make_unique<ModuloCheque>();
        cheque = static_cast<ModuloCheque *>(modulo.get());
        // Fixing today's date makes DTA_ULTIMA_ALTERACAO come out as 2026-03-02 in the card
        // checks.
        modulo->DataAtual = rtl::EncodeDate(2026, 3, 2);
        modulo->NotaFiscalFatura = QLatin1Char('S');
    }

    // A condition row of the invoice (operation 88).
    void CondicaoNota(int contador, int condicao, double valor, const QString &colunas = QString(),
                      const QString &valores = QString())
    {
        // Builds the insert by concatenation, so `colunas` and `valores` must each start with ", "
        // and list the same fields in the same order. The amount is written with two decimals. For
        // example, (1, 40, 100.00, ", NUMERO_PARCELAS_CARTAO", ", 2") gives "...
        // VAL_OPERACAO_CONDICAO, NUMERO_PARCELAS_CARTAO) values (1, 1, 88, 1, 40, 100.00, 2)".
        db.exec(QStringLiteral("insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO,"
                               " CONTADOR, CONDICAO, VAL_OPERACAO_CONDICAO") +
                colunas + QStringLiteral(") values (1, 1, 88, ") + QString::number(contador) +
                QStringLiteral(", ") + QString::number(condicao) + QStringLiteral(", ") +
                QString::number(valor, 'f', 2) + valores + QStringLiteral(")"));
    }
    // Loads the invoice header first and then its condition rows, the order the writers rely on.
    // It is called again after each case's data changes, so the module sees fresh rows.
    void CarregaNota()
    {
        // ASSERT_TRUE inside a void helper returns only from this helper on failure. The calling
        // test goes on running and reports its own failures.
        ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 88, QString()));
        ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 88, QString()));
    }
    // The card state the generation leaves before each installment.
    void EstadoCartao(double parcela, double ajuste, double taxaParcela, double ajusteTaxa,
                      int resto, double taxa = 3)
    {
        // The generation would normally set these values before each installment. In the first
        // card test, the adjustments (0.01 on value and fee) go only to the installment numbered
        // `resto`.
        modulo->dPvValorParcela = parcela;
        modulo->dPvAjusteValorTitulo = ajuste;
        modulo->dPvParcelaTaxaAdm = taxaParcela;
        modulo->dPvAjusteTaxaAdm = ajusteTaxa;
        modulo->iPvParcelaResto = resto;
        modulo->Taxa = taxa;
        // Zero days, no fixed due day, no running total and no chosen CT number reset the state
        // left by the previous case. With NumeroTituloCT at 0, the tests expect the number to be
        // the client's highest CT plus one, or 1 when none exists.
        modulo->NumeroDiasCartao = 0;
        modulo->sPvVencFixo.clear();
        modulo->ValorTotal = 0;
        modulo->NumeroTituloCT = 0;
    }
    void Cartao(int parcelas)
    {
        for (int p = 1; p <= parcelas; ++p) {
            // The writer reads the current installment from ParcelasProcessadasCartao, so it is
            // set to 1, 2, ... before each call; the uint8_t cast holds the small counts used
            // here.
            modulo->ParcelasProcessadasCartao = static_cast<std::uint8_t>(p);
            cheque->GravaTituloCartao(1, 1, 88, "INTERBASE");
        }
    }
    void GravaCheque()
    {
        // The counter is reset so each call writes the cheque as a new first pass; the repeated
        // call in UmTituloDoCheque still gets DUPLICATA 01 from the rows already written.
        modulo->ParcelasProcessadasChequePre = 0;
        cheque->GravaTituloCheque(1, 1, 88, "INTERBASE");
    }
    QString Um(const QString &sql)
    {
        // An empty result becomes "<nenhuma>", so a missing row fails the comparison with a
        // readable value instead of reading first() of an empty list.
        const QStringList l = Linhas(sql);
        return l.isEmpty() ? QStringLiteral("<nenhuma>") : l.first();
    }

    ModuloCheque *cheque = nullptr;
};

// ---- card -------------------------------------------------------------------------------

TEST_F(ChequeCartao, CartaoParcelasComRestoNaParcelaIndicada)
{
    struct Caso
    {
        const char *nome;
        int resto;
        QStringList valores;
    };
    // Each expected row reads "DUPLICATA VAL_TITULO VAL_TAXA_ADMINISTRATIVA". For resto 3: 33.33 +
    // 33.33 + (33.33 + 0.01) = 100.00, and the fees are 1.00, 1.00, 1.01.
    const Caso casos[] = {
        {"resto na última", 3, {"01 33.33 1.00", "02 33.33 1.00", "03 33.34 1.01"}},
        {"resto na primeira", 1, {"01 33.34 1.01", "02 33.33 1.00", "03 33.33 1.00"}},
    };
    // The NSU is written with a doubled quote for SQL and is expected back as NSU'1 on every
    // title.
    CondicaoNota(1, 40, 100.00, ", BANCO, NUMERO_PARCELAS_CARTAO, NUMERO_NSU, NUMERO_LOTE_CARTAO",
                 ", 10, 3, 'NSU''1', 'LOTE 9'");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Client 500's highest CT is 7, so the new titles take number 8. The 90 of client 501 and
        // the 91 of kind CR must be ignored, or the number would differ.
        db.load({"delete from FIN_TITULO", "delete from GER_PORTARIA",
                 "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)"
                 " values (1, 1, 7, '01', 500, 'CT')",
                 // Another client's and another kind's higher numbers do not count.
                 "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)"
                 " values (1, 1, 90, '01', 501, 'CT')",
                 "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)"
                 " values (1, 1, 91, '01', 500, 'CR')"});
        CarregaNota();
        // The default fee of 3 is expected as TAXA_ADMINISTRADORA 3.0000, both on the titles and
        // written back on the condition row.
        EstadoCartao(33.33, 0.01, 1.00, 0.01, c.resto);
        Cartao(3);
        EXPECT_FALSE(modulo->Erro);
        // ValorTotal adds up the installments written, including the adjustment: 33.33 × 3 + 0.01.
        EXPECT_NEAR(modulo->ValorTotal, 100.00, 1e-9);
        EXPECT_EQ(Linhas("select DUPLICATA || ' ' || cast(VAL_TITULO as varchar(20)) || ' ' ||"
                         " cast(VAL_TAXA_ADMINISTRATIVA as varchar(20)) from FIN_TITULO"
                         " where TIPO = 'CT' and TITULO = 8 and CLIENTE = 500 order by DUPLICATA"),
                  c.valores);
        // `distinct` returning a single row proves that all three installments share these fields.
        // A null CONDICAO_PAGAMENTO shows as -1 through coalesce.
        EXPECT_EQ(Linhas("select distinct TIPO_COBRANCA || ' ' || STATUS || ' ' || AUTORIZACAO || ' ' ||"
                         " PAGAR_RECEBER || ' ' || FATOPERACAO || ' ' || OPERACAO || ' ' || DEPARTAMENTO"
                         " || ' ' || USUARIO || ' ' || DTA_EMISSAO || ' ' || DTA_CONTABIL || ' ' ||"
                         " BANCO || ' ' || CONDICAO || ' ' || CONTADOR_OPERACAO_CONDICAO || ' ' ||"
                         " cast(TAXA_ADMINISTRADORA as varchar(20)) || ' ' || NSU || ' ' ||"
                         " NUMERO_LOTE_CARTAO || ' ' || DTA_ULTIMA_ALTERACAO || ' ' ||"
                         " cast(BASE_PCC as varchar(20)) || ' ' || coalesce(CONDICAO_PAGAMENTO, -1)"
                         " from FIN_TITULO where TIPO = 'CT' and TITULO = 8"),
                  QStringList({"S EM S R 88 77 3 12 2026-03-02 2026-03-02 10 40 1 3.0000 NSU'1 LOTE 9"
                               " 2026-03-02 0.00 -1"}));
        EXPECT_EQ(Linhas("select distinct HISTORICO from FIN_TITULO where TITULO = 8"), QStringList({kHistorico}));
        EXPECT_EQ(Um("select cast(TAXA_ADMINISTRADORA as varchar(20)) from FAT_OPERACAO_CONDICAO"), "3.0000");
        // There is one gatehouse row per installment, paying the title's value. section(' ', 1, 1)
        // takes the second field, so "03 33.34 1.01" gives 33.34.
        EXPECT_EQ(Linhas("select TIPO || ' ' || TITULO || ' ' || DUPLICATA || ' ' || CLIENTE || ' ' ||"
                         " OPERACAO || ' ' || cast(VAL_PAGAMENTO as varchar(20)) from GER_PORTARIA"
                         " order by CONTADOR"),
                  QStringList({"CT 8 01 500 88 " + c.valores[0].section(' ', 1, 1),
                               "CT 8 02 500 88 " + c.valores[1].section(' ', 1, 1),
                               "CT 8 03 500 88 " + c.valores[2].section(' ', 1, 1)}));
    }
}

TEST_F(ChequeCartao, CartaoSemTaxaNuloESemPortariaForaDaOficinaEVenda)
{
    // With identification 'P', the card titles are still written but no gatehouse row is expected.
    db.exec("update GER_DEPARTAMENTO set IDENTIFICACAO = 'P' where DEPARTAMENTO = 3");
    CondicaoNota(1, 40, 100.00, ", NUMERO_PARCELAS_CARTAO", ", 2");
    CarregaNota();
    // A zero fee and a zero fee per installment must give a null VAL_TAXA_ADMINISTRATIVA rather
    // than 0.00.
    EstadoCartao(50.00, 0, 0, 0, 2, 0);
    Cartao(2);
    EXPECT_FALSE(modulo->Erro) << mensagens.join('|').toStdString();
    // No bank on the condition: BANCO null; the first CT of the client is 1.
    EXPECT_EQ(Linhas("select TITULO || ' ' || DUPLICATA || ' ' || coalesce(BANCO, -1) || ' ' ||"
                     " coalesce(cast(VAL_TAXA_ADMINISTRATIVA as varchar(20)), 'null') from FIN_TITULO"
                     " order by DUPLICATA"),
              QStringList({"1 01 -1 null", "1 02 -1 null"}));
    EXPECT_EQ(Conta("select count(*) from GER_PORTARIA"), 0);
}

TEST_F(ChequeCartao, CartaoVencimentos)
{
    struct Caso
    {
        const char *nome;
        const char *entrada;
        const char *vencFixo;
        int dias;
        QStringList vencimentos;
    };
    // Three 30.00 installments per case. With 0 days the interval becomes 30: 02/03 + 30 = 01/04,
    // then 01/05 and 31/05. These non-fixed cases keep the 01/05 holiday and Sunday 31/05 as they
    // are.
    const Caso casos[] = {
        {"dias 0 são 30", "2026-03-02", "", 0, {"2026-04-01", "2026-05-01", "2026-05-31"}},
        {"dias do banco", "2026-03-02", "N", 15, {"2026-03-17", "2026-04-01", "2026-04-16"}},
        // 28/02 + 1 is Sunday 01/03; 30/04 + 1 is the holiday, then the weekend.
        {"dia fixo", "2026-01-31", "S", 30, {"2026-03-02", "2026-03-31", "2026-05-04"}},
        {"dia fixo sem mês curto", "2026-03-10", "S", 30, {"2026-04-10", "2026-05-11", "2026-06-10"}},
    };
    // The holiday is seen only by the fixed-day cases, where 30/04 + 1 falls on it.
    db.exec("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA)"
            " values (1, 1, '2026-05-01', 'F')");
    CondicaoNota(1, 40, 90.00, ", NUMERO_PARCELAS_CARTAO", ", 3");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec("delete from FIN_TITULO");
        // The entry date is the base of every due date, so it changes per case and the invoice is
        // loaded again afterwards.
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set DTA_ENTRADA_SAIDA = '") +
                QString::fromLatin1(c.entrada) + QLatin1Char('\''));
        CarregaNota();
        EstadoCartao(30.00, 0, 0, 0, 3, 0);
        modulo->NumeroDiasCartao = c.dias;
        modulo->sPvVencFixo = QString::fromLatin1(c.vencFixo);
        Cartao(3);
        EXPECT_FALSE(modulo->Erro) << mensagens.join('|').toStdString();
        EXPECT_EQ(Linhas("select DTA_VENCIMENTO from FIN_TITULO order by DUPLICATA"), c.vencimentos);
        // The writer stores the interval it used back on the module, so 0 must come back as 30.
        EXPECT_EQ(modulo->NumeroDiasCartao, c.dias == 0 ? 30 : c.dias);
    }
}

TEST_F(ChequeCartao, CartaoItemDoPagamentoQR)
{
    struct Caso
    {
        const char *nome;
        const char *item;
        const char *taxaTitulo;
        const char *banco;
        const char *condicaoPagamento;
        double taxaModulo;
    };
    // Item columns are (EMPRESA, REVENDA, CONTATO, SEQUENCIA, BANCO, CONDICAO,
    // TAXA_ADMINISTRADORA, VALOR). The item applies only in the cases with contact 70 and value
    // 450.00, equal to the condition. Otherwise, as with a null fee, the condition's bank 10 and
    // the module's fee of 3 are kept.
    const Caso casos[] = {
        {"item com taxa", "(1, 1, 70, 1, 20, 9, 2.5, 450.00)", "2.5000", "20", "9", 2.5},
        {"taxa de três casas", "(1, 1, 70, 1, 20, 9, 2.375, 450.00)", "2.3750", "20", "9", 2.375},
        {"item sem taxa nem banco nem condição", "(1, 1, 70, 1, null, null, 0, 450.00)", "3.0000", "10",
         "-1", 3},
        {"item de outro valor", "(1, 1, 70, 1, 20, 9, 2.5, 450.01)", "3.0000", "10", "-1", 3},
        {"item de outro atendimento", "(1, 1, 71, 1, 20, 9, 2.5, 450.00)", "3.0000", "10", "-1", 3},
    };
    CondicaoNota(1, 40, 450.00, ", BANCO, NUMERO_PARCELAS_CARTAO", ", 10, 3");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.load({"delete from FIN_TITULO", "delete from FAT_PAGTO_QRKOVRA_ITEM",
                 "update FAT_OPERACAO_CONDICAO set TAXA_ADMINISTRADORA = null"});
        db.exec(QStringLiteral("insert into FAT_PAGTO_QRKOVRA_ITEM (EMPRESA, REVENDA, CONTATO, SEQUENCIA,"
                               " BANCO, CONDICAO, TAXA_ADMINISTRADORA, VALOR) values ") +
                QString::fromLatin1(c.item));
        CarregaNota();
        EstadoCartao(150.00, 0, 4.50, 0, 3, 3);
        Cartao(3);
        EXPECT_FALSE(modulo->Erro) << mensagens.join('|').toStdString();
        EXPECT_EQ(Linhas("select distinct cast(TAXA_ADMINISTRADORA as varchar(20)) || ' ' || BANCO || ' ' ||"
                         " coalesce(CONDICAO_PAGAMENTO, -1) from FIN_TITULO"),
                  QStringList({QString::fromLatin1(c.taxaTitulo) + " " + c.banco + " " + c.condicaoPagamento}));
        // Every case, used item or not, still writes three titles.
        EXPECT_EQ(Conta("select count(*) from FIN_TITULO"), 3);
        EXPECT_EQ(Um("select cast(TAXA_ADMINISTRADORA as varchar(20)) from FAT_OPERACAO_CONDICAO"),
                  QString::fromLatin1(c.taxaTitulo));
        // When the item is used, its fee replaces the module's Taxa, three decimals included.
        EXPECT_DOUBLE_EQ(modulo->Taxa, c.taxaModulo);
    }
}

TEST_F(ChequeCartao, CartaoQueFalhaAindaGravaATaxaDaCondicao)
{
    CondicaoNota(1, 40, 100.00, ", BANCO, NUMERO_PARCELAS_CARTAO", ", 10, 2");
    // The second installment's key is taken.
    db.exec("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO)"
            " values (1, 1, 4, '02', 500, 'CT')");
    CarregaNota();
    EstadoCartao(50.00, 0, 1.00, 0, 2, 2);
    // Fixing the number at 4 makes installment 02 collide with the row inserted above. Setting the
    // counter to 2 writes only that installment.
    modulo->NumeroTituloCT = 4;
    modulo->ParcelasProcessadasCartao = 2;
    cheque->GravaTituloCartao(1, 1, 88, "INTERBASE");
    EXPECT_TRUE(modulo->Erro);
    // The fee of 2 reaches the condition row even though the title insert failed.
    EXPECT_EQ(Um("select cast(TAXA_ADMINISTRADORA as varchar(20)) from FAT_OPERACAO_CONDICAO"), "2.0000");
    // The only FIN_TITULO row was inserted directly, so the failing write added no gatehouse row.
    EXPECT_EQ(Conta("select count(*) from GER_PORTARIA"), 0);
}

TEST_F(ChequeCartao, CartaoPelaGeracaoDosTitulos)
{
    // Bank 10 supplies a 2% fee and 30 days, which the generation reads itself instead of
    // EstadoCartao.
    db.exec("insert into FIN_BANCO (EMPRESA, REVENDA, BANCO, TAXA_ADMINISTRADORA, NUMERO_DIAS_CARTAO)"
            " values (1, 1, 10, 2, 30)");
    CondicaoNota(1, 40, 450.00, ", BANCO, NUMERO_PARCELAS_CARTAO", ", 10, 3");
    CarregaNota();
    cheque->GeraTitulos(1, 1, 88, "INTERBASE", QLatin1Char('N'), &callback, QString(), QString(), -1);
    EXPECT_FALSE(modulo->Erro) << mensagens.join('|').toStdString();
    // 450 over three installments is 150 each. The 2% fee is 3.00 per installment, and the title
    // keeps the net 147.00. The due dates are 30-day steps from 02/03.
    EXPECT_EQ(Linhas("select TIPO || ' ' || DUPLICATA || ' ' || cast(VAL_TITULO as varchar(20)) || ' ' ||"
                     " cast(VAL_TAXA_ADMINISTRATIVA as varchar(20)) || ' ' || DTA_VENCIMENTO || ' ' ||"
                     " cast(TAXA_ADMINISTRADORA as varchar(20)) from FIN_TITULO order by DUPLICATA"),
              QStringList({"CT 01 147.00 3.00 2026-04-01 2.0000", "CT 02 147.00 3.00 2026-05-01 2.0000",
                           "CT 03 147.00 3.00 2026-05-31 2.0000"}));
}

// ---- cheque -----------------------------------------------------------------------------

class ChequeNota : public ChequeCartao
{
protected:
    void SetUp() override
    {
        ChequeCartao::SetUp();
        // Adds the cheque condition with counter 1 and value 800. The doubled quotes are SQL
        // escapes, and the empty CMC7 code is later expected as null on the title.
        CondicaoNota(1, 30, 800.00,
                     ", BANCO, NUMERO_CHEQUE, DTA_VENCIMENTO_CHEQUE, NRO_BANCO_CHEQUE, AGENCIA_CHEQUE,"
                     " CONTA_CORRENTE_CHEQUE, PROPRIETARIO_CHEQUE, CODIGO_CMC7_CHEQUE, UF_COMPENSACAO,"
                     " DES_PAGAMENTO",
                     ", 10, '123456', '2026-04-15', '341', '1234', '00012-3', 'TITULAR D''ÁVILA', '',"
                     " 'SP', 'CHEQUE DO ''CLIENTE'''");
    }
    void Altera(const QString &atribuicao)
    {
        // The update has no where clause, so it changes every condition row of operation 88,
        // including a card row when one exists.
        db.exec(QStringLiteral("update FAT_OPERACAO_CONDICAO set ") + atribuicao);
    }
};

TEST_F(ChequeNota, UmTituloDoChequeComSeusDados)
{
    CarregaNota();
    GravaCheque();
    EXPECT_FALSE(modulo->Erro) << mensagens.join('|').toStdString();
    // The title number is the cheque number, the first installment is 00, and the due date is
    // DTA_VENCIMENTO_CHEQUE. NRO_BANCO_CHEQUE, AGENCIA_CHEQUE and CONTA_CORRENTE_CHEQUE fill the
    // *_FAVORECIDO fields, while BANCO comes from the condition.
    EXPECT_EQ(Linhas("select TIPO || ' ' || TITULO || ' ' || DUPLICATA || ' ' || CLIENTE || ' ' || TIPO_COBRANCA"
                     " || ' ' || ENVIADO_CUSTODIA || ' ' || AUTORIZACAO || ' ' || STATUS || ' ' ||"
                     " cast(VAL_TITULO as varchar(20)) || ' ' || DTA_VENCIMENTO || ' ' || DTA_EMISSAO || ' ' ||"
                     " BANCO || ' ' || BANCO_FAVORECIDO || ' ' || AGENCIA_FAVORECIDO || ' ' ||"
                     " CONTA_FAVORECIDO || ' ' || OPERACAO || ' ' || USUARIO || ' ' || CONDICAO || ' ' ||"
                     " CONTADOR_OPERACAO_CONDICAO || ' ' || UF_COMPENSACAO || ' ' ||"
                     " coalesce(CODIGO_CMC7_CHEQUE, 'null') || ' ' || coalesce(PRACA_COMPENSACAO, 'null')"
                     " || ' ' || cast(BASE_PCC as varchar(20)) from FIN_TITULO"),
              QStringList({"CH 123456 00 500 C 0 S EM 800.00 2026-04-15 2026-03-02 10 341 1234 00012-3 77 12"
                           " 30 1 SP null null 0.00"}));
    EXPECT_EQ(Um("select PROPRIETARIO_CHEQUE from FIN_TITULO"), QString::fromUtf8("TITULAR D'ÁVILA"));
    EXPECT_EQ(Um("select DES_PAGAMENTO from FIN_TITULO"), "CHEQUE DO 'CLIENTE'");
    EXPECT_EQ(Um("select HISTORICO from FIN_TITULO"), kHistorico);
    // The cheque also gets a gatehouse row of its full value, since the department is 'O'.
    EXPECT_EQ(Linhas("select TIPO || ' ' || TITULO || ' ' || DUPLICATA || ' ' || cast(VAL_PAGAMENTO as"
                     " varchar(20)) from GER_PORTARIA"),
              QStringList({"CH 123456 00 800.00"}));

    // A second cheque of the same number and client takes the next installment.
    GravaCheque();
    EXPECT_FALSE(modulo->Erro);
    EXPECT_EQ(Linhas("select DUPLICATA from FIN_TITULO order by DUPLICATA"), QStringList({"00", "01"}));
}

TEST_F(ChequeNota, BancoEAgenciaNulosOuZeroSaoNulos)
{
    struct Caso
    {
        const char *nome;
        const char *atribuicao;
        const char *esperado;
    };
    // The bank and agency are stored as numbers. '0' and empty or null inputs become null, and
    // '0012' loses its leading zeros to become 12.
    const Caso casos[] = {
        {"agência 0", "AGENCIA_CHEQUE = '0'", "341 null"},
        {"banco nulo", "NRO_BANCO_CHEQUE = null", "null 1234"},
        {"banco vazio", "NRO_BANCO_CHEQUE = ''", "null 1234"},
        {"agência com zeros à esquerda", "AGENCIA_CHEQUE = '0012'", "341 12"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Both values are restored before each case, so only the field changed by the case
        // differs.
        db.load({"delete from FIN_TITULO",
                 "update FAT_OPERACAO_CONDICAO set NRO_BANCO_CHEQUE = '341', AGENCIA_CHEQUE = '1234'"});
        Altera(QString::fromLatin1(c.atribuicao));
        CarregaNota();
        GravaCheque();
        EXPECT_FALSE(modulo->Erro) << mensagens.join('|').toStdString();
        EXPECT_EQ(Um("select coalesce(BANCO_FAVORECIDO, 'null') || ' ' || coalesce(AGENCIA_FAVORECIDO, 'null')"
                     " from FIN_TITULO"),
                  QString::fromLatin1(c.esperado));
    }
}

TEST_F(ChequeNota, DadoQueNaoEhNumeroInteiroRecusaSemEscrever)
{
    struct Caso
    {
        const char *nome;
        const char *atribuicao;
        const char *valor;
    };
    // Each case breaks one numeric field. Letters, null, empty, SQL text, a decimal point and a
    // minus sign are all refused.
    const Caso casos[] = {
        {"cheque com letra", "NUMERO_CHEQUE = '12A4'", "12A4"},
        {"cheque nulo", "NUMERO_CHEQUE = null", ""},
        {"cheque vazio", "NUMERO_CHEQUE = ''", ""},
        {"cheque com aspas", "NUMERO_CHEQUE = '1 or 1=1'", "1 or 1=1"},
        {"cheque decimal", "NUMERO_CHEQUE = '12.5'", "12.5"},
        {"banco com letra", "NRO_BANCO_CHEQUE = '34X'", "34X"},
        {"agência negativa", "AGENCIA_CHEQUE = '-12'", "-12"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // All three fields are set back to valid values first, so each case tests only its own bad
        // field.
        db.load({"update FAT_OPERACAO_CONDICAO set NUMERO_CHEQUE = '123456', NRO_BANCO_CHEQUE = '341',"
                 " AGENCIA_CHEQUE = '1234'"});
        Altera(QString::fromLatin1(c.atribuicao));
        mensagens.clear();
        // Erro is not cleared by the writer, so a flag left from the previous case would make the
        // next EXPECT_TRUE pass without a refusal.
        modulo->Erro = false;
        CarregaNota();
        GravaCheque();
        EXPECT_TRUE(modulo->Erro);
        // The run's callback is the generation's; here none is set, so the
        // refusal goes to the text log. Through the generation it reaches
        // the caller (below).
        EXPECT_EQ(Conta("select count(*) from FIN_TITULO"), 0);
        EXPECT_EQ(Conta("select count(*) from GER_PORTARIA"), 0);
    }
    // Through the generation the caller hears the builders' text.
    Altera("NUMERO_CHEQUE = '12A4'");
    CarregaNota();
    mensagens.clear();
    cheque->GeraTitulos(1, 1, 88, "INTERBASE", QLatin1Char('N'), &callback, QString(), QString(), -1);
    EXPECT_TRUE(modulo->Erro);
    // Through GeraTitulos, the callback receives exactly one message, quoting the refused value.
    EXPECT_EQ(mensagens,
              QStringList({QString::fromUtf8("mtError#$#'12A4' não é um número válido para o comando SQL")}));
    EXPECT_EQ(Conta("select count(*) from FIN_TITULO"), 0);
}

TEST_F(ChequeNota, BasePCCPelaParteDoTotal)
{
    // Client 500 has only PIS ST incidence set to 'S'.
    db.exec("insert into FAT_PESSOA_JURIDICA (CLIENTE, INCIDE_PIS_ST, INCIDE_COFINS_ST, INCIDE_CSLL)"
            " values (500, 'S', 'N', 'N')");
    struct Caso
    {
        const char *nome;
        const char *capa;
        const char *base;
    };
    // BASE_PCC is the cheque's share of the chosen base: 800 × 800 / 1000 = 640.00. A zero PIS
    // base falls back to the COFINS base: 800 × 500 / 1000 = 400.00. A zero invoice total gives
    // 0.00 instead of a division.
    const Caso casos[] = {
        {"base do PIS", "VAL_BASE_PIS_SUBTRIBUTA = 800.00, TOT_NOTA_FISCAL = 1000.00", "640.00"},
        {"base da COFINS sem a do PIS",
         "VAL_BASE_PIS_SUBTRIBUTA = 0, VAL_BASE_COFINS_SUBTRIBUTA = 500.00, TOT_NOTA_FISCAL = 1000.00",
         "400.00"},
        {"total zero", "VAL_BASE_PIS_SUBTRIBUTA = 800.00, TOT_NOTA_FISCAL = 0", "0.00"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec("delete from FIN_TITULO");
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set ") + QString::fromLatin1(c.capa));
        CarregaNota();
        GravaCheque();
        EXPECT_FALSE(modulo->Erro) << mensagens.join('|').toStdString();
        EXPECT_EQ(Um("select cast(BASE_PCC as varchar(20)) from FIN_TITULO"), QString::fromLatin1(c.base));
    }
}

TEST_F(ChequeNota, PelaGeracaoDosTitulosAoLadoDeUmCartao)
{
    // Adds a card condition with counter 2: 200.00 in two installments, with no bank and no fee.
    CondicaoNota(2, 40, 200.00, ", NUMERO_PARCELAS_CARTAO", ", 2");
    CarregaNota();
    cheque->GeraTitulos(1, 1, 88, "INTERBASE", QLatin1Char('N'), &callback, QString(), QString(), -1);
    EXPECT_FALSE(modulo->Erro) << mensagens.join('|').toStdString();
    // Each writer keeps its own numbering. The cheque uses its number and 00, and the card starts
    // at CT 1, splitting 200 into 100.00 and 100.00.
    EXPECT_EQ(Linhas("select TIPO || ' ' || TITULO || ' ' || DUPLICATA || ' ' || cast(VAL_TITULO as varchar(20))"
                     " from FIN_TITULO order by TIPO, DUPLICATA"),
              QStringList({"CH 123456 00 800.00", "CT 1 01 100.00", "CT 1 02 100.00"}));
    // There is one gatehouse row for the cheque and one for each of the two card installments.
    EXPECT_EQ(Conta("select count(*) from GER_PORTARIA"), 3);
}

} // namespace
