#pragma once
// Plain text logs of BrevikUtils.
//
// GravaLinhaArquivo appends "[dd/mm/yyyy] [hh:nn:ss] : text" to a short
// diagnostic log (logeis.txt, the check's SQL log) and returns "NULL"; errors
// reach the caller as rtl::Exception. GravaLog appends
// "yyyy/mm/dd - HH:nn:ss:zzz : " + Texto1 + Texto2 to a rotating log and moves
// the file aside as "Log" + yyyymmddHHnnsszzz + ".txt" (same folder) once it
// passes 500,000 bytes; it never reports an error and returns "".
//
// Lines end with CR LF and are written in windows-1252, except that a file
// beginning with a UTF-8 or UTF-16 byte-order mark keeps that encoding. Both
// routines only append; neither keeps the file open between calls. The time
// comes from the run time's clock (rtl::Now).
//
// File names: "\" is read as "/"; a name on a Windows drive ("C:\Temp\x.txt")
// goes to the configured log folder under its own file name; a relative name
// resolves against the current folder.

#include <QByteArray>
#include <QString>

QString GravaLinhaArquivo(const QString &NomeArquivo, const QString &Texto);
QString GravaLog(const QString &NomeArquivo, const QString &Texto1, const QString &Texto2);

// The windows-1252 bytes these logs are written in; characters the code page
// lacks become "?".
QByteArray TextoWindows1252(const QString &Texto);

// The folder that stands for fixed Windows folders. Starts as the environment
// variable DMS_PASTA_LOG, or the system's temporary folder when it is unset.
QString PastaLog();
void DefinePastaLog(const QString &Pasta);
// The local path a log file name stands for (the rules above).
QString CaminhoArquivoLog(const QString &NomeArquivo);
