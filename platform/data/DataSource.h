// TDataSource: the link between a dataset and whatever shows or sends it (a
// grid of the component set, a client module's method that takes a screen's
// data). It binds a dataset and is no control, so it lives with the datasets.
#pragma once

#include "platform/data/DBDataSet.h"

#include <QObject>
#include <QPointer>

// A grid detached from its source (SetDataSource(nullptr)) stops following
// the dataset.
class TDataSource : public QObject
{
    Q_OBJECT
public:
    explicit TDataSource(QObject *owner = nullptr);
    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);

signals:
    void dataSetTrocado();

private:
    QPointer<TDataSet> m_dataSet;
};
