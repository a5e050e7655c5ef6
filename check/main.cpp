#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Verificação de divergências na Composição Diária do Estoque"));
    w.show();
    return app.exec();
}
