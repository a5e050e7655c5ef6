// The business-day calendar of the general server module on a Firebird copy:
// month, period and single-date counts, non-business minutes and the expiry
// date moved past holidays.
#include "servidor_apoio.h"

#include "framework/BrevikUtilsCallback.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Records every text sent through the message channel and answers true.
class CallbackCalendario : public TDBXCallback
{
public:
    TJSONValue Execute(const TJSONValue &Arg) override
    {
        textos << TextoValorJSON(Arg);
        return TJSONValue(true);
    }
    QStringList textos;
};

class OfiCalendario : public ServidorGeralFirebird<>
{
protected:
    void Dia(int empresa, int revenda, const char *data, const char *tipo, const char *feriado = nullptr)
    {
        db.exec(QStringLiteral("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA, "
                               "TIPO_FERIADO) values (%1, %2, '%3', '%4', %5)")
                    .arg(empresa)
                    .arg(revenda)
                    .arg(QLatin1String(data), QLatin1String(tipo),
                         feriado ? QStringLiteral("'%1'").arg(QLatin1String(feriado)) : QStringLiteral("null")));
    }
    void Dia(const char *data, const char *tipo, const char *feriado = nullptr) { Dia(1, 1, data, tipo, feriado); }
    void MeioTurno(int empresa, int revenda, const char *valor)
    {
        db.exec(QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, VALOR_MEIO_TURNO) values (%1, %2, %3)")
                    .arg(empresa)
                    .arg(revenda)
                    .arg(QLatin1String(valor)));
    }
    // June 2025 of a dealership: days 1 to 20 "N", 21 to 24 half days "1",
    // 25 to 30 "S".
    void JunhoCompleto(int empresa, int revenda)
    {
        for (int d = 1; d <= 30; ++d) {
            const QByteArray data = QStringLiteral("2025-06-%1").arg(d, 2, 10, QLatin1Char('0')).toLatin1();
            Dia(empresa, revenda, data.constData(), d <= 20 ? "N" : d <= 24 ? "1" : "S");
        }
    }
    const QString kSemCalendario2043 =
        QStringLiteral("mtError#$#[Erro 2043] Emp/Rev/Mes/Ano [%1] [6] [2025] não possui calendário "
                       "definido.\r\nDefinir em Configuração > Cadastros > Calendário.");
};

TEST_F(OfiCalendario, MonthCountWeighsHalfDaysAndIgnoresOtherMonthsAndDealerships)
{
    MeioTurno(1, 1, "0.5");
    MeioTurno(1, 2, "0.25");
    JunhoCompleto(1, 1);
    JunhoCompleto(1, 2);
    Dia("2025-05-31", "N");  // the days around the month stay out
    Dia("2025-07-01", "N");
    Dia(2, 1, "2025-06-15", "N");

    CallbackCalendario cb;
    EXPECT_DOUBLE_EQ(servidor->DiasUteisA(6, 2025, &cb), 22);
    EXPECT_DOUBLE_EQ(servidor->DiasUteisEmpRev(1, 1, 6, 2025, &cb), 22);
    // The arguments choose both the calendar and the half-day weight.
    EXPECT_DOUBLE_EQ(servidor->DiasUteisEmpRev(1, 2, 6, 2025, &cb), 21);
    EXPECT_TRUE(cb.textos.isEmpty());
}

TEST_F(OfiCalendario, MonthWithoutCalendarAnswersZeroAfterOneMessage)
{
    aplicacao.SetRevenda(2);
    MeioTurno(1, 2, "0.5");
    Dia(1, 1, "2025-06-02", "N");  // another dealership's calendar does not count
    Dia(1, 2, "2025-07-01", "N");

    CallbackCalendario cb;
    EXPECT_DOUBLE_EQ(servidor->DiasUteisA(6, 2025, &cb), 0);
    ASSERT_EQ(cb.textos.size(), 1);
    EXPECT_EQ(cb.textos[0], kSemCalendario2043.arg(QStringLiteral("12")));

    cb.textos.clear();
    EXPECT_DOUBLE_EQ(servidor->DiasUteisEmpRev(1, 2, 6, 2025, &cb), 0);
    ASSERT_EQ(cb.textos.size(), 1);
    EXPECT_EQ(cb.textos[0], kSemCalendario2043.arg(QStringLiteral("1.2")));

    // Without a callback the answer is the same.
    EXPECT_DOUBLE_EQ(servidor->DiasUteisEmpRev(1, 2, 6, 2025, nullptr), 0);
    // A month that does not exist is the caller's error.
    EXPECT_THROW(servidor->DiasUteisEmpRev(1, 2, 13, 2025, &cb), rtl::EConvertError);
}

TEST_F(OfiCalendario, PeriodCountRunsMonthByMonth)
{
    MeioTurno(1, 1, "0.5");
    JunhoCompleto(1, 1);
    Dia("2025-05-30", "N");
    Dia("2025-05-31", "1");
    Dia("2025-07-01", "N");
    Dia("2025-07-02", "1");
    Dia("2025-07-03", "N");  // after the end
    Dia("2025-08-01", "N");

    const struct
    {
        const char *inicio, *fim;
        double esperado;
    } casos[] = {
        {"31/05/2025", "02/07/2025", 0.5 + 22 + 1.5},
        {"01/06/2025", "30/06/2025", 22},
        {"21/06/2025", "21/06/2025", 0.5},
        {"20/06/2025", "22/06/2025 18:00:00", 2},
        {"30/05/2025", "31/05/2025", 1.5},
        {"02/07/2025", "01/07/2025", 0},  // end before start
        // A month without calendar inside the period: no count at all.
        {"30/06/2025", "01/09/2025", 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.inicio);
        EXPECT_DOUBLE_EQ(servidor->DiasUteisB(QLatin1String(c.inicio), QLatin1String(c.fim)), c.esperado);
    }

    // Three months with the middle one empty.
    Dia("2025-09-01", "N");
    Dia("2025-11-03", "N");
    EXPECT_DOUBLE_EQ(servidor->DiasUteisB(QStringLiteral("01/09/2025"), QStringLiteral("30/11/2025")), 0);
}

TEST_F(OfiCalendario, SingleDateWeight)
{
    MeioTurno(1, 1, "0.5");
    Dia("2025-06-02", "N");
    Dia("2025-06-03", "2");
    Dia("2025-06-04", "F");
    Dia(1, 2, "2025-06-05", "N");
    const struct
    {
        const char *data;
        double esperado;
    } casos[] = {{"02/06/2025", 1}, {"03/06/2025", 0.5}, {"04/06/2025", 0}, {"05/06/2025", 0}, {"06/06/2025", 0}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.data);
        EXPECT_DOUBLE_EQ(servidor->DiasUteisC(QLatin1String(c.data)), c.esperado);
    }
}

TEST_F(OfiCalendario, NonBusinessMinutes)
{
    aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 6, 15));
    Dia("2025-06-06", "N");
    Dia("2025-06-07", "S");
    Dia("2025-06-08", "D");
    Dia("2025-06-09", "N");
    Dia("2025-06-10", "F", "R");  // regional holiday
    Dia("2025-06-11", "F", "N");  // national holiday
    Dia("2025-06-14", "S");
    Dia("2025-06-15", "D");       // the processing date
    Dia(1, 2, "2025-06-12", "F");

    // A weekend.
    EXPECT_EQ(servidor->NroFeriados(QStringLiteral("06/06/2025 08:00:00"), QStringLiteral("09/06/2025 18:00:00")), 2880);
    // No CRM parameters: regional holidays count.
    EXPECT_EQ(servidor->NroFeriados(QStringLiteral("09/06/2025"), QStringLiteral("12/06/2025")), 2880);
    db.exec(QStringLiteral("insert into CAC_PARAMETRO (EMPRESA, REVENDA, FERIADO_NACIONAL) values (1, 1, 'N')"));
    EXPECT_EQ(servidor->NroFeriados(QStringLiteral("09/06/2025"), QStringLiteral("12/06/2025")), 2880);
    db.exec(QStringLiteral("update CAC_PARAMETRO set FERIADO_NACIONAL = 'S'"));
    EXPECT_EQ(servidor->NroFeriados(QStringLiteral("09/06/2025"), QStringLiteral("12/06/2025")), 1440);

    // The processing date counts up to the time of the end: 1440 - 839.
    EXPECT_EQ(servidor->NroFeriados(QStringLiteral("15/06/2025"), QStringLiteral("15/06/2025 10:00:00")), 601);
    EXPECT_EQ(servidor->NroFeriados(QStringLiteral("14/06/2025 09:00:00"), QStringLiteral("15/06/2025 10:00:00")),
              1440 + 601);
    EXPECT_EQ(servidor->NroFeriados(QStringLiteral("15/06/2025"), QStringLiteral("15/06/2025 23:59:59")), 1440);
    // The same date when it is not the processing date counts whole.
    aplicacao.SetDataProcessamento(rtl::EncodeDate(2025, 6, 16));
    EXPECT_EQ(servidor->NroFeriados(QStringLiteral("15/06/2025"), QStringLiteral("15/06/2025 10:00:00")), 1440);
}

TEST_F(OfiCalendario, ExpiryDateSkipsOnlyHolidays)
{
    Dia("2025-06-11", "F");
    Dia("2025-06-12", "F");
    Dia("2025-06-13", "N");
    Dia("2025-06-15", "D");  // a Sunday typed as such, not as a holiday
    Dia("2025-06-20", "F");
    Dia(1, 2, "2025-06-25", "F");

    const struct
    {
        int revenda, dias;
        const char *base, *esperado;
    } casos[] = {
        {1, 10, "01/06/2025", "13/06/2025"},  // two holidays in a row
        {1, 14, "01/06/2025", "15/06/2025"},  // the Sunday stays
        {1, 0, "20/06/2025 14:30:00", "21/06/2025 14:30:00"},  // no row after the holiday, time kept
        {1, 3, "22/06/2025", "25/06/2025"},   // another dealership's holiday
        {2, 3, "22/06/2025", "26/06/2025"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.esperado);
        EXPECT_EQ(servidor->CalculaDataValidade(1, c.revenda, c.dias, QLatin1String(c.base)), QLatin1String(c.esperado));
    }
}

TEST_F(OfiCalendario, InvalidDateTextsReachTheCaller)
{
    EXPECT_THROW(servidor->DiasUteisB(QStringLiteral("31/02/2025"), QStringLiteral("01/03/2025")), rtl::EConvertError);
    EXPECT_THROW(servidor->DiasUteisB(QStringLiteral("01/03/2025"), QStringLiteral("")), rtl::EConvertError);
    EXPECT_THROW(servidor->DiasUteisC(QStringLiteral("2025-06-01")), rtl::EConvertError);
    EXPECT_THROW(servidor->NroFeriados(QStringLiteral("x"), QStringLiteral("01/03/2025")), rtl::EConvertError);
    EXPECT_THROW(servidor->CalculaDataValidade(1, 1, 1, QStringLiteral("01/13/2025")), rtl::EConvertError);
}

// The lead-status rule walks its contacts on a scratch dataset of the module
// and asks for the minutes of each one: the calendar must leave that dataset
// where it was.
TEST_F(OfiCalendario, CallerDatasetStaysOpenAndPositioned)
{
    Dia("2025-06-07", "S");
    Dia("2025-06-08", "D");
    servidor->sdsConsulta->SetCommandText(
        QStringLiteral("select DTA_CALENDARIO from GER_CALENDARIO order by DTA_CALENDARIO"));
    servidor->sdsConsulta->Open();
    servidor->sdsConsulta->Next();
    EXPECT_EQ(servidor->NroFeriados(QStringLiteral("01/06/2025"), QStringLiteral("30/06/2025")), 2880);
    EXPECT_DOUBLE_EQ(servidor->DiasUteisC(QStringLiteral("07/06/2025")), 0);
    ASSERT_TRUE(servidor->sdsConsulta->Active());
    EXPECT_EQ(servidor->sdsConsulta->FieldByName(QStringLiteral("DTA_CALENDARIO"))->AsDateTime(),
              rtl::EncodeDate(2025, 6, 8));
    servidor->sdsConsulta->Close();
}

} // namespace
