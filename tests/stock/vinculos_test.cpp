// The record writers and look-ups the invoice stock transaction calls: the
// links of pending workshop requests to an entry's order, the boutique stock
// document, the Cummins VOVOZO test and stamp, and the contacts and OS
// numbers behind an attendance. Session: company 1, dealership 1, user 12,
// processing date 20/03/2025.
#include "estoque_fixture.h"

#include "framework/BrevikUtilsLog.h"
#include "platform/rtl/Exceptions.h"

#include <QDateTime>
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

// Fixture over the Firebird stock fixture that fixes the session's user (12) and processing date
// (20/03/2025) and points the log folder at a fresh temporary directory, so a test can read what
// the code under test logged.
class Vinculos : public EstoqueFirebird
{
protected:
    void SetUp() override
    {
        // The base fixture runs first, so the session values and the log folder are set on top of
        // its state.
        EstoqueFirebird::SetUp();
        aplicacao.SetUsuario(12);
        aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 3, 20));
        // The previous folder is kept so TearDown can put it back; otherwise later tests would log
        // into a directory deleted along with this fixture.
        pastaLogAnterior = PastaLog();
        DefinePastaLog(pastaLog.path());
    }
    void TearDown() override
    {
        // Restored before the base TearDown, while the temporary folder still exists.
        DefinePastaLog(pastaLogAnterior);
        EstoqueFirebird::TearDown();
    }

    // A pending request of item 101 (company 1, dealership 1); with
    // `ordemCompra` its contact and item get a PEC_PECA_ORDEM_COMPRA row.
    void Pendencia(int contato, int contador, double quantidade, const char *inclusao,
                   const char *status = "3", const char *pedido = "null", bool ordemCompra = true)
    {
        // The status is quoted but the order is spliced raw, so callers pass "null" or a bare
        // number; REVENDA_PEDIDO always starts null.
        db.exec(QStringLiteral("insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, "
                               "CONTADOR, DTA_INCLUSAO, QUANTIDADE, STATUS_PROVIDENCIA, PEDIDO, "
                               "REVENDA_PEDIDO) values (1, 1, %1, 101, %2, '%3', %4, '%5', %6, null)")
                    .arg(QString::number(contato), QString::number(contador), QLatin1String(inclusao),
                         QString::number(quantidade), QLatin1String(status), QLatin1String(pedido)));
        // Without this row the request is one the linking code never picks, as the contact-30
        // request in the first test shows.
        if (ordemCompra)
            db.exec(QStringLiteral("insert into PEC_PECA_ORDEM_COMPRA (EMPRESA, REVENDA, CONTATO, "
                                   "ITEM_ESTOQUE) values (1, 1, %1, 101)")
                        .arg(contato));
    }
    // "contact/counter:order/dealership" of every request, in key order;
    // "-" for a null.
    QStringList Pedidos()
    {
        QStringList r;
        QSqlQuery q(db.database());
        q.exec(QStringLiteral("select CONTATO, CONTADOR, PEDIDO, REVENDA_PEDIDO from OFI_PECA_PENDENTE "
                              "order by CONTATO, CONTADOR"));
        while (q.next()) {
            // A null column prints as "-", so an unlinked request reads like "40/1:-/-".
            auto texto = [&q](int i) { return q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString(); };
            // A request of contact 40, counter 1, linked to order 77 on dealership 1 reads
            // "40/1:77/1".
            r << texto(0) + QLatin1Char('/') + texto(1) + QLatin1Char(':') + texto(2) + QLatin1Char('/') + texto(3);
        }
        return r;
    }
    // Each row becomes its columns joined with '|', with "-" for nulls; a query that fails marks
    // the test failed and yields an empty list.
    QStringList Linhas(const QString &sql)
    {
        QStringList r;
        QSqlQuery q(db.database());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            QStringList campos;
            for (int i = 0; i < q.record().count(); ++i)
                // CHAR columns come back padded with blanks.
                campos << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString().trimmed());
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    }
    // Reads Log.txt from the redirected folder; a missing file gives an empty string, so
    // contains() checks fail instead of erroring.
    QString Log() const
    {
        QFile f(QDir(pastaLog.path()).filePath(QStringLiteral("Log.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir pastaLog;
    QString pastaLogAnterior;
};

} // namespace

// ---- VinculaPendenciasPedido ------------------------------------------------

TEST_F(Vinculos, VinculaAsMaisAntigasAteAQuantidadeSeEsgotar)
{
    struct Caso
    {
        double quantidade;
        QStringList vinculadas;  // contacts that get order 77
    };
    // With requests of 2, 2 and 3 taken oldest first, a request is linked whole while some
    // quantity remains: 5 gives 5−2=3, 3−2=1, 1>0 so 42 is linked too; 4 leaves 0 after 41; 2.5
    // leaves −1.5 after 41; 2 stops after 40; 0 and −1 link nothing.
    const Caso casos[] = {{5, {"40", "41", "42"}}, {4, {"40", "41"}}, {2.5, {"40", "41"}},
                          {2, {"40"}}, {0, {}}, {-1, {}}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.quantidade);
        // Both tables are emptied each round, since links from the previous quantity would remain.
        db.exec(QStringLiteral("delete from OFI_PECA_PENDENTE"));
        db.exec(QStringLiteral("delete from PEC_PECA_ORDEM_COMPRA"));
        // Inserted out of order: the oldest inclusion comes first.
        Pendencia(42, 1, 3, "2025-03-03");
        Pendencia(40, 1, 2, "2025-03-01");
        Pendencia(41, 1, 2, "2025-03-02");
        // Never linkable: no order-row, an order already, a state other
        // than '3' and '6'.
        Pendencia(30, 1, 1, "2025-02-01", "3", "null", false);
        // Status 6 is linkable, but order 8 is already set, so this request is skipped.
        Pendencia(31, 1, 1, "2025-02-02", "6", "8");
        Pendencia(32, 1, 1, "2025-02-03", "0");
        Pendencia(33, 1, 1, "2025-02-04", "5");

        // The order number goes in as text and the quantity as a double.
        modulo->VinculaPendenciasPedido(101, QStringLiteral("77"), c.quantidade);

        // Contacts 30 to 33 sort before 40 to 42, so the four never-linked rows open the list;
        // linked rows get REVENDA_PEDIDO 1, the session's dealership.
        QStringList esperado = {"30/1:-/-", "31/1:8/-", "32/1:-/-", "33/1:-/-"};
        for (const char *contato : {"40", "41", "42"})
            esperado << QLatin1String(contato)
                            + (c.vinculadas.contains(QLatin1String(contato)) ? QStringLiteral("/1:77/1")
                                                                            : QStringLiteral("/1:-/-"));
        EXPECT_EQ(Pedidos(), esperado);
    }
}

TEST_F(Vinculos, VinculaSoAsAbertasDoContatoENaoTomaAsDeOutroPedido)
{
    Pendencia(40, 1, 2, "2025-03-01", "3");
    // Removes the order row from the first call, so contact 40 and item 101 end up with only the
    // one row the next call inserts.
    db.exec(QStringLiteral("delete from PEC_PECA_ORDEM_COMPRA"));
    Pendencia(40, 2, 2, "2025-03-05", "6");
    // The same contact and item, already on order 9 and arrived.
    Pendencia(40, 3, 2, "2025-02-01", "5", "9", false);
    // Puts the arrived request on dealership 2, so its expected "9/2" shows that neither field was
    // overwritten.
    db.exec(QStringLiteral("update OFI_PECA_PENDENTE set REVENDA_PEDIDO = 2 where CONTADOR = 3"));
    // Another item of the contact.
    db.exec(QStringLiteral("insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, "
                           "CONTADOR, QUANTIDADE, STATUS_PROVIDENCIA) values (1, 1, 40, 102, 4, 1, '3')"));

    // Quantity 1 is below counter 1's 2 units alone, yet counter 2 still gets order 77; counter 3
    // (status 5, order 9) and counter 4 (item 102) stay as they were.
    modulo->VinculaPendenciasPedido(101, QStringLiteral("77"), 1);

    // Both open rows at the first pass; the arrived one keeps its own order.
    EXPECT_EQ(Pedidos(), QStringList({"40/1:77/1", "40/2:77/1", "40/3:9/2", "40/4:-/-"}));
}

TEST_F(Vinculos, VinculoRecusadoPeloBancoEPuladoEAnotado)
{
    Pendencia(40, 1, 2, "2025-03-01");
    Pendencia(41, 1, 2, "2025-03-02");
    Pendencia(42, 1, 3, "2025-03-03");
    // The exception's text is what the log check looks for below.
    db.exec(QStringLiteral("create exception E_VINCULO_TESTE 'vinculo recusado pelo teste'"));
    // The trigger refuses any update of contact 40's requests, so only that link fails.
    db.exec(QStringLiteral("create trigger T_VINCULO_TESTE for OFI_PECA_PENDENTE before update as "
                           "begin if (old.CONTATO = 40) then exception E_VINCULO_TESTE; end"));

    // Inside the caller's transaction, as the stock transaction runs.
    ASSERT_TRUE(conexao->IniciaTransacao());
    // Quantity 4: contact 40 is refused but its 2 units are still deducted, leaving 2; contact 41
    // takes those 2, leaving 0, so contact 42 is never reached.
    modulo->VinculaPendenciasPedido(101, QStringLiteral("77"), 4);
    // The commit succeeding shows that the refused update did not leave the caller's transaction
    // unusable.
    ASSERT_TRUE(conexao->ComitaTransacao());

    // The refused request still counts against the quantity: 41 takes the
    // rest, 42 is not reached.
    EXPECT_EQ(Pedidos(), QStringList({"40/1:-/-", "41/1:77/1", "42/1:-/-"}));
    EXPECT_TRUE(Log().contains(QStringLiteral("VinculaPendenciasPedido: ")));
    EXPECT_TRUE(Log().contains(QStringLiteral("vinculo recusado pelo teste")));
    // The dataset the linking uses is expected closed after the call, even on the refused path.
    EXPECT_FALSE(modulo->sdsTrNF03->Active());
}

TEST_F(Vinculos, PedidoVaiEntreAspas)
{
    // A single open, linkable request, so any change to it would come from the text below.
    Pendencia(40, 1, 2, "2025-03-01");
    // Not a number: the database refuses the text, the request stays
    // unlinked and nothing else is touched.
    EXPECT_NO_THROW(modulo->VinculaPendenciasPedido(101, QStringLiteral("1' or '1'='1"), 5));
    // The request keeps a null order and dealership; the failure is only logged.
    EXPECT_EQ(Pedidos(), QStringList({"40/1:-/-"}));
    EXPECT_TRUE(Log().contains(QStringLiteral("VinculaPendenciasPedido: ")));
}

// ---- Boutique document ------------------------------------------------------

TEST_F(Vinculos, AtendimentoBoutiqueGravaCapaDoDocumentoNumerado)
{
    struct Caso
    {
        const char *acao;
        const char *entradaSaida;
        const char *observacao;
    };
    // A normal invoice ("N") writes an exit document, a cancellation ("C") an entry, each with its
    // own observation naming contact 40.
    const Caso casos[] = {{"N", "S", "VENDA DA BOUTIQUE - CONTATO: 40"},
                          {"C", "E", "CANCELAMENTO DE NOTA BOUTIQUE - CONTATO: 40"}};
    nota.Cabecalho["CONTATO"] = "40";
    nota.TipoTransacao["TIPO"] = Txt("S");
    nota.AdicionaItem(10, 101)["QUANTIDADE"] = "2";
    // The invoice's attendance is flagged CONTATO_BOUTIQUE 'S', which makes the transaction write
    // a boutique document.
    nota.Extras << QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CONTATO_BOUTIQUE) "
                                  "values (1, 1, 40, 'S')");
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.acao);
        // The boutique tables are emptied each round, so each case sees only its own header and
        // line.
        db.exec(QStringLiteral("delete from PEC_BOUTIQUE_CAPA"));
        db.exec(QStringLiteral("delete from PEC_BOUTIQUE_ITEM"));
        // The phases up to the boutique header, then the line that the row
        // of ORDEM 1 hands over (the movement's sign and the quantity).
        auto t = Transacao(QLatin1String(c.acao));
        t->Prepara();
        t->LeParametros();
        t->LeCabecalho();
        t->LeOperacaoDevolvida();
        t->LeAtendimento();
        t->CopiaVendedoresDevolucao();
        t->LeItens();
        // Writes the header and sets DocumentoBoutique, which the item line and the checks below
        // use.
        t->GravaCapaBoutique();
        // SinalMovimento is prepended to "2": the stored quantity is −2 for the sale and 2 for its
        // cancellation.
        modulo->GravaBoutiqueItem(modulo->sdsAuxMensagem, t->DocumentoBoutique, QStringLiteral("101"),
                                  t->SinalMovimento + QStringLiteral("2"), QStringLiteral("1"));
        t->Finaliza();

        const QString n = t->DocumentoBoutique;
        ASSERT_FALSE(n.isEmpty());
        // The date is the session's processing date, not the clock, and the user is the session's
        // 12; TIPO is 'A' in both cases.
        EXPECT_EQ(Linhas(QStringLiteral("select EMPRESA, REVENDA, DOCUMENTO, DATA_EMISSAO, USUARIO, TIPO, "
                                        "ENTRADA_SAIDA, OBSERVACAO from PEC_BOUTIQUE_CAPA")),
                  QStringList{QStringLiteral("1|1|") + n + QStringLiteral("|2025-03-20|12|A|")
                              + QLatin1String(c.entradaSaida) + QLatin1Char('|')
                              + QLatin1String(c.observacao)});
        // An exit stores the sale negative; its cancellation puts it back.
        const QString quantidade = QLatin1String(c.acao) == QLatin1String("N") ? QStringLiteral("-2")
                                                                                : QStringLiteral("2");
        // The cast to integer makes the quantity compare as "-2" or "2" rather than as decimal
        // text.
        EXPECT_EQ(Linhas(QStringLiteral("select EMPRESA, REVENDA, DOCUMENTO, SEQUENCIA, ITEM_ESTOQUE, "
                                        "cast(QUANTIDADE as integer) from PEC_BOUTIQUE_ITEM")),
                  QStringList{QStringLiteral("1|1|") + n + QStringLiteral("|1|101|") + quantidade});
    }
}

TEST_F(Vinculos, ObservacaoGravadaComoVeio)
{
    // A quote, "%1" and "--" in one text: a quote would end an SQL literal, "--" would start an
    // SQL comment and "%1" would be replaced by a QString::arg substitution, so an exact round
    // trip shows none of these happened.
    const QString observacao = QStringLiteral("D'Ávila: 50%1 -- ok");
    modulo->GravaBoutiqueCapa(observacao, modulo->sdsConsultaLoc, QStringLiteral("7"), QStringLiteral("S"));
    EXPECT_EQ(db.scalar(QStringLiteral("select OBSERVACAO from PEC_BOUTIQUE_CAPA where DOCUMENTO = 7")).toString(),
              observacao);
}

TEST_F(Vinculos, QuantidadesAceitasNaLinhaDaBoutique)
{
    struct Caso
    {
        const char *quantidade;
        double gravada;
    };
    // Blanks around the sign are accepted, and " - -2" gives 2, the two minus signs cancelling.
    const Caso casos[] = {{" - 2", -2}, {" + 2.5", 2.5}, {"3", 3}, {"-1.25", -1.25}, {" - -2", 2}};
    // Each case writes a new sequence, so the select reads only that case's line.
    int sequencia = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.quantidade);
        const QString seq = QString::number(++sequencia);
        modulo->GravaBoutiqueItem(modulo->sdsAuxMensagem, QStringLiteral("7"), QStringLiteral("101"),
                                  QLatin1String(c.quantidade), seq);
        EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select QUANTIDADE from PEC_BOUTIQUE_ITEM where SEQUENCIA = ")
                                   + seq)
                             .toDouble(),
                         c.gravada);
    }
}

TEST_F(Vinculos, TextoQueNaoEhNumeroNaBoutiqueNaoGravaNada)
{
    struct Caso
    {
        const char *documento;
        const char *item;
        const char *quantidade;
        const char *sequencia;
        const char *invalido;
    };
    // Each case has one bad argument: a document with SQL in it, an empty item, a fractional
    // sequence, an exponent item, trailing text, a doubled sign with no blank, a bare sign, and a
    // quantity that would close the values list; the last field is the text the error must quote.
    const Caso casos[] = {
        {"7 or 1=1", "101", "2", "1", "7 or 1=1"},
        {"7", "", "2", "1", ""},
        {"7", "101", "2", "1.5", "1.5"},
        {"7", "1E2", "2", "1", "1E2"},
        {"7", "101", "2x", "1", "2x"},
        {"7", "101", "--2", "1", "--2"},
        {"7", "101", " - ", "1", " - "},
        {"7", "101", "2) , (1", "1", "2) , (1"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.invalido);
        try {
            modulo->GravaBoutiqueItem(modulo->sdsAuxMensagem, QLatin1String(c.documento),
                                      QLatin1String(c.item), QLatin1String(c.quantidade),
                                      QLatin1String(c.sequencia));
            ADD_FAILURE() << "aceitou";
        } catch (const rtl::EConvertError &e) {
            // The conversion error's message starts with the rejected text in single quotes, so
            // the check also shows which argument was refused.
            EXPECT_TRUE(e.Message().startsWith(QLatin1Char('\'') + QLatin1String(c.invalido) + QLatin1Char('\'')))
                << e.Message().toStdString();
        }
    }
    // A non-numeric document number is refused for the header as well.
    EXPECT_THROW(modulo->GravaBoutiqueCapa(QStringLiteral("x"), modulo->sdsConsultaLoc, QStringLiteral("abc"),
                                           QStringLiteral("S")),
                 rtl::EConvertError);
    // No case got a row into either table: conversion fails before anything is written.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from PEC_BOUTIQUE_ITEM")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from PEC_BOUTIQUE_CAPA")), 0);
}

// ---- Cummins VOVOZO -----------------------------------------------------------

TEST_F(Vinculos, NotaDoProcessoVovozoPeloCabecalhoC)
{
    // The header is written once; each case only updates it.
    nota.Grava(db);
    struct Caso
    {
        const char *preparo;
        bool vovozo;
    };
    // Only PROCESSO_CUMMINS 'C' on a header of company 1, dealership 1, number 1001 makes the
    // invoice a VOVOZO one.
    const Caso casos[] = {
        {"update FAT_MOVIMENTO_CAPA set PROCESSO_CUMMINS = 'C'", true},
        {"update FAT_MOVIMENTO_CAPA set PROCESSO_CUMMINS = 'N'", false},
        {"update FAT_MOVIMENTO_CAPA set PROCESSO_CUMMINS = null", false},
        // Only company 2 has a 'C' header of that number.
        {"update FAT_MOVIMENTO_CAPA set EMPRESA = 2, PROCESSO_CUMMINS = 'C'", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.preparo);
        db.exec(QLatin1String(c.preparo));
        EXPECT_EQ(modulo->NotaProcessoVovozo(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1001")),
                  c.vovozo);
    }
    // Another number: no header.
    db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set EMPRESA = 1"));
    EXPECT_FALSE(modulo->NotaProcessoVovozo(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1002")));
    // The same header now answers true, so the false for 1002 came from the number alone.
    EXPECT_TRUE(modulo->NotaProcessoVovozo(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1001")));
    // A number with letters, with SQL appended, or empty is refused with a conversion error rather
    // than queried.
    for (const char *numero : {"12a", "1001 or 1=1", ""}) {
        SCOPED_TRACE(numero);
        EXPECT_THROW(modulo->NotaProcessoVovozo(QStringLiteral("1"), QStringLiteral("1"), QLatin1String(numero)),
                     rtl::EConvertError);
    }
}

TEST_F(Vinculos, TransacaoUsaAsTabelasDoVovozo)
{
    nota.Cabecalho["PROCESSO_CUMMINS"] = Txt("C");
    // The VOVOZO order item points back to this invoice as its exit (number 1001, series '1',
    // transaction E01, counter 1).
    nota.Extras << QStringLiteral("insert into CUM_VOVOZO_PEDIDO_ITENS (EMPRESA, REVENDA, PEDIDO, "
                                  "NUMERO_NOTA_SAIDA, SERIE_NOTA_SAIDA, TIPO_TRANSACAO_SAIDA, CONTADOR_SAIDA) "
                                  "values (1, 1, 3, 1001, '1', 'E01', 1)")
                << QStringLiteral("insert into CUM_PARAMETRO (EMPRESA, REVENDA, QTD_CONTROLE_SALDO_ITENS, "
                                  "QTD_CTRL_SALDO_ITENS_VOVOZO) values (1, 1, 0, 1)");
    nota.Grava(db);
    auto t = ComCabecalho();
    EXPECT_TRUE(t->ProcessoVovozo);
    EXPECT_TRUE(t->SaidaBackOrder);
    // The repurchase column the transaction uses is QTD_COMPROMETIDA.
    EXPECT_EQ(t->ColunaRecompra, QStringLiteral("QTD_COMPROMETIDA"));
}

TEST_F(Vinculos, AtualizaDataVovozoOrderComORelogioDaSessao)
{
    // The session runs three hours behind the database server.
    aplicacao.SetQtdHorasDifServidor(-3);
    // The rows differ only in dealership or Id, so the count below shows that exactly one row
    // matches; 'O''1' stores the Id O'1.
    db.load({QStringLiteral("insert into CUM_VOVOZO_ORDER (EMPRESA, REVENDA, ID) values (1, 1, 'X1')"),
             QStringLiteral("insert into CUM_VOVOZO_ORDER (EMPRESA, REVENDA, ID) values (1, 1, 'X2')"),
             QStringLiteral("insert into CUM_VOVOZO_ORDER (EMPRESA, REVENDA, ID) values (1, 2, 'X1')"),
             QStringLiteral("insert into CUM_VOVOZO_ORDER (EMPRESA, REVENDA, ID) values (1, 1, 'O''1')")});
    // The server's clock moved by the same −3 hours as the session, which is the time the code is
    // expected to store.
    auto relogio = [this] {
        return db.scalar(QStringLiteral("select current_timestamp from rdb$database")).toDateTime().addSecs(-3 * 3600);
    };
    // The stored time must fall between these two readings taken around the call.
    const QDateTime antes = relogio();
    modulo->AtualizaDataVovozoOrder(1, 1, QStringLiteral("X1"));
    const QDateTime depois = relogio();

    const QDateTime gravada =
        db.scalar(QStringLiteral("select DTA_ATUALIZACAO_ERP from CUM_VOVOZO_ORDER where REVENDA = 1 and ID = 'X1'"))
            .toDateTime();
    // The date comes from the processing date, 20/03/2025, not from the server clock.
    EXPECT_EQ(gravada.date(), QDate(2025, 3, 20));
    // The server's time of day (to the second), three hours back.
    if (antes.date() == depois.date()) {
        EXPECT_GE(gravada.time().msecsSinceStartOfDay() / 1000, antes.time().msecsSinceStartOfDay() / 1000);
        // One second of slack covers sub-second rounding between the server reading and the stored
        // value.
        EXPECT_LE(gravada.time().msecsSinceStartOfDay() / 1000, depois.time().msecsSinceStartOfDay() / 1000 + 1);
    }
    // Only dealership 1, Id X1 was stamped; X2 and dealership 2's X1 stay null.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from CUM_VOVOZO_ORDER where DTA_ATUALIZACAO_ERP is not null")), 1);

    // An Id with a quote is one value.
    modulo->AtualizaDataVovozoOrder(1, 1, QStringLiteral("O'1"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from CUM_VOVOZO_ORDER where DTA_ATUALIZACAO_ERP is not null")), 2);
}

// ---- Contacts and OS of an attendance ------------------------------------------

TEST_F(Vinculos, ContatosEOSDoAtendimento)
{
    struct Caso
    {
        QStringList linhas;  // OFI_ORDEM_SERVICO: EMPRESA, REVENDA, CONTATO, NRO_OS, CONTATO_NFREVISAO_HONDA
        const char *contatos;
        const char *os;
    };
    // Case 1: company 1, dealership 1 has OS 12, 10 and 10 for contact 55; the duplicate
    // collapses, giving two entries ordered by OS, and the rows of company 2 and dealership 2 are
    // ignored. Case 2: OS whose CONTATO_NFREVISAO_HONDA is 55 replace 55's own OS 10, except
    // company 2's. Case 3: nothing matches.
    const Caso casos[] = {
        {{"1, 1, 55, 12, null", "1, 1, 55, 10, null", "1, 1, 55, 10, null", "2, 1, 55, 30, null",
          "1, 2, 55, 31, null"},
         "55, 55",
         "10, 12"},
        // OS of the revision invoice's attendance take over.
        {{"1, 1, 55, 10, null", "1, 1, 60, 20, 55", "1, 1, 61, 21, 55", "2, 1, 62, 22, 55"}, "60, 61", "20, 21"},
        {{"1, 1, 56, 10, null", "2, 1, 55, 30, null"}, "", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.contatos);
        db.exec(QStringLiteral("delete from OFI_ORDEM_SERVICO"));
        for (const QString &l : c.linhas)
            db.exec(QStringLiteral("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS, "
                                   "CONTATO_NFREVISAO_HONDA) values (")
                    + l + QLatin1Char(')'));
        auto t = Transacao();
        // Pre-filled so the test shows that both outputs are overwritten, down to empty when
        // nothing is found.
        QString contatos = QStringLiteral("lixo");
        QString os = QStringLiteral("lixo");
        t->BuscaContatosOS(1, 1, 55, contatos, os);
        EXPECT_EQ(contatos, QLatin1String(c.contatos));
        EXPECT_EQ(os, QLatin1String(c.os));
        // Both auxiliary datasets used for the search are expected closed afterwards.
        EXPECT_FALSE(modulo->sdsAAux->Active());
        EXPECT_FALSE(modulo->sdsBAux->Active());
    }
}

TEST_F(Vinculos, TransacaoAchaOChassiDaOSPelosContatos)
{
    struct Caso
    {
        int contato;  // the invoice's attendance
        QStringList extras;
        const char *ficha;  // CHASSI|NRO_OS of OFI_FICHA_MOVIMENTO
    };
    // Case 55 finds chassis and OS through its own attendance; case 70 finds them through contact
    // 60, whose OS names 70 as its revision invoice's contact.
    const Caso casos[] = {
        {55,
         {"insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 1, 55, 'CH55')",
          "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS) values (1, 1, 55, 10)"},
         "CH55|10"},
        // The revision invoice's own attendance has no OS: the OS of the
        // contact pointing to it gives chassis and number.
        {70,
         {"insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO) values (1, 1, 70)",
          "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 1, 60, 'CH60')",
          "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS, CONTATO_NFREVISAO_HONDA) "
          "values (1, 1, 60, 20, 70)"},
         "CH60|20"},
    };
    nota.AdicionaItem(10);
    nota.Grava(db);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.contato);
        // All three tables are emptied so one case's attendance, OS or card row never leaks into
        // the next.
        for (const char *tabela : {"OFI_ATENDIMENTO", "OFI_ORDEM_SERVICO", "OFI_FICHA_MOVIMENTO"})
            db.exec(QStringLiteral("delete from ") + QLatin1String(tabela));
        // Points the invoice header at the case's attendance contact.
        db.exec(QStringLiteral("update FAT_MOVIMENTO_CAPA set CONTATO = ") + QString::number(c.contato));
        db.load(c.extras);
        // Zero means the whole transaction succeeded; otherwise its error message is printed.
        EXPECT_EQ(Transaciona(), 0) << modulo->sPbMensagemErro.toStdString();
        EXPECT_EQ(Linhas(QStringLiteral("select CHASSI, NRO_OS from OFI_FICHA_MOVIMENTO")),
                  QStringList{QLatin1String(c.ficha)});
    }
}

TEST_F(Vinculos, ModuloCriadoAntesDaConexaoBuscaOsContatosNaDaChamada)
{
    // As the general modules' postings are made: before the session's
    // connection module exists.
    TdmConexao *sessao = dmConexao;
    // Cleared only while the module is built, so it is created with no session connection module,
    // then restored for the call.
    dmConexao = nullptr;
    TdmPecaServer solto(nullptr);
    dmConexao = sessao;
    // The module built here does not get the fixture's integration folder, so it is set by hand.
    solto.sPbPastaIntegraPecas = pasta.path();

    // Contact 70 has no attendance or OS of its own; only contact 60's OS points to it.
    nota.Cabecalho["CONTATO"] = "70";
    nota.AdicionaItem(10);
    nota.Extras << "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 1, 60, 'CH60')"
                << "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS, CONTATO_NFREVISAO_HONDA) "
                   "values (1, 1, 60, 20, 70)";
    nota.Grava(db);
    const TArgumentosTransacaoNota a = Argumentos();
    // Every argument comes from the fixture's usual set, so only the module's construction differs
    // from the previous test.
    EXPECT_EQ(solto.TransacionaNota(a.Conexao, a.Empresa, a.Revenda, a.NumeroNotaFiscal, a.SerieNotaFiscal,
                                    a.TipoTransacao, a.Contador, a.BancoDados, a.Acao, a.DataHoraOperacao,
                                    a.cbPfMensagem, a.Origem, a.AtualizaPertenceTerceiros),
              0)
        << solto.sPbMensagemErro.toStdString();
    // The same CH60|20 as in the previous test, so the contacts were found through the connection
    // passed in the call.
    EXPECT_EQ(Linhas(QStringLiteral("select CHASSI, NRO_OS from OFI_FICHA_MOVIMENTO")), QStringList{"CH60|20"});
}
