#pragma once
// The dataset layer every module keeps its data in: fields with the Delphi
// field kinds and class names, parameters, and the dataset base with its
// records, state, navigation, editing, filters and events.
//
// Values are QVariants normalised per field type:
//   ftString/ftFixedChar/ftWideString/ftMemo/ftWideMemo/ftFmtMemo -> QString
//   ftSmallint/ftInteger/ftWord/ftAutoInc -> int, ftLargeint -> qint64
//   ftFloat/ftCurrency/ftBCD/ftFMTBcd -> double, ftBoolean -> bool
//   ftDate -> QDate, ftTime -> QTime, ftDateTime/ftTimeStamp -> QDateTime
//   ftBlob and the other binary kinds -> QByteArray
// A null value is an invalid QVariant (QVariant()). "Unassigned" (a field that
// an update does not touch) is a distinct value, UnassignedValue(), tested
// with IsUnassigned().
//
// Every class is a QObject child of its owner (the data module or form): the
// component name is objectName(), and providers are found by that name.
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFlags>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TField;
class TCustomClientDataSet;

// ---------------------------------------------------------------------------
// Enumerations (names and order of the Delphi DB unit)
// ---------------------------------------------------------------------------
enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
    ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
    ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
    ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo
};
// "ftString", "ftFMTBcd"... (the enumeration's own name).
QString FieldTypeName(TFieldType type);

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

enum TDataSetState {
    dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
    dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening
};

enum TProviderFlag { pfInUpdate = 0x1, pfInWhere = 0x2, pfInKey = 0x4, pfHidden = 0x8 };
Q_DECLARE_FLAGS(TProviderFlags, TProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TProviderFlags)

enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };
enum TUpdateKind { ukModify, ukInsert, ukDelete };
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum TReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };

enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

enum TFilterOption { foCaseInsensitive = 0x1, foNoPartialCompare = 0x2 };
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFilterOptions)

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

// ---------------------------------------------------------------------------
// Unassigned values
// ---------------------------------------------------------------------------
struct TUnassignedValue
{
    bool operator==(const TUnassignedValue &) const { return true; }
};
Q_DECLARE_METATYPE(TUnassignedValue)

QVariant UnassignedValue();
bool IsUnassigned(const QVariant &v);
// Null: invalid QVariant, or a typed null (QVariant(QMetaType)).
bool IsNullValue(const QVariant &v);

// ---------------------------------------------------------------------------
// Exceptions
// ---------------------------------------------------------------------------
// Errors of the dataset layer ("Field 'X' not found", "Dataset not in edit or
// insert mode", database errors passed through...).
class EDatabaseError : public rtl::Exception
{
public:
    using rtl::Exception::Exception;
};

// A row the provider could not apply. Context holds extra text of the
// failure (empty for most); ErrorCode the engine's code when known.
class EReconcileError : public EDatabaseError
{
public:
    EReconcileError(const QString &message, const QString &context = {}, int errorCode = 0,
                    int previousError = 0)
        : EDatabaseError(message), m_context(context), m_errorCode(errorCode),
          m_previousError(previousError) {}
    const QString &Context() const { return m_context; }
    int ErrorCode() const { return m_errorCode; }
    int PreviousError() const { return m_previousError; }

private:
    QString m_context;
    int m_errorCode;
    int m_previousError;
};

// Raises EDatabaseError with the message; when a component is given its name
// prefixes the text as Delphi does ("cdsEmpresa: Field 'X' not found").
[[noreturn]] void DatabaseError(const QString &message, const QObject *component = nullptr);

// ---------------------------------------------------------------------------
// Events (named and shaped like the VCL ones)
// ---------------------------------------------------------------------------
using TDataSetNotifyEvent = std::function<void(TDataSet *DataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet *DataSet, bool &Accept)>;
using TFieldNotifyEvent = std::function<void(TField *Sender)>;
using TFieldGetTextEvent = std::function<void(TField *Sender, QString &Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField *Sender, const QString &Text)>;
using TReconcileErrorEvent = std::function<void(TCustomClientDataSet *DataSet, EReconcileError &E,
                                                TUpdateKind UpdateKind, TReconcileAction &Action)>;

// ---------------------------------------------------------------------------
// Fields
// ---------------------------------------------------------------------------
// Base of every field class. A field belongs to one dataset (which owns it)
// and reads/writes the dataset's current record (the edit buffer while
// editing; the record being calculated inside OnCalcFields).
class TField
{
public:
    virtual ~TField();
    TField(const TField &) = delete;
    TField &operator=(const TField &) = delete;

    // Delphi class name ("TStringField", "TFMTBCDField"...).
    virtual QString ClassName() const = 0;

    TDataSet *DataSet() const { return m_dataSet; }
    // Attaches the field to a dataset (which takes ownership; the dataset must
    // be closed). Fields made this way are persistent fields.
    void SetDataSet(TDataSet *dataSet);

    // Component name (e.g. "cdsSelPecaDISPONIVEL"), distinct from FieldName.
    QString Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name) { m_fieldName = name; }
    TFieldType DataType() const { return m_dataType; }
    TFieldKind FieldKind() const { return m_fieldKind; }
    void SetFieldKind(TFieldKind kind) { m_fieldKind = kind; }
    bool Calculated() const { return m_fieldKind == fkCalculated || m_fieldKind == fkInternalCalc; }
    bool Lookup() const { return m_fieldKind == fkLookup; }
    int Size() const { return m_size; }
    virtual void SetSize(int size) { m_size = size; }
    int Precision() const { return m_precision; }
    void SetPrecision(int precision) { m_precision = precision; }
    // Position in the dataset's field list (0-based); SetIndex moves it.
    int Index() const;
    void SetIndex(int index);
    // 1-based position among the physical (data) fields; 0 for calculated.
    int FieldNo() const { return m_fieldNo; }

    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString &label) { m_displayLabel = label; }
    QString DisplayName() const { return DisplayLabel(); }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }
    int DisplayWidth() const;
    void SetDisplayWidth(int w) { m_displayWidth = w; }
    // Masks of the numeric and date fields (FormatFloat / FormatDateTime).
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &f) { m_displayFormat = f; }
    QString EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString &f) { m_editFormat = f; }
    QString EditMask() const { return m_editMask; }
    void SetEditMask(const QString &m) { m_editMask = m; }
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment a) { m_alignment = a; }
    bool Required() const { return m_required; }
    void SetRequired(bool r) { m_required = r; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool r) { m_readOnly = r; }
    TProviderFlags ProviderFlags() const { return m_providerFlags; }
    void SetProviderFlags(TProviderFlags f) { m_providerFlags = f; }
    QString Origin() const { return m_origin; }
    void SetOrigin(const QString &o) { m_origin = o; }
    int Tag() const { return m_tag; }
    void SetTag(int t) { m_tag = t; }

    // Lookup fields: the value is LookupResultField of the LookupDataSet row
    // whose LookupKeyFields equal this dataset's KeyFields (";"-separated).
    TDataSet *LookupDataSet() const { return m_lookupDataSet; }
    void SetLookupDataSet(TDataSet *ds);
    QString KeyFields() const { return m_keyFields; }
    void SetKeyFields(const QString &f) { m_keyFields = f; }
    QString LookupKeyFields() const { return m_lookupKeyFields; }
    void SetLookupKeyFields(const QString &f) { m_lookupKeyFields = f; }
    QString LookupResultField() const { return m_lookupResultField; }
    void SetLookupResultField(const QString &f) { m_lookupResultField = f; }

    // --- value of the current record -------------------------------------
    QVariant Value() const;
    void SetValue(const QVariant &value);
    QVariant AsVariant() const { return Value(); }
    void SetAsVariant(const QVariant &value) { SetValue(value); }
    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }

    virtual QString AsString() const;
    virtual void SetAsString(const QString &value);
    virtual int AsInteger() const;
    virtual void SetAsInteger(int value);
    virtual qint64 AsLargeInt() const;
    virtual void SetAsLargeInt(qint64 value);
    virtual double AsFloat() const;
    virtual void SetAsFloat(double value);
    double AsCurrency() const { return AsFloat(); }
    void SetAsCurrency(double value) { SetAsFloat(value); }
    virtual bool AsBoolean() const;
    virtual void SetAsBoolean(bool value);
    // Delphi TDateTime (days since 30/12/1899); 0 for null.
    virtual TDateTime AsDateTime() const;
    virtual void SetAsDateTime(TDateTime value);
    // The same moment as a Qt value (invalid for null).
    QDateTime AsQDateTime() const;
    void SetAsQDateTime(const QDateTime &value);
    virtual QByteArray AsBytes() const;
    virtual void SetAsBytes(const QByteArray &value);

    // Text as the controls show it: DisplayText uses DisplayFormat,
    // Text the edit form; both go through OnGetText when assigned.
    QString DisplayText() const;
    QString Text() const;
    void SetText(const QString &text);

    // Values of the row under reconciliation or of the change log:
    // OldValue is the value before the pending change; NewValue the pending
    // value (Unassigned when the field was not changed); CurValue the value
    // now in the database (Unassigned unless a reconcile error found it
    // different).
    QVariant OldValue() const;
    QVariant NewValue() const;
    void SetNewValue(const QVariant &value);
    QVariant CurValue() const;

    bool IsBlob() const;
    // Converts a value to this field's type (the normalisation above);
    // raises EConvertError-like EDatabaseError for impossible conversions.
    virtual QVariant Normalize(const QVariant &value) const;
    // Text of a value as AsString would give it (used for rows not current).
    virtual QString ValueToString(const QVariant &value) const;
    // Text of a value as DisplayText would give it.
    virtual QString ValueToDisplayText(const QVariant &value) const;

    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

protected:
    explicit TField(TFieldType type);
    void SetDataType(TFieldType t) { m_dataType = t; }
    [[noreturn]] void ConvertError(const QString &target) const;

private:
    friend class TDataSet;
    friend class TFields;
    TDataSet *m_dataSet = nullptr;
    QString m_name;
    QString m_fieldName;
    TFieldType m_dataType;
    TFieldKind m_fieldKind = fkData;
    int m_size = 0;
    int m_precision = 0;
    int m_fieldNo = 0;
    int m_slot = -1;  // index into the record's data or calc values
    QString m_displayLabel;
    bool m_visible = true;
    int m_displayWidth = 0;
    QString m_displayFormat;
    QString m_editFormat;
    QString m_editMask;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_required = false;
    bool m_readOnly = false;
    TProviderFlags m_providerFlags = TProviderFlags(pfInUpdate) | pfInWhere;
    QString m_origin;
    int m_tag = 0;
    QPointer<TDataSet> m_lookupDataSet;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
};

class TStringField : public TField
{
public:
    TStringField() : TField(ftString) { SetSize(20); }
    QString ClassName() const override { return QStringLiteral("TStringField"); }
    bool FixedChar() const { return m_fixedChar; }
    // CHAR columns: DataType ftFixedChar (ftString otherwise).
    void SetFixedChar(bool v)
    {
        m_fixedChar = v;
        if (DataType() == ftString || DataType() == ftFixedChar)
            SetDataType(v ? ftFixedChar : ftString);
    }
    QVariant Normalize(const QVariant &value) const override;
protected:
    explicit TStringField(TFieldType t) : TField(t) { SetSize(20); }
private:
    bool m_fixedChar = false;
};
class TWideStringField : public TStringField
{
public:
    TWideStringField() : TStringField(ftWideString) {}
    QString ClassName() const override { return QStringLiteral("TWideStringField"); }
};

class TNumericField : public TField
{
protected:
    using TField::TField;
};
class TIntegerField : public TNumericField
{
public:
    TIntegerField() : TNumericField(ftInteger) { SetAlignment(Qt::AlignRight); }
    QString ClassName() const override { return QStringLiteral("TIntegerField"); }
protected:
    explicit TIntegerField(TFieldType t) : TNumericField(t) { SetAlignment(Qt::AlignRight); }
};
class TSmallintField : public TIntegerField
{
public:
    TSmallintField() : TIntegerField(ftSmallint) {}
    QString ClassName() const override { return QStringLiteral("TSmallintField"); }
};
class TWordField : public TIntegerField
{
public:
    TWordField() : TIntegerField(ftWord) {}
    QString ClassName() const override { return QStringLiteral("TWordField"); }
};
class TAutoIncField : public TIntegerField
{
public:
    TAutoIncField() : TIntegerField(ftAutoInc) {}
    QString ClassName() const override { return QStringLiteral("TAutoIncField"); }
};
class TLargeintField : public TNumericField
{
public:
    TLargeintField() : TNumericField(ftLargeint) { SetAlignment(Qt::AlignRight); }
    QString ClassName() const override { return QStringLiteral("TLargeintField"); }
};
class TFloatField : public TNumericField
{
public:
    TFloatField() : TNumericField(ftFloat) { SetAlignment(Qt::AlignRight); SetPrecision(15); }
    QString ClassName() const override { return QStringLiteral("TFloatField"); }
    bool Currency() const { return m_currency; }
    void SetCurrency(bool v) { m_currency = v; }
    QString ValueToDisplayText(const QVariant &value) const override;
protected:
    explicit TFloatField(TFieldType t) : TNumericField(t) { SetAlignment(Qt::AlignRight); SetPrecision(15); }
private:
    bool m_currency = false;
};
class TCurrencyField : public TFloatField
{
public:
    TCurrencyField() : TFloatField(ftCurrency) { SetCurrency(true); }
    QString ClassName() const override { return QStringLiteral("TCurrencyField"); }
};
// NUMERIC/DECIMAL columns when the connection reads them as BCD: Size is the
// scale (decimals), Precision the total digits. Values are held as double,
// rounded to the scale.
class TBCDField : public TNumericField
{
public:
    TBCDField() : TNumericField(ftBCD) { SetAlignment(Qt::AlignRight); SetSize(4); SetPrecision(18); }
    QString ClassName() const override { return QStringLiteral("TBCDField"); }
    bool Currency() const { return m_currency; }
    void SetCurrency(bool v) { m_currency = v; }
    QVariant Normalize(const QVariant &value) const override;
    QString ValueToDisplayText(const QVariant &value) const override;
protected:
    explicit TBCDField(TFieldType t) : TNumericField(t) { SetAlignment(Qt::AlignRight); SetSize(4); SetPrecision(18); }
private:
    bool m_currency = false;
};
class TFMTBCDField : public TBCDField
{
public:
    TFMTBCDField() : TBCDField(ftFMTBcd) { SetSize(8); SetPrecision(15); }
    QString ClassName() const override { return QStringLiteral("TFMTBCDField"); }
};
class TBooleanField : public TField
{
public:
    TBooleanField() : TField(ftBoolean) {}
    QString ClassName() const override { return QStringLiteral("TBooleanField"); }
};
class TDateTimeField : public TField
{
public:
    TDateTimeField() : TField(ftDateTime) {}
    QString ClassName() const override { return QStringLiteral("TDateTimeField"); }
    QString ValueToDisplayText(const QVariant &value) const override;
protected:
    explicit TDateTimeField(TFieldType t) : TField(t) {}
};
class TSQLTimeStampField : public TDateTimeField
{
public:
    TSQLTimeStampField() : TDateTimeField(ftTimeStamp) {}
    QString ClassName() const override { return QStringLiteral("TSQLTimeStampField"); }
};
class TDateField : public TDateTimeField
{
public:
    TDateField() : TDateTimeField(ftDate) {}
    QString ClassName() const override { return QStringLiteral("TDateField"); }
};
class TTimeField : public TDateTimeField
{
public:
    TTimeField() : TDateTimeField(ftTime) {}
    QString ClassName() const override { return QStringLiteral("TTimeField"); }
};
class TBinaryField : public TField
{
protected:
    using TField::TField;
};
class TBytesField : public TBinaryField
{
public:
    TBytesField() : TBinaryField(ftBytes) {}
    QString ClassName() const override { return QStringLiteral("TBytesField"); }
protected:
    explicit TBytesField(TFieldType t) : TBinaryField(t) {}
};
class TVarBytesField : public TBytesField
{
public:
    TVarBytesField() : TBytesField(ftVarBytes) {}
    QString ClassName() const override { return QStringLiteral("TVarBytesField"); }
};
class TBlobField : public TField
{
public:
    TBlobField() : TField(ftBlob) {}
    QString ClassName() const override { return QStringLiteral("TBlobField"); }
    void SetBlobType(TFieldType t) { SetDataType(t); }
protected:
    explicit TBlobField(TFieldType t) : TField(t) {}
};
class TMemoField : public TBlobField
{
public:
    TMemoField() : TBlobField(ftMemo) {}
    QString ClassName() const override { return QStringLiteral("TMemoField"); }
protected:
    explicit TMemoField(TFieldType t) : TBlobField(t) {}
};
class TWideMemoField : public TMemoField
{
public:
    TWideMemoField() : TMemoField(ftWideMemo) {}
    QString ClassName() const override { return QStringLiteral("TWideMemoField"); }
};
class TGraphicField : public TBlobField
{
public:
    TGraphicField() : TBlobField(ftGraphic) {}
    QString ClassName() const override { return QStringLiteral("TGraphicField"); }
};
// Nested dataset field: kept for structure only (no nested data here).
class TDataSetField : public TField
{
public:
    TDataSetField() : TField(ftDataSet) {}
    QString ClassName() const override { return QStringLiteral("TDataSetField"); }
};
class TVariantField : public TField
{
public:
    TVariantField() : TField(ftVariant) {}
    QString ClassName() const override { return QStringLiteral("TVariantField"); }
    QVariant Normalize(const QVariant &value) const override { return value; }
};

// The field class Delphi uses for a type (TStringField for ftString...).
std::unique_ptr<TField> CreateFieldOfType(TFieldType type);

// The ordered field list of a dataset.
class TFields
{
public:
    int Count() const { return int(m_list.size()); }
    TField *operator[](int i) const { return m_list.at(size_t(i)); }
    TField *Fields(int i) const { return m_list.at(size_t(i)); }
    TField *FindField(const QString &name) const;   // case-insensitive
    TField *FieldByName(const QString &name) const; // raises when missing
    int IndexOf(const TField *f) const;
    auto begin() const { return m_list.begin(); }
    auto end() const { return m_list.end(); }

private:
    friend class TDataSet;
    friend class TField;
    std::vector<TField *> m_list;  // owned by the dataset
};

// Field definitions: the structure of a dataset before (or without) fields.
struct TFieldDef
{
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    int Precision = 0;
    bool Required = false;
    bool ReadOnly = false;
    bool FixedChar = false;
    TProviderFlags ProviderFlags = TProviderFlags(pfInUpdate) | pfInWhere;
    QString Origin;
};
class TFieldDefs
{
public:
    int Count() const { return int(m_defs.size()); }
    const TFieldDef &operator[](int i) const { return m_defs.at(size_t(i)); }
    TFieldDef &operator[](int i) { return m_defs.at(size_t(i)); }
    TFieldDef &Add(const QString &name, TFieldType type, int size = 0, bool required = false);
    TFieldDef *Find(const QString &name);
    int IndexOf(const QString &name) const;  // case-insensitive, -1 when missing
    void Clear() { m_defs.clear(); }
    auto begin() const { return m_defs.begin(); }
    auto end() const { return m_defs.end(); }

private:
    std::vector<TFieldDef> m_defs;
};

// ---------------------------------------------------------------------------
// Parameters
// ---------------------------------------------------------------------------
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

// ---------------------------------------------------------------------------
// Aggregates (kept as named entries; client modules store texts in them)
// ---------------------------------------------------------------------------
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

// ---------------------------------------------------------------------------
// Dataset
// ---------------------------------------------------------------------------
using TBookmark = qint64;  // identity of a record; 0 = none

// The dataset base: fields, an in-memory record store, cursor and state.
// Descendants fill the store when opening (TSQLDataSet from a query,
// TClientDataSet from a provider or a data packet).
//
// Records are addressed two ways: the cursor (First/Next/RecNo, what the
// Delphi-shaped code uses) and by position in the visible order (filter and
// index applied) through RecordCount/ValueAt/DisplayTextAt, which read record
// N without moving the cursor or firing scroll events (grids).
class TDataSet : public QObject
{
    Q_OBJECT
public:
    explicit TDataSet(QObject *owner = nullptr);
    ~TDataSet() override;

    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }
    QObject *Owner() const { return parent(); }

    // --- structure ---------------------------------------------------------
    TFields &Fields() { return m_fields; }
    const TFields &Fields() const { return m_fields; }
    int FieldCount() const { return m_fields.Count(); }
    TField *FindField(const QString &name) const { return m_fields.FindField(name); }
    TField *FieldByName(const QString &name) const;
    QStringList GetFieldNames() const;
    TFieldDefs &FieldDefs() { return m_fieldDefs; }
    const TFieldDefs &FieldDefs() const { return m_fieldDefs; }
    // True when the fields were created by code before opening (persistent);
    // otherwise they are made from FieldDefs at open and freed at close.
    bool DefaultFields() const { return m_defaultFields; }
    // Values of several fields (";"-separated) as a list, or one value.
    QVariant FieldValues(const QString &fieldNames) const;
    void SetFieldValues(const QString &fieldNames, const QVariant &values);

    // --- state -------------------------------------------------------------
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool active);
    void Open();
    void Close();
    TDataSetState State() const { return m_state; }
    bool Modified() const { return m_modified; }
    virtual bool CanModify() const;

    // --- navigation ----------------------------------------------------------
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const;
    int RecordCount() const;
    // 1-based position of the cursor in the visible order; -1 when none.
    int RecNo() const;
    void SetRecNo(int recNo);
    TBookmark GetBookmark() const;
    void GotoBookmark(TBookmark bookmark);
    bool BookmarkValid(TBookmark bookmark) const;
    void Refresh();
    void Resync() { RebuildView(true); }

    // --- editing -------------------------------------------------------------
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();  // posts a pending edit
    void AppendRecord(const QVariantList &values);
    void InsertRecord(const QVariantList &values);
    void ClearFields();

    // --- search and filter ---------------------------------------------------
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = {});
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues,
                    const QString &resultFields) const;
    QString Filter() const { return m_filter; }
    void SetFilter(const QString &filter);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool filtered);
    TFilterOptions FilterOptions() const { return m_filterOptions; }
    void SetFilterOptions(TFilterOptions o);

    // --- controls ----------------------------------------------------------------
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // --- grid access (no scrolling) ------------------------------------------------
    // recIndex is 0-based in the visible order; fieldIndex indexes Fields().
    QVariant ValueAt(int recIndex, int fieldIndex) const;
    QString DisplayTextAt(int recIndex, int fieldIndex) const;
    // The values of `fields` (data fields of this dataset) of a visible
    // record, in the order given: what a data packet row holds. When the
    // fields are the data fields in slot order the record's own value list is
    // answered (shared, not copied).
    QVector<QVariant> ValuesAt(int recIndex, const QVector<TField *> &fields) const;
    // 0-based visible position of the cursor (-1 when none).
    int CurrentIndex() const { return m_cur; }

    // --- events ----------------------------------------------------------------------
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnNewRecord;
    TDataSetNotifyEvent OnCalcFields;
    TFilterRecordEvent OnFilterRecord;

signals:
    // Opened or closed (fields may have changed).
    void activeChanged(bool active);
    // Records added, removed, reordered or reloaded: re-read everything.
    void dataSetChanged();
    // The field list or a field's display properties changed.
    void layoutChanged();
    // One record's values changed (visible position).
    void recordChanged(int recIndex);
    // The cursor moved (visible position, -1 when none).
    void recordScrolled(int recIndex);
    void stateChanged(int state);

protected:
    // One record of the store.
    struct Record
    {
        TBookmark Id = 0;
        QVector<QVariant> Values;     // data fields by slot
        QVector<QVariant> Original;   // values before the pending change
        TUpdateStatus Status = usUnmodified;
        QVector<QVariant> Calc;       // calculated/lookup fields by slot
        bool CalcValid = false;
        size_t DeletedPos = 0;        // natural position when it was deleted
    };
    using RecordPtr = std::shared_ptr<Record>;

    // Descendants: fill FieldDefs (when the fields are not persistent) and the
    // records, by calling AddLoadedRecord, inside InternalOpen.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    // Called after a record was posted/deleted (client datasets log changes).
    virtual void InternalPost(Record &rec, bool inserted, const QVector<QVariant> &before);
    virtual void InternalDelete(const RecordPtr &rec);
    virtual void InternalCancel() {}
    virtual void InternalRefresh();
    // Order of the visible records (index), and whether a record is visible.
    virtual bool LessThan(const Record &a, const Record &b) const;
    virtual bool HasOrder() const { return false; }
    virtual bool RecordAccepted(const Record &rec) const;
    // Uniqueness check before a post (active unique index).
    virtual void CheckKeyViolation(const Record &rec) const;

    void CreateFieldsFromDefs();
    void BindFieldSlots();
    void AddLoadedRecord(QVector<QVariant> values);
    void ClearRecords();
    // Rebuilds the visible order; the cursor stays on focusId (or on the
    // current record with keepCursor) when it is still visible.
    void RebuildView(bool keepCursor, TBookmark focusId = 0);
    void NotifyDataSetChanged();
    void NotifyLayoutChanged();
    void SetState(TDataSetState s);
    void DoAfterScroll();
    void EmitScrolled();
    // Moves the cursor to a visible position with the scroll events.
    void SetCursorIndex(int index);
    RecordPtr CurrentRecordPtr() const;
    const Record *ActiveRecord() const;  // edit buffer, calc record or current
    Record *EditBuffer() { return m_editBuffer.get(); }
    void EnsureCalc(const Record &rec) const;
    TBookmark NextId() { return ++m_lastId; }
    QVariant ReadFieldValue(const Record &rec, const TField *field) const;
    // The record's values of `fields`, as ValuesAt answers them.
    QVector<QVariant> ReadFieldValues(const Record &rec, const QVector<TField *> &fields) const;
    std::vector<RecordPtr> &AllRecords() { return m_records; }
    const std::vector<RecordPtr> &AllRecords() const { return m_records; }
    const std::vector<RecordPtr> &VisibleRecords() const { return m_view; }
    int DataFieldCount() const { return m_dataSlots; }
    void CheckActive() const;
    void CheckInactive() const;
    // Reconciliation context: while set, OldValue/NewValue/CurValue read it.
    struct ValueContext
    {
        QVector<QVariant> OldValues, NewValues, CurValues;  // by data slot
    };
    ValueContext *m_valueContext = nullptr;

private:
    friend class TField;
    void DoOpen();
    void SetFieldValueInternal(TField *field, const QVariant &value);
    void DestroyFields();
    void DiscardEdit();
    void StartInsert(bool beforeCurrent);
    bool ParkOnEmptyView();
    bool MatchValue(const Record &rec, TField *field, const QVariant &value,
                    TLocateOptions options) const;
    QVector<TField *> FieldList(const QString &names) const;
    void MoveCursorTo(int index, bool fireEvents = true);
    bool EvaluateFilter(const Record &rec) const;

    TFields m_fields;
    TFieldDefs m_fieldDefs;
    bool m_defaultFields = true;
    int m_dataSlots = 0;
    int m_calcSlots = 0;
    TDataSetState m_state = dsInactive;
    std::vector<RecordPtr> m_records;  // every live record, natural order
    std::vector<RecordPtr> m_view;     // visible records, in order
    int m_cur = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    std::unique_ptr<Record> m_editBuffer;
    QVector<QVariant> m_editBefore;
    TBookmark m_insertBeforeId = 0;  // insert position (0 = append)
    std::vector<int> m_defToSlot;    // FieldDefs index -> data slot (-1 = unused)
    mutable const Record *m_calcRecord = nullptr;
    TBookmark m_lastId = 0;
    QString m_filter;
    bool m_filtered = false;
    TFilterOptions m_filterOptions;
    std::shared_ptr<void> m_filterExpr;  // parsed filter
    int m_disableCount = 0;
    bool m_pendingChange = false;
};
