#pragma once
// The trace handler shared by the SQL monitors of the connection modules
// (SQLMonitor1LogTrace of TdmConexao and TdmConexaoServer) and the file it
// keeps.
//
// Each traced call leaves its line at the end of the monitor's trace list.
// The handler tidies that line (runs of blanks become one blank, then it is
// trimmed), drops the drivers' internal lines (beginning with "OCI", or with
// "INTER", "OLEDB" or "DB2 -" as their first five characters), and otherwise
// puts the local date-time in the user's format and " -  " in front of it and
// saves the trace list to the module's file: the file always holds the kept
// lines, one per line, CR LF, in windows-1252.
//
// A file that cannot be written raises rtl::Exception, which reaches the
// caller of the traced SQL call.
#include <QString>
#include <QStringList>

class TSQLMonitor;

// The folder of the monitor files: the executable's folder as the session
// context gives it (TAplicacao::DiretorioPrograma, so a test can give each
// session a folder of its own), or the application's folder without one.
QString PastaMonitor();

// Keeps a file equal to a growing list of lines without writing the whole
// list each time: while the file is still the one this object last wrote
// (same name, same size, and the list still holds the lines written then),
// only the new lines are appended; otherwise the file is rewritten.
class TArquivoMonitor
{
public:
    void Salva(const QStringList &Linhas, const QString &Caminho);
    // The next save rewrites the file (the monitor was switched on again).
    void Reinicia();

private:
    QString FCaminho;
    qsizetype FLinhas = 0;
    QString FUltimaLinha;
    qint64 FBytes = -1;
};

// The handler's work on `Monitor`'s last trace line; nothing while the
// monitor is inactive or its list is empty.
void TrataLinhaMonitor(TSQLMonitor &Monitor, TArquivoMonitor &Arquivo, const QString &Caminho);
