// The advances of a vehicle proposal given back when the vehicle invoice that
// used them is cancelled (VerificaADCR, first step of mode 'C' for a vehicle
// invoice), run as the consolidation runs the integration: in a transaction
// the test opens and commits (or rolls back).
//
// Vehicle sale 5002 'S01' of FATOPERACAO 95, OPERACAO 78, CONTATO 10, client
// 700, department 4 ('V'), user 12, 02/03/2026, with a vehicle line;
// proposal 41, final negotiation 1. Condition 30 is 'B' (the proposal's
// advance), 20 is 'N'. Advance AD 6/'00' of 10,000.00, HISTORICO "ADIANTAMENTO
// PROPOSTA 41", operation 55, with its accounting entry (DOCUMENTO 6, ORIGEM
// 'T', "ADTO 6"). The next GER_OPERACAO number is 9001.
#include "fin_proposta_apoio.h"
#include "support/FakesFinanceiro.h"
#include "support/ImprimeQString.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

class PropostaAdiantamento : public PropostaFinanceira
{
protected:
    void SetUp() override
    {
        IniciaProposta({
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 30, 'B', 'ADIANTAMENTO PROPOSTA')",
            "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
            " values (1, 20, 'N', 'A VISTA')",
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
            " TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, CLIENTE, DEPARTAMENTO, CONTATO,"
            " DTA_ENTRADA_SAIDA, DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL)"
            " values (1, 1, 5002, '1', 'S01', 1, 95, 78, 700, 4, 10, '2026-03-02', '2026-03-02', 12, 50000.00)",
            "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
            " TIPO_TRANSACAO, CONTADOR, VEICULO) values (1, 1, 5002, '1', 'S01', 1, 55)",
            "insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, NEGOCIACAO_FINAL)"
            " values (1, 1, 41, 10, 1)",
            "insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
            " values (1, 1, 'OPERACAO', 'GER_OPERACAO', 9001)",
        });
    }

    // Proposal payment `numero` paid by advance `titulo` of `valor` and the
    // 'B' condition of the invoice that names it.
    void Adiantamento(int numero, int titulo, double valor, const QString &historico,
                      const QString &lancamento)
    {
        const QString v = QString::number(valor, 'f', 2), t = QString::number(titulo), n = QString::number(numero);
        db.load({
            "insert into VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, NUMERO_PAGAMENTO, CONDICAO,"
            " VAL_PAGAMENTO, DES_PAGAMENTO, TITULO, DUPLICATA, CLIENTE, TIPO) values (1, 1, 41, 1, " +
                n + ", 30, " + v + ", 'SINAL', " + t + ", '00', 700, 'AD')",
            "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS, OPERACAO,"
            " VAL_TITULO, PAGAR_RECEBER, HISTORICO) values (1, 1, " +
                t + ", '00', 700, 'AD', 'EM', 55, " + v + ", 'R', " + historico + ")",
            "insert into CTB_LANCAMENTO (EMPRESA, REVENDA, ANO_MES, LANCAMENTO, DOCUMENTO, ORIGEM, OPERACAO,"
            " REVENDA_OPERACAO, VAL_LANCAMENTO, HIS_COMPLEMENTAR) values (1, 1, 202602, " +
                t + ", " + t + ", 'T', 55, 1, " + v + ", " + lancamento + ")",
            "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
            " VAL_OPERACAO_CONDICAO, NUMERO_PAGAMENTO, DES_PAGAMENTO) values (1, 1, 95, " +
                n + ", 30, " + v + ", " + n + ", 'SINAL')",
        });
    }
    // The rest of the price, paid by receivable 5002/'01' linked to proposal
    // payment 9.
    void Saldo(double valor)
    {
        const QString v = QString::number(valor, 'f', 2);
        db.load({"insert into VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, NUMERO_PAGAMENTO, CONDICAO,"
                 " VAL_PAGAMENTO, DES_PAGAMENTO) values (1, 1, 41, 1, 9, 20, " + v + ", 'SALDO')",
                 "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
                 " VAL_OPERACAO_CONDICAO, NUMERO_PAGAMENTO, DTA_VENCIMENTO_CHEQUE) values (1, 1, 95, 9, 20, " +
                     v + ", 9, '2026-04-02')"});
    }
    bool Integra(const char *modo, const char *data, bool confirma = true)
    {
        EXPECT_TRUE(conexao->IniciaTransacao());
        const bool ok = modulo->IntegraFinanceiro(Compartilhada(), 1, 1, 95, "INTERBASE", "S", modo, data, &callback,
                                                  0, QString(), QString(), -1);
        if (confirma)
            EXPECT_TRUE(conexao->ComitaTransacao());
        else
            EXPECT_TRUE(conexao->RollbackTransacao());
        return ok;
    }
    // The sale, then the receipt of each advance payment it wrote.
    void Vende()
    {
        ASSERT_TRUE(Integra("N", "02/03/2026 00:00:00")) << mensagens.join('|').toStdString();
        db.exec("insert into FIN_RECIBO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_PAGAMENTO,"
                " VAL_PAGAMENTO) select EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_PAGAMENTO,"
                " VAL_PAGAMENTO from FIN_TITULO_PAGAMENTO where TIPO = 'AD' and OPERACAO = 78");
    }
    bool Cancela(bool confirma = true)
    {
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2026, 3, 5));
        return Integra("C", "05/03/2026 00:00:00", confirma);
    }
    QStringList Adiantamentos()
    {
        return Linhas("select TITULO || '/' || STATUS || '/' || OPERACAO || '/' || coalesce(HISTORICO, 'null') || '/'"
                      " || coalesce(DTA_ULTIMA_ALTERACAO, '-') from FIN_TITULO where TIPO = 'AD' order by TITULO");
    }
    QStringList Lancamentos()
    {
        return Linhas("select DOCUMENTO || '/' || OPERACAO || '/' || coalesce(HIS_COMPLEMENTAR, 'null')"
                      " from CTB_LANCAMENTO order by DOCUMENTO");
    }
    int Conta(const char *tabela)
    {
        return db.scalar(QStringLiteral("select count(*) from ") + QString::fromLatin1(tabela)).toInt();
    }

};

TEST_F(PropostaAdiantamento, AdiantamentoDevolvidoNoCancelamento)
{
    Adiantamento(1, 6, 10000.00, "'ADIANTAMENTO PROPOSTA 41'", "'ADTO 6'");
    Saldo(40000.00);
    Vende();
    // The sale moved and paid the advance.
    EXPECT_EQ(Adiantamentos(),
              QStringList({"6/PT/78/ADIANTAMENTO PROPOSTA 41 nf: 5002 Nova Operacao: 78/2026-03-02"}));
    EXPECT_EQ(Linhas("select NRO_PAGAMENTO || '/' || OPERACAO || '/' || VAL_PAGAMENTO from FIN_TITULO_PAGAMENTO"),
              QStringList({"1/78/10000.00"}));
    EXPECT_EQ(Lancamentos(), QStringList({"6/78/ADTO 6 nf: 5002"}));

    mensagens.clear();
    EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Linhas("select EMPRESA || '/' || REVENDA || '/' || OPERACAO || '/' || DTA_OPERACAO || '/' ||"
                     " DES_OPERACAO || '/' || USUARIO from GER_OPERACAO"),
              QStringList({"1/1/9001/2026-03-05/Operacao Financeira/0"}));
    EXPECT_EQ(Conta("FIN_TITULO_PAGAMENTO"), 0);
    EXPECT_EQ(Conta("FIN_RECIBO"), 0);
    EXPECT_EQ(Adiantamentos(), QStringList({"6/EM/9001/ADIANTAMENTO PROPOSTA 41/2026-03-05"}));
    EXPECT_EQ(Lancamentos(), QStringList({"6/9001/ADTO 6"}));
    EXPECT_EQ(Linhas("select DUPLICATA || '/' || STATUS from FIN_TITULO where TIPO = 'CR'"), QStringList({"01/CA"}));
    // The receivable's proposal payment is unlinked; the advance's keeps its title.
    EXPECT_EQ(Linhas("select NUMERO_PAGAMENTO || ':' || coalesce(TIPO, '-') || '/' || coalesce(TITULO, 0)"
                     " from VEI_PAGAMENTO order by NUMERO_PAGAMENTO"),
              QStringList({"1:AD/6", "9:-/0"}));
}

TEST_F(PropostaAdiantamento, DoisAdiantamentosDoMesmoValor)
{
    Adiantamento(1, 6, 5000.00, "'ADIANTAMENTO PROPOSTA 41'", "'ADTO 6'");
    Adiantamento(2, 7, 5000.00, "'ADIANTAMENTO PROPOSTA 41'", "'ADTO 7'");
    Saldo(40000.00);
    Vende();
    EXPECT_EQ(Linhas("select TITULO || '/' || STATUS from FIN_TITULO where TIPO = 'AD' order by TITULO"),
              QStringList({"6/PT", "7/PT"}));
    EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
    // Each given back under an operation of its own.
    EXPECT_EQ(Linhas("select TITULO || '/' || STATUS || '/' || OPERACAO from FIN_TITULO where TIPO = 'AD'"
                     " order by TITULO"),
              QStringList({"6/EM/9001", "7/EM/9002"}));
    EXPECT_EQ(Conta("FIN_TITULO_PAGAMENTO"), 0);
    EXPECT_EQ(Lancamentos(), QStringList({"6/9001/ADTO 6", "7/9002/ADTO 7"}));
}

TEST_F(PropostaAdiantamento, OutroPagamentoDeixaOAdiantamentoParcial)
{
    Adiantamento(1, 6, 10000.00, "'ADIANTAMENTO PROPOSTA 41'", "'ADTO 6'");
    // 12,000.00, of which 2,000.00 were paid before the sale.
    db.load({"update FIN_TITULO set VAL_TITULO = 12000.00 where TITULO = 6",
             "insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
             " NRO_PAGAMENTO, VAL_PAGAMENTO, OPERACAO) values (1, 1, 6, '00', 700, 'AD', 1, 2000.00, 12)"});
    Saldo(40000.00);
    Vende();
    EXPECT_EQ(Linhas("select STATUS from FIN_TITULO where TIPO = 'AD'"), QStringList({"PT"}));
    EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Adiantamentos(), QStringList({"6/PP/9001/ADIANTAMENTO PROPOSTA 41/2026-03-05"}));
    EXPECT_EQ(Linhas("select NRO_PAGAMENTO || '/' || OPERACAO from FIN_TITULO_PAGAMENTO"), QStringList({"1/12"}));
}

TEST_F(PropostaAdiantamento, HistoricoSemNovaOperacaoMantido)
{
    // As a sale left it, with a history that only says " nf: ".
    Adiantamento(1, 6, 10000.00, "'SINAL nf: 77'", "'ADTO 6 nf: 5002'");
    Saldo(40000.00);
    db.load({"update FIN_TITULO set STATUS = 'PT', OPERACAO = 78 where TITULO = 6",
             "update CTB_LANCAMENTO set OPERACAO = 78",
             "insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
             " NRO_PAGAMENTO, VAL_PAGAMENTO, OPERACAO) values (1, 1, 6, '00', 700, 'AD', 1, 10000.00, 78)",
             "insert into FIN_RECIBO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_PAGAMENTO)"
             " values (1, 1, 6, '00', 700, 'AD', 1)"});
    EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Adiantamentos(), QStringList({"6/EM/9001/SINAL nf: 77/2026-03-05"}));
    // The entry's text is cut at " nf: " whatever follows.
    EXPECT_EQ(Lancamentos(), QStringList({"6/9001/ADTO 6"}));
    EXPECT_EQ(Conta("FIN_RECIBO"), 0);
}

TEST_F(PropostaAdiantamento, DevolucaoRecusadaDesfazTudo)
{
    Adiantamento(1, 6, 10000.00, "'ADIANTAMENTO PROPOSTA 41'", "'ADTO 6'");
    Saldo(40000.00);
    Vende();
    const QStringList adiantamento = Adiantamentos();
    // Block 2's update of the advance is refused.
    db.exec("alter table FIN_TITULO add constraint CK_TESTE_ADCR check (TIPO <> 'AD' or OPERACAO <> 9001)");
    EXPECT_FALSE(Cancela(false));
    EXPECT_TRUE(modulo->Erro);
    EXPECT_EQ(Adiantamentos(), adiantamento);
    EXPECT_EQ(Conta("FIN_TITULO_PAGAMENTO"), 1);
    EXPECT_EQ(Conta("FIN_RECIBO"), 1);
    EXPECT_EQ(Linhas("select DUPLICATA || '/' || STATUS from FIN_TITULO where TIPO = 'CR'"), QStringList({"01/EM"}));
}

TEST_F(PropostaAdiantamento, PagamentoDeOutroValorDevolvido)
{
    // The advance could cover only 8,000.00 of its condition (another
    // advance of the client paid the rest): the payment written is not the
    // condition's amount.
    Adiantamento(1, 6, 10000.00, "'ADIANTAMENTO PROPOSTA 41'", "'ADTO 6'");
    Saldo(40000.00);
    Vende();
    db.exec("update FIN_TITULO_PAGAMENTO set VAL_PAGAMENTO = 8000.00 where TIPO = 'AD'");
    EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Conta("FIN_TITULO_PAGAMENTO"), 0);
    EXPECT_EQ(Conta("FIN_RECIBO"), 0);
    EXPECT_EQ(Adiantamentos(), QStringList({"6/EM/9001/ADIANTAMENTO PROPOSTA 41/2026-03-05"}));
    EXPECT_EQ(Lancamentos(), QStringList({"6/9001/ADTO 6"}));
}

// Advance 6 of 1,000.01 (its entry of the whole amount) of which the sale's
// advance condition uses 333.33, the rest of the price in a receivable; then
// the sale cancelled. Every table the posting wrote is as before, but for
// the cancelled receivable and, for a 'B' condition, the advance's new
// operation; the advance's condition and its accounting entry come back
// too.
class AdiantamentoUsadoEmParte : public PropostaAdiantamento, public testing::WithParamInterface<const char *>
{
};

TEST_P(AdiantamentoUsadoEmParte, VoltaComoEraAntesDaVenda)
{
    const QString tipo = QString::fromLatin1(GetParam());
    Adiantamento(1, 6, 333.33, "'ADIANTAMENTO PROPOSTA 41'", "'ADTO 6'");
    db.load({"update FIN_TITULO set VAL_TITULO = 1000.01 where TITULO = 6",
             "update CTB_LANCAMENTO set VAL_LANCAMENTO = 1000.01 where DOCUMENTO = 6",
             "update FAT_CONDICAO_PAGAMENTO set TIPO_PAGTO = '" + tipo + "' where CONDICAO = 30"});
    Saldo(49666.67);
    // The advance's operation changes with a 'B' condition by design.
    const QStringList fora{QStringLiteral("DTA_ULTIMA_ALTERACAO"), QStringLiteral("OPERACAO")};
    const auto semVenda = [](QMap<QString, QStringList> retrato) {
        retrato["FIN_TITULO"] = retrato["FIN_TITULO"].filter(QRegularExpression(QStringLiteral("(^|\\|)TIPO=AD(\\||$)")));
        return retrato;
    };
    const auto antes = Retrato(fora);
    Vende();
    EXPECT_EQ(Linhas("select STATUS || '/' || CONDICAO_PAGAMENTO from FIN_TITULO where TIPO = 'AD'"),
              QStringList({"PP/30"}));
    EXPECT_EQ(Conta("GER_PORTARIA"), 2);
    EXPECT_EQ(Lancamentos(), QStringList({tipo == "B" ? "6/78/ADTO 6 nf: 5002" : "6/55/ADTO 6"}));

    EXPECT_TRUE(Cancela()) << mensagens.join('|').toStdString();
    const auto depois = semVenda(Retrato(fora));
    for (auto it = antes.cbegin(); it != antes.cend(); ++it)
        EXPECT_EQ(depois.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(Linhas("select STATUS || '/' || coalesce(CONDICAO_PAGAMENTO, 'null') from FIN_TITULO"
                     " where TIPO = 'AD'"),
              QStringList({"EM/null"}));
    EXPECT_EQ(Lancamentos(), QStringList({tipo == "B" ? "6/9001/ADTO 6" : "6/55/ADTO 6"}));
}

INSTANTIATE_TEST_SUITE_P(Condicao, AdiantamentoUsadoEmParte, testing::Values("A", "B"));

TEST_F(PropostaAdiantamento, CondicaoBSemPagamentoNaoEhFalha)
{
    // The advance was never paid by the invoice: nothing to give back.
    Adiantamento(1, 6, 10000.00, "'ADIANTAMENTO PROPOSTA 41'", "'ADTO 6'");
    EXPECT_TRUE(modulo->VerificaADCR(Compartilhada(), 1, 1, 95, 78));
    EXPECT_FALSE(modulo->Erro);
    EXPECT_EQ(Adiantamentos(), QStringList({"6/EM/55/ADIANTAMENTO PROPOSTA 41/-"}));
}

} // namespace
