// Fields, field definitions, parameters and the value conversions they share.
#include "platform/data/DBAggregates.h"
#include "platform/data/DBErrors.h"
#include "platform/data/DBFields.h"
#include "platform/data/DBParams.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"
#include <QRegularExpression>
#include <QStringView>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <utility>

// ---------------------------------------------------------------------------
// Variants
// ---------------------------------------------------------------------------
QVariant UnassignedValue()
{
    // A marker value distinct from an invalid QVariant, so that never assigned, as in a context's
    // new values, can be told apart from an assigned null.
    return QVariant::fromValue(TUnassignedValue{});
}

bool IsUnassigned(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<TUnassignedValue>();
}

bool IsNullValue(const QVariant &v)
{
    // An unassigned value is not null: callers that need both tests, such as ValueToString, make
    // them separately.
    if (IsUnassigned(v))
        return false;
    return !v.isValid() || v.isNull();
}

QString FieldTypeName(TFieldType type)
{
    // The table is indexed by the enum's integer value, so its order must follow TFieldType's;
    // values outside the table read as ftUnknown.
    static const char *const names[] = {
        "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
        "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes",
        "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle",
        "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString", "ftLargeint", "ftADT",
        "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
        "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar",
        "ftWideMemo"};
    const int i = int(type);
    if (i < 0 || i >= int(sizeof names / sizeof names[0]))
        return QStringLiteral("ftUnknown");
    return QString::fromLatin1(names[i]);
}

void DatabaseError(const QString &message, const QObject *component)
{
    // The message is prefixed by the component's object name when it has one, e.g. "Orders: "
    // followed by the message. Both paths throw, so callers may treat this call as not returning.
    if (component && !component->objectName().isEmpty())
        throw EDatabaseError(component->objectName() + QStringLiteral(": ") + message);
    throw EDatabaseError(message);
}

namespace {

// These groups steer every conversion below. ftGuid counts as text, ftOraClob as memo and
// ftAutoInc as an integer, while ftLargeint is in none of them and is tested on its own wherever
// 64-bit integers are meant.
bool IsStringType(TFieldType t)
{
    return t == ftString || t == ftFixedChar || t == ftWideString || t == ftFixedWideChar
        || t == ftGuid;
}
bool IsMemoType(TFieldType t)
{
    return t == ftMemo || t == ftWideMemo || t == ftFmtMemo || t == ftOraClob;
}
bool IsIntType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc;
}
bool IsFloatType(TFieldType t)
{
    return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd;
}
bool IsBinaryType(TFieldType t)
{
    return t == ftBytes || t == ftVarBytes || t == ftBlob || t == ftGraphic || t == ftParadoxOle
        || t == ftDBaseOle || t == ftTypedBinary || t == ftOraBlob;
}

// Moment of a date/time value as TDateTime.
TDateTime ToDateTime(const QVariant &v)
{
    // Null reads as 0. Qt dates and times go through the rtl converters, strings are parsed by
    // rtl::StrToDateTime, and any other type is taken as a double as it stands.
    if (IsNullValue(v))
        return 0;
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return rtl::QDateToDateTime(v.toDate());
    case QMetaType::QTime:
        return rtl::QTimeToDateTime(v.toTime());
    case QMetaType::QDateTime:
        return rtl::QDateTimeToDateTime(v.toDateTime());
    case QMetaType::QString:
        return rtl::StrToDateTime(v.toString());
    default:
        return v.toDouble();
    }
}

double ToDouble(const QVariant &v)
{
    if (IsNullValue(v))
        return 0;
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return rtl::StrToFloat(v.toString());
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return ToDateTime(v);
    case QMetaType::Bool:
        // True reads as -1 and false as 0, the same as in ToInt64.
        return v.toBool() ? -1 : 0;
    default:
        return v.toDouble();
    }
}

// A double as a 64-bit integer, rounded; a value beyond the integers (1e300,
// infinity, NaN) is a conversion error, not an unspecified number.
qint64 ArredondaInt64(double d)
{
    // The negated test also catches NaN, for which every comparison is false. The bound sits just
    // below 2^63, about 9.223e18. llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives
    // -3.
    if (!(std::fabs(d) < 9.2e18))
        throw rtl::EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(d, 0, 'g', 17));
    return qint64(std::llround(d));
}

qint64 ToInt64(const QVariant &v)
{
    if (IsNullValue(v))
        return 0;
    switch (v.metaType().id()) {
    case QMetaType::QString:
        // Text is trimmed before parsing, so " 42 " reads as 42; doubles are rounded through
        // ArredondaInt64 rather than truncated.
        return rtl::StrToInt64(v.toString().trimmed());
    case QMetaType::Double:
    case QMetaType::Float:
        return ArredondaInt64(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? -1 : 0;
    default:
        return v.toLongLong();
    }
}

double RoundToScale(double value, int scale)
{
    // Scales outside 0..15, infinities and NaN pass through unchanged. For scale 2, 3.14159
    // becomes round(314.159) / 100 = 3.14.
    if (scale < 0 || scale > 15 || !std::isfinite(value))
        return value;
    // Powers of ten up to 1e15 are exact doubles: a table instead of pow(),
    // which costs more than the rest of the rounding on every value read.
    static constexpr double kPowers[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double f = kPowers[scale];
    const double r = std::round(value * f) / f;
    // Values too large to scale exactly are left alone.
    return std::isfinite(r) ? r : value;
}

} // namespace

// ---------------------------------------------------------------------------
// TField
// ---------------------------------------------------------------------------
TField::TField(TFieldType type) : m_dataType(type) {}

TField::~TField() = default;

int TField::DisplayWidth() const
{
    // An explicit width wins; text fields fall back to their size, or 10 when the size is 0, and
    // every other type to 10.
    if (m_displayWidth > 0)
        return m_displayWidth;
    if (IsStringType(m_dataType))
        return m_size > 0 ? m_size : 10;
    return 10;
}

bool TField::IsNull() const
{
    return IsNullValue(Value());
}

void TField::ConvertError(const QString &target) const
{
    // Always throws; AsBoolean relies on that, ending on this call with no return.
    throw EDatabaseError(QStringLiteral("Cannot access field '%1' as type %2").arg(m_fieldName, target));
}

QString TField::AsString() const
{
    return ValueToString(Value());
}

void TField::SetAsString(const QString &value)
{
    // Text and memo fields store the string as given, empty included. For every other type an
    // empty string stores null before any parsing is tried.
    if (IsStringType(m_dataType) || IsMemoType(m_dataType)) {
        SetValue(value);
        return;
    }
    if (value.isEmpty()) {
        SetValue(QVariant());
        return;
    }
    if (IsIntType(m_dataType) || m_dataType == ftLargeint) {
        SetValue(rtl::StrToInt64(value.trimmed()));
    } else if (IsFloatType(m_dataType)) {
        SetValue(rtl::StrToFloat(value));
    } else if (m_dataType == ftDate) {
        SetValue(rtl::DateTimeToQDate(rtl::StrToDate(value)));
    } else if (m_dataType == ftTime) {
        SetValue(rtl::DateTimeToQTime(rtl::StrToTime(value)));
    } else if (m_dataType == ftDateTime || m_dataType == ftTimeStamp) {
        SetValue(rtl::DateTimeToQDateTime(rtl::StrToDateTime(value)));
    } else if (m_dataType == ftBoolean) {
        // Only True, T, False and F, in any case and ignoring surrounding blanks, are accepted;
        // anything else throws.
        const QString t = value.trimmed();
        if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0
            || t.compare(QStringLiteral("T"), Qt::CaseInsensitive) == 0)
            SetValue(true);
        else if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0
                 || t.compare(QStringLiteral("F"), Qt::CaseInsensitive) == 0)
            SetValue(false);
        else
            throw EDatabaseError(QStringLiteral("'%1' is not a valid boolean value for field '%2'")
                                     .arg(value, m_fieldName));
    } else if (IsBinaryType(m_dataType)) {
        // Binary fields store the text's UTF-8 bytes.
        SetValue(value.toUtf8());
    } else {
        SetValue(value);
    }
}

int TField::AsInteger() const
{
    // Goes through AsLargeInt, so the same null, type and rounding rules apply before the
    // narrowing to int.
    return int(AsLargeInt());
}

void TField::SetAsInteger(int value)
{
    SetAsLargeInt(value);
}

qint64 TField::AsLargeInt() const
{
    const QVariant v = Value();
    if (IsNullValue(v))
        return 0;
    // Date, time and binary fields refuse integer access even when their value could be converted.
    if (m_dataType == ftDate || m_dataType == ftDateTime || m_dataType == ftTimeStamp
        || m_dataType == ftTime || IsBinaryType(m_dataType))
        ConvertError(QStringLiteral("Integer"));
    // A float field's value is rounded, not truncated: 2.5 gives 3, and a value beyond the 64-bit
    // range throws EConvertError.
    if (IsFloatType(m_dataType))
        return ArredondaInt64(v.toDouble());
    return ToInt64(v);
}

void TField::SetAsLargeInt(qint64 value)
{
    if (m_dataType == ftDate || m_dataType == ftDateTime || m_dataType == ftTimeStamp
        || m_dataType == ftTime || IsBinaryType(m_dataType))
        ConvertError(QStringLiteral("Integer"));
    // Text fields get the decimal text, e.g. 42 is stored as "42".
    if (IsStringType(m_dataType) || IsMemoType(m_dataType))
        SetValue(QString::number(value));
    else
        SetValue(value);
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (IsNullValue(v))
        return 0;
    if (IsBinaryType(m_dataType))
        ConvertError(QStringLiteral("Float"));
    return ToDouble(v);
}

void TField::SetAsFloat(double value)
{
    if (IsBinaryType(m_dataType))
        ConvertError(QStringLiteral("Float"));
    // Text fields get the number as text; date and time fields take the double as a TDateTime.
    if (IsStringType(m_dataType) || IsMemoType(m_dataType))
        SetValue(rtl::FloatToStr(value));
    else if (m_dataType == ftDate || m_dataType == ftDateTime || m_dataType == ftTimeStamp
             || m_dataType == ftTime)
        SetAsDateTime(value);
    else
        SetValue(value);
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (IsNullValue(v))
        return false;
    if (m_dataType == ftBoolean)
        return v.toBool();
    // Text reads by its first letter after trimming: T, S or Y is true, F or N is false. An empty
    // or other text throws, as does any type outside text, boolean and integer.
    if (IsStringType(m_dataType) || IsMemoType(m_dataType)) {
        const QString t = v.toString().trimmed();
        if (t.startsWith(u'T', Qt::CaseInsensitive) || t.startsWith(u'S', Qt::CaseInsensitive)
            || t.startsWith(u'Y', Qt::CaseInsensitive))
            return true;
        if (t.startsWith(u'F', Qt::CaseInsensitive) || t.startsWith(u'N', Qt::CaseInsensitive))
            return false;
        ConvertError(QStringLiteral("Boolean"));
    }
    // Any non-zero integer is true.
    if (IsIntType(m_dataType) || m_dataType == ftLargeint)
        return v.toLongLong() != 0;
    ConvertError(QStringLiteral("Boolean"));
}

void TField::SetAsBoolean(bool value)
{
    // Integer fields store 1 for true, whereas ToInt64 reads a boolean true as -1; types other
    // than boolean, text and integer throw.
    if (m_dataType == ftBoolean)
        SetValue(value);
    else if (IsStringType(m_dataType) || IsMemoType(m_dataType))
        SetValue(value ? QStringLiteral("True") : QStringLiteral("False"));
    else if (IsIntType(m_dataType) || m_dataType == ftLargeint)
        SetValue(value ? 1 : 0);
    else
        ConvertError(QStringLiteral("Boolean"));
}

TDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    // Null reads as 0 rather than throwing.
    if (IsNullValue(v))
        return 0;
    if (IsBinaryType(m_dataType) || m_dataType == ftBoolean)
        ConvertError(QStringLiteral("DateTime"));
    return ToDateTime(v);
}

void TField::SetAsDateTime(TDateTime value)
{
    switch (m_dataType) {
    case ftDate:
        SetValue(rtl::DateTimeToQDate(value));
        break;
    case ftTime:
        SetValue(rtl::DateTimeToQTime(value));
        break;
    case ftDateTime:
    case ftTimeStamp:
        SetValue(rtl::DateTimeToQDateTime(value));
        break;
    default:
        if (IsStringType(m_dataType) || IsMemoType(m_dataType))
            SetValue(rtl::DateTimeToStr(value));
        else if (IsFloatType(m_dataType))
            SetValue(double(value));
        else
            ConvertError(QStringLiteral("DateTime"));
    }
}

QDateTime TField::AsQDateTime() const
{
    const QVariant v = Value();
    if (IsNullValue(v))
        return {};
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    case QMetaType::QTime:
        // A lone time gets the day 1899-12-30 as its date. Values held in other types go through
        // AsDateTime and back to QDateTime.
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    case QMetaType::QDateTime:
        return v.toDateTime();
    default:
        return rtl::DateTimeToQDateTime(AsDateTime());
    }
}

void TField::SetAsQDateTime(const QDateTime &value)
{
    // An invalid QDateTime stores null. Date and time fields keep only their own part; any other
    // type receives the whole QDateTime and SetValue decides.
    if (!value.isValid())
        SetValue(QVariant());
    else if (m_dataType == ftDate)
        SetValue(value.date());
    else if (m_dataType == ftTime)
        SetValue(value.time());
    else
        SetValue(value);
}

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    if (IsNullValue(v))
        return {};
    if (v.metaType().id() == QMetaType::QByteArray)
        return v.toByteArray();
    // Values that are not already bytes are turned to text first and returned as UTF-8.
    return AsString().toUtf8();
}

void TField::SetAsBytes(const QByteArray &value)
{
    // Binary fields store the bytes as they are; other fields decode them as UTF-8 and go through
    // SetAsString, so its parsing and empty-means-null rules apply.
    if (IsBinaryType(m_dataType))
        SetValue(value);
    else
        SetAsString(QString::fromUtf8(value));
}

QString TField::ValueToString(const QVariant &v) const
{
    // Null and unassigned both give an empty string. The field's type is checked before the
    // value's, so a date field holding a string reads it through ToDateTime.
    if (IsNullValue(v) || IsUnassigned(v))
        return QString();
    switch (m_dataType) {
    case ftFloat:
    case ftCurrency:
        return rtl::FloatToStr(v.toDouble());
    case ftBCD:
    case ftFMTBcd:
        return rtl::FloatToStr(v.toDouble());
    case ftDate:
        return rtl::DateToStr(ToDateTime(v));
    case ftTime:
        return rtl::TimeToStr(ToDateTime(v));
    case ftDateTime:
    case ftTimeStamp:
        return rtl::DateTimeToStr(ToDateTime(v));
    case ftBoolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        break;
    }
    // Byte arrays reach here only for types without a case above. Memo text is decoded as UTF-8,
    // other bytes as Latin-1, which maps each byte to one character.
    if (v.metaType().id() == QMetaType::QByteArray) {
        if (IsMemoType(m_dataType))
            return QString::fromUtf8(v.toByteArray());
        return QString::fromLatin1(v.toByteArray());
    }
    if (v.metaType().id() == QMetaType::Double)
        return rtl::FloatToStr(v.toDouble());
    return v.toString();
}

QString TField::ValueToDisplayText(const QVariant &v) const
{
    // Memo, graphic and blob fields show a placeholder instead of their content: lower case when
    // null, upper case when a value is present. ftBytes and ftVarBytes show their bytes as text.
    if (IsMemoType(m_dataType))
        return IsNullValue(v) ? QStringLiteral("(memo)") : QStringLiteral("(MEMO)");
    if (IsBinaryType(m_dataType)) {
        if (m_dataType == ftGraphic)
            return IsNullValue(v) ? QStringLiteral("(graphic)") : QStringLiteral("(GRAPHIC)");
        if (m_dataType == ftBytes || m_dataType == ftVarBytes)
            return ValueToString(v);
        return IsNullValue(v) ? QStringLiteral("(blob)") : QStringLiteral("(BLOB)");
    }
    // An integer with a display format is formatted as a double through rtl::FormatFloat.
    if ((IsIntType(m_dataType) || m_dataType == ftLargeint) && !m_displayFormat.isEmpty()
        && !IsNullValue(v))
        return rtl::FormatFloat(m_displayFormat, double(v.toLongLong()));
    return ValueToString(v);
}

QString TField::DisplayText() const
{
    QString text = ValueToDisplayText(Value());
    // OnGetText receives a copy of the display text with true as its last argument, while Text
    // passes false; whatever the handler leaves in the string is returned.
    if (OnGetText) {
        QString t = text;
        OnGetText(const_cast<TField *>(this), t, true);
        return t;
    }
    return text;
}

QString TField::Text() const
{
    QString text = AsString();
    if (OnGetText) {
        OnGetText(const_cast<TField *>(this), text, false);
    }
    return text;
}

void TField::SetText(const QString &text)
{
    // A handler replaces SetAsString's parsing entirely; the field is written only if the handler
    // writes it.
    if (OnSetText)
        OnSetText(this, text);
    else
        SetAsString(text);
}

bool TField::IsBlob() const
{
    // Memo types count as blobs as well as binary ones.
    return IsBinaryType(m_dataType) || IsMemoType(m_dataType);
}

QVariant TField::Normalize(const QVariant &value) const
{
    // Null of any kind becomes an invalid QVariant, and unassigned passes through untouched so a
    // context's new values can keep it.
    if (IsNullValue(value))
        return QVariant();
    if (IsUnassigned(value))
        return value;
    const int id = value.metaType().id();
    switch (m_dataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftGuid:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
    case ftOraClob:
        // Text types: bytes are decoded as UTF-8, doubles and dates are formatted through the rtl
        // converters, and anything else uses QVariant's own string conversion.
        if (id == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        if (id == QMetaType::Double)
            return rtl::FloatToStr(value.toDouble());
        if (id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime)
            return rtl::DateTimeToStr(ToDateTime(value));
        return value.toString();
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        // Integers up to ftAutoInc are stored as int and ftLargeint as qint64, both through
        // ToInt64's trimming and rounding.
        return int(ToInt64(value));
    case ftLargeint:
        return ToInt64(value);
    case ftFloat:
    case ftCurrency:
        return ToDouble(value);
    case ftBCD:
    case ftFMTBcd:
        // BCD values are rounded to m_size decimal places: with size 2, 3.14159 is stored as 3.14.
        return RoundToScale(ToDouble(value), m_size);
    case ftBoolean:
        // Unlike SetAsString, text here never fails: True, T or S is true and everything else,
        // e.g. "F" or "xyz", is false.
        if (id == QMetaType::QString) {
            const QString t = value.toString().trimmed();
            return t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0
                || t.compare(QStringLiteral("T"), Qt::CaseInsensitive) == 0
                || t.compare(QStringLiteral("S"), Qt::CaseInsensitive) == 0;
        }
        return value.toBool();
    // Date, time and date-time fields take the matching part of a QDateTime, or turn a QDate into
    // the start of its day, and convert other values through ToDateTime.
    case ftDate:
        if (id == QMetaType::QDate)
            return value;
        if (id == QMetaType::QDateTime)
            return value.toDateTime().date();
        return rtl::DateTimeToQDate(ToDateTime(value));
    case ftTime:
        if (id == QMetaType::QTime)
            return value;
        if (id == QMetaType::QDateTime)
            return value.toDateTime().time();
        return rtl::DateTimeToQTime(ToDateTime(value));
    case ftDateTime:
    case ftTimeStamp:
        if (id == QMetaType::QDateTime)
            return value;
        if (id == QMetaType::QDate)
            return value.toDate().startOfDay();
        return rtl::DateTimeToQDateTime(ToDateTime(value));
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
        // Binary fields store a string as its UTF-8 bytes.
        if (id == QMetaType::QString)
            return value.toString().toUtf8();
        return value.toByteArray();
    default:
        // Types without a case, such as ftVariant, ftDataSet and ftUnknown, keep the value
        // unchanged.
        return value;
    }
}

QVariant TStringField::Normalize(const QVariant &value) const
{
    QVariant v = TField::Normalize(value);
    // With a size set, text is cut to that many UTF-16 units after the base conversion: size 5
    // turns "abcdefg" into "abcde". Size 0 means no limit.
    if (v.metaType().id() == QMetaType::QString && Size() > 0) {
        QString s = v.toString();
        if (s.size() > Size())
            s.truncate(Size());
        return s;
    }
    return v;
}

QVariant TBCDField::Normalize(const QVariant &value) const
{
    return TField::Normalize(value);
}

QString TFloatField::ValueToDisplayText(const QVariant &v) const
{
    if (IsNullValue(v))
        return QString();
    // A display format wins, then currency with two decimals, then general format with the field's
    // precision, or 15 digits when none is set.
    if (!DisplayFormat().isEmpty())
        return rtl::FormatFloat(DisplayFormat(), v.toDouble());
    if (m_currency)
        return rtl::FloatToStrF(v.toDouble(), rtl::ffCurrency, 15, 2);
    return rtl::FloatToStrF(v.toDouble(), rtl::ffGeneral, Precision() > 0 ? Precision() : 15, 0);
}

QString TBCDField::ValueToDisplayText(const QVariant &v) const
{
    if (IsNullValue(v))
        return QString();
    if (!DisplayFormat().isEmpty())
        return rtl::FormatFloat(DisplayFormat(), v.toDouble());
    if (m_currency)
        return rtl::FloatToStrF(v.toDouble(), rtl::ffCurrency, 15, 2);
    // Without a format or currency flag the BCD value shows like any float, ignoring precision.
    return rtl::FloatToStr(v.toDouble());
}

QString TDateTimeField::ValueToDisplayText(const QVariant &v) const
{
    if (IsNullValue(v))
        return QString();
    // A display format goes through FormatDateTime; otherwise the text is the same as AsString's.
    if (!DisplayFormat().isEmpty())
        return rtl::FormatDateTime(DisplayFormat(), ToDateTime(v));
    return ValueToString(v);
}

std::unique_ptr<TField> CreateFieldOfType(TFieldType type)
{
    std::unique_ptr<TField> f;
    // ftString, ftFixedChar and ftGuid share TStringField, fixed-length only for ftFixedChar; the
    // blob family shares TBlobField, which records the exact blob type. Any type not listed, such
    // as ftUnknown or ftADT, gets a TVariantField, so a field is always returned and the caller
    // owns it.
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftGuid: {
        auto s = std::make_unique<TStringField>();
        s->SetFixedChar(type == ftFixedChar);
        f = std::move(s);
        break;
    }
    case ftWideString:
    case ftFixedWideChar:
        f = std::make_unique<TWideStringField>();
        break;
    case ftSmallint: f = std::make_unique<TSmallintField>(); break;
    case ftInteger: f = std::make_unique<TIntegerField>(); break;
    case ftWord: f = std::make_unique<TWordField>(); break;
    case ftAutoInc: f = std::make_unique<TAutoIncField>(); break;
    case ftLargeint: f = std::make_unique<TLargeintField>(); break;
    case ftBoolean: f = std::make_unique<TBooleanField>(); break;
    case ftFloat: f = std::make_unique<TFloatField>(); break;
    case ftCurrency: f = std::make_unique<TCurrencyField>(); break;
    case ftBCD: f = std::make_unique<TBCDField>(); break;
    case ftFMTBcd: f = std::make_unique<TFMTBCDField>(); break;
    case ftDate: f = std::make_unique<TDateField>(); break;
    case ftTime: f = std::make_unique<TTimeField>(); break;
    case ftDateTime: f = std::make_unique<TDateTimeField>(); break;
    case ftTimeStamp: f = std::make_unique<TSQLTimeStampField>(); break;
    case ftBytes: f = std::make_unique<TBytesField>(); break;
    case ftVarBytes: f = std::make_unique<TVarBytesField>(); break;
    case ftMemo: f = std::make_unique<TMemoField>(); break;
    case ftWideMemo: f = std::make_unique<TWideMemoField>(); break;
    case ftGraphic: f = std::make_unique<TGraphicField>(); break;
    case ftDataSet: f = std::make_unique<TDataSetField>(); break;
    case ftVariant: f = std::make_unique<TVariantField>(); break;
    case ftBlob:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob: {
        auto b = std::make_unique<TBlobField>();
        b->SetBlobType(type);
        f = std::move(b);
        break;
    }
    default:
        f = std::make_unique<TVariantField>();
        break;
    }
    return f;
}

// ---------------------------------------------------------------------------
// TFields / TFieldDefs
// ---------------------------------------------------------------------------
size_t TFields::ChaveIndice(const QString &name)
{
    // QString::compare without case folds each code point on its own (simple
    // folding, which keeps a character of the basic plane in it and one
    // outside outside), so names it finds equal fold unit by unit to the same
    // text of their length. Surrogates become one mark: the comparison reads
    // them as pairs, which the look-up's own comparison tells apart. The
    // folded text is hashed where it stands, without a string of its own.
    QVarLengthArray<char16_t, 64> dobrado(name.size());
    char16_t *d = dobrado.data();
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // ASCII folds to its lower case: the common names, without the table.
        if (u < 0x80)
            *d++ = u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
        else
            *d++ = c.isSurrogate() ? char16_t(QChar::ReplacementCharacter) : c.toCaseFolded().unicode();
    }
    // The key only picks a bucket: "Name" and "NAME" both fold to "name" and land together, while
    // FindField's own comparison settles any other names that share the hash.
    return qHash(QStringView(dobrado.data(), dobrado.size()));
}

TField *TFields::FindField(const QString &name) const
{
    const auto it = m_indice.constFind(ChaveIndice(name));
    if (it == m_indice.cend())
        return nullptr;
    // Equal length is checked first, since names that compare equal without case have it; several
    // fields may share a name, and the first in the bucket wins.
    for (TField *f : it.value())
        if (f->m_fieldName.size() == name.size() && f->m_fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

void TFields::Adiciona(TField *f)
{
    m_list.push_back(f);
    // Duplicate names are allowed; each goes into its bucket after those already there, matching
    // the list order that RefazIndice rebuilds.
    m_indice[ChaveIndice(f->m_fieldName)].push_back(f);
}

void TFields::Remove(TField *f)
{
    const auto it = std::find(m_list.begin(), m_list.end(), f);
    if (it == m_list.end())
        return;
    // Every occurrence of the field is removed, not just the first, and the index is rebuilt from
    // the remaining list.
    m_list.erase(std::remove(it, m_list.end(), f), m_list.end());
    RefazIndice();
}

void TFields::Move(TField *f, int index)
{
    const int cur = IndexOf(f);
    if (cur < 0)
        return;
    // The field is taken out before inserting, so index counts positions in the shortened list and
    // must lie within 0..Count-1: moving A to 2 in [A, B, C] gives [B, C, A].
    m_list.erase(m_list.begin() + cur);
    m_list.insert(m_list.begin() + index, f);
    RefazIndice();
}

std::vector<TField *> TFields::Esvazia()
{
    m_indice.clear();
    // The pointers are handed to the caller and the list and index left empty; no field is
    // destroyed here.
    return std::exchange(m_list, {});
}

void TFields::RefazIndice()
{
    m_indice.clear();
    for (TField *f : m_list)
        m_indice[ChaveIndice(f->m_fieldName)].push_back(f);
}

TField *TFields::FieldByName(const QString &name) const
{
    if (TField *f = FindField(name))
        return f;
    // Unlike FindField, a missing name throws.
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

int TFields::IndexOf(const TField *f) const
{
    for (size_t i = 0; i < m_list.size(); ++i)
        if (m_list[i] == f)
            return int(i);
    return -1;
}

TFieldDef &TFieldDefs::Add(const QString &name, TFieldType type, int size, bool required)
{
    TFieldDef d;
    d.Name = name;
    d.DataType = type;
    d.Size = size;
    d.Required = required;
    m_defs.push_back(d);
    return m_defs.back();
}

TFieldDef *TFieldDefs::Find(const QString &name)
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &m_defs[size_t(i)];
}

int TFieldDefs::IndexOf(const QString &name) const
{
    // Definitions are matched case-insensitively by a linear scan; the first match wins.
    for (size_t i = 0; i < m_defs.size(); ++i)
        if (m_defs[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

TAggregate *TAggregates::Find(const QString &name)
{
    for (auto &a : m_items)
        if (a.AggregateName.compare(name, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

// ---------------------------------------------------------------------------
// TParam / TParams
// ---------------------------------------------------------------------------
namespace {
TFieldType TypeOfVariant(const QVariant &v)
{
    // Infers a field type from a value's Qt type: int, uint and short types map to ftInteger,
    // 64-bit and long ones to ftLargeint, bytes to ftBlob, and anything unlisted to ftUnknown.
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return ftInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float:
        return ftFloat;
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QByteArray:
        return ftBlob;
    case QMetaType::QString:
        return ftString;
    default:
        return ftUnknown;
    }
}

QMetaType MetaTypeOf(TFieldType t)
{
    // Gives the Qt type for a typed null; unlisted field types fall back to QString.
    if (IsStringType(t) || IsMemoType(t))
        return QMetaType::fromType<QString>();
    if (IsIntType(t))
        return QMetaType::fromType<int>();
    if (t == ftLargeint)
        return QMetaType::fromType<qlonglong>();
    if (IsFloatType(t))
        return QMetaType::fromType<double>();
    if (t == ftBoolean)
        return QMetaType::fromType<bool>();
    if (t == ftDate)
        return QMetaType::fromType<QDate>();
    if (t == ftTime)
        return QMetaType::fromType<QTime>();
    if (t == ftDateTime || t == ftTimeStamp)
        return QMetaType::fromType<QDateTime>();
    if (IsBinaryType(t))
        return QMetaType::fromType<QByteArray>();
    return QMetaType::fromType<QString>();
}
} // namespace

void TParam::SetValue(const QVariant &v)
{
    // An unassigned value is stored as null. The type is inferred only while it is still unknown,
    // so the first typed value fixes it; an unassigned or unlisted value leaves it ftUnknown.
    m_value = IsUnassigned(v) ? QVariant() : v;
    if (m_dataType == ftUnknown)
        m_dataType = TypeOfVariant(v);
}

QString TParam::AsString() const
{
    return Text();
}
void TParam::SetAsString(const QString &v)
{
    // Each typed setter fixes the parameter's type as well as its value, replacing any earlier
    // type.
    m_dataType = ftString;
    m_value = v;
}
int TParam::AsInteger() const
{
    return int(ToInt64(m_value));
}
void TParam::SetAsInteger(int v)
{
    m_dataType = ftInteger;
    m_value = v;
}
qint64 TParam::AsLargeInt() const
{
    return ToInt64(m_value);
}
void TParam::SetAsLargeInt(qint64 v)
{
    m_dataType = ftLargeint;
    m_value = v;
}
double TParam::AsFloat() const
{
    return ToDouble(m_value);
}
void TParam::SetAsFloat(double v)
{
    m_dataType = ftFloat;
    m_value = v;
}
void TParam::SetAsCurrency(double v)
{
    m_dataType = ftCurrency;
    m_value = v;
}
void TParam::SetAsBCD(double v)
{
    m_dataType = ftBCD;
    m_value = v;
}
bool TParam::AsBoolean() const
{
    // Only the text True, in any case, reads as true; unlike a field, "T" or "S" read as false.
    // Other types use QVariant's conversion.
    if (m_value.metaType().id() == QMetaType::QString) {
        const QString t = m_value.toString().trimmed();
        return t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
    }
    return m_value.toBool();
}
void TParam::SetAsBoolean(bool v)
{
    m_dataType = ftBoolean;
    m_value = v;
}
TDateTime TParam::AsDateTime() const
{
    return ToDateTime(m_value);
}
void TParam::SetAsDateTime(TDateTime v)
{
    m_dataType = ftDateTime;
    m_value = rtl::DateTimeToQDateTime(v);
}
void TParam::SetAsDate(TDateTime v)
{
    m_dataType = ftDate;
    m_value = rtl::DateTimeToQDate(v);
}
void TParam::SetAsSQLTimeStamp(const QDateTime &v)
{
    m_dataType = ftTimeStamp;
    m_value = v;
}
void TParam::SetAsMemo(const QString &v)
{
    m_dataType = ftMemo;
    m_value = v;
}
void TParam::SetAsBlob(const QByteArray &v)
{
    m_dataType = ftBlob;
    m_value = v;
}

QVariant TParam::BindValue() const
{
    // An unknown type is inferred from the value at bind time without being stored.
    const TFieldType t = m_dataType == ftUnknown ? TypeOfVariant(m_value) : m_dataType;
    // A null is bound as a null of the target Qt type, e.g. an empty ftInteger parameter binds as
    // a null int, so the driver still sees a type.
    if (IsNullValue(m_value))
        return QVariant(MetaTypeOf(t));
    const int id = m_value.metaType().id();
    if (IsStringType(t) || IsMemoType(t)) {
        if (id == QMetaType::QString)
            return m_value;
        // Non-text values are rendered through Text, e.g. a double through rtl::FloatToStr.
        return Text();
    }
    if (IsIntType(t))
        return int(ToInt64(m_value));
    if (t == ftLargeint)
        return ToInt64(m_value);
    if (IsFloatType(t))
        return ToDouble(m_value);
    if (t == ftBoolean)
        return AsBoolean();
    if (t == ftDate) {
        if (id == QMetaType::QDate)
            return m_value;
        return rtl::DateTimeToQDate(ToDateTime(m_value));
    }
    if (t == ftTime) {
        if (id == QMetaType::QTime)
            return m_value;
        return rtl::DateTimeToQTime(ToDateTime(m_value));
    }
    if (t == ftDateTime || t == ftTimeStamp) {
        if (id == QMetaType::QDateTime)
            return m_value;
        // A date bound to a date-time parameter becomes the start of that day.
        if (id == QMetaType::QDate)
            return m_value.toDate().startOfDay();
        return rtl::DateTimeToQDateTime(ToDateTime(m_value));
    }
    // Other types bind the value as stored.
    return m_value;
}

QString TParam::Text() const
{
    // Null gives an empty string; doubles and dates use the rtl formatters and bytes decode as
    // UTF-8.
    if (IsNullValue(m_value))
        return QString();
    switch (m_value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return rtl::FloatToStr(m_value.toDouble());
    case QMetaType::QDate:
        return rtl::DateToStr(ToDateTime(m_value));
    case QMetaType::QTime:
        return rtl::TimeToStr(ToDateTime(m_value));
    case QMetaType::QDateTime:
        return rtl::DateTimeToStr(ToDateTime(m_value));
    case QMetaType::Bool:
        return m_value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(m_value.toByteArray());
    default:
        return m_value.toString();
    }
}

TParam *TParams::FindParam(const QString &name) const
{
    // Case-insensitive linear scan; the first match wins.
    for (const auto &p : m_items)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParam &TParams::ParamByName(const QString &name) const
{
    if (TParam *p = FindParam(name))
        return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

TParam &TParams::CreateParam(TFieldType type, const QString &name, TParamType paramType)
{
    m_items.push_back(std::make_unique<TParam>(name, type, paramType));
    return *m_items.back();
}

TParam &TParams::AddParam(const TParam &p)
{
    m_items.push_back(std::make_unique<TParam>(p));
    return *m_items.back();
}

void TParams::Assign(const TParams &other)
{
    // Self-assignment returns early, since clearing first would destroy the source. Each parameter
    // is copy-constructed into a new object owned by this list.
    if (&other == this)
        return;
    m_items.clear();
    for (const auto &p : other.m_items)
        m_items.push_back(std::make_unique<TParam>(*p));
}

void TParams::AssignValues(const TParams &other)
{
    // Values are copied by name: a parameter missing here is skipped, and a type is adopted only
    // where this side's is still unknown.
    for (const auto &p : other.m_items) {
        if (TParam *mine = FindParam(p->Name())) {
            if (mine->DataType() == ftUnknown)
                mine->SetDataType(p->DataType());
            mine->SetValue(p->Value());
        }
    }
}

QStringList TParams::ParseSQL(const QString &sql, bool doCreate)
{
    QStringList names;
    // Names are kept in order of first appearance and deduplicated case-insensitively: for ":a ...
    // :A ... :b" the result is a, b.
    for (const auto &m : FindSqlParamMarkers(sql)) {
        bool seen = false;
        for (const auto &n : names)
            if (n.compare(m.Name, Qt::CaseInsensitive) == 0)
                seen = true;
        if (!seen)
            names << m.Name;
    }
    if (doCreate) {
        // Parameters that keep their name keep their type and value.
        std::vector<std::unique_ptr<TParam>> old;
        old.swap(m_items);
        for (const auto &n : names) {
            std::unique_ptr<TParam> keep;
            for (auto &o : old)
                if (o && o->Name().compare(n, Qt::CaseInsensitive) == 0) {
                    keep = std::move(o);
                    break;
                }
            if (keep)
                m_items.push_back(std::move(keep));
            else
                m_items.push_back(std::make_unique<TParam>(n, ftUnknown, ptInput));
        }
    }
    return names;
}

QVector<TSqlParamMarker> FindSqlParamMarkers(const QString &sql)
{
    QVector<TSqlParamMarker> out;
    // Every marker starts with a colon: most statements have none at all.
    if (!sql.contains(u':'))
        return out;
    const int n = int(sql.size());
    int i = 0;
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // Quoted text or identifier: skip to the closing quote (doubled
            // quotes stay inside).
            const QChar q = c;
            ++i;
            while (i < n) {
                if (sql[i] == q) {
                    if (i + 1 < n && sql[i + 1] == q) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            // Steps past the closing quote; an unclosed quote ends the scan at the end of the
            // text.
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The newline itself is left for the next pass of the loop.
            while (i < n && sql[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed block comment runs to the end of the text.
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c == u':') {
            if (i + 1 < n && sql[i + 1] == u':') {
                // A double colon, as in a cast such as x::int, is skipped whole so its second
                // colon is not read as a marker.
                i += 2;
                continue;
            }
            // A colon right after a name character (e.g. a time "10:30") is
            // not a marker.
            if (i > 0 && (sql[i - 1].isLetterOrNumber() || sql[i - 1] == u'_')) {
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            // A name needs at least one character and must not start with a digit: ":1" and a bare
            // ":" are skipped one character at a time.
            if (j > i + 1 && !sql[i + 1].isDigit()) {
                out.push_back({i, j - i, sql.mid(i + 1, j - i - 1)});
                i = j;
                continue;
            }
        }
        ++i;
    }
    return out;
}
