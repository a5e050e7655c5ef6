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
// a transaction rolled back, and runs bare on the same connection the very
// statements that posting ran (captured once by the connection's SQL
// monitor; the rows of every query fetched), also rolled back: as the
// literal texts it traced, and as their prepared shapes with the literals
// bound (bench_postagens.h); the rounds turn which goes first. The same for a
// cancellation ("C") of the posted invoice: the posting runs untimed first,
// in the same rolled-back transaction. It prints, for both, the milliseconds
// per invoice of the three (medians), the statements per invoice, and the
// medians of the rounds' ratios of the call over the other two, with their
// range.
#include "platform/rtl/DateTime.h"
#include "stock/udmPecaServer.h"
#include "support/TestDatabase.h"
#include "bench_postagens.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::Falha;

constexpr int kContatos = 100;  // requests, OS lines and counter lines per item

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
struct Sessao : bench::SessaoPostagem<TdmPecaServer>
{
    QTemporaryDir pasta;  // the parts module's failure file, if any

    explicit Sessao(const QString &arquivo) : SessaoPostagem(arquivo, rtl::EncodeDate(2025, 3, 20))
    {
        aplicacao.SetUFRevenda(QStringLiteral("SP"));
        aplicacao.SetUsuario(7);
        modulo->sPbPastaIntegraPecas = pasta.path();
    }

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
};

// The statements of a call of `acao` after `antes` (untimed, not traced),
// then the three figures of the call in interleaved rounds.
void Mede(Sessao &sessao, const char *nome, const QString &acao, const std::function<void()> &antes, int rodadas,
          int linhas)
{
    const auto chamada = [&] { sessao.Transaciona(acao); };
    const std::vector<bench::TComando> comandos = bench::ComandosDaChamada(sessao, antes, chamada);
    std::printf("%s: nota de %d linhas, %zu comandos por nota (%.1f por linha)\n", nome, linhas, comandos.size(),
                double(comandos.size()) / linhas);
    bench::ComparaChamadaEComandos(sessao, nome, comandos, rodadas, antes, chamada);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    const bench::TLinhaComando linha = bench::LeLinhaComando(
        argc, argv,
        {QStringLiteral("Velocidade da transação de estoque de uma nota (postagem \"N\" e cancelamento \"C\") contra"
                        " os mesmos comandos (do monitor SQL) repetidos sozinhos na mesma conexão, como textos"
                        " literais e como formas preparadas."),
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
