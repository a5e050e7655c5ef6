// Speed of the parts selection's calculated fields.
//
//   sel_selecao_bench --demo <server folder of the demo> [--trabalho <folder>]
//                     [--itens N] [google benchmark options]
//
// The demo database (db/demo/make-demo <folder>) is copied into the work
// folder, with dealership 1's parts parameters switched to the origin policy
// and price policy 2 in force. The general modules start on it as the main
// form starts them. Each iteration:
//   Selecao/Calculo  opens cdsSelPeca over the first N items (2,000 by
//                    default) of company 1, dealership 1, and reads every
//                    row's calculated fields (class, turnover, price, cost,
//                    availability, promotion);
//   Selecao/Abertura the same open without reading a calculated field (the
//                    statement and its rows: the bare share).
// Counters: rows per second. At the end it prints the milliseconds per row
// against the goal (10 ms), the statements per row (the selection's own
// look-ups and those of the general operations it calls: availability and
// cost price), and the ratio of the calculation over the bare open.
#include "datamodules/udmGeral.h"
#include "datamodules/udmGeralBD.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Exceptions.h"
#include "server/CatalogoGeral.h"
#include "support/TestDatabase.h"
#include "bench_demo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::Falha;
using bench::Mediana;

QString g_arquivo;
int g_itens = 2000;
long g_comandos = 0;          // statements traced on the shared connection
long g_comandosOperacoes = 0; // of them, inside the general operations
std::vector<double> g_tempoCalculo, g_tempoAbertura;
int g_linhas = 0;

// The general operations of the general server module, counting the
// statements they run. The cost price belongs to another module's build: where
// the server does not offer it yet, the cost is 0 (the bench measures the
// selection, not the cost).
class TOperacoesContadas : public IOperacoesGeraisServer
{
public:
    explicit TOperacoesContadas(IOperacoesGeraisServer &real) : m_real(real) {}

    double MovimentaItem(TSQLConnection *c, int e, int r, int i, const QString &campo, const QString &opcao,
                         double q, bool t) override
    {
        const long antes = g_comandos;
        const double v = m_real.MovimentaItem(c, e, r, i, campo, opcao, q, t);
        g_comandosOperacoes += g_comandos - antes;
        return v;
    }
    double CalculaPrecoCusto(int e, int r, int i, const QString &tipo, int cliente) override
    {
        const long antes = g_comandos;
        double v = 0;
        try {
            v = m_real.CalculaPrecoCusto(e, r, i, tipo, cliente);
        } catch (const rtl::Exception &) {
            v = 0;
        }
        g_comandosOperacoes += g_comandos - antes;
        return v;
    }
    int RetornaCFO(int e, int r, const QString &uf, const QString &tipo, int cliente, int trib, const QString &item,
                   const QString &ufFora, const QString &ncm, int presenca, double endereco) override
    {
        return m_real.RetornaCFO(e, r, uf, tipo, cliente, trib, item, ufFora, ncm, presenca, endereco);
    }

private:
    IOperacoesGeraisServer &m_real;
};

struct Sessao : bench::SessaoDemo
{
    std::unique_ptr<TdmGeral> geral;
    std::unique_ptr<TdmGeralBD> geralBD;
    std::unique_ptr<TOperacoesContadas> operacoes;
    TSQLMonitor monitor;

    // The general module opens the connection (ConexaoOK).
    Sessao() : SessaoDemo(g_arquivo, false)
    {
        aplicacao.SetUFRevenda(QStringLiteral("SP"));
        aplicacao.SetUsa_Politica_Preco(true);
        aplicacao.SetPolitica_Atual(2);
        aplicacao.SetPolitica_2(0.10);
        aplicacao.SetUltimoMenuChamado(70000);
        geral = std::make_unique<TdmGeral>();
        dmGeral = geral.get();
        geralBD = std::make_unique<TdmGeralBD>();
        dmGeralBD = geralBD.get();
        if (!geral->ConexaoOK())
            Falha(QStringLiteral("a conexão com o demo falhou"));
        geralBD->PreparaCampos();
        operacoes = std::make_unique<TOperacoesContadas>(geral->OperacoesGerais());
        geral->InstalaOperacoesGerais(operacoes.get());
        geralBD->sPbDeptoPromo = QStringLiteral("2");
        geralBD->sPbUFCLiente = QStringLiteral("SP");
        monitor.SetSQLConnection(conexao->SQLConnection);
        monitor.OnLogTrace = [](QObject *, const TDBXTraceInfo &) { ++g_comandos; };
        monitor.SetActive(true);
    }
    ~Sessao()
    {
        monitor.SetActive(false);
        monitor.SetSQLConnection(nullptr);
        geral->InstalaOperacoesGerais(nullptr);
        geralBD.reset();
        geral.reset();
        dmGeralBD = nullptr;
        dmGeral = nullptr;
    }

    void Abre()
    {
        TClientDataSet *cds = geralBD->cdsSelPeca;
        cds->Close();
        cds->SetCommandText(ComandoSelecaoPecas().replace(
            QStringLiteral(" where PIE.ITEM_ESTOQUE = -1"),
            QStringLiteral(" where PIE.EMPRESA = 1 and PIRJ.REVENDA = 1 order by PIE.ITEM_ESTOQUE rows %1").arg(g_itens)));
        cds->Open();
    }

    // Reads every row's calculated fields; answers the rows read.
    int Calcula()
    {
        TClientDataSet *cds = geralBD->cdsSelPeca;
        const QStringList campos = {QStringLiteral("PRECO_REAL"), QStringLiteral("PRC_CUSTO"),
                                    QStringLiteral("GIRO_IDEAL"), QStringLiteral("PRAZO_ENTREGA"),
                                    QStringLiteral("CL_ABC123"),  QStringLiteral("DISPONIVEL"),
                                    QStringLiteral("TEM_PROMOCAO")};
        QVector<TField *> fields;
        for (const QString &c : campos)
            fields << cds->FieldByName(c);
        int n = 0;
        double soma = 0;
        for (cds->First(); !cds->Eof(); cds->Next()) {
            for (TField *f : fields)
                soma += f->AsString().size();
            ++n;
        }
        benchmark::DoNotOptimize(soma);
        return n;
    }
};

Sessao *g_sessao = nullptr;
long g_comandosCalculo = 0, g_comandosOperacoesCalculo = 0;

void SelecaoCalculo(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        g_sessao->Abre();
        const long antes = g_comandos, antesOperacoes = g_comandosOperacoes;
        g_linhas = g_sessao->Calcula();
        g_comandosCalculo = g_comandos - antes;
        g_comandosOperacoesCalculo = g_comandosOperacoes - antesOperacoes;
        g_tempoCalculo.push_back(t.nsecsElapsed() / 1e6);
    }
    state.counters["linhas/s"] = benchmark::Counter(double(g_linhas), benchmark::Counter::kIsIterationInvariantRate);
}

void SelecaoAbertura(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        g_sessao->Abre();
        g_tempoAbertura.push_back(t.nsecsElapsed() / 1e6);
    }
    state.counters["linhas/s"] = benchmark::Counter(double(g_linhas), benchmark::Counter::kIsIterationInvariantRate);
}

void Prepara(const bench::TArgumentos &args)
{
    g_arquivo = bench::CopiaDemo(args, QStringLiteral("demo-selecao.fdb"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("bench-preparo"));
        db.setDatabaseName(g_arquivo);
        db.setUserName(TestDatabase::userName());
        db.setPassword(TestDatabase::password());
        db.setConnectOptions(TestDatabase::connectOptions());
        if (!db.open())
            Falha(db.lastError().text());
        QSqlQuery q(db);
        q.exec(QStringLiteral("delete from PEC_PARAMETRO where EMPRESA = 1 and REVENDA = 1"));
        if (!q.exec(QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, UTILIZA_POLITICA_ORIGEM_PC_IT, "
                                   "PER_ORIGEM_NACIONAL_PC_IT, PER_ORIGEM_IMPORTADO_PC_IT) values (1, 1, 'S', 10, 25)")))
            Falha(q.lastError().text());
        q.exec(QStringLiteral("select count(*) from GER_DBVERSAO"));
        if (!q.next() || q.value(0).toInt() == 0)
            q.exec(QStringLiteral("insert into GER_DBVERSAO (VERSAO) values ('1.0')"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-preparo"));
}

} // namespace

int main(int argc, char **argv)
{
    const bench::TArgumentos args = bench::LeArgumentos(
        argc, argv, QStringLiteral("selecao-bench"),
        {QStringLiteral("Velocidade dos campos calculados da seleção de peças sobre uma cópia do demo, contra a"
                        " mesma abertura sem os calcular."),
         {{QStringLiteral("--itens"), QStringLiteral("<N>"),
           QStringLiteral("itens da seleção (padrão: %1)").arg(g_itens)}}});
    QCoreApplication app(argc, argv);
    g_itens = args.linha.Inteiro(QStringLiteral("--itens"), g_itens, 1);
    TestDatabase::prepareEmbeddedEngine();
    Prepara(args);

    {
        Sessao sessao;
        g_sessao = &sessao;
        benchmark::RegisterBenchmark("Selecao/Calculo", SelecaoCalculo)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("Selecao/Abertura", SelecaoAbertura)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RunSpecifiedBenchmarks();
        g_sessao = nullptr;
    }
    benchmark::Shutdown();

    if (g_linhas == 0)
        Falha(QStringLiteral("nenhuma linha na seleção"));
    const double calculo = Mediana(g_tempoCalculo), abertura = Mediana(g_tempoAbertura);
    const double porLinha = calculo / g_linhas;
    const double comandos = double(g_comandosCalculo) / g_linhas;
    const double operacoes = double(g_comandosOperacoesCalculo) / g_linhas;
    std::printf("\nLinhas: %d; %.3f ms por linha (meta: abaixo de 10 ms) -> %s\n", g_linhas, porLinha,
                porLinha < 10 ? "dentro da meta" : "FORA DA META");
    std::printf("Comandos por linha: %.2f (da seleção %.2f; das operações gerais, disponibilidade e custo, %.2f)\n",
                comandos, comandos - operacoes, operacoes);
    std::printf("Cálculo / abertura sem cálculo: %.1fx (%.1f ms / %.1f ms)\n", abertura > 0 ? calculo / abertura : 0.0,
                calculo, abertura);
    return 0;
}
