/*
 * Wraps the few dataset reads the grid needs so that each one accepts a null or closed dataset. In
 * that case a count comes back as zero, a name list as empty, and a value or display text as an
 * empty QVariant or string, just as for an out-of-range record or an unknown field. Values are
 * read by record number and field index, not through the cursor, so reading never moves the
 * dataset.
 */
#include "components/cxGridDataSetAcesso.h"

#include "platform/data/DB.h"

namespace cxdados {

bool Ativo(const TDataSet *ds)
{
    return ds && ds->Active();
}

int NumRegistros(const TDataSet *ds)
{
    return Ativo(ds) ? ds->RecordCount() : 0;
}

QStringList Campos(const TDataSet *ds)
{
    QStringList nomes;
    if (!ds)
        return nomes;
    for (const TField *f : ds->Fields())
        nomes << f->FieldName();
    return nomes;
}

namespace {

// The field named `campo` when `registro` is a record of the open dataset;
// null otherwise.
const TField *CampoDoRegistro(const TDataSet *ds, int registro, const QString &campo)
{
    // Record numbers are 0-based: with 3 records only 0, 1 and 2 reach FindField.
    if (!Ativo(ds) || registro < 0 || registro >= ds->RecordCount())
        return nullptr;
    return ds->FindField(campo);
}

} // namespace

QVariant Valor(const TDataSet *ds, int registro, const QString &campo)
{
    const TField *f = CampoDoRegistro(ds, registro, campo);
    return f ? ds->ValueAt(registro, f->Index()) : QVariant();
}

QString Texto(const TDataSet *ds, int registro, const QString &campo)
{
    const TField *f = CampoDoRegistro(ds, registro, campo);
    return f ? ds->DisplayTextAt(registro, f->Index()) : QString();
}

bool Numerico(const TDataSet *ds, const QString &campo)
{
    const TField *f = ds ? ds->FindField(campo) : nullptr;
    if (!f)
        return false;
    switch (f->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

} // namespace cxdados
