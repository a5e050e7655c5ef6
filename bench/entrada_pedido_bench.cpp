// Speed of the entry steps of the parts posting: order lines received and
// the arrival shared out among the waiting requests.
//
//   entrada_pedido_bench [--linhas N] [--rodadas R] [--comandos] [google benchmark options]
//
// A private Firebird database (the tests' schema) gets an entry invoice of
// company 1, dealership 1 (1001 / '1' / 'E01' / 1, subtype 'N') of N lines
// (200 by default), each its own stock item with a line of order 900 (10
// ordered, nothing received) and two waiting requests (2 of an older
// contact, 4 of a newer one): the invoice's 5 covers the first and part of
// the second. The invoice is posted with Acao "N" inside a transaction that
// is rolled back, so every round starts from the same state:
//   Entrada/Chamada  the whole call, TdmPecaServer::TransacionaNota;
//   Entrada/Passos   the same call, timing only the entry steps of its rows
//                    (PostaEntradaItem: receipt of the order line, arrival
//                    shared out);
//   Bare/Chamada     every statement of one call, as the connection's SQL
//                    monitor traced it, replayed bare on the same connection
//                    (rows of queries fetched and dropped);
//   Bare/Passos      the statements the entry steps ran, replayed the same
//                    way.
// At the end it prints the statements per row and the ratios of the call and
// of the entry steps over their bare statements. A call of 200 lines takes
// about a second, so one round each is all Google Benchmark's default time
// gives: --benchmark_repetitions=5 makes the medians steadier. Then the
// three figures of the call and of its entry steps in interleaved rounds
// (--rodadas, 5 by default): the call (or its steps, timed inside it), their
// statements bare as the literal texts traced, and the same as prepared
// shapes bare (bench_postagens.h). --comandos shows the statements of the
// first row's entry steps.
#include "platform/rtl/DateTime.h"
#include "stock/TransacaoNota.h"
#include "stock/udmPecaServer.h"
#include "support/TestDatabase.h"
#include "bench_postagens.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

using bench::Falha;
using bench::Mediana;
using bench::TComando;

constexpr int kNumero = 1001;
constexpr const char *kDataHora = "02/03/2026 10:30:00";

int g_linhas = 200;

std::vector<TComando> g_comandosChamada, g_comandosPassos;
std::vector<double> g_tempoChamada, g_tempoPassos, g_tempoBareChamada, g_tempoBarePassos;

// The invoice, its items, order lines, contacts and requests.
QStringList Fixture(int linhas)
{
    QStringList sql;
    sql << QStringLiteral("insert into GER_DBVERSAO (VERSAO) values ('1.0')")
        << QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, TRIBUTA_FRETE, TRIBUTA_SEGURO, TRIBUTA_ENCARGOS,"
                          " PCT_PIS, PCT_COFINS) values (1, 1, 10, 10, 10, 1.65, 7.6)")
        << QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, CALCULA_PIS_COFINS, TIPO, SUBTIPO_TRANSACAO)"
                          " values ('E01', 'S', 'E', 'N')")
        << QStringLiteral("insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS,"
                          " ARREDONDA_ICMS) values (1, 1, 1102, 18, 'S')")
        << QStringLiteral("insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, BASE_ICM,"
                          " SUBSTITUICAO, BCRED_ISEN_OUT) values (1, 10, '1', 100, 'N', 'O')")
        << QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO) values (1, 1, 50, '2026-03-01')")
        << QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO) values (1, 1, 51, '2026-03-02')")
        << QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                          " TIPO_TRANSACAO, CONTADOR, CALCULAR_IPI, TOT_IPI, CONTATO, CLIENTE, UF_CLIENTE,"
                          " TOT_MERCADORIA, DTA_ENTRADA_SAIDA) values (1, 1, ")
               + QString::number(kNumero) + QStringLiteral(", '1', 'E01', 1, 'N', 0, 0, 500, 'SP', ")
               + QString::number(50 * linhas) + QStringLiteral(", '2026-03-01 08:15:00')");
    for (int i = 1; i <= linhas; ++i) {
        const QString item = QString::number(1000 + i);
        sql << QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, ")
                   + item + QStringLiteral(", 'P") + item + QStringLiteral("')")
            << QStringLiteral("insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, ") + item
                   + QStringLiteral(", ") + item + u')'
            << QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE,"
                              " QTD_PEDIDA) values (1, 1, ")
                   + item + QStringLiteral(", 100, 1000, 20)")
            << QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                              " TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_TOTAL_NOTA_ITEM, INDTOT,"
                              " CODFISCAL_OPERACAO, CODTRIBUTACAO_ITEM, CALCULADO, PEDIDO, REVENDA_PEDIDO) values (1, 1, ")
                   + QString::number(kNumero) + QStringLiteral(", '1', 'E01', 1, ") + QString::number(i)
                   + QStringLiteral(", ") + item + QStringLiteral(", 5, 50, 1, 1102, 10, 'N', 900, 1)")
            << QStringLiteral("insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, QTDE_PEDIDA,"
                              " QTDE_BAIXADA, SITUACAO) values (1, 1, 900, ")
                   + item + QStringLiteral(", 10, 0, '0')")
            << QStringLiteral("insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR,"
                              " QUANTIDADE, STATUS_PROVIDENCIA, REVENDA_PEDIDO, PEDIDO) values (1, 1, 50, ")
                   + item + QStringLiteral(", 1, 2, '0', 1, 900)")
            << QStringLiteral("insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR,"
                              " QUANTIDADE, STATUS_PROVIDENCIA, REVENDA_PEDIDO, PEDIDO) values (1, 1, 51, ")
                   + item + QStringLiteral(", 1, 4, '3', 1, 900)");
    }
    return sql;
}

// The call with the entry steps of its rows timed, and, while a monitor is
// given, the stretch of the monitor's trace each row's steps ran.
class TransacaoCronometrada : public TTransacaoNota
{
public:
    using TTransacaoNota::TTransacaoNota;

    qint64 nsPassos = 0;
    int linhas = 0;
    TSQLMonitor *monitor = nullptr;
    std::vector<std::pair<qsizetype, qsizetype>> trechos;

    void PostaEntradaItem() override
    {
        const qsizetype inicio = monitor ? monitor->TraceList().size() : 0;
        QElapsedTimer t;
        t.start();
        TTransacaoNota::PostaEntradaItem();
        nsPassos += t.nsecsElapsed();
        ++linhas;
        if (monitor)
            trechos.emplace_back(inicio, monitor->TraceList().size());
    }
};

// The program's session on the database: context of company 1, dealership
// 1, the connection module and its server twin, the general server module
// (the numbering) and the parts server module.
struct Sessao : bench::SessaoPostagem<TdmPecaServer>
{
    QTemporaryDir pasta;  // the parts module's failure file, if any

    explicit Sessao(const QString &arquivo) : SessaoPostagem(arquivo, rtl::EncodeDate(2026, 3, 2))
    {
        aplicacao.SetUFRevenda(QStringLiteral("SP"));
        aplicacao.SetUsuario(7);
        modulo->sPbPastaIntegraPecas = pasta.path();
    }

    TArgumentosTransacaoNota Argumentos() const
    {
        TArgumentosTransacaoNota a;
        a.Conexao = Conexao();
        a.Empresa = 1;
        a.Revenda = 1;
        a.NumeroNotaFiscal = kNumero;
        a.SerieNotaFiscal = QStringLiteral("1");
        a.TipoTransacao = QStringLiteral("E01");
        a.Contador = 1;
        a.BancoDados = QStringLiteral("INTERBASE");
        a.Acao = QStringLiteral("N");
        a.DataHoraOperacao = QString::fromLatin1(kDataHora);
        a.Origem = QStringLiteral("null");
        a.AtualizaPertenceTerceiros = true;
        return a;
    }

    void Confere(int resultado) const
    {
        if (resultado != 0)
            Falha(QStringLiteral("a postagem terminou com %1: %2").arg(QString::number(resultado), modulo->sPbMensagemErro));
    }

    // The module's call, as the program makes it.
    void Transaciona()
    {
        const TArgumentosTransacaoNota a = Argumentos();
        Confere(modulo->TransacionaNota(a.Conexao, a.Empresa, a.Revenda, a.NumeroNotaFiscal, a.SerieNotaFiscal,
                                        a.TipoTransacao, a.Contador, a.BancoDados, a.Acao, a.DataHoraOperacao,
                                        a.cbPfMensagem, a.Origem, a.AtualizaPertenceTerceiros));
    }
};

Sessao *g_sessao = nullptr;

void EntradaChamada(benchmark::State &state)
{
    bench::Rodadas(state, *g_sessao, g_tempoChamada, [] { g_sessao->Transaciona(); });
    state.counters["linhas/s"] = benchmark::Counter(double(g_linhas), benchmark::Counter::kIsIterationInvariantRate);
}

void EntradaPassos(benchmark::State &state)
{
    for (auto _ : state) {
        double s = 0;
        g_sessao->Desfeita([&] {
            TransacaoCronometrada t(*g_sessao->modulo, g_sessao->Argumentos());
            g_sessao->Confere(t.Executa());
            if (t.linhas != g_linhas)
                Falha(QStringLiteral("os passos de entrada rodaram em %1 linhas de %2")
                          .arg(QString::number(t.linhas), QString::number(g_linhas)));
            s = t.nsPassos / 1e9;
        });
        state.SetIterationTime(s);
        g_tempoPassos.push_back(s * 1e3);
    }
    state.counters["linhas/s"] = benchmark::Counter(double(g_linhas), benchmark::Counter::kIsIterationInvariantRate);
}

void Bare(benchmark::State &state, const std::vector<TComando> *comandos, std::vector<double> *tempos)
{
    bench::Rodadas(state, *g_sessao, *tempos, [&] { g_sessao->Repete(*comandos); });
    state.counters["comandos"] = double(comandos->size());
}

// One call with the SQL monitor on: the statements of the call and of its
// entry steps, and a look at what the posting did before it is rolled back.
void Rastreia(Sessao &sessao)
{
    TSQLMonitor monitor;
    std::vector<TDBXTraceInfo::TTraceFlag> tipos;
    monitor.SetSQLConnection(sessao.Conexao());
    monitor.OnLogTrace = [&](QObject *, const TDBXTraceInfo &info) { tipos.push_back(info.TraceFlag); };
    sessao.Desfeita([&] {
        monitor.SetActive(true);
        TransacaoCronometrada t(*sessao.modulo, sessao.Argumentos());
        t.monitor = &monitor;
        const int resultado = t.Executa();
        monitor.SetActive(false);
        sessao.Confere(resultado);
        const QStringList &linhas = monitor.TraceList();
        if (qsizetype(tipos.size()) != linhas.size())
            Falha(QStringLiteral("o monitor perdeu o tipo de algum comando"));
        for (qsizetype i = 0; i < linhas.size(); ++i)
            g_comandosChamada.push_back({linhas[i], tipos[size_t(i)] == TDBXTraceInfo::Abertura});
        for (const auto &[inicio, fim] : t.trechos)
            for (qsizetype i = inicio; i < fim; ++i)
                g_comandosPassos.push_back(g_comandosChamada[size_t(i)]);

        // Every order line received 5 of 10; the older contact's request
        // arrived in full, the newer one's in part.
        const int parciais = sessao.Valor(QStringLiteral("select count(*) from PEC_ITEM_PEDIDO where SITUACAO = '2'"
                                                         " and QTDE_BAIXADA = 5"))
                                 .toInt();
        const int total = sessao.Valor(QStringLiteral("select count(*) from OFI_PECA_PENDENTE where CONTATO = 50"
                                                      " and STATUS_PROVIDENCIA = '5'"))
                              .toInt();
        const int emParte = sessao.Valor(QStringLiteral("select count(*) from OFI_PECA_PENDENTE where CONTATO = 51"
                                                        " and STATUS_PROVIDENCIA = '6'"))
                                .toInt();
        if (parciais != g_linhas || total != g_linhas || emParte != g_linhas)
            Falha(QStringLiteral("a postagem não fez o esperado: %1 linhas de pedido recebidas em parte, %2 chegadas"
                                 " totais, %3 parciais, de %4 linhas")
                      .arg(QString::number(parciais), QString::number(total), QString::number(emParte),
                           QString::number(g_linhas)));
    });
    monitor.SetSQLConnection(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    const bench::TLinhaComando linha = bench::LeLinhaComando(
        argc, argv,
        {QStringLiteral("Velocidade dos passos de entrada da postagem de peças (Acao \"N\"): uma nota de entrada"
                        " cujas linhas têm cada uma seu item, uma linha de pedido e duas solicitações pendentes,"
                        " contra os mesmos comandos (do monitor SQL) repetidos sozinhos na mesma conexão, como"
                        " textos literais e como formas preparadas."),
         {{QStringLiteral("--linhas"), QStringLiteral("<N>"), QStringLiteral("linhas da nota (padrão: 200)")},
          {QStringLiteral("--rodadas"), QStringLiteral("<R>"),
           QStringLiteral("rodadas da chamada e dos passos contra todos os seus comandos (padrão: 5)")},
          {QStringLiteral("--comandos"), QString(),
           QStringLiteral("mostra os comandos dos passos de entrada da primeira linha, como o monitor os viu")}}});
    g_linhas = linha.Inteiro(QStringLiteral("--linhas"), g_linhas, 1);

    QCoreApplication app(argc, argv);
    TestDatabase db;
    db.load(Fixture(g_linhas));

    Sessao sessao(db.path());
    g_sessao = &sessao;
    Rastreia(sessao);
    std::printf("Nota de %d linhas: %zu comandos na chamada, %zu nos passos de entrada (%.1f por linha)\n", g_linhas,
                g_comandosChamada.size(), g_comandosPassos.size(), double(g_comandosPassos.size()) / g_linhas);

    if (linha.Tem(QStringLiteral("--comandos")))
        for (size_t i = 0; i < g_comandosPassos.size() / size_t(g_linhas); ++i)
            std::printf("  %s %s\n", g_comandosPassos[i].consulta ? "consulta:" : "comando: ",
                        qPrintable(g_comandosPassos[i].sql));

    benchmark::RegisterBenchmark("Entrada/Chamada", EntradaChamada)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("Entrada/Passos", EntradaPassos)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("Bare/Chamada", Bare, &g_comandosChamada, &g_tempoBareChamada)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark("Bare/Passos", Bare, &g_comandosPassos, &g_tempoBarePassos)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double chamada = Mediana(g_tempoChamada), passos = Mediana(g_tempoPassos);
    const double bareChamada = Mediana(g_tempoBareChamada), barePassos = Mediana(g_tempoBarePassos);
    std::printf("\nMedianas: chamada %.1f ms, passos de entrada %.1f ms (%.3f ms por linha);"
                " comandos sozinhos: da chamada %.1f ms, dos passos %.1f ms\n",
                chamada, passos, passos / g_linhas, bareChamada, barePassos);
    if (barePassos > 0)
        std::printf("Passos de entrada / seus comandos sozinhos: %.2f\n", passos / barePassos);
    if (bareChamada > 0)
        std::printf("Chamada inteira / seus comandos sozinhos: %.2f\n", chamada / bareChamada);

    const int rodadas = linha.Inteiro(QStringLiteral("--rodadas"), 5, 1);
    bench::ComparaChamadaEComandos(sessao, "Entrada (chamada)", g_comandosChamada, rodadas, [] {},
                                   [&] { sessao.Transaciona(); });
    bench::ComparaRodadasEComandos(sessao, "Entrada (passos de entrada)", g_comandosPassos, rodadas, [] {}, [&] {
        double ms = 0;
        sessao.Desfeita([&] {
            TransacaoCronometrada t(*sessao.modulo, sessao.Argumentos());
            sessao.Confere(t.Executa());
            ms = t.nsPassos / 1e6;
        });
        return ms;
    });
    g_sessao = nullptr;
    return 0;
}
