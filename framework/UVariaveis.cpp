#include "framework/UVariaveis.h"

QString TecnologiaPadrao;
QString BancoDadosPadrao;
QString DiretorioExportacaoPadrao;
QObject *RemoteServerPadrao = nullptr;
TdmConexaoServerClient *ConexaoServerClientPadrao = nullptr;
int MenuAtual = 0;

void LimpaVariaveisPadrao()
{
    TecnologiaPadrao.clear();
    BancoDadosPadrao.clear();
    DiretorioExportacaoPadrao.clear();
}

namespace {
// The texts are emptied when the process ends, after every module that could
// still read them has gone.
struct FinalizacaoVariaveis
{
    ~FinalizacaoVariaveis() { LimpaVariaveisPadrao(); }
};
FinalizacaoVariaveis finalizacaoVariaveis;
}
