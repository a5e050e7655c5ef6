// The program block: the application, its language and icon, and the main
// form, which builds every module in its FormCreate.
#include "check/EncerramentoSinal.h"
#include "check/OpcoesPrograma.h"
#include "check/Principal.h"
#include "framework/TerminaAplicacao.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Idioma.h"
#include "platform/ui/ScriptedDialogService.h"
#include "server/ServicosSoap.h"

#include <QApplication>
#include <QDialog>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

namespace {

// Unattended runs (DMS_DIALOGOS_SEM_TELA=1: scripted checks of an
// installation, the tests that start this program): every box is written to
// standard error, one line each, and answered as an unscripted box is (its
// default), so nothing waits for a user.
class TDialogosSemTela : public ui::ScriptedDialogService
{
public:
    int ExecuteMessage(const ui::MessageRequest &request) override
    {
        Escreve("caixa", request.text);
        return ScriptedDialogService::ExecuteMessage(request);
    }
    void ExecuteShowMessage(const QString &text) override
    {
        Escreve("mensagem", text);
        ScriptedDialogService::ExecuteShowMessage(text);
    }
    void ExecuteShowException(const QString &text) override
    {
        Escreve("erro", text);
        ScriptedDialogService::ExecuteShowException(text);
    }
    bool ExecuteInput(ui::InputRequest &request) override
    {
        Escreve("pergunta", request.prompt);
        return ScriptedDialogService::ExecuteInput(request);
    }
    int ExecuteModal(QDialog &dialog) override
    {
        Escreve("formulario", dialog.objectName());
        return ScriptedDialogService::ExecuteModal(dialog);
    }
    bool ExecuteFile(ui::FileRequest &request) override
    {
        Escreve("arquivo", request.caption);
        return ScriptedDialogService::ExecuteFile(request);
    }

private:
    static void Escreve(const char *tipo, const QString &texto)
    {
        QString linha = texto;
        linha.replace(u'\n', u' ');
        std::fprintf(stderr, "stoqval %s: %s\n", tipo, linha.toUtf8().constData());
        std::fflush(stderr);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // Before the application exists: neither the usage nor a refusal needs a
    // display (without one, building the application would abort the
    // program). Status 2 for a wrong usage, as command line tools answer it
    // (1 is a failed start-up).
    const TLeituraArgumentos argumentos = LeArgumentos(argc, argv);
    if (argumentos.Acao == TLeituraArgumentos::TAcao::Ajuda) {
        EscreveUso(stdout);
        return EXIT_SUCCESS;
    }
    if (argumentos.Acao == TLeituraArgumentos::TAcao::Recusar) {
        EscreveRecusa(argumentos);
        return 2;
    }
    // Before any thread exists, so that every thread inherits it.
    RetemSinaisDeEncerramento();
    ui::PreparaIdiomaPortugues();
    QApplication app(argc, argv);
    // The application took its own options out of argv; whatever is left
    // (an X11 option on another platform) is none of the program's.
    if (!ArgumentosAceitos(argc, argv))
        return 2;
    ui::ConfiguraIdiomaPortugues(app);
    Q_INIT_RESOURCE(stoqval);
    app.setWindowIcon(QIcon(QStringLiteral(":/Icon_1")));
    if (qEnvironmentVariable("DMS_DIALOGOS_SEM_TELA") == QLatin1String("1"))
        ui::SetDialogService(std::make_shared<TDialogosSemTela>());

    int resultado = EXIT_FAILURE;
    // Last resort: every slot has its own guard, so only a failure outside
    // them (building the form, a module freed at the end) lands here. It is
    // shown like any other, and the program ends with a failure status.
    ui::ReportExceptions([&] {
        // The SOAP bindings are registered before any module could ask for one.
        RegistraServicosSoap();
        frmPrincipal = new TfrmPrincipal;
        // Start-up asked to end (the connection failed, its message already
        // shown): the form never opens and the program ends with a failure.
        if (ApplicationTerminated())
            return;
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
