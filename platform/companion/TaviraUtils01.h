#pragma once
// Our own TaviraUtils01: the plain date, number, SQL-literal and password
// scrambling functions of the DMS. Unlike the module libraries they take no
// session context; every function depends on its arguments only.
//
// The functions sit behind ITaviraUtils01 so that a test can install a fake
// (InstalaTaviraUtils01); the DLL_... free functions always call the
// implementation installed at the time of the call.
//
// Behaviour of the default implementation (TTaviraUtils01Padrao):
// - Dates are TDateTime values (days since 30/12/1899, time as the fraction).
// - DLL_DataPSql ignores the time of day and writes the date at midnight, so
//   "between DataPSql(first day) and DataPSql(last day)" takes every row of
//   a DATE column in the month, the last day included. The literals read the
//   same whatever the server's language setting is, and contain nothing the
//   SQL Server dialect adapter rewrites:
//     INTERBASE  CAST('2024-02-29' AS DATE)
//     ORACLE     TO_DATE('2024-02-29', 'YYYY-MM-DD')
//     SQLSERVER  CONVERT(DATETIME, '20240229', 112)
//     DB2        DATE('2024-02-29')
//   DLL_DataHoraPSql writes the date and the time to the second:
//     INTERBASE  CAST('2024-02-29 13:45:10' AS TIMESTAMP)
//     ORACLE     TO_DATE('2024-02-29 13:45:10', 'YYYY-MM-DD HH24:MI:SS')
//     SQLSERVER  CONVERT(DATETIME, '2024-02-29 13:45:10', 120)
//     DB2        TIMESTAMP('2024-02-29-13.45.10')
//   The kind is compared upper-cased and trimmed; an unknown kind (or an empty
//   one) gets the INTERBASE form, the dialect the statements are written in.
// - PrimeiroDiaTdt / UltimoDiaTdt return the day at midnight.
// - UltimoDiaStr, IsDate and DmaPAmd read dates as the run time does (short
//   date format dd/mm/yyyy); UltimoDiaStr raises rtl::EConvertError on a text
//   that is not a date, DmaPAmd returns 0 for it. DmaPAmd gives yyyymmdd as
//   an integer ("15/03/2024" -> 20240315) and also takes a date with a time.
// - AmPMesAno turns a text that starts with yyyymm into "mm/yyyy" (so it
//   gives the same key for every day of a month); a shorter text comes back
//   unchanged.
// - AmPData("yyyymm") is the first day of that month; SomaMesAnoMes moves a
//   "yyyymm" text by whole months. Both raise rtl::EConvertError on a
//   bad text.
// - SomaMes moves a date by calendar months, keeping the time of day; a day
//   that does not exist in the target month becomes its last day.
// - Juliano is the whole number of days since 30/12/1899 (remainder by 7:
//   1 Sunday ... 6 Friday, 0 Saturday).
// - IsNumber: optional sign, digits, an optional "," decimal part and an
//   optional exponent, blanks around allowed.
// - Cript / DeCript: a reversible scheme of our own. The UTF-8 bytes of the
//   text are combined with a key stream derived from the key and written as
//   upper-case hexadecimal, so equal texts give equal scrambled forms and the
//   result never holds a quote. The key is a setting (DefineChaveCript); its
//   starting value comes from the environment variable DMS_CHAVE_CRIPT, or
//   the built-in default when that is not set. DeCript of a text that is not
//   a scrambled form gives an empty text.

#include "platform/rtl/DateTime.h"

#include <QChar>
#include <QString>

namespace tavira_utils01 {
// Days since 30/12/1899; the time of day is the fraction.
using TDateTime = rtl::TDateTime;
}

class ITaviraUtils01
{
public:
    using TDateTime = tavira_utils01::TDateTime;
    virtual ~ITaviraUtils01() = default;

    virtual QString DataPSql(const QString &BancoDados, TDateTime Data) = 0;
    virtual QString DataHoraPSql(const QString &BancoDados, TDateTime DataHora) = 0;
    virtual TDateTime PrimeiroDiaTdt(TDateTime Data) = 0;
    virtual TDateTime UltimoDiaTdt(TDateTime Data) = 0;
    virtual QString UltimoDiaStr(const QString &Texto) = 0;
    virtual TDateTime SomaMes(TDateTime Data, int Meses) = 0;
    virtual QString SomaMesAnoMes(const QString &AnoMes, int Meses) = 0;
    virtual TDateTime AmPData(const QString &Texto) = 0;
    virtual int DmaPAmd(const QString &Texto) = 0;
    virtual QString AmPMesAno(const QString &Texto) = 0;
    virtual int Ano(TDateTime Data) = 0;
    virtual int Mes(TDateTime Data) = 0;
    virtual int Juliano(TDateTime Data) = 0;
    virtual bool IsDate(const QString &Texto) = 0;
    virtual bool IsNumber(const QString &Texto) = 0;
    virtual int NumStr(const QString &Texto, QChar Caractere) = 0;
    virtual QString Cript(const QString &Texto) = 0;
    virtual QString DeCript(const QString &Texto) = 0;
};

class TTaviraUtils01Padrao : public ITaviraUtils01
{
public:
    TTaviraUtils01Padrao();

    QString DataPSql(const QString &BancoDados, TDateTime Data) override;
    QString DataHoraPSql(const QString &BancoDados, TDateTime DataHora) override;
    TDateTime PrimeiroDiaTdt(TDateTime Data) override;
    TDateTime UltimoDiaTdt(TDateTime Data) override;
    QString UltimoDiaStr(const QString &Texto) override;
    TDateTime SomaMes(TDateTime Data, int Meses) override;
    QString SomaMesAnoMes(const QString &AnoMes, int Meses) override;
    TDateTime AmPData(const QString &Texto) override;
    int DmaPAmd(const QString &Texto) override;
    QString AmPMesAno(const QString &Texto) override;
    int Ano(TDateTime Data) override;
    int Mes(TDateTime Data) override;
    int Juliano(TDateTime Data) override;
    bool IsDate(const QString &Texto) override;
    bool IsNumber(const QString &Texto) override;
    int NumStr(const QString &Texto, QChar Caractere) override;
    QString Cript(const QString &Texto) override;
    QString DeCript(const QString &Texto) override;

    // The scrambling key (a setting; never logged). An empty key falls back
    // to the built-in default.
    void DefineChaveCript(const QString &Chave);

private:
    QString sPvChave;
};

// The implementation in use (the default one unless a test installed another).
ITaviraUtils01 &TaviraUtils01();
// Installs an implementation (not owned); nullptr puts the default back.
void InstalaTaviraUtils01(ITaviraUtils01 *Implementacao);
// The process's default implementation, to change its key.
TTaviraUtils01Padrao &TaviraUtils01Padrao();

// The exported functions, by their library names.
QString DLL_DataPSql(const QString &BancoDados, double Data);
QString DLL_DataHoraPSql(const QString &BancoDados, double DataHora);
double DLL_PrimeiroDiaTdt(double Data);
double DLL_UltimoDiaTdt(double Data);
QString DLL_UltimoDiaStr(const QString &Texto);
double DLL_SomaMes(double Data, int Meses);
QString DLL_SomaMesAnoMes(const QString &AnoMes, int Meses);
double DLL_AmPData(const QString &Texto);
int DLL_DmaPAmd(const QString &Texto);
QString DLL_AmPMesAno(const QString &Texto);
int DLL_Ano(double Data);
int DLL_Mes(double Data);
int DLL_Juliano(double Data);
bool DLL_IsDate(const QString &Texto);
bool DLL_IsNumber(const QString &Texto);
int DLL_NumStr(const QString &Texto, QChar Caractere);
QString DLL_Cript(const QString &Texto);
QString DLL_DeCript(const QString &Texto);
