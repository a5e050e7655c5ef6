// The return run's collection of the returned invoice's titles: the
// decisions of the card, bonus and trade-in change collectors as tables,
// their queries on a real database, the post-dated cheque difference and the
// return run of the title generation.
#include "finance/NotaFiscalDevolucao.h"
#include "finance/NotaFiscalDevolucaoColeta.h"
#include "finance/udmIntegracaoFinanceiraServer.h"
#include "fin_devolucao_apoio.h"
#include "framework/BrevikUtilsLog.h"
#include "platform/rtl/Conversions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace devolucao;

namespace {

// Origin row of title 77, client 10, operation 9000, with ValorTitulo 150.00. The caller picks the
// type, duplicata, open amount to return and status.
TLinhaOrigem Linha(const QString &tipo, const QString &duplicata, double valorDevolver,
                   const QString &status = "EM")
{
    TLinhaOrigem l;
    l.Empresa = 1;
    l.Revenda = 1;
    l.Titulo = 77;
    l.Duplicata = duplicata;
    l.Cliente = 10;
    l.Tipo = tipo;
    l.Status = status;
    l.ValorDevolver = valorDevolver;
    l.ValorTitulo = 150.00;
    l.Operacao = 9000;
    return l;
}

// Condition 20 'CARTAO' with the amount to be covered by returned titles.
TCondicaoDevolucao Condicao(double valor)
{
    TCondicaoDevolucao c;
    c.Condicao = 20;
    c.Descricao = "CARTAO";
    c.Valor = valor;
    return c;
}

} // namespace

// ---- decisions ------------------------------------------------------------------------

TEST(DecisaoDevolucao, CartoesPeloValorDaCondicao)
{
    // What one collected card is expected to get: whether it is returned, how much, and its new
    // status.
    struct Esperado { bool devolver; double valor; const char *status; };
    struct Caso
    {
        double condicao;
        Esperado c01, c02;
        bool diferenca;
        double valorDiferenca;
    };
    // 300 covers both cards in full (DE). 100 covers 100 of the first (EM) and none of the second.
    // 400 leaves a difference of 400 - 300 = 100. 150.0005 counts as exactly the first card.
    const Caso casos[] = {
        {300.00, {true, 150.00, "DE"}, {true, 150.00, "DE"}, false, 0},
        {100.00, {true, 100.00, "EM"}, {false, 0, ""}, false, 0},
        {400.00, {true, 150.00, "DE"}, {true, 150.00, "DE"}, true, 100.00},
        // Equal within 0.001: the first card in full, the amount used up.
        {150.0005, {true, 150.00, "DE"}, {false, 0, ""}, false, 0},
        // What is left is a difference however large.
        {9999.00 + 300.00, {true, 150.00, "DE"}, {true, 150.00, "DE"}, true, 9999.00},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.condicao);
        // Two open cards of 150.00 each, in this order.
        const TColetaCartao coleta =
            DecideCartoes({Linha("CT", "01", 150.00), Linha("CT", "02", 150.00)}, Condicao(c.condicao));
        ASSERT_EQ(coleta.Titulos.size(), 2u);
        int i = 0;
        // Every card is collected and marked automatic; only returned ones get the history text.
        for (const Esperado &e : {c.c01, c.c02}) {
            const TTituloOrigem &t = coleta.Titulos[i++];
            EXPECT_TRUE(t.DevolucaoAutomatica);
            EXPECT_EQ(t.Devolver, e.devolver);
            EXPECT_NEAR(t.ValorDevolucao, e.valor, 1e-9);
            EXPECT_EQ(t.StatusDevolucao, e.status);
            EXPECT_EQ(t.HistoricoDevolucao,
                      e.devolver ? "Devolução efetuada no processo de devolução automática." : "");
            EXPECT_EQ(t.Condicao, 20);
            EXPECT_EQ(t.DescricaoCondicao, "CARTAO");
            EXPECT_EQ(t.Operacao, 9000);
            EXPECT_FALSE(t.IntegraPeloTitulo);
        }
        // A difference exists only when the condition exceeds what the cards take.
        ASSERT_EQ(coleta.Diferenca.has_value(), c.diferenca);
        if (c.diferenca) {
            EXPECT_NEAR(*coleta.Diferenca, c.valorDiferenca, 1e-9);
        }
    }
}

TEST(DecisaoDevolucao, CartaoQuitadoOuPagoEmParteENenhumCartao)
{
    {
        SCOPED_TRACE("cartão sem saldo: não devolve e não consome");
        // A card with 0.00 open takes nothing, so the whole 150.00 goes to the second card and no
        // difference is left.
        const TColetaCartao coleta = DecideCartoes(
            {Linha("CT", "01", 0.00, "PT"), Linha("CT", "02", 150.00)}, Condicao(150.00));
        EXPECT_FALSE(coleta.Titulos[0].Devolver);
        EXPECT_TRUE(coleta.Titulos[1].Devolver);
        EXPECT_NEAR(coleta.Titulos[1].ValorDevolucao, 150.00, 1e-9);
        EXPECT_FALSE(coleta.Diferenca.has_value());
    }
    {
        SCOPED_TRACE("pago 50.00 (PP) sob 300.00: devolve 100.00, PT");
        // A card of 150.00 with 100.00 open under 300.00 returns 100.00 as PT, leaving 300 - 100 =
        // 200 as the difference.
        const TColetaCartao coleta =
            DecideCartoes({Linha("CT", "01", 100.00, "PP")}, Condicao(300.00));
        EXPECT_TRUE(coleta.Titulos[0].Devolver);
        EXPECT_NEAR(coleta.Titulos[0].ValorDevolucao, 100.00, 1e-9);
        EXPECT_EQ(coleta.Titulos[0].StatusDevolucao, "PT");
        ASSERT_TRUE(coleta.Diferenca.has_value());
        EXPECT_NEAR(*coleta.Diferenca, 200.00, 1e-9);
    }
    {
        SCOPED_TRACE("nenhum cartão: nada, nem diferença");
        // An empty card list gives no titles and no difference, even with 300.00 to cover.
        const TColetaCartao coleta = DecideCartoes({}, Condicao(300.00));
        EXPECT_TRUE(coleta.Titulos.empty());
        EXPECT_FALSE(coleta.Diferenca.has_value());
    }
}

TEST(DecisaoDevolucao, TitulosDeBonusDaFormula)
{
    struct Caso
    {
        const char *nome;
        const char *exclui;
        double aberto;
        const char *status;
        bool coletado, devolver;
        const char *statusDevolucao;
        bool diferenca;
        double valorDiferenca;
    };
    // Only exclusion 'S' is collected. A title's returned amount is its open amount. The
    // difference is ValorTitulo minus the open amount, e.g. 1000 - 600 = 400, and a fully paid
    // title gives 1000 without being returned.
    const Caso casos[] = {
        {"aberto", "S", 1000.00, "EM", true, true, "DE", false, 0},
        {"pago 400.00", "S", 600.00, "PP", true, true, "PT", true, 400.00},
        {"pago por inteiro", "S", 0.00, "PT", true, false, "PT", true, 1000.00},
        {"não exclui", "N", 1000.00, "EM", false, false, "", false, 0},
        {"exclusão nula", "", 1000.00, "EM", false, false, "", false, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TLinhaOrigem l = Linha("CR", "01", c.aberto, c.status);
        l.DevolucaoAutomatica = c.exclui;
        l.ValorTitulo = 1000.00;
        l.Origem = "8";
        // The bonus decision takes only the rows; unlike the cards, it uses no condition amount.
        const std::vector<TColetaFormula> coleta = DecideFormulaCusteio({l});
        ASSERT_EQ(coleta.size(), c.coletado ? 1u : 0u);
        if (!c.coletado)
            continue;
        const TTituloOrigem &t = coleta[0].Titulo;
        EXPECT_TRUE(t.DevolucaoAutomatica);
        EXPECT_EQ(t.Devolver, c.devolver);
        EXPECT_NEAR(t.ValorDevolucao, c.aberto, 1e-9);
        EXPECT_EQ(t.StatusDevolucao, c.statusDevolucao);
        EXPECT_EQ(t.HistoricoDevolucao,
                  c.devolver ? "Devolução efetuada devido ao fato de ter sido gerado pela fórmula de "
                               "custeio e a linha da fórmula que gerou o mesmo, estava com a opção "
                               "<Devolver título na devolução do veículo> marcada."
                             : "");
        EXPECT_EQ(t.Origem, "8");
        ASSERT_EQ(coleta[0].Diferenca.has_value(), c.diferenca);
        if (c.diferenca) {
            EXPECT_NEAR(*coleta[0].Diferenca, c.valorDiferenca, 1e-9);
        }
    }
}

TEST(DecisaoDevolucao, AdiantamentosDeTrocoSomamAoFundo)
{
    // An automatic advance of 500.00 with its own condition, description and department.
    TLinhaOrigem automatico = Linha("AD", "00", 500.00);
    automatico.Titulo = 12;
    automatico.DevolucaoAutomatica = "S";
    automatico.Condicao = 31;
    automatico.DescricaoCondicao = "TROCO";
    automatico.Departamento = 4;
    TLinhaOrigem manual = Linha("AD", "00", 200.00);
    manual.Titulo = 13;
    manual.DevolucaoAutomatica = "N";
    // The 250.00 amount does not limit the advances; only IntegraPeloTitulo from the condition is
    // carried to them.
    TCondicaoDevolucao condicao = Condicao(250.00);
    condicao.IntegraPeloTitulo = true;

    // The fund is added to, not replaced: starting at 0, it ends at 500 + 200 = 700.
    double fundo = 0;
    const std::vector<TTituloOrigem> titulos =
        DecideAdiantamentosTroco({automatico, manual}, condicao, fundo);
    ASSERT_EQ(titulos.size(), 2u);
    EXPECT_NEAR(fundo, 700.00, 1e-9);
    // Both advances are kept; DevolucaoAutomatica follows each row's own 'S' or 'N'.
    EXPECT_TRUE(titulos[0].DevolucaoAutomatica);
    EXPECT_FALSE(titulos[1].DevolucaoAutomatica);
    // An advance is recorded as a payment of its open amount, with nothing to return.
    EXPECT_NEAR(titulos[0].ValorPagamento, 500.00, 1e-9);
    EXPECT_NEAR(titulos[0].ValorDevolucao, 0, 1e-9);
    EXPECT_EQ(titulos[0].Condicao, 31);
    EXPECT_EQ(titulos[0].DescricaoCondicao, "TROCO");
    EXPECT_EQ(titulos[0].Departamento, 4);
    EXPECT_TRUE(titulos[0].IntegraPeloTitulo);
    EXPECT_TRUE(titulos[0].HistoricoDevolucao.isEmpty());
}

// ---- the collectors on a database ---------------------------------------------------------

namespace {
// Lifts the loading, condition collection and generation members into public access for the
// database tests.
class ModuloColeta : public TdmIntegracaoFinanceiraServer
{
public:
    using TdmIntegracaoFinanceiraServer::CarregaCondicaoDias;
    using TdmIntegracaoFinanceiraServer::CarregaCondicoesNota;
    using TdmIntegracaoFinanceiraServer::CarregaInformacaoNota;
    using TdmIntegracaoFinanceiraServer::ColetaDevolucaoCondicao;
    using TdmIntegracaoFinanceiraServer::GeraTitulos;
};
} // namespace

// Original sale NF 4711 (exit 'S01', FATOPERACAO 900, OPERACAO 9000, STATUS
// 'F') of client 10; return NF 4321 (entry 'E01', subtype 'D', FATOPERACAO
// 910, OPERACAO 9100, FATOPERACAO_ORIGINAL 900). Conditions: 20 'F', 30 'T'
// (credit card), 31 'A', 32 'P', 40 'D'.
class ColetaDevolucao : public SessaoDevolucao<ModuloColeta>
{
protected:
    // Loads the sale 4711 and return 4321 with their conditions, client and department, then
    // builds the module only after the rows exist.
    void SetUp() override
    {
        SessaoDevolucao::SetUp();
        // The user of the session is 5, distinct from the invoices' user 7.
        aplicacao.SetUsuario(5);
        db.load({
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO)"
            " values ('E01', 'E', 'D')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO)"
            " values ('S01', 'S', 'N')",
            "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, TIPO_COBRANCA)"
            " values (10, 'JOÃO', 'F', 'B')",
            "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO)"
            " values (1, 1, 4, 'O')",
            "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO,"
            " DEVOLUCAO_AUTOMATICA) values (1, 20, 'F', 'A PRAZO', 'S')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO,"
            " TIPO_CARTAO, DEVOLUCAO_AUTOMATICA) values (1, 30, 'T', 'CARTAO', 'C', 'S')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO,"
            " DEVOLUCAO_AUTOMATICA) values (1, 31, 'A', 'TROCO', 'S')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO,"
            " DEVOLUCAO_AUTOMATICA) values (1, 32, 'P', 'CHEQUE PRE', 'S')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 40, 'D', 'DINHEIRO')",
            "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
            " values (1, 20, 30, 100)",
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL,"
            " SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, CLIENTE,"
            " DEPARTAMENTO, DTA_ENTRADA_SAIDA, DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL, STATUS)"
            " values (1, 1, 4711, '1', 'S01', 1, 900, 9000, 10, 4, '2025-04-01', '2025-04-01',"
            " 7, 1000.00, 'F')",
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL,"
            " SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, CLIENTE,"
            " DEPARTAMENTO, DTA_ENTRADA_SAIDA, DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL,"
            " FATOPERACAO_ORIGINAL, STATUS)"
            " values (1, 1, 4321, '1', 'E01', 1, 910, 9100, 10, 4, '2025-05-12', '2025-05-10',"
            " 7, 1000.00, 900, 'F')",
        });
        // The module and its return run are made after the rows, so they load them.
        CriaModulo();
    }

    // A condition row of an invoice's operation (900 the sale, 910 the return).
    void CondicaoOperacao(int operacao, int contador, int condicao, double valor,
                          const QString &tipoOperacao = "null")
    {
        // `tipoOperacao` is pasted as written ("null" or "'S'"). Every condition gets the cheque
        // due date 2025-06-30.
        db.exec("insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR,"
                " CONDICAO, VAL_OPERACAO_CONDICAO, TIPO_OPERACAO, DTA_VENCIMENTO_CHEQUE)"
                " values (1, 1, " + QString::number(operacao) + ", " + QString::number(contador) +
                ", " + QString::number(condicao) + ", " + QString::number(valor, 'f', 2) + ", " +
                tipoOperacao + ", '2025-06-30')");
    }
    // A title of the original invoice's operation.
    void Titulo(const QString &tipo, int titulo, const QString &duplicata, double valor,
                const QString &status = "EM", int condicao = 30,
                const QString &colunas = QString(), const QString &valores = QString())
    {
        // Titles always belong to operation 9000 / FATOPERACAO 900 with collection type 'C'. Extra
        // columns and values must begin with a comma.
        db.exec("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                " VAL_TITULO, STATUS, OPERACAO, FATOPERACAO, CONDICAO, TIPO_COBRANCA" + colunas +
                ") values (1, 1, " + QString::number(titulo) + ", '" + duplicata + "', 10, '" +
                tipo + "', " + QString::number(valor, 'f', 2) + ", '" + status + "', 9000, 900, " +
                QString::number(condicao) + ", 'C'" + valores + ")");
    }
    void Pagamento(const QString &tipo, int titulo, const QString &duplicata, int numero,
                   double valor)
    {
        // A payment row of a title, keyed the same way as Titulo's rows.
        db.exec("insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE,"
                " TIPO, NRO_PAGAMENTO, VAL_PAGAMENTO) values (1, 1, " + QString::number(titulo) +
                ", '" + duplicata + "', 10, '" + tipo + "', " + QString::number(numero) + ", " +
                QString::number(valor, 'f', 2) + ")");
    }
    // The return invoice loaded, its first condition current.
    void Carrega()
    {
        // The return invoice 910 is loaded before any collection, which reads its header and
        // conditions.
        ASSERT_TRUE(modulo->CarregaInformacaoNota(1, 1, 910, QString()));
        ASSERT_TRUE(modulo->CarregaCondicoesNota(1, 1, 910, QString()));
        // Moves to the first condition, so the collectors work on CONTADOR 1.
        modulo->cdsCondicoesNota->First();
        modulo->CarregaCondicaoDias(1);
    }
    // Keys such as "77-01", in list order, so the order of collection is compared too.
    QStringList Duplicatas(const TListaTitulosOrigem &lista)
    {
        QStringList d;
        for (int i = 0; i < lista.Count(); ++i)
            d << QString::number(lista.Items(i)->Titulo) + "-" + lista.Items(i)->Duplicata;
        return d;
    }

};

// Sale condition 300.00 of card type. Of the cards, only title 77 of operation 9000 with no bonus
// flag and not cancelled is read.
TEST_F(ColetaDevolucao, CartoesDaNotaOriginal)
{
    CondicaoOperacao(900, 1, 30, 300.00);
    Titulo("CT", 77, "02", 150.00);
    Titulo("CT", 77, "01", 150.00);
    // Not read: a bonus card, a cancelled card, a card of another invoice.
    Titulo("CT", 78, "01", 150.00, "EM", 30, ", ORIGEM_FORMULA_CUSTEIO", ", 'S'");
    Titulo("CT", 79, "01", 150.00, "CA");
    db.exec("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
            " VAL_TITULO, STATUS, OPERACAO, CONDICAO) values (1, 1, 80, '01', 10, 'CT', 150.00,"
            " 'EM', 9999, 30)");
    // 02 paid 50.00 and returned 20.00 already.
    Pagamento("CT", 77, "02", 1, 50.00);
    // Card 02 now has 150 - 50 paid - 20 returned = 80.00 open.
    db.exec("insert into FIN_DEVOLUCAO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
            " NRO_DEVOLUCAO, VAL_DEVOLUCAO) values (1, 1, 77, '02', 10, 'CT', 1, 20.00)");
    // The return condition is 400.00: it takes 150.00 + 80.00 = 230.00, leaving a difference of
    // 170.00.
    CondicaoOperacao(910, 1, 30, 400.00);
    Carrega();
    nota->BuscaTitulosOrigem("T", 900, &callback);

    // Ordered by duplicata, although 02 was inserted first.
    EXPECT_EQ(Duplicatas(nota->TitulosCartao), QStringList({"77-01", "77-02"}));
    EXPECT_NEAR(nota->TitulosCartao.Items(0)->ValorDevolucao, 150.00, 1e-9);
    EXPECT_NEAR(nota->TitulosCartao.Items(1)->ValorDevolucao, 80.00, 1e-9);
    EXPECT_EQ(nota->TitulosCartao.Items(0)->TipoCobranca, "C");
    ASSERT_EQ(nota->TitulosDiferenca.Count(), 1);
    const TTituloDiferenca *d = nota->TitulosDiferenca.Items(0);
    EXPECT_NEAR(d->ValorTitulo, 170.00, 1e-9);
    EXPECT_EQ(d->Historico, "Título gerado no processo de devolução automática.");
    EXPECT_EQ(d->Tipo, "CP");

    // Debit cards, service conditions and a cancelled original each add nothing: the counts stay
    // at the first run's 2 and 1.
    SCOPED_TRACE("condição do cartão de débito ou da venda de serviço: nada");
    db.exec("update FAT_CONDICAO_PAGAMENTO set TIPO_CARTAO = 'D' where CONDICAO = 30");
    nota->BuscaTitulosOrigem("T", 900, &callback);
    EXPECT_EQ(nota->TitulosCartao.Count(), 2);
    db.exec("update FAT_CONDICAO_PAGAMENTO set TIPO_CARTAO = 'C' where CONDICAO = 30");
    db.exec("update FAT_OPERACAO_CONDICAO set TIPO_OPERACAO = 'S' where OPERACAO = 900");
    nota->BuscaTitulosOrigem("T", 900, &callback);
    EXPECT_EQ(nota->TitulosCartao.Count(), 2);
    // Only a billed original counts.
    db.exec("update FAT_OPERACAO_CONDICAO set TIPO_OPERACAO = null where OPERACAO = 900");
    db.exec("update FAT_MOVIMENTO_CAPA set STATUS = 'C' where FATOPERACAO = 900");
    nota->BuscaTitulosOrigem("T", 900, &callback);
    EXPECT_EQ(nota->TitulosCartao.Count(), 2);
    EXPECT_EQ(nota->TitulosDiferenca.Count(), 1);
}

TEST_F(ColetaDevolucao, TitulosDeBonusComDiferencaLogoApos)
{
    const QString bonus = ", ORIGEM_FORMULA_CUSTEIO, EXCLUI_TITULO_NA_DEVOLUCAO, ORIGEM";
    // Bonus title with exclusion 'S' and origin 8, open in full.
    Titulo("CR", 501, "01", 1000.00, "EM", 30, bonus, ", 'S', 'S', 8");
    // Bonus title paid 400.00, leaving 600.00 open.
    Titulo("CR", 502, "01", 1000.00, "PP", 30, bonus, ", 'S', 'S', 8");
    Pagamento("CR", 502, "01", 1, 400.00);
    // Exclusion 'N' and a plain title: neither is collected.
    Titulo("CR", 503, "01", 1000.00, "EM", 30, bonus, ", 'S', 'N', 8");
    Titulo("CR", 504, "01", 1000.00, "EM", 30);  // not a bonus title
    CondicaoOperacao(910, 1, 20, 250.00);
    Carrega();
    nota->BuscaTitulosOrigem("FC", 900, &callback);

    ASSERT_EQ(nota->TitulosFormulaCusteio.Count(), 2);
    QStringList pares;
    // The order of collection is not checked, so the pairs are sorted before comparing.
    for (int i = 0; i < 2; ++i) {
        const TTituloOrigem *t = nota->TitulosFormulaCusteio.Items(i);
        pares << QString::number(t->Titulo) + "/" + QString::number(t->ValorDevolucao, 'f', 2) +
                     "/" + t->StatusDevolucao;
    }
    pares.sort();
    EXPECT_EQ(pares, QStringList({"501/1000.00/DE", "502/600.00/PT"}));
    ASSERT_EQ(nota->TitulosDiferenca.Count(), 1);
    // The difference of 400.00 is the amount already paid on title 502, and it keeps that title's
    // origin and client.
    EXPECT_NEAR(nota->TitulosDiferenca.Items(0)->ValorTitulo, 400.00, 1e-9);
    EXPECT_EQ(nota->TitulosDiferenca.Items(0)->Origem, "8");
    EXPECT_EQ(nota->TitulosDiferenca.Items(0)->Cliente, 10);
}

TEST_F(ColetaDevolucao, AdiantamentosDeTrocoDaTroca)
{
    // The sale's change conditions: -500.00 and -200.00 of type 'A'.
    CondicaoOperacao(900, 1, 31, -500.00);
    CondicaoOperacao(900, 2, 31, -200.00);
    CondicaoOperacao(900, 3, 31, -300.00, "'S'");  // a condition of services: none
    // Titles 12 and 13 match conditions and are collected. 14 to 18 are left out for the reasons
    // noted beside them, or for a PROPOSTA, a CR row with the same key, or cancellation.
    Titulo("AD", 12, "00", 500.00, "EM", 31);
    Titulo("AD", 13, "00", 200.00, "PP", 31);
    Pagamento("AD", 13, "00", 1, 50.00);
    Titulo("AD", 14, "00", 300.00, "EM", 31);   // its condition is of type 'S'
    Titulo("AD", 15, "00", 700.00, "EM", 31);   // no condition of its amount
    Titulo("AD", 16, "00", 500.00, "EM", 31, ", PROPOSTA", ", 3");
    Titulo("AD", 17, "00", 500.00, "EM", 31);
    Titulo("CR", 17, "00", 500.00, "EM", 31);  // a receivable of the same key
    Titulo("AD", 18, "00", 500.00, "CA", 31);
    // With INT_CONTABIL_DEV 'T', the collected advances are expected to carry IntegraPeloTitulo.
    db.exec("update FIN_PARAMETRO set INT_CONTABIL_DEV = 'T'");
    CondicaoOperacao(910, 1, 20, 250.00);
    Carrega();
    // The fund starts at 10.00 and collection adds to it: 10 + 500 + 150 = 660.
    modulo->ValorAdTroco = 10.00;
    nota->BuscaTitulosOrigem("ADT", 900, &callback);

    EXPECT_EQ(Duplicatas(nota->AdiantamentosTrocoNaTroca), QStringList({"12-00", "13-00"}));
    const TTituloOrigem *a = nota->AdiantamentosTrocoNaTroca.Items(0);
    EXPECT_NEAR(a->ValorPagamento, 500.00, 1e-9);
    EXPECT_EQ(a->ValorDevolucao, 0);
    EXPECT_TRUE(a->DevolucaoAutomatica);
    EXPECT_TRUE(a->IntegraPeloTitulo);
    EXPECT_EQ(a->Condicao, 31);
    EXPECT_EQ(a->DescricaoCondicao, "TROCO");
    // Title 13's payment value is its open amount, 200 - 50 = 150.
    EXPECT_NEAR(nota->AdiantamentosTrocoNaTroca.Items(1)->ValorPagamento, 150.00, 1e-9);
    EXPECT_NEAR(modulo->ValorAdTroco, 660.00, 1e-9);
    EXPECT_EQ(nota->TitulosDiferenca.Count(), 0);

    SCOPED_TRACE("condição não automática: entra no fundo assim mesmo");
    // The list is not cleared between calls: the two new advances are appended as items 2 and 3,
    // marked not automatic. The fund still grows from 0 to 650.
    db.exec("update FAT_CONDICAO_PAGAMENTO set DEVOLUCAO_AUTOMATICA = 'N' where CONDICAO = 31");
    modulo->ValorAdTroco = 0;
    nota->BuscaTitulosOrigem("ADT", 900, &callback);
    ASSERT_EQ(nota->AdiantamentosTrocoNaTroca.Count(), 4);
    EXPECT_FALSE(nota->AdiantamentosTrocoNaTroca.Items(2)->DevolucaoAutomatica);
    EXPECT_NEAR(modulo->ValorAdTroco, 650.00, 1e-9);
}

TEST_F(ColetaDevolucao, ChequePreEOutrosTipos)
{
    // A post-dated cheque condition collects no title; its whole 300.00 becomes a difference due
    // on the condition's cheque date.
    CondicaoOperacao(910, 1, 32, 300.00);
    Carrega();
    nota->BuscaTitulosOrigem("P", 900, &callback);
    ASSERT_EQ(nota->TitulosDiferenca.Count(), 1);
    const TTituloDiferenca *d = nota->TitulosDiferenca.Items(0);
    EXPECT_NEAR(d->ValorTitulo, 300.00, 1e-9);
    EXPECT_EQ(d->DataVencimento, rtl::EncodeDate(2025, 6, 30));
    // The difference takes client 10's collection type 'B', not the titles' 'C'.
    EXPECT_EQ(d->TipoCobranca, "B");  // the invoice's own

    // Every other type code, including the empty one and an unknown one, adds to no list.
    for (const char *tipo : {"Q", "A", "B", "H", "R", "V", "", "X"}) {
        SCOPED_TRACE(tipo);
        nota->BuscaTitulosOrigem(tipo, 900, &callback);
    }
    EXPECT_EQ(nota->TitulosDiferenca.Count(), 1);
    EXPECT_EQ(nota->TitulosCartao.Count() + nota->AdiantamentosTrocoNaTroca.Count()
                  + nota->TitulosFormulaCusteio.Count() + nota->TitulosFatDupFinanADCR.Count(),
              0);
}

TEST_F(ColetaDevolucao, ConsultaQueFalhaChegaAoChamador)
{
    CondicaoOperacao(910, 1, 20, 250.00);
    Carrega();
    // Dropping PROPOSTA breaks the change-advance query, and its failure is thrown to the caller.
    // The card query does not use that column and still runs.
    db.exec("alter table FIN_TITULO drop PROPOSTA");
    EXPECT_ANY_THROW(nota->BuscaTitulosOrigem("ADT", 900, &callback));
    EXPECT_NO_THROW(nota->BuscaTitulosOrigem("T", 900, &callback));
}

// ---- the return run of the title generation ---------------------------------------------

TEST_F(ColetaDevolucao, GeraTitulosDaDevolucao)
{
    CondicaoOperacao(900, 1, 30, 300.00);
    Titulo("CT", 77, "01", 150.00);
    Titulo("CT", 77, "02", 150.00);
    // Each generation clears Erro and reloads the return invoice first, so one step's state does
    // not leak into the next.
    const auto gera = [this] {
        modulo->Erro = false;
        Carrega();
        modulo->GeraTitulos(1, 1, 910, "INTERBASE", QLatin1Char('D'), &callback, QString(),
                            QString(), -1);
    };
    // Titles written for the return operation 9100; every step expects none.
    const auto retorno = [this] { return Conta("select count(*) from FIN_TITULO where OPERACAO = 9100"); };

    {
        // Condition 20 is automatic but not for cards. No title is generated and no card is
        // collected.
        SCOPED_TRACE("F automática: nenhum título comum, cartões só sem as duas chaves");
        CondicaoOperacao(910, 1, 20, 250.00);
        gera();
        EXPECT_FALSE(modulo->Erro) << mensagens.join("\n").toStdString();
        EXPECT_EQ(retorno(), 0);
        EXPECT_EQ(nota->TitulosCartao.Count(), 0);
    }
    {
        // With both keys on condition 20, the cards are collected: 250.00 takes card 01 in full
        // and 100.00 of card 02.
        SCOPED_TRACE("primeira condição com as duas chaves: cartões antes do passeio");
        db.exec("update FAT_CONDICAO_PAGAMENTO set DEVOLUCAO_AUTOMATICA_CARTAO = 'S'"
                " where CONDICAO = 20");
        gera();
        EXPECT_FALSE(modulo->Erro);
        ASSERT_EQ(nota->TitulosCartao.Count(), 2);
        EXPECT_NEAR(nota->TitulosCartao.Items(1)->ValorDevolucao, 100.00, 1e-9);
        EXPECT_EQ(retorno(), 0);
        // The card key is cleared again, so later steps use only their own condition.
        db.exec("update FAT_CONDICAO_PAGAMENTO set DEVOLUCAO_AUTOMATICA_CARTAO = null");
    }
    {
        // A card condition is collected during the walk over conditions. The list grows from 2 to
        // 4 because it is not cleared.
        SCOPED_TRACE("condição de cartão automática: coletada no passeio");
        db.exec("delete from FAT_OPERACAO_CONDICAO where OPERACAO = 910");
        CondicaoOperacao(910, 1, 30, 300.00);
        gera();
        EXPECT_FALSE(modulo->Erro) << mensagens.join("\n").toStdString();
        EXPECT_EQ(nota->TitulosCartao.Count(), 4);
        EXPECT_EQ(retorno(), 0);
    }
    {
        // Mode 'N' runs no return collection, so the card list keeps its 4 items.
        SCOPED_TRACE("modo N: nada da devolução");
        modulo->Erro = false;
        Carrega();
        modulo->GeraTitulos(1, 1, 910, "INTERBASE", QLatin1Char('N'), &callback, QString(),
                            QString(), -1);
        EXPECT_EQ(nota->TitulosCartao.Count(), 4);
    }
    {
        // Here the failed query is reported through Erro; nothing escapes GeraTitulos.
        SCOPED_TRACE("consulta que falha antes do passeio: Erro");
        db.exec("delete from FAT_OPERACAO_CONDICAO where OPERACAO = 910");
        CondicaoOperacao(910, 1, 20, 250.00);
        db.exec("alter table FIN_TITULO drop PROPOSTA");
        gera();
        EXPECT_TRUE(modulo->Erro);
    }
}

TEST_F(ColetaDevolucao, CondicoesQueADevolucaoNaoToma)
{
    struct Caso { int condicao; const char *automatica; bool original; bool tomada; };
    // Condition 20 or cheque 32, automatic, with an original, is taken. Not automatic, no
    // original, or cash 40 is not.
    const Caso casos[] = {
        {20, "S", true, true},
        {32, "S", true, true},
        {20, "N", true, false},
        {20, "S", false, false},  // the invoice names no original
        {40, "S", true, false},   // cash: still posted to the cash box
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.condicao);
        db.exec("delete from FAT_OPERACAO_CONDICAO");
        // Every condition's DEVOLUCAO_AUTOMATICA is set the same way, not just the case's.
        db.exec(QString("update FAT_CONDICAO_PAGAMENTO set DEVOLUCAO_AUTOMATICA = '") +
                c.automatica + "'");
        db.exec(QString("update FAT_MOVIMENTO_CAPA set FATOPERACAO_ORIGINAL = ") +
                (c.original ? "900" : "null") + " where FATOPERACAO = 910");
        CondicaoOperacao(910, 1, c.condicao, 100.00);
        Carrega();
        // The count before the call, so only the difference this call adds is measured.
        const int diferencas = nota->TitulosDiferenca.Count();
        // The return value is the condition's 1-based position in the loaded list and reports
        // whether the return run took the condition.
        EXPECT_EQ(modulo->ColetaDevolucaoCondicao(1, &callback), c.tomada);
        // A condition taken finds no title of the original here: its whole
        // amount is a difference (the cheque's always is).
        EXPECT_EQ(nota->TitulosDiferenca.Count() - diferencas, c.tomada ? 1 : 0);
    }
}
