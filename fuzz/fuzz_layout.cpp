// The layout blob of GER_GRID_USUARIO: the stream header and its length, and
// the tag block with the colours and the legend setting, read the way
// AplicaConfiguracaoAuxiliar reads them. Any blob is recognised or refused;
// colour texts convert or raise.
#include "FuzzApoio.h"
#include "components/cxCores.h"
#include "components/cxDBGridBrevik.h"

#include <QApplication>

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Colours resolve against the application's palette: a widgets
    // application (offscreen), as the grid runs in.
    static int argc = 1;
    static char nome[] = "fuzz_layout";
    static char *argv[] = {nome, nullptr};
    static QApplication app(argc, argv);
    const QByteArray blob(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)TcxDBGridBrevik::StreamReconhecido(blob);
    const QString texto = QString::fromLatin1(blob);
    for (const char *tag : {"COR-BKG-TITULO", "COR-BKG-TOTTITULO", "COR-BKG-GRUPO", "COR-BKG-LINHA"}) {
        try {
            (void)cx::ParaQColor(cx::StringToColor(TcxDBGridBrevik::ObtemTagConfiguracao(texto, QString::fromLatin1(tag))));
        } catch (const std::exception &) {
        }
    }
    bool ok = false;
    (void)TcxDBGridBrevik::ObtemTagConfiguracao(texto, QStringLiteral("LEG-BKG-VALOR")).toInt(&ok);
    return 0;
}
