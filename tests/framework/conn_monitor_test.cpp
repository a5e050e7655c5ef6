// The SQL monitors of the connection modules on Firebird: what the
// connection traces, how the handler tidies each line, and the file that
// always holds the kept lines.
#include "conn_fixture.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// This is the time stamp the fixed clock below produces in each kept line's date and time format.
const QString Carimbo = QStringLiteral("13/12/2026 10:30:15");

class ConnMonitor : public ConexaoFirebird
{
protected:
    void SetUp() override
    {
        ConexaoFirebird::SetUp();
        // The program directory is pointed at the temporary folder, so the monitor's files are
        // created there and removed with it.
        aplicacao.SetDiretorioPrograma(pasta.path());
    }

    QString Caminho(const char *nome) const { return pasta.filePath(QLatin1String(nome)); }
    // The file's lines as written (CR LF), without the empty tail.
    QStringList Linhas(const char *nome = "monitor.txt") const
    {
        QFile f(Caminho(nome));
        // A missing file reads as an empty list, so a test can compare it with "nothing written".
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // The file is read as Latin-1 and split on CR LF, and the trailing empty piece is removed.
        // For example, "a\r\nb\r\n" gives ["a","b"].
        QStringList linhas = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        if (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();
        return linhas;
    }
    // A line added to the trace as other modules add theirs.
    void Acrescenta(const QString &linha)
    {
        // The raw line is appended and the handler is called directly, with empty trace info. That
        // way the handler's dropping and tidying run on exactly this line.
        conexao->SQLMonitor1->TraceList() << linha;
        conexao->SQLMonitor1->OnLogTrace(conexao.get(), TDBXTraceInfo());
    }

    QTemporaryDir pasta;
    // This installs the fixed clock for the fixture's lifetime, so every stamp equals Carimbo.
    rtl::ScopedClock relogio{std::make_shared<rtl::FixedClock>(
        rtl::EncodeDateTime(2026, 12, 13, 10, 30, 15, 0))};
};

} // namespace

TEST_F(ConnMonitor, CadaComandoViraUmaLinhaLimpaComDataEHora)
{
    conexao->HabilitaMonitor(true);
    // The runs of spaces in the statement collapse to one in the logged line. The stamp is
    // followed by " -  ", a dash with two spaces.
    EXPECT_EQ(conexao->ExecutaSQLString("select   1   from RDB$DATABASE"), QStringLiteral("1"));
    ASSERT_FALSE(Linhas().isEmpty());
    EXPECT_EQ(Linhas().last(), Carimbo + QStringLiteral(" -  select 1 from RDB$DATABASE"));

    EXPECT_TRUE(conexao->ExecutaDML("insert into GER_EMPRESA (EMPRESA) values (4)"));
    EXPECT_EQ(Linhas().last(), Carimbo + QStringLiteral(" -  insert into GER_EMPRESA (EMPRESA) values (4)"));

    struct Caso { const char *linha; const char *gravada; };  // nullptr: dropped
    // Lines starting with these driver prefixes are dropped, even after leading blanks. The match
    // is case-sensitive, so lowercase "oci" is kept. Space runs become one space, and a tab is
    // kept: "a\t  b" becomes "a\t b".
    const Caso casos[] = {
        {"OCI x", nullptr},
        {"INTERBASE - isc_dsql_prepare", nullptr},
        {"OLEDB - x", nullptr},
        {"DB2 - x", nullptr},
        {"   OCI depois dos brancos", nullptr},
        {"  a   b  ", "a b"},
        {"a\t  b", "a\t b"},
        {"Response: {\"x\":   1}", "Response: {\"x\": 1}"},
        {"oci em minúsculas fica", "oci em minúsculas fica"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.linha);
        const QStringList antes = Linhas();
        Acrescenta(QString::fromUtf8(c.linha));
        if (!c.gravada) {
            // For a dropped line the trace list ends the same size as the file was before, so the
            // handler took the line back out of the list too.
            EXPECT_EQ(Linhas(), antes);
            EXPECT_EQ(conexao->SQLMonitor1->TraceList().size(), antes.size());
        } else {
            // A kept line adds exactly one line to the file, and the list's last entry is the
            // tidied text with its stamp.
            EXPECT_EQ(Linhas().size(), antes.size() + 1);
            EXPECT_EQ(conexao->SQLMonitor1->TraceList().last(),
                      Carimbo + QStringLiteral(" -  ") + QString::fromUtf8(c.gravada));
        }
    }
    // The file holds exactly the kept lines (windows-1252, CR LF).
    QFile f(Caminho("monitor.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray esperado;
    // The file must equal every trace line as Latin-1 followed by CR LF, with nothing more, so the
    // list and the file stay in step.
    for (const QString &l : conexao->SQLMonitor1->TraceList())
        esperado += l.toLatin1() + "\r\n";
    EXPECT_EQ(f.readAll(), esperado);
}

TEST_F(ConnMonitor, DesligadoNadaMaisEGravadoERelogadoRecomeca)
{
    conexao->HabilitaMonitor(true);
    conexao->ExecutaSQLString("select 1 from RDB$DATABASE");
    conexao->ExecutaSQLString("select 2 from RDB$DATABASE");
    const QStringList gravadas = Linhas();
    // Two statements give exactly two lines, so opening the connection adds none of its own.
    ASSERT_EQ(gravadas.size(), 2);

    conexao->HabilitaMonitor(false);
    // Switching the monitor off detaches it from the connection, so the next statement is not
    // traced at all.
    EXPECT_EQ(conexao->SQLMonitor1->SQLConnection(), nullptr);
    conexao->ExecutaSQLString("select 3 from RDB$DATABASE");
    EXPECT_TRUE(conexao->SQLMonitor1->TraceList().isEmpty());
    // The handler of an inactive monitor leaves the file alone.
    Acrescenta(QStringLiteral("não gravada"));
    EXPECT_EQ(Linhas(), gravadas);

    // Switched on again, the first save starts the file afresh.
    conexao->HabilitaMonitor(true);
    conexao->ExecutaSQLString("select 4 from RDB$DATABASE");
    // Only "select 4" is present. The two earlier lines are not carried over into the new file.
    EXPECT_EQ(Linhas(), QStringList{Carimbo + QStringLiteral(" -  select 4 from RDB$DATABASE")});
}

TEST_F(ConnMonitor, ArquivoMexidoPorForaEReescritoComAsLinhasGuardadas)
{
    conexao->HabilitaMonitor(true);
    conexao->ExecutaSQLString("select 1 from RDB$DATABASE");
    conexao->ExecutaSQLString("select 2 from RDB$DATABASE");

    // The same check runs after two kinds of change from outside: the file deleted, and the file
    // overwritten with a junk line.
    for (const bool apaga : {true, false}) {
        SCOPED_TRACE(apaga ? "apagado" : "truncado");
        if (apaga) {
            ASSERT_TRUE(QFile::remove(Caminho("monitor.txt")));
        } else {
            QFile f(Caminho("monitor.txt"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("lixo\r\n");
        }
        conexao->ExecutaSQLString("select 5 from RDB$DATABASE");
        // The next statement rewrites the whole file from the trace list, instead of appending to
        // whatever is on disk.
        EXPECT_EQ(Linhas(), conexao->SQLMonitor1->TraceList());
    }
    // Lines taken out of the trace list by hand: rewritten too.
    conexao->SQLMonitor1->TraceList().removeFirst();
    conexao->ExecutaSQLString("select 6 from RDB$DATABASE");
    EXPECT_EQ(Linhas(), conexao->SQLMonitor1->TraceList());
}

TEST_F(ConnMonitor, ArquivoQueNaoPodeSerGravadoFalhaAChamada)
{
    // The directory does not exist, so monitor.txt cannot be created.
    aplicacao.SetDiretorioPrograma(pasta.filePath(QStringLiteral("nao/existe")));
    conexao->HabilitaMonitor(true);

    // A failed monitor write fails the call: the result is empty and the error message names the
    // file.
    EXPECT_EQ(conexao->ExecutaSQLString("select 1 from RDB$DATABASE"), QString());
    EXPECT_TRUE(conexao->GetMensagemErro().contains(QStringLiteral("monitor.txt")))
        << conexao->GetMensagemErro().toStdString();
    // The statement never reached the database.
    EXPECT_FALSE(conexao->ExecutaDML("insert into GER_EMPRESA (EMPRESA) values (9)"));
    // The database helper counts no rows, which confirms the insert never ran.
    EXPECT_EQ(Conta("select count(*) from GER_EMPRESA"), 0);

    std::unique_ptr<TClientDataSet> cds;
    // Opening a dataset fails the same way.
    EXPECT_FALSE(conexao->RetornaDataset(cds, "select EMPRESA from GER_EMPRESA"));
}

TEST_F(ConnMonitor, ConexaoNaoRastreiaOsParametrosDeLogin)
{
    // The connection is closed first, so the reopen inside ExecutaSQLString happens with the
    // monitor on and would show any traced login.
    conexao->SQLConnection->Close();
    conexao->HabilitaMonitor(true);
    EXPECT_EQ(conexao->ExecutaSQLString("select 1 from RDB$DATABASE"), QStringLiteral("1"));
    const QString senha = conexao->SQLConnection->ParamValue(QStringLiteral("Password"));
    // The password must not be empty, or the contains() check below would prove nothing.
    ASSERT_FALSE(senha.isEmpty());
    for (const QString &l : Linhas()) {
        EXPECT_FALSE(l.contains(senha)) << l.toStdString();
        EXPECT_FALSE(l.contains(QStringLiteral("Password"), Qt::CaseInsensitive)) << l.toStdString();
    }
    // Only the select is logged: no connect or parameter lines.
    EXPECT_EQ(Linhas().size(), 1);
}

TEST_F(ConnMonitor, MonitorDoModuloServidorGravaMonitor0)
{
    TSQLMonitor *monitor = conexao->Servidor()->SQLMonitor1;
    // The server module's monitor starts inactive and unattached, so the test wires it to the
    // connection by hand.
    EXPECT_FALSE(monitor->Active());
    monitor->SetSQLConnection(conexao->SQLConnection);
    monitor->SetActive(true);

    // The same tidying applies here: the three spaces collapse, and the line goes to Monitor0.txt.
    conexao->ExecutaSQLString("select   7 from RDB$DATABASE");
    EXPECT_EQ(Linhas("Monitor0.txt"), QStringList{Carimbo + QStringLiteral(" -  select 7 from RDB$DATABASE")});
    // The connection module's monitor stays off: no file of its own.
    EXPECT_FALSE(QFile::exists(Caminho("monitor.txt")));
}
