#pragma once
// Pieces shared by the customer credit checks (udmIntegracaoKovraDMSGeral.cpp
// and udmGeralServerCredito.cpp): whose rows count (the customer, or every
// client of his group), and the SQL fragments that keep titles of vehicle
// sales out of the sums. Values are integers written in decimal.
#include "platform/data/SqlExpr.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <QStringList>

// The customer judged alone, or by his client group.
struct TClienteCredito
{
    int Cliente = 0;
    bool UsaGrupo = false;
    int Grupo = 0;

    // The condition on the CLIENTE column of `alias` ("" for no alias).
    QString Filtro(const QString &alias) const;
    QString Filtro(const char *alias) const { return Filtro(QLatin1String(alias)); }
};

// With `usaGrupo` (the finance parameter), the customer's GRUPO_CLIENTE in
// FAT_CLIENTE when it is above 0; otherwise the customer alone.
TClienteCredito LeClienteCredito(TSQLDataSet *sds, int cliente, bool usaGrupo);

// "not exists" a vehicle sale behind the title of `alias`: an invoice of its
// operation whose attendance (CAC_CONTATO) has ORIGEM 'V'.
QString SemVendaVeiculo(const QString &alias);
// The six key columns of a title joined between `a` and the title `titulo`.
QString JuncaoTitulo(const QString &a, const QString &titulo);
// Numbers of the titles behind a vehicle sale, matched to the row of `alias`
// on the six key columns (a sub-select).
QString TitulosVendaVeiculo(const QString &alias);

// Whole days between two moments (the larger minus the smaller, truncated).
int DiasEntre(rtl::TDateTime a, rtl::TDateTime b);

// The installment lines of pParcelas as a string list reads them (a final
// line break adds no line), and the days of one line: the integer before
// "||" (the whole line without it). Days that are not an integer raise,
// naming the text.
QStringList LinhasParcelas(const QString &pParcelas);
int DiasParcela(const QString &linha);
