// The database clock of the session context (TAplicacao::DataHora): the time
// stamp of log, audit and history rows.
#include "framework/UAplicacao.h"

#include "framework/udmConexao.h"
#include "platform/rtl/Conversions.h"

TDateTime TAplicacao::DataHora(bool DataBanco, bool FusoHorario)
{
    if (!dmConexao)
        throw rtl::Exception(QStringLiteral("Conexão com o banco de dados não criada."));
    TClientDataSet *cds = dmConexao->cdsConsulta;
    cds->Close();

    TDateTime valor = 0;
    const TDialetoBanco &dialeto = DialetoBanco(TipoBanco());
    cds->SetCommandText(dialeto.ComandoRelogio);
    cds->Open();
    if (dialeto.RelogioEmTexto)
        // Day-first text, read with the process's (Brazilian) date and time
        // format; no row is an error here, as it has always been.
        valor = rtl::StrToDateTime(cds->Fields()[0]->AsString());
    else
        valor = cds->IsEmpty() ? 0 : cds->Fields()[0]->AsDateTime();

    if (FusoHorario)
        valor = rtl::IncMinute(valor, qint64(QtdHorasDifServidor()) * 60);
    if (!DataBanco)
        valor = rtl::DateOf(DataProcessamento()) + rtl::TimeOf(valor);
    cds->Close();
    return valor;
}
