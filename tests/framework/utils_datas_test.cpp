// The BrevikUtils forwarders of the TaviraUtils01 functions, and the
// literals' passage through the SQL Server dialect adapter.
#include "framework/BrevikUtils.h"
#include "framework/BrevikUtilsSQL.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

namespace {

// Answers every call with a mark of its own, to see that the forwarders pass
// their arguments through and return the library's answer unchanged.
class TaviraMarcado : public ITaviraUtils01
{
public:
    // Holds one "name arguments;" entry per call, in call order, so the single comparison at the
    // end checks which functions were reached, with which arguments and in which order.
    QString chamadas;
    void Anota(const QString &s) { chamadas += s + ";"; }

    // Each override returns a marker no other override returns, so a forwarder wired to the wrong
    // library function fails its own EXPECT even before the call log is compared.
    QString DataPSql(const QString &b, double d) override { Anota("DataPSql " + b + " " + QString::number(d)); return "<d>"; }
    QString DataHoraPSql(const QString &b, double d) override { Anota("DataHoraPSql " + b + " " + QString::number(d)); return "<dh>"; }
    double PrimeiroDiaTdt(double d) override { Anota("PrimeiroDiaTdt " + QString::number(d)); return 1; }
    double UltimoDiaTdt(double d) override { Anota("UltimoDiaTdt " + QString::number(d)); return 2; }
    QString UltimoDiaStr(const QString &t) override { Anota("UltimoDiaStr " + t); return "<uds>"; }
    // QString::arg formats the double 14 as "14", matching how QString::number writes the other
    // arguments, so the expected log has no decimal part for whole numbers.
    double SomaMes(double d, int m) override { Anota(QString("SomaMes %1 %2").arg(d).arg(m)); return 3; }
    QString SomaMesAnoMes(const QString &a, int m) override { Anota(QString("SomaMesAnoMes %1 %2").arg(a).arg(m)); return "<sma>"; }
    double AmPData(const QString &t) override { Anota("AmPData " + t); return 4; }
    int DmaPAmd(const QString &t) override { Anota("DmaPAmd " + t); return 5; }
    QString AmPMesAno(const QString &t) override { Anota("AmPMesAno " + t); return "<ama>"; }
    int Ano(double d) override { Anota("Ano " + QString::number(d)); return 6; }
    int Mes(double d) override { Anota("Mes " + QString::number(d)); return 7; }
    int Juliano(double d) override { Anota("Juliano " + QString::number(d)); return 8; }
    bool IsDate(const QString &t) override { Anota("IsDate " + t); return true; }
    bool IsNumber(const QString &t) override { Anota("IsNumber " + t); return true; }
    // The entry is the text, one blank, then the character: NumStr("((", '(') logs "NumStr (( (".
    int NumStr(const QString &t, QChar c) override { Anota("NumStr " + t + " " + c); return 9; }
    QString Cript(const QString &t) override { Anota("Cript " + t); return "<c>"; }
    QString DeCript(const QString &t) override { Anota("DeCript " + t); return "<dc>"; }
};

// Installs the given implementation for the scope of one test and installs nullptr on destruction,
// so no later test reaches a TaviraMarcado that no longer exists.
struct Instala
{
    explicit Instala(ITaviraUtils01 *i) { InstalaTaviraUtils01(i); }
    ~Instala() { InstalaTaviraUtils01(nullptr); }
};

} // namespace

TEST(UtilsDatas, ForwardersPassArgumentsAndResultsThrough)
{
    TaviraMarcado marcado;
    // Must outlive every forwarder call below; declared after marcado so it is destroyed first and
    // uninstalls before the object goes away.
    Instala uso(&marcado);
    EXPECT_EQ(DataPSql("ORACLE", 10.5), "<d>");
    EXPECT_EQ(DataHoraPSql("DB2", 11.25), "<dh>");
    EXPECT_EQ(PrimeiroDiaTdt(12), 1);
    EXPECT_EQ(UltimoDiaTdt(13), 2);
    EXPECT_EQ(UltimoDiaStr("01/01/2024"), "<uds>");
    EXPECT_EQ(SomaMes(14, -2), 3);
    EXPECT_EQ(SomaMesAnoMes("202401", 1), "<sma>");
    EXPECT_EQ(AmPData("200402"), 4);
    EXPECT_EQ(DmaPAmd("02/01/2024"), 5);
    EXPECT_EQ(AmPMesAno("20240102"), "<ama>");
    EXPECT_EQ(Ano(15), 6);
    EXPECT_EQ(Mes(16), 7);
    EXPECT_EQ(Juliano(17), 8);
    EXPECT_TRUE(IsDate("x"));
    EXPECT_TRUE(IsNumber("y"));
    EXPECT_EQ(NumStr("((", u'('), 9);
    EXPECT_EQ(Cript("a"), "<c>");
    EXPECT_EQ(DeCript("b"), "<dc>");
    // Any extra or repeated library call made by a forwarder would add an entry here and break the
    // comparison.
    EXPECT_EQ(marcado.chamadas,
              "DataPSql ORACLE 10.5;DataHoraPSql DB2 11.25;PrimeiroDiaTdt 12;UltimoDiaTdt 13;"
              "UltimoDiaStr 01/01/2024;SomaMes 14 -2;SomaMesAnoMes 202401 1;AmPData 200402;DmaPAmd 02/01/2024;"
              "AmPMesAno 20240102;Ano 15;Mes 16;Juliano 17;IsDate x;IsNumber y;NumStr (( (;Cript a;DeCript b;");
}

// The SQL Server literals pass the dialect adapter untouched, so the
// statements that carry them run as written.
TEST(UtilsDatas, SqlServerLiteralsPassTheDialectAdapter)
{
    // One instant feeds all three literals: first day, last day and the full date and time of the
    // same month.
    const double momento = rtl::EncodeDateTime(2024, 2, 29, 8, 30, 0, 0);
    const QString sql = "select NUMERO_NOTA_FISCAL from FAT_MOVIMENTO_CAPA where DTA_ENTRADA_SAIDA between "
                        + DataPSql("SQLSERVER", PrimeiroDiaTdt(momento)) + " and "
                        + DataPSql("SQLSERVER", UltimoDiaTdt(momento)) + " and DTA_CANCELAMENTO_NOTA < "
                        + DataHoraPSql("SQLSERVER", momento);
    // The adapted text must equal the input character for character; any rewrite of the DataPSql
    // or DataHoraPSql output by the adapter fails here.
    EXPECT_EQ(AdaptaSQLBanco(sql, "SQLSERVER", 1, false), sql);
}
