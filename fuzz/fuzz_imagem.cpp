// The image resizer on any bytes: the first byte picks the type (0 to 4, told
// from the picture when 0), the rest is the picture. A picture is written
// whole, as a JPEG of the canvas size, or nothing is written at all.
#include "FuzzApoio.h"
#include "components/AwResizeImage.h"

#include <QBuffer>
#include <QGuiApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char nome[] = "fuzz_imagem";
    static char *argv[] = {nome, nullptr};
    static QGuiApplication app(argc, argv);
    if (size < 1)
        return 0;
    const quint8 tipo = quint8(data[0] % 5);
    QBuffer origem;
    origem.setData(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    origem.open(QIODevice::ReadOnly);
    QByteArray saida;
    QBuffer destino(&saida);
    destino.open(QIODevice::WriteOnly);
    const int r = RedimensionaImagem(origem, destino, 24, 16, cx::clBlue, tipo);
    if (r == 0 && !saida.isEmpty())
        fuzz::Falha("0 answered after writing to the target");
    if (r == 1) {
        QImage lida;
        if (!awresize::LeJPEG(saida, lida) || lida.size() != QSize(24, 16))
            fuzz::Falha("1 answered without a whole JPEG of the canvas size");
    }
    if (r != 0 && r != 1)
        fuzz::Falha("answer other than 0 or 1");
    return 0;
}
