// The user's session row in GER_SESSAO_USUARIO on Firebird: registration,
// removal at the module's destruction, the keep-alive tick with the purge
// shared by every process, and ids of a long-running server.
#include "conn_fixture.h"

#include "platform/rtl/Clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

namespace {

// Draws exactly these numbers from Random(10000), in order.
class SorteioFixo
{
public:
    // Each n is placed in the middle of its slot [n/10000, (n+1)/10000), so scaling by 10000 and
    // truncating gives n back without any edge rounding. For example, 42 becomes 0.00425.
    explicit SorteioFixo(std::initializer_list<int> numeros)
    {
        std::vector<double> valores;
        for (int n : numeros)
            valores.push_back((n + 0.5) / 10000.0);
        // The sequence generator is installed for the whole process. Each test builds its own
        // SorteioFixo before the draws it needs.
        rtl::SetRandomGenerator(std::make_shared<rtl::SequenceRandom>(valores));
    }
    // The generator is reset with nullptr when the object leaves scope, so the fixed sequence does
    // not outlive the test.
    ~SorteioFixo() { rtl::SetRandomGenerator(nullptr); }
};

// A server module whose database session id is given by the test, as a
// long-running server's large ids or a failing id query would give it.
class ServidorIDBanco : public TdmConexaoServer
{
public:
    // The owner is nullptr and the module works on the given connection; FId replaces whatever the
    // database would report.
    ServidorIDBanco(TSQLConnection *conexao, QString id)
        : TdmConexaoServer(nullptr, conexao), FId(std::move(id))
    {
    }
    // FId is returned as it stands. An empty FId plays the part of a failed id query.
    QString RetornaIDBD() override { return FId; }
    // The field is public so a test can change it between registrations.
    QString FId;
};

class ConnSessoes : public ConexaoFirebird
{
protected:
    TdmConexaoServer *Servidor() { return conexao->Servidor(); }

    QString ConexaoBanco()
    {
        // CURRENT_CONNECTION is Firebird's attachment id. It is the text stored in ID_BANCO and
        // the leading digits of ID.
        return conexao->ExecutaSQLString(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE"));
    }
    int Sessoes(const QString &filtro = QStringLiteral("1 = 1"))
    {
        // The filter is appended to the where clause. The default "1 = 1" counts every row.
        return Conta(QStringLiteral("select count(*) from GER_SESSAO_USUARIO where ") + filtro);
    }
    // Minutes between the database clock and a time-stamp column.
    double MinutosAte(const QString &sql)
    {
        // Both times come from the database clock, so the machine's clock and time zone do not
        // matter. A positive result means the column lies in the future.
        const QDateTime agoraBanco =
            db.scalar(QStringLiteral("select current_timestamp from RDB$DATABASE")).toDateTime();
        const QDateTime valor = db.scalar(sql).toDateTime();
        // For example, a validity 30 minutes ahead gives about 30.0, and a stamp 10 minutes old
        // gives about -10.0.
        return agoraBanco.secsTo(valor) / 60.0;
    }
    void InsereSessao(qint64 id, int usuario, const char *aplicativo, const char *validade)
    {
        // validade is inserted as raw SQL, so callers can pass expressions such as
        // current_timestamp or dateadd(...).
        db.exec(QStringLiteral("insert into GER_SESSAO_USUARIO (ID, USUARIO, NOME_APLICATIVO, "
                               "DTA_VALIDADE) values (%1, %2, '%3', %4)")
                    .arg(id)
                    .arg(usuario)
                    .arg(QLatin1String(aplicativo), QLatin1String(validade)));
    }
};

} // namespace

TEST(MontaIDSessao, SessaoZerosESorteioLidosComoUmNumeroDe64Bits)
{
    struct Caso { const char *sessao; int sorteio; bool ok; qint64 id; };
    // The id is the session text, then "000", then the random number, read as one 64-bit integer.
    // "123" with 42 gives "12300042". Blanks around the session are ignored, but text that is
    // empty, non-numeric, negative or decimal fails, as does a result too long for 64 bits.
    const Caso casos[] = {
        {"123", 42, true, 12300042},
        {"1234567890", 9999, true, 12345678900009999},  // beyond 2^53: exact
        {" 77 ", 0, true, 770000},
        {"922337203", 9999, true, 9223372030009999},
        {"", 5, false, 0},           // the id query failed
        {"12a", 1, false, 0},
        {"-5", 1, false, 0},
        {"1.5", 1, false, 0},
        {"9999999999999999", 1, false, 0},  // 20 digits: no 64-bit number
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.sessao);
        // The -7 sentinel shows that a failure leaves the output untouched.
        qint64 id = -7;
        EXPECT_EQ(MontaIDSessao(QString::fromLatin1(c.sessao), c.sorteio, id), c.ok);
        EXPECT_EQ(id, c.ok ? c.id : -7);
    }
}

TEST_F(ConnSessoes, InclusaoGravaALinhaDaSessaoELigaOTimer)
{
    const SorteioFixo sorteio{42, 7};
    const QString sessao = ConexaoBanco();
    ASSERT_FALSE(sessao.isEmpty());
    // The keep-alive timer only starts once a session is registered.
    EXPECT_FALSE(Servidor()->tmrSessoes->isActive());

    Servidor()->IncluiSessaoUsuario(5, QStringLiteral("stoqval"));

    ASSERT_EQ(Sessoes(), 1);
    // The expected id is built the same way: the session, "000" and 42.
    const qint64 id = (sessao + QStringLiteral("00042")).toLongLong();
    EXPECT_EQ(db.scalar("select ID from GER_SESSAO_USUARIO").toLongLong(), id);
    EXPECT_EQ(db.scalar("select USUARIO from GER_SESSAO_USUARIO").toInt(), 5);
    EXPECT_EQ(db.scalar("select NOME_APLICATIVO from GER_SESSAO_USUARIO").toString(),
              QStringLiteral("stoqval"));
    EXPECT_EQ(db.scalar("select EMPRESA from GER_SESSAO_USUARIO").toInt(), 1);
    EXPECT_EQ(db.scalar("select REVENDA from GER_SESSAO_USUARIO").toInt(), 2);
    EXPECT_EQ(db.scalar("select ID_BANCO from GER_SESSAO_USUARIO").toString(), sessao);
    // The row is valid for about 30 minutes from the database's now, within one minute either way.
    EXPECT_NEAR(MinutosAte("select DTA_VALIDADE from GER_SESSAO_USUARIO"), 30, 1);
    // RetornaIDSessaoUsuario returns a double, so the expected id is converted to compare.
    EXPECT_EQ(conexao->RetornaIDSessaoUsuario(), double(id));
    EXPECT_TRUE(Servidor()->tmrSessoes->isActive());
    // 300000 ms is a tick every five minutes.
    EXPECT_EQ(Servidor()->tmrSessoes->interval(), 300000);

    // A second registration replaces the first row.
    Servidor()->IncluiSessaoUsuario(5, QStringLiteral("stoqval"));
    ASSERT_EQ(Sessoes(), 1);
    // The second draw, 7, gives the session followed by "0007", and there is still only one row.
    EXPECT_EQ(db.scalar("select ID from GER_SESSAO_USUARIO").toLongLong(),
              (sessao + QStringLiteral("0007")).toLongLong());
    EXPECT_EQ(LinhasLogErro(), 0);
}

TEST_F(ConnSessoes, ModuloDeConexaoRegistraComONomeDoExecutavel)
{
    const SorteioFixo sorteio{3};
    conexao->IncluiSessaoUsuario(8);
    EXPECT_EQ(db.scalar("select USUARIO from GER_SESSAO_USUARIO").toInt(), 8);
    // The connection module registers under the running executable's file name, not a name passed
    // in.
    EXPECT_EQ(db.scalar("select NOME_APLICATIVO from GER_SESSAO_USUARIO").toString(),
              QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_GT(conexao->RetornaIDSessaoUsuario(), 0);
}

TEST_F(ConnSessoes, NomeDoAplicativoComAspasViraTexto)
{
    const SorteioFixo sorteio{1};
    // The quotes and the SQL-looking text are stored as plain text. LinhasLogErro staying at zero
    // shows that the insert did not fail.
    Servidor()->IncluiSessaoUsuario(5, QStringLiteral("o'brien'); delete from GER_EMPRESA; --"));
    EXPECT_EQ(db.scalar("select NOME_APLICATIVO from GER_SESSAO_USUARIO").toString(),
              QStringLiteral("o'brien'); delete from GER_EMPRESA; --"));
    EXPECT_EQ(LinhasLogErro(), 0);
}

TEST_F(ConnSessoes, IdDeServidorAntigoEGravadoEmDigitosERemovido)
{
    const SorteioFixo sorteio{9999};
    ServidorIDBanco servidor(conexao->SQLConnection, QStringLiteral("1234567890"));
    servidor.IncluiSessaoUsuario(5, QStringLiteral("stoqval"));
    // This id is above 2^53 and is stored exactly, digit for digit.
    EXPECT_EQ(Sessoes("ID = 12345678900009999"), 1);
    EXPECT_EQ(Sessoes(), 1);
    EXPECT_TRUE(servidor.tmrSessoes->isActive());

    servidor.RemoveSessaoAtiva();
    // Removal finds the row by the same exact id, so no precision is lost on the way.
    EXPECT_EQ(Sessoes(), 0);
    EXPECT_EQ(LinhasLogErro(), 0);
}

TEST_F(ConnSessoes, SemIdDaSessaoDoBancoNadaERegistrado)
{
    const SorteioFixo sorteio{42, 42};
    ServidorIDBanco servidor(conexao->SQLConnection, QStringLiteral("555"));
    servidor.IncluiSessaoUsuario(5, QStringLiteral("stoqval"));
    ASSERT_EQ(Sessoes("ID = 55500042"), 1);

    // The id query now fails: the earlier row goes and nothing takes its place
    // (a row of "000" and the random number could be another process's).
    servidor.FId.clear();
    servidor.IncluiSessaoUsuario(5, QStringLiteral("stoqval"));
    // The old row is removed, the id becomes -1 and the timer stops, so no keep-alive runs for a
    // session that does not exist.
    EXPECT_EQ(Sessoes(), 0);
    EXPECT_EQ(servidor.RetornaIDSessaoUsuario(), -1);
    EXPECT_FALSE(servidor.tmrSessoes->isActive());
}

TEST_F(ConnSessoes, RemocaoNaDestruicaoDoModulo)
{
    struct Caso
    {
        const char *nome;
        const char *outroAplicativo;  // the user's other rows besides the own
        bool transacaoAberta;
        int restamDoUsuario;
    };
    // Each case has the own row, row 1 (another name or the same one), row 2 with the main
    // application's name, and row 3 of user 6. The cases give 0 rows left, 2 left (rows 1 and 2),
    // and all 3 left.
    const Caso casos[] = {
        // Only session of this system: the main application's rows go too.
        {"principal", "KovraDMSPrincipal", false, 0},
        // Two sessions of this system: only the own row goes.
        {"dois deste sistema", "stoqval", false, 2},
        // A transaction open at destruction: the row stays and expires.
        {"transacao aberta", "KovraDMSPrincipal", true, 3},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The previous case destroyed the module, so it is rebuilt the same way and the global
        // dmConexao is pointed at it.
        if (!conexao) {
            conexao = std::make_unique<TdmConexao>();
            dmConexao = conexao.get();
            conexao->AtribuiConexao();
            conexao->SQLConnection->Open();
        }
        db.exec("delete from GER_SESSAO_USUARIO");
        const SorteioFixo sorteio{11};
        Servidor()->IncluiSessaoUsuario(5, QStringLiteral("stoqval"));
        InsereSessao(1, 5, c.outroAplicativo, "current_timestamp");
        InsereSessao(2, 5, "KovraDMSPrincipal", "current_timestamp");
        InsereSessao(3, 6, "KovraDMSPrincipal", "current_timestamp");  // another user's
        if (c.transacaoAberta) {
            ASSERT_TRUE(conexao->IniciaTransacao());
        }

        // Destroying the module is what triggers the removal checked below.
        conexao.reset();

        EXPECT_EQ(Sessoes("USUARIO = 5"), c.restamDoUsuario);
        // Another user's row is never touched.
        EXPECT_EQ(Sessoes("USUARIO = 6"), 1);
    }
    // The global is cleared so it does not point at the module destroyed in the last case.
    dmConexao = nullptr;
}

TEST_F(ConnSessoes, TickLimpaNoMaximoACada20MinutosEEstendeAPropriaLinha)
{
    struct Caso
    {
        const char *nome;
        const char *carimbo;  // GER_EMPRESA row 1's stamp; nullptr: no row 1
        bool limpa;
    };
    // The expired row is purged when GER_EMPRESA row 1's stamp is older than 20 minutes, is null,
    // or the row is missing. A stamp 10 minutes old skips the purge.
    const Caso casos[] = {
        {"10 minutos", "dateadd(minute,-10,current_timestamp)", false},
        {"25 minutos", "dateadd(minute,-25,current_timestamp)", true},
        {"nulo", "null", true},
        {"sem empresa 1", nullptr, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        db.exec("delete from GER_SESSAO_USUARIO");
        db.exec("delete from GER_EMPRESA");
        if (c.carimbo) {
            db.exec(QStringLiteral("insert into GER_EMPRESA (EMPRESA, ULTIMA_ATUALIZACAO_SESSAO) "
                                   "values (1, %1)").arg(QLatin1String(c.carimbo)));
        }
        const SorteioFixo sorteio{5};
        Servidor()->IncluiSessaoUsuario(5, QStringLiteral("stoqval"));
        // The own row is moved to one minute ahead, so its extension back to about 30 minutes is
        // visible.
        db.exec("update GER_SESSAO_USUARIO set DTA_VALIDADE = dateadd(minute,1,current_timestamp)");
        InsereSessao(1, 7, "outro", "dateadd(minute,-5,current_timestamp)");   // expired
        InsereSessao(2, 7, "outro", "dateadd(minute,10,current_timestamp)");   // alive

        // The timer's handler is called directly, without waiting for the timer.
        Servidor()->tmrSessoesTimer();

        EXPECT_EQ(Sessoes("ID = 1"), c.limpa ? 0 : 1);
        EXPECT_EQ(Sessoes("ID = 2"), 1);
        EXPECT_NEAR(MinutosAte("select DTA_VALIDADE from GER_SESSAO_USUARIO where USUARIO = 5"), 30, 1);
        if (c.carimbo) {
            const double carimbo = MinutosAte("select ULTIMA_ATUALIZACAO_SESSAO from GER_EMPRESA");
            if (c.limpa) {
                // After a purge the stamp is set to the database's now, about 0 minutes. Without a
                // purge it stays at -10.
                EXPECT_NEAR(carimbo, 0, 1);
            } else {
                EXPECT_NEAR(carimbo, -10, 1);
            }
        }
    }
    EXPECT_EQ(LinhasLogErro(), 0);
}

TEST_F(ConnSessoes, TickDentroDeTransacaoNaoFazNada)
{
    db.exec("insert into GER_EMPRESA (EMPRESA) values (1)");
    const SorteioFixo sorteio{5};
    Servidor()->IncluiSessaoUsuario(5, QStringLiteral("stoqval"));
    db.exec("update GER_SESSAO_USUARIO set DTA_VALIDADE = dateadd(minute,1,current_timestamp)");
    InsereSessao(1, 7, "outro", "dateadd(minute,-5,current_timestamp)");

    // The tick runs inside an open transaction and must do nothing. The rollback afterwards
    // discards anything it might have written.
    ASSERT_TRUE(conexao->IniciaTransacao());
    Servidor()->tmrSessoesTimer();
    ASSERT_TRUE(conexao->RollbackTransacao());

    EXPECT_EQ(Sessoes("ID = 1"), 1);
    EXPECT_TRUE(db.scalar("select ULTIMA_ATUALIZACAO_SESSAO from GER_EMPRESA").isNull());
    // The own row is still about one minute ahead, so it was not extended.
    EXPECT_NEAR(MinutosAte("select DTA_VALIDADE from GER_SESSAO_USUARIO where USUARIO = 5"), 1, 1);
}

TEST_F(ConnSessoes, FalhaNoTickApareceNumaCaixaEOTimerContinua)
{
    const SorteioFixo sorteio{5};
    Servidor()->IncluiSessaoUsuario(5, QStringLiteral("stoqval"));
    // The purge-stamp query cannot open any more.
    db.exec("alter table GER_EMPRESA alter column ULTIMA_ATUALIZACAO_SESSAO to OUTRA_COLUNA");
    // The default answer closes the error box, so the tick can return.
    dialogs->SetDefaultAnswer(ui::DialogAnswer::Result(ui::mrOk));

    // A 1 ms interval and a 50 ms wait let the real timer fire through the event loop, which tests
    // the connected handler rather than a direct call.
    Servidor()->tmrSessoes->setInterval(1);
    QTest::qWait(50);

    ASSERT_FALSE(dialogs->Calls().empty());
    EXPECT_EQ(dialogs->Calls().front().kind, ui::DialogCallKind::ShowException);
    EXPECT_TRUE(dialogs->Calls().front().text.contains(QStringLiteral("ULTIMA_ATUALIZACAO_SESSAO")))
        << dialogs->Calls().front().text.toStdString();
    // After the failure the timer is still active, so later ticks keep trying.
    EXPECT_TRUE(Servidor()->tmrSessoes->isActive());
}
