// The program block: the application, its icon and the main form, which
// builds every module in its FormCreate.
#include "check/EncerramentoSinal.h"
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
    // After the form has attached the database (and the engine its own
    // signal handlers), so that ours are the ones in force.
    InstalaEncerramentoPorSinal();
    const int resultado = app.exec();
    delete frmPrincipal;
    LiberaModulos();
    return resultado;
}
