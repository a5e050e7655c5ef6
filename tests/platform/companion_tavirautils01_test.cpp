// TaviraUtils01 stand-in: the SQL literals of every database kind, month
// bounds on a real Firebird database, date arithmetic and the reversible
// password scrambling.
#include "platform/companion/TaviraUtils01.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include "tests/support/TestDatabase.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Whole-day value for a calendar date, with no time part.
double Dia(int ano, int mes, int dia)
{
    return rtl::EncodeDate(ano, mes, dia);
}

// One database kind with its expected date and timestamp literals.
struct CasoLiteral
{
    const char *banco;
    const char *data;
    const char *dataHora;
};

// The literal of each kind is part of the statements' observable text.
const CasoLiteral kLiterais[] = {
    {"INTERBASE", "CAST('2024-02-29' AS DATE)", "CAST('2024-02-29 13:45:10' AS TIMESTAMP)"},
    {"ORACLE", "TO_DATE('2024-02-29', 'YYYY-MM-DD')", "TO_DATE('2024-02-29 13:45:10', 'YYYY-MM-DD HH24:MI:SS')"},
    {"SQLSERVER", "CONVERT(DATETIME, '20240229', 112)", "CONVERT(DATETIME, '2024-02-29 13:45:10', 120)"},
    {"DB2", "DATE('2024-02-29')", "TIMESTAMP('2024-02-29-13.45.10')"},
    {"sqlserver ", "CONVERT(DATETIME, '20240229', 112)", "CONVERT(DATETIME, '2024-02-29 13:45:10', 120)"},
    {"", "CAST('2024-02-29' AS DATE)", "CAST('2024-02-29 13:45:10' AS TIMESTAMP)"},
};

} // namespace

TEST(CompanionTaviraUtils01, LiteralsPerDatabaseKind)
{
    // The time of day (13:45:10.400) is dropped by DataPSql and cut to the
    // second by DataHoraPSql.
    const double momento = rtl::EncodeDateTime(2024, 2, 29, 13, 45, 10, 400);
    // "sqlserver " gives the same literals as "SQLSERVER", so case and trailing spaces do not
    // matter, and an empty kind gets the CAST form.
    for (const auto &c : kLiterais) {
        SCOPED_TRACE(c.banco);
        EXPECT_EQ(DLL_DataPSql(c.banco, momento), QString::fromLatin1(c.data));
        EXPECT_EQ(DLL_DataHoraPSql(c.banco, momento), QString::fromLatin1(c.dataHora));
    }
}

TEST(CompanionTaviraUtils01, MonthBoundsOnFirebirdTakeTheWholeMonth)
{
    TestDatabase db;
    db.exec("create table T_DATAS (ID integer, DTA date)");
    // Rows 1 and 5 lie one day outside February 2024; rows 2 and 4 lie on its bounds.
    db.load({"insert into T_DATAS values (1, '2024-01-31')", "insert into T_DATAS values (2, '2024-02-01')",
             "insert into T_DATAS values (3, '2024-02-15')", "insert into T_DATAS values (4, '2024-02-29')",
             "insert into T_DATAS values (5, '2024-03-01')"});
    // The afternoon time checks that both bounds drop the time part.
    const double meio = Dia(2024, 2, 15) + 0.75;
    const QString primeiro = DLL_DataPSql("INTERBASE", DLL_PrimeiroDiaTdt(meio));
    // The last day is a date literal, so BETWEEN on the date column includes 29 February.
    const QString ultimo = DLL_DataPSql("INTERBASE", DLL_UltimoDiaTdt(meio));

    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec("select ID from T_DATAS where DTA between " + primeiro + " and " + ultimo + " order by ID"));
    QList<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    // BETWEEN includes both ends, so exactly the three February rows come back.
    EXPECT_EQ(ids, (QList<int>{2, 3, 4}));
}

TEST(CompanionTaviraUtils01, DateTimeLiteralReadsBackToTheSecondOnFirebird)
{
    TestDatabase db;
    db.exec("create table T_MOMENTOS (ID integer, MOMENTO timestamp, DIA date)");
    // One second before a year change, so a slip in date or rounding would show in the year, the
    // day or the second.
    const double momento = rtl::EncodeDateTime(2023, 12, 31, 23, 59, 58, 0);
    // The same moment goes in as a timestamp and as a date; the date column keeps only the day.
    db.exec("insert into T_MOMENTOS values (1, " + DLL_DataHoraPSql("INTERBASE", momento) + ", "
            + DLL_DataPSql("INTERBASE", momento) + ")");
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec("select MOMENTO, DIA from T_MOMENTOS"));
    ASSERT_TRUE(q.next());
    // The 58 seconds survive the literal intact.
    EXPECT_EQ(q.value(0).toDateTime(), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)));
    EXPECT_EQ(q.value(1).toDate(), QDate(2023, 12, 31));

    // Comparisons with a moment work as written into a where clause.
    EXPECT_EQ(db.scalar("select count(*) from T_MOMENTOS where MOMENTO = "
                        + DLL_DataHoraPSql("INTERBASE", momento)).toInt(), 1);
}

TEST(CompanionTaviraUtils01, MonthDaysAndCalendarParts)
{
    struct Caso { double data; double primeiro; double ultimo; int ano; int mes; };
    // The third case carries half a day, which the returned bounds do not; the last checks a date
    // already on the first day.
    const Caso casos[] = {
        {Dia(2024, 2, 15), Dia(2024, 2, 1), Dia(2024, 2, 29), 2024, 2},
        {Dia(2023, 2, 28), Dia(2023, 2, 1), Dia(2023, 2, 28), 2023, 2},
        {Dia(2023, 12, 31) + 0.5, Dia(2023, 12, 1), Dia(2023, 12, 31), 2023, 12},
        {Dia(2024, 1, 1), Dia(2024, 1, 1), Dia(2024, 1, 31), 2024, 1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(DLL_PrimeiroDiaTdt(c.data), c.primeiro);
        EXPECT_EQ(DLL_UltimoDiaTdt(c.data), c.ultimo);
        EXPECT_EQ(DLL_Ano(c.data), c.ano);
        EXPECT_EQ(DLL_Mes(c.data), c.mes);
    }
}

TEST(CompanionTaviraUtils01, JulianoGivesTheWeekdayByRemainder)
{
    // The remainder of the Julian day by 7 gives the weekday, with Saturday 0 and Sunday 1; 0.9 of
    // a day does not move it.
    EXPECT_EQ(DLL_Juliano(Dia(2024, 3, 3)) % 7, 1);         // Sunday
    EXPECT_EQ(DLL_Juliano(Dia(2024, 3, 4) + 0.9) % 7, 2);   // Monday, late
    EXPECT_EQ(DLL_Juliano(Dia(2024, 3, 8)) % 7, 6);         // Friday
    EXPECT_EQ(DLL_Juliano(Dia(2024, 3, 9)) % 7, 0);         // Saturday
}

TEST(CompanionTaviraUtils01, DateTextsAndYearMonths)
{
    // Texts are dd/mm/yyyy; an impossible date such as 31/02 raises EConvertError instead of
    // rolling over.
    EXPECT_EQ(DLL_UltimoDiaStr("15/02/2024"), "29/02/2024");
    EXPECT_EQ(DLL_UltimoDiaStr("01/12/2023"), "31/12/2023");
    EXPECT_THROW(DLL_UltimoDiaStr("31/02/2024"), rtl::EConvertError);

    // Adding a month to 31 January lands on the last day of February, and the time part survives a
    // negative shift.
    EXPECT_EQ(DLL_SomaMes(Dia(2024, 1, 31), 1), Dia(2024, 2, 29));
    EXPECT_EQ(DLL_SomaMes(Dia(2024, 3, 15) + 0.25, -3), Dia(2023, 12, 15) + 0.25);

    // Year-month texts carry across years in both directions, and 24 months add exactly two years;
    // a four-digit text throws.
    EXPECT_EQ(DLL_SomaMesAnoMes("202312", 1), "202401");
    EXPECT_EQ(DLL_SomaMesAnoMes("202401", -1), "202312");
    EXPECT_EQ(DLL_SomaMesAnoMes("202405", 24), "202605");
    EXPECT_THROW(DLL_SomaMesAnoMes("2024", 1), rtl::EConvertError);

    // yyyymm becomes the first day of that month; month 13 throws.
    EXPECT_EQ(DLL_AmPData("200402"), Dia(2004, 2, 1));
    EXPECT_THROW(DLL_AmPData("200413"), rtl::EConvertError);

    // dd/mm/yyyy becomes the integer yyyymmdd, ignoring any time; a text that is not a date gives
    // 0.
    EXPECT_EQ(DLL_DmaPAmd("15/03/2024"), 20240315);
    EXPECT_EQ(DLL_DmaPAmd("15/03/2024 10:20:30"), 20240315);
    EXPECT_EQ(DLL_DmaPAmd("não é data"), 0);

    // Two due dates give the same month key exactly when they share a month.
    const auto chave = [](const char *data) { return DLL_AmPMesAno(QString::number(DLL_DmaPAmd(data))); };
    // The key is mm/yyyy taken from the number: 01/03/2024 gives 20240301 and then "03/2024".
    EXPECT_EQ(chave("01/03/2024"), "03/2024");
    EXPECT_EQ(chave("01/03/2024"), chave("31/03/2024"));
    EXPECT_NE(chave("31/03/2024"), chave("01/04/2024"));
    EXPECT_NE(chave("01/03/2024"), chave("01/03/2023"));
    EXPECT_EQ(DLL_AmPMesAno("202402"), "02/2024");
}

TEST(CompanionTaviraUtils01, IsDateAndIsNumber)
{
    struct Caso { const char *texto; bool data; bool numero; };
    // The cases accept d/m/yyyy with one-digit parts and reject ISO dates and 29/02/2023; numbers
    // take a decimal comma, surrounding spaces, a sign and an exponent, but not a thousands dot,
    // letters or a lone comma.
    const Caso casos[] = {
        {"29/02/2024", true, false},  {"29/02/2023", false, false}, {"1/2/2024", true, false},
        {"2024-02-29", false, false}, {"", false, false},           {"123", false, true},
        {" -12,50 ", false, true},    {"1.234,56", false, false},   {"1,5E3", false, true},
        {"12a", false, false},        {"+7", false, true},          {",", false, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(DLL_IsDate(QString::fromUtf8(c.texto)), c.data);
        EXPECT_EQ(DLL_IsNumber(QString::fromUtf8(c.texto)), c.numero);
    }
}

TEST(CompanionTaviraUtils01, NumStrCountsOneCharacter)
{
    EXPECT_EQ(DLL_NumStr("", u'('), 0);
    // Each occurrence is counted; in "'a''b'" the doubled quote counts twice, giving 4.
    EXPECT_EQ(DLL_NumStr("max((select 1)", u'('), 2);
    EXPECT_EQ(DLL_NumStr("max((select 1)", u')'), 1);
    EXPECT_EQ(DLL_NumStr("'a''b'", u'\''), 4);
}

TEST(CompanionTaviraUtils01, CriptRoundTripsAndIsStable)
{
    // The texts cover empty text, accents, a character outside Latin-1, both kinds of quotes and a
    // long text.
    const QString textos[] = {QString(), QStringLiteral("senha"), QStringLiteral("Ação é ótima! €"),
                              QStringLiteral("com 'aspas' e \"duplas\""), QString(300, u'x')};
    for (const QString &t : textos) {
        SCOPED_TRACE(t.toStdString());
        const QString c = DLL_Cript(t);
        EXPECT_EQ(DLL_DeCript(c), t);
        // The scrambling is deterministic: the same text gives the same form on every call.
        EXPECT_EQ(DLL_Cript(t), c);           // equal texts, equal forms
        EXPECT_FALSE(c.contains(u'\''));      // safe to write into a statement
        // Only a non-empty text must change; an empty one may stay empty.
        if (!t.isEmpty()) {
            EXPECT_NE(c, t);
        }
    }
    EXPECT_NE(DLL_Cript("senha1"), DLL_Cript("senha2"));
    // A text that is not a scrambled form comes back as an empty text.
    EXPECT_EQ(DLL_DeCript("não é embaralhado"), QString());
}

TEST(CompanionTaviraUtils01, CriptKeyIsASetting)
{
    TTaviraUtils01Padrao a;
    TTaviraUtils01Padrao b;
    // Only b's key changes, so a keeps the default key.
    b.DefineChaveCript("outra chave");
    EXPECT_NE(a.Cript("segredo"), b.Cript("segredo"));
    EXPECT_EQ(b.DeCript(b.Cript("segredo")), "segredo");
    // The default key cannot recover text scrambled under another key.
    EXPECT_NE(a.DeCript(b.Cript("segredo")), "segredo");
}

namespace {
// Records the arguments DataPSql receives and returns a marker, showing that the exports call the
// installed object.
class TaviraFalso : public TTaviraUtils01Padrao
{
public:
    QString DataPSql(const QString &BancoDados, double Data) override
    {
        ultimoBanco = BancoDados;
        ultimaData = Data;
        return QStringLiteral("<data>");
    }
    QString ultimoBanco;
    double ultimaData = 0;
};
} // namespace

TEST(CompanionTaviraUtils01, InstalledImplementationServesTheExports)
{
    TaviraFalso falso;
    // Installing an object routes the DLL_ exports to it.
    InstalaTaviraUtils01(&falso);
    EXPECT_EQ(DLL_DataPSql("ORACLE", 45000.5), "<data>");
    EXPECT_EQ(falso.ultimoBanco, "ORACLE");
    EXPECT_EQ(falso.ultimaData, 45000.5);
    // After nullptr is installed, the exports again give the built-in literal, as the DB2 case
    // shows.
    InstalaTaviraUtils01(nullptr);
    EXPECT_EQ(DLL_DataPSql("DB2", Dia(2024, 2, 29)), "DATE('2024-02-29')");
}
