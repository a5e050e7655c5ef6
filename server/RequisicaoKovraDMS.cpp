#include "server/RequisicaoKovraDMS.h"

#include "framework/BrevikUtils.h"
#include "framework/BrevikUtilsREST.h"
#include "framework/UAplicacao.h"

namespace {

void CarregaSenhaUsuario(const TConsultaValor &ConsultaValor)
{
    if (!Aplicacao->sPbSenhaUsuario().isEmpty() || !ConsultaValor)
        return;
    const QString senha = ConsultaValor(QStringLiteral("select SENHA from GER_USUARIO where USUARIO = ") +
                                        QString::number(Aplicacao->Usuario()));
    if (!senha.isEmpty())
        Aplicacao->SetsPbSenhaUsuario(DeCript(senha));
}

} // namespace

QString RecursoKovraDMS(const QString &Base, const QString &PUrl)
{
    return QString(PUrl).replace(Base + QLatin1Char('/'), QString());
}

QString RequisicaoJSONKovraDMS(IOperacoesGeraisServer &Rastro, const TConsultaValor &ConsultaValor,
                               const QString &PUrl, const QString &PTipo, const QString &PCorpo,
                               bool PAjustaCodificacao, bool PAutenticaKovraDMS, QByteArray *PMemoryRetorno)
{
    // Asked once: a trace switched on during the call traces nothing of it.
    const bool monitor = Rastro.MonitorAtivo();
    if (monitor) {
        Rastro.RegistraMonitor(PTipo + QStringLiteral(" - ") + PUrl);
        if (!PCorpo.isEmpty())
            Rastro.RegistraMonitor(QStringLiteral("Request: ") + PCorpo);
    }
    QString retorno;
    if (PAutenticaKovraDMS) {
        const QString base = Aplicacao->APIKovraDMS();
        // Checked before the path is cut: with an empty base every "/" of
        // the address would go, and the password must not be read for a
        // request that will not be sent.
        ValidaEnderecoAutenticado(base);
        CarregaSenhaUsuario(ConsultaValor);
        retorno = RequisicaoRESTAutenticada(base, RecursoKovraDMS(base, PUrl), PTipo, PCorpo,
                                            Aplicacao->LoginUsuario(), Aplicacao->sPbSenhaUsuario(),
                                            Aplicacao->Usuario(), PMemoryRetorno);
    } else {
        // The reply stream serves the authenticated road only.
        retorno = RequisicaoREST(PUrl, PTipo, PCorpo, PAjustaCodificacao, QStringLiteral("application/json"));
    }
    if (monitor && !retorno.isEmpty())
        Rastro.RegistraMonitor(QStringLiteral("Response: ") + retorno);
    return retorno;
}
