// Speed of the cancellation of an invoice's financial integration.
//
//   cancelamento_bench [--parcelas N] [--rodadas R] [google benchmark options]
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

struct Sessao : bench::SessaoPostagem<TdmIntegracaoFinanceiraServer>
{
    using SessaoPostagem::SessaoPostagem;

    void Integra()
    {
        if (!modulo->IntegraFinanceiro(Conexao(), 1, 1, 9, "INTERBASE", "S", "C", "20/05/2026", nullptr, 7,
                                       QString(), QString(), -1))
            Falha(QStringLiteral("o cancelamento falhou"));
    }
};

// One call with the SQL monitor on: its writes, and a look at the postings
// before they are rolled back.
void Rastreia(Sessao &sessao)
{
    const QStringList trace = sessao.Rastreia([&] { sessao.Integra(); }, [&] {
        const int cancelados = sessao.Conta(QStringLiteral("select count(*) from FIN_TITULO where STATUS = 'CA'"));
        const int restantes = sessao.Conta(QStringLiteral("select count(*) from FIN_TITULO"));
        if (cancelados != g_parcelas || restantes != g_parcelas)
            Falha(QStringLiteral("%1 títulos cancelados e %2 restantes de %3 parcelas")
                      .arg(QString::number(cancelados), QString::number(restantes), QString::number(g_parcelas)));
    });
    g_comandos = bench::Comecam(trace, {QLatin1String("insert"), QLatin1String("update"), QLatin1String("delete")});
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
           QStringLiteral("títulos a receber da nota (padrão: 60)")},
          {QStringLiteral("--rodadas"), QStringLiteral("<R>"),
           QStringLiteral("rodadas da chamada contra todos os seus comandos (padrão: 7)")}}});
    g_parcelas = linha.Inteiro(QStringLiteral("--parcelas"), g_parcelas, 1);
    QCoreApplication app(argc, argv);
    TestDatabase db;
    db.load(Fixture(g_parcelas));
    Sessao sessao(db.path(), rtl::EncodeDate(2026, 3, 2));
    Rastreia(sessao);
    std::printf("Nota de %d parcelas: %lld comandos de gravação por chamada\n", g_parcelas,
                static_cast<long long>(g_comandos.size()));
    bench::ComparaChamadaEGravacoes(sessao, "Cancelamento/Chamada", "Cancelamento/Bare", g_comandos);
    bench::ComparaChamadaEComandos(sessao, "Cancelamento",
                                   bench::ComandosDaChamada(sessao, [&] { sessao.Integra(); }),
                                   linha.Inteiro(QStringLiteral("--rodadas"), 7, 1));
    return 0;
}
