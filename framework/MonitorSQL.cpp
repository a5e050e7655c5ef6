/*
 * The monitor's trace handler edits the list's newest line in place and then hands the whole list
 * to a TArquivoMonitor for writing. Salva remembers the path, line count, last line and byte size
 * of its previous successful write, and uses them to decide between appending the new lines and
 * rewriting the file. Reinicia forgets that state, forcing a rewrite at the next save.
 */
#include "framework/MonitorSQL.h"

#include "framework/BrevikUtilsLog.h"
#include "framework/UAplicacao.h"
#include "platform/data/SqlMonitor.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

const QLatin1String FimDeLinha("\r\n");

// Lines the database drivers trace about their own calls, not the program's SQL.
bool LinhaInternaDriver(const QString &linha)
{
    // Lines starting with "OCI" are caught at any length. The other prefixes are compared against
    // the first five characters only.
    if (linha.startsWith(QLatin1String("OCI")))
        return true;
    const QString inicio = linha.left(5);
    return inicio == QLatin1String("INTER") || inicio == QLatin1String("OLEDB")
        || inicio == QLatin1String("DB2 -");
}

[[noreturn]] void FalhaGravacao(const QString &caminho, const QString &motivo)
{
    // The message carries the path and the device's error text. The exception reaches whoever made
    // the traced call.
    throw rtl::Exception(
        QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, motivo));
}

} // namespace

QString PastaMonitor()
{
    return Aplicacao ? Aplicacao->DiretorioPrograma() : QCoreApplication::applicationDirPath();
}

void TArquivoMonitor::Reinicia()
{
    FCaminho.clear();
    FLinhas = 0;
    FUltimaLinha.clear();
    FBytes = -1;
}

void TArquivoMonitor::Salva(const QStringList &Linhas, const QString &Caminho)
{
    // Appending is sound only while nobody else changed the file or the list
    // below the lines written last time.
    const bool acrescenta = FBytes >= 0 && FLinhas > 0 && Caminho == FCaminho
        && FLinhas <= Linhas.size() && Linhas[FLinhas - 1] == FUltimaLinha
        && QFileInfo(Caminho).size() == FBytes;
    // Example: the last save wrote 3 lines, and the list now holds 5 with its third line unchanged
    // and the file size as recorded. Then primeira is 3, only the last two lines are encoded and
    // appended, and bytesAntes carries the old size forward.
    const qsizetype primeira = acrescenta ? FLinhas : 0;
    const qint64 bytesAntes = acrescenta ? FBytes : 0;
    // A failure below leaves the file unknown: the next save rewrites it.
    Reinicia();

    QByteArray bytes;
    for (qsizetype i = primeira; i < Linhas.size(); ++i)
        bytes += TextoWindows1252(Linhas[i] + FimDeLinha);

    QFile arquivo(Caminho);
    const QIODevice::OpenMode modo = acrescenta ? QIODevice::WriteOnly | QIODevice::Append
                                                : QIODevice::WriteOnly | QIODevice::Truncate;
    // A rewrite truncates, so stale content after an earlier failure is dropped.
    if (!arquivo.open(modo))
        FalhaGravacao(Caminho, arquivo.errorString());
    if (arquivo.write(bytes) != bytes.size() || !arquivo.flush())
        FalhaGravacao(Caminho, arquivo.errorString());
    arquivo.close();

    // The state is recorded only after a full write and flush. Any throw above leaves it reset.
    FCaminho = Caminho;
    FLinhas = Linhas.size();
    FUltimaLinha = Linhas.isEmpty() ? QString() : Linhas.last();
    FBytes = bytesAntes + bytes.size();
}

void TrataLinhaMonitor(TSQLMonitor &Monitor, TArquivoMonitor &Arquivo, const QString &Caminho)
{
    QStringList &lista = Monitor.TraceList();
    if (!Monitor.Active() || lista.isEmpty())
        return;

    QString linha = lista.last();
    // One replace pass can leave pairs behind ("a   b" gives "a  b"), so the loop repeats until no
    // double blank remains.
    while (linha.contains(QLatin1String("  ")))
        linha.replace(QLatin1String("  "), QLatin1String(" "));
    linha = rtl::Trim(linha);
    if (LinhaInternaDriver(linha)) {
        // A driver's internal line is removed from the list itself, so it never reaches the file.
        lista.removeLast();
        return;
    }
    // The stamped text replaces the list entry, so the file and the append check in Salva both see
    // that form.
    lista.last() = rtl::DateTimeToStr(rtl::Now()) + QStringLiteral(" -  ") + linha;
    Arquivo.Salva(lista, Caminho);
}
