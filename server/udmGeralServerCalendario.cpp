// The business-day calendar of the general server module: business days of a
// month, of a period and of one date (GER_CALENDARIO weighted by the half-day
// value of PEC_PARAMETRO), the minutes of non-business time between two
// moments (CAC_PARAMETRO decides whether regional holidays count), and the
// expiry date moved past holidays. TdmGeral forwards its wrappers here; the
// lead-status rule of the CRM operations calls NroFeriados.
//
// Date texts are read and written with the process format settings (the
// session's dd/mm/yyyy); a text that is not a date raises EConvertError to
// the caller, as does a failing statement.
#include "server/udmGeralServer.h"

#include "framework/BrevikUtilsCallback.h"
#include "framework/BrevikUtilsDatas.h"
#include "framework/UAplicacao.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "server/ConsultaAberta.h"
#include "server/SessaoServidor.h"

#include <cmath>
#include <memory>

namespace {

QString DataSql(rtl::TDateTime d)
{
    return DataPSql(Aplicacao ? Aplicacao->BancoDados() : QString(), d);
}

QString ChaveRevenda(int Empresa, int Revenda)
{
    return rtl::Preenche(QStringLiteral("EMPRESA = %1 and REVENDA = %2"), Empresa, Revenda);
}

// Weight of a calendar date in the business-day counts: "1" and "2" are half
// days, "N" a full business day, anything else (holidays, weekends, null)
// nothing.
double PesoData(const QString &TipoData, double ValorMeioTurno)
{
    if (TipoData == QLatin1String("1") || TipoData == QLatin1String("2"))
        return ValorMeioTurno;
    if (TipoData == QLatin1String("N"))
        return 1;
    return 0;
}

} // namespace

// The calendar operations may be called while the caller walks one of the
// module's scratch datasets (the lead-status rule reads contacts and asks
// NroFeriados for each one), so each look-up runs on a dataset of its own,
// with the module's SQL hook like every other statement of the module.
std::unique_ptr<TSQLDataSet> TdmGeralServer::ConsultaPropria()
{
    auto sds = std::make_unique<TSQLDataSet>(nullptr);
    sds->SetSQLConnection(Conexao() ? Conexao() : ConexaoCompartilhada());
    sds->SetGetMetadata(false);
    sds->SetParamCheck(false);
    sds->BeforeOpen = [this](TDataSet *d) { sdsPadraoBeforeOpen(d); };
    return sds;
}

double TdmGeralServer::ValorMeioTurno(int Empresa, int Revenda)
{
    double valor = 0;
    auto sds = ConsultaPropria();
    LePrimeiraLinha(sds.get(),
                    QStringLiteral("select VALOR_MEIO_TURNO from PEC_PARAMETRO where %1")
                        .arg(ChaveRevenda(Empresa, Revenda)),
                    [&valor](TSQLDataSet *s) {
                        valor = s->FieldByName(QStringLiteral("VALOR_MEIO_TURNO"))->AsFloat();
                    });
    return valor;
}

double TdmGeralServer::DiasUteisMes(int Empresa, int Revenda, int Mes, int Ano,
                                    const QString &EmpRevMensagem, TDBXCallback *cbPfMensagem)
{
    const rtl::TDateTime primeiro = rtl::EncodeDate(Ano, Mes, 1);
    const rtl::TDateTime ultimo = rtl::IncMonth(primeiro, 1) - 1;
    const double meioTurno = ValorMeioTurno(Empresa, Revenda);

    auto sds = ConsultaPropria();
    TConsultaAberta consulta(
        sds.get(), QStringLiteral("select TIPO_DA_DATA from GER_CALENDARIO where %1 "
                                  "and DTA_CALENDARIO between %2 and %3 order by DTA_CALENDARIO")
                       .arg(ChaveRevenda(Empresa, Revenda), DataSql(primeiro), DataSql(ultimo)));
    if (consulta.Vazia()) {
        if (cbPfMensagem) {
            const QString texto =
                rtl::Preenche(QStringLiteral("mtError#$#[Erro 2043] Emp/Rev/Mes/Ano [%1] [%2] [%3] não possui "
                                             "calendário definido.\r\nDefinir em Configuração > Cadastros > "
                                             "Calendário."),
                              EmpRevMensagem, Mes, Ano);
            cbPfMensagem->Execute(TJSONValue(texto.toStdString()));
        }
        return 0;
    }
    double dias = 0;
    for (sds->First(); !sds->Eof(); sds->Next())
        dias += PesoData(consulta.Texto("TIPO_DA_DATA"), meioTurno);
    return dias;
}

double TdmGeralServer::DiasUteisA(int Mes, int Ano, TDBXCallback *cbPfMensagem)
{
    const int empresa = EmpresaSessao();
    const int revenda = RevendaSessao();
    return DiasUteisMes(empresa, revenda, Mes, Ano,
                        QString::number(empresa) + QString::number(revenda), cbPfMensagem);
}

double TdmGeralServer::DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano,
                                       TDBXCallback *cbPfMensagem)
{
    return DiasUteisMes(Empresa, Revenda, Mes, Ano,
                        rtl::Preenche(QStringLiteral("%1.%2"), Empresa, Revenda), cbPfMensagem);
}

double TdmGeralServer::DiasUteisB(const QString &pDataIni, const QString &pDataFim)
{
    const rtl::TDateTime inicio = rtl::StrToDateTime(pDataIni);
    const rtl::TDateTime fim = rtl::StrToDateTime(pDataFim);
    const int empresa = EmpresaSessao();
    const int revenda = RevendaSessao();
    const double meioTurno = ValorMeioTurno(empresa, revenda);

    auto sds = ConsultaPropria();
    double dias = 0;
    rtl::TDateTime trecho = inicio;
    do {
        const rtl::TDateTime ultimo = UltimoDiaTdt(trecho);
        TConsultaAberta consulta(
            sds.get(),
            QStringLiteral("select DTA_CALENDARIO, TIPO_DA_DATA from GER_CALENDARIO where %1 "
                           "and DTA_CALENDARIO between %2 and %3 order by DTA_CALENDARIO")
                .arg(ChaveRevenda(empresa, revenda), DataSql(PrimeiroDiaTdt(trecho)),
                     DataSql(ultimo)));
        // A month without calendar leaves the period without a count.
        if (consulta.Vazia())
            return 0;
        for (sds->First(); !sds->Eof(); sds->Next()) {
            const rtl::TDateTime dia = consulta.Campo("DTA_CALENDARIO")->AsDateTime();
            if (dia >= trecho && dia <= fim)
                dias += PesoData(consulta.Texto("TIPO_DA_DATA"), meioTurno);
        }
        trecho = ultimo + 1;
    } while (trecho <= fim);
    return dias;
}

double TdmGeralServer::DiasUteisC(const QString &DataRef)
{
    const rtl::TDateTime dia = rtl::StrToDate(DataRef);
    const int empresa = EmpresaSessao();
    const int revenda = RevendaSessao();
    const double meioTurno = ValorMeioTurno(empresa, revenda);

    double peso = 0;
    auto sds = ConsultaPropria();
    LePrimeiraLinha(sds.get(),
                    QStringLiteral("select TIPO_DA_DATA from GER_CALENDARIO where %1 "
                                   "and DTA_CALENDARIO = %2")
                        .arg(ChaveRevenda(empresa, revenda), DataSql(dia)),
                    [&](TSQLDataSet *s) {
                        peso = PesoData(s->FieldByName(QStringLiteral("TIPO_DA_DATA"))->AsString().trimmed(),
                                        meioTurno);
                    });
    return peso;
}

int TdmGeralServer::NroFeriados(const QString &DataIni, const QString &DataFim)
{
    const rtl::TDateTime inicio = rtl::StrToDateTime(DataIni);
    const rtl::TDateTime fim = rtl::StrToDateTime(DataFim);
    const int empresa = EmpresaSessao();
    const int revenda = RevendaSessao();
    const QString chave = ChaveRevenda(empresa, revenda);

    bool somenteNacionais = false;
    auto sds = ConsultaPropria();
    LePrimeiraLinha(sds.get(),
                    QStringLiteral("select FERIADO_NACIONAL from CAC_PARAMETRO where %1").arg(chave),
                    [&](TSQLDataSet *s) {
                        somenteNacionais =
                            s->FieldByName(QStringLiteral("FERIADO_NACIONAL"))->AsString().trimmed()
                            == QLatin1String("S");
                    });

    // On the processing date only the part of the day already gone by
    // counts: up to the time of DataFim.
    const rtl::TDateTime hoje = std::floor(Aplicacao ? Aplicacao->DataProcessamento() : 0);
    const rtl::TDateTime fimDoDia = rtl::DateOf(fim) + rtl::EncodeTime(23, 59, 59, 0);
    const int minutosDeHoje = 1440 - static_cast<int>(rtl::MinutesBetween(fim, fimDoDia));

    TConsultaAberta consulta(
        sds.get(), QStringLiteral("select TIPO_DA_DATA, TIPO_FERIADO, DTA_CALENDARIO from "
                                  "GER_CALENDARIO where %1 and DTA_CALENDARIO between %2 and %3 "
                                  "order by DTA_CALENDARIO")
                       .arg(chave, DataSql(inicio), DataSql(fim)));
    int minutos = 0;
    for (sds->First(); !sds->Eof(); sds->Next()) {
        if (consulta.Texto("TIPO_DA_DATA") == QLatin1String("N"))
            continue;
        if (somenteNacionais && consulta.Texto("TIPO_FERIADO") == QLatin1String("R"))
            continue;
        const rtl::TDateTime dia = std::floor(consulta.Campo("DTA_CALENDARIO")->AsDateTime());
        minutos += dia == hoje ? minutosDeHoje : 1440;
    }
    return minutos;
}

QString TdmGeralServer::CalculaDataValidade(int Empresa, int Revenda, int NroDias,
                                            const QString &DataBase)
{
    rtl::TDateTime validade = rtl::StrToDateTime(DataBase) + NroDias;
    auto sds = ConsultaPropria();
    const QString chave = ChaveRevenda(Empresa, Revenda);
    for (;;) {
        bool feriado = false;
        LePrimeiraLinha(sds.get(),
                        QStringLiteral("select TIPO_DA_DATA from GER_CALENDARIO where %1 "
                                       "and DTA_CALENDARIO = %2")
                            .arg(chave, DataSql(validade)),
                        [&feriado](TSQLDataSet *s) {
                            feriado = s->FieldByName(QStringLiteral("TIPO_DA_DATA"))->AsString().trimmed()
                                      == QLatin1String("F");
                        });
        if (!feriado)
            break;
        validade += 1;
    }
    return rtl::DateTimeToStr(validade);
}
