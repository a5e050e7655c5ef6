#pragma once
// The object serializer: every request body sent to the web API and every JSON
// model read back goes through it. ToJson writes an object as a JSON tree by
// walking the list of its fields; FromJson fills an existing object from a
// JSON tree or text.
//
// C++ has no field type information, so each JSON-bearing class lists its
// fields once, in declaration order, base class fields first:
//
//     class TResultadoSelRegistro
//     {
//     public:
//         static void DescreveJson(TDescricaoJson<TResultadoSelRegistro> &d)
//         {
//             d.Classe("UAplicacao", "TResultadoSelRegistro");
//             d.Herda<TBase>();                         // when it has a described base
//             d.Campo("FRetorno", &TResultadoSelRegistro::FRetorno);
//             d.CampoDataHora("FData", &TResultadoSelRegistro::FData);  // TDateTime
//         }
//         DMS_METODOS_JSON(TResultadoSelRegistro)
//     private:
//         bool FRetorno = false;
//         TDateTime FData = 0;
//     };
//
// Values by C++ kind (written / read):
//   bool                 true/false; reads a boolean, an integer (non-zero is
//                        true) or a string holding one of these
//   TDateTime (CampoDataHora)  milliseconds since 1970-01-01 UTC of the local
//                        time; reads that integer, an ISO 8601 text or a
//                        date and time in the pt-BR form
//   QUuid                "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" lower case;
//                        null reads as the empty GUID
//   TClientDataSet*      a string holding the JSON text of its rows (uJson),
//                        "[{}]" when it has no fields, null when there is none;
//                        reading loads the rows into the existing dataset
//   T* / unique_ptr<T> of a described class
//                        an object, one pair per field (null when nil); a
//                        text field or variant holding "NaoGerarJson" is left
//                        out. Record-picker edits (classes named
//                        TEditSelRegistro, TDBEditSelRegistro) give only
//                        fListaRegsitros, fCaption, fFieldIndex, fFieldLabel
//                        (null for a field the class lacks).
//                        Reading a JSON object into a nil pointer makes the
//                        instance with new T(), which then belongs to the
//                        object holding the pointer.
//   described struct held by value   an object with every field
//   integers, enums      integer; QFlags as its bits; floating types as numbers
//   char, QChar          a one-character string
//   QString              string; reads any JSON value but an object or array
//   QVariant             null, boolean, number or string
//   std::vector, std::array   arrays (nested arrays for nested ones)
//   ISuperObject         the node itself
//   TClasseRef           "unit.class" of the class description
//   callables, other pointers, undescribed classes   null; reading fails
//
// Within one ToJson an object met again is written as the node already made
// for it; a reference back to an object still being written (a cycle) is
// written as null.
#include "framework/uJson.h"
#include "platform/data/DBClient.h"
#include "platform/rtl/DateTime.h"

#include <QChar>
#include <QFlags>
#include <QHash>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

using ISuperObject = nlohmann::ordered_json;

class TSuperRttiContext;
template <class D> class TDescricaoJson;

// The object index of one ToJson: the node made for each object met, by
// address; an object without a node yet is one still being written.
using TIndiceObjetos = std::unordered_map<const void *, std::optional<ISuperObject>>;

// One field of a described class, reached through the holding object's address.
struct TCampoJson
{
    QString Nome;
    // Set for QString and QVariant fields: true when the value's text is
    // "NaoGerarJson" (the field is then left out of an object).
    std::function<bool(const void *objeto)> NaoGerar;
    std::function<ISuperObject(TSuperRttiContext &ctx, const void *objeto, TIndiceObjetos &indice)> Escreve;
    std::function<bool(TSuperRttiContext &ctx, void *objeto, const ISuperObject &valor)> Le;
};

// The description of a class: its unit, its name and its fields in order.
struct TClasseJson
{
    QString Unidade;
    QString Nome;
    std::vector<TCampoJson> Campos;

    QString NomeQualificado() const { return Unidade + QLatin1Char('.') + Nome; }
    const TCampoJson *Campo(const QString &nome) const;
};

// A class reference: the description of a class (null for none).
using TClasseRef = const TClasseJson *;

namespace json_detalhe {

template <class T>
concept Descrito = requires(TDescricaoJson<T> &d) { T::DescreveJson(d); };

template <class T> struct EhVector : std::false_type {};
template <class T, class A> struct EhVector<std::vector<T, A>> : std::true_type {};
template <class T> struct EhArray : std::false_type {};
template <class T, std::size_t N> struct EhArray<std::array<T, N>> : std::true_type {};
template <class T> struct EhUniquePtr : std::false_type {};
template <class T, class Del> struct EhUniquePtr<std::unique_ptr<T, Del>> : std::true_type {};
template <class T> struct EhQFlags : std::false_type {};
template <class E> struct EhQFlags<QFlags<E>> : std::true_type {};
template <class T> struct EhFuncao : std::false_type {};
template <class F> struct EhFuncao<std::function<F>> : std::true_type {};

void RegistraClasse(const TClasseJson *classe);
const TClasseJson *ClassePorNome(const QString &nomeQualificado);

// Integer text of a JSON value that holds an integer (a JSON integer or a
// string holding one); booleans count when aceitaBooleano.
bool InteiroDe(const ISuperObject &v, bool aceitaBooleano, qint64 &resultado);
bool NaturalDe(const ISuperObject &v, quint64 &resultado);
bool RealDe(const ISuperObject &v, double &resultado);
bool CaractereDe(const ISuperObject &v, QChar &resultado);
QString TextoDeValor(const ISuperObject &v);
inline const QString &TextoDe(const QString &s) { return s; }
inline QString TextoDe(const QVariant &v) { return v.toString(); }

template <class T>
const TClasseJson &Monta()
{
    static const TClasseJson classe = [] {
        TClasseJson c;
        TDescricaoJson<T> d(c);
        T::DescreveJson(d);
        return c;
    }();
    static const bool registrada = (RegistraClasse(&classe), true);
    (void)registrada;
    return classe;
}

} // namespace json_detalhe

// The description of a described class (built once).
template <class T>
const TClasseJson &ClasseJsonDe()
{
    static_assert(json_detalhe::Descrito<T>, "the class has no DescreveJson");
    return json_detalhe::Monta<T>();
}

// The base of objects held through a pointer of this type rather than of
// their own class: a lower layer keeps such a member for an object whose
// class lives in a layer above it (framework/ holds the record-selection
// parameters of components/ so). The serializer writes the member as the
// object's own class description; DMS_OBJETO_JSON gives a described class
// the override. Reading such a member takes null only.
class TObjetoJson
{
public:
    virtual ~TObjetoJson() = default;
    virtual ISuperObject EscreveJson(TSuperRttiContext &ctx, TIndiceObjetos &indice) const = 0;
};

// The context of one serializer: the writers and readers registered by type
// name ("Boolean", "TDateTime", "TGUID"), which a caller may replace.
class TSuperRttiContext
{
public:
    using TEscritor = std::function<ISuperObject(TSuperRttiContext &ctx, const QVariant &valor)>;
    using TLeitor = std::function<bool(TSuperRttiContext &ctx, const ISuperObject &obj, QVariant &valor)>;

    TSuperRttiContext();
    virtual ~TSuperRttiContext();
    TSuperRttiContext(const TSuperRttiContext &) = delete;
    TSuperRttiContext &operator=(const TSuperRttiContext &) = delete;

    QHash<QString, TEscritor> SerialToJson;
    QHash<QString, TLeitor> SerialFromJson;

    // Writes a value; `index` is the object index of this ToJson. Members
    // are always written with SomenteLinhaDataSet false.
    template <class T>
    ISuperObject ToJson(const T &value, TIndiceObjetos &index, bool SomenteLinhaDataSet);
    // Reads a value; false when the JSON kind does not fit (fields read
    // before the failing one are kept). A client dataset's text that is not
    // an array of objects raises rtl::EConvertError; a value a field cannot
    // take raises the field's conversion error.
    template <class T>
    bool FromJson(const ISuperObject &obj, T &value);

    // The pieces the templates call.
    ISuperObject EscreveRegistrado(const QString &tipo, const QVariant &valor);
    bool LeRegistrado(const QString &tipo, const ISuperObject &obj, QVariant &valor);
    ISuperObject EscreveDataHora(TDateTime valor) { return EscreveRegistrado(QStringLiteral("TDateTime"), valor); }
    bool LeDataHora(const ISuperObject &obj, TDateTime &valor);
    ISuperObject EscreveDataSet(TClientDataSet *DataSet, bool SomenteLinhaDataSet);
    bool LeDataSet(const ISuperObject &obj, TClientDataSet *DataSet);
    ISuperObject EscreveObjeto(const TClasseJson &classe, const void *objeto, TIndiceObjetos &index);
    ISuperObject EscreveRegistro(const TClasseJson &classe, const void *objeto, TIndiceObjetos &index);
    // Field by field from a JSON object (a missing member reads as null).
    bool LeCampos(const TClasseJson &classe, void *objeto, const ISuperObject &obj);
    static ISuperObject EscreveVariant(const QVariant &valor);
    static bool LeVariant(const ISuperObject &obj, QVariant &valor);
};

// Parses a JSON text; a text that is not JSON raises rtl::EConvertError.
ISuperObject LeTextoJSON(const QString &Texto);

// ---------------------------------------------------------------------------
// Describing a class
// ---------------------------------------------------------------------------
template <class D>
class TDescricaoJson
{
public:
    explicit TDescricaoJson(TClasseJson &classe) : m_classe(classe) {}

    void Classe(const QString &unidade, const QString &nome)
    {
        m_classe.Unidade = unidade;
        m_classe.Nome = nome;
    }

    // The fields of a described base class, placed before the class's own.
    template <class B>
    void Herda()
    {
        static_assert(std::is_base_of_v<B, D>);
        for (const TCampoJson &base : ClasseJsonDe<B>().Campos) {
            TCampoJson c;
            c.Nome = base.Nome;
            if (base.NaoGerar)
                c.NaoGerar = [f = base.NaoGerar](const void *o) { return f(Base<B>(o)); };
            c.Escreve = [f = base.Escreve](TSuperRttiContext &ctx, const void *o, TIndiceObjetos &indice) {
                return f(ctx, Base<B>(o), indice);
            };
            c.Le = [f = base.Le](TSuperRttiContext &ctx, void *o, const ISuperObject &v) {
                return f(ctx, const_cast<void *>(Base<B>(o)), v);
            };
            m_classe.Campos.push_back(std::move(c));
        }
    }

    template <class C, class M>
    void Campo(const char *nome, M C::*membro)
    {
        static_assert(std::is_base_of_v<C, D> || std::is_same_v<C, D>);
        TCampoJson c;
        c.Nome = QString::fromUtf8(nome);
        if constexpr (std::is_same_v<M, QString> || std::is_same_v<M, QVariant>) {
            c.NaoGerar = [membro](const void *o) {
                return json_detalhe::TextoDe(static_cast<const D *>(o)->*membro) == QLatin1String("NaoGerarJson");
            };
        }
        c.Escreve = [membro](TSuperRttiContext &ctx, const void *o, TIndiceObjetos &indice) {
            return ctx.ToJson(static_cast<const D *>(o)->*membro, indice, false);
        };
        c.Le = [membro](TSuperRttiContext &ctx, void *o, const ISuperObject &v) {
            return ctx.FromJson(v, static_cast<D *>(o)->*membro);
        };
        m_classe.Campos.push_back(std::move(c));
    }

    // A TDateTime field (a double to C++, so it must be named as a date).
    template <class C>
    void CampoDataHora(const char *nome, TDateTime C::*membro)
    {
        static_assert(std::is_base_of_v<C, D> || std::is_same_v<C, D>);
        TCampoJson c;
        c.Nome = QString::fromUtf8(nome);
        c.Escreve = [membro](TSuperRttiContext &ctx, const void *o, TIndiceObjetos &) {
            return ctx.EscreveDataHora(static_cast<const D *>(o)->*membro);
        };
        c.Le = [membro](TSuperRttiContext &ctx, void *o, const ISuperObject &v) {
            return ctx.LeDataHora(v, static_cast<D *>(o)->*membro);
        };
        m_classe.Campos.push_back(std::move(c));
    }

private:
    template <class B>
    static const void *Base(const void *o)
    {
        return static_cast<const B *>(static_cast<const D *>(o));
    }

    TClasseJson &m_classe;
};

// ---------------------------------------------------------------------------
// Writing and reading by kind
// ---------------------------------------------------------------------------
template <class T>
ISuperObject TSuperRttiContext::ToJson(const T &value, TIndiceObjetos &index, bool SomenteLinhaDataSet)
{
    using namespace json_detalhe;
    if constexpr (std::is_same_v<T, bool>) {
        return EscreveRegistrado(QStringLiteral("Boolean"), QVariant(value));
    } else if constexpr (std::is_same_v<T, QUuid>) {
        return EscreveRegistrado(QStringLiteral("TGUID"), QVariant::fromValue(value));
    } else if constexpr (std::is_same_v<T, ISuperObject>) {
        return value;
    } else if constexpr (std::is_same_v<T, TClasseRef>) {
        return value ? ISuperObject(value->NomeQualificado().toStdString()) : ISuperObject(nullptr);
    } else if constexpr (std::is_pointer_v<T> && !std::is_function_v<std::remove_pointer_t<T>>) {
        using U = std::remove_cv_t<std::remove_pointer_t<T>>;
        if constexpr (std::is_same_v<U, TClientDataSet>) {
            return EscreveDataSet(const_cast<TClientDataSet *>(value), SomenteLinhaDataSet);
        } else if constexpr (Descrito<U>) {
            return value ? EscreveObjeto(ClasseJsonDe<U>(), value, index) : ISuperObject(nullptr);
        } else if constexpr (std::is_base_of_v<TObjetoJson, U>) {
            return value ? value->EscreveJson(*this, index) : ISuperObject(nullptr);
        } else {
            return nullptr;
        }
    } else if constexpr (EhUniquePtr<T>::value) {
        return ToJson(value.get(), index, false);
    } else if constexpr (std::is_same_v<T, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_same_v<T, QChar>) {
        return QString(value).toStdString();
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::int64_t>(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (EhQFlags<T>::value) {
        return static_cast<std::int64_t>(value.toInt());
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (std::is_signed_v<T>)
            return static_cast<std::int64_t>(value);
        else
            return static_cast<std::uint64_t>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<double>(value);
    } else if constexpr (std::is_same_v<T, QString>) {
        return value.toStdString();
    } else if constexpr (std::is_same_v<T, QVariant>) {
        return EscreveVariant(value);
    } else if constexpr (EhVector<T>::value || EhArray<T>::value) {
        ISuperObject lista = ISuperObject::array();
        for (const auto &elemento : value)
            lista.push_back(ToJson(elemento, index, false));
        return lista;
    } else if constexpr (Descrito<T>) {
        return EscreveRegistro(ClasseJsonDe<T>(), &value, index);
    } else {
        // Callables, member pointers and kinds without a description.
        return nullptr;
    }
}

template <class T>
bool TSuperRttiContext::FromJson(const ISuperObject &obj, T &value)
{
    using namespace json_detalhe;
    if constexpr (std::is_same_v<T, bool>) {
        QVariant v;
        if (!LeRegistrado(QStringLiteral("Boolean"), obj, v))
            return false;
        value = v.toBool();
        return true;
    } else if constexpr (std::is_same_v<T, QUuid>) {
        QVariant v;
        if (!LeRegistrado(QStringLiteral("TGUID"), obj, v))
            return false;
        value = v.value<QUuid>();
        return true;
    } else if constexpr (std::is_same_v<T, ISuperObject>) {
        value = obj;
        return true;
    } else if constexpr (std::is_same_v<T, TClasseRef>) {
        if (obj.is_null()) {
            value = nullptr;
            return true;
        }
        if (!obj.is_string())
            return false;
        const TClasseJson *classe = ClassePorNome(QString::fromStdString(obj.get<std::string>()));
        if (!classe)
            return false;
        value = classe;
        return true;
    } else if constexpr (std::is_pointer_v<T> && !std::is_function_v<std::remove_pointer_t<T>>
                         && !std::is_const_v<std::remove_pointer_t<T>>) {
        using U = std::remove_pointer_t<T>;
        if constexpr (std::is_same_v<U, TClientDataSet>) {
            if (value)
                return LeDataSet(obj, value);
            return obj.is_null();
        } else if constexpr (Descrito<U>) {
            if (value && ClasseJsonDe<U>().Nome == QLatin1String("TDBEditSelRegistro"))
                return true;
            if (obj.is_null()) {
                value = nullptr;
                return true;
            }
            if (!obj.is_object())
                return false;
            if (!value) {
                if constexpr (std::is_default_constructible_v<U>)
                    value = new U();
                else
                    return false;
            }
            return LeCampos(ClasseJsonDe<U>(), value, obj);
        } else if constexpr (std::is_base_of_v<TObjetoJson, U>) {
            if (!obj.is_null())
                return false;
            value = nullptr;
            return true;
        } else {
            return false;
        }
    } else if constexpr (EhUniquePtr<T>::value) {
        using U = typename T::element_type;
        if constexpr (Descrito<U>) {
            if (value && ClasseJsonDe<U>().Nome == QLatin1String("TDBEditSelRegistro"))
                return true;
            if (obj.is_null()) {
                value.reset();
                return true;
            }
            if (!obj.is_object())
                return false;
            if (!value) {
                if constexpr (std::is_default_constructible_v<U>)
                    value.reset(new U());
                else
                    return false;
            }
            return LeCampos(ClasseJsonDe<U>(), value.get(), obj);
        } else {
            return false;
        }
    } else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, QChar>) {
        QChar c;
        if (!CaractereDe(obj, c))
            return false;
        if constexpr (std::is_same_v<T, char>)
            value = c.toLatin1();
        else
            value = c;
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        using B = std::underlying_type_t<T>;
        qint64 n = 0;
        if (!InteiroDe(obj, true, n) || n < qint64(std::numeric_limits<B>::min()))
            return false;
        if constexpr (std::is_signed_v<B> || sizeof(B) < sizeof(qint64)) {
            if (n > qint64(std::numeric_limits<B>::max()))
                return false;
        }
        value = static_cast<T>(static_cast<B>(n));
        return true;
    } else if constexpr (EhQFlags<T>::value) {
        qint64 n = 0;
        if (!InteiroDe(obj, false, n))
            return false;
        value = T::fromInt(static_cast<typename T::Int>(n));
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        constexpr bool largo = sizeof(T) >= sizeof(qint64);
        if constexpr (std::is_unsigned_v<T> && largo) {
            quint64 n = 0;
            if (!NaturalDe(obj, n))
                return false;
            value = static_cast<T>(n);
            return true;
        } else {
            qint64 n = 0;
            if (!InteiroDe(obj, !largo, n))
                return false;
            if constexpr (!largo) {
                if (n < qint64(std::numeric_limits<T>::min()) || n > qint64(std::numeric_limits<T>::max()))
                    return false;
            }
            value = static_cast<T>(n);
            return true;
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        double d = 0;
        if (!RealDe(obj, d))
            return false;
        value = static_cast<T>(d);
        return true;
    } else if constexpr (std::is_same_v<T, QString>) {
        if (obj.is_object() || obj.is_array())
            return false;
        value = TextoDeValor(obj);
        return true;
    } else if constexpr (std::is_same_v<T, QVariant>) {
        return LeVariant(obj, value);
    } else if constexpr (EhVector<T>::value) {
        if (!obj.is_array())
            return false;
        value.resize(obj.size());
        for (std::size_t i = 0; i < obj.size(); ++i)
            if (!FromJson(obj[i], value[i]))
                return false;
        return true;
    } else if constexpr (EhArray<T>::value) {
        if (!obj.is_array() || obj.size() > value.size())
            return false;
        for (std::size_t i = 0; i < obj.size(); ++i)
            if (!FromJson(obj[i], value[i]))
                return false;
        return true;
    } else if constexpr (Descrito<T>) {
        return obj.is_object() && LeCampos(ClasseJsonDe<T>(), &value, obj);
    } else {
        // Callables, member pointers, other pointers: nothing to read into.
        return false;
    }
}

// ---------------------------------------------------------------------------
// ToJson and FromJson of any object
// ---------------------------------------------------------------------------
// Writes the object (a client dataset as the text of its rows, all or, with
// SomenteLinhaDataSet, the current one only). Never fails: what it cannot
// write gives null. Makes a context for the call when ctx is null.
template <class T>
ISuperObject ToJson(const T &Objeto, TSuperRttiContext *ctx = nullptr, bool SomenteLinhaDataSet = false)
{
    std::optional<TSuperRttiContext> proprio;
    if (!ctx)
        ctx = &proprio.emplace();
    TIndiceObjetos indice;
    if constexpr (std::is_same_v<T, TClientDataSet>)
        return ctx->EscreveDataSet(const_cast<TClientDataSet *>(&Objeto), SomenteLinhaDataSet);
    else if constexpr (json_detalhe::Descrito<T>)
        return ctx->EscreveObjeto(ClasseJsonDe<T>(), &Objeto, indice);
    else
        return ctx->ToJson(Objeto, indice, SomenteLinhaDataSet);
}

// Fills an existing object from a JSON tree; false when a value's kind does
// not fit its field (the fields read before it are kept).
template <class T>
bool FromJson(T &Objeto, const ISuperObject &obj, TSuperRttiContext *ctx = nullptr)
{
    std::optional<TSuperRttiContext> proprio;
    if (!ctx)
        ctx = &proprio.emplace();
    if constexpr (std::is_same_v<T, TClientDataSet>) {
        return ctx->LeDataSet(obj, &Objeto);
    } else if constexpr (json_detalhe::Descrito<T>) {
        if (ClasseJsonDe<T>().Nome == QLatin1String("TDBEditSelRegistro"))
            return true;
        return obj.is_object() && ctx->LeCampos(ClasseJsonDe<T>(), &Objeto, obj);
    } else {
        return ctx->FromJson(obj, Objeto);
    }
}

// The same from a JSON text; a text that is not JSON raises rtl::EConvertError.
template <class T>
bool FromJson(T &Objeto, const QString &Texto, TSuperRttiContext *ctx = nullptr)
{
    return FromJson(Objeto, LeTextoJSON(Texto), ctx);
}

// The ToJson and FromJson members of a JSON-bearing class.
#define DMS_METODOS_JSON(Classe)                                                                   \
    ISuperObject ToJson(TSuperRttiContext *ctx = nullptr, bool SomenteLinhaDataSet = false) const \
    {                                                                                              \
        return ::ToJson(*this, ctx, SomenteLinhaDataSet);                                          \
    }                                                                                              \
    bool FromJson(const ISuperObject &obj, TSuperRttiContext *ctx = nullptr)                       \
    {                                                                                              \
        return ::FromJson(*this, obj, ctx);                                                        \
    }                                                                                              \
    bool FromJson(const QString &Texto, TSuperRttiContext *ctx = nullptr)                          \
    {                                                                                              \
        return ::FromJson(*this, Texto, ctx);                                                      \
    }

// The same members defined in a .cpp, for a class whose header declares them
// (ToJson, both FromJson) without including this one.
#define DMS_METODOS_JSON_FORA(Classe)                                                              \
    ISuperObject Classe::ToJson(TSuperRttiContext *ctx, bool SomenteLinhaDataSet) const           \
    {                                                                                              \
        return ::ToJson(*this, ctx, SomenteLinhaDataSet);                                          \
    }                                                                                              \
    bool Classe::FromJson(const ISuperObject &obj, TSuperRttiContext *ctx)                         \
    {                                                                                              \
        return ::FromJson(*this, obj, ctx);                                                        \
    }                                                                                              \
    bool Classe::FromJson(const QString &Texto, TSuperRttiContext *ctx)                            \
    {                                                                                              \
        return ::FromJson(*this, Texto, ctx);                                                      \
    }

// The override of TObjetoJson for a described class: the object is written
// through its own description, in the same object index as its holder.
#define DMS_OBJETO_JSON(Classe)                                                                    \
    ISuperObject EscreveJson(TSuperRttiContext &ctx, TIndiceObjetos &indice) const override       \
    {                                                                                              \
        return ctx.EscreveObjeto(ClasseJsonDe<Classe>(), static_cast<const Classe *>(this), indice); \
    }
