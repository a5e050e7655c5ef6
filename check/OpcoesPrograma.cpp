#include "check/OpcoesPrograma.h"

#include <QFileInfo>
#include <QString>

#include <cstddef>
#include <cstring>

namespace {

// The folder of the executable without an application object (--help is
// answered before one exists): where the program looks for meridan.ini.
QString PastaExecutavel()
{
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    const QString alvo = exe.symLinkTarget();
    return alvo.isEmpty() ? QStringLiteral("a pasta do executável") : QFileInfo(alvo).absolutePath();
}

// Qt's own options, as QApplication takes them out of argv (the X11 ones
// only on that platform; elsewhere they stay in argv and ArgumentosAceitos
// refuses them once the application exists). Named without the dash.
constexpr const char *kOpcoesQtComValor[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger", "qwindowgeometry",
    "qwindowicon", "qwindowtitle", "session", "style", "stylesheet",
    // X11
    "display", "geometry", "title", "icon", "name", "visual",
};
// Written "-style=fusion": the value in the same argument.
constexpr const char *kOpcoesQtComIgual[] = {"style=", "stylesheet=", "qmljsdebugger="};
constexpr const char *kOpcoesQtSemValor[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

bool EhAjuda(const char *arg)
{
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

// The option's name without its dash or dashes ("--platform" and
// "-platform" are one option to Qt); nullptr when `arg` is no option.
const char *NomeOpcao(const char *arg)
{
    if (arg[0] != '-' || arg[1] == '\0')
        return nullptr;
    const char *nome = arg[1] == '-' ? arg + 2 : arg + 1;
    return *nome ? nome : nullptr;
}

template<std::size_t N>
bool Contem(const char *const (&lista)[N], const char *nome)
{
    for (const char *opcao : lista)
        if (std::strcmp(opcao, nome) == 0)
            return true;
    return false;
}

template<std::size_t N>
bool ComecaCom(const char *const (&lista)[N], const char *nome)
{
    for (const char *opcao : lista)
        if (std::strncmp(opcao, nome, std::strlen(opcao)) == 0)
            return true;
    return false;
}

} // namespace

TLeituraArgumentos LeArgumentos(int argc, char *argv[])
{
    TLeituraArgumentos leitura;
    // The first argument not understood; the rest are still read, as a
    // request for the usage wins.
    const auto recusa = [&leitura](const char *arg, bool faltaValor) {
        if (leitura.Acao == TLeituraArgumentos::TAcao::Recusar)
            return;
        leitura.Acao = TLeituraArgumentos::TAcao::Recusar;
        leitura.Recusado = arg;
        leitura.FaltaValor = faltaValor;
    };
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i] ? argv[i] : "";
        if (EhAjuda(arg)) {
            leitura = {};
            leitura.Acao = TLeituraArgumentos::TAcao::Ajuda;
            return leitura;
        }
        const char *nome = NomeOpcao(arg);
        if (nome && Contem(kOpcoesQtComValor, nome)) {
            if (i + 1 < argc)
                ++i;  // the value, whatever it looks like
            else
                recusa(arg, true);
        } else if (!nome || !(Contem(kOpcoesQtSemValor, nome) || ComecaCom(kOpcoesQtComIgual, nome))) {
            recusa(arg, false);
        }
    }
    return leitura;
}

void EscreveUso(std::FILE *saida)
{
    const QString texto =
        QStringLiteral("Uso: stoqval [opções do Qt]\n"
                       "Verificação de divergências na Composição Diária do Estoque.\n"
                       "\n"
                       "O programa não recebe argumentos próprios. Ele lê:\n"
                       "  %1/meridan.ini\n"
                       "      uma linha: a pasta do servidor. Sem esse arquivo, o programa pergunta a pasta\n"
                       "      (\"Local Servidor\") e grava o arquivo.\n"
                       "  <pasta do servidor>/conexao.dat\n"
                       "      o tipo do banco ([BANCODADOS]) e o banco ([DATABASE]), uma chave por linha.\n"
                       "\n"
                       "Opções:\n"
                       "  -h, --help   mostra esta ajuda e termina, sem abrir a janela\n"
                       "  as opções do Qt, como -platform offscreen ou -style fusion\n"
                       "\n"
                       "Ambiente:\n"
                       "  DMS_PASTA_LOG             pasta dos logs de texto (Log.txt); sem ela, $TMPDIR ou /tmp\n"
                       "  DMS_SENHA_FIREBIRD        senha do sysdba num servidor Firebird\n"
                       "  DMS_TEMPO_CONEXAO_BANCO   segundos de espera por um servidor que não responde (10)\n"
                       "  DMS_DIALOGOS_SEM_TELA=1   cada caixa de mensagem vai para a saída de erros e é\n"
                       "                            respondida com o botão padrão\n")
            .arg(PastaExecutavel());
    std::fputs(texto.toUtf8().constData(), saida);
    std::fflush(saida);
}

void EscreveRecusa(const TLeituraArgumentos &leitura)
{
    const char *motivo = leitura.FaltaValor ? "falta o valor da opção" : "opção desconhecida";
    std::fprintf(stderr, "stoqval: %s: %s\n\n", motivo, leitura.Recusado.c_str());
    EscreveUso(stderr);
}

bool ArgumentosAceitos(int argc, char *argv[])
{
    if (argc <= 1)
        return true;
    TLeituraArgumentos leitura;
    leitura.Acao = TLeituraArgumentos::TAcao::Recusar;
    leitura.Recusado = argv[1] ? argv[1] : "";
    EscreveRecusa(leitura);
    return false;
}
