/*
 * Turns catalogue rows into components owned by a module: one client dataset per row, one server
 * data set with its provider per merged provider, and plain data sets for the server-only names.
 * Each component gets `dono` as its Qt parent and takes its name from the catalogue, which is what
 * FilhoPorNome later matches, without case.
 */
#include "server/ComponentesCatalogo.h"

TClientDataSet *CriaClienteCatalogo(QObject *dono, const TEntradaCatalogo &e)
{
    const QString nome = QString::fromUtf8(e.DataSet);
    TClientDataSet *cds = nome.startsWith(QStringLiteral("sds"))
                              ? new TSQLDataSetKovra(dono)
                              : new TClientDataSet(dono);
    cds->setObjectName(nome);
    // A null Comando means the statement is set at run time, so the dataset starts with no
    // parameters. Otherwise the parameter list is parsed from the design statement.
    if (e.Comando)
        cds->Params().ParseSQL(QString::fromUtf8(e.Comando), true);
    return cds;
}

TSQLDataSet *CriaProvedorCatalogo(QObject *dono, const TProvedorCatalogo &p)
{
    auto *sds = new TSQLDataSet(dono);
    sds->setObjectName(p.DataSet);
    if (p.TemComando)
        sds->SetCommandText(p.Comando);
    auto *dsp = new TDataSetProvider(dono);
    dsp->setObjectName(p.Provedor);
    dsp->SetDataSet(sds);
    TProviderOptions o;
    if (p.Opcoes.contains(QLatin1Char('T')))
        o |= poAllowCommandText;
    if (p.Opcoes.contains(QLatin1Char('Q')))
        o |= poUseQuoteChar;
    dsp->SetOptions(o);
    // Each letter is tested on its own, so "TQK" sets both options and key-only updates. Without K
    // the provider keeps its default update mode.
    if (p.Opcoes.contains(QLatin1Char('K')))
        dsp->SetUpdateMode(upWhereKeyOnly);
    // Only the data set is returned. The provider can be found by name, e.g.
    // FilhoPorNome<TDataSetProvider>(dono, p.Provedor).
    return sds;
}

void CriaDataSetsSemProvedor(QObject *dono, TModuloCatalogo servidor)
{
    for (const QString &nome : DataSetsSemProvedor(servidor)) {
        auto *sds = new TSQLDataSet(dono);
        sds->setObjectName(nome);
    }
}
