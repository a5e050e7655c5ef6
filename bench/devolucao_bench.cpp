// Speed of a return invoice's financial integration (the automatic return).
//
//   devolucao_bench [--parcelas N] [--rodadas R] [google benchmark options]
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
// Then the three figures of the call in interleaved rounds (--rodadas, 7 by
// default): the call, all its statements bare as the literal texts the
// monitor traced, and the same as prepared shapes bare (bench_postagens.h).
#include "finance/udmIntegracaoFinanceiraServer.h"
#include "platform/rtl/DateTime.h"
#include "support/TestDatabase.h"
#include "bench_postagens.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

using bench::Falha;

int g_parcelas = 60;
QStringList g_comandos;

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
        " values (1, 1, 910, 1, 10, " + total + ")"};
    for (int i = 1; i <= parcelas; ++i)
        sql << "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, STATUS,"
               " OPERACAO, CONDICAO) values (1, 1, 4711, '" + QString::number(i).rightJustified(2, QLatin1Char('0')) +
                   "', 10, 'CR', 10.00, 'EM', 9000, 10)";
    return sql;
}

struct Sessao : bench::SessaoPostagem<TdmIntegracaoFinanceiraServer>
{
    using SessaoPostagem::SessaoPostagem;

    void Integra()
    {
        if (!modulo->IntegraFinanceiro(Conexao(), 1, 1, 910, "INTERBASE", "S", "N", "20/05/2025", nullptr, -1,
                                       QString(), QString(), -1))
            Falha(QStringLiteral("a integração falhou"));
    }
};

// One call with the SQL monitor on: its writes, and a look at the postings
// before they are rolled back.
void Rastreia(Sessao &sessao)
{
    const QStringList trace = sessao.Rastreia([&] { sessao.Integra(); }, [&] {
        const int devolucoes = sessao.Conta(QStringLiteral("select count(*) from FIN_DEVOLUCAO"));
        if (devolucoes != g_parcelas)
            Falha(QStringLiteral("%1 devoluções de %2 parcelas")
                      .arg(QString::number(devolucoes), QString::number(g_parcelas)));
    });
    g_comandos = bench::Comecam(trace, {QLatin1String("insert"), QLatin1String("update"), QLatin1String("delete")});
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
           QStringLiteral("parcelas da venda devolvida (padrão: 60)")},
          {QStringLiteral("--rodadas"), QStringLiteral("<R>"),
           QStringLiteral("rodadas da chamada contra todos os seus comandos (padrão: 7)")}}});
    g_parcelas = linha.Inteiro(QStringLiteral("--parcelas"), g_parcelas, 1);
    QCoreApplication app(argc, argv);
    TestDatabase db;
    db.load(Fixture(g_parcelas));
    Sessao sessao(db.path(), rtl::EncodeDate(2025, 5, 20));
    Rastreia(sessao);
    std::printf("Devolução de %d parcelas: %lld comandos de gravação por chamada\n", g_parcelas,
                static_cast<long long>(g_comandos.size()));
    bench::ComparaChamadaEGravacoes(sessao, "Devolucao/Integracao", "Devolucao/Bare", g_comandos);
    bench::ComparaChamadaEComandos(sessao, "Devolucao",
                                   bench::ComandosDaChamada(sessao, [&] { sessao.Integra(); }),
                                   linha.Inteiro(QStringLiteral("--rodadas"), 7, 1));
    return 0;
}
