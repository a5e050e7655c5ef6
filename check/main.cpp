// The program block: the application, its icon and the main form, which
// builds every module in its FormCreate.
#include "check/EncerramentoSinal.h"
#include "check/Principal.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QIcon>

#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(stoqval);
    app.setWindowIcon(QIcon(QStringLiteral(":/Icon_1")));
    int resultado = EXIT_FAILURE;
    // Last resort: every slot has its own guard, so only a failure outside
    // them (building the form, a module freed at the end) lands here. It is
    // shown like any other, and the program ends with a failure status.
    ui::ReportExceptions([&] {
        frmPrincipal = new TfrmPrincipal;
        frmPrincipal->show();
        // After the form has attached the database (and the engine its own
        // signal handlers), so that ours are the ones in force.
        InstalaEncerramentoPorSinal();
        resultado = app.exec();
    });
    delete frmPrincipal;
    if (!ui::ReportExceptions([] { LiberaModulos(); }))
        resultado = EXIT_FAILURE;
    return resultado;
}
