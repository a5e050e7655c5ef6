// Speed of the cancellation of an invoice's financial integration.
//
//   cancelamento_bench [--parcelas N] [google benchmark options]
//
// A private Firebird database (the tests' schema) gets an exit invoice of
// company 1, dealership 1 (operation 9, financial operation 300) whose term
// condition launched N receivables (60 by default) and one payable. The
// invoice is cancelled (IntegraFinanceiro, mode "C") inside a transaction
// that is rolled back, so every round starts from the same state:
//   Cancelamento/Chamada  the whole call;
//   Cancelamento/Bare     the INSERT, UPDATE and DELETE statements of one
//                         call, as the connection's SQL monitor traced them,
//                         run bare on the same connection.
// At the end it prints the statements written per call and the ratio of the
// call over its bare statements.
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
    QStringList sql{
        "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S01', 'S', 'N')",
        "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (500, 'OFICINA D''ÁVILA', 'J')",
        "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 4, 'O')",
        "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)",
        "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO) values (1, 10, 'F', 'A PRAZO')",
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
        " CONTADOR, FATOPERACAO, OPERACAO, CLIENTE, DEPARTAMENTO, CONTATO, DTA_ENTRADA_SAIDA, DTA_DOCUMENTO,"
        " USUARIO, TOT_NOTA_FISCAL) values (1, 1, 1001, '1', 'S01', 1, 9, 300, 500, 4, 70, '2026-03-02',"
        " '2026-03-02', 3, " +
            QString::number(10 * parcelas) + ")",
        "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO, VAL_OPERACAO_CONDICAO)"
        " values (1, 1, 9, 1, 10, " + QString::number(10 * parcelas) + ")",
        "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, STATUS,"
        " PAGAR_RECEBER, OPERACAO) values (1, 1, 7001, '01', 500, 'CP', 10.00, 'EM', 'P', 300)"};
    for (int i = 1; i <= parcelas; ++i)
        sql << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, STATUS,"
               " PAGAR_RECEBER, OPERACAO) values (1, 1, 1001, '" +
                   QString::number(i).rightJustified(2, QLatin1Char('0')) + "', 500, 'CR', 10.00, 'EM', 'R', 300)";
    return sql;
}

struct Sessao : bench::SessaoDemo
{
    std::unique_ptr<TdmGeralServer> geral;
    std::unique_ptr<TdmIntegracaoFinanceiraServer> modulo;

    explicit Sessao(const QString &arquivo) : SessaoDemo(arquivo)
    {
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2026, 3, 2));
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
        if (!modulo->IntegraFinanceiro(Conexao(), 1, 1, 9, "INTERBASE", "S", "C", "20/05/2026", nullptr, 7,
                                       QString(), QString(), -1))
            Falha(QStringLiteral("o cancelamento falhou"));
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
        const int cancelados = sessao.Conta(QStringLiteral("select count(*) from FIN_TITULO where STATUS = 'CA'"));
        const int restantes = sessao.Conta(QStringLiteral("select count(*) from FIN_TITULO"));
        if (cancelados != g_parcelas || restantes != g_parcelas)
            Falha(QStringLiteral("%1 títulos cancelados e %2 restantes de %3 parcelas")
                      .arg(QString::number(cancelados), QString::number(restantes), QString::number(g_parcelas)));
    });
    monitor.SetSQLConnection(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    const bench::TLinhaComando linha = bench::LeLinhaComando(
        argc, argv,
        {QStringLiteral("Velocidade do cancelamento da integração financeira: uma nota de saída com N títulos a"
                        " receber e um a pagar, contra seus INSERT, UPDATE e DELETE (do monitor SQL) repetidos"
                        " sozinhos na mesma conexão."),
         {{QStringLiteral("--parcelas"), QStringLiteral("<N>"),
           QStringLiteral("títulos a receber da nota (padrão: 60)")}}});
    g_parcelas = linha.Inteiro(QStringLiteral("--parcelas"), g_parcelas, 1);
    QCoreApplication app(argc, argv);
    TestDatabase db;
    db.load(Fixture(g_parcelas));
    Sessao sessao(db.path());
    g_sessao = &sessao;
    Rastreia(sessao);
    std::printf("Nota de %d parcelas: %lld comandos de gravação por chamada\n", g_parcelas,
                static_cast<long long>(g_comandos.size()));
    benchmark::RegisterBenchmark("Cancelamento/Chamada", Integracao)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("Cancelamento/Bare", Bare)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double chamada = Mediana(g_tempoChamada), bare = Mediana(g_tempoBare);
    std::printf("\nMedianas: chamada %.2f ms, gravações sozinhas %.2f ms\n", chamada, bare);
    if (bare > 0)
        std::printf("Chamada / gravações sozinhas: %.2f\n", chamada / bare);
    g_sessao = nullptr;
    return 0;
}
