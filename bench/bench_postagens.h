#pragma once
// What the benchmarks of a posting call share (caixa, cancelamento,
// devolucao, entrada_pedido, est_transaciona_nota, integracao_titulos): the
// program's session on a private database with the general server module
// and the posting's module, the transaction rolled back around every round,
// one call traced by the connection's SQL monitor, the bare replay of what it
// traced (as literal texts and as prepared shapes), the call against its bare
// writes in Google Benchmark's rounds, and the three figures of a posting in
// interleaved rounds (ComparaChamadaEComandos): the call, all its statements
// bare as the literal texts it traced, the same as prepared shapes bare.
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

#include <algorithm>
#include <functional>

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

    // `antes` (untimed), then `corpo`, inside a transaction rolled back
    // afterwards, whatever they do; an exception ends the run. Answers the
    // milliseconds `corpo` took.
    template <class A, class F>
    double Desfeita(A &&antes, F &&corpo)
    {
        TDBXTransaction *t = Conexao()->BeginTransaction();
        double ms = 0;
        try {
            antes();
            QElapsedTimer relogio;
            relogio.start();
            corpo();
            ms = relogio.nsecsElapsed() / 1e6;
        } catch (const std::exception &e) {
            Conexao()->RollbackFreeAndNil(t);
            Falha(QString::fromUtf8(e.what()));
        }
        Conexao()->RollbackFreeAndNil(t);
        return ms;
    }
    template <class F>
    double Desfeita(F &&corpo)
    {
        return Desfeita([] {}, corpo);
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

    // One `chamada` with `monitor` tracing the connection, after `antes`
    // (not traced), inside a transaction rolled back afterwards; `confere`
    // then looks at what it wrote, before the rollback. Answers the
    // monitor's trace.
    template <class A, class F, class G>
    QStringList Rastreia(TSQLMonitor &monitor, A &&antes, F &&chamada, G &&confere)
    {
        QStringList trace;
        monitor.SetSQLConnection(Conexao());
        Desfeita(antes, [&] {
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
        return Rastreia(monitor, [] {}, chamada, confere);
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

// The statements of one call, as the connection's SQL monitor traced them:
// each text with whether it was a query opened (its rows are fetched when it
// is replayed). `chamada` runs after `antes` (not traced) inside a
// transaction rolled back afterwards.
template <class Sessao, class A, class F>
std::vector<TComando> ComandosDaChamada(Sessao &sessao, A &&antes, F &&chamada)
{
    TSQLMonitor monitor;
    std::vector<TDBXTraceInfo::TTraceFlag> tipos;
    monitor.OnLogTrace = [&](QObject *, const TDBXTraceInfo &info) { tipos.push_back(info.TraceFlag); };
    const QStringList trace = sessao.Rastreia(monitor, antes, chamada, [] {});
    if (qsizetype(tipos.size()) != trace.size())
        Falha(QStringLiteral("o monitor perdeu o tipo de algum comando"));
    std::vector<TComando> comandos;
    for (qsizetype i = 0; i < trace.size(); ++i)
        comandos.push_back({trace[i], tipos[size_t(i)] == TDBXTraceInfo::Abertura});
    return comandos;
}
template <class Sessao, class F>
std::vector<TComando> ComandosDaChamada(Sessao &sessao, F &&chamada)
{
    return ComandosDaChamada(sessao, [] {}, chamada);
}

// The three figures of a posting in `rodadas` interleaved rounds (the order
// turns every round): `chamada`, `literais` and `formas` each run one round
// and answer its milliseconds. Prints the medians of the times and of the
// per-round ratios of the call over the other two, with their range.
inline void ComparaTresFiguras(const char *nome, size_t comandos, int rodadas, const std::function<double()> &chamada,
                               const std::function<double()> &literais, const std::function<double()> &formas)
{
    std::vector<double> tempos[3], razaoLiterais, razaoFormas;
    const std::function<double()> *passos[] = {&chamada, &literais, &formas};
    for (int r = 0; r < rodadas; ++r) {
        double ms[3] = {};
        for (int k = 0; k < 3; ++k) {
            const int i = (r + k) % 3;
            ms[i] = (*passos[i])();
        }
        for (int i = 0; i < 3; ++i)
            tempos[i].push_back(ms[i]);
        razaoLiterais.push_back(ms[1] > 0 ? ms[0] / ms[1] : 0);
        razaoFormas.push_back(ms[2] > 0 ? ms[0] / ms[2] : 0);
    }
    std::printf("\n%s: %zu comandos por chamada, %d rodadas\n", nome, comandos, rodadas);
    std::printf("  chamada %.2f ms, comandos como textos literais sozinhos %.2f ms, como formas preparadas sozinhos"
                " %.2f ms (medianas)\n",
                Mediana(tempos[0]), Mediana(tempos[1]), Mediana(tempos[2]));
    const auto imprime = [](const char *rotulo, const std::vector<double> &v) {
        const auto [minimo, maximo] = std::minmax_element(v.begin(), v.end());
        std::printf("  chamada / %s: mediana %.2f, de %.2f a %.2f\n", rotulo, Mediana(v), *minimo, *maximo);
    };
    imprime("textos literais", razaoLiterais);
    imprime("formas preparadas", razaoFormas);
}

// The three figures of a call against its statements `comandos`:
// `rodadaDaChamada` runs one round of the call (in a transaction of its own,
// rolled back) and answers the milliseconds to count; the statements are
// replayed bare, after `antes` (not timed), as literal texts (Repete) and as
// prepared shapes (RepeteFormas, through a cache of the project's own that
// lets its shapes go when each round's transaction ends, as the
// connection's does). Then how many of them ran as shapes in the bare replay.
template <class Sessao, class A, class R>
void ComparaRodadasEComandos(Sessao &sessao, const char *nome, const std::vector<TComando> &comandos, int rodadas,
                             A &&antes, R &&rodadaDaChamada)
{
    TCacheComandos formas;
    ComparaTresFiguras(
        nome, comandos.size(), rodadas, rodadaDaChamada,
        [&] { return sessao.Desfeita(antes, [&] { sessao.Repete(comandos); }); },
        [&] {
            const double ms = sessao.Desfeita(antes, [&] { sessao.RepeteFormas(formas, comandos); });
            formas.FimDaTransacao();
            return ms;
        });
    std::printf("  formas preparadas sozinhos: %.0f comandos por rodada como forma, %.0f formas preparadas\n",
                double(formas.Execucoes()) / rodadas, double(formas.Preparos()) / rodadas);
}

// The same for the call `chamada`, timed whole after `antes`; then how many
// statements per round the call ran as shapes through the connection (none
// with DMS_FORMAS_PREPARADAS=0).
template <class Sessao, class A, class F>
void ComparaChamadaEComandos(Sessao &sessao, const char *nome, const std::vector<TComando> &comandos, int rodadas,
                             A &&antes, F &&chamada)
{
    const auto execucoesDaConexao = [&] {
        const TCacheComandos *c = ComandosDaConexao(*sessao.Conexao());
        return c ? c->Execucoes() : 0;
    };
    int naChamada = 0;
    ComparaRodadasEComandos(sessao, nome, comandos, rodadas, antes, [&] {
        return sessao.Desfeita(antes, [&] {
            const int inicio = execucoesDaConexao();
            chamada();
            naChamada += execucoesDaConexao() - inicio;
        });
    });
    std::printf("  chamada: %.0f comandos por rodada como forma\n", double(naChamada) / rodadas);
}

// The same for the call sessao.Integra(), with nothing before it.
template <class Sessao>
void ComparaChamadaEComandos(Sessao &sessao, const char *nome, const std::vector<TComando> &comandos, int rodadas)
{
    ComparaChamadaEComandos(sessao, nome, comandos, rodadas, [] {}, [&] { sessao.Integra(); });
}

} // namespace bench
