// Two workstations on one invoice: real processes of the program's modules
// on the private server consolidate the same incoming invoice at once, or
// one consolidates while the other cancels it. One of them posts; the other
// ends with its message, and nothing is posted twice.
#include "servidor_apoio.h"

#include "check/check_cenario.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

using namespace servidor;

namespace {

// Date passed to every consolidation and cancellation. It is the invoice's DTA_ENTRADA_SAIDA,
// 2025-03-10.
const QString kData = QStringLiteral("10/03/2025");

// Purchase 7001 of supplier 500 on 10/03/2025: one line of item 101 (5 in
// stock) of 1000.00 and condition 10 of 1000.00 in two payables.
void NotaDeCompra(TestDatabase &db)
{
    cenario::Carrega(db);
    // The numbers PostadaUmaVez checks start here: STATUS 'A', item 101 with QTD_CONTABIL 5 and
    // one line of quantity 1, and OPERACAO 77. FATOPERACAO 88 links condition 10, whose two day
    // rows (30 and 60, PERAMORTIZA 50 each) match the two payables expected to total 1000.00.
    db.load({
        "insert into GER_DBVERSAO (VERSAO) values ('1.0')",
        "update GER_REVENDA set TRIBUTA_FRETE = 10, TRIBUTA_SEGURO = 10, TRIBUTA_ENCARGOS = 10, PCT_PIS = 1.65,"
        " PCT_COFINS = 7.6 where EMPRESA = 1 and REVENDA = 1",
        "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO, CALCULA_PIS_COFINS)"
        " values ('E01', 'E', 'N', 'S')",
        "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS, ARREDONDA_ICMS)"
        " values (1, 1, 1102, 18, 'S')",
        "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, BASE_ICM, SUBSTITUICAO,"
        " BCRED_ISEN_OUT) values (1, 10, '1', 100, 'N', 'O')",
        "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, 101, 'P101')",
        "insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, 101, 101)",
        "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE)"
        " values (1, 1, 101, 5, 50.00)",
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
        " CONTADOR, STATUS, CONTATO, OPERACAO, FATOPERACAO, CLIENTE, DEPARTAMENTO, UF_CLIENTE, CALCULAR_IPI,"
        " TOT_IPI, TOT_MERCADORIA, DTA_ENTRADA_SAIDA, DTA_DOCUMENTO) values (1, 1, 7001, '1', 'E01', 1, 'A', 70,"
        " 77, 88, 500, 4, 'SP', 'N', 0, 1000.00, '2025-03-10', '2025-03-06')",
        "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
        " CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_TOTAL_NOTA_ITEM, INDTOT, CODFISCAL_OPERACAO,"
        " CODTRIBUTACAO_ITEM, CALCULADO) values (1, 1, 7001, '1', 'E01', 1, 1, 101, 1, 1000.00, 1, 1102, 10, 'N')",
        "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (500, 'FORNECEDOR', 'J')",
        "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 4, 'P')",
        "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO) values (1, 10, 'F', 'A PRAZO')",
        "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 10, 30, 50)",
        "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 10, 60, 50)",
        "insert into FIN_PARAMETRO (EMPRESA, REVENDA, TITPAGAR_CONSIDERA_CALENDARIO, NAOGERAR_TITPAGAR_MENOR_DTPROC)"
        " values (1, 1, 'N', 'N')",
        "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO, VAL_OPERACAO_CONDICAO)"
        " values (1, 1, 88, 1, 10, 1000.00)",
    });
}

// Returns the text after the 11-character "resultado: " prefix, so "resultado: consolidada" gives
// "consolidada". With no such line, standard error is returned after "<nenhum> ", so a failed
// comparison shows why.
QString Resultado(const Saida &s)
{
    for (const QString &linha : s.saida.split(u'\n'))
        if (linha.startsWith(QLatin1String("resultado: ")))
            return linha.mid(11).trimmed();
    return QStringLiteral("<nenhum> ") + s.erros;
}

// Only the 10-character "mensagem: " prefix is dropped, so each kept text still starts with
// "mtError", as the cancellation test expects.
QStringList Mensagens(const Saida &s)
{
    QStringList m;
    for (const QString &linha : s.saida.split(u'\n'))
        if (linha.startsWith(QLatin1String("mensagem: mtError")))
            m << linha.mid(10).trimmed();
    return m;
}

// The invoice posted exactly once: consolidated, its stock moved by one,
// its two payables written once.
void PostadaUmaVez(TestDatabase &db)
{
    // STATUS goes from 'A' to 'F'.
    EXPECT_EQ(db.scalar(QStringLiteral("select STATUS from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 7001"))
                  .toString()
                  .trimmed(),
              QStringLiteral("F"));
    // 5 in stock plus the one unit bought gives 6.0. Posting twice would give 7.
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select QTD_CONTABIL from PEC_ITEM_REVENDA where EMPRESA = 1"
                                              " and REVENDA = 1 and ITEM_ESTOQUE = 101"))
                         .toDouble(),
                     6.0);
    // Two payables of the invoice's operation 77 summing 1000.00. A second posting would give 4
    // rows and 2000.00.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from FIN_TITULO where OPERACAO = 77")).toInt(), 2);
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select sum(VAL_TITULO) from FIN_TITULO where OPERACAO = 77"))
                         .toDouble(),
                     1000.0);
}

// Applied to both processes, the refused one too: a refusal still ends normally, with exit code 0
// and no box, and shows only in the output.
void Termina(const Saida &s)
{
    EXPECT_TRUE(s.terminou);
    EXPECT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_EQ(s.caixas, QStringList()) << s.erros.toStdString();
}

// The first process's consolidation held inside its transaction while the
// second acts, then let go.
std::pair<Saida, Saida> ComAPrimeiraRetida(const Instalacao &inst, const QStringList &segunda)
{
    // The first driver creates `dentro` once it is holding its consolidation, then waits for the
    // test to create `segue`.
    const QString dentro = inst.dir.path() + QStringLiteral("/dentro");
    const QString segue = inst.dir.path() + QStringLiteral("/segue");
    QProcess primeira;
    IniciaDriver(primeira, inst, {QStringLiteral("consolida"), QStringLiteral("7001"), kData, dentro, segue});
    // Polls for up to 120 s, but stops as soon as the first driver exits, so a driver that dies
    // doesn't hold the test for the full time.
    QDeadlineTimer limite(120000);
    while (!QFileInfo::exists(dentro) && !limite.hasExpired() && primeira.state() != QProcess::NotRunning)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(dentro)) << primeira.readAllStandardError().toStdString();
    QProcess outra;
    IniciaDriver(outra, inst, segunda);
    // The other process reaches the invoice's row and waits for it (one
    // that ends sooner has passed the held row by: its result tells).
    const bool outraAcabou = outra.waitForFinished(3000);
    // Written only after the other process has had its 3 s, so during that time it met the held
    // invoice.
    Instalacao::Grava(segue, "1");
    const Saida a = Colhe(primeira, primeira.waitForFinished(180000), "dms_driver");
    // If the other already ended within the 3 s, it is not waited for again.
    const Saida b = Colhe(outra, outraAcabou || outra.waitForFinished(180000), "dms_driver");
    return {a, b};
}

} // namespace

// Both drivers wait for `largada` and consolidate at once. The checks below need exactly one
// "consolidada" and one "recusada", and the invoice posted once.
TEST(ServidorConsolidacao, TwoWorkstationsConsolidatingTogetherPostOnce)
{
    TestDatabase db(ServidorFirebird::Compartilhado());
    NotaDeCompra(db);
    Instalacao inst(db.databaseName());
    const QString largada = inst.dir.path() + QStringLiteral("/largada");
    QProcess p1, p2;
    const QStringList consolida = {QStringLiteral("--aguarda"), largada, QStringLiteral("consolida"),
                                   QStringLiteral("7001"), kData};
    IniciaDriver(p1, inst, consolida);
    IniciaDriver(p2, inst, consolida);
    // Created only after both drivers have started, so neither gets ahead by starting sooner.
    Instalacao::Grava(largada, "1");
    const Saida a = Colhe(p1, p1.waitForFinished(180000), "dms_driver");
    const Saida b = Colhe(p2, p2.waitForFinished(180000), "dms_driver");
    Termina(a);
    Termina(b);
    const QStringList resultados = {Resultado(a), Resultado(b)};
    EXPECT_EQ(resultados.count(QStringLiteral("consolidada")), 1) << resultados.join('|').toStdString();
    EXPECT_EQ(resultados.count(QStringLiteral("recusada")), 1) << resultados.join('|').toStdString();
    // The refused process must have said why, in at least one mtError message.
    const Saida &recusada = Resultado(a) == QLatin1String("recusada") ? a : b;
    EXPECT_FALSE(Mensagens(recusada).isEmpty()) << recusada.saida.toStdString();
    PostadaUmaVez(db);
}

// The second consolidation meets the held one. After the release it is refused with a single
// message naming "outra estação", and the first posts.
TEST(ServidorConsolidacao, SecondWorkstationWaitsForTheFirstAndIsTold)
{
    TestDatabase db(ServidorFirebird::Compartilhado());
    NotaDeCompra(db);
    Instalacao inst(db.databaseName());
    const auto [a, b] = ComAPrimeiraRetida(inst, {QStringLiteral("consolida"), QStringLiteral("7001"), kData});
    Termina(a);
    Termina(b);
    EXPECT_EQ(Resultado(a), QStringLiteral("consolidada")) << a.saida.toStdString();
    EXPECT_EQ(Resultado(b), QStringLiteral("recusada")) << b.saida.toStdString();
    ASSERT_EQ(Mensagens(b).size(), 1) << b.saida.toStdString();
    EXPECT_TRUE(Mensagens(b)[0].contains(QString::fromUtf8("outra estação"))) << b.saida.toStdString();
    PostadaUmaVez(db);
}

// A cancellation during the held consolidation is refused with the "in use" message, and the
// invoice still ends posted exactly once.
TEST(ServidorConsolidacao, CancellationWhileConsolidatingIsRefused)
{
    TestDatabase db(ServidorFirebird::Compartilhado());
    NotaDeCompra(db);
    Instalacao inst(db.databaseName());
    const auto [a, b] = ComAPrimeiraRetida(inst, {QStringLiteral("cancela"), QStringLiteral("7001"), kData});
    Termina(a);
    Termina(b);
    EXPECT_EQ(Resultado(a), QStringLiteral("consolidada")) << a.saida.toStdString();
    EXPECT_EQ(Resultado(b), QStringLiteral("recusada")) << b.saida.toStdString();
    ASSERT_EQ(Mensagens(b).size(), 1) << b.saida.toStdString();
    EXPECT_TRUE(Mensagens(b)[0].startsWith(QString::fromUtf8("mtError#$#Nota fiscal em uso em outra estação")))
        << b.saida.toStdString();
    PostadaUmaVez(db);
}
