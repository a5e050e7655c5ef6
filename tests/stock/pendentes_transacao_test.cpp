// The pending-part passes of whole stock postings on the stock fixture's
// entry (item 101, order 900): the reversal of a deleted entry (counter
// sales, closed contacts, closed and open OS, the order's dealership) and
// the arrival of a posted one, offered once per item and order.
#include "estoque_fixture.h"

#include "framework/BrevikUtilsREST.h"
#include "platform/data/SqlMonitor.h"
#include "support/PeerHTTPS.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

class PendentesTransacao : public EstoqueFirebird
{
protected:
    void SetUp() override
    {
        EstoqueFirebird::SetUp();
        nota.Cabecalho["DTA_ENTRADA_SAIDA"] = Txt("2026-03-01 08:15:00");
        Extra("insert into OFI_PARAMETRO (EMPRESA, REVENDA, ATUALIZAR_ITEM_PENDENTE) values (1, 1, 'S')");
        // Stock enough for the deletion to pass the sufficiency check.
        for (int revenda : {1, 2})
            Extra(QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, "
                                 "VAL_ESTOQUE, QTD_NEGOCIACAO, QTD_ORCADA, QTD_ALOCADA, QTD_COMPROMETIDA) "
                                 "values (1, %1, 101, 100, 1000, 3, 3, 0, 0)")
                      .arg(revenda));
    }
    void Extra(const QString &sql) { nota.Extras << sql; }

    // An invoice line of item 101 for order 900.
    void Linha(double quantidade, const char *revendaPedido = "1", const char *conferencia = "'N'")
    {
        auto &l = nota.AdicionaItem(10 * quantidade, 101);
        l["QUANTIDADE"] = Num(quantidade);
        l["PEDIDO"] = "900";
        l["REVENDA_PEDIDO"] = QString::fromLatin1(revendaPedido);
        l["CONFERENCIA"] = QString::fromLatin1(conferencia);
    }
    void Contato(int contato, const char *situacao, const char *origem, int revenda = 1)
    {
        Extra(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, SITUACAO, ORIGEM) values (1, %1, %2, '%3', '%4')")
                  .arg(QString::number(revenda), QString::number(contato), QLatin1String(situacao),
                       QLatin1String(origem)));
    }
    void LinhaBalcao(int contato, double quantidade, double comprometida, int revenda = 1)
    {
        Extra(QStringLiteral("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM, "
                             "QUANTIDADE, QTDE_COMPROMETIDA, COMPROMETIDO, QTDE_DISPONIVEL, CONTATO_BOUTIQUE) "
                             "values (1, %1, %2, 101, 1, %3, %4, 'S', 0, 'N')")
                  .arg(QString::number(revenda), QString::number(contato), Num(quantidade), Num(comprometida)));
    }
    // The request of order 900 that the entry had served.
    void Pendente(int contato, int os, double quantidade, const char *status, int revenda = 1)
    {
        Extra(QStringLiteral("insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR, "
                             "NRO_OS, NRO_SOLICITACAO, NRO_LANCAMENTO, PEDIDO, REVENDA_PEDIDO, QUANTIDADE, "
                             "STATUS_PROVIDENCIA, DTA_CONCLUSAO) values (1, %1, %2, 101, 1, %3, 1, 1, 900, %1, %4, '%5', "
                             "'2026-03-01')")
                  .arg(QString::number(revenda), QString::number(contato), QString::number(os), Num(quantidade),
                       QLatin1String(status)));
    }
    // The workshop request of contact 50 with OS 700 and its requested part.
    void Oficina(const char *situacaoOS, int situacaoPeca, double solicitada, double alocada)
    {
        Contato(50, "A", "O");
        Extra("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO) values (1, 1, 50)");
        Extra("insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO_OS) values (1, 1, 50, 1, 'I')");
        Extra(QStringLiteral("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS, SITUACAO_OS, SERVICO_INTERNO) "
                             "values (1, 1, 50, 700, '%1', '1')")
                  .arg(QLatin1String(situacaoOS)));
        Extra(QStringLiteral("insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
                             "ITEM_ESTOQUE, QUANTIDADE, QTD_ALOCADA, SITUACAO) values (1, 1, 50, 1, 1, 101, %1, %2, %3)")
                  .arg(Num(solicitada), Num(alocada), QString::number(situacaoPeca)));
        Extra("insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO, "
              "NRO_LANCAMENTO_SOL, ITEM_ESTOQUE, QUANTIDADE) values (1, 1, 700, 4, 50, 1, 1, 101, 3)");
    }

    int Executa(const QString &acao)
    {
        nota.Grava(db);
        const int r = Transaciona(acao);
        EXPECT_EQ(modulo->sPbMensagemErro, QString());
        return r;
    }

    double Valor(const QString &sql) { return db.scalar(sql).toDouble(); }
    QString Texto(const QString &sql) { return db.scalar(sql).toString().trimmed(); }
    double Revenda(const char *coluna, int revenda = 1)
    {
        return Valor(QStringLiteral("select %1 from PEC_ITEM_REVENDA where REVENDA = %2 and ITEM_ESTOQUE = 101")
                         .arg(QLatin1String(coluna), QString::number(revenda)));
    }
    QString Status(int contato, int revenda = 1)
    {
        return Texto(QStringLiteral("select STATUS_PROVIDENCIA from OFI_PECA_PENDENTE where CONTATO = %1 and REVENDA = %2")
                         .arg(QString::number(contato), QString::number(revenda)));
    }
};

} // namespace

// ---- Reversal of a deleted entry

TEST_F(PendentesTransacao, EstornoDaVendaBalcaoAbertaDevolveOQueAEntradaComprometeu)
{
    Linha(5);
    Contato(60, "A", "P");
    LinhaBalcao(60, 3, 3);
    Pendente(60, 0, 3, "7");
    ASSERT_EQ(Executa("E"), 0);

    EXPECT_EQ(Texto("select COMPROMETIDO from PEC_PECA_BALCAO"), "N");
    EXPECT_EQ(Valor("select QTDE_COMPROMETIDA from PEC_PECA_BALCAO"), 0);
    // The availability was read before the loop took the 5 units out.
    EXPECT_EQ(Valor("select QTDE_DISPONIVEL from PEC_PECA_BALCAO"), 100);
    EXPECT_EQ(Status(60), "3");
    EXPECT_EQ(Valor("select QUANTIDADE from OFI_PECA_PENDENTE"), 3);
    EXPECT_TRUE(db.scalar("select DTA_CONCLUSAO from OFI_PECA_PENDENTE").isNull());
    EXPECT_EQ(Revenda("QTD_NEGOCIACAO"), 0);
}

TEST_F(PendentesTransacao, EstornoEm6DevolveSoOComprometidoDaLinha)
{
    Linha(5);
    Contato(60, "A", "P");
    LinhaBalcao(60, 5, 2);
    Pendente(60, 0, 5, "6");
    ASSERT_EQ(Executa("E"), 0);
    EXPECT_EQ(Valor("select QTDE_COMPROMETIDA from PEC_PECA_BALCAO"), 0);
    // The recomputation after the deletion counts the counter lines still
    // committed: none.
    EXPECT_EQ(Revenda("QTD_NEGOCIACAO"), 0);
    EXPECT_EQ(Status(60), "3");
}

TEST_F(PendentesTransacao, EstornoDeContatoFechadoSoReabreOPendente)
{
    Linha(5);
    Contato(60, "F", "P");
    LinhaBalcao(60, 3, 3);
    Pendente(60, 0, 3, "8");
    ASSERT_EQ(Executa("E"), 0);
    EXPECT_EQ(Status(60), "3");
    EXPECT_TRUE(db.scalar("select DTA_CONCLUSAO from OFI_PECA_PENDENTE").isNull());
    EXPECT_EQ(Texto("select COMPROMETIDO from PEC_PECA_BALCAO"), "S");
    EXPECT_EQ(Valor("select QTDE_COMPROMETIDA from PEC_PECA_BALCAO"), 3);
    EXPECT_EQ(Revenda("QTD_NEGOCIACAO"), 3);
}

namespace {
struct CasoOficina
{
    const char *nome, *situacaoOS, *statusAntes;
    int situacaoPeca;
    const char *statusDepois;
    int situacaoPecaDepois;
    double alocadaDepois, orcada;
    int linhasOS;
};
} // namespace

class EstornoOficina : public PendentesTransacao, public ::testing::WithParamInterface<CasoOficina>
{
};

TEST_P(EstornoOficina, PeloEstadoDaOSEDaPecaSolicitada)
{
    const CasoOficina &c = GetParam();
    Linha(5);
    Oficina(c.situacaoOS, c.situacaoPeca, 3, 3);
    Pendente(50, 700, 3, c.statusAntes);
    ASSERT_EQ(Executa("E"), 0);
    EXPECT_EQ(Status(50), c.statusDepois);
    EXPECT_EQ(Valor("select SITUACAO from OFI_PECA_SOLICITADA"), c.situacaoPecaDepois);
    EXPECT_EQ(Valor("select QTD_ALOCADA from OFI_PECA_SOLICITADA"), c.alocadaDepois);
    EXPECT_EQ(Valor("select count(*) from OFI_PECA_OS"), c.linhasOS);
    EXPECT_EQ(Revenda("QTD_ORCADA"), c.orcada);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EstornoOficina,
    ::testing::Values(
        // Closed OS: 8 back to 3, the requested part untouched.
        CasoOficina{"OSFechada", "2", "8", 2, "3", 2, 3, 3, 1},
        // Open OS: the allocation, the OS line and the reservation go back.
        CasoOficina{"OSAberta", "1", "7", 2, "3", 4, 0, 0, 0},
        // The part already back in 4: nothing changes.
        CasoOficina{"PecaJaEm4", "1", "7", 4, "7", 4, 3, 3, 1}),
    [](const ::testing::TestParamInfo<CasoOficina> &i) { return std::string(i.param.nome); });

TEST_F(PendentesTransacao, EstornoNaRevendaDoPedido)
{
    // Contact 60 exists at both dealerships: only the order's one changes.
    Linha(5, "2");
    for (int revenda : {1, 2}) {
        Contato(60, "A", "P", revenda);
        LinhaBalcao(60, 3, 3, revenda);
        Pendente(60, 0, 3, "7", revenda);
    }
    ASSERT_EQ(Executa("E"), 0);
    EXPECT_EQ(Status(60, 2), "3");
    EXPECT_EQ(Valor("select QTDE_COMPROMETIDA from PEC_PECA_BALCAO where REVENDA = 2"), 0);
    EXPECT_EQ(Revenda("QTD_NEGOCIACAO", 2), 0);
    EXPECT_EQ(Status(60, 1), "7");
    EXPECT_EQ(Valor("select QTDE_COMPROMETIDA from PEC_PECA_BALCAO where REVENDA = 1"), 3);
    EXPECT_EQ(Revenda("QTD_NEGOCIACAO", 1), 3);
}

class EstornoIgnorado : public PendentesTransacao, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(EstornoIgnorado, LinhaEmConferenciaOuSemConferenciaNFicaDeFora)
{
    Linha(5, "1", GetParam());
    Contato(60, "A", "P");
    LinhaBalcao(60, 3, 3);
    Pendente(60, 0, 3, "7");
    ASSERT_EQ(Executa("E"), 0);
    EXPECT_EQ(Status(60), "7");
    EXPECT_EQ(Revenda("QTD_NEGOCIACAO"), 3);
}

INSTANTIATE_TEST_SUITE_P(Casos, EstornoIgnorado, ::testing::Values("'S'", "null"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             return std::string(i.index == 0 ? "ConferenciaS" : "ConferenciaNula");
                         });

TEST_F(PendentesTransacao, LinhaSemRevendaDoPedidoFicaDeFora)
{
    Linha(5, "null");
    Contato(60, "A", "P");
    LinhaBalcao(60, 3, 3);
    Pendente(60, 0, 3, "7");
    ASSERT_EQ(Executa("E"), 0);
    EXPECT_EQ(Status(60), "7");
}

// ---- Arrival of a posted entry

TEST_F(PendentesTransacao, ChegadaOferecidaUmaVezPorItemEPedido)
{
    net::TCustomIdHTTP::DefineCertificadosConfiaveis(PeerHTTPS::CertificadosConfiaveis());
    PeerHTTPS peer({Resposta(200, R"({"access_token":"t","expires_in":3600,"token_type":"bearer"})"),
                    Resposta(200, ""), Resposta(200, R"({"access_token":"t","expires_in":3600,"token_type":"bearer"})"),
                    Resposta(200, "")});
    aplicacao.SetAPIKovraDMS(peer.Base());
    Linha(2);
    Linha(4);
    Oficina("1", 4, 8, 0);
    Extra("delete from OFI_PECA_OS");
    Extra("update PEC_ITEM_REVENDA set QTD_ORCADA = 0");
    Pendente(50, 700, 8, "6");
    Extra("update OFI_PECA_PENDENTE set DTA_CONCLUSAO = null");
    ASSERT_EQ(Executa("N"), 0);

    EXPECT_EQ(Valor("select SITUACAO from OFI_PECA_SOLICITADA"), 2);
    EXPECT_EQ(Valor("select QTD_ALOCADA from OFI_PECA_SOLICITADA"), 6);
    EXPECT_EQ(Valor("select count(*) from OFI_PECA_OS"), 1);
    EXPECT_EQ(Valor("select QUANTIDADE from OFI_PECA_OS"), 6);
    EXPECT_EQ(Revenda("QTD_ORCADA"), 6);
    EXPECT_EQ(Status(50), "6");
    int logs = 0;
    for (const auto &p : peer.Pedidos())
        logs += p.Caminho.startsWith("/SisLog/");
    EXPECT_EQ(logs, 1);
    net::TCustomIdHTTP::DefineCertificadosConfiaveis(QString());
}

// ---- The arrival shared out, and given back by a cancellation or deletion

namespace {

// A line of a generated entry.
struct LinhaEntrada
{
    int item;
    int pedido;
    int quantidade;
};

// Whole postings with the arrival's trace going to a loopback web API, and
// workshop and counter requests of item 101 on order 900 whose contacts are
// dated (the arrival serves the oldest first).
class ChegadaTransacao : public PendentesTransacao
{
protected:
    void SetUp() override
    {
        PendentesTransacao::SetUp();
        net::TCustomIdHTTP::DefineCertificadosConfiaveis(PeerHTTPS::CertificadosConfiaveis());
        aplicacao.SetAPIKovraDMS(peer.Base());
        // The reservations as the requests below make them: none.
        Extra("update PEC_ITEM_REVENDA set QTD_ORCADA = 0, QTD_NEGOCIACAO = 0");
    }
    void TearDown() override
    {
        net::TCustomIdHTTP::DefineCertificadosConfiaveis(QString());
        PendentesTransacao::TearDown();
    }

    void ContatoDatado(int contato, const char *origem, const char *data)
    {
        Extra(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, SITUACAO, ORIGEM, DTA_CONTATO) "
                             "values (1, 1, %1, 'A', '%2', '%3')")
                  .arg(QString::number(contato), QLatin1String(origem), QLatin1String(data)));
    }
    // The contact's open OS and its request line 1 of item 101, waiting on
    // order 900 for `pendente`.
    void RequisicaoOficina(int contato, int os, const char *data, double solicitada, double alocada,
                           double pendente, const char *status)
    {
        const QString c = QString::number(contato), o = QString::number(os);
        ContatoDatado(contato, "O", data);
        Extra(QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO) values (1, 1, %1)").arg(c));
        Extra(QStringLiteral("insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO, "
                             "TIPO_SERVICO_OS) values (1, 1, %1, 1, 'I', 'I')")
                  .arg(c));
        Extra(QStringLiteral("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS, SITUACAO_OS, "
                             "SERVICO_INTERNO) values (1, 1, %1, %2, '1', '1')")
                  .arg(c, o));
        Extra(QStringLiteral("insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, "
                             "NRO_LANCAMENTO, ITEM_ESTOQUE, QUANTIDADE, QTD_ALOCADA, SITUACAO) values (1, 1, %1, 1, 1, "
                             "101, %2, %3, %4)")
                  .arg(c, Num(solicitada), Num(alocada), alocada > 0 ? "2" : "4"));
        Espera(contato, os, pendente, status);
    }
    // A counter attendance's line 1 of item 101, waiting on order 900.
    void RequisicaoBalcao(int contato, const char *data, double quantidade, const char *status)
    {
        ContatoDatado(contato, "P", data);
        Extra(QStringLiteral("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM, "
                             "QUANTIDADE, QTDE_COMPROMETIDA, COMPROMETIDO, VAL_UNITARIO, VAL_TOTAL, CONTATO_BOUTIQUE) "
                             "values (1, 1, %1, 101, 1, %2, 0, 'N', 10, 0, 'N')")
                  .arg(QString::number(contato), Num(quantidade)));
        Espera(contato, 0, quantidade, status);
    }
    void Espera(int contato, int os, double quantidade, const char *status)
    {
        Extra(QStringLiteral("insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR, "
                             "NRO_OS, NRO_SOLICITACAO, NRO_LANCAMENTO, PEDIDO, REVENDA_PEDIDO, QUANTIDADE, "
                             "STATUS_PROVIDENCIA) values (1, 1, %1, 101, 1, %2, 1, 1, 900, 1, %3, '%4')")
                  .arg(QString::number(contato), QString::number(os), Num(quantidade), QLatin1String(status)));
    }

    // Each request line as state/allocated, each OS line's quantity.
    QStringList Solicitadas()
    {
        return Linhas("select CONTATO || ':' || NRO_LANCAMENTO || ':' || SITUACAO || '/' || cast(QTD_ALOCADA as "
                      "integer) from OFI_PECA_SOLICITADA order by CONTATO, NRO_LANCAMENTO");
    }
    QStringList LinhasOS()
    {
        return Linhas("select CONTATO || ':' || cast(QUANTIDADE as integer) from OFI_PECA_OS order by CONTATO, "
                      "NRO_LANCAMENTO");
    }
    // What the arrival and its reversal touch: the requests, their lines and
    // counter lines, and the item's reservations.
    QStringList Reservas()
    {
        return Linhas("select CONTATO || ':' || STATUS_PROVIDENCIA || ':' || coalesce(cast(DTA_CONCLUSAO as "
                      "varchar(10)), '-') from OFI_PECA_PENDENTE order by CONTATO")
               + Linhas("select 'pendente ' || CONTATO || ':' || cast(QUANTIDADE as integer) from OFI_PECA_PENDENTE "
                        "order by CONTATO")
               + Solicitadas() + LinhasOS()
               + Linhas("select ATENDE_BALCAO || ':' || COMPROMETIDO || ':' || cast(QTDE_COMPROMETIDA as integer) "
                        "from PEC_PECA_BALCAO order by ATENDE_BALCAO")
               + Linhas("select cast(QTD_ORCADA as integer) || '|' || cast(QTD_NEGOCIACAO as integer) || '|' || "
                        "cast(QTD_ALOCADA as integer) from PEC_ITEM_REVENDA where REVENDA = 1");
    }
    // Entry `numero`: the template invoice's header and first line, once per
    // line of the entry.
    void Entrada(int numero, const std::vector<LinhaEntrada> &linhas)
    {
        const auto colunas = [this](const char *tabela) {
            return Linhas(QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where "
                                         "RDB$RELATION_NAME = '%1' order by RDB$FIELD_POSITION")
                              .arg(QLatin1String(tabela))
                              .toLatin1()
                              .constData());
        };
        const auto copia = [&](const char *tabela, const QMap<QString, QString> &troca, const QString &filtro) {
            const QStringList nomes = colunas(tabela);
            QStringList valores;
            for (const QString &n : nomes)
                valores << troca.value(n, n);
            db.exec(QStringLiteral("insert into %1 (%2) select %3 from %1 where NUMERO_NOTA_FISCAL = 1001%4")
                        .arg(QLatin1String(tabela), nomes.join(','), valores.join(','), filtro));
        };
        const QString n = QString::number(numero);
        copia("FAT_MOVIMENTO_CAPA", {{"NUMERO_NOTA_FISCAL", n}}, QString());
        int ordem = 0;
        for (const LinhaEntrada &l : linhas)
            copia("FAT_MOVIMENTO_ITEM",
                  {{"NUMERO_NOTA_FISCAL", n},
                   {"ORDEM", QString::number(++ordem)},
                   {"ITEM_ESTOQUE", QString::number(l.item)},
                   {"PEDIDO", QString::number(l.pedido)},
                   {"QUANTIDADE", QString::number(l.quantidade)}},
                  QStringLiteral(" and ORDEM = 1"));
    }

    QStringList Linhas(const char *sql)
    {
        QStringList r;
        QSqlQuery q(db.database());
        EXPECT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
        while (q.next())
            r << q.value(0).toString().trimmed();
        return r;
    }

    static TRespostaRoteiro Token()
    {
        return Resposta(200, R"({"access_token":"t","expires_in":3600,"token_type":"bearer"})");
    }
    PeerHTTPS peer{{Token(), Resposta(200, ""), Token(), Resposta(200, "")}};
};

} // namespace

// An entry of 5 for requests of 2 (the older) and 4: 2 and 3 are allocated,
// the second keeps waiting for 1; the other line of the item in the first
// attendance, on no order, stays as it was.
TEST_F(ChegadaTransacao, ChegadaRepartidaEntreAsRequisicoes)
{
    Linha(5);
    RequisicaoOficina(51, 701, "2026-02-02", 4, 0, 4, "0");
    RequisicaoOficina(50, 700, "2026-02-01", 2, 0, 2, "0");
    Extra("insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
          "ITEM_ESTOQUE, QUANTIDADE, QTD_ALOCADA, SITUACAO) values (1, 1, 50, 1, 2, 101, 3, 0, 4)");
    ASSERT_EQ(Executa("N"), 0);

    EXPECT_EQ(Solicitadas(), QStringList({"50:1:2/2", "50:2:4/0", "51:1:2/3"}));
    EXPECT_EQ(LinhasOS(), QStringList({"50:2", "51:3"}));
    EXPECT_EQ(Revenda("QTD_ORCADA"), 5);
    EXPECT_EQ(Status(50), "7");
    EXPECT_EQ(Status(51), "6");
}

// A request kept waiting though allocated in full (4 of 4) gets no OS line
// from a later entry.
TEST_F(ChegadaTransacao, RequisicaoJaAlocadaNaoGanhaLinha)
{
    Linha(2);
    RequisicaoOficina(50, 700, "2026-02-01", 4, 4, 4, "6");
    Extra("insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO, "
          "NRO_LANCAMENTO_SOL, ITEM_ESTOQUE, QUANTIDADE) values (1, 1, 700, 1, 50, 1, 1, 101, 4)");
    ASSERT_EQ(Executa("N"), 0);

    EXPECT_EQ(Solicitadas(), QStringList({"50:1:2/4"}));
    EXPECT_EQ(LinhasOS(), QStringList({"50:4"}));
    EXPECT_EQ(Revenda("QTD_ORCADA"), 4);
}

namespace {

// The requests of order 900 an entry serves, each waiting in '3'.
enum class Servidas {
    Oficina,            // a line of 5 for a workshop request of 4
    Balcao,             // a line of 5 for a counter request of 3
    DuasOficinas,       // a line of 5 for workshop requests of 2 (the older) and 3
    DuasLinhasUmaOficina,  // lines of 2 and 3 for one workshop request of 5
    DoisBalcoes,        // a line of 5 for counter requests of 2 (the older) and 3
    OficinaEBalcao,     // a line of 5 for a workshop request of 2 (older) and a counter request of 3
    OutraLinhaAlocada,  // Oficina, whose attendance holds another line of the item allocated on no order
};

struct CasoEstornoChegada
{
    const char *nome, *acao;
    Servidas servidas;
};
void PrintTo(const CasoEstornoChegada &c, std::ostream *os)
{
    *os << c.nome;
}

class EstornoDaChegada : public ChegadaTransacao, public ::testing::WithParamInterface<CasoEstornoChegada>
{
protected:
    // The invoice and the requests; the contacts the entry serves in full.
    QStringList Monta(Servidas servidas)
    {
        switch (servidas) {
        case Servidas::Oficina:
            Linha(5);
            RequisicaoOficina(50, 700, "2026-02-01", 4, 0, 4, "3");
            return {"50"};
        case Servidas::Balcao:
            Linha(5);
            RequisicaoBalcao(60, "2026-02-01", 3, "3");
            return {"60"};
        case Servidas::DuasOficinas:
            Linha(5);
            RequisicaoOficina(51, 701, "2026-02-02", 3, 0, 3, "3");
            RequisicaoOficina(50, 700, "2026-02-01", 2, 0, 2, "3");
            return {"50", "51"};
        case Servidas::DuasLinhasUmaOficina:
            Linha(2);
            Linha(3);
            RequisicaoOficina(50, 700, "2026-02-01", 5, 0, 5, "3");
            return {"50"};
        case Servidas::DoisBalcoes:
            Linha(5);
            RequisicaoBalcao(61, "2026-02-02", 3, "3");
            RequisicaoBalcao(60, "2026-02-01", 2, "3");
            return {"60", "61"};
        case Servidas::OutraLinhaAlocada:
            Linha(5);
            RequisicaoOficina(50, 700, "2026-02-01", 4, 0, 4, "3");
            Extra("insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
                  "ITEM_ESTOQUE, QUANTIDADE, QTD_ALOCADA, SITUACAO) values (1, 1, 50, 1, 2, 101, 3, 3, 2)");
            Extra("update PEC_ITEM_REVENDA set QTD_ORCADA = 3");
            return {"50"};
        case Servidas::OficinaEBalcao:
            Linha(5);
            RequisicaoBalcao(61, "2026-02-02", 3, "3");
            RequisicaoOficina(50, 700, "2026-02-01", 2, 0, 2, "3");
            return {"50", "61"};
        }
        return {};
    }
};

} // namespace

// A posted entry that served its requests, then cancelled or deleted: every
// request it served waits again ('3', no conclusion date) and their
// allocations, OS lines, counter commitments and the item's reservations are
// as before the posting.
TEST_P(EstornoDaChegada, DevolveAsRequisicoesServidas)
{
    const CasoEstornoChegada &c = GetParam();
    const QStringList contatos = Monta(c.servidas);
    nota.Grava(db);
    const QStringList antes = Reservas();

    ASSERT_EQ(Transaciona("N"), 0) << modulo->sPbMensagemErro.toStdString();
    const QStringList postado = Reservas();
    for (const QString &contato : contatos)
        ASSERT_TRUE(postado.contains(contato + QStringLiteral(":7:2026-03-02"))) << postado.join(' ').toStdString();

    ASSERT_EQ(Transaciona(QString::fromLatin1(c.acao)), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(Reservas(), antes) << "postado: " << postado.join(' ').toStdString();
}

namespace {

// Each case once cancelled ("C") and once deleted ("E").
template <class Caso, class Tipo, std::size_t N>
std::vector<Caso> CancelaEExclui(const std::pair<const char *, Tipo> (&casos)[N])
{
    std::vector<Caso> v;
    for (const auto &[nome, tipo] : casos) {
        v.push_back({nome, "C", tipo});
        v.push_back({nome, "E", tipo});
    }
    return v;
}
template <class Caso>
std::string NomeCancelaOuExclui(const ::testing::TestParamInfo<Caso> &i)
{
    return std::string(i.param.acao[0] == 'C' ? "Cancela" : "Exclui") + i.param.nome;
}

const std::pair<const char *, Servidas> kServidas[] = {
    {"Oficina", Servidas::Oficina},
    {"Balcao", Servidas::Balcao},
    {"DuasOficinas", Servidas::DuasOficinas},
    {"DuasLinhasUmaOficina", Servidas::DuasLinhasUmaOficina},
    {"DoisBalcoes", Servidas::DoisBalcoes},
    {"OficinaEBalcao", Servidas::OficinaEBalcao},
    {"OutraLinhaAlocada", Servidas::OutraLinhaAlocada},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Casos, EstornoDaChegada,
                         ::testing::ValuesIn(CancelaEExclui<CasoEstornoChegada>(kServidas)),
                         NomeCancelaOuExclui<CasoEstornoChegada>);

// A deletion that the database refuses at the second request (its OS line
// cannot go) leaves, after the caller's rollback, both requests as the
// posting left them: the first one's give-back is undone with the rest.
TEST_F(ChegadaTransacao, EstornoRecusadoNoMeioNaoDevolveNada)
{
    Linha(5);
    RequisicaoOficina(51, 701, "2026-02-02", 3, 0, 3, "3");
    RequisicaoOficina(50, 700, "2026-02-01", 2, 0, 2, "3");
    nota.Grava(db);
    db.load({QStringLiteral("create exception E_ESTORNO_TESTE 'linha da O.S. 701 recusada pelo teste'"),
             QStringLiteral("create trigger T_ESTORNO_TESTE for OFI_PECA_OS before delete as "
                            "begin if (old.CONTATO = 51) then exception E_ESTORNO_TESTE; end")});
    ASSERT_EQ(Transaciona("N"), 0) << modulo->sPbMensagemErro.toStdString();
    const QStringList postado = Reservas();
    ASSERT_TRUE(postado.contains(QStringLiteral("50:7:2026-03-02")) && postado.contains(QStringLiteral("51:7:2026-03-02")))
        << postado.join(' ').toStdString();

    ASSERT_TRUE(conexao->IniciaTransacao());
    EXPECT_EQ(Transaciona("E"), 3);
    EXPECT_TRUE(modulo->sPbMensagemErro.contains(QLatin1String("recusada pelo teste"))) << modulo->sPbMensagemErro.toStdString();
    conexao->RollbackTransacao();
    EXPECT_EQ(Reservas(), postado);
    EXPECT_EQ(Valor("select count(*) from FAT_MOVIMENTO_ITEM"), 1);
}

namespace {

// An entry whose order an earlier entry also served: what the earlier one
// wrote is in place (its requests concluded on 2026-02-15), this one serves
// the rest.
enum class OutraEntrada {
    DuasEntradasOficina,  // 50 served in full before ('7', 2 allocated, OS line of 2); 3 for 51
    DuasEntradasBalcao,   // 60 committed 3 before ('7'); 2 for 61
    ParcialCompletada,    // 50 of 4 allocated 2 before, waiting in '6' (OS line of 2); 2 complete it
    OficinaSemOS,         // a workshop request (contact origin 'O') without an OS number
    AtendimentoFechado,   // 50's attendance closed: released ('8'); 51 gets the rest
};

struct CasoOutraEntrada
{
    const char *nome, *acao;
    OutraEntrada caso;
};
void PrintTo(const CasoOutraEntrada &c, std::ostream *os)
{
    *os << c.nome << ' ' << c.acao;
}

class EstornoEntreEntradas : public ChegadaTransacao, public ::testing::WithParamInterface<CasoOutraEntrada>
{
protected:
    bool ComRegistro()
    {
        return Valor("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'PEC_CHEGADA_PENDENTE'") > 0;
    }
    void Concluida(int contato)
    {
        Extra(QStringLiteral("update OFI_PECA_PENDENTE set DTA_CONCLUSAO = '2026-02-15', DTA_ULT_ALT = '2026-02-15' "
                             "where CONTATO = %1")
                  .arg(contato));
    }
    void Monta(OutraEntrada caso)
    {
        switch (caso) {
        case OutraEntrada::DuasEntradasOficina:
            Linha(3);
            RequisicaoOficina(50, 700, "2026-02-01", 2, 2, 2, "7");
            Concluida(50);
            Extra("insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO, "
                  "NRO_LANCAMENTO_SOL, ITEM_ESTOQUE, QUANTIDADE) values (1, 1, 700, 1, 50, 1, 1, 101, 2)");
            RequisicaoOficina(51, 701, "2026-02-02", 3, 0, 3, "3");
            Extra("update PEC_ITEM_REVENDA set QTD_ORCADA = 2");
            return;
        case OutraEntrada::DuasEntradasBalcao:
            Linha(2);
            RequisicaoBalcao(60, "2026-02-01", 3, "7");
            Concluida(60);
            Extra("update PEC_PECA_BALCAO set QTDE_COMPROMETIDA = 3, COMPROMETIDO = 'S' where ATENDE_BALCAO = 60");
            RequisicaoBalcao(61, "2026-02-02", 2, "3");
            Extra("update PEC_ITEM_REVENDA set QTD_NEGOCIACAO = 3");
            return;
        case OutraEntrada::ParcialCompletada:
            Linha(2);
            RequisicaoOficina(50, 700, "2026-02-01", 4, 2, 4, "6");
            Extra("update OFI_PECA_PENDENTE set DTA_ULT_ALT = '2026-02-15' where CONTATO = 50");
            Extra("insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO, "
                  "NRO_LANCAMENTO_SOL, ITEM_ESTOQUE, QUANTIDADE) values (1, 1, 700, 1, 50, 1, 1, 101, 2)");
            // The earlier entry received 2 of the order's 4.
            Extra("insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, QTDE_PEDIDA, QTDE_BAIXADA, "
                  "SITUACAO) values (1, 1, 900, 101, 4, 2, '2')");
            Extra("update PEC_ITEM_REVENDA set QTD_ORCADA = 2");
            return;
        case OutraEntrada::OficinaSemOS:
            Linha(3);
            RequisicaoOficina(50, 0, "2026-02-01", 3, 0, 3, "3");
            Extra("delete from OFI_ORDEM_SERVICO where CONTATO = 50");
            return;
        case OutraEntrada::AtendimentoFechado:
            Linha(5);
            RequisicaoOficina(50, 700, "2026-02-01", 2, 0, 2, "3");
            Extra("update CAC_CONTATO set SITUACAO = 'F' where CONTATO = 50");
            RequisicaoOficina(51, 701, "2026-02-02", 3, 0, 3, "3");
            return;
        }
    }
    // The requests' own rows whole (their last change included).
    QStringList Pendentes()
    {
        return Linhas("select CONTATO || ':' || STATUS_PROVIDENCIA || ':' || coalesce(cast(DTA_ULT_ALT as "
                      "varchar(10)), '-') || ':' || coalesce(cast(DTA_CONCLUSAO as varchar(10)), '-') || ':' || "
                      "cast(QUANTIDADE as integer) from OFI_PECA_PENDENTE order by CONTATO");
    }
};

} // namespace

// Posted, then cancelled or deleted: with the record every table is as
// before the posting, the requests' own status and dates included; without
// it the walk gives back this entry's requests only, each as the arrival
// served it, and a request the entry completed reopens ('3') keeping the
// earlier entry's part.
TEST_P(EstornoEntreEntradas, DevolveSoOQueEstaEntradaEscreveu)
{
    const CasoOutraEntrada &c = GetParam();
    Monta(c.caso);
    nota.Grava(db);
    const QStringList antes = Reservas();
    const QStringList pendentesAntes = Pendentes();

    ASSERT_EQ(Transaciona("N"), 0) << modulo->sPbMensagemErro.toStdString();
    const QStringList postado = Reservas();
    ASSERT_NE(postado, antes);

    ASSERT_EQ(Transaciona(QString::fromLatin1(c.acao)), 0) << modulo->sPbMensagemErro.toStdString();
    if (ComRegistro()) {
        EXPECT_EQ(Reservas(), antes) << "postado: " << postado.join(' ').toStdString();
        EXPECT_EQ(Pendentes(), pendentesAntes);
        EXPECT_EQ(Valor("select count(*) from PEC_CHEGADA_PENDENTE"), 0);
    } else {
        QStringList esperado = antes;
        if (c.caso == OutraEntrada::ParcialCompletada)
            esperado.replace(esperado.indexOf(QStringLiteral("50:6:-")), QStringLiteral("50:3:-"));
        EXPECT_EQ(Reservas(), esperado) << "postado: " << postado.join(' ').toStdString();
    }
}

namespace {

const std::pair<const char *, OutraEntrada> kOutrasEntradas[] = {
    {"DuasEntradasOficina", OutraEntrada::DuasEntradasOficina},
    {"DuasEntradasBalcao", OutraEntrada::DuasEntradasBalcao},
    {"ParcialCompletada", OutraEntrada::ParcialCompletada},
    {"OficinaSemOS", OutraEntrada::OficinaSemOS},
    {"AtendimentoFechado", OutraEntrada::AtendimentoFechado},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Casos, EstornoEntreEntradas,
                         ::testing::ValuesIn(CancelaEExclui<CasoOutraEntrada>(kOutrasEntradas)),
                         NomeCancelaOuExclui<CasoOutraEntrada>);

namespace {

// Two entries, A then B, on order 900 for requests of one attendance that
// share a row the arrival writes.
enum class Compartilhada {
    LinhaBalcao,       // counter attendance 60: one line of 4, requests of 2 (A serves the first, B the second)
    LinhaBalcaoNula,   // the same with the line's COMPROMETIDO, QTDE_DISPONIVEL and VAL_TOTAL null
    PecaSolicitada,    // workshop 50, OS 700: one requested part of 4, requests of 2 (A allocates, B completes)
    AntesDoRegistro,   // workshop 50, OS 700: one request of 5; A (3) posted before the record existed, B (2)
};
// Which of them are reversed, in which order.
enum class Estornos { SoA, AEntaoB, BEntaoA };

struct CasoCompartilhada
{
    const char *nome, *acao;
    Compartilhada caso;
    Estornos estornos;
};
void PrintTo(const CasoCompartilhada &c, std::ostream *os)
{
    *os << c.nome << ' ' << c.acao;
}

class EstornoDeLinhaCompartilhada : public ChegadaTransacao,
                                    public ::testing::WithParamInterface<CasoCompartilhada>
{
protected:
    static constexpr int A = 2001, B = 2002, C = 2003;

    bool ComRegistro()
    {
        return Valor("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'PEC_CHEGADA_PENDENTE'") > 0;
    }
    // Request `contador` of contact `contato`, launch 1 (the counter line's
    // ORDEM, or the requested part's launch of request 1), waiting in '3'.
    void Requisicao(int contato, int contador, int os, int quantidade)
    {
        Extra(QStringLiteral("insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR, "
                             "NRO_OS, NRO_SOLICITACAO, NRO_LANCAMENTO, PEDIDO, REVENDA_PEDIDO, QUANTIDADE, "
                             "STATUS_PROVIDENCIA, DTA_ULT_ALT) values (1, 1, %1, 101, %2, %3, 1, 1, 900, 1, %4, '3', "
                             "'2026-01-20')")
                  .arg(QString::number(contato), QString::number(contador), QString::number(os),
                       QString::number(quantidade)));
    }
    void Oficina(int solicitada)
    {
        ContatoDatado(50, "O", "2026-02-01");
        Extra("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO) values (1, 1, 50)");
        Extra("insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO, "
              "TIPO_SERVICO_OS) values (1, 1, 50, 1, 'I', 'I')");
        Extra("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS, SITUACAO_OS, SERVICO_INTERNO) "
              "values (1, 1, 50, 700, '1', '1')");
        Extra(QStringLiteral("insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, "
                             "NRO_LANCAMENTO, ITEM_ESTOQUE, QUANTIDADE, QTD_ALOCADA, SITUACAO) values (1, 1, 50, 1, "
                             "1, 101, %1, 0, 4)")
                  .arg(solicitada));
    }
    // The requests and the quantities of A and B.
    std::pair<int, int> Monta(Compartilhada caso)
    {
        switch (caso) {
        case Compartilhada::LinhaBalcao:
        case Compartilhada::LinhaBalcaoNula:
            ContatoDatado(60, "P", "2026-02-01");
            Extra(caso == Compartilhada::LinhaBalcao
                      ? "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM, QUANTIDADE, "
                        "QTDE_COMPROMETIDA, COMPROMETIDO, QTDE_DISPONIVEL, VAL_UNITARIO, VAL_TOTAL, CONTATO_BOUTIQUE) "
                        "values (1, 1, 60, 101, 1, 4, 0, 'N', 7, 10, 40, 'N')"
                      : "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM, QUANTIDADE, "
                        "QTDE_COMPROMETIDA, VAL_UNITARIO, CONTATO_BOUTIQUE) values (1, 1, 60, 101, 1, 4, 0, 10, 'N')");
            Requisicao(60, 1, 0, 2);
            Requisicao(60, 2, 0, 2);
            return {2, 2};
        case Compartilhada::PecaSolicitada:
            Oficina(4);
            Requisicao(50, 1, 700, 2);
            Requisicao(50, 2, 700, 2);
            return {2, 2};
        case Compartilhada::AntesDoRegistro:
            Oficina(5);
            Requisicao(50, 1, 700, 5);
            return {3, 2};
        }
        return {};
    }
    void Posta(int numero)
    {
        ASSERT_EQ(Transaciona(Argumentos("N", numero)), 0) << numero << ": " << modulo->sPbMensagemErro.toStdString();
    }
    void Estorna(const char *acao, int numero)
    {
        ASSERT_EQ(Transaciona(Argumentos(acao, numero)), 0)
            << acao << ' ' << numero << ": " << modulo->sPbMensagemErro.toStdString();
    }

    // Every row the arrival and its reversal touch, by its key: the
    // requests, the requested parts, the OS lines (by the requested launch),
    // the counter lines and the item's reservation counters; a null as
    // "null".
    std::map<std::string, std::string> Estado(bool comUltimaAlteracao = true)
    {
        std::map<std::string, std::string> r;
        const auto le = [&](const char *sql) {
            QSqlQuery q(db.database());
            EXPECT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
            while (q.next()) {
                QStringList valores;
                for (int i = 1; i < q.record().count(); ++i)
                    valores << (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString().trimmed());
                r[q.value(0).toString().toStdString()] = valores.join(QLatin1Char(' ')).toStdString();
            }
        };
        le(comUltimaAlteracao
               ? "select 'pendente ' || CONTATO || ':' || CONTADOR, STATUS_PROVIDENCIA, DTA_ULT_ALT, DTA_CONCLUSAO, "
                 "QUANTIDADE from OFI_PECA_PENDENTE"
               : "select 'pendente ' || CONTATO || ':' || CONTADOR, STATUS_PROVIDENCIA, DTA_CONCLUSAO, QUANTIDADE "
                 "from OFI_PECA_PENDENTE");
        le("select 'solicitada ' || CONTATO || ':' || NRO_LANCAMENTO, SITUACAO, QTD_ALOCADA from OFI_PECA_SOLICITADA");
        le("select 'os ' || CONTATO || ':' || NRO_LANCAMENTO_SOL, QUANTIDADE, count(*) from OFI_PECA_OS group by "
           "CONTATO, NRO_LANCAMENTO_SOL, QUANTIDADE");
        le("select 'balcao ' || ATENDE_BALCAO || ':' || ORDEM, COMPROMETIDO, QTDE_COMPROMETIDA, QTDE_DISPONIVEL, "
           "VAL_TOTAL from PEC_PECA_BALCAO");
        le("select 'item ' || ITEM_ESTOQUE, QTD_ORCADA, QTD_ALOCADA, QTD_COMPROMETIDA, QTD_NEGOCIACAO from "
           "PEC_ITEM_REVENDA where REVENDA = 1");
        return r;
    }
    static std::string Texto(const std::map<std::string, std::string> &e)
    {
        std::string t;
        for (const auto &[chave, valor] : e)
            t += chave + " = " + valor + "\n";
        return t;
    }
};

} // namespace

// Entries A and B serve requests that share a counter line or a requested
// part, or A was posted before the record existed. Reversing both, in either
// order, gives back every row as it was; reversing A alone leaves what B
// wrote: the shared row keeps B's commitment or allocation and the state B
// gave it, and a later entry for A's request completes it.
TEST_P(EstornoDeLinhaCompartilhada, CadaEntradaDevolveSoOSeu)
{
    const CasoCompartilhada &c = GetParam();
    const bool antesDoRegistro = c.caso == Compartilhada::AntesDoRegistro;
    if (!antesDoRegistro && !ComRegistro())
        GTEST_SKIP() << "which request of a shared row an entry served is known from its record only";
    const auto [qtdA, qtdB] = Monta(c.caso);
    Linha(1);  // the template invoice, never posted
    nota.Grava(db);
    Entrada(A, {{101, 900, qtdA}});
    Entrada(B, {{101, 900, qtdB}});
    Entrada(C, {{101, 900, qtdA}});
    const auto inicio = Estado(!antesDoRegistro);

    Posta(A);
    if (antesDoRegistro && ComRegistro())
        db.exec(QStringLiteral("delete from PEC_CHEGADA_PENDENTE where NUMERO_NOTA_FISCAL = %1").arg(A));
    Posta(B);
    const auto postado = Estado(!antesDoRegistro);
    ASSERT_NE(postado, inicio);

    if (c.estornos != Estornos::SoA) {
        const bool aPrimeiro = c.estornos == Estornos::AEntaoB;
        Estorna(c.acao, aPrimeiro ? A : B);
        Estorna(c.acao, aPrimeiro ? B : A);
        EXPECT_EQ(Texto(Estado(!antesDoRegistro)), Texto(inicio)) << "postado:\n" << Texto(postado);
        if (ComRegistro()) {
            EXPECT_EQ(Valor("select count(*) from PEC_CHEGADA_PENDENTE"), 0);
        }
        return;
    }

    Estorna(c.acao, A);
    auto esperado = postado;
    switch (c.caso) {
    case Compartilhada::LinhaBalcao:
    case Compartilhada::LinhaBalcaoNula: {
        esperado["pendente 60:1"] = inicio.at("pendente 60:1");
        // Committed for B alone: 'S' with 2, its availability and total as
        // B's arrival wrote them.
        QStringList linha = QString::fromStdString(postado.at("balcao 60:1")).split(' ');
        linha[0] = QStringLiteral("S");
        linha[1] = QStringLiteral("2");
        esperado["balcao 60:1"] = linha.join(' ').toStdString();
        esperado["item 101"] = "0 0 0 2";
        break;
    }
    case Compartilhada::PecaSolicitada:
        esperado["pendente 50:1"] = inicio.at("pendente 50:1");
        esperado["solicitada 50:1"] = "2 2";
        esperado["os 50:1"] = "2 1";
        esperado["item 101"] = "2 0 0 0";
        break;
    case Compartilhada::AntesDoRegistro:
        // B's partial arrival stays: '6', 2 of 5 allocated.
        esperado["solicitada 50:1"] = "2 2";
        esperado["os 50:1"] = "2 1";
        esperado["item 101"] = "2 0 0 0";
        break;
    }
    EXPECT_EQ(Texto(Estado(!antesDoRegistro)), Texto(esperado)) << "postado:\n" << Texto(postado);

    if (c.caso == Compartilhada::PecaSolicitada) {
        // A later entry for the request given back completes the part.
        Posta(C);
        const auto completado = Estado();
        EXPECT_EQ(completado.at("solicitada 50:1"), "2 4");
        EXPECT_EQ(completado.at("os 50:1"), "4 1");
        EXPECT_EQ(completado.at("pendente 50:1"), postado.at("pendente 50:1"));
    }
}

namespace {

const std::pair<const char *, Compartilhada> kCompartilhadas[] = {
    {"LinhaBalcao", Compartilhada::LinhaBalcao},
    {"LinhaBalcaoNula", Compartilhada::LinhaBalcaoNula},
    {"PecaSolicitada", Compartilhada::PecaSolicitada},
    {"AntesDoRegistro", Compartilhada::AntesDoRegistro},
};

std::vector<CasoCompartilhada> CasosCompartilhados()
{
    const std::pair<const char *, Estornos> estornos[] = {
        {"SoA", Estornos::SoA}, {"AEntaoB", Estornos::AEntaoB}, {"BEntaoA", Estornos::BEntaoA}};
    std::vector<CasoCompartilhada> v;
    static std::vector<std::string> nomes;
    nomes.reserve(std::size(kCompartilhadas) * std::size(estornos));
    for (const auto &[nome, caso] : kCompartilhadas)
        for (const auto &[ordem, e] : estornos) {
            nomes.push_back(std::string(nome) + ordem);
            for (const char *acao : {"C", "E"})
                v.push_back({nomes.back().c_str(), acao, caso, e});
        }
    return v;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Casos, EstornoDeLinhaCompartilhada, ::testing::ValuesIn(CasosCompartilhados()),
                         NomeCancelaOuExclui<CasoCompartilhada>);

namespace {

class RegistroDaChegada : public ChegadaTransacao
{
protected:
    void SetUp() override
    {
        ChegadaTransacao::SetUp();
        if (Valor("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'PEC_CHEGADA_PENDENTE'") == 0)
            GTEST_SKIP() << "database built without PEC_CHEGADA_PENDENTE";
    }
};

} // namespace

// Rows the record names that are gone since the posting (a request deleted
// by hand, an OS line the workshop removed) are passed over with a line in
// the SQL trace: the cancellation goes through and gives back the rest. A
// row of another invoice's record is neither undone nor removed.
TEST_F(RegistroDaChegada, LinhasSumidasSaoIgnoradasEOutraNotaNaoELida)
{
    Linha(5);
    RequisicaoOficina(50, 700, "2026-02-01", 2, 0, 2, "3");
    RequisicaoOficina(51, 701, "2026-02-02", 3, 0, 3, "3");
    nota.Grava(db);
    ASSERT_EQ(Transaciona("N"), 0) << modulo->sPbMensagemErro.toStdString();
    db.exec("delete from OFI_PECA_PENDENTE where CONTATO = 51");
    db.exec("delete from OFI_PECA_OS where CONTATO = 50");
    const QString outra = QStringLiteral(
        "insert into PEC_CHEGADA_PENDENTE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, SEQUENCIA, REVENDA_PENDENTE, CONTATO, ITEM_ESTOQUE, CONTADOR_PENDENTE, STATUS_ANTERIOR, "
        "QTD_ORCADA) values (1, 1, 424242, '1', 'E01', 1, 0, 1, 50, 101, 1, '0', 100)");
    db.exec(outra);

    TSQLMonitor *monitor = conexao->SQLMonitor1;
    monitor->OnLogTrace = nullptr;
    monitor->SetSQLConnection(conexao->SQLConnection);
    monitor->SetActive(true);
    ASSERT_EQ(Transaciona("C"), 0) << modulo->sPbMensagemErro.toStdString();
    const QStringList trace = monitor->TraceList();
    monitor->SetActive(false);

    const auto conta = [&trace](const char *texto) {
        return std::count_if(trace.begin(), trace.end(),
                             [texto](const QString &l) { return l.startsWith(QString::fromUtf8(texto)); });
    };
    // 51's two rows (the receipt's and the arrival's), 50's OS line.
    EXPECT_EQ(conta("estorno da chegada: pendência do registro não encontrada, ignorada (contato 51"), 2)
        << trace.join('\n').toStdString();
    EXPECT_EQ(conta("estorno da chegada: linha da O.S. do registro não encontrada, ignorada (contato 50"), 1);
    EXPECT_EQ(Status(50), "3");
    EXPECT_EQ(Solicitadas(), QStringList({"50:1:4/0", "51:1:2/3"}));
    EXPECT_EQ(Revenda("QTD_ORCADA"), 3);  // 51's allocation stays with its lines
    EXPECT_EQ(Valor("select count(*) from PEC_CHEGADA_PENDENTE"), 1);
    EXPECT_EQ(Valor("select QTD_ORCADA from PEC_CHEGADA_PENDENTE where NUMERO_NOTA_FISCAL = 424242"), 100);
}

namespace {
class ChaveDesligadaNoEstorno : public RegistroDaChegada, public ::testing::WithParamInterface<const char *>
{
};
} // namespace

// An entry posted with the record is reversed from it with the
// update-pending-items switch turned off since: the record says what its
// posting did, and its rows go.
TEST_P(ChaveDesligadaNoEstorno, DevolvePeloRegistro)
{
    Linha(5);
    RequisicaoOficina(50, 700, "2026-02-01", 2, 0, 2, "3");
    RequisicaoBalcao(60, "2026-02-02", 3, "3");
    nota.Grava(db);
    const QStringList antes = Reservas();
    ASSERT_EQ(Transaciona("N"), 0) << modulo->sPbMensagemErro.toStdString();
    ASSERT_NE(Reservas(), antes);
    db.exec("update OFI_PARAMETRO set ATUALIZAR_ITEM_PENDENTE = 'N'");
    ASSERT_EQ(Transaciona(QString::fromLatin1(GetParam())), 0) << modulo->sPbMensagemErro.toStdString();
    EXPECT_EQ(Reservas(), antes);
    EXPECT_EQ(Valor("select count(*) from PEC_CHEGADA_PENDENTE"), 0);
}

INSTANTIATE_TEST_SUITE_P(Casos, ChaveDesligadaNoEstorno, ::testing::Values("C", "E"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             return std::string(i.param[0] == 'C' ? "Cancela" : "Exclui");
                         });

// ---- Round trip over generated scenarios

namespace {

// A generated attendance: one contact, waiting ('3') on an item and order.
enum class TipoRequisicao { OficinaAberta, OficinaFechada, BalcaoAberto, BalcaoFechado };

class IdaEVoltaDasEntradas : public ChegadaTransacao, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        ChegadaTransacao::SetUp();
        if (Valor("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'PEC_CHEGADA_PENDENTE'") == 0)
            GTEST_SKIP() << "database built without PEC_CHEGADA_PENDENTE";
        // No web API: the arrival's trace is only attempted.
        aplicacao.SetAPIKovraDMS(QString());
    }

    // The attendance's requests of `quantidades` (CONTADOR 1, 2, ...), all on
    // its one line: a workshop request line (one requested part) or a counter
    // line, of the quantities' sum.
    void Requisicao(int contato, int item, int pedido, TipoRequisicao tipo, const std::vector<int> &quantidades,
                    int dia)
    {
        const bool oficina = tipo == TipoRequisicao::OficinaAberta || tipo == TipoRequisicao::OficinaFechada;
        const bool fechado = tipo == TipoRequisicao::OficinaFechada || tipo == TipoRequisicao::BalcaoFechado;
        int soma = 0;
        for (int q : quantidades)
            soma += q;
        const QString c = QString::number(contato), i = QString::number(item), total = QString::number(soma);
        const QString os = oficina ? QString::number(700 + contato) : QStringLiteral("0");
        Extra(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, SITUACAO, ORIGEM, DTA_CONTATO) "
                             "values (1, 1, %1, '%2', '%3', dateadd(%4 day to date '2026-01-01'))")
                  .arg(c, fechado ? "F" : "A", oficina ? "O" : "P", QString::number(dia)));
        if (oficina) {
            Extra(QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO) values (1, 1, %1)").arg(c));
            Extra(QStringLiteral("insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, "
                                 "TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 1, %1, 1, 'I', 'I')")
                      .arg(c));
            Extra(QStringLiteral("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS, SITUACAO_OS, "
                                 "SERVICO_INTERNO) values (1, 1, %1, %2, '1', '1')")
                      .arg(c, os));
            Extra(QStringLiteral("insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, "
                                 "NRO_LANCAMENTO, ITEM_ESTOQUE, QUANTIDADE, QTD_ALOCADA, SITUACAO) values (1, 1, %1, "
                                 "1, 1, %2, %3, 0, 4)")
                      .arg(c, i, total));
        } else {
            // A line as the counter leaves it (its total the price times the
            // quantity), now and then with its state never written (null).
            Extra(nulo ? QStringLiteral("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, "
                                        "ORDEM, QUANTIDADE, QTDE_COMPROMETIDA, VAL_UNITARIO, VAL_TOTAL, "
                                        "CONTATO_BOUTIQUE) values (1, 1, %1, %2, 1, %3, 0, 10, %4, 'N')")
                             .arg(c, i, total, QString::number(10 * soma))
                       : QStringLiteral("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, "
                                        "ORDEM, QUANTIDADE, QTDE_COMPROMETIDA, COMPROMETIDO, QTDE_DISPONIVEL, "
                                        "VAL_UNITARIO, VAL_TOTAL, CONTATO_BOUTIQUE) values (1, 1, %1, %2, 1, %3, 0, "
                                        "'N', 0, 10, %4, 'N')")
                             .arg(c, i, total, QString::number(10 * soma)));
        }
        int contador = 0;
        for (int q : quantidades)
            Extra(QStringLiteral("insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR, "
                                 "NRO_OS, NRO_SOLICITACAO, NRO_LANCAMENTO, PEDIDO, REVENDA_PEDIDO, QUANTIDADE, "
                                 "STATUS_PROVIDENCIA, DTA_ULT_ALT) values (1, 1, %1, %2, %3, %4, 1, 1, %5, 1, %6, '3', "
                                 "'2026-01-20')")
                      .arg(c, i, QString::number(++contador), os, QString::number(pedido), QString::number(q)));
    }
    bool nulo = false;

    // Every row of each request, by contact; after " | ", what the walk of
    // an entry posted without the record cannot know (the request's last
    // change and, for a closed counter sale, its quantity; the counter
    // line's availability, and whether its state was null or 'N').
    QMap<QString, QStringList> PorContato()
    {
        QMap<QString, QStringList> r;
        const char *consultas[] = {
            "select CONTATO, 'pendente ' || CONTADOR || ' ' || STATUS_PROVIDENCIA || ' ' || "
            "coalesce(cast(DTA_CONCLUSAO as varchar(10)), '-') || ' | ' || coalesce(cast(DTA_ULT_ALT as varchar(10)), "
            "'-') || ' ' || QUANTIDADE from OFI_PECA_PENDENTE order by CONTATO, CONTADOR",
            "select CONTATO, 'solicitada ' || SITUACAO || ' ' || QTD_ALOCADA from OFI_PECA_SOLICITADA order by CONTATO",
            "select CONTATO, 'os ' || NRO_LANCAMENTO || ' ' || QUANTIDADE from OFI_PECA_OS order by CONTATO, "
            "NRO_LANCAMENTO",
            "select ATENDE_BALCAO, 'balcao ' || coalesce(COMPROMETIDO, 'N') || ' ' || QTDE_COMPROMETIDA || ' ' || "
            "coalesce(VAL_TOTAL, -1) || ' | ' || case when COMPROMETIDO is null then 'nulo ' else '' end || "
            "coalesce(QTDE_DISPONIVEL, -1) from PEC_PECA_BALCAO order by ATENDE_BALCAO",
        };
        for (const char *sql : consultas) {
            QSqlQuery q(db.database());
            EXPECT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
            while (q.next())
                r[q.value(0).toString()] << q.value(1).toString().trimmed();
        }
        return r;
    }
    // The rows of the contacts `semRegistro` without their part after " | ".
    static QMap<QString, QStringList> SemOQueOPercursoNaoSabe(QMap<QString, QStringList> r,
                                                               const QSet<QString> &semRegistro)
    {
        for (auto it = r.begin(); it != r.end(); ++it)
            if (semRegistro.contains(it.key()))
                for (QString &linha : it.value())
                    linha = linha.section(QStringLiteral(" | "), 0, 0);
        return r;
    }
    QStringList ContadoresItens()
    {
        return Linhas("select REVENDA || ':' || ITEM_ESTOQUE || ' ' || QTD_ORCADA || ' ' || QTD_ALOCADA || ' ' || "
                      "QTD_COMPROMETIDA || ' ' || QTD_NEGOCIACAO from PEC_ITEM_REVENDA order by REVENDA, ITEM_ESTOQUE");
    }
    // Every counter and quantity the arrival and its reversal move, below
    // zero: none is.
    QStringList AbaixoDeZero()
    {
        return Linhas("select 'item ' || ITEM_ESTOQUE from PEC_ITEM_REVENDA where QTD_ORCADA < 0 or QTD_ALOCADA < 0 "
                      "or QTD_COMPROMETIDA < 0 or QTD_NEGOCIACAO < 0 "
                      "union all select 'solicitada ' || CONTATO from OFI_PECA_SOLICITADA where QTD_ALOCADA < 0 "
                      "union all select 'os ' || CONTATO from OFI_PECA_OS where QUANTIDADE < 0 "
                      "union all select 'balcao ' || ATENDE_BALCAO from PEC_PECA_BALCAO where QTDE_COMPROMETIDA < 0");
    }
    QStringList Servidos(int numero)
    {
        return Linhas(QStringLiteral("select distinct CONTATO from PEC_CHEGADA_PENDENTE where NUMERO_NOTA_FISCAL = %1 "
                                     "and CONTATO <> 0")
                          .arg(numero)
                          .toLatin1()
                          .constData());
    }
    void AtualizaItemPendente(bool liga)
    {
        db.exec(QStringLiteral("update OFI_PARAMETRO set ATUALIZAR_ITEM_PENDENTE = '%1'").arg(liga ? 'S' : 'N'));
    }
};

// The rows of every request, one text each ("51: pendente 1 3 ...").
std::string Plano(const QMap<QString, QStringList> &porContato)
{
    QStringList r;
    for (auto it = porContato.cbegin(); it != porContato.cend(); ++it)
        for (const QString &linha : it.value())
            r << it.key() + QStringLiteral(": ") + linha;
    return r.join(QLatin1Char('\n')).toStdString();
}

QString Semente()
{
    return qEnvironmentVariable("DMS_SEMENTE_IDA_E_VOLTA");
}

// How many seeds the suite runs: DMS_SEMENTES_IDA_E_VOLTA, 4 by default.
int Sementes()
{
    const char *n = std::getenv("DMS_SEMENTES_IDA_E_VOLTA");
    const int v = n ? std::atoi(n) : 0;
    return v > 0 ? v : 4;
}

} // namespace

// Entries posted one after the other on shared orders (workshop and counter
// requests, open and closed, served whole or in part by two or three
// entries; requests of one attendance sharing its requested part or its
// counter line; the first entries, on orders no other of them touches,
// posted as before the record existed), then reversed in a random order by
// "C" or "E", now and then with the update-pending-items switch off (a
// recorded entry is reversed from its record all the same): each reversal
// leaves the requests its entry did not serve as they were and no counter
// below zero, and once all are reversed every request's rows and the items'
// reservation counters are as before the first posting.
// DMS_SEMENTE_IDA_E_VOLTA=<n> replays a seed; DMS_SEMENTES_IDA_E_VOLTA=<n>
// runs n seeds.
TEST_P(IdaEVoltaDasEntradas, CadaEstornoDevolveSoOSeuETodosVoltamAoInicio)
{
    const unsigned semente = Semente().isEmpty() ? std::random_device()() + unsigned(GetParam())
                                                 : Semente().toUInt() + unsigned(GetParam());
    SCOPED_TRACE("semente " + std::to_string(semente) + " (DMS_SEMENTE_IDA_E_VOLTA=" + std::to_string(semente - unsigned(GetParam())) + ")");
    std::mt19937 g(semente);
    const auto sorteia = [&g](int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(g); };

    // The template invoice (never posted) names both items.
    Linha(1);
    nota.AdicionaItem(10, 102)["PEDIDO"] = "900";
    Extra("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, QTD_NEGOCIACAO, "
          "QTD_ORCADA, QTD_ALOCADA, QTD_COMPROMETIDA) values (1, 1, 102, 100, 1000, 0, 0, 0, 0)");
    int contato = 50;
    std::vector<std::pair<int, int>> pares;
    for (int item : {101, 102})
        for (int pedido : {900, 901}) {
            pares.push_back({item, pedido});
            for (int n = sorteia(1, 3); n > 0; --n, ++contato) {
                // One request, or two sharing the attendance's line.
                std::vector<int> quantidades{sorteia(1, 4)};
                if (sorteia(0, 2) == 0)
                    quantidades.push_back(sorteia(1, 3));
                nulo = sorteia(0, 3) == 0;
                Requisicao(contato, item, pedido, TipoRequisicao(sorteia(0, 3)), quantidades, contato);
            }
        }
    nota.Grava(db);

    // Two or three entries per item and order, each line on one entry of 2
    // to 4 in all.
    std::map<int, std::vector<LinhaEntrada>> entradas;
    for (const auto &[item, pedido] : pares)
        for (int n = sorteia(2, 3); n > 0; --n)
            entradas[2000 + sorteia(0, 3)].push_back({item, pedido, sorteia(1, 4)});
    for (const auto &[numero, linhas] : entradas)
        Entrada(numero, linhas);

    const QMap<QString, QStringList> inicio = PorContato();
    const QStringList contadoresInicio = ContadoresItens();
    // Posted in a random order; the first ones, while no order of theirs is
    // another's, as before the record existed: their record goes.
    std::vector<int> ordem;
    for (const auto &[numero, linhas] : entradas)
        ordem.push_back(numero);
    std::shuffle(ordem.begin(), ordem.end(), g);
    const int semTabela = sorteia(0, 2);
    std::set<std::pair<int, int>> paresSemRegistro;
    std::map<int, QStringList> servidosSemRegistro;
    QSet<QString> contatosSemRegistro;
    bool antesDoRegistro = true;
    for (int i = 0; i < int(ordem.size()); ++i) {
        const int numero = ordem[i];
        ASSERT_EQ(Transaciona(Argumentos("N", numero)), 0) << numero << ": " << modulo->sPbMensagemErro.toStdString();
        for (const LinhaEntrada &l : entradas[numero])
            antesDoRegistro = antesDoRegistro && i < semTabela && !paresSemRegistro.count({l.item, l.pedido});
        if (!antesDoRegistro)
            continue;
        for (const LinhaEntrada &l : entradas[numero])
            paresSemRegistro.insert({l.item, l.pedido});
        servidosSemRegistro[numero] = Servidos(numero);
        for (const QString &c : servidosSemRegistro[numero])
            contatosSemRegistro.insert(c);
        db.exec(QStringLiteral("delete from PEC_CHEGADA_PENDENTE where NUMERO_NOTA_FISCAL = %1").arg(numero));
    }
    SCOPED_TRACE("sem registro: " + QStringList(contatosSemRegistro.values()).join(' ').toStdString());

    std::shuffle(ordem.begin(), ordem.end(), g);
    for (int numero : ordem) {
        const bool semRegistro = servidosSemRegistro.count(numero) > 0;
        const QStringList servidos = semRegistro ? servidosSemRegistro[numero] : Servidos(numero);
        const QMap<QString, QStringList> antes = PorContato();
        const QStringList contadoresAntes = ContadoresItens();
        const char *acao = sorteia(0, 1) ? "C" : "E";
        // The switch off: the record is used all the same (an entry without
        // it then gives back nothing, so it is reversed with the switch on).
        const bool desligada = !semRegistro && sorteia(0, 3) == 0;
        if (desligada)
            AtualizaItemPendente(false);
        ASSERT_EQ(Transaciona(Argumentos(acao, numero)), 0)
            << acao << ' ' << numero << ": " << modulo->sPbMensagemErro.toStdString() << "\nantes: "
            << contadoresAntes.join(' ').toStdString() << '\n' << Plano(antes);
        if (desligada)
            AtualizaItemPendente(true);
        const std::string onde = std::string(acao) + ' ' + std::to_string(numero) + (semRegistro ? " (sem registro)" : "")
                                 + (desligada ? " (chave desligada)" : "");
        const QMap<QString, QStringList> depois = PorContato();
        for (auto it = antes.cbegin(); it != antes.cend(); ++it) {
            if (!servidos.contains(it.key())) {
                EXPECT_EQ(Plano({{it.key(), depois.value(it.key())}}), Plano({{it.key(), it.value()}}))
                    << "contato " << it.key().toStdString() << " após " << onde;
            }
        }
        EXPECT_EQ(AbaixoDeZero(), QStringList()) << "após " << onde;
    }
    EXPECT_EQ(Plano(SemOQueOPercursoNaoSabe(PorContato(), contatosSemRegistro)),
              Plano(SemOQueOPercursoNaoSabe(inicio, contatosSemRegistro)));
    EXPECT_EQ(ContadoresItens().join(' ').toStdString(), contadoresInicio.join(' ').toStdString());
    EXPECT_EQ(Valor("select count(*) from PEC_CHEGADA_PENDENTE"), 0);
}

INSTANTIATE_TEST_SUITE_P(Sementes, IdaEVoltaDasEntradas, ::testing::Range(0, Sementes()));
