// Text logs: line formats, appending, encodings, Windows folders and the
// rotation of the millisecond log.
#include "framework/BrevikUtilsLog.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Le(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Grava(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class UtilsLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        relogio = std::make_shared<rtl::FixedClock>(rtl::EncodeDateTime(2024, 3, 15, 14, 5, 9, 123));
        uso = std::make_unique<rtl::ScopedClock>(relogio);
    }
    void TearDown() override { DefinePastaLog(QString()); }

    QString Caminho(const QString &nome) const { return pasta.filePath(nome); }

    QTemporaryDir pasta;
    std::shared_ptr<rtl::FixedClock> relogio;
    std::unique_ptr<rtl::ScopedClock> uso;
};

} // namespace

TEST_F(UtilsLog, GravaLinhaArquivoCreatesThenAppends)
{
    const QString arquivo = Caminho("logeis.txt");
    EXPECT_EQ(GravaLinhaArquivo(arquivo, "primeira"), "NULL");
    EXPECT_EQ(Le(arquivo), "[15/03/2024] [14:05:09] : primeira\r\n");

    relogio->Advance(61000);
    EXPECT_EQ(GravaLinhaArquivo(arquivo, QString::fromUtf8("Não foi possível")), "NULL");
    EXPECT_EQ(Le(arquivo), "[15/03/2024] [14:05:09] : primeira\r\n"
                           "[15/03/2024] [14:06:10] : N\xE3o foi poss\xEDvel\r\n");  // windows-1252
}

TEST_F(UtilsLog, GravaLinhaArquivoKeepsTheEncodingOfAMarkedFile)
{
    const QString arquivo = Caminho("utf8.txt");
    Grava(arquivo, "\xEF\xBB\xBFlinha\r\n");
    GravaLinhaArquivo(arquivo, QString::fromUtf8("ção"));
    EXPECT_EQ(Le(arquivo), "\xEF\xBB\xBFlinha\r\n[15/03/2024] [14:05:09] : \xC3\xA7\xC3\xA3o\r\n");
}

TEST_F(UtilsLog, GravaLinhaArquivoReportsAFolderThatDoesNotExist)
{
    EXPECT_THROW(GravaLinhaArquivo(Caminho("nao/existe/log.txt"), "x"), rtl::Exception);
}

TEST_F(UtilsLog, WindowsFoldersBecomeTheLogFolder)
{
    DefinePastaLog(pasta.path());
    EXPECT_EQ(CaminhoArquivoLog("C:\\Temp\\LogProcessoBitributacao.txt"), Caminho("LogProcessoBitributacao.txt"));
    EXPECT_EQ(CaminhoArquivoLog("d:/x/y.txt"), Caminho("y.txt"));
    EXPECT_EQ(CaminhoArquivoLog("/srv/dms\\SQL_Stoqval_1.log"), "/srv/dms/SQL_Stoqval_1.log");
    EXPECT_EQ(CaminhoArquivoLog("logeis.txt"), "logeis.txt");

    GravaLog("C:\\Temp\\LogProcessoBitributacao.txt", "Atualiza: ", "update X");
    EXPECT_EQ(Le(Caminho("LogProcessoBitributacao.txt")), "2024/03/15 - 14:05:09:123 : Atualiza: update X\r\n");
}

TEST_F(UtilsLog, GravaLogLineFormats)
{
    const QString arquivo = Caminho("rot.txt");
    EXPECT_EQ(GravaLog(arquivo, "so o primeiro", ""), "");
    relogio->Set(rtl::EncodeDateTime(2024, 12, 1, 9, 0, 0, 7));
    GravaLog(arquivo, "a", "b");
    EXPECT_EQ(Le(arquivo), "2024/03/15 - 14:05:09:123 : so o primeiro\r\n"
                           "2024/12/01 - 09:00:00:007 : ab\r\n");
}

TEST_F(UtilsLog, GravaLogRotatesPast500000CountedBytes)
{
    const QString arquivo = Caminho("rot.txt");
    const QByteArray linha = "2024/03/15 - 14:05:09:123 : x\r\n";   // what one call writes
    // After the first write the file holds 500,095 bytes: 3,906 whole units
    // of 128 (499,968 bytes) are counted, so it stays.
    Grava(arquivo, QByteArray(500095 - linha.size(), 'a'));
    GravaLog(arquivo, "x", "");
    EXPECT_EQ(QFileInfo(arquivo).size(), 500095);
    EXPECT_TRUE(QDir(pasta.path()).entryList({"Log*.txt"}).isEmpty());

    // The next write reaches 3,907 units (500,096 bytes): the file moves aside.
    relogio->Advance(1000);
    GravaLog(arquivo, "x", "");
    EXPECT_FALSE(QFileInfo::exists(arquivo));
    const QString rodado = Caminho("Log20240315140510123.txt");
    ASSERT_TRUE(QFileInfo::exists(rodado));
    EXPECT_EQ(QFileInfo(rodado).size(), 500095 + linha.size());

    // The next call starts a new file under the given name.
    GravaLog(arquivo, "novo", "");
    EXPECT_EQ(Le(arquivo), "2024/03/15 - 14:05:10:123 : novo\r\n");
}

TEST_F(UtilsLog, GravaLogIgnoresAFolderThatDoesNotExist)
{
    EXPECT_EQ(GravaLog(Caminho("nao/existe/log.txt"), "a", "b"), "");
    EXPECT_FALSE(QFileInfo::exists(Caminho("nao")));
}

// A test run never writes into the log folder a user reads (the system's
// temporary folder by default): every run of a test program has a folder of
// its own, which the programs it starts inherit (DMS_PASTA_LOG).
TEST_F(UtilsLog, TheTestRunLogsIntoAFolderOfItsOwn)
{
    const QString pastaDoTeste = PastaLog();
    EXPECT_NE(QDir(pastaDoTeste).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
    EXPECT_TRUE(QFileInfo(pastaDoTeste).fileName().startsWith(QStringLiteral("dms-testes-log-")))
        << pastaDoTeste.toStdString();
    EXPECT_TRUE(QFileInfo(pastaDoTeste).isDir());
    EXPECT_EQ(qEnvironmentVariable("DMS_PASTA_LOG"), pastaDoTeste);
}
