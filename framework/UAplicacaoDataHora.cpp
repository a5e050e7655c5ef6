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
    const QString banco = BancoDados();
    if (banco == QLatin1String("ORACLE") || banco == QLatin1String("SQLSERVER")) {
        // Both servers answer the clock as day-first text, read with the
        // process's (Brazilian) date and time format.
        cds->SetCommandText(
            banco == QLatin1String("ORACLE")
                ? QStringLiteral("select TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') from DUAL")
                : QStringLiteral("SELECT convert(varchar, CURRENT_TIMESTAMP, 103) + ' ' + "
                                 "convert(varchar, CURRENT_TIMESTAMP, 108) Campo1 from GER_DBVERSAO "
                                 "where VERSAO is not null"));
        cds->Open();
        valor = rtl::StrToDateTime(cds->Fields()[0]->AsString());
    } else {
        cds->SetCommandText(QStringLiteral(
            "SELECT CURRENT_TIMESTAMP Campo1 from GER_DBVERSAO where VERSAO is not null"));
        cds->Open();
        valor = cds->IsEmpty() ? 0 : cds->Fields()[0]->AsDateTime();
    }

    if (FusoHorario)
        valor = rtl::IncMinute(valor, qint64(QtdHorasDifServidor()) * 60);
    if (!DataBanco)
        valor = rtl::DateOf(DataProcessamento()) + rtl::TimeOf(valor);
    cds->Close();
    return valor;
}
