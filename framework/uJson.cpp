/*
 * Turns dataset rows into JSON. Each non-null field becomes a pair keyed by its lower-cased field
 * name, with the value shaped by the field type: dates as text, blobs as Base64 in 76-character
 * lines, and empty wide texts as one blank. RegistrosParaJSON builds an array of row objects,
 * either from the first row to the end or for the current row only, and can wrap that array under
 * a name. TGuardaCursor keeps controls disabled during the walk and, when every row was walked,
 * returns to the row that was current before. DataSetParaJSON gives that tree as compact text.
 */
#include "framework/uJson.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

#include <QDateTime>

namespace {

// Undoes DisableControls and returns to the bookmarked row on every exit,
// the exceptions of a field read included.
class TGuardaCursor
{
public:
    // The bookmark is taken in the initializer list, before anything moves the cursor, so it marks
    // the row that was current when the write began.
    TGuardaCursor(TDataSet *ds, bool volta) : m_ds(ds), m_volta(volta), m_marca(ds->GetBookmark())
    {
        m_ds->DisableControls();
    }
    ~TGuardaCursor()
    {
        m_ds->EnableControls();
        try {
            // A zero bookmark or one the dataset no longer accepts is skipped. With m_volta false
            // the cursor never moved, so nothing needs restoring.
            if (m_volta && m_marca != 0 && m_ds->BookmarkValid(m_marca))
                m_ds->GotoBookmark(m_marca);
        } catch (...) {  // a destructor must not throw; the row was only being read
        }
    }
    TGuardaCursor(const TGuardaCursor &) = delete;
    TGuardaCursor &operator=(const TGuardaCursor &) = delete;

private:
    TDataSet *m_ds;
    bool m_volta;
    TBookmark m_marca;
};

std::string Utf8(const QString &s)
{
    return s.toStdString();
}

// A text field's value; empty wide texts and memos travel as one blank.
TJSONObject TextoJson(const TField *campo, bool brancoQuandoVazio)
{
    QString t = campo->AsString();
    // Only the memo and wide-text types pass true here; plain ftString keeps an empty text.
    if (brancoQuandoVazio && t.isEmpty())
        t = QStringLiteral(" ");
    return TJSONObject(Utf8(t));
}

// The pair value of a non-null field; discarded (no pair) for the types
// that have none.
TJSONObject ValorCampo(const TField *campo)
{
    switch (campo->DataType()) {
    case ftString:
        return TextoJson(campo, false);
    case ftSmallint: case ftInteger: case ftAutoInc:
        return TJSONObject(campo->AsInteger());
    case ftLargeint:
        return TJSONObject(static_cast<std::int64_t>(campo->AsLargeInt()));
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
        return TJSONObject(campo->AsFloat());
    case ftDate:
        return TJSONObject(Utf8(FormataDataJSON(campo->AsDateTime())));
    case ftDateTime:
        return TJSONObject(Utf8(FormataDataHoraJSON(campo->AsDateTime())));
    case ftTimeStamp:
        return TJSONObject(Utf8(rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), campo->AsDateTime())));
    case ftMemo: case ftWideString: case ftWideMemo:
        return TextoJson(campo, true);
    case ftBlob: case ftGraphic:
        return TJSONObject(Utf8(Base64ComQuebras(campo->AsBytes())));
    default:
        // A discarded value tells CamposParaJSON to write no pair, though the field still counts
        // as non-null.
        return TJSONObject(TJSONObject::value_t::discarded);
    }
}

} // namespace

QString Base64ComQuebras(const QByteArray &Bytes)
{
    const QByteArray b64 = Bytes.toBase64();
    QByteArray saida;
    // Reserves two extra bytes per full 76-character line. For example, 200 Base64 bytes reserve
    // 200 + 2*2 = 204, which matches lines at 0, 76 and 152 joined by two breaks.
    saida.reserve(b64.size() + b64.size() / 76 * 2);
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        if (i > 0)
            saida.append("\r\n");
        saida.append(b64.mid(i, 76));
    }
    return QString::fromLatin1(saida);
}

QString FormataDataJSON(TDateTime Data)
{
    return rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd"), Data);
}

QString FormataDataHoraJSON(TDateTime DataHora)
{
    const QDateTime local = rtl::DateTimeToQDateTime(DataHora);
    QString texto = rtl::FormatDateTime(QStringLiteral("yyyy'-'mm'-'dd'T'hh':'nn':'ss'.'zzz"), DataHora);
    // An offset of -10800 seconds gives 180 minutes, written as "-03:00". An invalid date or a
    // zero offset gives "Z".
    const int deslocamento = local.isValid() ? local.offsetFromUtc() : 0;
    if (deslocamento == 0)
        return texto + QLatin1Char('Z');
    const int minutos = qAbs(deslocamento) / 60;
    return texto + (deslocamento < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QString::number(minutos / 60).rightJustified(2, u'0') + QLatin1Char(':')
        + QString::number(minutos % 60).rightJustified(2, u'0');
}

QString TextoJSON(const TJSONObject &Valor)
{
    // Indent -1 gives compact text, and the replace handler substitutes invalid UTF-8 instead of
    // throwing.
    return QString::fromStdString(Valor.dump(-1, ' ', false, TJSONObject::error_handler_t::replace));
}

int CamposParaJSON(const TFields &Campos, TJSONObject *Objeto, bool IncluiNulos)
{
    if (!Objeto)
        throw rtl::Exception(QStringLiteral("Error Message, not init JSONOject "));
    // Any non-object value in *Objeto is replaced by an empty object, so its old content is lost.
    if (!Objeto->is_object())
        *Objeto = TJSONObject::object();
    int naoNulos = 0;
    for (const TField *campo : Campos) {
        // Two field names differing only in case map to one key, and the later field's value wins.
        const std::string chave = Utf8(rtl::LowerCase(campo->FieldName()));
        if (campo->IsNull()) {
            if (IncluiNulos)
                (*Objeto)[chave] = nullptr;
            continue;
        }
        ++naoNulos;
        TJSONObject valor = ValorCampo(campo);
        if (!valor.is_discarded())
            (*Objeto)[chave] = std::move(valor);
    }
    return naoNulos;
}

TJSONObject RegistrosParaJSON(TDataSet *DataSet, const QString &Nome, bool SomenteRegistroAtual)
{
    TGuardaCursor guarda(DataSet, !SomenteRegistroAtual);
    TJSONObject linhas = TJSONObject::array();
    if (!SomenteRegistroAtual)
        DataSet->First();
    // Each row is written before Eof is tested, so the array always holds at least one row object.
    for (;;) {
        TJSONObject linha = TJSONObject::object();
        CamposParaJSON(DataSet->Fields(), &linha, true);
        linhas.push_back(std::move(linha));
        if (SomenteRegistroAtual)
            break;
        DataSet->Next();
        if (DataSet->Eof())
            break;
    }
    // An empty name returns the bare array; otherwise the result is an object with the array under
    // that name.
    if (Nome.isEmpty())
        return linhas;
    TJSONObject resultado = TJSONObject::object();
    resultado[Utf8(Nome)] = std::move(linhas);
    return resultado;
}

QString DataSetParaJSON(TDataSet *DataSet, const QString &Nome, bool SomenteRegistroAtual)
{
    return TextoJSON(RegistrosParaJSON(DataSet, Nome, SomenteRegistroAtual));
}
