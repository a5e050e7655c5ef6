// TdmGeral: the client modules' entry to the DMS web API. The request itself
// (trace, authenticated and plain roads, the password read from GER_USUARIO
// when the session has none) is the general modules' one routine,
// server/RequisicaoKovraDMS.h; the trace goes through this module's
// operations, so an installed set of operations sees it too.
#include "datamodules/udmGeral.h"

#include "framework/BrevikUtilsREST.h"
#include "server/RequisicaoKovraDMS.h"

QString TdmGeral::RequisicaoJSON(const QString &PUrl, const QString &PTipo, const QString &PCorpo,
                                 bool PAjustaCodificacao, bool PAutenticaKovraDMS, QByteArray *PMemoryRetorno)
{
    return RequisicaoJSONKovraDMS(
        OperacoesGerais(), [this](const QString &comando) { return SelQueryStr(comando); }, PUrl, PTipo, PCorpo,
        PAjustaCodificacao, PAutenticaKovraDMS, PMemoryRetorno);
}

QString TdmGeral::TrataRetornoKovraDMS(const QString &PRetorno)
{
    return ::TrataRetornoKovraDMS(PRetorno);
}
