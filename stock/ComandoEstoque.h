#pragma once
// How the stock posting runs one of its statements: a literal text set as the
// command of one of the parts module's data sets and executed there, so that
// the text stays on the data set for the failure file ("integrapecas.txt").
// A failing statement raises; the caller's failure frame handles it.
#include "platform/data/SqlExpr.h"

#include <QString>

inline void ExecutaComandoEstoque(TSQLDataSet *sds, const QString &comando)
{
    sds->Close();
    sds->SetCommandText(comando);
    sds->ExecSQL(true);
}
