// TdmGeral: the client modules' entry to the DMS web API. The base address
// and the user's credentials come from the session context; requests and
// answers are traced in the connection module's SQL monitor when it is on
// (never the password or the token, which only BrevikUtilsREST handles).
#include "datamodules/udmGeral.h"

#include "framework/BrevikUtils.h"
#include "framework/UAplicacao.h"

namespace {

// The user's password for the token request, read once per process from
// GER_USUARIO when the session has none.
void CarregaSenhaUsuario(TdmGeral &geral)
{
    if (!Aplicacao->sPbSenhaUsuario().isEmpty())
        return;
    const QString senha = geral.SelQueryStr(QStringLiteral("select SENHA from GER_USUARIO where USUARIO = ") +
                                            QString::number(Aplicacao->Usuario()));
    if (!senha.isEmpty())
        Aplicacao->SetsPbSenhaUsuario(DeCript(senha));
}

} // namespace

QString TdmGeral::RequisicaoJSON(const QString &PUrl, const QString &PTipo, const QString &PCorpo,
                                 bool PAjustaCodificacao, bool PAutenticaKovraDMS, QByteArray *PMemoryRetorno)
{
    const bool monitor = MonitorAtivo();
    if (monitor) {
        RegistraMonitor(PTipo + QStringLiteral(" - ") + PUrl);
        if (!PCorpo.isEmpty())
            RegistraMonitor(QStringLiteral("Request: ") + PCorpo);
    }
    QString retorno;
    if (PAutenticaKovraDMS) {
        const QString base = Aplicacao->APIKovraDMS();
        // Checked before the path is cut: with an empty base every "/" of
        // the address would go.
        ValidaEnderecoAutenticado(base);
        CarregaSenhaUsuario(*this);
        const QString recurso = QString(PUrl).replace(base + QLatin1Char('/'), QString());
        retorno = RequisicaoRESTAutenticada(base, recurso, PTipo, PCorpo, Aplicacao->LoginUsuario(),
                                            Aplicacao->sPbSenhaUsuario(), Aplicacao->Usuario(), PMemoryRetorno);
    } else {
        retorno = RequisicaoREST(PUrl, PTipo, PCorpo, PAjustaCodificacao, QStringLiteral("application/json"));
    }
    if (monitor && !retorno.isEmpty())
        RegistraMonitor(QStringLiteral("Response: ") + retorno);
    return retorno;
}

QString TdmGeral::TrataRetornoKovraDMS(const QString &PRetorno)
{
    return ::TrataRetornoKovraDMS(PRetorno);
}
