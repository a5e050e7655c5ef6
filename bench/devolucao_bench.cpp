// Speed of a return invoice's financial integration (the automatic return).
//
//   devolucao_bench [--parcelas N] [google benchmark options]
//
// A private Firebird database (the tests' schema) gets a sale of company 1,
// dealership 1 (NF 4711, operation 9000) billed in N term installments (60 by
// default) of 10.00, their receivables CR 4711 "01".."N", and its return NF
// 4321 (entry, subtype 'D', operation 9100) whose one term condition returns
// the whole amount automatically. The return is integrated
// (IntegraFinanceiro, mode "N", which a return invoice turns into "D") inside
// a transaction that is rolled back, so every round starts from the same
// state:
//   Devolucao/Integracao  the whole call: collection and writing;
//   Devolucao/Bare        the INSERT, UPDATE and DELETE statements of one
//                         call, as the connection's SQL monitor traced them,
//                         run bare on the same connection.
// At the end it prints the statements written per call and the ratio of the
// call over its bare statements (what the reads, the offsetting and the
// numbering cost on top of the writes).
#include "finance/udmIntegracaoFinanceiraServer.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/DateTime.h"
#include "server/udmGeralServer.h"
#include "support/TestDatabase.h"
#include "bench_demo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::Falha;
using bench::Mediana;

int g_parcelas = 60;
QStringList g_comandos;
std::vector<double> g_tempoChamada, g_tempoBare;

QStringList Fixture(int parcelas)
{
    const QString total = QString::number(10 * parcelas) + QStringLiteral(".00");
    QStringList sql{
        "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S01', 'S', 'N')",
        "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E01', 'E', 'D')",
        "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (10, 'JOÃO D''ÁVILA', 'F')",
        "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 4, 'O')",
        "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)",
        "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO, DEVOLUCAO_AUTOMATICA)"
        " values (1, 10, 'F', 'VENDA A PRAZO', 'S')",
        "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 10, 30, 100)",
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
        " CONTADOR, FATOPERACAO, OPERACAO, CLIENTE, DEPARTAMENTO, DTA_ENTRADA_SAIDA, DTA_DOCUMENTO, USUARIO,"
        " TOT_NOTA_FISCAL, STATUS) values (1, 1, 4711, '1', 'S01', 1, 900, 9000, 10, 4, '2025-04-01',"
        " '2025-04-01', 7, " + total + ", 'F')",
        "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
        " CONTADOR, ORDEM) values (1, 1, 4711, '1', 'S01', 1, 1)",
        "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO, VAL_OPERACAO_CONDICAO)"
        " values (1, 1, 900, 1, 10, " + total + ")",
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
        " CONTADOR, FATOPERACAO, OPERACAO, CLIENTE, DEPARTAMENTO, DTA_ENTRADA_SAIDA, DTA_DOCUMENTO, USUARIO,"
        " TOT_NOTA_FISCAL, FATOPERACAO_ORIGINAL, STATUS) values (1, 1, 4321, '1', 'E01', 1, 910, 9100, 10, 4,"
        " '2025-05-12', '2025-05-10', 7, " + total + ", 900, 'F')",
        "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO, VAL_OPERACAO_CONDICAO)"
        " values (1, 1, 910, 1, 10, " + total + ")",
        // The origin links of the return invoice (only their key columns).
        "create table FIN_TITULO_ORIGEM (EMPRESA integer, REVENDA integer, FATOPERACAO integer,"
        " OPERACAO integer)"};
    for (int i = 1; i <= parcelas; ++i)
        sql << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, STATUS,"
               " OPERACAO, CONDICAO) values (1, 1, 4711, '" + QString::number(i).rightJustified(2, QLatin1Char('0')) +
                   "', 10, 'CR', 10.00, 'EM', 9000, 10)";
    return sql;
}

struct Sessao : bench::SessaoDemo
{
    std::unique_ptr<TdmGeralServer> geral;
    std::unique_ptr<TdmIntegracaoFinanceiraServer> modulo;

    explicit Sessao(const QString &arquivo) : SessaoDemo(arquivo)
    {
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 5, 20));
        conexao->CriaServidor();
        geral = std::make_unique<TdmGeralServer>(nullptr);
        dmGeralServer = geral.get();
        modulo = std::make_unique<TdmIntegracaoFinanceiraServer>(nullptr);
    }
    ~Sessao()
    {
        modulo.reset();
        dmGeralServer = nullptr;
        geral.reset();
    }

    TSQLConnection *Conexao() const { return conexao->SQLConnection; }

    void Integra()
    {
        if (!modulo->IntegraFinanceiro(Conexao(), 1, 1, 910, "INTERBASE", "S", "N", "20/05/2025", nullptr, -1,
                                       QString(), QString(), -1))
            Falha(QStringLiteral("a integração falhou"));
    }

    template <class F>
    void Desfeita(F corpo)
    {
        TDBXTransaction *t = Conexao()->BeginTransaction();
        try {
            corpo();
        } catch (const std::exception &e) {
            Conexao()->RollbackFreeAndNil(t);
            Falha(QString::fromUtf8(e.what()));
        }
        Conexao()->RollbackFreeAndNil(t);
    }

    int Conta(const QString &sql) const
    {
        QSqlQuery q(Conexao()->Database());
        if (!q.exec(sql))
            Falha(q.lastError().text() + u'\n' + sql);
        return q.next() ? q.value(0).toInt() : 0;
    }

    void Repete(const QStringList &comandos) const
    {
        QSqlQuery q(Conexao()->Database());
        for (const QString &c : comandos) {
            if (!q.exec(c))
                Falha(q.lastError().text() + u'\n' + c);
            q.finish();
        }
    }
};

Sessao *g_sessao = nullptr;

void Integracao(benchmark::State &state)
{
    for (auto _ : state) {
        double s = 0;
        g_sessao->Desfeita([&] {
            QElapsedTimer t;
            t.start();
            g_sessao->Integra();
            s = t.nsecsElapsed() / 1e9;
        });
        state.SetIterationTime(s);
        g_tempoChamada.push_back(s * 1e3);
    }
}

void Bare(benchmark::State &state)
{
    for (auto _ : state) {
        double s = 0;
        g_sessao->Desfeita([&] {
            QElapsedTimer t;
            t.start();
            g_sessao->Repete(g_comandos);
            s = t.nsecsElapsed() / 1e9;
        });
        state.SetIterationTime(s);
        g_tempoBare.push_back(s * 1e3);
    }
    state.counters["comandos"] = double(g_comandos.size());
}

// One call with the SQL monitor on: its writes, and a look at the postings
// before they are rolled back.
void Rastreia(Sessao &sessao)
{
    TSQLMonitor monitor;
    monitor.SetSQLConnection(sessao.Conexao());
    sessao.Desfeita([&] {
        monitor.SetActive(true);
        sessao.Integra();
        monitor.SetActive(false);
        for (const QString &linha : monitor.TraceList()) {
            const QString t = linha.trimmed();
            if (t.startsWith(QLatin1String("insert"), Qt::CaseInsensitive)
                || t.startsWith(QLatin1String("update"), Qt::CaseInsensitive)
                || t.startsWith(QLatin1String("delete"), Qt::CaseInsensitive))
                g_comandos << t;
        }
        const int devolucoes = sessao.Conta(QStringLiteral("select count(*) from FIN_DEVOLUCAO"));
        if (devolucoes != g_parcelas)
            Falha(QStringLiteral("%1 devoluções de %2 parcelas")
                      .arg(QString::number(devolucoes), QString::number(g_parcelas)));
    });
    monitor.SetSQLConnection(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    const bench::TLinhaComando linha = bench::LeLinhaComando(
        argc, argv,
        {QStringLiteral("Velocidade da devolução automática da integração financeira: a devolução de uma venda"
                        " de N parcelas a prazo, contra seus INSERT, UPDATE e DELETE (do monitor SQL)"
                        " repetidos sozinhos na mesma conexão."),
         {{QStringLiteral("--parcelas"), QStringLiteral("<N>"),
           QStringLiteral("parcelas da venda devolvida (padrão: 60)")}}});
    g_parcelas = linha.Inteiro(QStringLiteral("--parcelas"), g_parcelas, 1);
    QCoreApplication app(argc, argv);
    TestDatabase db;
    db.load(Fixture(g_parcelas));
    Sessao sessao(db.path());
    g_sessao = &sessao;
    Rastreia(sessao);
    std::printf("Devolução de %d parcelas: %lld comandos de gravação por chamada\n", g_parcelas,
                static_cast<long long>(g_comandos.size()));
    benchmark::RegisterBenchmark("Devolucao/Integracao", Integracao)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("Devolucao/Bare", Bare)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double chamada = Mediana(g_tempoChamada), bare = Mediana(g_tempoBare);
    std::printf("\nMedianas: chamada %.2f ms, gravações sozinhas %.2f ms\n", chamada, bare);
    if (bare > 0)
        std::printf("Chamada / gravações sozinhas: %.2f\n", chamada / bare);
    g_sessao = nullptr;
    return 0;
}
