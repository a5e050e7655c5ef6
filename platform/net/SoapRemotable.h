#pragma once
// The remotable base of the SOAP layer: the objects that the service bindings
// of server/ (Human_Sms, FiStatus, FiVenda) send and receive.
//
// A remotable class declares its fields with the SOAP_... macros below, in
// the order they travel; each macro gives a getter of the field's name, a
// setter Set<name> and <name>_Specified. A field registers itself with its
// object when the object is built, base fields first, so an object knows its
// fields in order without a second list to keep in step.
//
// - An optional field is written only after its setter ran; a required one is
//   always written (an unset required text as an empty element).
// - A nillable object field set to no object is written with xsi:nil="true";
//   one that is not nillable is written empty when required, else left out.
// - An object owns its nested objects, date-times and list elements (held by
//   unique_ptr) and frees them with itself.
// - A setter stores the value and marks the field as set; nothing else.
//
// How an object's child elements are named (qualified in the namespace of the
// object's registered type, or unqualified) is a property of the type's
// registration (SoapRegistro.h).
#include "platform/net/SoapXml.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <typeindex>
#include <vector>

namespace soap {

// Field flags.
inline constexpr unsigned Opcional = 0;
inline constexpr unsigned Requerido = 1;
inline constexpr unsigned Anulavel = 2;

// Serialisation options of an object.
inline constexpr unsigned xoLiteralParam = 1;  // the object is a whole message body

class TRemotable;

template <class T>
using TLista = std::vector<std::unique_ptr<T>>;

// An xsd:dateTime value.
class TXSDateTime
{
public:
    TXSDateTime() = default;
    explicit TXSDateTime(QDateTime valor) : FValor(std::move(valor)) {}
    const QDateTime &AsDateTime() const { return FValor; }
    void SetAsDateTime(const QDateTime &valor) { FValor = valor; }
    // ISO 8601 with milliseconds and the offset ("2026-03-01T10:00:00.000-03:00").
    QString NativeToXS() const;
    // Raises ERespostaSoap naming `elemento` when `texto` is no date-time.
    static TXSDateTime XSToNative(const QString &texto, const QString &elemento);

private:
    QDateTime FValor;
};

class TCampo
{
public:
    TCampo(TRemotable *dono, const char *elemento, unsigned flags);
    virtual ~TCampo() = default;
    TCampo(const TCampo &) = delete;
    TCampo &operator=(const TCampo &) = delete;

    const QString &Elemento() const { return FElemento; }
    bool Requerido() const { return FFlags & soap::Requerido; }
    bool Anulavel() const { return FFlags & soap::Anulavel; }
    bool Definido() const { return FDefinido; }

    // Writes the field's element(s) in namespace `ns` (empty: unqualified);
    // called only when the field is set or required.
    virtual void Escreve(TEscritorSoap &w, const QString &ns) const = 0;
    // Reads one element of the field's name (a repeated list appends).
    virtual void Le(const TNoXml &no) = 0;

protected:
    bool FDefinido = false;

private:
    QString FElemento;
    unsigned FFlags;
};

class TRemotable
{
public:
    TRemotable() = default;
    virtual ~TRemotable() = default;
    TRemotable(const TRemotable &) = delete;
    TRemotable &operator=(const TRemotable &) = delete;

    const std::vector<TCampo *> &Campos() const { return FCampos; }
    unsigned Opcoes() const { return FOpcoes; }
    void DefineOpcoes(unsigned opcoes) { FOpcoes = opcoes; }

    // The fields as child elements of the element being written.
    void EscreveCampos(TEscritorSoap &w) const;
    // The fields from the children of `no`; raises ERespostaSoap naming the
    // first required field that is missing.
    void LeCampos(const TNoXml &no);

private:
    friend class TCampo;
    std::vector<TCampo *> FCampos;
    unsigned FOpcoes = 0;
};

// The element `nome` in `ns` holding `objeto` (its type's xsi:type too, in
// the encoded style).
void EscreveObjeto(TEscritorSoap &w, const QString &ns, const QString &nome, const TRemotable &objeto);
// The names of a registered enumeration, in the order of its values.
QStringList NomesEnumeracao(std::type_index tipo);

// ---- Conversions of the simple kinds

template <class T>
struct TConversaoXsd;

template <>
struct TConversaoXsd<QString>
{
    static constexpr const char *Tipo = "string";
    static QString Texto(const QString &v) { return v; }
    static QString Le(const QString &t, const QString &) { return t; }
};

qint64 LeInteiroXsd(const QString &texto, const QString &elemento, qint64 minimo, qint64 maximo);

template <>
struct TConversaoXsd<qint32>
{
    static constexpr const char *Tipo = "int";
    static QString Texto(qint32 v) { return QString::number(v); }
    static qint32 Le(const QString &t, const QString &e) { return qint32(LeInteiroXsd(t, e, INT32_MIN, INT32_MAX)); }
};

template <>
struct TConversaoXsd<qint64>
{
    static constexpr const char *Tipo = "long";
    static QString Texto(qint64 v) { return QString::number(v); }
    static qint64 Le(const QString &t, const QString &e) { return LeInteiroXsd(t, e, INT64_MIN, INT64_MAX); }
};

template <>
struct TConversaoXsd<qint8>
{
    static constexpr const char *Tipo = "byte";
    static QString Texto(qint8 v) { return QString::number(v); }
    static qint8 Le(const QString &t, const QString &e) { return qint8(LeInteiroXsd(t, e, -128, 127)); }
};

// ---- Field kinds

template <class T>
class TCampoSimples : public TCampo
{
public:
    using TCampo::TCampo;
    const T &Valor() const { return FValor; }
    void Define(T v)
    {
        FValor = std::move(v);
        FDefinido = true;
    }
    void Escreve(TEscritorSoap &w, const QString &ns) const override
    {
        w.Simples(ns, Elemento(), TConversaoXsd<T>::Texto(FValor), TConversaoXsd<T>::Tipo);
    }
    void Le(const TNoXml &no) override { Define(no.Nulo ? T{} : TConversaoXsd<T>::Le(no.Texto.trimmed(), Elemento())); }

private:
    T FValor{};
};

// Texts keep their blanks as sent.
template <>
inline void TCampoSimples<QString>::Le(const TNoXml &no)
{
    Define(no.Nulo ? QString() : no.Texto);
}

template <class E>
class TCampoEnum : public TCampo
{
public:
    using TCampo::TCampo;
    E Valor() const { return FValor; }
    void Define(E v)
    {
        FValor = v;
        FDefinido = true;
    }
    void Escreve(TEscritorSoap &w, const QString &ns) const override
    {
        w.Simples(ns, Elemento(), NomesEnumeracao(typeid(E)).value(int(FValor)), "string");
    }
    void Le(const TNoXml &no) override
    {
        const int i = no.Nulo ? 0 : int(NomesEnumeracao(typeid(E)).indexOf(no.Texto.trimmed()));
        if (i < 0)
            throw ERespostaSoap(QStringLiteral("Resposta SOAP inválida: valor \"%1\" fora da enumeração em \"%2\".")
                                    .arg(no.Texto.trimmed(), Elemento()));
        Define(E(i));
    }

private:
    E FValor{};
};

class TCampoDataHora : public TCampo
{
public:
    using TCampo::TCampo;
    TXSDateTime *Valor() const { return FValor.get(); }
    void Define(std::unique_ptr<TXSDateTime> v)
    {
        FValor = std::move(v);
        FDefinido = true;
    }
    void Escreve(TEscritorSoap &w, const QString &ns) const override;
    void Le(const TNoXml &no) override;

private:
    std::unique_ptr<TXSDateTime> FValor;
};

template <class T>
class TCampoObjeto : public TCampo
{
public:
    using TCampo::TCampo;
    T *Valor() const { return FValor.get(); }
    void Define(std::unique_ptr<T> v)
    {
        FValor = std::move(v);
        FDefinido = true;
    }
    void Escreve(TEscritorSoap &w, const QString &ns) const override
    {
        if (FValor)
            EscreveObjeto(w, ns, Elemento(), *FValor);
        else if (Anulavel())
            w.Nulo(ns, Elemento());
        else
            w.Vazio(ns, Elemento());
    }
    void Le(const TNoXml &no) override
    {
        std::unique_ptr<T> lido;
        if (!no.Nulo) {
            lido = std::make_unique<T>();
            lido->LeCampos(no);
        }
        Define(std::move(lido));
    }

private:
    std::unique_ptr<T> FValor;
};

// A list: repeated elements of the field's name (no wrapper), or one wrapper
// element of the field's name holding one element `item` per element.
template <class T>
class TCampoLista : public TCampo
{
public:
    TCampoLista(TRemotable *dono, const char *elemento, unsigned flags, const char *item = nullptr)
        : TCampo(dono, elemento, flags), FItem(item ? QString::fromLatin1(item) : QString())
    {
    }
    const TLista<T> &Valor() const { return FValor; }
    void Define(TLista<T> v)
    {
        FValor = std::move(v);
        FDefinido = true;
    }
    void Escreve(TEscritorSoap &w, const QString &ns) const override
    {
        if (FItem.isEmpty()) {
            for (const auto &e : FValor)
                EscreveItem(w, ns, Elemento(), e.get());
            return;
        }
        w.Inicia(ns, Elemento());
        for (const auto &e : FValor)
            EscreveItem(w, ns, FItem, e.get());
        w.Termina();
    }
    void Le(const TNoXml &no) override
    {
        FDefinido = true;
        if (FItem.isEmpty()) {
            FValor.push_back(LeItem(no));
            return;
        }
        for (const TNoXml &filho : no.Filhos)
            FValor.push_back(LeItem(filho));
    }

private:
    void EscreveItem(TEscritorSoap &w, const QString &ns, const QString &nome, const T *e) const
    {
        if (e)
            EscreveObjeto(w, ns, nome, *e);
        else
            w.Nulo(ns, nome);
    }
    static std::unique_ptr<T> LeItem(const TNoXml &no)
    {
        if (no.Nulo)
            return nullptr;
        auto e = std::make_unique<T>();
        e->LeCampos(no);
        return e;
    }

    QString FItem;
    TLista<T> FValor;
};

} // namespace soap

// ---- Field declarations of remotable classes

#define SOAP_CAMPO_(TipoCampo, TipoLido, TipoDado, Nome, ...)                                                   \
public:                                                                                                        \
    TipoLido Nome() const { return F##Nome.Valor(); }                                                          \
    void Set##Nome(TipoDado valor) { F##Nome.Define(std::move(valor)); }                                        \
    bool Nome##_Specified() const { return F##Nome.Definido(); }                                               \
                                                                                                               \
private:                                                                                                       \
    TipoCampo F##Nome{this, __VA_ARGS__};                                                                      \
                                                                                                               \
public:

// Text field written as the element `Elemento` (for names the language
// reserves: `to_` travels as "to").
#define SOAP_TEXTO_COMO(Nome, Elemento, Flags) \
    SOAP_CAMPO_(soap::TCampoSimples<QString>, const QString &, QString, Nome, Elemento, Flags)
#define SOAP_TEXTO(Nome, Flags) SOAP_TEXTO_COMO(Nome, #Nome, Flags)
#define SOAP_INTEIRO(Nome, Flags) SOAP_CAMPO_(soap::TCampoSimples<qint32>, qint32, qint32, Nome, #Nome, Flags)
#define SOAP_INT64(Nome, Flags) SOAP_CAMPO_(soap::TCampoSimples<qint64>, qint64, qint64, Nome, #Nome, Flags)
#define SOAP_BYTE(Nome, Flags) SOAP_CAMPO_(soap::TCampoSimples<qint8>, qint8, qint8, Nome, #Nome, Flags)
#define SOAP_DATAHORA(Nome, Flags) \
    SOAP_CAMPO_(soap::TCampoDataHora, soap::TXSDateTime *, std::unique_ptr<soap::TXSDateTime>, Nome, #Nome, Flags)
#define SOAP_ENUM(Tipo, Nome, Flags) SOAP_CAMPO_(soap::TCampoEnum<Tipo>, Tipo, Tipo, Nome, #Nome, Flags)
#define SOAP_OBJETO(Tipo, Nome, Flags) SOAP_CAMPO_(soap::TCampoObjeto<Tipo>, Tipo *, std::unique_ptr<Tipo>, Nome, #Nome, Flags)
// A list written as repeated elements of the field's name.
#define SOAP_LISTA(Tipo, Nome, Flags) \
    SOAP_CAMPO_(soap::TCampoLista<Tipo>, const soap::TLista<Tipo> &, soap::TLista<Tipo>, Nome, #Nome, Flags)
// A list written inside a wrapper element of the field's name, one `Item`
// element per element.
#define SOAP_LISTA_EMBRULHADA(Tipo, Nome, Item, Flags) \
    SOAP_CAMPO_(soap::TCampoLista<Tipo>, const soap::TLista<Tipo> &, soap::TLista<Tipo>, Nome, #Nome, Flags, Item)
