#include "check/OpcoesPrograma.h"

#include <QFileInfo>
#include <QString>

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

} // namespace

bool PedeAjuda(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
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

bool ArgumentosAceitos(int argc, char *argv[])
{
    if (argc <= 1)
        return true;
    std::fprintf(stderr, "stoqval: opção desconhecida: %s\n\n", argv[1]);
    EscreveUso(stderr);
    return false;
}
