// dms_sonda_idioma: starts as the program does as to language, then lists a
// folder through Qt's file dialog, one line per entry ("name;type;date" as
// the dialog's model shows them), and last the environment's LC_ALL and the
// C library's numeric locale ("ambiente;LC_ALL;LC_NUMERIC").
//
//   dms_sonda_idioma PASTA
#include "platform/ui/Idioma.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>

#include <clocale>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 3;
    const bool preparado = ui::PreparaIdiomaPortugues();
    QApplication app(argc, argv);
    ui::ConfiguraIdiomaPortugues(app);
    if (!preparado)
        return 1;

    const QString pasta = QString::fromLocal8Bit(argv[1]);
    QFileDialog dialogo(nullptr, QStringLiteral("Abrir"), pasta);
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.show();
    auto *modelo = dialogo.findChild<QFileSystemModel *>();
    if (!modelo)
        return 1;
    const QModelIndex raiz = modelo->index(pasta);
    // The model reads the folder on a thread of its own.
    QElapsedTimer relogio;
    relogio.start();
    while (modelo->rowCount(raiz) == 0 && relogio.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    modelo->sort(0);
    QApplication::processEvents();
    for (int r = 0; r < modelo->rowCount(raiz); ++r) {
        const QString linha = modelo->index(r, 0, raiz).data().toString() + u';'
                              + modelo->index(r, 2, raiz).data().toString() + u';'
                              + modelo->index(r, 3, raiz).data().toString();
        std::printf("%s\n", linha.toUtf8().constData());
    }
    std::printf("ambiente;%s;%s\n", qgetenv("LC_ALL").constData(), std::setlocale(LC_NUMERIC, nullptr));
    return 0;
}
