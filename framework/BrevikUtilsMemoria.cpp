#include "framework/BrevikUtilsMemoria.h"

#include <QFile>

#include <malloc.h>
#include <unistd.h>

qint64 MemoriaUsadaKB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> campos = statm.readAll().simplified().split(' ');
    if (campos.size() < 2)
        return 0;
    bool ok = false;
    const qint64 paginas = campos[1].toLongLong(&ok);
    const long tamanhoPagina = sysconf(_SC_PAGESIZE);
    if (!ok || tamanhoPagina <= 0)
        return 0;
    return paginas * tamanhoPagina / 1024;
}

void LiberaMemoria()
{
    // Only the trim: this runs while a connection opens (SQLConnectionAfterConnect)
    // and from the memory timer, where letting queued clicks and timers run
    // would re-enter work that is half done.
    malloc_trim(0);
}
