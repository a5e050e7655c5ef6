/*
 * Converts between JSON and the program's values: the context keeps writers and readers for
 * Boolean, TDateTime and TGUID by type name, and writes and reads described classes field by field
 * through their TClasseJson. Client datasets travel as one JSON string that holds an array of row
 * objects; reading it empties the dataset and loads every row, or leaves it empty if any value
 * fails. Described classes are kept in a process-wide registry by qualified name, under a mutex.
 * The json_detalhe helpers turn JSON numbers, booleans and strings into integers, naturals, reals,
 * characters and text for the field readers.
 */
#include "framework/superobject.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QtDebug>

#include <map>

namespace {

std::string Utf8Super(const QString &s)
{
    return s.toStdString();
}

QString TextoSuper(const ISuperObject &v)
{
    // Callers check is_string first, since get<std::string> throws nlohmann's type_error for any
    // other kind.
    return QString::fromStdString(v.get<std::string>());
}

// --- registered writers and readers -------------------------------------------

ISuperObject EscreveBoolean(TSuperRttiContext &, const QVariant &v)
{
    // The bool converts to the JSON literal true or false.
    return v.toBool();
}

// Accepts a boolean, any integer (nonzero is true), or text that is "true" or "false" in any case,
// or an integer; so " 0 " reads as false. Floats and other texts answer false and leave v
// untouched.
bool LeBoolean(TSuperRttiContext &, const ISuperObject &obj, QVariant &v)
{
    if (obj.is_boolean()) {
        v = obj.get<bool>();
        return true;
    }
    if (obj.is_number_integer() || obj.is_number_unsigned()) {
        v = obj.get<std::int64_t>() != 0;
        return true;
    }
    if (obj.is_string()) {
        const QString t = TextoSuper(obj).trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            v = true;
            return true;
        }
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            v = false;
            return true;
        }
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (ok) {
            v = n != 0;
            return true;
        }
    }
    return false;
}

// Milliseconds since 1970-01-01 UTC of the local date and time.
ISuperObject EscreveDataHora(TSuperRttiContext &, const QVariant &v)
{
    // An invalid local date and time is written as JSON null, not as a number.
    const QDateTime local = rtl::DateTimeToQDateTime(v.toDouble());
    if (!local.isValid())
        return nullptr;
    return static_cast<std::int64_t>(local.toMSecsSinceEpoch());
}

// Only integer numbers are taken as milliseconds, so a float answers false. Strings are tried as
// ISO 8601 with milliseconds (converted to local time) before the locale form of TryStrToDateTime.
bool LeDataHora(TSuperRttiContext &, const ISuperObject &obj, QVariant &v)
{
    if (obj.is_number_integer() || obj.is_number_unsigned()) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(obj.get<std::int64_t>(), Qt::LocalTime);
        v = rtl::QDateTimeToDateTime(local);
        return true;
    }
    if (!obj.is_string())
        return false;
    const QString t = TextoSuper(obj).trimmed();
    QDateTime iso = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (iso.isValid()) {
        v = rtl::QDateTimeToDateTime(iso.toLocalTime());
        return true;
    }
    TDateTime lida = 0;
    if (rtl::TryStrToDateTime(t, lida)) {
        v = lida;
        return true;
    }
    return false;
}

ISuperObject EscreveGuid(TSuperRttiContext &, const QVariant &v)
{
    // Written without braces; LeGuid's QUuid::fromString reads that form back.
    return Utf8Super(v.value<QUuid>().toString(QUuid::WithoutBraces));
}

// JSON null reads as the null GUID. fromString also answers a null GUID when it cannot read the
// text, so a null result is kept only when the text has 32 zero digits.
bool LeGuid(TSuperRttiContext &, const ISuperObject &obj, QVariant &v)
{
    if (obj.is_null()) {
        v = QVariant::fromValue(QUuid());
        return true;
    }
    if (!obj.is_string())
        return false;
    const QString t = TextoSuper(obj).trimmed();
    const QUuid guid = QUuid::fromString(t);
    if (guid.isNull() && t.count(QLatin1Char('0')) != 32)
        return false;
    v = QVariant::fromValue(guid);
    return true;
}

// --- client dataset rows -----------------------------------------------------------

bool CampoInteiro(TFieldType t)
{
    // The field kinds that take whole numbers only; AtribuiCampo keeps fractions away from them.
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}

// One pair into its field. JSON numbers and booleans keep their kind (the
// field's text conversion follows the pt-BR settings, which would misread
// "12.5" and take "1.234" as 1234); the forms uJson writes for dates, time
// stamps and blobs are read back as such; any other value goes through the
// field's own conversion of its text.
void AtribuiCampo(TField *campo, const ISuperObject &v)
{
    const TFieldType tipo = campo->DataType();
    if (v.is_number() && EhCampoNumerico(tipo)) {
        // For example 12.5 into an integer field goes as the text "12.5", which the field refuses;
        // 12.0 goes in as the number 12.
        if (v.is_number_float()) {
            const double d = v.get<double>();
            // A fraction cannot go into an integer field: the field's own
            // conversion of the text refuses it instead of cutting it.
            if (CampoInteiro(tipo) && d != double(qint64(d)))
                campo->SetAsString(QString::number(d, 'g', 17));
            else
                campo->SetValue(d);
        } else if (v.is_number_unsigned()) {
            campo->SetValue(static_cast<qulonglong>(v.get<std::uint64_t>()));
        } else {
            campo->SetValue(static_cast<qlonglong>(v.get<std::int64_t>()));
        }
        return;
    }
    // A JSON boolean is set as a boolean only in an ftBoolean field; in any other field it falls
    // through to its text "true" or "false".
    if (v.is_boolean() && tipo == ftBoolean) {
        campo->SetAsBoolean(v.get<bool>());
        return;
    }
    const QString texto = json_detalhe::TextoDeValor(v);
    // Any value kind reaches here, so the number 5 becomes "5", fails the ISO parse and raises
    // EConvertError instead of falling back to the field's text conversion.
    if (tipo == ftDateTime) {
        const QDateTime iso = QDateTime::fromString(texto.trimmed(), Qt::ISODateWithMs);
        if (!iso.isValid())
            throw rtl::EConvertError(
                QStringLiteral("'%1' não é uma data e hora ISO 8601 válida para o campo '%2'")
                    .arg(texto, campo->FieldName()));
        campo->SetAsQDateTime(iso.toLocalTime());
        return;
    }
    // Only the ten-character yyyy-MM-dd form is read as a date; anything else goes to the field's
    // text conversion.
    if (v.is_string() && tipo == ftDate) {
        // Qt::ISODate, not a format string: parsing by format is slow per row.
        const QDate dia = texto.size() == 10 ? QDate::fromString(texto, Qt::ISODate) : QDate();
        if (dia.isValid()) {
            campo->SetValue(dia);
            return;
        }
    }
    if (v.is_string() && tipo == ftTimeStamp) {
        QString iso = texto;
        // A nineteen-character "yyyy-MM-dd HH:mm:ss" with a space gets a 'T' in place of the
        // space, so Qt::ISODate can read it.
        if (iso.size() == 19 && iso.at(10) == QLatin1Char(' '))
            iso[10] = QLatin1Char('T');
        const QDateTime momento =
            iso.size() == 19 ? QDateTime::fromString(iso, Qt::ISODate) : QDateTime();
        if (momento.isValid()) {
            campo->SetValue(momento);
            return;
        }
    }
    // Line breaks are dropped before decoding; text that is not valid Base64 goes to the field as
    // plain text.
    if (v.is_string() && (tipo == ftBlob || tipo == ftGraphic)) {
        QByteArray b64 = texto.toLatin1();
        b64.replace("\r\n", "");
        const auto bytes = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
        if (bytes) {
            campo->SetAsBytes(*bytes);
            return;
        }
    }
    campo->SetAsString(texto);
}

// The rows of the text, checked before any of them is loaded.
// Blank, or "[{}]" once every blank is removed: the text of no rows.
bool SemRegistros(const std::string &texto)
{
    // Stops at the fifth non-blank character, so a long text is never copied; "[ { } ]" shrinks to
    // "[{}]" and counts as no rows, while "[]" goes on to be parsed as an empty array.
    std::string semBrancos;
    for (const char c : texto) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        semBrancos.push_back(c);
        if (semBrancos.size() > 4)
            return false;
    }
    return semBrancos.empty() || semBrancos == "[{}]";
}

// Every element is checked here, so a text with one non-object element raises before any row is
// appended.
ISuperObject LinhasDoTexto(const std::string &texto)
{
    ISuperObject linhas;
    try {
        linhas = ISuperObject::parse(texto);
    } catch (const nlohmann::json::exception &) {
        throw rtl::EConvertError(QStringLiteral("Texto JSON inválido: esperado um array de objetos com os registros"));
    }
    if (!linhas.is_array())
        throw rtl::EConvertError(QStringLiteral("JSON inesperado: esperado um array de objetos com os registros"));
    for (const ISuperObject &linha : linhas)
        if (!linha.is_object())
            throw rtl::EConvertError(
                QStringLiteral("JSON inesperado: cada elemento do array de registros deve ser um objeto"));
    return linhas;
}

void CarregaLinhas(TClientDataSet *DataSet, const ISuperObject &linhas)
{
    // Bound controls repaint once at the end, not after every row.
    DataSet->DisableControls();
    // The deleter runs on every exit, including an exception from AtribuiCampo, so the controls
    // are always enabled again.
    const std::unique_ptr<TClientDataSet, void (*)(TClientDataSet *)> reativa(
        DataSet, [](TClientDataSet *ds) { ds->EnableControls(); });
    for (const ISuperObject &linha : linhas) {
        DataSet->Append();
        // Null values and keys with no matching field are skipped; a row that set no field (such
        // as {} or all nulls) is cancelled and adds no record.
        bool algum = false;
        for (const auto &[chave, valor] : linha.items()) {
            if (valor.is_null())
                continue;
            TField *campo = DataSet->FindField(QString::fromStdString(chave));
            if (!campo)
                continue;
            AtribuiCampo(campo, valor);
            algum = true;
        }
        if (algum)
            DataSet->Post();
        else
            DataSet->Cancel();
    }
}

// The described classes by "unit.class" (class references are read by it).
struct TRegistroClasses
{
    // Guards porNome, since registration and lookup may come from different threads.
    QMutex trava;
    std::map<QString, const TClasseJson *> porNome;
};

TRegistroClasses &RegistroClasses()
{
    // A function-local static is built on first use, so a class registered during static
    // initialization of another file still finds the registry.
    static TRegistroClasses registro;
    return registro;
}

} // namespace

// Linear search in Campos order; the first field with the name wins, null when none matches.
const TCampoJson *TClasseJson::Campo(const QString &nome) const
{
    for (const TCampoJson &c : Campos)
        if (c.Nome == nome)
            return &c;
    return nullptr;
}

namespace json_detalhe {

void RegistraClasse(const TClasseJson *classe)
{
    TRegistroClasses &r = RegistroClasses();
    QMutexLocker guarda(&r.trava);
    // Registering a second class under the same qualified name replaces the first.
    r.porNome[classe->NomeQualificado()] = classe;
}

const TClasseJson *ClassePorNome(const QString &nomeQualificado)
{
    TRegistroClasses &r = RegistroClasses();
    QMutexLocker guarda(&r.trava);
    const auto it = r.porNome.find(nomeQualificado);
    return it == r.porNome.end() ? nullptr : it->second;
}

// Floats are refused (12.0 included), and unsigned values above the qint64 maximum too. Strings
// are read as integer text; with aceitaBooleano they are also parsed as JSON, so "true" gives 1
// but "TRUE" fails.
bool InteiroDe(const ISuperObject &v, bool aceitaBooleano, qint64 &resultado)
{
    if (v.is_number_unsigned()) {
        const std::uint64_t n = v.get<std::uint64_t>();
        if (n > std::uint64_t(std::numeric_limits<qint64>::max()))
            return false;
        resultado = qint64(n);
        return true;
    }
    if (v.is_number_integer()) {
        resultado = v.get<std::int64_t>();
        return true;
    }
    if (v.is_boolean() && aceitaBooleano) {
        resultado = v.get<bool>() ? 1 : 0;
        return true;
    }
    if (v.is_string()) {
        const QString t = TextoSuper(v).trimmed();
        bool ok = false;
        resultado = t.toLongLong(&ok);
        if (ok)
            return true;
        if (aceitaBooleano) {
            // Parsing without exceptions gives a discarded value on bad text, which is not a
            // boolean.
            const ISuperObject dentro = ISuperObject::parse(t.toStdString(), nullptr, false);
            if (dentro.is_boolean()) {
                resultado = dentro.get<bool>() ? 1 : 0;
                return true;
            }
        }
    }
    return false;
}

bool NaturalDe(const ISuperObject &v, quint64 &resultado)
{
    // A negative integer is refused here; only zero and up are taken from JSON numbers.
    if (v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0)) {
        resultado = v.get<std::uint64_t>();
        return true;
    }
    if (v.is_string()) {
        bool ok = false;
        resultado = TextoSuper(v).trimmed().toULongLong(&ok);
        return ok;
    }
    return false;
}

bool RealDe(const ISuperObject &v, double &resultado)
{
    if (v.is_number()) {
        resultado = v.get<double>();
        return true;
    }
    // So "12.5" gives 12.5, while the pt-BR "12,5" is not a JSON number and answers false.
    if (v.is_string()) {
        // The text of a JSON number ("12.5"), not the pt-BR form.
        const ISuperObject dentro = ISuperObject::parse(TextoSuper(v).trimmed().toStdString(), nullptr, false);
        if (dentro.is_number()) {
            resultado = dentro.get<double>();
            return true;
        }
    }
    return false;
}

bool CaractereDe(const ISuperObject &v, QChar &resultado)
{
    if (!v.is_string())
        return false;
    const QString t = TextoSuper(v);
    // Exactly one UTF-16 unit; an empty string or a longer one is refused.
    if (t.size() != 1)
        return false;
    resultado = t.at(0);
    return true;
}

// Null gives an empty text and a string gives its content without quotes; numbers, booleans,
// arrays and objects are handed to TextoJSON.
QString TextoDeValor(const ISuperObject &v)
{
    if (v.is_null())
        return QString();
    if (v.is_string())
        return TextoSuper(v);
    return TextoJSON(v);
}

} // namespace json_detalhe

// ---------------------------------------------------------------------------
// Context
// ---------------------------------------------------------------------------
TSuperRttiContext::TSuperRttiContext()
{
    // EscreveRegistrado and LeRegistrado look up these three kinds by these names.
    SerialToJson.insert(QStringLiteral("Boolean"), EscreveBoolean);
    SerialFromJson.insert(QStringLiteral("Boolean"), LeBoolean);
    SerialToJson.insert(QStringLiteral("TDateTime"), ::EscreveDataHora);
    SerialFromJson.insert(QStringLiteral("TDateTime"), ::LeDataHora);
    SerialToJson.insert(QStringLiteral("TGUID"), EscreveGuid);
    SerialFromJson.insert(QStringLiteral("TGUID"), LeGuid);
}

TSuperRttiContext::~TSuperRttiContext() = default;

// An entry that holds an empty function counts as absent.
ISuperObject TSuperRttiContext::EscreveRegistrado(const QString &tipo, const QVariant &valor)
{
    const auto it = SerialToJson.constFind(tipo);
    if (it != SerialToJson.constEnd() && *it)
        return (*it)(*this, valor);
    // Without a writer, a Boolean is the enumeration it is (its ordinal)
    // and the other two have no form of their own.
    if (tipo == QLatin1String("Boolean"))
        return valor.toBool() ? 1 : 0;
    return EscreveVariant(valor);
}

// With no reader for the type, the value is refused rather than read as a variant.
bool TSuperRttiContext::LeRegistrado(const QString &tipo, const ISuperObject &obj, QVariant &valor)
{
    const auto it = SerialFromJson.constFind(tipo);
    if (it != SerialFromJson.constEnd() && *it)
        return (*it)(*this, obj, valor);
    return false;
}

bool TSuperRttiContext::LeDataHora(const ISuperObject &obj, TDateTime &valor)
{
    QVariant v;
    if (!LeRegistrado(QStringLiteral("TDateTime"), obj, v))
        return false;
    valor = v.toDouble();
    return true;
}

// A null dataset writes JSON null; one with no fields writes the string "[{}]", which LeDataSet's
// SemRegistros reads back as no rows.
ISuperObject TSuperRttiContext::EscreveDataSet(TClientDataSet *DataSet, bool SomenteLinhaDataSet)
{
    if (!DataSet)
        return nullptr;
    if (DataSet->FieldCount() == 0)
        return "[{}]";
    try {
        QString texto = DataSetParaJSON(DataSet, QString(), SomenteLinhaDataSet);
        // Raw line breaks between values; the writer escapes those inside
        // values ("\r\n" of a memo or a Base64 text), so values keep theirs.
        texto.remove(QStringLiteral("\r\n"));
        // The rows go out as one JSON string holding the array text, not as a JSON array.
        return Utf8Super(texto);
    } catch (const std::exception &e) {
        // ToJson does not fail: a dataset that cannot be read (closed, a
        // field that raises) is written as null.
        qWarning().noquote() << QStringLiteral("ToJson: %1 escrito como null: %2")
                                    .arg(DataSet->objectName(), QString::fromUtf8(e.what()));
        return nullptr;
    }
}

// Without a dataset, only JSON null counts as read.
bool TSuperRttiContext::LeDataSet(const ISuperObject &obj, TClientDataSet *DataSet)
{
    if (!DataSet)
        return obj.is_null();
    // A dataset with neither fields nor field definitions has nothing to load and is accepted.
    if (DataSet->FieldCount() == 0 && DataSet->FieldDefs().Count() == 0)
        return true;
    if (!DataSet->Active())
        DataSet->CreateDataSet();
    // A pending insert or edit is dropped first, so EmptyDataSet starts from a browsing dataset.
    if (DataSet->State() == dsEdit || DataSet->State() == dsInsert)
        DataSet->Cancel();
    DataSet->SetFiltered(false);
    DataSet->EmptyDataSet();

    // The text as it came (no copy of a long one through QString); a JSON
    // array or object handed in place of the text is read as its own text.
    const std::string texto = obj.is_string() ? obj.get_ref<const std::string &>()
                                              : json_detalhe::TextoDeValor(obj).toStdString();
    if (SemRegistros(texto))
        return true;

    // Parsing happens before any row is appended; a parse or shape error throws with the dataset
    // already empty.
    const ISuperObject linhas = LinhasDoTexto(texto);
    try {
        CarregaLinhas(DataSet, linhas);
    } catch (...) {
        // A value a field cannot take: nothing of the text stays loaded.
        if (DataSet->State() == dsInsert || DataSet->State() == dsEdit)
            DataSet->Cancel();
        // Rows already posted from this text are removed before the exception goes on.
        DataSet->EmptyDataSet();
        throw;
    }
    return true;
}

// index maps each object's address to its node. The first visit stores an empty entry, so a
// reference back to an object still being written gives null, while a later reference to a
// finished object gets a copy of its node.
ISuperObject TSuperRttiContext::EscreveObjeto(const TClasseJson &classe, const void *objeto, TIndiceObjetos &index)
{
    if (!objeto)
        return nullptr;
    if (const auto it = index.find(objeto); it != index.end())
        return it->second ? *it->second : ISuperObject(nullptr);  // no node yet: a cycle
    index.emplace(objeto, std::nullopt);

    ISuperObject no = ISuperObject::object();
    // The two picker classes write exactly these four keys in this order, whatever else their
    // class describes.
    if (classe.Nome == QLatin1String("TEditSelRegistro") || classe.Nome == QLatin1String("TDBEditSelRegistro")) {
        // Always the four keys: a picker without one of the fields (the plain
        // picker has no list of records) writes it as null.
        for (const char *nome : {"fListaRegsitros", "fCaption", "fFieldIndex", "fFieldLabel"}) {
            const TCampoJson *c = classe.Campo(QLatin1String(nome));
            no[nome] = c ? c->Escreve(*this, objeto, index) : ISuperObject(nullptr);
        }
    } else {
        for (const TCampoJson &c : classe.Campos) {
            // A field whose NaoGerar predicate answers true for this object is left out.
            if (c.NaoGerar && c.NaoGerar(objeto))
                continue;
            no[Utf8Super(c.Nome)] = c.Escreve(*this, objeto, index);
        }
    }
    index[objeto] = no;
    return no;
}

// Records are values: no null check and no index entry, so each occurrence is written in full.
ISuperObject TSuperRttiContext::EscreveRegistro(const TClasseJson &classe, const void *objeto, TIndiceObjetos &index)
{
    ISuperObject no = ISuperObject::object();
    for (const TCampoJson &c : classe.Campos)
        no[Utf8Super(c.Nome)] = c.Escreve(*this, objeto, index);
    return no;
}

// A key missing from obj is read as JSON null. The first field that fails stops the reading, and
// the fields before it stay written.
bool TSuperRttiContext::LeCampos(const TClasseJson &classe, void *objeto, const ISuperObject &obj)
{
    static const ISuperObject nulo;
    if (!obj.is_object())
        return false;
    for (const TCampoJson &c : classe.Campos) {
        const auto it = obj.find(Utf8Super(c.Nome));
        if (!c.Le(*this, objeto, it == obj.end() ? nulo : *it))
            return false;
    }
    return true;
}

ISuperObject TSuperRttiContext::EscreveVariant(const QVariant &valor)
{
    // Null and unassigned variants both become JSON null.
    if (IsNullValue(valor) || IsUnassigned(valor))
        return nullptr;
    switch (valor.metaType().id()) {
    case QMetaType::Bool:
        return valor.toBool();
    case QMetaType::Int: case QMetaType::Short: case QMetaType::Long: case QMetaType::LongLong:
    case QMetaType::SChar:
        return static_cast<std::int64_t>(valor.toLongLong());
    case QMetaType::UInt: case QMetaType::UShort: case QMetaType::ULong: case QMetaType::ULongLong:
    case QMetaType::UChar:
        return static_cast<std::uint64_t>(valor.toULongLong());
    case QMetaType::Double: case QMetaType::Float:
        return valor.toDouble();
    // Milliseconds since the epoch, the same number form EscreveDataHora uses.
    case QMetaType::QDate: case QMetaType::QDateTime:
        // A date in a variant is a TDateTime, written as the registered one.
        return static_cast<std::int64_t>(valor.toDateTime().toMSecsSinceEpoch());
    case QMetaType::QUuid:
        return Utf8Super(valor.value<QUuid>().toString(QUuid::WithoutBraces));
    default:
        // Any other kind is written as its text when it converts to QString, and as null
        // otherwise.
        if (valor.canConvert<QString>())
            return Utf8Super(valor.toString());
        return nullptr;
    }
}

// Arrays and objects answer false and leave valor untouched.
bool TSuperRttiContext::LeVariant(const ISuperObject &obj, QVariant &valor)
{
    if (obj.is_null())
        valor = QVariant();
    else if (obj.is_boolean())
        valor = obj.get<bool>();
    else if (obj.is_number_integer())
        valor = static_cast<qlonglong>(obj.get<std::int64_t>());
    else if (obj.is_number_unsigned())
        valor = static_cast<qulonglong>(obj.get<std::uint64_t>());
    else if (obj.is_number_float())
        valor = obj.get<double>();
    else if (obj.is_string())
        valor = TextoSuper(obj);
    else
        return false;
    return true;
}

// Any JSON value is accepted at the top level; unreadable text raises EConvertError instead of
// nlohmann's exception.
ISuperObject LeTextoJSON(const QString &Texto)
{
    try {
        return ISuperObject::parse(Texto.toStdString());
    } catch (const nlohmann::json::exception &) {
        throw rtl::EConvertError(QStringLiteral("Texto JSON inválido: esperado um valor JSON (objeto, array, texto, "
                                                "número, true, false ou null)"));
    }
}
