// Lines of the general operations (web requests and their answers) written
// into the connection module's SQL trace through the general modules.
#include "gen_fixture.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Reads the file as Latin-1 and splits it on CRLF. The final CRLF leaves an empty last item, which
// is dropped, and a file that can't be opened gives an empty list.
QStringList LinhasArquivo(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList linhas = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

} // namespace

TEST_F(GenInicio, RegistraMonitorEscreveNoTraceSoQuandoEleEstaLigado)
{
    // A fixed clock makes every stamp read 13/12/2026 09:05:07, so the expected lines can be
    // written out in full.
    const rtl::ScopedClock relogio(
        std::make_shared<rtl::FixedClock>(rtl::EncodeDateTime(2026, 12, 13, 9, 5, 7, 0)));
    QTemporaryDir pasta;
    aplicacao.SetDiretorioPrograma(pasta.path());
    const QString arquivo = pasta.filePath(QStringLiteral("monitor.txt"));
    ASSERT_TRUE(Inicia());

    EXPECT_FALSE(geral->MonitorAtivo());
    geral->RegistraMonitor(QStringLiteral("POST - https://api.exemplo/x"));
    // With the monitor off, no file is made and the connection's trace stays empty.
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_TRUE(conexao->SQLMonitor1->TraceList().isEmpty());

    conexao->HabilitaMonitor(true);
    EXPECT_TRUE(geral->MonitorAtivo());
    geral->RegistraMonitor(QStringLiteral("POST - https://api.exemplo/x"));
    geral->RegistraMonitor(QStringLiteral("  Request:   {\"a\":  1}  "));
    geral->RegistraMonitor(QStringLiteral("OCI interno"));
    // The expected text leaves out the line starting with OCI. It also shows the request line
    // trimmed and its inner runs of spaces cut to one.
    EXPECT_EQ(LinhasArquivo(arquivo),
              (QStringList{QStringLiteral("13/12/2026 09:05:07 -  POST - https://api.exemplo/x"),
                           QStringLiteral("13/12/2026 09:05:07 -  Request: {\"a\": 1}")}));

    conexao->HabilitaMonitor(false);
    EXPECT_FALSE(geral->MonitorAtivo());
    geral->RegistraMonitor(QStringLiteral("Response: ok"));
    // Turning the monitor off stops the writing but keeps the file, so its two lines remain.
    EXPECT_EQ(LinhasArquivo(arquivo).size(), 2);
}
