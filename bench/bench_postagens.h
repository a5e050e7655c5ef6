#pragma once
// What the benchmarks of a posting call share (caixa, cancelamento,
// devolucao, entrada_pedido, integracao_titulos): the program's session on a
// private database with the general server module and the posting's module,
// the transaction rolled back around every round, one call traced by the
// connection's SQL monitor, the bare replay of what it traced, and the call
// against its bare writes in Google Benchmark's rounds.
#include "bench_demo.h"
#include "platform/data/CacheComandos.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/DateTime.h"
#include "server/udmGeralServer.h"

#include <QElapsedTimer>
#include <QLatin1String>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <initializer_list>
#include <memory>
#include <vector>

namespace bench {

// A traced statement: its text and whether it was a query opened (its rows
// are fetched when it is replayed) or a statement run.
struct TComando
{
    QString sql;
    bool consulta = false;
};

// The session of a posting benchmark: SessaoDemo's context and connection on
// `arquivo` with the processing date `data`, the connection's server twin,
// the general server module (the numbering) and the posting's module
// `TModulo`. The modules are freed before the connection.
template <class TModulo>
struct SessaoPostagem : SessaoDemo
{
    std::unique_ptr<TdmGeralServer> geral;
    std::unique_ptr<TModulo> modulo;

    SessaoPostagem(const QString &arquivo, TDateTime data) : SessaoDemo(arquivo)
    {
        aplicacao.SetDataProcessamento(data);
        conexao->CriaServidor();
        geral = std::make_unique<TdmGeralServer>(nullptr);
        dmGeralServer = geral.get();
        modulo = std::make_unique<TModulo>(nullptr);
    }
    ~SessaoPostagem()
    {
        modulo.reset();
        dmGeralServer = nullptr;
        geral.reset();
    }

    TSQLConnection *Conexao() const { return conexao->SQLConnection; }

    // `corpo` inside a transaction rolled back afterwards, whatever it does;
    // an exception ends the run. Answers the milliseconds `corpo` took.
    template <class F>
    double Desfeita(F &&corpo)
    {
        TDBXTransaction *t = Conexao()->BeginTransaction();
        QElapsedTimer relogio;
        relogio.start();
        try {
            corpo();
        } catch (const std::exception &e) {
            Conexao()->RollbackFreeAndNil(t);
            Falha(QString::fromUtf8(e.what()));
        }
        const double ms = relogio.nsecsElapsed() / 1e6;
        Conexao()->RollbackFreeAndNil(t);
        return ms;
    }

    // The first column of the first row of `sql`; null without a row.
    QVariant Valor(const QString &sql) const
    {
        QSqlQuery q(Conexao()->Database());
        if (!q.exec(sql))
            Falha(q.lastError().text() + u'\n' + sql);
        return q.next() ? q.value(0) : QVariant();
    }
    int Conta(const QString &sql) const { return Valor(sql).toInt(); }

    // The statements replayed bare on the session's connection.
    void Repete(const QStringList &comandos) const
    {
        QSqlQuery q(Conexao()->Database());
        for (const QString &c : comandos) {
            if (!q.exec(c))
                Falha(q.lastError().text() + u'\n' + c);
            q.finish();
        }
    }
    // The same for traced statements, the rows of queries fetched and
    // dropped.
    void Repete(const std::vector<TComando> &comandos) const
    {
        QSqlQuery q(Conexao()->Database());
        q.setForwardOnly(true);
        for (const TComando &c : comandos) {
            if (!q.exec(c.sql))
                Falha(q.lastError().text() + u'\n' + c.sql);
            if (c.consulta) {
                int n = 0;
                while (q.next())
                    ++n;
                benchmark::DoNotOptimize(n);
            }
            q.finish();
        }
    }

    // The same traced statements as prepared shapes, bare: each shape
    // prepared once by `formas` (kept from round to round), its values
    // bound; a statement without a shape, or whose values do not fit its
    // shape, runs as its text, as the connection itself does.
    void RepeteFormas(TCacheComandos &formas, const std::vector<TComando> &comandos) const
    {
        QSqlDatabase db = Conexao()->Database();
        QSqlQuery texto(db);
        texto.setForwardOnly(true);
        for (const TComando &c : comandos) {
            std::shared_ptr<QSqlQuery> forma;
            QSqlError erro;
            QSqlQuery *q = &texto;
            switch (formas.Executa(db, c.sql, GeracaoTransacao(*Conexao()), Conexao()->InTransaction(), forma, erro)) {
            case TCacheComandos::TResultado::Executado:
                q = forma.get();
                break;
            case TCacheComandos::TResultado::Falhou:
                Falha(erro.text() + u'\n' + c.sql);
            case TCacheComandos::TResultado::Literal:
                if (!texto.exec(c.sql))
                    Falha(texto.lastError().text() + u'\n' + c.sql);
                break;
            }
            if (c.consulta) {
                int n = 0;
                while (q->next())
                    ++n;
                benchmark::DoNotOptimize(n);
            }
            if (q == &texto)
                texto.finish();
        }
    }

    // One `chamada` with `monitor` tracing the connection, inside a
    // transaction rolled back afterwards; `confere` then looks at what it
    // wrote, before the rollback. Answers the monitor's trace.
    template <class F, class G>
    QStringList Rastreia(TSQLMonitor &monitor, F &&chamada, G &&confere)
    {
        QStringList trace;
        monitor.SetSQLConnection(Conexao());
        Desfeita([&] {
            monitor.SetActive(true);
            chamada();
            monitor.SetActive(false);
            trace = monitor.TraceList();
            confere();
        });
        monitor.SetSQLConnection(nullptr);
        return trace;
    }
    template <class F, class G>
    QStringList Rastreia(F &&chamada, G &&confere)
    {
        TSQLMonitor monitor;
        return Rastreia(monitor, chamada, confere);
    }
};

// The lines of a trace that start with one of `inicios` ("insert",
// "update"...; in any case), trimmed.
inline QStringList Comecam(const QStringList &trace, std::initializer_list<QLatin1String> inicios)
{
    QStringList r;
    for (const QString &linha : trace) {
        const QString t = linha.trimmed();
        for (const QLatin1String &inicio : inicios)
            if (t.startsWith(inicio, Qt::CaseInsensitive)) {
                r << t;
                break;
            }
    }
    return r;
}

// Google Benchmark's rounds of `corpo`, each inside a transaction of
// `sessao` rolled back afterwards and timed by hand; the milliseconds of
// every round go to `tempos`, for the medians.
template <class Sessao, class F>
void Rodadas(benchmark::State &state, Sessao &sessao, std::vector<double> &tempos, F &&corpo)
{
    for (auto _ : state) {
        const double ms = sessao.Desfeita(corpo);
        state.SetIterationTime(ms / 1e3);
        tempos.push_back(ms);
    }
}

// The call `sessao.Integra()` (benchmark `nomeChamada`) against its writes
// `comandos` run bare (`nomeBare`), each round rolled back; then the medians
// of both and the ratio of the call over its bare writes.
template <class Sessao>
void ComparaChamadaEGravacoes(Sessao &sessao, const char *nomeChamada, const char *nomeBare,
                              const QStringList &comandos)
{
    std::vector<double> tempoChamada, tempoBare;
    benchmark::RegisterBenchmark(nomeChamada,
                                 [&](benchmark::State &state) {
                                     Rodadas(state, sessao, tempoChamada, [&] { sessao.Integra(); });
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark(nomeBare,
                                 [&](benchmark::State &state) {
                                     Rodadas(state, sessao, tempoBare, [&] { sessao.Repete(comandos); });
                                     state.counters["comandos"] = double(comandos.size());
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double chamada = Mediana(tempoChamada), bare = Mediana(tempoBare);
    std::printf("\nMedianas: chamada %.2f ms, gravações sozinhas %.2f ms\n", chamada, bare);
    if (bare > 0)
        std::printf("Chamada / gravações sozinhas: %.2f\n", chamada / bare);
}

} // namespace bench
