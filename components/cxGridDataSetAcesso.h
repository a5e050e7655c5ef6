// The few things the grid views read from a dataset, in one place: field
// names, record count, and the value and display text of a field of record N
// (visible order, read without moving the dataset's cursor).
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class TDataSet;

namespace cxdados {

bool Ativo(const TDataSet *ds);
int NumRegistros(const TDataSet *ds);
QStringList Campos(const TDataSet *ds);
QVariant Valor(const TDataSet *ds, int registro, const QString &campo);
QString Texto(const TDataSet *ds, int registro, const QString &campo);
bool Numerico(const TDataSet *ds, const QString &campo);

} // namespace cxdados
