// Speed of the cash postings of an invoice's financial integration.
//
//   caixa_bench [--condicoes N] [--rodadas R] [google benchmark options]
//
// A private Firebird database (the tests' schema) gets an exit invoice of
// company 1, dealership 1 (operation 9, workshop department) paid with a card
// of 60 installments (600.00, bank 10) and N cash conditions (20 by default)
// of 10.00 each on box 1, whose day is open. The
// invoice is integrated (IntegraFinanceiro, mode "N") inside a transaction
// that is rolled back, so every round starts from the same state:
//   Caixa/Integracao  the whole call;
//   Caixa/Bare        the INSERT and UPDATE statements of one call, as the
//                     connection's SQL monitor traced them, run bare on the
//                     same connection.
// At the end it prints the statements written per call and the ratio of the
// call over its bare statements (what the reads, the numbering and the
// checks of the box cost on top of the writes).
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

int g_condicoes = 20;
QStringList g_comandos;

QStringList Fixture(int condicoes)
{
    QStringList sql{
        "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('S01', 'S', 'N')",
        "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (500, 'OFICINA D''ÁVILA', 'J')",
        "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 4, 'O')",
        "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)",
        "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO) values (1, 20, 'C', 'A VISTA')",
        "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, DES_CONDICAO) values (1, 21, 'T', 'CARTAO')",
        "insert into FIN_BANCO (EMPRESA, REVENDA, BANCO, TAXA_ADMINISTRADORA, NUMERO_DIAS_CARTAO)"
        " values (1, 1, 10, 2, 30)",
        "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO, VAL_OPERACAO_CONDICAO,"
        " BANCO, NUMERO_PARCELAS_CARTAO) values (1, 1, 9, 0, 21, 600.00, 10, 60)",
        "insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, DES_CAIXA, OPERACIONAL, CAIXA_INATIVO)"
        " values (1, 1, 1, 'CAIXA 1', 'N', 'N')",
        "insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, VAL_SALDO, DIA_ENCERRADO)"
        " values (1, 1, 1, '2026-03-02', 1000.00, 'N')",
        "insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO)"
        " values (1, 1, 'LANCA_CAIXA', 'FIN_TITULO', 4001)",
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
        " CONTADOR, FATOPERACAO, OPERACAO, CLIENTE, DEPARTAMENTO, CONTATO, DTA_ENTRADA_SAIDA, DTA_DOCUMENTO,"
        " USUARIO, TOT_NOTA_FISCAL) values (1, 1, 1001, '1', 'S01', 1, 9, 300, 500, 4, 70, '2026-03-02',"
        " '2026-03-02', 3, " +
            QString::number(600 + 10 * condicoes) + ")"};
    for (int i = 1; i <= condicoes; ++i)
        sql << "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONTADOR, CONDICAO,"
               " VAL_OPERACAO_CONDICAO, CAIXA) values (1, 1, 9, " +
                   QString::number(i) + ", 20, 10.00, 1)";
    return sql;
}

struct Sessao : bench::SessaoPostagem<TdmIntegracaoFinanceiraServer>
{
    using SessaoPostagem::SessaoPostagem;

    void Integra()
    {
        if (!modulo->IntegraFinanceiro(Conexao(), 1, 1, 9, "INTERBASE", "S", "N", "02/03/2026", nullptr, -1,
                                       QString(), QString(), -1))
            Falha(QStringLiteral("a integração falhou"));
    }
};

// One call with the SQL monitor on: its writes, and a look at the postings
// before they are rolled back.
void Rastreia(Sessao &sessao)
{
    const QStringList trace = sessao.Rastreia([&] { sessao.Integra(); }, [&] {
        const int caixas = sessao.Conta(QStringLiteral("select count(*) from FIN_TITULO where TIPO = 'CX'"));
        const int cartoes = sessao.Conta(QStringLiteral("select count(*) from FIN_TITULO where TIPO = 'CT'"));
        if (caixas != g_condicoes || cartoes != 60)
            Falha(QStringLiteral("%1 lançamentos de caixa de %2 condições, %3 parcelas de cartão de 60")
                      .arg(QString::number(caixas), QString::number(g_condicoes), QString::number(cartoes)));
    });
    g_comandos = bench::Comecam(trace, {QLatin1String("insert"), QLatin1String("update")});
}

} // namespace

int main(int argc, char **argv)
{
    const bench::TLinhaComando linha = bench::LeLinhaComando(
        argc, argv,
        {QStringLiteral("Velocidade dos lançamentos de caixa da integração financeira: uma nota de saída paga"
                        " com um cartão de 60 parcelas e N condições à vista no caixa 1, contra seus INSERT e UPDATE (do monitor SQL)"
                        " repetidos sozinhos na mesma conexão."),
         {{QStringLiteral("--condicoes"), QStringLiteral("<N>"),
           QStringLiteral("condições à vista da nota (padrão: 20)")},
          {QStringLiteral("--rodadas"), QStringLiteral("<R>"),
           QStringLiteral("rodadas da chamada contra todos os seus comandos (padrão: 7)")}}});
    g_condicoes = linha.Inteiro(QStringLiteral("--condicoes"), g_condicoes, 1);
    QCoreApplication app(argc, argv);
    TestDatabase db;
    db.load(Fixture(g_condicoes));
    Sessao sessao(db.path(), rtl::EncodeDate(2026, 3, 2));
    Rastreia(sessao);
    std::printf("Nota de um cartão de 60 parcelas e %d condições à vista: %lld comandos de gravação por chamada\n", g_condicoes,
                static_cast<long long>(g_comandos.size()));
    bench::ComparaChamadaEGravacoes(sessao, "Caixa/Integracao", "Caixa/Bare", g_comandos);
    bench::ComparaChamadaEComandos(sessao, "Caixa",
                                   bench::ComandosDaChamada(sessao, [&] { sessao.Integra(); }),
                                   linha.Inteiro(QStringLiteral("--rodadas"), 7, 1));
    return 0;
}
