#include "platform/ui/Idioma.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

bool PreparaIdiomaPortugues()
{
    if (QCoreApplication::instance())
        return QLocale::system().name() == QLatin1String("pt_BR");
    // LC_ALL comes first in Qt's reading, as in the C library's.
    const bool havia = qEnvironmentVariableIsSet("LC_ALL");
    const QByteArray anterior = qgetenv("LC_ALL");
    qputenv("LC_ALL", "pt_BR.UTF-8");
    const bool brasil = QLocale::system().name() == QLatin1String("pt_BR");
    if (havia)
        qputenv("LC_ALL", anterior);
    else
        qunsetenv("LC_ALL");
    return brasil;
}

bool ConfiguraIdiomaPortugues(QCoreApplication &app)
{
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brasil);
    // Owned by the application: a translator must outlive every text it serves.
    auto *tradutor = new QTranslator(&app);
    if (!tradutor->load(brasil, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete tradutor;
        return false;
    }
    return QCoreApplication::installTranslator(tradutor);
}

} // namespace ui
