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

QVariant Valor(const TDataSet *ds, int registro, const QString &campo)
{
    if (!Ativo(ds) || registro < 0 || registro >= ds->RecordCount())
        return {};
    const TField *f = ds->FindField(campo);
    if (!f)
        return {};
    return ds->ValueAt(registro, f->Index());
}

QString Texto(const TDataSet *ds, int registro, const QString &campo)
{
    if (!Ativo(ds) || registro < 0 || registro >= ds->RecordCount())
        return {};
    const TField *f = ds->FindField(campo);
    if (!f)
        return {};
    return ds->DisplayTextAt(registro, f->Index());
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
