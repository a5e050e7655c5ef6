#pragma once
// Fields with the Delphi field kinds and class names, the field list of a
// dataset and the field definitions.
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

#include "platform/data/DBEvents.h"
#include "platform/data/DBTypes.h"
#include "platform/rtl/DateTime.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <memory>
#include <vector>

class TDataSet;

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
    void SetFieldName(const QString &name);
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
    TDataSet *LookupDataSet() const;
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
//
// FindField is called for every field of every row a dataset copies, so the
// list keeps an index by name beside it, changed with it: a field added,
// removed, moved or renamed goes through the members below. A name matches
// as QString::compare with Qt::CaseInsensitive says, and of two fields of the
// same name the first in the list is found, as a walk down the list would.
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

    void Adiciona(TField *f);             // at the end
    void Remove(TField *f);
    void Move(TField *f, int index);
    std::vector<TField *> Esvazia();      // the fields, the list left empty
    void RefazIndice();                   // after a field's name changed
    // The key of a name in the index: every name that compares equal to it
    // without case has the same key (others may share it: the look-up
    // compares the names).
    static size_t ChaveIndice(const QString &name);

    std::vector<TField *> m_list;  // owned by the dataset
    // Key -> the fields of that key, in list order.
    QHash<size_t, std::vector<TField *>> m_indice;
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
