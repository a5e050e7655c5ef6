// TdmGeral::PagamentOnline: the payment page of the web front end in a
// browser window of its own, logged in with the external-login token whose
// `data` is the payment request, while the calling screen waits.
//
// Following the window: the browser is started with a fresh temporary profile,
// so it is a new browser instance (not a tab handed to one already running)
// and its process lives exactly as long as its window. A watcher thread marks
// that process in JanelaPagamentoEncontrada once it runs; the user-interface
// thread waits for the mark, stops the watcher (and waits for it to end), then
// waits while the process runs. Both waits end when the process ends, so a
// browser that dies early never leaves the screen blocked. Meanwhile the
// screen shows the hourglass, takes no input, and is painted.
//
// The token carries the user's password: it goes only on the browser's
// command line (ui::IniciaPrograma logs nothing) and is cleared from
// TokenPagamentoObservado when the watch ends.
#include "datamodules/udmGeral.h"

#include "datamodules/uPagamentoQRKovraClasses.h"
#include "framework/TokenExternalLogin.h"
#include "framework/UAplicacao.h"
#include "framework/udmConexao.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/CursorEspera.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Lancador.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <thread>

#include <sys/types.h>

QString TokenPagamentoObservado;
std::atomic<qint64> JanelaPagamentoEncontrada{0};

namespace {

// The browser process the watcher follows (0 until it started) and the
// request to stop.
std::atomic<qint64> gProcessoNavegador{0};
std::atomic<bool> gParaObservador{false};

constexpr int kIntervaloObservador = 50;   // ms between the watcher's looks
constexpr int kIntervaloEspera = 100;      // ms between repaints of the waiting screen

// Whether the process runs: it exists and is not a zombie waiting to be
// reaped (a detached browser is reaped by whoever adopted it, maybe late).
bool ProcessoEmExecucao(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;  // no process file system: existing is running
    const QByteArray linha = stat.readAll();
    // "pid (name) S ...": the state follows the last ")" (the name may hold one).
    const qsizetype fim = linha.lastIndexOf(')');
    const char estado = fim >= 0 && fim + 2 < linha.size() ? linha.at(fim + 2) : 'R';
    return estado != 'Z' && estado != 'X';
}

// The screen waits: painted, no input, for `ms` milliseconds.
void EsperaPintando(int ms)
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    rtl::Sleep(ms);
}

const QString kSqlDepartamento = QStringLiteral(
    "select DEPARTAMENTO  \rfrom   CAC_CONTATO   \rwhere  EMPRESA = %1\rand    REVENDA = %2\rand    CONTATO = %3");
const QString kSqlItemPago = QStringLiteral(
    "select STATUS                \rfrom   FAT_PAGTO_QRKOVRA_ITEM \rwhere  EMPRESA = %1\rand    REVENDA = %2\r"
    "and    CONTATO = %3\rand    STATUS IN (3, 5)      ");

// One payment watch: the steps of PagamentOnline once the amount is valid.
struct TObservacaoPagamento
{
    QString Endereco;  // "--app=" argument without the prefix
    std::thread Observador;

    // Starts the watcher, then the browser; false when it could not start.
    bool IniciaNavegador(const QTemporaryDir &perfil)
    {
        gProcessoNavegador = 0;
        gParaObservador = false;
        JanelaPagamentoEncontrada = 0;
        Observador = std::thread([] { ObservaJanelaPagamento(nullptr); });

        const QString configurado = Aplicacao->NavegadorPadrao();
        const QString programa = configurado.isEmpty() ? ui::ProgramaNavegador() : configurado;
        const QStringList argumentos{QStringLiteral("--user-data-dir=") + perfil.path(),
                                     QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check"),
                                     QStringLiteral("--app=") + Endereco};
        qint64 pid = 0;
        if (!perfil.isValid() || !ui::IniciaPrograma(programa, argumentos, &pid) || pid <= 0)
            return false;
        gProcessoNavegador = pid;
        return true;
    }

    // Until the watcher marked the browser (or the browser already ended).
    void EsperaMarcacao()
    {
        const qint64 pid = gProcessoNavegador;
        while (JanelaPagamentoEncontrada == 0 && ProcessoEmExecucao(pid))
            EsperaPintando(kIntervaloEspera);
    }

    void ParaObservador()
    {
        gParaObservador = true;
        if (Observador.joinable())
            Observador.join();
    }

    // While the marked browser runs (its window is open).
    void EsperaFechamento()
    {
        while (ProcessoEmExecucao(JanelaPagamentoEncontrada))
            EsperaPintando(kIntervaloEspera);
    }

    ~TObservacaoPagamento()
    {
        ParaObservador();
        TokenPagamentoObservado.clear();
    }
};

} // namespace

int ObservaJanelaPagamento(void * /*Parametro*/)
{
    while (!gParaObservador) {
        const qint64 pid = gProcessoNavegador;
        if (pid > 0 && ProcessoEmExecucao(pid))
            JanelaPagamentoEncontrada = pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(kIntervaloObservador));
    }
    return 0;
}

bool TdmGeral::PagamentOnline(int empresa, int revenda, int contato, int cliente, const QString &TipoAtendimento,
                              const QString &TipoServicoOS, double valorTotal, double valorCond,
                              QString sPfSolicitacoesOs, bool pFrenteCaixa)
{
    if (valorCond < 0) {
        ui::MessageDlg(QStringLiteral("Valor inválido! Verifique os valores da condição do tipo Q."), ui::mtWarning,
                       ui::mbOK);
        return false;
    }

    TInicializaPagamentoQRKovra pedido;
    pedido.Empresa = empresa;
    pedido.Revenda = revenda;
    pedido.Contato = contato;
    pedido.Cliente = cliente;
    pedido.TipoAtendimento = TipoAtendimento.trimmed().isEmpty() ? QChar() : TipoAtendimento.at(0);
    pedido.TipoServicoOS = TipoServicoOS;
    pedido.SolicitacoesOs = sPfSolicitacoesOs;
    pedido.Tipo = QStringLiteral("Q");
    pedido.Subtipo = QStringLiteral("Q");
    pedido.Valor = valorCond;
    pedido.Usuario = Aplicacao->Usuario();
    pedido.ValorTotal = valorTotal;
    pedido.Departamento =
        contato > 0 ? dmConexao->ExecutaSQLInteger(rtl::Preenche(kSqlDepartamento, empresa, revenda, contato)) : 0;

    // The browser shows the address without the token's line breaks; it is
    // given so, and watched for so.
    const QString token = TokenSemQuebras(TokenExternalLogin(QStringLiteral("meios-de-pagamento"), false, &pedido));
    TokenPagamentoObservado = token;

    {
        const ui::TCursorEspera espera;
        const QTemporaryDir perfil;
        TObservacaoPagamento observacao;
        observacao.Endereco = Aplicacao->URLKovraDMS() + QStringLiteral("/#/externallogin?token=") + token;
        if (observacao.IniciaNavegador(perfil))
            observacao.EsperaMarcacao();
        observacao.ParaObservador();
        observacao.EsperaFechamento();
    }

    bool pago;
    if (pFrenteCaixa)
        pago = dmGeral && dmGeral->CondicoesPosConnectPagamentoCompleto(empresa, revenda, contato, TipoAtendimento,
                                                                         TipoServicoOS);
    else
        pago = dmConexao->ExecutaSQLInteger(rtl::Preenche(kSqlItemPago, empresa, revenda, contato)) > 0;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return pago;
}
