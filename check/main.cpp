// The program block: the application, its icon and the main form, which
// builds every module in its FormCreate.
#include "check/Principal.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(stoqval);
    app.setWindowIcon(QIcon(QStringLiteral(":/Icon_1")));
    frmPrincipal = new TfrmPrincipal;
    frmPrincipal->show();
    const int resultado = app.exec();
    delete frmPrincipal;
    LiberaModulos();
    return resultado;
}
