#pragma once
// Date, number, SQL-literal and password-scrambling routines of BrevikUtils.
// Each one hands its arguments to the TaviraUtils01 function of the same name
// (with the "DLL_" prefix) and returns its result unchanged; see
// platform/companion/TaviraUtils01.h for what they give.
//
// DataPSql and DataHoraPSql are the only form in which statements carry dates
// and moments: the result is a complete SQL value expression, written into the
// statement as it is (no quotes around it).

#include "platform/companion/TaviraUtils01.h"

#include <QChar>
#include <QString>

QString DataPSql(const QString &BancoDados, double Data);
QString DataHoraPSql(const QString &BancoDados, double DataHora);
double PrimeiroDiaTdt(double Data);
double UltimoDiaTdt(double Data);
QString UltimoDiaStr(const QString &Texto);
double SomaMes(double Data, int Meses);
QString SomaMesAnoMes(const QString &AnoMes, int Meses);
double AmPData(const QString &Texto);
int DmaPAmd(const QString &Texto);
QString AmPMesAno(const QString &Texto);
int Ano(double Data);
int Mes(double Data);
int Juliano(double Data);
bool IsDate(const QString &Texto);
bool IsNumber(const QString &Texto);
int NumStr(const QString &Texto, QChar Caractere);
QString Cript(const QString &Texto);
QString DeCript(const QString &Texto);
