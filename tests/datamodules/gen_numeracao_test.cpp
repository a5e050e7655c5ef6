// Document numbers and invoice forms of the general modules: the invoice
// counters of GER_NUMERADOR, the counters of TaviraGeral01 (default and fake),
// the dealership's form and series, and the electronic-invoice folders.
#include "gen_fixture.h"

#include "datamodules/udmGeralCallback.h"
#include "platform/companion/Numerador.h"
#include "platform/companion/TaviraGeral01.h"
#include "platform/data/SqlExpr.h"
#include "server/NumeroNota.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QUuid>

#include <thread>

namespace {

// A callback that records every text and answers true.
struct CallbackGravador : TDBXCallback
{
    // Every text handed to Execute, in call order, for the test to compare one by one.
    QStringList textos;
    TJSONValue Execute(const TJSONValue &Arg) override
    {
        textos << TextoValorJSON(Arg);
        return true;
    }
};

// Records the numbering calls, then draws as the default does.
struct GeralGravador : TTaviraGeral01Padrao
{
    // One call's arguments. The callback road leaves conexao null and the transaction road leaves
    // callback null.
    struct Chamada
    {
        TSQLConnection *conexao = nullptr;
        int empresa = 0, revenda = 0;
        QString tabela, campo;
        TDBXCallback *callback = nullptr;
        int incremento = 0;
        QString banco;
        // sessao starts at -1, so a recorded 0 shows that the wrapper really passed 0.
        int versao = 0, sessao = -1;
    };
    std::vector<Chamada> chamadas;
    // The fixed answers 77 and 78 tell which of the two roads a wrapper reached.
    int BuscaProximoNumero(int E, int R, const QString &T, const QString &C, TDBXCallback *cb,
                           int I, const QString &B, int V, int S) override
    {
        chamadas.push_back({nullptr, E, R, T, C, cb, I, B, V, S});
        return 77;
    }
    int BuscaProximoNumeroTran(TSQLConnection *Con, int E, int R, const QString &T,
                               const QString &C, int I, const QString &B, int V, int S) override
    {
        chamadas.push_back({Con, E, R, T, C, nullptr, I, B, V, S});
        return 78;
    }
};

// Installs the fake for the scope and installs nullptr again on destruction, also when an ASSERT
// ends the test early.
struct FakeInstalado
{
    explicit FakeInstalado(ITaviraGeral01 *f) { InstalaTaviraGeral01(f); }
    ~FakeInstalado() { InstalaTaviraGeral01(nullptr); }
};

class Numeracao : public GenInicio
{
protected:
    void SetUp() override
    {
        GenInicio::SetUp();
        ASSERT_TRUE(Inicia());
    }
    // A missing counter row gives a null value, and a null QVariant converts to 0, which the tests
    // read as "not created yet".
    qint64 Proximo(const QString &contador)
    {
        return db.scalar(QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where "
                                        "NUMERADOR = '%1'")
                             .arg(contador))
            .toLongLong();
    }
};

} // namespace

// ---- invoice counters -------------------------------------------------------------

TEST_F(Numeracao, NumeroNFPrimeiroInsereEDepoisAvanca)
{
    // The first draw finds no row for NUMERO_NOTA_12, inserts one holding 2 and hands out 1.
    EXPECT_EQ(geral->BuscaNumeroNF(12, QStringLiteral("N")), 1);
    EXPECT_EQ(db.scalar(QStringLiteral(
                            "select EMPRESA || '|' || REVENDA || '|' || NUMERADOR || '|' || TABELA "
                            "|| '|' || PROXIMO_NUMERO from GER_NUMERADOR"))
                  .toString(),
              QStringLiteral("1|1|NUMERO_NOTA_12|FAT_MOVIMENTO_CAPA|2"));
    // Each later draw hands out the stored value and stores one more: 2, then 3, leaving 4.
    EXPECT_EQ(geral->BuscaNumeroNF(12, QStringLiteral("N")), 2);
    EXPECT_EQ(geral->BuscaNumeroNF(12, QStringLiteral("N")), 3);
    EXPECT_EQ(Proximo(QStringLiteral("NUMERO_NOTA_12")), 4);
}

TEST_F(Numeracao, NumeroNFEscolheOContadorPeloScan)
{
    // Only exactly "S" picks the SCAN counter. Lower case, empty, "SS" and "N" all use
    // NUMERO_NOTA_12.
    struct Caso { const char *scan; const char *contador; };
    const Caso casos[] = {
        {"S", "NUMERO_NOTA_SCAN_12"}, {"s", "NUMERO_NOTA_12"}, {"", "NUMERO_NOTA_12"},
        {"SS", "NUMERO_NOTA_12"},     {"N", "NUMERO_NOTA_12"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.scan);
        const qint64 antes = Proximo(QString::fromLatin1(c.contador));
        const int n = geral->BuscaNumeroNF(12, QString::fromLatin1(c.scan));
        // A counter with no row starts at 1; otherwise the stored value is handed out. For
        // example, "s" draws 1 from a new NUMERO_NOTA_12 and stores 2, then "" draws 2 and stores
        // 3.
        EXPECT_EQ(n, antes == 0 ? 1 : antes);
        EXPECT_EQ(Proximo(QString::fromLatin1(c.contador)), n + 1);
    }
}

// The module's draws follow the connection's open transaction, so the rollback undoes both the
// advance of counter 5 and the row inserted for counter 9.
TEST_F(Numeracao, NumeroNFDentroDeTransacaoDesfeitaVolta)
{
    EXPECT_EQ(geral->BuscaNumeroNF(5, QStringLiteral("N")), 1);
    ASSERT_TRUE(conexao->IniciaTransacao());
    EXPECT_EQ(geral->BuscaNumeroNF(5, QStringLiteral("N")), 2);
    EXPECT_EQ(geral->BuscaNumeroNF(9, QStringLiteral("N")), 1);
    ASSERT_TRUE(conexao->RollbackTransacao());
    // Counter 5 is back at the 2 stored before the transaction, counter 9 has no row, and the next
    // draw hands out 2 again.
    EXPECT_EQ(Proximo(QStringLiteral("NUMERO_NOTA_5")), 2);
    EXPECT_EQ(Proximo(QStringLiteral("NUMERO_NOTA_9")), 0);
    EXPECT_EQ(geral->BuscaNumeroNF(5, QStringLiteral("N")), 2);
}

// The statement of each kind advances and hands out the value before.
TEST(NumeradorTexto, UmComandoPorTipoDeBanco)
{
    // The condition pins all four key columns, with the table fixed as FAT_MOVIMENTO_CAPA.
    const QString cond = CondicaoNumeroNF(1, 2, QStringLiteral("NUMERO_NOTA_7"));
    EXPECT_EQ(cond, QStringLiteral(" where EMPRESA   = 1 and   REVENDA   = 2 and   NUMERADOR = "
                                   "'NUMERO_NOTA_7' and   TABELA    = 'FAT_MOVIMENTO_CAPA'"));
    const QString upd = QStringLiteral("update GER_NUMERADOR set PROXIMO_NUMERO = PROXIMO_NUMERO + 1");
    struct Caso { TTipoBanco tipo; QString texto; };
    // Each dialect adds 1 and returns the value from before the update. Firebird and Indefinido
    // read old, SQL Server reads deleted with output placed before the where, Oracle returns the
    // new value minus 1 into :ANTERIOR, and DB2 selects from old table around the whole update.
    const Caso casos[] = {
        {TTipoBanco::Firebird, upd + cond + QStringLiteral(" returning old.PROXIMO_NUMERO")},
        {TTipoBanco::Indefinido, upd + cond + QStringLiteral(" returning old.PROXIMO_NUMERO")},
        {TTipoBanco::SqlServer, upd + QStringLiteral(" output deleted.PROXIMO_NUMERO") + cond},
        {TTipoBanco::Oracle, upd + cond + QStringLiteral(" returning PROXIMO_NUMERO - 1 into :ANTERIOR")},
        {TTipoBanco::DB2, QStringLiteral("select PROXIMO_NUMERO from old table (") + upd + cond + QStringLiteral(")")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(TextoTipoBanco(c.tipo).toStdString());
        EXPECT_EQ(SQLAvancaContador(c.tipo, QStringLiteral("GER_NUMERADOR"),
                                    QStringLiteral("PROXIMO_NUMERO"), 1, cond),
                  c.texto);
    }
    // The inserted row holds 2 because the draw that inserts it hands out 1.
    EXPECT_EQ(InsercaoNumeroNF(1, 2, QStringLiteral("NUMERO_NOTA_7")),
              QStringLiteral("insert into GER_NUMERADOR values(1,2,'NUMERO_NOTA_7','FAT_MOVIMENTO_CAPA',2)"));
}

// ---- counters of TaviraGeral01 ----------------------------------------------------

TEST_F(Numeracao, ContadorPadraoComecaPeloMaiorValorDaColuna)
{
    // The column's highest value, 41, makes a column counter start at 42.
    db.exec(QStringLiteral("insert into GER_LOG_CADASTROS (LOG_CADASTROS) values (41)"));
    struct Caso { const char *tabela; const char *campo; int primeiro; };
    const Caso casos[] = {
        {"GER_LOG_CADASTROS", "LOG_CADASTROS", 42},  // a column: highest plus 1
        {"ger_log_cadastros", "log_cadastros", 42},  // names as the catalogue keeps them
        {"OFI_PECA_OS", "1234", 1},                  // a work order's own counter
        {"GER_LOG_CADASTROS", "NAO_EXISTE", 1},
        {"TABELA_X; drop table GER_MARCA", "X", 1},  // never written into a statement
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tabela);
        // Counters are cleared for each case, so each case starts from its first value.
        db.exec(QStringLiteral("delete from GER_NUMERADOR"));
        const QString t = QString::fromLatin1(c.tabela), f = QString::fromLatin1(c.campo);
        EXPECT_EQ(geral->BuscaProximoNumero(1, 1, t, f, 1), c.primeiro);
        EXPECT_EQ(geral->BuscaProximoNumero(1, 1, t, f, 1), c.primeiro + 1);
        // The last argument is the step. Company 2 gets its own counter, also starting at 42; it
        // hands out 42 with step 3 and stores 45, which the next draw returns.
        EXPECT_EQ(geral->BuscaProximoNumero(2, 1, t, f, 3), c.primeiro);  // its own company
        EXPECT_EQ(geral->BuscaProximoNumero(2, 1, t, f, 1), c.primeiro + 3);
    }
    // Checked after the case whose table name carries a drop statement.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from GER_MARCA")).toInt(), 0);
}

TEST_F(Numeracao, ContadorTranFicaNaTransacaoDoChamador)
{
    ASSERT_TRUE(conexao->IniciaTransacao());
    // The Tran road draws on the caller's connection inside its transaction. The rollback removes
    // the counter row it inserted, leaving GER_NUMERADOR empty.
    EXPECT_EQ(geral->BuscaProximoNumeroTran(conexao->SQLConnection, 1, 1,
                                            QStringLiteral("CAC_CONTATO"), QStringLiteral("CONTATO"), 1),
              1);
    ASSERT_TRUE(conexao->RollbackTransacao());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from GER_NUMERADOR")).toInt(), 0);
}

TEST_F(Numeracao, WrappersPassamOsArgumentosNaOrdem)
{
    // fake is declared before uso, so uso is destroyed first and removes the fake while the fake
    // still exists.
    GeralGravador fake;
    FakeInstalado uso(&fake);
    // Set on the application so the test can see it arrive as the recorded versao.
    aplicacao.SetVersaoSQLServer(15);
    EXPECT_EQ(geral->BuscaProximoNumero(3, 4, QStringLiteral("FIN_TITULO"), QStringLiteral("FATURA"), 1), 77);
    EXPECT_EQ(geral->BuscaProximoNumeroTran(conexao->SQLConnection, 5, 6, QStringLiteral("GER_OPERACAO"),
                                            QStringLiteral("OPERACAO"), 2),
              78);
    ASSERT_EQ(fake.chamadas.size(), 2u);
    const auto &a = fake.chamadas[0];
    EXPECT_EQ(a.empresa, 3);
    EXPECT_EQ(a.revenda, 4);
    EXPECT_EQ(a.tabela, QStringLiteral("FIN_TITULO"));
    EXPECT_EQ(a.campo, QStringLiteral("FATURA"));
    // The callback wrapper passes the module's shared message callback, the bank name INTERBASE,
    // the application's SQL Server version and session 0.
    EXPECT_EQ(a.callback, CallbackMensagemGeral.get());
    EXPECT_NE(a.callback, nullptr);
    EXPECT_EQ(a.banco, QStringLiteral("INTERBASE"));
    EXPECT_EQ(a.versao, 15);
    EXPECT_EQ(a.sessao, 0);
    const auto &b = fake.chamadas[1];
    // The transaction wrapper passes the given connection and the step unchanged.
    EXPECT_EQ(b.conexao, conexao->SQLConnection);
    EXPECT_EQ(b.empresa, 5);
    EXPECT_EQ(b.revenda, 6);
    EXPECT_EQ(b.tabela, QStringLiteral("GER_OPERACAO"));
    EXPECT_EQ(b.campo, QStringLiteral("OPERACAO"));
    EXPECT_EQ(b.incremento, 2);
}

// ---- two connections on one file ------------------------------------------------------

namespace {

// A connection of its own, opened and used on the calling thread only.
struct ConexaoPropria
{
    // Each instance opens a Qt connection under a new UUID name, so two threads never share one
    // QSqlDatabase. A failed open throws, and DoisLados records the text.
    explicit ConexaoPropria(const QString &caminho)
        : nome(QUuid::createUuid().toString())
    {
        QSqlDatabase qdb = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome);
        qdb.setDatabaseName(caminho);
        qdb.setUserName(TestDatabase::userName());
        qdb.setPassword(TestDatabase::password());
        qdb.setConnectOptions(TestDatabase::connectOptions());
        if (!qdb.open())
            throw std::runtime_error(qdb.lastError().text().toStdString());
        conexao = std::make_unique<TSQLConnection>();
        conexao->UseDatabase(qdb);
    }
    ~ConexaoPropria()
    {
        // The TSQLConnection is released first, then the named connection is closed and removed.
        // The handle returned by database() lives only to the end of its statement, so none is
        // left when removeDatabase runs.
        conexao.reset();
        QSqlDatabase::database(nome, false).close();
        QSqlDatabase::removeDatabase(nome);
    }
    QString nome;
    std::unique_ptr<TSQLConnection> conexao;
};

using Sorteio = std::function<int(TSQLConnection &)>;

// Each side draws `quantos` numbers; one of them inside a transaction per
// three draws (committed), the other one statement at a time.
QList<int> DoisLados(const QString &caminho, int quantos, const Sorteio &sorteia)
{
    // Each thread writes only its own slot of numeros and falhas, and the main thread reads them
    // after both joins, so no lock is used.
    QList<int> numeros[2];
    QString falhas[2];
    auto lado = [&](int i) {
        try {
            ConexaoPropria c(caminho);
            TSQLConnection &con = *c.conexao;
            for (int n = 0; n < quantos;) {
                if (i == 1) {
                    // Side 1 draws in transactions of up to three, each one committed: 300 draws
                    // make 100 transactions. The k and n checks shorten the last batch when
                    // quantos is not a multiple of 3.
                    TDBXTransaction *tr = con.BeginTransaction(ReadCommitted);
                    QList<int> desta;
                    for (int k = 0; k < 3 && n < quantos; ++k, ++n)
                        desta << sorteia(con);
                    con.CommitFreeAndNil(tr);
                    // A batch's numbers are added only after its commit.
                    numeros[i] << desta;
                } else {
                    numeros[i] << sorteia(con);
                    ++n;
                }
            }
        } catch (const std::exception &e) {
            // An exception escaping a std::thread would end the process, so its text is kept and
            // checked on the main thread instead.
            falhas[i] = QString::fromUtf8(e.what());
        }
    };
    std::thread a(lado, 0), b(lado, 1);
    a.join();
    b.join();
    EXPECT_EQ(falhas[0], QString());
    EXPECT_EQ(falhas[1], QString());
    return numeros[0] + numeros[1];
}

void EsperaDistintos(const QList<int> &todos, int total)
{
    EXPECT_EQ(todos.size(), total);
    // Count, distinctness, minimum 1 and maximum total together mean the list is exactly 1..total.
    // For example, 600 distinct values between 1 and 600 leave no gap and no repeat.
    const QSet<int> distintos(todos.begin(), todos.end());
    EXPECT_EQ(distintos.size(), total);
    EXPECT_EQ(*std::min_element(todos.begin(), todos.end()), 1);
    EXPECT_EQ(*std::max_element(todos.begin(), todos.end()), total);
}

} // namespace

TEST(NumeradorConcorrente, DuasConexoesNuncaTomamOMesmoNumero)
{
    // Both cases share one database file. Each case draws 300 per side from its own counter, 600
    // in all.
    TestDatabase db;
    const QString caminho = db.path();
    struct Caso { const char *nome; Sorteio sorteia; };
    const Caso casos[] = {
        {"nota fiscal", [](TSQLConnection &c) {
             // The Firebird statement for company 1, dealership 1 and counter NUMERO_NOTA_12.
             return SorteiaNumeroNF(c, TTipoBanco::Firebird, 1, 1, 12, QStringLiteral("N"));
         }},
        {"contador geral", [](TSQLConnection &c) {
             return DLL_BuscaProximoNumeroTran(&c, 1, 1, QStringLiteral("CAC_CONTATO"),
                                               QStringLiteral("CONTATO"), 1,
                                               QStringLiteral("INTERBASE"), 0, 0);
         }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        EsperaDistintos(DoisLados(caminho, 300, c.sorteia), 600);
    }
    // 600 numbers handed out from a start of 1 leave 601 stored in each counter. The general
    // counter's row is named after the field, CONTATO.
    EXPECT_EQ(db.scalar(QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where NUMERADOR = 'NUMERO_NOTA_12'")).toInt(), 601);
    EXPECT_EQ(db.scalar(QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where NUMERADOR = 'CONTATO'")).toInt(), 601);
}

// ---- invoice forms and series -----------------------------------------------------------

TEST_F(Numeracao, FormularioPelaOrigem)
{
    // Dealership 1/1 points vehicles to form 30, parts to 10, workshop to 20 and entries to 40.
    // Only forms 10 and 20 get rows: 10 as NF-e with series 1 and contingency 900, 20 with NF_E
    // 'N' and series 2.
    db.exec(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, MODELO_NFVEICULOS, MODELO_NFPECAS, "
                           "MODELO_NFOFICINA, MODELO_NFENTRADA) values (1, 1, 30, 10, 20, 40)"));
    db.exec(QStringLiteral("insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO, NF_E, SERIE, "
                           "SERIE_CONTINGENCIA) values (1, 10, 'S', '1', '900')"));
    db.exec(QStringLiteral("insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO, NF_E, SERIE) "
                           "values (1, 20, 'N', '2')"));
    struct Caso { const char *es, *origem; bool entradaNula; int form; bool nfe; const char *serie, *cont; };
    // An entry uses MODELO_NFENTRADA and falls back to the parts form 10 when that column is null.
    // The cases expect origin A to give 10, O and Loja to give 20, and V to give 30.
    const Caso casos[] = {
        {"E", "P", false, 40, false, "", ""},
        {"E", "P", true, 10, true, "1", "900"},
        {"S", "A", false, 10, true, "1", "900"},
        {"S", "O", false, 20, false, "2", ""},   // NF_E 'N' keeps its series
        {"S", "Loja", false, 20, false, "2", ""},
        {"S", "V", false, 30, false, "", ""},   // no form row: all reset
        {"S", "X", false, -1, false, "", ""},   // unknown origin: -1, reset
        {"S", "", false, -1, false, "", ""},    // empty origin: as unknown
        {"e", "V", false, 30, false, "", ""},   // only exactly "E" is an entry
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.es) + "/" + c.origem);
        // Each case sets the entry column; only the second case sets it to null.
        db.exec(c.entradaNula ? QStringLiteral("update GER_REVENDA set MODELO_NFENTRADA = null")
                              : QStringLiteral("update GER_REVENDA set MODELO_NFENTRADA = 40"));
        // Left set by an earlier call: must be reset.
        geral->SetbPbFormularioEhNFe(true);
        geral->SetsPbSerieNFe(QStringLiteral("velha"));
        geral->SetsPbSerieNFeContingencia(QStringLiteral("velha"));
        EXPECT_EQ(geral->BuscaFormularioNotas(QString::fromLatin1(c.es), QString::fromLatin1(c.origem)), c.form);
        EXPECT_EQ(geral->bPbFormularioEhNFe(), c.nfe);
        EXPECT_EQ(geral->sPbSerieNFe(), QString::fromLatin1(c.serie));
        EXPECT_EQ(geral->sPbSerieNFeContingencia(), QString::fromLatin1(c.cont));
    }
    // No case, not even the ones answering -1, opens a dialog.
    EXPECT_TRUE(dialogs->Calls().empty());
}

TEST_F(Numeracao, SemRevendaOuSemFormularioAvisaPeloCallback)
{
    // Dealership 7 has no GER_REVENDA row and form 55 has no row yet.
    aplicacao.SetRevenda(7);
    CallbackGravador cb;
    // The server object reports through the given callback instead. Each text starts with mtError
    // and the separator #$#, and holds company 1 and dealership 7.
    EXPECT_EQ(geral->Servidor()->BuscaFormularioNotas(QStringLiteral("S"), QStringLiteral("P"), &cb), -1);
    EXPECT_EQ(geral->Servidor()->BuscaSerieNota(55, &cb), QString());
    ASSERT_EQ(cb.textos.size(), 2);
    EXPECT_EQ(cb.textos[0], QStringLiteral("mtError#$#[Erro 2050] A Revenda [7] não possui formulário "
                                           "de nota fiscal cadastrado."));
    EXPECT_EQ(cb.textos[1], QStringLiteral("mtError#$#[Erro 2064] Não foi encontrada a séria da nota "
                                           "fiscal,\r\n código do formulário [55], Empresa [1], Revenda [7]"));
    db.exec(QStringLiteral("insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO, SERIE) values (1, 55, 'U')"));
    // Once form 55 has a row, its series is returned and the callback gets no third text.
    EXPECT_EQ(geral->Servidor()->BuscaSerieNota(55, &cb), QStringLiteral("U"));
    EXPECT_EQ(cb.textos.size(), 2);
}

// ---- electronic-invoice folders -------------------------------------------------------------

TEST_F(Numeracao, PastasDaNFe)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existe = dir.path();
    QString windows = existe;
    // The same folder written with backslashes.
    windows.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString falta = existe + QStringLiteral("/nao-ha");
    db.exec(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA) values (1, 1)"));
    struct Caso { const char *usa; QString pasta; bool achou; QString devolvida; };
    // A USA_NFE other than S, null included, needs no folder and answers true. With S, an existing
    // folder answers true and a missing or null one answers false.
    const Caso casos[] = {
        {"N", falta, true, QString()},
        {"S", existe, true, QString()},
        {"S", windows, true, QString()},  // "\" as written on Windows desktops
        {"S", falta, false, falta},
        {"S", QString(), false, QString()},
        {nullptr, falta, true, QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.pasta.toStdString());
        // %2 fills both folder columns, so AchouSchemaNfe checks the same folder as AchouDirNFe.
        // Absent values are written as SQL null.
        db.exec(QStringLiteral("update GER_REVENDA set USA_NFE = %1, PASTA_NFE_EMITIDA = %2, PATH_SCHEMA_NFE = %2")
                    .arg(c.usa ? QStringLiteral("'%1'").arg(QLatin1String(c.usa)) : QStringLiteral("null"),
                         c.pasta.isNull() ? QStringLiteral("null") : QStringLiteral("'%1'").arg(c.pasta)));
        // Preset to junk to show that the out value is written in every case: emptied on success,
        // and set to the configured folder on failure.
        QString pasta = QStringLiteral("lixo");
        EXPECT_EQ(geral->AchouDirNFe(pasta), c.achou);
        EXPECT_EQ(pasta, c.devolvida);
        EXPECT_EQ(geral->AchouSchemaNfe(), c.achou);
    }
    // No dealership row: nothing to check.
    db.exec(QStringLiteral("delete from GER_REVENDA"));
    // With no dealership row, both checks answer true.
    QString pasta;
    EXPECT_TRUE(geral->AchouDirNFe(pasta));
    EXPECT_TRUE(geral->AchouSchemaNfe());
}
