#pragma once
// Parameters of datasets and statements, and the ":Name" markers of an SQL
// text.

#include "platform/data/DBTypes.h"
#include "platform/rtl/DateTime.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

class TParam
{
public:
    TParam(const QString &name = {}, TFieldType type = ftUnknown, TParamType paramType = ptInput)
        : m_name(name), m_dataType(type), m_paramType(paramType) {}

    QString Name() const { return m_name; }
    void SetName(const QString &n) { m_name = n; }
    TFieldType DataType() const { return m_dataType; }
    void SetDataType(TFieldType t) { m_dataType = t; }
    TParamType ParamType() const { return m_paramType; }
    void SetParamType(TParamType t) { m_paramType = t; }
    int Size() const { return m_size; }
    void SetSize(int s) { m_size = s; }

    QVariant Value() const { return m_value; }
    // Sets the value; an unknown data type is taken from the value.
    void SetValue(const QVariant &v);
    bool IsNull() const { return IsNullValue(m_value); }
    void Clear() { m_value = QVariant(); }
    QString AsString() const;
    void SetAsString(const QString &v);
    int AsInteger() const;
    void SetAsInteger(int v);
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 v);
    double AsFloat() const;
    void SetAsFloat(double v);
    void SetAsCurrency(double v);
    void SetAsBCD(double v);
    bool AsBoolean() const;
    void SetAsBoolean(bool v);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime v);
    void SetAsDate(TDateTime v);
    void SetAsSQLTimeStamp(const QDateTime &v);
    void SetAsMemo(const QString &v);
    void SetAsBlob(const QByteArray &v);
    // The value in the parameter's type (what is sent to the database).
    QVariant BindValue() const;
    // Text of the value in the user's format (dates day first, "," decimals).
    QString Text() const;

private:
    QString m_name;
    TFieldType m_dataType;
    TParamType m_paramType;
    int m_size = 0;
    QVariant m_value;
};

class TParams
{
public:
    TParams() = default;
    TParams(const TParams &other) { Assign(other); }
    TParams &operator=(const TParams &other) { Assign(other); return *this; }

    int Count() const { return int(m_items.size()); }
    TParam &operator[](int i) { return *m_items.at(size_t(i)); }
    const TParam &operator[](int i) const { return *m_items.at(size_t(i)); }
    TParam &Items(int i) { return *m_items.at(size_t(i)); }
    TParam *FindParam(const QString &name) const;    // case-insensitive
    TParam &ParamByName(const QString &name) const;  // raises "Parameter 'X' not found"
    TParam &CreateParam(TFieldType type, const QString &name, TParamType paramType = ptInput);
    TParam &AddParam(const TParam &p);
    void Clear() { m_items.clear(); }
    // Copies the list (names, types and values).
    void Assign(const TParams &other);
    // Copies values into the parameters of the same name.
    void AssignValues(const TParams &other);
    // Builds the list from the ":Name" markers of an SQL text (outside quotes
    // and comments; "::" is not a marker). With doCreate false only parses.
    QStringList ParseSQL(const QString &sql, bool doCreate);
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<std::unique_ptr<TParam>> m_items;
};

// Where each ":Name" marker of an SQL text stands (outside quotes and
// comments), in order; used to bind parameters and to rewrite texts.
struct TSqlParamMarker
{
    int Position = 0;   // index of the ':' (0-based)
    int Length = 0;     // ':' + name
    QString Name;
};
QVector<TSqlParamMarker> FindSqlParamMarkers(const QString &sql);
