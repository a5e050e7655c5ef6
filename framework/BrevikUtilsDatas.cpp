/*
 * Each routine forwards its arguments to the TaviraUtils01 function with the same name and a
 * "DLL_" prefix, and returns that result without change. The only work done here is the call
 * itself: there is no check, conversion or state, so any behaviour on bad input is that of the
 * called function.
 */
#include "framework/BrevikUtilsDatas.h"

// The result is spliced into SQL statements as it stands, so it is never quoted here.
QString DataPSql(const QString &BancoDados, double Data) { return DLL_DataPSql(BancoDados, Data); }
QString DataHoraPSql(const QString &BancoDados, double DataHora) { return DLL_DataHoraPSql(BancoDados, DataHora); }
double PrimeiroDiaTdt(double Data) { return DLL_PrimeiroDiaTdt(Data); }
double UltimoDiaTdt(double Data) { return DLL_UltimoDiaTdt(Data); }
QString UltimoDiaStr(const QString &Texto) { return DLL_UltimoDiaStr(Texto); }
double SomaMes(double Data, int Meses) { return DLL_SomaMes(Data, Meses); }
QString SomaMesAnoMes(const QString &AnoMes, int Meses) { return DLL_SomaMesAnoMes(AnoMes, Meses); }
double AmPData(const QString &Texto) { return DLL_AmPData(Texto); }
int DmaPAmd(const QString &Texto) { return DLL_DmaPAmd(Texto); }
QString AmPMesAno(const QString &Texto) { return DLL_AmPMesAno(Texto); }
int Ano(double Data) { return DLL_Ano(Data); }
int Mes(double Data) { return DLL_Mes(Data); }
int Juliano(double Data) { return DLL_Juliano(Data); }
bool IsDate(const QString &Texto) { return DLL_IsDate(Texto); }
bool IsNumber(const QString &Texto) { return DLL_IsNumber(Texto); }
int NumStr(const QString &Texto, QChar Caractere) { return DLL_NumStr(Texto, Caractere); }
QString Cript(const QString &Texto) { return DLL_Cript(Texto); }
QString DeCript(const QString &Texto) { return DLL_DeCript(Texto); }
