/*
 * Moves records between datasets and from JSON text into client datasets. CopiaDataSet rebuilds a
 * dataset field by field and record by record. PreencheDataSetJSON parses an array with LeJson and
 * takes the field layout either from the given definitions or by merging each value's TipoDoValor
 * with Combina. It then converts every value with ValorParaCampo into a DataPacket, which is
 * handed to SetData in one step. JSONParaDataSet reads the outer object's text members and sends
 * its "dataset" array back through PreencheDataSetJSON as text.
 */
#include "framework/BrevikUtilsDataSetJSON.h"

#include "framework/LeituraJSON.h"
#include "platform/rtl/Exceptions.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

bool CopiaDataSet(std::unique_ptr<TClientDataSet> &Destino, TDataSet *Origem)
{
    try {
        // This replaces whatever Destino held before, even when the copy then fails.
        Destino = std::make_unique<TClientDataSet>();
        for (TField *campo : Origem->Fields())
            Destino->FieldDefs().Add(campo->FieldName(), campo->DataType(), campo->Size());
        // The structure must exist before the first Append.
        Destino->CreateDataSet();
        for (Origem->First(); !Origem->Eof(); Origem->Next()) {
            Destino->Append();
            // By name: the copy never depends on the order of the fields.
            for (TField *campo : Origem->Fields())
                Destino->FieldByName(campo->FieldName())->SetValue(campo->Value());
            Destino->Post();
        }
        Destino->First();
        return true;
    } catch (...) {
        // An exception from either dataset is reported only as false.
        return false;
    }
}

namespace {

using JsonOrdenado = nlohmann::ordered_json;

JsonOrdenado LeJson(const QString &texto)
{
    try {
        // Parser errors reach callers as EConvertError carrying the parser's own message.
        return LeJSONLimitado(texto.toStdString());
    } catch (const nlohmann::json::exception &e) {
        throw rtl::EConvertError(QStringLiteral("Texto JSON inválido: %1").arg(QString::fromUtf8(e.what())));
    }
}

// Field type for one JSON value (ftUnknown for null).
TFieldType TipoDoValor(const JsonOrdenado &v)
{
    if (v.is_null())
        return ftUnknown;
    if (v.is_boolean())
        return ftBoolean;
    if (v.is_number_integer() || v.is_number_unsigned()) {
        // 3000000000 gives ftLargeint and -5 gives ftInteger. An unsigned value cannot be
        // negative, so only the upper bound is checked.
        const bool cabe32 = v.is_number_integer() ? (v.get<qint64>() >= INT_MIN && v.get<qint64>() <= INT_MAX)
                                                  : v.get<quint64>() <= quint64(INT_MAX);
        return cabe32 ? ftInteger : ftLargeint;
    }
    if (v.is_number_float())
        return ftFloat;
    if (v.is_string())
        return ftString;
    return ftMemo; // objects and arrays travel as their JSON text
}

// The type a column needs for two of its values.
TFieldType Combina(TFieldType a, TFieldType b)
{
    // A null (ftUnknown) takes the other value's type, and equal types stay as they are.
    if (a == ftUnknown || a == b)
        return b;
    if (b == ftUnknown)
        return a;
    const auto numerico = [](TFieldType t) { return t == ftInteger || t == ftLargeint || t == ftFloat; };
    // An integer with a float gives ftFloat; ftInteger with ftLargeint gives ftLargeint.
    if (numerico(a) && numerico(b))
        return (a == ftFloat || b == ftFloat) ? ftFloat : ftLargeint;
    // Other mixes, such as a boolean with a number, give ftString, or ftMemo when an object or
    // array is involved.
    if (a == ftMemo || b == ftMemo)
        return ftMemo;
    return ftString;
}

QString TextoDoValor(const JsonOrdenado &v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_boolean())
        return v.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    // Fifteen significant digits turn 0.1 into "0.1" rather than its full binary expansion.
    if (v.is_number_float())
        return QString::number(v.get<double>(), 'g', 15);
    // Integers, null, objects and arrays use their compact JSON text; null gives "null".
    return QString::fromStdString(v.dump());
}

// A JSON number as an integer between `minimo` and `maximo`; a fraction is
// dropped (towards zero). A number beyond the range has no value to give and
// is refused.
qint64 InteiroDoNumero(const JsonOrdenado &v, qint64 minimo, qint64 maximo)
{
    qint64 valor = 0;
    if (v.is_number_float()) {
        const double d = std::trunc(v.get<double>());
        // double(LLONG_MAX) rounds up to 2^63, so the extra bound refuses 2^63 itself. Truncation
        // turns 2.9 into 2 and -2.9 into -2.
        if (std::isfinite(d) && d >= double(minimo) && d <= double(maximo) && d < std::ldexp(1.0, 63))
            return qint64(d);
    } else if (InteiroJSON(v, minimo, maximo, valor)) {
        return valor;
    }
    throw rtl::EConvertError(
        QStringLiteral("JSON inválido: o número %1 não cabe em um campo.").arg(QString::fromStdString(v.dump())));
}

QVariant ValorParaCampo(const JsonOrdenado &v, TFieldType tipo)
{
    if (v.is_null())
        return QVariant();
    switch (tipo) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
        if (v.is_number())
            return QVariant(int(InteiroDoNumero(v, INT_MIN, INT_MAX)));
        // Text goes through toInt: "12" gives 12, and text that is not a number gives 0.
        return QVariant(TextoDoValor(v).toInt());
    case ftLargeint:
        if (v.is_number())
            return QVariant(InteiroDoNumero(v, LLONG_MIN, LLONG_MAX));
        return QVariant(TextoDoValor(v).toLongLong());
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
        if (v.is_number())
            return QVariant(v.get<double>());
        return QVariant(TextoDoValor(v).toDouble());
    case ftBoolean:
        if (v.is_boolean())
            return QVariant(v.get<bool>());
        // The comparison ignores case, so "TRUE" and a boolean's text "True" both count; anything
        // else is false.
        return QVariant(TextoDoValor(v).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    case ftDate: {
        const QString t = TextoDoValor(v);
        // Only the first ten characters, the yyyy-MM-dd part, are read; an invalid date becomes
        // null.
        QDate d = QDate::fromString(t.left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case ftDateTime: case ftTimeStamp: {
        const QString t = TextoDoValor(v);
        // The full ISO form is tried first, then the date part at midnight; when neither parses
        // the field is null.
        QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(t.left(10), Qt::ISODate), QTime(0, 0));
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case ftTime: {
        const QTime h = QTime::fromString(TextoDoValor(v), Qt::ISODateWithMs);
        return h.isValid() ? QVariant(h) : QVariant();
    }
    default:
        return QVariant(TextoDoValor(v));
    }
}

} // namespace

void PreencheDataSetJSON(TClientDataSet *DataSet, const QString &JsonArray, const TFieldDefs *Definicoes)
{
    // An empty text leaves DataSet untouched.
    if (JsonArray.isEmpty())
        return;
    const JsonOrdenado linhas = LeJson(JsonArray);
    if (!linhas.is_array())
        throw rtl::EConvertError(QStringLiteral("O texto JSON não é uma lista de registros"));

    DataPacket pacote;
    if (Definicoes) {
        for (const TFieldDef &def : *Definicoes) {
            TPacketField campo;
            campo.Name = def.Name;
            campo.DataType = def.DataType;
            campo.Size = def.Size;
            campo.Precision = def.Precision;
            pacote.Fields << campo;
        }
    } else {
        // Columns in the order their keys first appear; the type fits every
        // value of the column.
        for (const JsonOrdenado &objeto : linhas) {
            // Non-objects are skipped here and again when rows are filled, so they produce no
            // record.
            if (!objeto.is_object())
                continue;
            for (auto it = objeto.begin(); it != objeto.end(); ++it) {
                const QString nome = QString::fromStdString(it.key());
                int i = pacote.FieldIndex(nome);
                if (i < 0) {
                    TPacketField campo;
                    campo.Name = nome;
                    pacote.Fields << campo;
                    i = int(pacote.Fields.size()) - 1;
                }
                TPacketField &campo = pacote.Fields[i];
                campo.DataType = Combina(campo.DataType, TipoDoValor(it.value()));
                if (!it.value().is_null())
                    campo.Size = std::max(campo.Size, int(TextoDoValor(it.value()).size()));
            }
        }
        for (TPacketField &campo : pacote.Fields) {
            // A column that only ever held null becomes text. For [{"c":null}], c is ftString of
            // size 1.
            if (campo.DataType == ftUnknown)
                campo.DataType = ftString;
            // Non-string fields, memo included, get size 0.
            campo.Size = campo.DataType == ftString ? std::max(campo.Size, 1) : 0;
        }
    }

    for (const JsonOrdenado &objeto : linhas) {
        if (!objeto.is_object())
            continue;
        TPacketRow linha;
        // Keys missing from an object leave that value as a null QVariant.
        linha.Values.resize(pacote.Fields.size());
        for (auto it = objeto.begin(); it != objeto.end(); ++it) {
            const int i = pacote.FieldIndex(QString::fromStdString(it.key()));
            // Keys with no matching field are dropped; this only happens when Definicoes is given.
            if (i >= 0)
                linha.Values[i] = ValorParaCampo(it.value(), pacote.Fields[i].DataType);
        }
        pacote.Rows << linha;
    }
    // All rows go in at once as base data.
    DataSet->SetData(pacote);
}

void JSONParaDataSet(const QString &Json, std::unique_ptr<TClientDataSet> &DataSet, QString &Tabela,
                     QString &Where, QString &Acao)
{
    // The text is read as the Unicode it is: accented letters keep their
    // value whether they come escaped or not.
    const JsonOrdenado objeto = LeJson(Json);
    if (!objeto.is_object())
        throw rtl::EConvertError(QStringLiteral("O texto JSON não é um objeto"));
    // A missing or null key gives ""; a number gives its JSON text.
    const auto texto = [&](const char *chave) {
        const auto it = objeto.find(chave);
        return it == objeto.end() || it->is_null() ? QString() : TextoDoValor(*it);
    };
    Tabela = texto("tabela");
    Where = texto("where");
    Acao = texto("acao");
    // A new dataset is always made, even without "dataset"; it then has no fields.
    DataSet = std::make_unique<TClientDataSet>();
    const auto linhas = objeto.find("dataset");
    if (linhas != objeto.end() && linhas->is_array())
        PreencheDataSetJSON(DataSet.get(), QString::fromStdString(linhas->dump()), nullptr);
}
