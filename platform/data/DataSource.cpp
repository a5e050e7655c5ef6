/*
 * Holds a guarded pointer to one dataset and signals each change of binding.
 */
#include "platform/data/DataSource.h"

TDataSource::TDataSource(QObject *owner)
    : QObject(owner)
{
}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    m_dataSet = dataSet;
    emit dataSetTrocado();
}
