// The cancellation of a return invoice (IntegraFinanceiro in mode "C"):
// return NF 4321 (FATOPERACAO 910, OPERACAO 9100, FATOPERACAO_ORIGINAL 900)
// of the sale NF 4711 (FATOPERACAO 900, OPERACAO 9000) of client 10,
// cancelled on 20/05/2025. The sale's titles carry what the offsetting left.
#include "finance/udmIntegracaoFinanceiraServer.h"
#include "fin_apoio.h"
#include "server/udmGeralServer.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

class ModuloCancelaDevolucao : public TdmIntegracaoFinanceiraServer
{
public:
    using TdmIntegracaoFinanceiraServer::DevolucaoAutomaticaAtiva;
    using TdmIntegracaoFinanceiraServer::SomaTitulosExcluidos;
};

class CancelamentoDevolucao : public SessaoFinanceira
{
protected:
    void SetUp() override
    {
        SessaoFinanceira::SetUp();
        db.load({
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E01', 'E', 'D')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S01', 'S', 'N')",
            "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (10, 'JOÃO', 'F')",
            "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 4, 'O')",
            "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO,"
            " DEVOLUCAO_AUTOMATICA) values (1, 10, 'F', 'VENDA A PRAZO', 'S')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO,"
            " DEVOLUCAO_AUTOMATICA) values (1, 20, 'F', 'A PRAZO', 'S')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 30, 'F', 'FINANCIADO')",
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
            " TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, CLIENTE, DEPARTAMENTO, DTA_ENTRADA_SAIDA,"
            " DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL, STATUS)"
            " values (1, 1, 4711, '1', 'S01', 1, 900, 9000, 10, 4, '2025-04-01', '2025-04-01', 7, 300.00, 'F')",
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
            " TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, CLIENTE, DEPARTAMENTO, DTA_ENTRADA_SAIDA,"
            " DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL, FATOPERACAO_ORIGINAL, STATUS)"
            " values (1, 1, 4321, '1', 'E01', 1, 910, 9100, 10, 4, '2025-05-12', '2025-05-10', 7, 150.00, 900,"
            " 'F')",
            "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
            " VAL_OPERACAO_CONDICAO) values (1, 1, 910, 1, 20, 150.00)",
        });
        modulo = std::make_unique<ModuloCancelaDevolucao>();
    }
    void TearDown() override
    {
        modulo.reset();
        SessaoFinanceira::TearDown();
    }

    // A title of the sale: X = "01", Y = "02", ...
    void Titulo(const char *duplicata, double valor, const char *exclui, int condicao = 10,
                const char *status = "EM")
    {
        db.exec(QStringLiteral("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                               " VAL_TITULO, STATUS, PAGAR_RECEBER, OPERACAO, FATOPERACAO, CONDICAO,"
                               " EXCLUI_TITULO_NA_DEVOLUCAO) values (1, 1, 4711, '") +
                duplicata + "', 10, 'CR', " + QString::number(valor, 'f', 2) + ", '" + status + "', 'R', 9000, 900, " +
                QString::number(condicao) + ", " + (exclui ? "'" + QString(exclui) + "'" : QString("null")) + ")");
    }
    void Devolucao(const char *duplicata, int nro, double valor, int operacao = 9100)
    {
        db.exec(QStringLiteral("insert into FIN_DEVOLUCAO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                               " NRO_DEVOLUCAO, VAL_DEVOLUCAO, OPERACAO) values (1, 1, 4711, '") +
                duplicata + "', 10, 'CR', " + QString::number(nro) + ", " + QString::number(valor, 'f', 2) + ", " +
                QString::number(operacao) + ")");
    }
    void Pagamento(const char *duplicata, int nro, double valor, const char *cobranca = "P")
    {
        db.exec(QStringLiteral("insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE,"
                               " TIPO, NRO_PAGAMENTO, VAL_PAGAMENTO, TIPO_COBRANCA) values (1, 1, 4711, '") +
                duplicata + "', 10, 'CR', " + QString::number(nro) + ", " + QString::number(valor, 'f', 2) + ", '" +
                cobranca + "')");
    }
    bool Cancela()
    {
        return modulo->IntegraFinanceiro(Compartilhada(), 1, 1, 910, "INTERBASE", "S", "C", "20/05/2025",
                                         &callback, -1, QString(), QString(), -1);
    }
    QStringList Linhas(const QString &sql)
    {
        QStringList r;
        QSqlQuery q(db.database());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next())
            r << q.value(0).toString().trimmed();
        return r;
    }
    QStringList Devolucoes()
    {
        return Linhas("select DUPLICATA || '/' || NRO_DEVOLUCAO || '/' || VAL_DEVOLUCAO || '/' || OPERACAO"
                      " from FIN_DEVOLUCAO order by DUPLICATA, NRO_DEVOLUCAO");
    }
    QStringList Pagamentos()
    {
        return Linhas("select DUPLICATA || '/' || NRO_PAGAMENTO || '/' || VAL_PAGAMENTO from FIN_TITULO_PAGAMENTO"
                      " order by DUPLICATA, NRO_PAGAMENTO");
    }
    QStringList Status()
    {
        return Linhas("select DUPLICATA || '/' || STATUS || '/' || coalesce(cast(DTA_ULTIMA_ALTERACAO as varchar(30)), 'null')"
                      " from FIN_TITULO where TITULO = 4711 order by DUPLICATA");
    }

    std::unique_ptr<ModuloCancelaDevolucao> modulo;
};

TEST_F(CancelamentoDevolucao, DevolucaoAutomaticaAtiva)
{
    struct Caso { const char *comando; bool ativa; };
    const Caso casos[] = {
        {"delete from FIN_PARAMETRO", true},
        {"insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)", true},
        {"update FIN_PARAMETRO set DEVOLUCAO_AUTOMATICA = 'S'", true},
        {"update FIN_PARAMETRO set DEVOLUCAO_AUTOMATICA = 'N'", false},
        {"update FIN_PARAMETRO set DEVOLUCAO_AUTOMATICA = 'X'", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.comando);
        db.exec(c.comando);
        EXPECT_EQ(modulo->DevolucaoAutomaticaAtiva(1, 1), c.ativa);
    }
}

// Only the sale's titles marked to be excluded whose condition does not
// return automatically (none counts as not) add up.
TEST_F(CancelamentoDevolucao, SomaTitulosExcluidos)
{
    EXPECT_EQ(modulo->SomaTitulosExcluidos(1, 1, 900), 0);
    Titulo("01", 300.00, "S", 30);
    Titulo("02", 100.00, "S", 10);    // automatic condition
    Titulo("03", 50.00, nullptr, 30); // not marked
    Titulo("04", 70.00, "N", 30);
    Titulo("05", 100.00, "S", 99);    // no such condition
    db.exec("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, STATUS,"
            " FATOPERACAO, CONDICAO, EXCLUI_TITULO_NA_DEVOLUCAO) values (1, 1, 5000, '01', 10, 'CR', 900.00,"
            " 'EM', 901, 30, 'S')");
    EXPECT_DOUBLE_EQ(modulo->SomaTitulosExcluidos(1, 1, 900), 400.00);
    db.exec("update FIN_TITULO set VAL_TITULO = -VAL_TITULO");
    EXPECT_EQ(modulo->SomaTitulosExcluidos(1, 1, 900), 0);
}

// The returns of X go back up to the limit in NRO_DEVOLUCAO order; once it
// is reached, Y's payments on account go back up to it.
TEST_F(CancelamentoDevolucao, LimiteDevolvidoEPagoPorConta)
{
    struct Caso
    {
        const char *nome;
        int condicaoX;
        QStringList devolucoes;
        QStringList pagamentos;
        QStringList status;
    };
    const Caso casos[] = {
        // LIMITE is the return's total, 150.00: return 1 goes, 2 loses the
        // 50.00 left, 3 stays; the running sum (180.00) passed the limit, so
        // Y's returns stay, and its payment of 40.00 goes, that of 200.00 not.
        {"limite do total da nota", 10, {"01/2/30.00/9100", "01/3/50.00/9100", "02/1/10.00/9100"},
         {"02/2/200.00"}, {"01/EM/2025-05-20", "02/PP/2025-05-20"}},
        // X's condition does not return automatically: its 300.00 and Y's
        // 300.00 to exclude raise the limit to 600.00: every return and
        // payment on account goes.
        {"limite dos títulos a excluir", 30, {}, {}, {"01/EM/2025-05-20", "02/EM/2025-05-20"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.load({"delete from FIN_TITULO", "delete from FIN_DEVOLUCAO", "delete from FIN_TITULO_PAGAMENTO"});
        Titulo("01", 300.00, "S", c.condicaoX);
        Titulo("02", 300.00, "S", c.condicaoX);
        Devolucao("01", 1, 100.00);
        Devolucao("01", 2, 80.00);
        Devolucao("01", 3, 50.00);
        Devolucao("02", 1, 10.00);
        Pagamento("02", 1, 40.00);
        Pagamento("02", 2, 200.00);
        mensagens.clear();
        EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
        EXPECT_EQ(Devolucoes(), c.devolucoes);
        EXPECT_EQ(Pagamentos(), c.pagamentos);
        EXPECT_EQ(Status(), c.status);
    }
}

// The invoiced titles carry no exclusion mark: the rows the cancelled
// return wrote on them go, and each gets its state back from what it still
// has; other returns' rows, and titles it did not touch, stay.
TEST_F(CancelamentoDevolucao, TitulosSemMarcaPerdemAsDevolucoesDaNota)
{
    Titulo("01", 100.00, nullptr);
    Titulo("02", 100.00, "N");
    Titulo("03", 100.00, nullptr);
    Titulo("04", 100.00, nullptr, 10, "CA");
    Titulo("05", 100.00, nullptr, 10, "DE");
    Devolucao("01", 1, 100.00);
    Devolucao("02", 1, 50.00);
    Pagamento("02", 1, 20.00, "C");
    Devolucao("03", 1, 30.00, 7777);
    Devolucao("03", 2, 50.00);
    Devolucao("05", 1, 60.00, 7777);
    Devolucao("05", 2, 40.00, 7777);
    EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Devolucoes(), QStringList({"03/1/30.00/7777", "05/1/60.00/7777", "05/2/40.00/7777"}));
    EXPECT_EQ(Status(), QStringList({"01/EM/2025-05-20", "02/PP/2025-05-20", "03/EM/2025-05-20", "04/CA/null",
                                     "05/DE/null"}));
}

// With the automatic return off, the return rows under the return's
// operation go and each title they returned is "PP" or "EM" by its
// payments alone; the marks and the limit play no part.
TEST_F(CancelamentoDevolucao, SemDevolucaoAutomatica)
{
    db.exec("update FIN_PARAMETRO set DEVOLUCAO_AUTOMATICA = 'N'");
    Titulo("01", 300.00, "S");
    Titulo("02", 100.00, nullptr);
    Titulo("03", 100.00, nullptr, 10, "CA");
    Devolucao("01", 1, 200.00);
    Devolucao("01", 2, 80.00, 7777);
    Devolucao("02", 1, 50.00);
    Pagamento("02", 1, 20.00, "C");
    EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Devolucoes(), QStringList({"01/2/80.00/7777"}));
    EXPECT_EQ(Pagamentos(), QStringList({"02/1/20.00"}));
    EXPECT_EQ(Status(), QStringList({"01/EM/2025-05-20", "02/PP/2025-05-20", "03/CA/null"}));
}

// The return's cash posting reversed: the offsetting stays as it is.
TEST_F(CancelamentoDevolucao, CaixaEstornadoDeixaACompensacao)
{
    TdmGeralServer servidor(nullptr);
    TdmGeralServer *geralAnterior = dmGeralServer;
    dmGeralServer = &servidor;
    aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 5, 20));
    db.load({"insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
             " values (1, 1, 'LANCA_CAIXA', 'FIN_TITULO', 4001)",
             "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
             " values (1, 40, 'C', 'A VISTA')",
             "insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, OPERACIONAL, CAIXA_INATIVO) values (1, 1, 3, 'N', 'N')",
             "insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, VAL_SALDO, DIA_ENCERRADO)"
             " values (1, 1, 3, '2025-05-20', 0, 'N')",
             "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
             " VAL_OPERACAO_CONDICAO, CAIXA) values (1, 1, 910, 2, 40, 150.00, 3)",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, STATUS,"
             " PAGAR_RECEBER, OPERACAO, CAIXA, DEPARTAMENTO) values (1, 1, 3999, '00', 10, 'CX', 150.00, 'PT', 'P',"
             " 9100, 3, 4)"});
    Titulo("01", 300.00, "S");
    Titulo("02", 100.00, nullptr);
    Devolucao("01", 1, 100.00);
    Devolucao("02", 1, 50.00);
    EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
    dmGeralServer = geralAnterior;
    EXPECT_EQ(Linhas("select PAGAR_RECEBER || '/' || VAL_TITULO from FIN_TITULO where TIPO = 'CX' and TITULO = 4001"),
              QStringList({"R/150.00"}));
    EXPECT_EQ(Devolucoes(), QStringList({"01/1/100.00/9100", "02/1/50.00/9100"}));
    EXPECT_EQ(Status(), QStringList({"01/EM/null", "02/EM/null"}));
}

// A failing statement fails the run, which the caller rolls back.
TEST_F(CancelamentoDevolucao, FalhaDoEstornoFalhaAExecucao)
{
    Titulo("01", 300.00, "S");
    Titulo("02", 300.00, "S");
    Devolucao("01", 1, 100.00);
    Devolucao("02", 1, 20.00);
    db.load({"create exception E_DEVOLUCAO_TESTE 'devolucao recusada pelo teste'",
             "create trigger T_DEVOLUCAO_TESTE for FIN_DEVOLUCAO before delete as"
             " begin if (old.DUPLICATA = '01') then exception E_DEVOLUCAO_TESTE; end"});
    EXPECT_FALSE(Cancela());
    // The walk stopped at the next title: Y's return is untouched.
    EXPECT_EQ(Devolucoes(), QStringList({"01/1/100.00/9100", "02/1/20.00/9100"}));

    SCOPED_TRACE("sem devolução automática");
    db.exec("update FIN_PARAMETRO set DEVOLUCAO_AUTOMATICA = 'N'");
    EXPECT_FALSE(Cancela());
}

} // namespace
