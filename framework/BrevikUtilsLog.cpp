/*
 * Appends timestamped lines to log files in two styles: GravaLinhaArquivo throws on failure and
 * returns "NULL", while GravaLog swallows every error and renames its file aside once it grows too
 * large. Both resolve the name through CaminhoArquivoLog. That function consults PastaLog, whose
 * folder is guarded by a mutex and set by DefinePastaLog. Before each write, the first bytes of
 * the existing file pick the encoding, so a file keeps whatever byte-order mark it starts with.
 */
#include "framework/BrevikUtilsLog.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QStringEncoder>

namespace {

QMutex gMutexPasta;
QString gPastaLog;
bool gPastaDefinida = false;

enum class Codificacao { Windows1252, Utf8, Utf16LE, Utf16BE };

// A missing or unreadable file counts as windows-1252, so a new log is created without a
// byte-order mark.
Codificacao CodificacaoDoArquivo(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return Codificacao::Windows1252;
    const QByteArray inicio = f.read(3);
    if (inicio.startsWith("\xEF\xBB\xBF"))
        return Codificacao::Utf8;
    if (inicio.startsWith("\xFF\xFE"))
        return Codificacao::Utf16LE;
    if (inicio.startsWith("\xFE\xFF"))
        return Codificacao::Utf16BE;
    return Codificacao::Windows1252;
}

QByteArray Codifica(const QString &texto, Codificacao cod)
{
    switch (cod) {
    case Codificacao::Utf8: return texto.toUtf8();
    case Codificacao::Utf16LE: {
        QStringEncoder enc(QStringEncoder::Utf16LE);
        return enc.encode(texto);
    }
    case Codificacao::Utf16BE: {
        QStringEncoder enc(QStringEncoder::Utf16BE);
        return enc.encode(texto);
    }
    case Codificacao::Windows1252: break;
    }
    return rtl::ParaWindows1252(texto);
}

} // namespace

QByteArray TextoWindows1252(const QString &Texto)
{
    return rtl::ParaWindows1252(Texto);
}

QString PastaLog()
{
    QMutexLocker trava(&gMutexPasta);
    // Until a non-empty folder is set, the environment variable is read again on every call, so
    // changing it at run time takes effect.
    if (!gPastaDefinida) {
        const QString env = qEnvironmentVariable("DMS_PASTA_LOG");
        return env.isEmpty() ? QDir::tempPath() : env;
    }
    return gPastaLog;
}

void DefinePastaLog(const QString &Pasta)
{
    QMutexLocker trava(&gMutexPasta);
    gPastaLog = Pasta;
    // Passing an empty folder goes back to the environment variable or the temporary folder.
    gPastaDefinida = !Pasta.isEmpty();
}

QString CaminhoArquivoLog(const QString &NomeArquivo)
{
    QString nome = NomeArquivo;
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression unidade(QStringLiteral("^[A-Za-z]:/"));
    // For example, "d:\logs\a.txt" becomes "<log folder>/a.txt", while "logs\a.txt" is only turned
    // into "logs/a.txt" and stays relative.
    if (unidade.match(nome).hasMatch())
        return QDir(PastaLog()).filePath(QFileInfo(nome).fileName());
    return nome;
}

QString GravaLinhaArquivo(const QString &NomeArquivo, const QString &Texto)
{
    const rtl::TDateTime agora = rtl::Now();
    const QString linha = QLatin1Char('[') + rtl::DateToStr(agora) + QStringLiteral("] [")
                          + rtl::TimeToStr(agora) + QStringLiteral("] : ") + Texto + QStringLiteral("\r\n");
    const QString caminho = CaminhoArquivoLog(NomeArquivo);
    // Appending keeps the cost of a line independent of the file's size and
    // never rewrites the lines already there.
    const Codificacao cod = CodificacaoDoArquivo(caminho);
    QFile arquivo(caminho);
    // The file is opened only after its encoding has been read, and it is created if it does not
    // exist.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append))
        throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo [%1]: %2")
                                 .arg(caminho, arquivo.errorString()));
    const QByteArray bytes = Codifica(linha, cod);
    if (arquivo.write(bytes) != bytes.size())
        throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo [%1]: %2")
                                 .arg(caminho, arquivo.errorString()));
    arquivo.close();
    return QStringLiteral("NULL");
}

QString GravaLog(const QString &NomeArquivo, const QString &Texto1, const QString &Texto2)
{
    constexpr qint64 kLimite = 500000;
    constexpr qint64 kBloco = 128;
    try {
        const QString caminho = CaminhoArquivoLog(NomeArquivo);
        const QString linha = rtl::FormatDateTime(QStringLiteral("yyyy/mm/dd - HH:nn:ss:zzz"), rtl::Now())
                              + QStringLiteral(" : ") + Texto1 + Texto2 + QStringLiteral("\r\n");
        // The encoding is read before the line is added, so the first line of a new file is in
        // windows-1252.
        const Codificacao cod = CodificacaoDoArquivo(caminho);
        QFile arquivo(caminho);
        // A file that cannot be opened drops the line without raising.
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append))
            return QString();
        arquivo.write(Codifica(linha, cod));
        arquivo.close();
        // The size is counted in whole 128-byte units, as the original
        // buffered writer saw it before closing.
        const qint64 contado = QFileInfo(caminho).size() / kBloco * kBloco;
        // For example, a 500,060-byte file counts as 3906 × 128 = 499,968 and stays, while a
        // 500,100-byte file counts as 500,096 and is renamed.
        if (contado > kLimite) {
            // The new name carries milliseconds, so two rotations within the same second still get
            // distinct names.
            const QString novo = QFileInfo(caminho).absoluteDir().filePath(
                QStringLiteral("Log") + rtl::FormatDateTime(QStringLiteral("yyyymmddHHnnsszzz"), rtl::Now())
                + QStringLiteral(".txt"));
            QFile::rename(caminho, novo); // a failed rename is tried again on the next call
        }
    } catch (...) {
        // The rotating log never disturbs its caller.
    }
    return QString();
}
