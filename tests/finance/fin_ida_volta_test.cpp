// Round trips of the financial integration through IntegraFinanceiro, each
// call inside a transaction the test commits (or rolls back on false), as
// the consolidation runs it: a sale posted, returned, cancelled, posted
// again, and the tables a posting writes compared before and after.
//
// Sale NF 1001 of client 500 (fin_titulos_apoio.h: FATOPERACAO 9, OPERACAO
// 300, department 4 'O'), 300.00 under condition 10 ('F', automatic return)
// in three receivables of 100.00 at 30, 60 and 90 days. Return NF 4321
// (entry 'E01', subtype 'D', FATOPERACAO 910, OPERACAO 9100) of 150.00 under
// condition 20 ('F', automatic return): it offsets 100.00 on installment 01
// and 50.00 on 02.
#include "fin_titulos_apoio.h"
#include "support/ImprimeQString.h"

#include <gtest/gtest.h>

namespace {

class IdaEVolta : public NotaFinanceira
{
protected:
    void SetUp() override
    {
        NotaFinanceira::SetUp();
        geral.Instala();
        db.load({
            "update FAT_MOVIMENTO_CAPA set TOT_NOTA_FISCAL = 300.00, STATUS = 'F' where FATOPERACAO = 9",
            "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
            " TIPO_TRANSACAO, CONTADOR, ORDEM) values (1, 1, 1001, '1', 'S01', 1, 1)",
            "update FAT_CONDICAO_PAGAMENTO set DEVOLUCAO_AUTOMATICA = 'S' where CONDICAO = 10",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E01', 'E', 'D')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO,"
            " DEVOLUCAO_AUTOMATICA) values (1, 20, 'F', 'DEVOLUCAO', 'S')",
            "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
            " values (1, 20, 30, 100)",
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
            " TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, CLIENTE, DEPARTAMENTO, DTA_ENTRADA_SAIDA,"
            " DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL, FATOPERACAO_ORIGINAL, STATUS)"
            " values (1, 1, 4321, '1', 'E01', 1, 910, 9100, 500, 4, '2025-05-12', '2025-05-10', 3, 150.00,"
            " 9, 'F')",
            "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
            " VAL_OPERACAO_CONDICAO) values (1, 1, 910, 1, 20, 150.00)",
        });
        Condicao(1, 10, 300.00);
        Dias(10, 30, 33.3333);
        Dias(10, 60, 33.3333);
        Dias(10, 90, 33.3334);
    }
    void TearDown() override
    {
        modulo.reset();
        geral.Restaura();
        NotaFinanceira::TearDown();
    }

    // One call as the consolidation makes it: committed when it succeeds,
    // rolled back otherwise.
    bool Integra(int fatOperacao, const char *modo, const QString &tipo = QString())
    {
        TDBXTransaction *t = Compartilhada()->BeginTransaction();
        const bool ok = modulo->IntegraFinanceiro(Compartilhada(), 1, 1, fatOperacao, "INTERBASE", "S", modo,
                                                  "20/05/2025", &callback, -1, tipo, QString(), -1);
        if (ok)
            Compartilhada()->CommitFreeAndNil(t);
        else
            Compartilhada()->RollbackFreeAndNil(t);
        return ok;
    }
    // Table by table, so that a difference names its table.
    void ComparaRetratos(const QMap<QString, QStringList> &obtido, const QMap<QString, QStringList> &esperado)
    {
        for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
            EXPECT_EQ(obtido.value(it.key()), it.value()) << it.key().toStdString();
    }
    // The sale's condition 10 as two rows: 200.00 of operation type 'P'
    // (counter 1) and 100.00 of 'T' (counter 2).
    void VendaPorTipoDeLinha()
    {
        db.load({"update FAT_OPERACAO_CONDICAO set TIPO_OPERACAO = 'P', VAL_OPERACAO_CONDICAO = 200.00"
                 " where OPERACAO = 9",
                 "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
                 " VAL_OPERACAO_CONDICAO, TIPO_OPERACAO) values (1, 1, 9, 2, 10, 100.00, 'T')"});
    }
    QStringList StatusVenda()
    {
        return Linhas("select DUPLICATA || '/' || STATUS from FIN_TITULO where TITULO = 1001 and TIPO = 'CR'"
                      " order by DUPLICATA");
    }

    GeralInstalado geral;
};

// A sale whose titles a return offsets is not cancelled, and says why; once
// the return is cancelled the sale stands as it was posted and cancels.
TEST_F(IdaEVolta, VendaComDevolucaoNaoSeCancela)
{
    ASSERT_TRUE(Integra(9, "N")) << mensagens.join('|').toStdString();
    const auto vendida = Retrato();
    ASSERT_EQ(StatusVenda(), QStringList({"01/EM", "02/EM", "03/EM"}));
    ASSERT_TRUE(Integra(910, "N")) << mensagens.join('|').toStdString();
    ASSERT_EQ(Linhas("select DUPLICATA || '/' || VAL_DEVOLUCAO || '/' || OPERACAO from FIN_DEVOLUCAO order by 1"),
              QStringList({"01/100.00/9100", "02/50.00/9100"}));
    const auto devolvida = Retrato();

    mensagens.clear();
    EXPECT_FALSE(Integra(9, "C"));
    EXPECT_EQ(mensagens, QStringList({"mtError#$#Nota fiscal 1001: cancelamento da integração financeira não "
                                      "efetuado, o título CR 1001-01 do cliente 500 tem devolução (100,00) da nota "
                                      "fiscal de devolução 4321: cancele antes a nota fiscal de devolução."}));
    ComparaRetratos(Retrato(), devolvida);

    EXPECT_TRUE(Integra(910, "C")) << mensagens.join('|').toStdString();
    ComparaRetratos(Retrato(), vendida);
    EXPECT_TRUE(Integra(9, "C")) << mensagens.join('|').toStdString();
    EXPECT_EQ(StatusVenda(), QStringList({"01/CA", "02/CA", "03/CA"}));
}

// A sale cancelled under its return (as an earlier version let it be): the
// return's cancellation takes its offsets back and leaves the titles
// cancelled, with the automatic return on (the offsetting undone) and off
// (the return rows of its operation undone).
TEST_F(IdaEVolta, CancelarADevolucaoNaoReabreTituloCancelado)
{
    for (const char *automatica : {"null", "'N'"}) {
        SCOPED_TRACE(automatica);
        db.load({"delete from FIN_TITULO", "delete from FIN_DEVOLUCAO", "delete from GER_PORTARIA",
                 "update FIN_PARAMETRO set DEVOLUCAO_AUTOMATICA = null"});
        ASSERT_TRUE(Integra(9, "N")) << mensagens.join('|').toStdString();
        ASSERT_TRUE(Integra(910, "N")) << mensagens.join('|').toStdString();
        db.load({"update FIN_TITULO set STATUS = 'CA' where TITULO = 1001",
                 QStringLiteral("update FIN_PARAMETRO set DEVOLUCAO_AUTOMATICA = ") + automatica});
        EXPECT_TRUE(Integra(910, "C")) << mensagens.join('|').toStdString();
        EXPECT_EQ(StatusVenda(), QStringList({"01/CA", "02/CA", "03/CA"}));
        EXPECT_EQ(Conta("select count(*) from FIN_DEVOLUCAO"), 0);
    }
}

// A caller that retries after a lost answer: the same sale or return posted
// again writes nothing and is refused naming the invoice; once cancelled,
// each posts again into one set.
TEST_F(IdaEVolta, PostagemRepetidaRecusadaSemGravarNada)
{
    ASSERT_TRUE(Integra(9, "N")) << mensagens.join('|').toStdString();
    const auto vendida = Retrato({});
    mensagens.clear();
    EXPECT_FALSE(Integra(9, "N"));
    EXPECT_EQ(mensagens, QStringList({"mtError#$#Nota fiscal 1001 já integrada ao financeiro: o título CR 1001-01 do "
                                      "cliente 500 da condição de pagamento 10 já existe; nada foi gerado."}));
    ComparaRetratos(Retrato({}), vendida);

    ASSERT_TRUE(Integra(910, "N")) << mensagens.join('|').toStdString();
    const auto devolvida = Retrato({});
    mensagens.clear();
    EXPECT_FALSE(Integra(910, "N"));
    EXPECT_EQ(mensagens, QStringList({"mtError#$#Nota fiscal 4321 já integrada ao financeiro: suas devoluções nos "
                                      "títulos da nota devolvida já foram lançadas; nada foi gerado."}));
    ComparaRetratos(Retrato({}), devolvida);

    EXPECT_TRUE(Integra(910, "C")) << mensagens.join('|').toStdString();
    EXPECT_TRUE(Integra(910, "N")) << mensagens.join('|').toStdString();
    EXPECT_EQ(Linhas("select DUPLICATA || '/' || VAL_DEVOLUCAO from FIN_DEVOLUCAO order by 1"),
              QStringList({"01/100.00", "02/50.00"}));
    EXPECT_TRUE(Integra(910, "C")) << mensagens.join('|').toStdString();
    EXPECT_TRUE(Integra(9, "C")) << mensagens.join('|').toStdString();
    EXPECT_TRUE(Integra(9, "N")) << mensagens.join('|').toStdString();
    EXPECT_EQ(Linhas("select STATUS || '/' || count(*) || '/' || sum(VAL_TITULO) from FIN_TITULO"
                     " where TIPO = 'CR' group by STATUS order by STATUS"),
              QStringList({"CA/3/300.00", "EM/3/300.00"}));
}

// An invoice integrated one line kind per call (its conditions of operation
// type 'P' and 'T'): each call writes its own titles; only a kind posted
// again is refused.
TEST_F(IdaEVolta, IntegracaoPorTipoDeLinhaSegueAberta)
{
    VendaPorTipoDeLinha();
    EXPECT_TRUE(Integra(9, "N", "P")) << mensagens.join('|').toStdString();
    EXPECT_TRUE(Integra(9, "N", "T")) << mensagens.join('|').toStdString();
    const auto integrada = Retrato({});
    EXPECT_EQ(Linhas("select CONTADOR_OPERACAO_CONDICAO || '/' || count(*) || '/' || sum(VAL_TITULO) from FIN_TITULO"
                     " group by CONTADOR_OPERACAO_CONDICAO order by 1"),
              QStringList({"1/3/200.00", "2/3/100.00"}));
    mensagens.clear();
    EXPECT_FALSE(Integra(9, "N", "T"));
    EXPECT_EQ(mensagens, QStringList({"mtError#$#Nota fiscal 1001 já integrada ao financeiro: o título CR 1001-04 do "
                                      "cliente 500 da condição de pagamento 10 já existe; nada foi gerado."}));
    ComparaRetratos(Retrato({}), integrada);
}

// A return after a sale integrated one line kind per call: each kind of the
// sale and the return posted again are refused while the return stands, and
// write nothing; the return cancelled gives the sale back as both kinds
// posted it, and posts again.
TEST_F(IdaEVolta, DevolucaoDeUmaVendaIntegradaPorTipoDeLinha)
{
    VendaPorTipoDeLinha();
    ASSERT_TRUE(Integra(9, "N", "P")) << mensagens.join('|').toStdString();
    ASSERT_TRUE(Integra(9, "N", "T")) << mensagens.join('|').toStdString();
    const auto vendida = Retrato();
    ASSERT_TRUE(Integra(910, "N")) << mensagens.join('|').toStdString();
    EXPECT_EQ(Linhas("select sum(VAL_DEVOLUCAO) from FIN_DEVOLUCAO"), QStringList({"150"}));
    const auto devolvida = Retrato({});

    for (const auto &[nota, tipo] : {std::pair{9, "P"}, std::pair{9, "T"}, std::pair{9, ""}, std::pair{910, ""}}) {
        SCOPED_TRACE(std::to_string(nota) + " '" + tipo + "'");
        mensagens.clear();
        EXPECT_FALSE(Integra(nota, "N", QString::fromLatin1(tipo)));
        ASSERT_EQ(mensagens.size(), 1);
        EXPECT_TRUE(mensagens.first().contains(" já integrada ao financeiro: ")) << mensagens.first().toStdString();
        ComparaRetratos(Retrato({}), devolvida);
    }

    EXPECT_TRUE(Integra(910, "C")) << mensagens.join('|').toStdString();
    ComparaRetratos(Retrato(), vendida);
    EXPECT_TRUE(Integra(910, "N")) << mensagens.join('|').toStdString();
    EXPECT_EQ(Linhas("select sum(VAL_DEVOLUCAO) from FIN_DEVOLUCAO"), QStringList({"150"}));
}

// The sale's gatehouse releases: one per receivable; the cancellation takes
// those still awaiting the gate, a posting again writes its own once.
TEST_F(IdaEVolta, LiberacoesDaPortariaDeUmaVendaCancelada)
{
    const auto portaria = [this] {
        return Linhas("select DUPLICATA || '/' || SITUACAO || '/' || VAL_PAGAMENTO from GER_PORTARIA"
                      " order by DUPLICATA");
    };
    ASSERT_TRUE(Integra(9, "N")) << mensagens.join('|').toStdString();
    ASSERT_EQ(portaria(), QStringList({"01/N/100.00", "02/N/100.00", "03/N/100.00"}));
    // The first installment went through the gate.
    db.exec("update GER_PORTARIA set SITUACAO = 'S' where DUPLICATA = '01'");
    EXPECT_TRUE(Integra(9, "C")) << mensagens.join('|').toStdString();
    EXPECT_EQ(portaria(), QStringList({"01/S/100.00"}));
    EXPECT_TRUE(Integra(9, "N")) << mensagens.join('|').toStdString();
    EXPECT_EQ(portaria(), QStringList({"01/S/100.00", "04/N/100.00", "05/N/100.00", "06/N/100.00"}));
}

} // namespace
