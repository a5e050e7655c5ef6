#include "framework/BrevikUtilsMemoria.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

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
    malloc_trim(0);
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents();
}
