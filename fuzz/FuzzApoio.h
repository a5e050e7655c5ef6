#pragma once
// Small helpers shared by the fuzz targets.
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzz {

// The input as UTF-8 text (invalid sequences become replacement characters,
// as when a file or a packet is decoded).
inline QString Texto(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input cut at its NUL bytes: a statement and its values, a mask and a
// number, and so on.
inline QStringList Partes(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(QChar(0));
}

// Ends the run with a report libFuzzer keeps (the input is saved as a crash).
[[noreturn]] inline void Falha(const char *porque)
{
    fprintf(stderr, "fuzz oracle: %s\n", porque);
    abort();
}

// Qt's text codecs and settings want an application object; one for the
// whole run.
inline void Aplicacao()
{
    static int argc = 1;
    static char nome[] = "fuzz";
    static char *argv[] = {nome, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

} // namespace fuzz
