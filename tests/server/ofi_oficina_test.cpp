// Workshop parts and dual-taxation balances of the general server module on a
// Firebird copy, with a fake parts library for the stock reservation and a
// trace of the statements sent to the engine.
#include "servidor_apoio.h"

#include "framework/BrevikUtilsLog.h"
#include "platform/companion/TaviraPecas01.h"
#include "platform/data/SqlExpr.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/FormatSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records the reservations asked of the parts library and answers as told.
class PecasReserva : public TTaviraPecas01Padrao
{
public:
    // Each call to MovimentaItemCon is kept as one TChamada with its arguments as passed, except
    // the connection: comConexao only records whether a pointer was given, not which one.
    struct TChamada
    {
        bool comConexao;
        int empresa, revenda, item;
        QString campo, opcao;
        double quantidade;
        bool usaTransacao;
    };
    // Every MovimentaItemCon call returns this value. It stays 0 unless a test sets -1 to make the
    // reservation report failure.
    double resposta = 0;
    // Calls are appended in order. Tests read its size to prove whether the module asked for a
    // reservation at all.
    QList<TChamada> chamadas;
    // Only records the arguments and answers resposta. No stock row is read or written, so tests
    // need no stock tables filled.
    double MovimentaItemCon(TSQLConnection *Conexao, int Empresa, int Revenda, int ItemEstoque,
                            const QString &Campo, const QString &Opcao, double Quantidade,
                            bool UsaTransacao) override
    {
        chamadas << TChamada{Conexao != nullptr, Empresa, Revenda, ItemEstoque, Campo, Opcao, Quantidade, UsaTransacao};
        return resposta;
    }
};

// Each test gets a Firebird copy from the base fixture, a fresh log folder, this fake parts
// library and an SQL monitor on the module's connection. Tests can then check the rows, the log
// text and the statements the engine received.
class OfiOficina : public ServidorGeralFirebird<>
{
protected:
    void SetUp() override
    {
        // The base setup runs before anything below touches conexao or the database.
        ServidorGeralFirebird<>::SetUp();
        // The previous log folder is saved so TearDown can put it back. Each test's log files land
        // in its own temporary folder, so Log sees only what this test wrote.
        pastaAnterior = PastaLog();
        DefinePastaLog(pasta.path());
        // From here on the module's stock reservations reach pecas. TearDown removes it with
        // nullptr before pecas is destroyed with the fixture.
        InstalaTaviraPecas01(&pecas);
        monitor.SetSQLConnection(conexao->SQLConnection);
        monitor.SetActive(true);
    }
    // Undoes SetUp in reverse order: monitor off and detached, library removed, log folder
    // restored, then the base teardown.
    void TearDown() override
    {
        monitor.SetActive(false);
        monitor.SetSQLConnection(nullptr);
        InstalaTaviraPecas01(nullptr);
        DefinePastaLog(pastaAnterior);
        ServidorGeralFirebird<>::TearDown();
    }

    // A log file that was never written gives empty text. That is why isEmpty checks also cover
    // "nothing logged".
    QString Log(const char *nome) const
    {
        QFile f(pasta.filePath(QLatin1String(nome)));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll());
    }
    QStringList Comandos(const char *trecho) const
    {
        // Matches are case-insensitive. The result counts the traced statements containing the
        // fragment, not the times it appears.
        return monitor.TraceList().filter(QLatin1String(trecho), Qt::CaseInsensitive);
    }
    // First column of the first row, as text. A count or a concatenated row is compared this way.
    QString Linha(const QString &sql) { return db.scalar(sql).toString(); }

    // A requested part of contact 10, request 3, launch 2.
    void PecaSolicitada(const char *kit, const char *quantidade, const char *tipoDesconto, const char *indtot)
    {
        // The attendance supplies salesperson 15 and the request supplies service type O. The
        // first test expects both copied into OFI_PECA_OS. kit, tipoDesconto and indtot are pasted
        // as SQL literals, so callers pass quoted text or null.
        db.exec(QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, VENDEDOR) values (1, 1, 10, 15)"));
        db.exec(QStringLiteral("insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO) "
                               "values (1, 1, 10, 3, 'O')"));
        db.exec(QStringLiteral("insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, "
                               "NRO_LANCAMENTO, KIT, ITEM_ESTOQUE, QUANTIDADE, VAL_DESCONTO, PER_DESCONTO, "
                               "VAL_UNITARIO, TIPO_DESCONTO, INDTOT) values (1, 1, 10, 3, 2, %1, 55, %2, 2.25, "
                               "5.5, 40.1, %3, %4)")
                    .arg(QLatin1String(kit), QLatin1String(quantidade), QLatin1String(tipoDesconto),
                         QLatin1String(indtot)));
    }

    // An entry-invoice item with its balance.
    void SaldoEntrada(int nota, const char *serie, int ordem, int item, const char *saldo)
    {
        // Quotes in the series are doubled, so "U'" is stored as the literal 'U'''. Transaction
        // E21 and counter 1 are fixed and match VinculoOS, so a link finds its balance row.
        db.exec(QStringLiteral("insert into PEC_PECA_DUAS_TRIBUTACOES (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                               "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ITEM_ESTOQUE, ORDEM_ITEM_NF, "
                               "QTDE_SALDO) values (1, 1, %1, '%2', 'E21', 1, %3, %4, %5)")
                    .arg(nota)
                    .arg(QString::fromLatin1(serie).replace(QLatin1String("'"), QLatin1String("''")))
                    .arg(item)
                    .arg(ordem)
                    .arg(QLatin1String(saldo)));
    }
    // Looks rows up by invoice number and item order only; each test keeps those pairs unique.
    double Saldo(int nota, int ordem)
    {
        return db.scalar(QStringLiteral("select QTDE_SALDO from PEC_PECA_DUAS_TRIBUTACOES where NUMERO_NOTA_FISCAL = %1 "
                                        "and ORDEM_ITEM_NF = %2")
                             .arg(nota)
                             .arg(ordem))
            .toDouble();
    }
    // OS 500 part of contact 10, request 3, with its launch and quantities.
    void PecaOS(int lancamento, int item, const char *quantidade, const char *devolvida)
    {
        // The OS number is always 500. The quantity not yet returned (QUANTIDADE - QTD_DEVOLVIDA)
        // is what a deletion gives back.
        db.exec(QStringLiteral("insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, "
                               "NRO_SOLICITACAO, ITEM_ESTOQUE, QUANTIDADE, QTD_DEVOLVIDA) values (1, 1, 500, %1, "
                               "10, 3, %2, %3, %4)")
                    .arg(lancamento)
                    .arg(item)
                    .arg(QLatin1String(quantidade), QLatin1String(devolvida)));
    }
    void VinculoOS(int lancamento, int nota, const char *serie, int ordem)
    {
        // The link points at the entry item by company 1, dealership 1, E21 and counter 1, the
        // same key SaldoEntrada writes.
        db.exec(QStringLiteral("insert into OFI_PECA_OS_MAISTRIB (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, "
                               "NRO_SOLICITACAO, EMPRESA_NOTA_FISCAL_E, REVENDA_NOTA_FISCAL_E, NUMERO_NOTA_FISCAL_E, "
                               "SERIE_NOTA_FISCAL_E, TIPO_TRANSACAO_E, CONTADOR_E, ORDEM_ITEM_NF_E) values "
                               "(1, 1, 500, %1, 10, 3, 1, 1, %2, '%3', 'E21', 1, %4)")
                    .arg(lancamento)
                    .arg(nota)
                    .arg(QString::fromLatin1(serie).replace(QLatin1String("'"), QLatin1String("''")))
                    .arg(ordem));
    }
    // Balances above 1000 are refused from here on: the way to make a
    // balance update fail.
    void LimitaSaldo()
    {
        // With a balance of 999, any addition above 1 is refused; for example, 999 + 2 = 1001
        // fails the check.
        db.exec(QStringLiteral("alter table PEC_PECA_DUAS_TRIBUTACOES add constraint CK_SALDO_TESTE "
                               "check (QTDE_SALDO <= 1000)"));
    }
    int Vinculos()
    {
        // Counts links of every launch, so a deletion that leaves other launches' links can be
        // told apart.
        return db.scalar(QStringLiteral("select count(*) from OFI_PECA_OS_MAISTRIB")).toInt();
    }

    // Removed with its files when the fixture is destroyed.
    QTemporaryDir pasta;
    QString pastaAnterior;
    PecasReserva pecas;
    TSQLMonitor monitor;
};

TEST_F(OfiOficina, PendingPartGoesIntoTheOSAndIsReserved)
{
    // Kit 0, quantity 1.5, discount type '''' (a single quote character) and INDTOT null.
    PecaSolicitada("0", "1.5", "''''", "null");  // discount type: a lone quote
    db.exec(QStringLiteral("insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO) "
                           "values (1, 1, '500', 'OFI_PECA_OS', 7)"));

    // The attendance, request and launch match the row inserted above, so the part is written.
    EXPECT_TRUE(servidor->GravaPecaPendenteOS(1, 1, 10, 3, 2, 500, nullptr));
    const QString lancamento = Linha(QStringLiteral("select max(NRO_LANCAMENTO) from OFI_PECA_OS"));
    // The numerator moves one past the launch taken; a launch of 7 would leave 8.
    EXPECT_EQ(Linha(QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR")).toInt(), lancamento.toInt() + 1);
    // Kit 0 is stored as null (shown as -1 by coalesce) and null INDTOT is stored as 1. Launch
    // type and attendance type are 1, the state is A and the lone quote is kept. Salesperson and
    // service type come from the attendance and the request.
    EXPECT_EQ(Linha(QStringLiteral(
                  "select EMPRESA || '|' || REVENDA || '|' || NRO_OS || '|' || CONTATO || '|' || NRO_SOLICITACAO "
                  "|| '|' || NRO_LANCAMENTO_SOL || '|' || coalesce(KIT, -1) || '|' || ITEM_ESTOQUE || '|' || VENDEDOR "
                  "|| '|' || TIPO_SERVICO || '|' || QUANTIDADE || '|' || VAL_DESCONTO || '|' || PER_DESCONTO || '|' "
                  "|| VAL_UNITARIO || '|' || TIPO_LANCAMENTO || '|' || TIPO_ATENDIMENTO || '|' || SITUACAO || '|' "
                  "|| TIPO_DESCONTO || '|' || INDTOT from OFI_PECA_OS")),
              QStringLiteral("1|1|500|10|3|2|-1|55|15|O|1.5000|2.25|5.5000|40.10|1|1|A|'|1"));
    // Numbers with a point, the kit as the literal Null.
    const QStringList insercoes = Comandos("insert into OFI_PECA_OS");
    ASSERT_EQ(insercoes.size(), 1);
    // The session uses a decimal comma, yet the statement carries 1.5 and 40.1 with a point. The
    // lone quote is written doubled inside its literal.
    EXPECT_TRUE(insercoes[0].contains(QStringLiteral("55, 15, 'O', 1.5, 2.25, 5.5, 40.1, 1, '1', 'A', '''', 1)")))
        << insercoes[0].toStdString();
    // A kit of 0 is sent as Null, not as 0.
    EXPECT_TRUE(insercoes[0].contains(QStringLiteral(", 2, Null, 55,"))) << insercoes[0].toStdString();

    // Exactly one reservation: field ORCADA and option OFICINA for item 55, quantity 1.5, through
    // a connection, with the transaction flag set.
    ASSERT_EQ(pecas.chamadas.size(), 1);
    const auto &c = pecas.chamadas[0];
    EXPECT_TRUE(c.comConexao);
    EXPECT_EQ(c.empresa, 1);
    EXPECT_EQ(c.revenda, 1);
    EXPECT_EQ(c.item, 55);
    EXPECT_EQ(c.campo, QStringLiteral("ORCADA"));
    EXPECT_EQ(c.opcao, QStringLiteral("OFICINA"));
    EXPECT_DOUBLE_EQ(c.quantidade, 1.5);
    EXPECT_TRUE(c.usaTransacao);
    // The session keeps its decimal comma.
    EXPECT_EQ(rtl::DefaultFormatSettings().DecimalSeparator, QLatin1Char(','));

    // A kit of its own and INDTOT 0 go as they are; a reservation that
    // answers -1 fails the operation (the caller rolls back).
    db.exec(QStringLiteral("update OFI_PECA_SOLICITADA set KIT = 4, INDTOT = 0"));
    // The library now answers -1. The OS row is still inserted, as the next query shows, and only
    // the result reports the failure.
    pecas.resposta = -1;
    EXPECT_FALSE(servidor->GravaPecaPendenteOS(1, 1, 10, 3, 2, 500, nullptr));
    // The second row is the one whose launch differs from the first; it keeps kit 4 and INDTOT 0
    // unchanged.
    EXPECT_EQ(Linha(QStringLiteral("select KIT || '|' || INDTOT from OFI_PECA_OS where NRO_LANCAMENTO <> %1").arg(lancamento)),
              QStringLiteral("4|0"));
    // The failing call still asked for one more reservation.
    EXPECT_EQ(pecas.chamadas.size(), 2);
}

TEST_F(OfiOficina, PendingPartNotFoundOrFailing)
{
    // Discount type V and INDTOT 1 as stored values.
    PecaSolicitada("0", "1", "'V'", "1");
    // Another launch, another request, another contact: no request row.
    EXPECT_FALSE(servidor->GravaPecaPendenteOS(1, 1, 10, 3, 9, 500, nullptr));
    EXPECT_FALSE(servidor->GravaPecaPendenteOS(1, 1, 10, 4, 2, 500, nullptr));
    EXPECT_FALSE(servidor->GravaPecaPendenteOS(1, 1, 11, 3, 2, 500, nullptr));
    // A missed request writes nothing and reserves nothing.
    EXPECT_EQ(Linha(QStringLiteral("select count(*) from OFI_PECA_OS")).toInt(), 0);
    EXPECT_TRUE(pecas.chamadas.isEmpty());

    // A launch number already taken: the failure reaches the caller, nothing
    // is reserved, and the session's separator is untouched.
    PecaOS(1, 55, "1", "0");
    // The numerator hands out launch 1, which PecaOS has just taken, so the insert collides on the
    // key.
    db.exec(QStringLiteral("insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO) "
                           "values (1, 1, '500', 'OFI_PECA_OS', 1)"));
    // The engine error is not caught. Since no reservation follows, the insert happens before the
    // library is asked.
    EXPECT_ANY_THROW(servidor->GravaPecaPendenteOS(1, 1, 10, 3, 2, 500, nullptr));
    EXPECT_TRUE(pecas.chamadas.isEmpty());
    // The decimal comma is back even when the call leaves by an exception.
    EXPECT_EQ(rtl::DefaultFormatSettings().DecimalSeparator, QLatin1Char(','));
}

TEST_F(OfiOficina, WithoutDualTaxationNothingChanges)
{
    SaldoEntrada(900, "1", 1, 55, "3");
    PecaOS(1, 55, "4", "1");
    VinculoOS(1, 900, "1", 1);
    // Both OS calls answer true while doing nothing with balances or links.
    EXPECT_TRUE(servidor->DevolveItemOS(1, 1, 10, 3, 1, 2));
    EXPECT_TRUE(servidor->ExclusaoItemOS(1, 1, 10, 3, 1));
    // Arguments: company, dealership, invoice, series, transaction, counter, item, item order,
    // quantity.
    servidor->SomaQuantidadePecPecaDuasTributacoes(1, 1, 900, QStringLiteral("1"), QStringLiteral("E21"), 1, 55, 1, 2);
    EXPECT_DOUBLE_EQ(Saldo(900, 1), 3);
    EXPECT_EQ(Vinculos(), 1);
    // No statement naming the balance table reached the engine, and the dual-taxation log was
    // never created.
    EXPECT_TRUE(Comandos("PEC_PECA_DUAS_TRIBUTACOES").isEmpty());
    EXPECT_TRUE(Log("LogProcessoBitributacao.txt").isEmpty());
}

TEST_F(OfiOficina, ReturnedPartGoesBackToTheFirstLinkedBalance)
{
    // Switches the dual-taxation flag on for the calls below.
    aplicacao.SetBitributacao(true);
    SaldoEntrada(900, "1", 1, 55, "3");
    SaldoEntrada(901, "1", 1, 55, "7");
    PecaOS(1, 55, "4", "1");
    VinculoOS(1, 900, "1", 1);
    VinculoOS(1, 901, "1", 1);
    // Returning 2 units of launch 1 adds them to invoice 900 only: 3 + 2 = 5. Invoice 901 keeps 7
    // and both links remain.
    EXPECT_TRUE(servidor->DevolveItemOS(1, 1, 10, 3, 1, 2));
    EXPECT_DOUBLE_EQ(Saldo(900, 1), 5);
    EXPECT_DOUBLE_EQ(Saldo(901, 1), 7);
    EXPECT_EQ(Vinculos(), 2);
    // A part without links changes nothing.
    EXPECT_TRUE(servidor->DevolveItemOS(1, 1, 10, 3, 2, 2));
    EXPECT_DOUBLE_EQ(Saldo(900, 1), 5);
}

TEST_F(OfiOficina, DeletedPartGivesEachLinkedItemItsQuantityBack)
{
    aplicacao.SetBitributacao(true);
    SaldoEntrada(900, "1", 1, 55, "3");
    SaldoEntrada(901, "U'", 2, 55, "10");  // a series with a quote
    SaldoEntrada(902, "1", 1, 66, "1");
    // 4 ordered minus 1 returned leaves 3 to give back to each linked item.
    PecaOS(1, 55, "4", "1");  // 3 not returned
    PecaOS(2, 66, "2", "0");
    VinculoOS(1, 900, "1", 1);
    VinculoOS(1, 901, "U'", 2);
    VinculoOS(2, 902, "1", 1);

    // Invoice 900 goes 3 → 6 and invoice 901 (series with a quote) goes 10 → 13. Only launch 1's
    // links are deleted.
    EXPECT_TRUE(servidor->ExclusaoItemOS(1, 1, 10, 3, 1));
    EXPECT_DOUBLE_EQ(Saldo(900, 1), 6);
    EXPECT_DOUBLE_EQ(Saldo(901, 2), 13);
    EXPECT_DOUBLE_EQ(Saldo(902, 1), 1);  // the other part keeps its link and balance
    EXPECT_EQ(Vinculos(), 1);
    EXPECT_EQ(Linha(QStringLiteral("select NRO_LANCAMENTO from OFI_PECA_OS_MAISTRIB")).toInt(), 2);

    // Launch 0: every part of the request.
    EXPECT_TRUE(servidor->ExclusaoItemOS(1, 1, 10, 3, 0));
    EXPECT_DOUBLE_EQ(Saldo(902, 1), 3);
    EXPECT_EQ(Vinculos(), 0);
}

TEST_F(OfiOficina, BalanceUpdateWritesTwoDecimalsWithAPointAndIsTraced)
{
    // The check limits the balance to 1000, which still allows the additions made before the last
    // step.
    LimitaSaldo();
    aplicacao.SetBitributacao(true);
    SaldoEntrada(900, "U'", 1, 55, "3");
    servidor->SomaQuantidadePecPecaDuasTributacoes(1, 1, 900, QStringLiteral("U'"), QStringLiteral("E21"), 1, 55, 1,
                                                   rtl::StrToFloat(QStringLiteral("1,5")));
    EXPECT_DOUBLE_EQ(Saldo(900, 1), 4.5);
    servidor->SubtraiQuantidadePecPecaDuasTributacoes(1, 1, 900, QStringLiteral("U'"), QStringLiteral("E21"), 1, 55,
                                                      1, 0.25);
    EXPECT_DOUBLE_EQ(Saldo(900, 1), 4.25);

    const QString soma = QStringLiteral(
        "update PEC_PECA_DUAS_TRIBUTACOES set QTDE_SALDO = QTDE_SALDO + 1.50 where EMPRESA = 1 and REVENDA = 1 and "
        "NUMERO_NOTA_FISCAL = 900 and SERIE_NOTA_FISCAL = 'U''' and TIPO_TRANSACAO = 'E21' and CONTADOR = 1 and "
        "ITEM_ESTOQUE = 55 and ORDEM_ITEM_NF = 1");
    const QString log = Log("LogProcessoBitributacao.txt");
    // Each update is logged with the method name and two spaces before the statement text.
    EXPECT_TRUE(log.contains(QStringLiteral(" : SQL TdmGeralServer.SomaQuantidadePecPecaDuasTributacoes  ") + soma))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(" : SQL TdmGeralServer.SubtraiQuantidadePecPecaDuasTributacoes  update "
                                            "PEC_PECA_DUAS_TRIBUTACOES set QTDE_SALDO = QTDE_SALDO - 0.25 where")))
        << log.toStdString();
    // The monitor shows the statement was sent to the engine exactly once.
    EXPECT_EQ(Comandos("QTDE_SALDO + 1.50").size(), 1);
    EXPECT_EQ(rtl::DefaultFormatSettings().DecimalSeparator, QLatin1Char(','));

    // A failing update reaches the caller.
    db.exec(QStringLiteral("update PEC_PECA_DUAS_TRIBUTACOES set QTDE_SALDO = 999"));
    // 999 + 2 breaks the check, and the engine error propagates unlike in the boolean methods.
    EXPECT_ANY_THROW(servidor->SomaQuantidadePecPecaDuasTributacoes(1, 1, 900, QStringLiteral("U'"),
                                                                    QStringLiteral("E21"), 1, 55, 1, 2));
}

TEST_F(OfiOficina, QuotePartMovesWholeAllocatedUnits)
{
    LimitaSaldo();
    // 2.5 units are allocated, and the balance moves by 2, whole units only.
    db.exec(QStringLiteral("insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
                           "ITEM_ESTOQUE, QTD_ALOCADA) values (1, 1, 10, 3, 2, 55, 2.5)"));
    // The link names item order 4, the same order SaldoEntrada writes below.
    db.exec(QStringLiteral("insert into OFI_ORCAMENTO_MAISTRIB (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO, NRO_SOLICITACAO, "
                           "NRO_LANCAMENTO, ITEM_ESTOQUE, EMPRESA_NOTA_FISCAL_E, REVENDA_NOTA_FISCAL_E, "
                           "NUMERO_NOTA_FISCAL_E, SERIE_NOTA_FISCAL_E, TIPO_TRANSACAO_E, CONTADOR_E, ORDEM_ITEM_NF_E) "
                           "values (1, 1, 10, 77, 3, 2, 55, 1, 1, 900, '1', 'E21', 1, 4)"));
    SaldoEntrada(900, "1", 4, 55, "10");

    // Without dual taxation the operation answers and changes nothing.
    EXPECT_TRUE(servidor->Orcamento_OperacoesNaPecPecaDuasTrib(1, 1, 10, 77, 3, 2, 55, QStringLiteral("S")));
    EXPECT_DOUBLE_EQ(Saldo(900, 4), 10);

    aplicacao.SetBitributacao(true);
    // With the flag on, option S takes 2 from the balance (10 → 8) and N puts them back (8 → 10).
    EXPECT_TRUE(servidor->Orcamento_OperacoesNaPecPecaDuasTrib(1, 1, 10, 77, 3, 2, 55, QStringLiteral("S")));
    EXPECT_DOUBLE_EQ(Saldo(900, 4), 8);
    EXPECT_TRUE(servidor->Orcamento_OperacoesNaPecPecaDuasTrib(1, 1, 10, 77, 3, 2, 55, QStringLiteral("N")));
    EXPECT_DOUBLE_EQ(Saldo(900, 4), 10);
    // Another quote: no link, nothing moves.
    EXPECT_TRUE(servidor->Orcamento_OperacoesNaPecPecaDuasTrib(1, 1, 10, 78, 3, 2, 55, QStringLiteral("S")));
    EXPECT_DOUBLE_EQ(Saldo(900, 4), 10);

    // A failing update answers False and is logged.
    db.exec(QStringLiteral("update PEC_PECA_DUAS_TRIBUTACOES set QTDE_SALDO = 999"));
    // The empty option adds, as N did: 999 + 2 is refused. The error is caught, the call answers
    // false and the log gets a line.
    EXPECT_FALSE(servidor->Orcamento_OperacoesNaPecPecaDuasTrib(1, 1, 10, 77, 3, 2, 55, QStringLiteral("")));
    EXPECT_TRUE(Log("LogProcessoBitributacao.txt").contains(QStringLiteral("Erro na Adicao ou Subtra")));
}

TEST_F(OfiOficina, BalanceFailuresOfOSPartsAnswerFalse)
{
    LimitaSaldo();
    aplicacao.SetBitributacao(true);
    // At 999, any returned or deleted quantity of 2 or more breaks the limit.
    SaldoEntrada(900, "1", 1, 55, "999");
    PecaOS(1, 55, "4", "1");
    VinculoOS(1, 900, "1", 1);
    // Returning 2 gives 1001 and deleting adds 3 back, giving 1002. Both answer false.
    EXPECT_FALSE(servidor->DevolveItemOS(1, 1, 10, 3, 1, 2));
    EXPECT_FALSE(servidor->ExclusaoItemOS(1, 1, 10, 3, 1));
    // The failed deletion leaves its link in place.
    EXPECT_EQ(Vinculos(), 1);
    EXPECT_TRUE(Log("Log.txt").contains(QStringLiteral("DevolveItemOS: ")));
}

TEST_F(OfiOficina, OpenAttendancesWithoutOS)
{
    // Fixes the processing date to 15/06/2025, the reference for the validity dates below.
    aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 6, 15));
    const auto atendimento = [this](int contato, const char *origem, int situacao, int vendedor, int cliente,
                                    const char *validade) {
        db.exec(QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, VENDEDOR, "
                               "CLIENTE_EMISSAO_NF, DTA_VALIDADE) values (1, 1, %1, '%2', %3, %4, %5, '%6')")
                    .arg(contato)
                    .arg(QLatin1String(origem))
                    .arg(situacao)
                    .arg(vendedor)
                    .arg(cliente)
                    .arg(QLatin1String(validade)));
    };
    // Situation 1 with validity late on the day before still counts as open.
    atendimento(12, "O", 1, 15, 300, "2025-06-14 23:00:00");
    atendimento(10, "O", 0, 15, 200, "2025-06-01 10:00:00");
    atendimento(11, "O", 0, 15, 200, "2025-06-01 10:00:00");  // has an OS
    // Validity exactly at midnight of the processing date is left out, so only dates strictly
    // before it count.
    atendimento(13, "O", 0, 15, 200, "2025-06-15 00:00:00");  // not before the processing date
    atendimento(14, "O", 0, 16, 200, "2025-06-01 10:00:00");  // another salesperson
    atendimento(15, "O", 2, 15, 200, "2025-06-01 10:00:00");  // closed
    atendimento(16, "B", 0, 15, 200, "2025-06-01 10:00:00");  // another origin
    db.exec(QStringLiteral("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS) values (1, 1, 11, 500)"));

    QString contatos;
    // Client 0 filters by no client. Matching contacts come back ascending, joined by ", ".
    EXPECT_TRUE(servidor->PossuiAtendimentoAberto(1, 1, 15, QStringLiteral("O"), contatos, 0));
    EXPECT_EQ(contatos, QStringLiteral("10, 12"));
    contatos.clear();
    EXPECT_TRUE(servidor->PossuiAtendimentoAberto(1, 1, 15, QStringLiteral("O"), contatos, 200));
    EXPECT_EQ(contatos, QStringLiteral("10"));
    contatos.clear();
    // No match answers false and leaves the text empty.
    EXPECT_FALSE(servidor->PossuiAtendimentoAberto(1, 1, 15, QStringLiteral("O"), contatos, 999));
    EXPECT_EQ(contatos, QString());
    // The origin is a text value, whatever it holds.
    EXPECT_FALSE(servidor->PossuiAtendimentoAberto(1, 1, 15, QStringLiteral("O' or '1'='1"), contatos, 0));
    // Dealership 2 has no attendance.
    EXPECT_FALSE(servidor->PossuiAtendimentoAberto(1, 2, 15, QStringLiteral("O"), contatos, 0));
}

TEST_F(OfiOficina, ScaniaClosingByRequest)
{
    const struct
    {
        const char *marca;
        const char *parametro;  // null: no row
        bool esperado;
    } casos[] = {
        {"SCA", "S", true}, {"SCA", "N", false}, {"SCA", nullptr, false}, {"FORD", "S", false}, {"", "S", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.marca);
        // The table is emptied each round, so only this case's rows exist.
        db.exec(QStringLiteral("delete from OFI_PARAMETRO"));
        if (c.parametro)
            db.exec(QStringLiteral("insert into OFI_PARAMETRO (EMPRESA, REVENDA, ENCERRAR_OS_POR_SOLICITACAO) "
                                   "values (1, 1, '%1')")
                        .arg(QLatin1String(c.parametro)));
        db.exec(QStringLiteral("insert into OFI_PARAMETRO (EMPRESA, REVENDA, ENCERRAR_OS_POR_SOLICITACAO) "
                               "values (1, 2, 'S')"));
        aplicacao.SetMarca(QLatin1String(c.marca));
        EXPECT_EQ(servidor->EncerrarOSPorSolicitacaoScania(), c.esperado);
    }
}

TEST_F(OfiOficina, VehicleWithOpenInternalOS)
{
    // V21 blocks transactions while an internal OS is open. V22's null is read as N.
    db.exec(QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, BLOQUEAR_TRAN_OS_INT_ABERTA) values ('V21', 'S')"));
    db.exec(QStringLiteral("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, BLOQUEAR_TRAN_OS_INT_ABERTA) values ('V22', null)"));
    const auto os = [this](int empresa, int revenda, int contato, int nro, const char *chassi, const char *situacao,
                           const char *interno) {
        db.exec(QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) values (%1, %2, %3, '%4')")
                    .arg(empresa)
                    .arg(revenda)
                    .arg(contato)
                    .arg(QLatin1String(chassi)));
        db.exec(QStringLiteral("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, CONTATO, NRO_OS, SITUACAO_OS, "
                               "SERVICO_INTERNO) values (%1, %2, %3, %4, '%5', '%6')")
                    .arg(empresa)
                    .arg(revenda)
                    .arg(contato)
                    .arg(nro)
                    .arg(QLatin1String(situacao), QLatin1String(interno)));
    };
    os(1, 1, 10, 500, "9BW123", "0", "1");
    // Situation 1 and service code 8 still count as open and internal, even in another company and
    // dealership.
    os(2, 3, 11, 77, "9BW123", "1", "8");  // another company counts too
    os(1, 1, 12, 501, "9BW123", "2", "1");  // closed
    os(1, 1, 13, 502, "9BW123", "0", "0");  // not internal
    os(1, 1, 14, 503, "9XX999", "0", "1");  // another vehicle

    QString msg = QStringLiteral("antes");
    // Each OS found adds one line "emp.rev | OS" after the header, and the previous message is
    // replaced.
    EXPECT_TRUE(servidor->VeiculoPossuiOSInternaAberta(QStringLiteral("V21"), QStringLiteral("9BW123"), msg));
    EXPECT_EQ(msg, QStringLiteral("\r\rEmp.Rev. | O.S.\r1.1 | 500\r2.3 | 77"));

    msg = QStringLiteral("antes");
    // With no OS, false clears the message.
    EXPECT_FALSE(servidor->VeiculoPossuiOSInternaAberta(QStringLiteral("V21"), QStringLiteral("9ZZ000"), msg));
    EXPECT_EQ(msg, QString());

    // Without the block (null reads as "N"), or an unknown type: no OS is read.
    monitor.TraceList().clear();
    // A type without the block, an unknown type and a type holding quotes each cost one type
    // lookup and no OS query.
    for (const char *tipo : {"V22", "X99", "V21' or '1'='1"}) {
        msg = QStringLiteral("antes");
        EXPECT_FALSE(servidor->VeiculoPossuiOSInternaAberta(QLatin1String(tipo), QStringLiteral("9BW123"), msg));
        EXPECT_EQ(msg, QString());
    }
    EXPECT_TRUE(Comandos("OFI_ORDEM_SERVICO").isEmpty());
    EXPECT_EQ(Comandos("FAT_TIPO_TRANSACAO").size(), 3);

    // Blank arguments: nothing is read at all.
    for (const auto &[tipo, chassi] : {std::pair{"", "9BW123"}, std::pair{"V21", "  "}}) {
        msg = QStringLiteral("antes");
        EXPECT_FALSE(servidor->VeiculoPossuiOSInternaAberta(QLatin1String(tipo), QLatin1String(chassi), msg));
        EXPECT_EQ(msg, QString());
    }
    EXPECT_EQ(Comandos("FAT_TIPO_TRANSACAO").size(), 3);
}

} // namespace
