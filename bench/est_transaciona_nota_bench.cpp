// Speed of the invoice stock transaction against the statements it runs.
//
//   est_transaciona_nota_bench [--linhas N] [--rodadas R]
//
// A private Firebird database (the tests' schema) gets N stock items (200 by
// default), an entry invoice of company 1, dealership 1 (1001 / '1' / 'E01' /
// 1, subtype 'N') of one row per item, and, for the reservation sums that
// follow the invoice, 100 workshop requests, OS lines and committed counter
// lines per item (20,000 of each for 200 items).
//
// Each round posts the invoice (TdmPecaServer::TransacionaNota, Acao "N") in
// a transaction rolled back, and runs bare, through QSqlQuery on the same
// connection, the very statements that posting ran (captured once by the
// connection's SQL monitor; the rows of every query fetched), also rolled
// back; the rounds alternate which goes first. The same for a cancellation
// ("C") of the posted invoice: the posting runs untimed first, in the same
// rolled-back transaction. It prints, for both, the milliseconds per invoice
// (medians), the statements per invoice, and the median of the rounds'
// ratios with their range.
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/DateTime.h"
#include "server/udmGeralServer.h"
#include "stock/udmPecaServer.h"
#include "support/TestDatabase.h"
#include "bench_demo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using bench::Falha;
using bench::Mediana;

constexpr int kContatos = 100;  // requests, OS lines and counter lines per item

// Rows the bare queries fetched (kept so that the fetch is not optimised away).
volatile long g_linhasLidas = 0;

// A traced statement: its text and whether it was a query opened.
struct TComando
{
    QString sql;
    bool consulta = false;
};

QStringList Fixture(int linhas)
{
    const QString n = QString::number(linhas);
    QStringList sql;
    sql << QStringLiteral("insert into GER_DBVERSAO (VERSAO) values ('1.0')")
        << QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA) values (1, 1)")
        << QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('E01', 'E', 'N')")
        << QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                          " TIPO_TRANSACAO, CONTADOR, STATUS, CONTATO, CLIENTE, DTA_ENTRADA_SAIDA)"
                          " values (1, 1, 1001, '1', 'E01', 1, 'F', 0, 500, '2025-03-10 09:00:00')")
        // The items, their stock rows and the invoice's rows.
        << QStringLiteral("execute block as declare i integer = 1; begin while (i <= ") + n
               + QStringLiteral(") do begin"
                                " insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB)"
                                " values (1, 1000 + :i, 'P' || (1000 + :i));"
                                " insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE)"
                                " values (1, 1000 + :i, 1000 + :i);"
                                " insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE,"
                                " VAL_ESTOQUE_SEM_ICMSRET) values (1, 1, 1000 + :i, 1000, 10000, 9000);"
                                " insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                                " TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_CUSTO_MEDIO,"
                                " VAL_CUSTO_MEDIO_SEM_ICMSRET, VAL_TOTAL_NOTA_ITEM, CALCULADO)"
                                " values (1, 1, 1001, '1', 'E01', 1, :i, 1000 + :i, 5, 50, 45, 50, 'N');"
                                " i = i + 1; end end")
        // One workshop request per contact, and per contact and item a
        // requested part, an OS line and a committed counter line.
        << QStringLiteral("execute block as declare c integer = 1; declare i integer; begin while (c <= ")
               + QString::number(kContatos)
               + QStringLiteral(") do begin"
                                " insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, GAR_RECALL_FCA,"
                                " TIPO_SERVICO_OS) values (1, 1, 5000 + :c, 1, 'N', 'M');"
                                " i = 1; while (i <= ")
               + n
               + QStringLiteral(") do begin"
                                " insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO,"
                                " ITEM_ESTOQUE, QTD_ALOCADA, SITUACAO) values (1, 1, 5000 + :c, 1, :i, 1000 + :i, 1, 2);"
                                " insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO,"
                                " ITEM_ESTOQUE, QUANTIDADE, SITUACAO, TIPO_LANCAMENTO)"
                                " values (1, 1, 7000 + :c, :i, 5000 + :c, 1, 1000 + :i, 1, 'R', 1);"
                                " insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM,"
                                " QTDE_COMPROMETIDA, COMPROMETIDO, CONTATO_BOUTIQUE)"
                                " values (1, 1, 5000 + :c, 1000 + :i, 1, 1, 'S', 'N');"
                                " i = i + 1; end c = c + 1; end end");
    return sql;
}

// The program's session on the database: context of company 1, dealership
// 1, the connection module and its server twin, the general server module
// and the parts server module.
struct Sessao : bench::SessaoDemo
{
    QTemporaryDir pasta;  // the parts module's failure file, if any
    std::unique_ptr<TdmGeralServer> geral;
    std::unique_ptr<TdmPecaServer> modulo;

    explicit Sessao(const QString &arquivo) : SessaoDemo(arquivo)
    {
        aplicacao.SetUFRevenda(QStringLiteral("SP"));
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 3, 20));
        aplicacao.SetUsuario(7);
        conexao->CriaServidor();
        geral = std::make_unique<TdmGeralServer>(nullptr);
        dmGeralServer = geral.get();
        modulo = std::make_unique<TdmPecaServer>(nullptr);
        modulo->sPbPastaIntegraPecas = pasta.path();
    }
    ~Sessao()
    {
        modulo.reset();
        dmGeralServer = nullptr;
        geral.reset();
    }

    TSQLConnection *Conexao() const { return conexao->SQLConnection; }

    // The module's call, as the consolidation makes it.
    void Transaciona(const QString &acao)
    {
        const int r = modulo->TransacionaNota(Conexao(), 1, 1, 1001, QStringLiteral("1"), QStringLiteral("E01"), 1,
                                              QStringLiteral("INTERBASE"), acao,
                                              QStringLiteral("20/03/2025 10:00:00"), nullptr,
                                              QStringLiteral("null"), true);
        if (r != 0)
            Falha(QStringLiteral("a transação %1 terminou com %2: %3")
                      .arg(acao, QString::number(r), modulo->sPbMensagemErro));
    }

    // A transaction rolled back after `corpo`, whatever it does.
    void Desfeita(const std::function<void()> &corpo)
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

    // The statements replayed bare on the session's connection.
    void Repete(const std::vector<TComando> &comandos) const
    {
        QSqlQuery q(Conexao()->Database());
        q.setForwardOnly(true);
        for (const TComando &c : comandos) {
            if (!q.exec(c.sql))
                Falha(q.lastError().text() + u'\n' + c.sql);
            if (c.consulta) {
                int linhas = 0;
                while (q.next())
                    ++linhas;
                g_linhasLidas = g_linhasLidas + linhas;
            }
            q.finish();
        }
    }
};

// The statements of one call of `acao`, after `antes` (untimed, not traced).
std::vector<TComando> Rastreia(Sessao &sessao, const QString &acao, const std::function<void()> &antes)
{
    std::vector<TComando> comandos;
    TSQLMonitor monitor;
    std::vector<TDBXTraceInfo::TTraceFlag> tipos;
    monitor.SetSQLConnection(sessao.Conexao());
    monitor.OnLogTrace = [&](QObject *, const TDBXTraceInfo &info) { tipos.push_back(info.TraceFlag); };
    sessao.Desfeita([&] {
        antes();
        monitor.SetActive(true);
        sessao.Transaciona(acao);
        monitor.SetActive(false);
        const QStringList &linhas = monitor.TraceList();
        if (qsizetype(tipos.size()) != linhas.size())
            Falha(QStringLiteral("o monitor perdeu o tipo de algum comando"));
        for (qsizetype i = 0; i < linhas.size(); ++i)
            comandos.push_back({linhas[i], tipos[size_t(i)] == TDBXTraceInfo::Abertura});
    });
    monitor.SetSQLConnection(nullptr);
    return comandos;
}

// Rounds of the call and of its bare statements, alternating which goes
// first; prints the medians and the ratios.
void Mede(Sessao &sessao, const char *nome, const QString &acao, const std::function<void()> &antes, int rodadas,
          int linhas)
{
    const std::vector<TComando> comandos = Rastreia(sessao, acao, antes);
    std::vector<double> chamada, bare, razoes;
    const auto cronometra = [&](const std::function<void()> &corpo) {
        double ms = 0;
        sessao.Desfeita([&] {
            antes();
            QElapsedTimer t;
            t.start();
            corpo();
            ms = t.nsecsElapsed() / 1e6;
        });
        return ms;
    };
    for (int r = 0; r < rodadas; ++r) {
        double c = 0, b = 0;
        const auto umaChamada = [&] { c = cronometra([&] { sessao.Transaciona(acao); }); };
        const auto umBare = [&] { b = cronometra([&] { sessao.Repete(comandos); }); };
        if (r % 2 == 0) {
            umaChamada();
            umBare();
        } else {
            umBare();
            umaChamada();
        }
        chamada.push_back(c);
        bare.push_back(b);
        razoes.push_back(b > 0 ? c / b : 0);
    }
    const auto [minimo, maximo] = std::minmax_element(razoes.begin(), razoes.end());
    std::printf("%s: nota de %d linhas, %zu comandos por nota (%.1f por linha)\n", nome, linhas, comandos.size(),
                double(comandos.size()) / linhas);
    std::printf("  chamada %.1f ms por nota, comandos sozinhos %.1f ms (medianas de %d rodadas)\n", Mediana(chamada),
                Mediana(bare), rodadas);
    std::printf("  razão chamada / comandos: mediana %.2f, de %.2f a %.2f\n", Mediana(razoes), *minimo, *maximo);
}

} // namespace

int main(int argc, char **argv)
{
    const bench::TLinhaComando linha = bench::LeLinhaComando(
        argc, argv,
        {QStringLiteral("Velocidade da transação de estoque de uma nota (postagem \"N\" e cancelamento \"C\") contra"
                        " os mesmos comandos (do monitor SQL) repetidos sozinhos na mesma conexão."),
         {{QStringLiteral("--linhas"), QStringLiteral("<N>"), QStringLiteral("linhas da nota (padrão: 200)")},
          {QStringLiteral("--rodadas"), QStringLiteral("<R>"), QStringLiteral("rodadas de cada medida (padrão: 5)")}}});
    const int linhas = linha.Inteiro(QStringLiteral("--linhas"), 200, 1);
    const int rodadas = linha.Inteiro(QStringLiteral("--rodadas"), 5, 1);

    QCoreApplication app(argc, argv);
    TestDatabase db;
    db.load(Fixture(linhas));

    Sessao sessao(db.path());
    // The cancellation takes back a posting made, untimed, in the same
    // transaction. The stock (1000 of each item) leaves room for the
    // reservations the posting's recomputation sets (300 of each).
    Mede(sessao, "Postagem (N)", QStringLiteral("N"), [] {}, rodadas, linhas);
    Mede(sessao, "Cancelamento (C)", QStringLiteral("C"), [&] { sessao.Transaciona(QStringLiteral("N")); }, rodadas,
         linhas);
    return 0;
}
