// The arrival of an ordered part at the requests waiting for it
// (TdmPecaServer::AtualizaItemPendente): workshop requests allocated to their
// OS (partial and normal), closed OS, services and contacts, counter
// requests, the Toyota scheduled-attendance stop, the Cummins back orders,
// the numbering at the order's dealership, and the trace posted to a loopback
// web API.
#include "estoque_fixture.h"

#include "framework/BrevikUtilsLog.h"
#include "framework/BrevikUtilsREST.h"
#include "support/PeerHTTPS.h"
#include "support/PortaLivre.h"

#include <nlohmann/json.hpp>

namespace {

// Scripted peer reply to the token request: status 200 with a JSON body holding the access token,
// its expiry and its type. Each peer in these tests gets this reply first, ahead of an empty 200
// for the log post.
TRespostaRoteiro Token()
{
    return Resposta(200, R"({"access_token":"tk-1","expires_in":3600,"token_type":"bearer"})");
}

// Stock fixture plus a loopback HTTPS peer. SetUp gives dealerships 1 and 2 a row for item 101
// with 20 accounted and 6 committed. The helpers write workshop requests, counter requests and
// pending rows, call AtualizaItemPendente through Atualiza, and read counters, states and the
// peer's posts back.
class ItemPendente : public EstoqueFirebird
{
protected:
    void SetUp() override
    {
        EstoqueFirebird::SetUp();
        // The HTTPS client is made to accept the loopback peer's certificates; TearDown sets the
        // list back to an empty string.
        net::TCustomIdHTTP::DefineCertificadosConfiaveis(PeerHTTPS::CertificadosConfiaveis());
        // User 5 is what RastroPostadoUmaVezNoLogDaAplicacao expects as "Usuario" in the posted
        // body.
        aplicacao.SetUsuario(5);
        aplicacao.SetLoginUsuario(QStringLiteral("joao"));
        aplicacao.SetsPbSenhaUsuario(QStringLiteral("segredo"));
        // One token reply and one empty 200, enough for one log post;
        // RastroDizSeAQuantidadePendenteExcedeANota builds a fresh peer per case for that reason.
        peer = std::make_unique<PeerHTTPS>(QList<TRespostaRoteiro>{Token(), Resposta(200, "")});
        // Points the web API base at the peer, so any log post the arrival sends lands there and
        // is recorded.
        aplicacao.SetAPIKovraDMS(peer->Base());
        // Both dealerships get item 101 so LinhaDaOSNumeradaNaRevendaDoPedido can show QTD_ORCADA
        // moving only at the order's dealership (4 at 2, 0 at 1).
        for (int revenda : {1, 2})
            db.exec(QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, "
                                   "QTD_ALOCADA, QTD_COMPROMETIDA, QTD_ORCADA, QTD_NEGOCIACAO) values (1, %1, 101, "
                                   "20, 0, 6, 0, 0)")
                        .arg(revenda));
    }
    void TearDown() override
    {
        // The peer is dropped before the trust list is cleared and before the base fixture tears
        // down the database.
        peer.reset();
        net::TCustomIdHTTP::DefineCertificadosConfiaveis(QString());
        EstoqueFirebird::TearDown();
    }

    // A workshop request of the contact: attendance (seller 33), request 1
    // of service letter `servico`, the OS and its requested part 1 of item 101.
    void Oficina(int contato, int os, double solicitada, double alocada, int situacaoPeca,
                 const char *situacaoOS = "1", const char *servico = "I", const char *servicoInterno = "1",
                 int revenda = 1)
    {
        // Contact and dealership as text, reused by all five statements.
        const QString c = QString::number(contato), r = QString::number(revenda);
        db.load({QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO) values (1, %1, %2, 'O', 'A')").arg(r, c),
                 QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, VENDEDOR, ORIGEM) values (1, %1, %2, 33, 'O')").arg(r, c),
                 QStringLiteral("insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO, TIPO_SERVICO_OS) "
                                "values (1, %1, %2, 1, 'I', '%3')").arg(r, c, QLatin1String(servico)),
                 QStringLiteral("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS, SITUACAO_OS, SERVICO_INTERNO) "
                                "values (1, %1, %2, %3, '%4', '%5')")
                     .arg(r, c, QString::number(os), QLatin1String(situacaoOS), QLatin1String(servicoInterno)),
                 QStringLiteral("insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
                                "ITEM_ESTOQUE, QUANTIDADE, QTD_ALOCADA, SITUACAO, VAL_UNITARIO, VAL_DESCONTO, PER_DESCONTO, "
                                "TIPO_DESCONTO) values (1, %1, %2, 1, 1, 101, %3, %4, %5, 25, 0, 0, 'V')")
                     .arg(r, c, Num(solicitada), Num(alocada), QString::number(situacaoPeca))});
    }
    // A counter request: contact of origin 'P' with its counter line 1 of item 101.
    void Balcao(int contato, const char *situacao, double quantidade, double comprometida)
    {
        // Contact number as text for both statements.
        const QString c = QString::number(contato);
        // The counter line starts with COMPROMETIDO 'N', unit value 25 and VAL_TOTAL 0.
        // BalcaoAbertoComprometeALinhaEFechadoConclui expects VAL_TOTAL 4 × 25 = 100 after the
        // arrival.
        db.load({QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO) values (1, 1, %1, 'P', '%2')")
                     .arg(c, QLatin1String(situacao)),
                 QStringLiteral("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, ORDEM, QUANTIDADE, "
                                "QTDE_COMPROMETIDA, COMPROMETIDO, VAL_UNITARIO, VAL_TOTAL) values (1, 1, %1, 101, 1, %2, %3, 'N', 25, 0)")
                     .arg(c, Num(quantidade), Num(comprometida))});
    }
    // The pending row of the contact for order 900.
    void Pendente(int contato, int os, double quantidade, const char *status = "5", int contador = 1,
                  int revenda = 1)
    {
        db.exec(QStringLiteral("insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR, NRO_OS, "
                               "NRO_SOLICITACAO, NRO_LANCAMENTO, PEDIDO, REVENDA_PEDIDO, QUANTIDADE, STATUS_PROVIDENCIA) "
                               "values (1, %1, %2, 101, %3, %4, 1, 1, 900, %1, %5, '%6')")
                    .arg(QString::number(revenda), QString::number(contato), QString::number(contador),
                         QString::number(os), Num(quantidade), QLatin1String(status)));
    }

    // Company 1, item 101, order "900" by default. qtdNota is the arrived quantity. With
    // compromete false, QTD_COMPROMETIDA stays at 6 in OficinaNormalSemOSSoOrcaECOmOSInsereALinha.
    // The result is false when nothing is pending in 5 or 6, and also on the TOYO scheduled stop.
    bool Atualiza(double qtdNota, bool compromete = true, int revendaPedido = 1,
                  const QString &pedido = QStringLiteral("900"))
    {
        return modulo->AtualizaItemPendente(1, revendaPedido, 101, pedido, qtdNota, compromete);
    }

    double Valor(const QString &sql) { return db.scalar(sql).toDouble(); }
    // Trims trailing blanks so fixed-width CHAR values compare with plain strings.
    QString Texto(const QString &sql) { return db.scalar(sql).toString().trimmed(); }
    // A column of item 101 at one dealership, dealership 1 by default.
    double Revenda(const char *coluna, int revenda = 1)
    {
        return Valor(QStringLiteral("select %1 from PEC_ITEM_REVENDA where REVENDA = %2 and ITEM_ESTOQUE = 101")
                         .arg(QLatin1String(coluna), QString::number(revenda)));
    }
    // Keyed by contact and counter only, not by dealership; each test keeps contacts distinct.
    QString Status(int contato, int contador = 1)
    {
        return Texto(QStringLiteral("select STATUS_PROVIDENCIA from OFI_PECA_PENDENTE where CONTATO = %1 and CONTADOR = %2")
                         .arg(QString::number(contato), QString::number(contador)));
    }
    // The application-log posts the peer got (the token requests left out).
    QList<TPedidoRecebido> Logs() const
    {
        // Only the token requests are dropped, so the count that remains is the number of
        // application-log posts.
        QList<TPedidoRecebido> r;
        for (const TPedidoRecebido &p : peer->Pedidos())
            if (p.Caminho != QLatin1String("/token"))
                r << p;
        return r;
    }

    // Replaced mid-test by RastroDizSeAQuantidadePendenteExcedeANota so each case counts its own
    // posts.
    std::unique_ptr<PeerHTTPS> peer;
};

} // namespace

// Only rows in 7 and 3 exist, so the call returns false, leaves both rows and the request's
// situation 4 as they are, and contacts the peer not even for a token.
TEST_F(ItemPendente, SemPendenteEm5Ou6NadaMudaENadaEPostado)
{
    Oficina(50, 700, 10, 0, 4);
    Pendente(50, 700, 6, "7");
    Pendente(50, 700, 6, "3", 2);

    EXPECT_FALSE(Atualiza(6));
    EXPECT_EQ(Status(50), "7");
    EXPECT_EQ(Status(50, 2), "3");
    EXPECT_EQ(Valor("select SITUACAO from OFI_PECA_SOLICITADA"), 4);
    EXPECT_EQ(Revenda("QTD_ORCADA"), 0);
    EXPECT_TRUE(peer->Pedidos().isEmpty());
}

// Request 10 with 4 allocated and an OS line and picking list of 4. An arrival of 6 brings all
// three to 4 + 6 = 10, moves item QTD_ALOCADA 0 → 6 and QTD_COMPROMETIDA 6 → 0. A row in 5 ends in
// 7 with DTA_CONCLUSAO set; a row in 6 stays 6 with no date.
TEST_F(ItemPendente, OficinaParcialAlocaNaOSNoRomaneioENoEstoque)
{
    // Pending in 5 is concluded; in 6 it is handled and keeps its state.
    for (const char *status : {"5", "6"}) {
        SCOPED_TRACE(status);
        // Each loop starts from the same tables and counters, since the first pass changed them.
        db.load({"delete from OFI_PECA_PENDENTE", "delete from OFI_PECA_SOLICITADA", "delete from OFI_PECA_OS",
                 "delete from PEC_ROMANEIO", "delete from CAC_CONTATO", "delete from OFI_ATENDIMENTO",
                 "delete from OFI_SOLICITACAO", "delete from OFI_ORDEM_SERVICO",
                 "update PEC_ITEM_REVENDA set QTD_ALOCADA = 0, QTD_COMPROMETIDA = 6, QTD_ORCADA = 0"});
        Oficina(50, 700, 10, 4, 2);
        db.load({"insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO, "
                 "NRO_LANCAMENTO_SOL, ITEM_ESTOQUE, QUANTIDADE) values (1, 1, 700, 3, 50, 1, 1, 101, 4)",
                 "insert into PEC_ROMANEIO (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, NRO_LANCAMENTO, QUANTIDADE) "
                 "values (1, 1, 50, 101, 3, 4)"});
        Pendente(50, 700, 6, status);

        EXPECT_TRUE(Atualiza(6));
        EXPECT_EQ(Valor("select QTD_ALOCADA from OFI_PECA_SOLICITADA"), 10);
        EXPECT_EQ(Valor("select QUANTIDADE from OFI_PECA_OS"), 10);
        EXPECT_EQ(Valor("select QUANTIDADE from PEC_ROMANEIO"), 10);
        EXPECT_EQ(Revenda("QTD_ALOCADA"), 6);
        EXPECT_EQ(Revenda("QTD_COMPROMETIDA"), 0);
        EXPECT_EQ(Revenda("QTD_ORCADA"), 0);
        if (QLatin1String(status) == QLatin1String("5")) {
            EXPECT_EQ(Status(50), "7");
            EXPECT_EQ(db.scalar("select DTA_CONCLUSAO from OFI_PECA_PENDENTE").toDate(), QDate(2026, 3, 2));
        } else {
            EXPECT_EQ(Status(50), "6");
            EXPECT_TRUE(db.scalar("select DTA_CONCLUSAO from OFI_PECA_PENDENTE").isNull());
        }
    }
}

// OS number 0 has no OS to receive a line. Requested 4, pending 2, arrival 6: the request goes
// from 4 to 2 with 2 allocated (the pending quantity, not the arrival), and QTD_ORCADA goes 0 → 2.
TEST_F(ItemPendente, OficinaNormalSemOSSoOrcaECOmOSInsereALinha)
{
    Oficina(50, 0, 4, 0, 4);
    Pendente(50, 0, 2);
    EXPECT_TRUE(Atualiza(6, false));
    EXPECT_EQ(Valor("select SITUACAO from OFI_PECA_SOLICITADA"), 2);
    EXPECT_EQ(Valor("select QTD_ALOCADA from OFI_PECA_SOLICITADA"), 2);
    EXPECT_EQ(Revenda("QTD_ORCADA"), 2);
    EXPECT_EQ(Revenda("QTD_COMPROMETIDA"), 6);  // commitment switched off
    EXPECT_EQ(Valor("select count(*) from OFI_PECA_OS"), 0);
    EXPECT_EQ(Status(50), "7");

    // Second contact, with OS 700, to show the line being inserted.
    Oficina(51, 700, 4, 0, 4);
    Pendente(51, 700, 4);
    // The numerator is keyed by the OS number as text, '700'; its next number 5 becomes the new
    // line's NRO_LANCAMENTO.
    db.exec("insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO) values (1, 1, '700', 'OFI_PECA_OS', 5)");
    EXPECT_TRUE(Atualiza(4));
    // Columns 3 and 4 are read but not checked.
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec("select NRO_OS, NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO_SOL, VENDEDOR, QUANTIDADE, "
                       "VAL_UNITARIO, TIPO_LANCAMENTO, TIPO_DESCONTO, SITUACAO, INDTOT, TIPO_SERVICO from OFI_PECA_OS"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 700);
    EXPECT_EQ(q.value(1).toInt(), 5);
    EXPECT_EQ(q.value(2).toInt(), 51);
    EXPECT_EQ(q.value(5).toInt(), 33);
    EXPECT_EQ(q.value(6).toDouble(), 4);
    EXPECT_EQ(q.value(7).toDouble(), 25);
    EXPECT_EQ(q.value(8).toInt(), 1);
    EXPECT_EQ(q.value(9).toString().trimmed(), "V");
    EXPECT_EQ(q.value(10).toString().trimmed(), "A");
    EXPECT_EQ(q.value(11).toInt(), 1);
    EXPECT_EQ(q.value(12).toString().trimmed(), "I");
    EXPECT_FALSE(q.next());
    // 0 allocated + 4 arrived meets the 4 requested: the commitment goes.
    EXPECT_EQ(Revenda("QTD_COMPROMETIDA"), 2);
    // 2 from the first part plus 4 now gives 6.
    EXPECT_EQ(Revenda("QTD_ORCADA"), 6);
}

// An OS in situation 2, an internal service in 2, or a closed contact ('F') all lead to the same
// result. The pending row ends in 8, the 4 arrived are taken off the commitment (6 → 2), and
// nothing is allocated or budgeted. The request keeps situation 4 and no OS line is written.
TEST_F(ItemPendente, OSServicoOuContatoFechadoSoLiberaEConclui)
{
    struct Caso
    {
        const char *nome, *situacaoOS, *servico, *servicoInterno, *situacaoContato;
    };
    const Caso casos[] = {
        {"OS fechada", "2", "I", "1", "A"},
        {"servico interno fechado", "1", "I", "2", "A"},
        {"contato fechado", "1", "I", "1", "F"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.load({"delete from OFI_PECA_PENDENTE", "delete from OFI_PECA_SOLICITADA", "delete from CAC_CONTATO",
                 "delete from OFI_ATENDIMENTO", "delete from OFI_SOLICITACAO", "delete from OFI_ORDEM_SERVICO",
                 "update PEC_ITEM_REVENDA set QTD_ALOCADA = 0, QTD_COMPROMETIDA = 6, QTD_ORCADA = 0"});
        Oficina(50, 700, 6, 0, 4, c.situacaoOS, c.servico, c.servicoInterno);
        // Oficina always writes the contact as 'A', so the case's situation is applied afterwards.
        db.exec(QStringLiteral("update CAC_CONTATO set SITUACAO = '%1'").arg(QLatin1String(c.situacaoContato)));
        Pendente(50, 700, 6);

        EXPECT_TRUE(Atualiza(4));
        EXPECT_EQ(Status(50), "8");
        EXPECT_EQ(Revenda("QTD_COMPROMETIDA"), 2);  // the 4 used go back
        EXPECT_EQ(Revenda("QTD_ALOCADA"), 0);
        EXPECT_EQ(Revenda("QTD_ORCADA"), 0);
        EXPECT_EQ(Valor("select SITUACAO from OFI_PECA_SOLICITADA"), 4);
        EXPECT_EQ(Valor("select count(*) from OFI_PECA_OS"), 0);
    }
}

// Open counter line: quantity 4, committed 1, pending 3, item commitment 5. After the arrival the
// commitment is 5 − 3 = 2. The line is marked 'S' with 1 + 3 = 4 committed, QTDE_DISPONIVEL 20
// (the accounted quantity) and VAL_TOTAL 100. QTD_NEGOCIACAO goes 0 → 3, and the row ends in 7.
TEST_F(ItemPendente, BalcaoAbertoComprometeALinhaEFechadoConclui)
{
    Balcao(60, "A", 4, 1);
    Pendente(60, 0, 3);
    db.exec("update PEC_ITEM_REVENDA set QTD_COMPROMETIDA = 5 where REVENDA = 1");
    EXPECT_TRUE(Atualiza(3));
    EXPECT_EQ(Revenda("QTD_COMPROMETIDA"), 2);
    EXPECT_EQ(Texto("select COMPROMETIDO from PEC_PECA_BALCAO"), "S");
    EXPECT_EQ(Valor("select QTDE_COMPROMETIDA from PEC_PECA_BALCAO"), 4);
    EXPECT_EQ(Valor("select QTDE_DISPONIVEL from PEC_PECA_BALCAO"), 20);
    EXPECT_EQ(Valor("select VAL_TOTAL from PEC_PECA_BALCAO"), 100);
    EXPECT_EQ(Revenda("QTD_NEGOCIACAO"), 3);
    EXPECT_EQ(Status(60), "7");

    // Closed counter with 3 pending and 2.5 arrived: the row ends in 8 with its quantity rewritten
    // to 2.5, the commitment goes 2 − 2.5 = −0.5, and the line's commitment stays 0.
    Balcao(61, "F", 4, 0);
    Pendente(61, 0, 3);
    // Removes contact 60's row so only 61 waits for this arrival.
    db.exec("delete from OFI_PECA_PENDENTE where CONTATO = 60");
    EXPECT_TRUE(Atualiza(2.5));
    EXPECT_EQ(Status(61), "8");
    EXPECT_EQ(Valor("select QUANTIDADE from OFI_PECA_PENDENTE where CONTATO = 61"), 2.5);
    EXPECT_EQ(Revenda("QTD_COMPROMETIDA"), -0.5);  // 2 less the 2.5 used
    EXPECT_EQ(Valor("select QTDE_COMPROMETIDA from PEC_PECA_BALCAO where ATENDE_BALCAO = 61"), 0);
}

// Brand TOYO. Of an arrival of 9, workshop contact 50 takes 6 (allocated 6, row 7). Counter
// contact 51 has a scheduled attendance, and there the call returns false: row still 5, line
// uncommitted, no post sent. Once the date is cleared, an arrival of 3 handles it.
TEST_F(ItemPendente, ToyotaParaNoAtendimentoAgendado)
{
    aplicacao.SetMarca(QStringLiteral("TOYO"));
    Oficina(50, 700, 6, 0, 4);
    Pendente(50, 700, 6);
    Balcao(51, "A", 3, 0);
    // Balcao writes no attendance, so the scheduled one is added by hand.
    db.exec("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, DTA_AGENDAMENTO) values (1, 1, 51, 'O', "
            "'2026-03-05 09:00:00')");
    Pendente(51, 0, 3);

    EXPECT_FALSE(Atualiza(9));
    EXPECT_EQ(Status(50), "7");
    EXPECT_EQ(Valor("select QTD_ALOCADA from OFI_PECA_SOLICITADA"), 6);
    EXPECT_EQ(Status(51), "5");
    EXPECT_EQ(Valor("select QTDE_COMPROMETIDA from PEC_PECA_BALCAO"), 0);
    EXPECT_TRUE(peer->Pedidos().isEmpty());

    // Without the appointment the request is handled.
    db.exec("update OFI_ATENDIMENTO set DTA_AGENDAMENTO = null where CONTATO = 51");
    EXPECT_TRUE(Atualiza(3));
    EXPECT_EQ(Status(51), "7");
}

// Brand CUMI. Counter contact 60's attendance links order 4455 to a back-order row of 4 with 1
// served. An arrival of 6 expects back order 0, situation 'S', selection 3; an arrival of 3
// expects 1, 'B', 2. Both clear the output invoice and picking list, move the counter line to
// PEC_PECA_BALCAO_NFEMITIDA, and set the attendance to 9.
TEST_F(ItemPendente, CumminsAcertaOBackOrderEEncerraOAtendimento)
{
    struct Caso
    {
        double chegada, backOrder, selecao;
        const char *situacao;
    };
    for (const Caso &c : {Caso{6, 0, 3, "S"}, Caso{3, 1, 2, "B"}}) {
        SCOPED_TRACE(c.chegada);
        // Clears every table the case writes and sets QTD_NEGOCIACAO to 2 so both cases start
        // alike.
        db.load({"delete from OFI_PECA_PENDENTE", "delete from CAC_CONTATO", "delete from OFI_ATENDIMENTO",
                 "delete from PEC_PECA_BALCAO", "delete from PEC_PECA_BALCAO_NFEMITIDA", "delete from CUM_PARTNET",
                 "delete from PEC_PARAMETRO", "delete from PEC_ITEM_PEDIDO",
                 "update PEC_ITEM_REVENDA set QTD_COMPROMETIDA = 0, QTD_NEGOCIACAO = 2"});
        aplicacao.SetMarca(QStringLiteral("CUMI"));
        Balcao(60, "A", 4, 0);
        db.load({"insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, PEDIDO_PARTNET, SITUACAO) values (1, 1, 60, 4455, 1)",
                 "insert into CUM_PARTNET (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE_CUMMINS, QUANTIDADE_BO, QTD_SELECAO, "
                 "QTD_ATENDIDA, SITUACAO_ITEM, NUMERO_NOTA_SAIDA, ROMANEIO) values (1, 1, 4455, 101, 4, 0, 1, 'B', 77, 9)",
                 "insert into PEC_PARAMETRO (EMPRESA, REVENDA, CANCEL_NF_RET_PECAS_E_CONTATO) values (1, 1, 'S')",
                 "insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, QTDE_PEDIDA) values (1, 1, 900, 101, 6)"});
        Pendente(60, 0, 4);

        EXPECT_TRUE(Atualiza(c.chegada));
        EXPECT_EQ(Valor("select QUANTIDADE_BO from CUM_PARTNET"), c.backOrder);
        EXPECT_EQ(Texto("select SITUACAO_ITEM from CUM_PARTNET"), c.situacao);
        EXPECT_EQ(Valor("select QTD_SELECAO from CUM_PARTNET"), c.selecao);
        EXPECT_TRUE(db.scalar("select NUMERO_NOTA_SAIDA from CUM_PARTNET").isNull());
        EXPECT_TRUE(db.scalar("select ROMANEIO from CUM_PARTNET").isNull());
        EXPECT_EQ(Valor("select count(*) from PEC_PECA_BALCAO"), 0);
        EXPECT_EQ(Valor("select count(*) from PEC_PECA_BALCAO_NFEMITIDA where ATENDE_BALCAO = 60"), 1);
        // Nothing of order 900 waits any more.
        EXPECT_EQ(Valor("select SITUACAO from OFI_ATENDIMENTO"), 9);
    }
}

// The session is dealership 1 and the order belongs to 2. The new OS line takes number 5 from
// dealership 2's numerator, dealership 1's stays at 1, and QTD_ORCADA rises only at 2.
TEST_F(ItemPendente, LinhaDaOSNumeradaNaRevendaDoPedido)
{
    // Session dealership 1, order of dealership 2.
    Oficina(70, 700, 4, 0, 4, "1", "I", "1", 2);
    Pendente(70, 700, 4, "5", 1, 2);
    db.load({"insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO) values (1, 2, '700', 'OFI_PECA_OS', 5)",
             "insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO) values (1, 1, '700', 'OFI_PECA_OS', 1)"});
    EXPECT_TRUE(Atualiza(4, true, 2));
    EXPECT_EQ(Valor("select NRO_LANCAMENTO from OFI_PECA_OS where REVENDA = 2"), 5);
    EXPECT_EQ(Valor("select PROXIMO_NUMERO from GER_NUMERADOR where REVENDA = 1"), 1);
    EXPECT_EQ(Revenda("QTD_ORCADA", 2), 4);
    EXPECT_EQ(Revenda("QTD_ORCADA", 1), 0);
    EXPECT_EQ(Status(70), "7");
}

// The same partial arrival as OficinaParcialAlocaNaOSNoRomaneioENoEstoque (10 requested, 4
// allocated, 6 arrived). It yields one POST whose JSON carries company, dealership, user 5,
// process 7 and operation 5. Its Descricao is the trace, with lines joined by CRLF, opening with a
// header and lines of 42 and 56 '=' and closing with the end marker.
TEST_F(ItemPendente, RastroPostadoUmaVezNoLogDaAplicacao)
{
    Oficina(50, 700, 10, 4, 2);
    Pendente(50, 700, 6);
    EXPECT_TRUE(Atualiza(6));

    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0].Metodo, "POST");
    EXPECT_EQ(logs[0].Caminho, "/SisLog/GravarLogAplicacaoAsync/6");
    const auto corpo = nlohmann::ordered_json::parse(logs[0].Corpo.toStdString());
    EXPECT_EQ(corpo["Empresa"], 1);
    EXPECT_EQ(corpo["Revenda"], 1);
    EXPECT_EQ(corpo["Usuario"], 5);
    EXPECT_EQ(corpo["Processo"], 7);
    EXPECT_EQ(corpo["Operacao"], 5);
    const QString rastro = QString::fromStdString(corpo["Descricao"].get<std::string>());
    EXPECT_TRUE(rastro.startsWith("INICIO AtualizaItemPendente DO ITEM: [101]\r\n" + QString(42, '=')
                                  + " \r\nCONSULTA OFI_PECA_PENDENTE: \r\n" + QString(56, '=') + "\r\nSQL: select "))
        << rastro.toStdString();
    EXPECT_TRUE(rastro.contains("QUANTIDADE PEDIDA: [6]\r\nQUANTIDADE DA NOTA: [6]\r\n"));
    EXPECT_TRUE(rastro.contains("QUANTIDADE PEDIDA É MAIOR QUE A QUANTIDADE DA NOTA ? [False]"));
    EXPECT_TRUE(rastro.contains("QUANTIDADE SOLICITADA: [10]\r\nQUANTIDADE ALOCADA: [4]\r\n"));
    EXPECT_TRUE(rastro.contains("O.S ESTÁ FECHADA? [False]\r\n"));
    EXPECT_TRUE(rastro.contains("ENTÃO É ENTRADA PARCIAL! \r\n"));
    EXPECT_TRUE(rastro.contains("É ENTRADA PARCIAL? [S]: ATUALIZA A QTD_ALOCADA DA PEC_ITEM_REVENDA \r\n"));
    EXPECT_TRUE(rastro.endsWith("FIM AtualizaItemPendente DO ITEM: [101]"));
    // Each traced statement is one line starting "SQL: "; none may keep two blanks in a row.
    int sqls = 0;
    for (const QString &linha : rastro.split("\r\n"))
        if (linha.startsWith("SQL: ")) {
            ++sqls;
            EXPECT_FALSE(linha.contains("  ")) << linha.toStdString();
        }
    // Query, requested part, OFI_PECA_SOLICITADA, OFI_PECA_OS, PEC_ITEM_REVENDA
    // (no picking-list statement: there is no OS line to find it by).
    EXPECT_EQ(sqls, 5);
}

// The quantity used is the smaller of pending and invoice: 5 vs 3 uses 3 and answers True, 3 vs 5
// uses 3, and 4 vs 4 uses 4 (both False). The closed counter makes the commitment fall by exactly
// that amount.
TEST_F(ItemPendente, RastroDizSeAQuantidadePendenteExcedeANota)
{
    struct Caso
    {
        double pendente, nota;
        const char *resposta;
        double usada;
    };
    for (const Caso &c : {Caso{5, 3, "True", 3}, Caso{3, 5, "False", 3}, Caso{4, 4, "False", 4}}) {
        SCOPED_TRACE(c.pendente);
        db.load({"delete from OFI_PECA_PENDENTE", "delete from CAC_CONTATO", "delete from PEC_PECA_BALCAO"});
        Balcao(61, "F", 9, 0);
        Pendente(61, 0, c.pendente);
        peer = std::make_unique<PeerHTTPS>(QList<TRespostaRoteiro>{Token(), Resposta(200, "")});
        aplicacao.SetAPIKovraDMS(peer->Base());
        const double antes = Revenda("QTD_COMPROMETIDA");
        EXPECT_TRUE(Atualiza(c.nota));
        EXPECT_EQ(antes - Revenda("QTD_COMPROMETIDA"), c.usada);
        const auto logs = Logs();
        ASSERT_EQ(logs.size(), 1);
        const QString rastro = QString::fromStdString(
            nlohmann::json::parse(logs[0].Corpo.toStdString())["Descricao"].get<std::string>());
        EXPECT_TRUE(rastro.contains(QStringLiteral("MAIOR QUE A QUANTIDADE DA NOTA ? [%1]").arg(QLatin1String(c.resposta))));
    }
}

// With this order text the call throws, the row stays in 5, and the peer gets no request at all,
// not even a token one.
TEST_F(ItemPendente, PedidoQueAColunaNaoAceitaFalhaNoComando)
{
    Oficina(50, 700, 6, 0, 4);
    Pendente(50, 700, 6);
    EXPECT_ANY_THROW(Atualiza(6, true, 1, QStringLiteral("9'0:0")));
    EXPECT_EQ(Status(50), "5");
    EXPECT_TRUE(peer->Pedidos().isEmpty());
}

// The API base points at a free local port with nothing listening. The arrival is still applied
// (row 7, QTD_ORCADA 4). The log folder goes to the test's temporary folder and is set back at the
// end.
TEST_F(ItemPendente, WebAPIForaDoArNaoDesfazAChegada)
{
    const QString pastaAnterior = PastaLog();
    DefinePastaLog(pasta.path());
    aplicacao.SetAPIKovraDMS(QStringLiteral("https://localhost:%1").arg(PortaLivre()));
    Oficina(50, 0, 4, 0, 4);
    Pendente(50, 0, 4);
    EXPECT_TRUE(Atualiza(4));
    EXPECT_EQ(Status(50), "7");
    EXPECT_EQ(Revenda("QTD_ORCADA"), 4);
    DefinePastaLog(pastaAnterior);
}

// ---- The arrived quantity shared out

// Requests of 2, 4 and 3 for an arrival of 5: the first two share it in
// their order (the second keeps waiting for 1), the third gets nothing.
TEST_F(ItemPendente, ChegadaRepartidaNaoPassaDoQueChegou)
{
    // Arrival 5 shared in order. Contact 50 asks 2 and gets 2 (2/2, row 7). Contact 51 asks 4 and
    // gets the remaining 3 (2/3, row stays 6). Contact 52 gets nothing (4/0, row 5) and does not
    // appear in the trace. QTD_ORCADA ends at 5, and only contact 50's 2 leave the commitment (6 →
    // 4).
    Oficina(50, 700, 2, 0, 4);
    Pendente(50, 700, 2, "5");
    Oficina(51, 701, 4, 0, 4);
    Pendente(51, 701, 4, "6");
    Oficina(52, 702, 3, 0, 4);
    Pendente(52, 702, 3, "5");

    EXPECT_TRUE(Atualiza(5));
    const auto solicitada = [this](int contato) {
        return Texto(QStringLiteral("select SITUACAO || '/' || cast(QTD_ALOCADA as integer) from OFI_PECA_SOLICITADA "
                                    "where CONTATO = %1")
                         .arg(contato));
    };
    EXPECT_EQ(solicitada(50), "2/2");
    EXPECT_EQ(solicitada(51), "2/3");
    EXPECT_EQ(solicitada(52), "4/0");
    EXPECT_EQ(Valor("select sum(QUANTIDADE) from OFI_PECA_OS where CONTATO = 50"), 2);
    EXPECT_EQ(Valor("select sum(QUANTIDADE) from OFI_PECA_OS where CONTATO = 51"), 3);
    EXPECT_EQ(Valor("select count(*) from OFI_PECA_OS where CONTATO = 52"), 0);
    EXPECT_EQ(Revenda("QTD_ORCADA"), 5);
    // Only the first request is complete: its commitment of 2 goes.
    EXPECT_EQ(Revenda("QTD_COMPROMETIDA"), 4);
    EXPECT_EQ(Status(50), "7");
    EXPECT_EQ(Status(51), "6");
    EXPECT_EQ(Status(52), "5");

    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 1);
    const QString rastro =
        QString::fromStdString(nlohmann::json::parse(logs[0].Corpo.toStdString())["Descricao"].get<std::string>());
    // After the first request the trace shows 5 − 2 = 3 left.
    EXPECT_TRUE(rastro.contains("QUANTIDADE DA NOTA: [5]\r\nQUANTIDADE RESTANTE DA NOTA: [3]\r\n"));
    EXPECT_TRUE(rastro.contains("QUANTIDADE USADA: [2]\r\n"));
    EXPECT_TRUE(rastro.contains("QUANTIDADE USADA: [3]\r\n"));
    EXPECT_FALSE(rastro.contains("CONTATO: [52]"));
}

// A request that already has all it asked for takes nothing from a later
// arrival, whatever its state: no OS line, no reservation; the next request
// gets the invoice. In 5 it is concluded, in 6 it stays.
TEST_F(ItemPendente, PedidoJaAtendidoNaoRecebeMais)
{
    // Contact 50 already has 4 of 4 with an OS line of 4, and counter contact 60 has 3 of 3
    // committed. The arrival of 2 goes entirely to contact 70: an OS line of 2 and QTD_ORCADA 4 →
    // 6. The served rows in 5 end in 7; in 6 they stay 6.
    for (const char *status : {"5", "6"}) {
        SCOPED_TRACE(status);
        // Resets QTD_ORCADA to 4 for the line already on contact 50's OS.
        db.load({"delete from OFI_PECA_PENDENTE", "delete from OFI_PECA_SOLICITADA", "delete from OFI_PECA_OS",
                 "delete from CAC_CONTATO", "delete from OFI_ATENDIMENTO", "delete from OFI_SOLICITACAO",
                 "delete from OFI_ORDEM_SERVICO", "delete from PEC_PECA_BALCAO",
                 "update PEC_ITEM_REVENDA set QTD_ORCADA = 4, QTD_NEGOCIACAO = 0"});
        Oficina(50, 700, 4, 4, 2);
        db.exec("insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, NRO_SOLICITACAO, "
                "NRO_LANCAMENTO_SOL, ITEM_ESTOQUE, QUANTIDADE) values (1, 1, 700, 1, 50, 1, 1, 101, 4)");
        Pendente(50, 700, 4, status);
        Balcao(60, "A", 3, 3);
        Pendente(60, 0, 3, status);
        Oficina(70, 701, 2, 0, 4);
        Pendente(70, 701, 2, "5");

        EXPECT_TRUE(Atualiza(2));
        EXPECT_EQ(Valor("select count(*) from OFI_PECA_OS where CONTATO = 50"), 1);
        EXPECT_EQ(Valor("select QUANTIDADE from OFI_PECA_OS where CONTATO = 50"), 4);
        EXPECT_EQ(Valor("select QTD_ALOCADA from OFI_PECA_SOLICITADA where CONTATO = 50"), 4);
        EXPECT_EQ(Valor("select QTDE_COMPROMETIDA from PEC_PECA_BALCAO"), 3);
        EXPECT_EQ(Revenda("QTD_NEGOCIACAO"), 0);
        EXPECT_EQ(Valor("select QUANTIDADE from OFI_PECA_OS where CONTATO = 70"), 2);
        EXPECT_EQ(Revenda("QTD_ORCADA"), 6);
        const QString fim = QLatin1String(status) == QLatin1String("5") ? QStringLiteral("7") : QStringLiteral("6");
        EXPECT_EQ(Status(50), fim);
        EXPECT_EQ(Status(60), fim);
        EXPECT_EQ(Status(70), "7");
    }
}

// The arrival reaches the requested part of the pending row's own request
// line: another line of the item in the same attendance, not on this order,
// keeps its state and allocation, for a normal and for a partial arrival.
TEST_F(ItemPendente, SoALinhaDaSolicitacaoDoPendenteRecebe)
{
    struct Caso
    {
        const char *nome;
        double alocada;
        int situacao;
        // The other line (state/allocated), before and after; the row's own after.
        const char *outra, *propria;
    };
    const Caso casos[] = {
        {"normal", 0, 4, "4/0", "2/2"},
        {"parcial", 1, 2, "2/1", "2/3"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.load({"delete from OFI_PECA_PENDENTE", "delete from OFI_PECA_SOLICITADA", "delete from CAC_CONTATO",
                 "delete from OFI_ATENDIMENTO", "delete from OFI_SOLICITACAO", "delete from OFI_ORDEM_SERVICO"});
        Oficina(50, 0, 4, c.alocada, c.situacao);
        // "state/allocated" is split so index 1 fills QTD_ALOCADA and index 0 fills SITUACAO.
        const QStringList outra = QString::fromLatin1(c.outra).split('/');
        db.exec(QStringLiteral("insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, "
                               "NRO_LANCAMENTO, ITEM_ESTOQUE, QUANTIDADE, QTD_ALOCADA, SITUACAO) values (1, 1, 50, 1, 2, "
                               "101, 3, %1, %2)")
                    .arg(outra[1], outra[0]));
        Pendente(50, 0, 2);

        EXPECT_TRUE(Atualiza(2));
        const auto linha = [this](int lancamento) {
            return Texto(QStringLiteral("select SITUACAO || '/' || cast(QTD_ALOCADA as integer) from "
                                        "OFI_PECA_SOLICITADA where NRO_LANCAMENTO = %1")
                             .arg(lancamento));
        };
        // The row's own line and the other line are both read by NRO_LANCAMENTO and compared with
        // the case's expected state/allocated text.
        EXPECT_EQ(linha(1), c.propria);
        EXPECT_EQ(linha(2), c.outra);
    }
}
