#pragma once
// The one way this program starts another program or hands an address to the
// desktop: the web menus, the partner pages and the payment page call it.
//
// A program is started with an argument list, never through a shell, and
// never waited for. An address goes to the desktop's handler for its scheme
// (QDesktopServices) only when it is http or https; any other address (file:,
// a local path, a custom scheme) is refused before it reaches the launcher.
//
// Command lines and addresses may carry a login token with the user's
// password, so nothing here writes them to a log, a trace or a message.
//
// Tests install TLancadorGravador, which records each call and starts nothing:
//
//     ui::TLancadorGravador lancador;        // installed until it dies
//     dmGeral->AbreMenuWeb("15020", {});
//     lancador.Lancamentos()[0].Programa == "chrome"
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace ui {

class ILancador
{
public:
    virtual ~ILancador() = default;
    // Starts Programa with Argumentos as they stand (each one a single
    // argument of the new process); true when the process was started.
    // *Pid, when given, receives its process id (0 when it did not start).
    virtual bool IniciaPrograma(const QString &Programa, const QStringList &Argumentos, qint64 *Pid) = 0;
    // Opens an http or https address with the desktop's handler.
    virtual bool AbreEndereco(const QUrl &Endereco) = 0;
};

// The launcher in use (the desktop one unless a test installed another).
ILancador &Lancador();
// Installs a launcher (null: the desktop one) and answers the one it replaces.
ILancador *DefineLancador(ILancador *Novo);

// Through the launcher in use.
bool IniciaPrograma(const QString &Programa, const QStringList &Argumentos, qint64 *Pid = nullptr);
// False, and nothing opened, for an address that is not a valid http or
// https one.
bool AbreEndereco(const QUrl &Endereco);
// True for a valid http or https address (scheme in any case).
bool EnderecoWeb(const QUrl &Endereco);

// The web browser the program starts when no browser is configured for the
// session: the setting DMS_NAVEGADOR of the environment until the program
// sets one, "chrome" by default. Any program that takes "--app=<address>"
// for a window without the browser's bars will do (chrome, chromium, edge).
QString ProgramaNavegador();
void DefineProgramaNavegador(const QString &Programa);  // empty: back to the default

// A launcher that records what it was asked and starts nothing. It installs
// itself on construction and puts the previous one back when it dies.
class TLancadorGravador : public ILancador
{
public:
    struct TLancamento
    {
        QString Programa;          // empty for an address
        QStringList Argumentos;
        QUrl Endereco;             // empty for a program
    };

    TLancadorGravador();
    ~TLancadorGravador() override;
    TLancadorGravador(const TLancadorGravador &) = delete;
    TLancadorGravador &operator=(const TLancadorGravador &) = delete;

    bool IniciaPrograma(const QString &Programa, const QStringList &Argumentos, qint64 *Pid) override;
    bool AbreEndereco(const QUrl &Endereco) override;

    const QList<TLancamento> &Lancamentos() const { return FLancamentos; }
    void Limpa() { FLancamentos.clear(); }
    // What the recorded calls answer (true by default: started).
    void DefineResultado(bool Resultado) { FResultado = Resultado; }

private:
    QList<TLancamento> FLancamentos;
    ILancador *FAnterior = nullptr;
    bool FResultado = true;
};

} // namespace ui
