// Speed of the financial integration of an exit invoice: one term condition
// of N installments (60 by default) becomes its N receivable titles.
//
//   integracao_titulos_bench [--parcelas N] [--rodadas R]
//
// A private Firebird database (the tests' schema) gets invoice 1001 of
// client 500 (FATOPERACAO 9, 1000.00) paid by condition 10 ('F') in N equal
// installments 30 days apart. Each round runs, in alternating order on the
// same connection, each inside a transaction rolled back afterwards:
//   programa  TdmIntegracaoFinanceiraServer::IntegraFinanceiro, as the
//             consolidation calls it;
//   inserts   the N "insert into FIN_TITULO" statements that call wrote, as
//             the connection's SQL monitor traced them, run bare.
// The engine's own time drifts from run to run by more than the program adds,
// so the two are compared round by round: each round's ratio is printed, then
// the medians.
// Then, in as many rounds, the three figures of the call: the call, all its
// statements bare as the literal texts the monitor traced, and the same as
// prepared shapes bare (bench_postagens.h).
#include "finance/udmIntegracaoFinanceiraServer.h"
#include "framework/BrevikUtilsCallback.h"
#include "platform/rtl/DateTime.h"
#include "support/TestDatabase.h"
#include "bench_postagens.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using bench::Falha;
using bench::Mediana;

QStringList Fixture(int parcelas)
{
    QStringList sql;
    sql << QStringLiteral("insert into GER_DBVERSAO (VERSAO) values ('1.0')")
        << QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA) values (1, 1)")
        << QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO)"
                          " values ('S01', 'S', 'N')")
        << QStringLiteral("insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (500, 'CLIENTE', 'J')")
        << QStringLiteral("insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO)"
                          " values (1, 1, 4, 'P')")
        << QStringLiteral("insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)")
        << QStringLiteral("insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO)"
                          " values (1, 10, 'F', 'A PRAZO')")
        << QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL,"
                          " SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, CLIENTE,"
                          " DEPARTAMENTO, CONTATO, DTA_ENTRADA_SAIDA, DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL)"
                          " values (1, 1, 1001, '1', 'S01', 1, 9, 300, 500, 4, 70, '2025-02-14', '2025-02-14',"
                          " 3, 1000.00)")
        << QStringLiteral("insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
                          " VAL_OPERACAO_CONDICAO) values (1, 1, 9, 1, 10, 1000.00)");
    // Equal shares, the last one taking what the rounding leaves.
    const double parte = std::floor(10000.0 / parcelas) / 100.0;
    for (int i = 1; i <= parcelas; ++i) {
        const double percentual = i < parcelas ? parte : 100.0 - parte * (parcelas - 1);
        sql << QStringLiteral("insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA)"
                              " values (1, 10, ") +
                   QString::number(30 * i) + QStringLiteral(", ") + QString::number(percentual, 'f', 4) +
                   QLatin1Char(')');
    }
    return sql;
}

struct Sessao : bench::SessaoPostagem<TdmIntegracaoFinanceiraServer>
{
    QStringList mensagens;
    TMessageCallback callback{[this](const TJSONValue &v) {
        mensagens << QString::fromStdString(v.is_string() ? v.get<std::string>() : v.dump());
        return TJSONValue(true);
    }};

    explicit Sessao(const QString &arquivo) : SessaoPostagem(arquivo, rtl::EncodeDate(2025, 2, 14)) {}

    void Integra()
    {
        if (!modulo->IntegraFinanceiro(Conexao(), 1, 1, 9, QStringLiteral("INTERBASE"), QStringLiteral("S"),
                                       QStringLiteral("N"), QStringLiteral("14/02/2025"), &callback, -1, QString(),
                                       QString(), -1))
            Falha(QStringLiteral("a integração falhou: ") + mensagens.join(QLatin1Char('|')));
    }

    int Titulos() const
    {
        return Conta(QStringLiteral("select count(*) from FIN_TITULO where TIPO = 'CR' and TITULO = 1001"));
    }
};

// One integration with the SQL monitor on: the title inserts it ran, and a
// look at what it wrote before the rollback.
QStringList Insercoes(Sessao &sessao, int parcelas, qsizetype &comandos)
{
    const QStringList trace = sessao.Rastreia([&] { sessao.Integra(); }, [&] {
        if (sessao.Titulos() != parcelas)
            Falha(QStringLiteral("a integração gravou %1 títulos de %2")
                      .arg(QString::number(sessao.Titulos()), QString::number(parcelas)));
    });
    comandos = trace.size();
    if (qEnvironmentVariableIsSet("DMS_BENCH_COMANDOS"))
        for (const QString &linha : trace)
            std::printf("%s\n", qPrintable(linha.left(160)));
    const QStringList insercoes = bench::Comecam(trace, {QLatin1String("insert into FIN_TITULO ")});
    if (insercoes.size() != parcelas)
        Falha(QStringLiteral("o monitor viu %1 inserções em FIN_TITULO de %2")
                  .arg(QString::number(insercoes.size()), QString::number(parcelas)));
    return insercoes;
}

} // namespace

int main(int argc, char **argv)
{
    const bench::TLinhaComando linha = bench::LeLinhaComando(
        argc, argv,
        {QStringLiteral("Velocidade da integração financeira de uma nota de saída com uma condição a prazo de N"
                        " parcelas, contra as mesmas N inserções em FIN_TITULO sozinhas na mesma conexão, em rodadas"
                        " alternadas."),
         {{QStringLiteral("--parcelas"), QStringLiteral("<N>"), QStringLiteral("parcelas da condição (padrão: 60)")},
          {QStringLiteral("--rodadas"), QStringLiteral("<R>"), QStringLiteral("rodadas (padrão: 20)")}}});
    const int parcelas = linha.Inteiro(QStringLiteral("--parcelas"), 60, 1);
    const int rodadas = linha.Inteiro(QStringLiteral("--rodadas"), 20, 1);

    QCoreApplication app(argc, argv);
    TestDatabase db;
    db.load(Fixture(parcelas));
    Sessao sessao(db.path());
    qsizetype comandos = 0;
    const QStringList insercoes = Insercoes(sessao, parcelas, comandos);
    std::printf("A integração rodou %lld comandos (%.1f por parcela)\n\n", (long long)comandos,
                double(comandos) / parcelas);

    std::vector<double> programa, bare, razoes;
    for (int r = 0; r < rodadas; ++r) {
        double p = 0, b = 0;
        if (r % 2 == 0) {
            b = sessao.Desfeita([&] { sessao.Repete(insercoes); });
            p = sessao.Desfeita([&] { sessao.Integra(); });
        } else {
            p = sessao.Desfeita([&] { sessao.Integra(); });
            b = sessao.Desfeita([&] { sessao.Repete(insercoes); });
        }
        programa.push_back(p);
        bare.push_back(b);
        razoes.push_back(p / b);
        std::printf("rodada %2d: integração %8.2f ms  inserções sozinhas %8.2f ms  razão %.2fx\n", r + 1, p, b, p / b);
    }
    std::printf("\nMedianas de %d rodadas, %d parcelas: integração %.2f ms, inserções sozinhas %.2f ms,"
                " razão por rodada %.2fx\n",
                rodadas, parcelas, Mediana(programa), Mediana(bare), Mediana(razoes));
    bench::ComparaChamadaEComandos(sessao, "Integracao", bench::ComandosDaChamada(sessao, [&] { sessao.Integra(); }),
                                   rodadas);
    return 0;
}
