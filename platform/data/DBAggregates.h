#pragma once
// Aggregates of a client dataset, kept as named entries; client modules store
// texts in them.

#include <QString>

#include <vector>

struct TAggregate
{
    QString AggregateName;
    QString Expression;
    QString IndexName;
    bool Active = false;
    bool Visible = false;
};
class TAggregates
{
public:
    int Count() const { return int(m_items.size()); }
    TAggregate &Add() { m_items.emplace_back(); return m_items.back(); }
    TAggregate &operator[](int i) { return m_items.at(size_t(i)); }
    const TAggregate &operator[](int i) const { return m_items.at(size_t(i)); }
    TAggregate *Find(const QString &name);
    void Clear() { m_items.clear(); }

private:
    std::vector<TAggregate> m_items;
};
