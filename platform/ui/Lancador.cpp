/*
 * Keeps the launcher in use as a global pointer to the desktop implementation or to one a test
 * installed. The free functions check their input before delegating: an empty program name or an
 * address that is not http/https never reaches the launcher. The browser program is read once from
 * the environment and cached under a mutex. TLancadorGravador installs itself in its constructor
 * and restores what it replaced in its destructor.
 */
#include "platform/ui/Lancador.h"

#include <QDesktopServices>
#include <QMutex>
#include <QProcess>

namespace ui {

namespace {

class TLancadorDesktop : public ILancador
{
public:
    bool IniciaPrograma(const QString &Programa, const QStringList &Argumentos, qint64 *Pid) override
    {
        qint64 pid = 0;
        // startDetached passes the list to the new process as it stands: no
        // shell, so a quote or a ";" in an address is only text.
        const bool iniciado = QProcess::startDetached(Programa, Argumentos, QString(), &pid);
        // On failure *Pid gets 0, whatever startDetached left in pid.
        if (Pid)
            *Pid = iniciado ? pid : 0;
        return iniciado;
    }

    bool AbreEndereco(const QUrl &Endereco) override { return QDesktopServices::openUrl(Endereco); }
};

TLancadorDesktop gDesktop;
ILancador *gLancador = &gDesktop;

QMutex gMutexNavegador;
bool gNavegadorLido = false;
QString gNavegador;

} // namespace

ILancador &Lancador()
{
    return *gLancador;
}

ILancador *DefineLancador(ILancador *Novo)
{
    ILancador *anterior = gLancador;
    gLancador = Novo ? Novo : &gDesktop;
    // Answers null instead of the desktop launcher. Passing that null back reinstalls the desktop
    // one, which is how TLancadorGravador's destructor restores it.
    return anterior == &gDesktop ? nullptr : anterior;
}

bool IniciaPrograma(const QString &Programa, const QStringList &Argumentos, qint64 *Pid)
{
    // Cleared first so that the early refusal also leaves *Pid at 0.
    if (Pid)
        *Pid = 0;
    if (Programa.isEmpty())
        return false;
    return Lancador().IniciaPrograma(Programa, Argumentos, Pid);
}

bool EnderecoWeb(const QUrl &Endereco)
{
    const QString esquema = Endereco.scheme().toLower();
    return Endereco.isValid() && (esquema == QLatin1String("http") || esquema == QLatin1String("https")) &&
           !Endereco.host().isEmpty();
}

bool AbreEndereco(const QUrl &Endereco)
{
    if (!EnderecoWeb(Endereco))
        return false;
    return Lancador().AbreEndereco(Endereco);
}

QString ProgramaNavegador()
{
    QMutexLocker trava(&gMutexNavegador);
    // The environment is read only once. DefineProgramaNavegador also sets the flag, so once a
    // program has been set the environment is never consulted.
    if (!gNavegadorLido) {
        gNavegadorLido = true;
        gNavegador = qEnvironmentVariable("DMS_NAVEGADOR");
    }
    // An empty setting falls back to "chrome", so DefineProgramaNavegador("") restores the
    // default.
    return gNavegador.isEmpty() ? QStringLiteral("chrome") : gNavegador;
}

void DefineProgramaNavegador(const QString &Programa)
{
    QMutexLocker trava(&gMutexNavegador);
    gNavegadorLido = true;
    gNavegador = Programa;
}

TLancadorGravador::TLancadorGravador() : FAnterior(DefineLancador(this)) {}

TLancadorGravador::~TLancadorGravador()
{
    DefineLancador(FAnterior);
}

bool TLancadorGravador::IniciaPrograma(const QString &Programa, const QStringList &Argumentos, qint64 *Pid)
{
    FLancamentos.append({Programa, Argumentos, QUrl()});
    if (Pid)
        *Pid = FResultado ? 1 : 0;
    return FResultado;
}

bool TLancadorGravador::AbreEndereco(const QUrl &Endereco)
{
    FLancamentos.append({QString(), QStringList(), Endereco});
    return FResultado;
}

} // namespace ui
