// The record values block: layout, encoding and decoding.
//
//   [count: uint32][bytes: uint32]
//   [kind of each value: uint8 x count, padded to 8 bytes]
//   [payload of each value: 8 bytes x count]
//   [characters of the texts and bytes of the byte arrays]
//
// A text's or byte array's payload is its offset in the block and its length.
#include "platform/data/DBValoresCompactos.h"

#include <QDate>
#include <QTime>
#include <QVarLengthArray>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

enum Tipo : std::uint8_t {
    tInvalido,     // QVariant()
    tNulo,         // typed null: payload = the type's id
    tInt,
    tLongLong,
    tDouble,
    tBool,
    tData,         // valid QDate: Julian day
    tHora,         // valid QTime: milliseconds since midnight
    tTextoNulo,    // QString()
    tTextoLatin1,  // every character below 256: one byte each
    tTextoUtf16,
    tBytesNulo,    // QByteArray()
    tBytes,
    tOutro,        // anything else: an owned QVariant* apart
};

struct Cabecalho
{
    std::uint32_t quantidade;
    std::uint32_t bytes;
};

constexpr std::size_t Alinha8(std::size_t n)
{
    return (n + 7) & ~std::size_t(7);
}

struct Trecho
{
    std::uint32_t inicio;
    std::uint32_t tamanho;
};

// Views of a block's parts.
struct Partes
{
    Cabecalho *cab;
    std::uint8_t *tipos;
    char *cargas;  // 8 bytes per value
    char *base;

    explicit Partes(char *bloco)
        : cab(reinterpret_cast<Cabecalho *>(bloco)),
          tipos(reinterpret_cast<std::uint8_t *>(bloco + sizeof(Cabecalho))),
          cargas(bloco + sizeof(Cabecalho) + Alinha8(cab->quantidade)),
          base(bloco)
    {
    }
    template <typename T>
    T Le(int i) const
    {
        T v;
        std::memcpy(&v, cargas + std::size_t(i) * 8, sizeof(T));
        return v;
    }
    template <typename T>
    void Escreve(int i, T v)
    {
        std::memcpy(cargas + std::size_t(i) * 8, &v, sizeof(T));
    }
};

bool CabeEmLatin1(const QString &s)
{
    const char16_t *c = reinterpret_cast<const char16_t *>(s.constData());
    for (qsizetype k = 0, n = s.size(); k < n; ++k)
        if (c[k] > 0xFF)
            return false;
    return true;
}

// The kind a value is stored as, and the bytes it takes beyond its payload.
Tipo Classifica(const QVariant &v, std::size_t &extra)
{
    extra = 0;
    const QMetaType tipo = v.metaType();
    if (!tipo.isValid())
        return tInvalido;
    // A typed null (QVariant(QMetaType)); a null pointer is a value.
    if (v.isNull() && !(tipo.flags() & QMetaType::IsPointer))
        return tNulo;
    switch (tipo.id()) {
    case QMetaType::Int:
        return tInt;
    case QMetaType::LongLong:
        return tLongLong;
    case QMetaType::Double:
        return tDouble;
    case QMetaType::Bool:
        return tBool;
    case QMetaType::QDate:
        return static_cast<const QDate *>(v.constData())->isValid() ? tData : tOutro;
    case QMetaType::QTime:
        return static_cast<const QTime *>(v.constData())->isValid() ? tHora : tOutro;
    case QMetaType::QString: {
        const QString &s = *static_cast<const QString *>(v.constData());
        if (s.isNull())
            return tTextoNulo;
        if (CabeEmLatin1(s)) {
            extra = std::size_t(s.size());
            return tTextoLatin1;
        }
        extra = std::size_t(s.size()) * 2;
        return tTextoUtf16;
    }
    case QMetaType::QByteArray: {
        const QByteArray &b = *static_cast<const QByteArray *>(v.constData());
        if (b.isNull())
            return tBytesNulo;
        extra = std::size_t(b.size());
        return tBytes;
    }
    default:
        return tOutro;
    }
}

// A non-null empty text or byte array (a null one is told apart by its kind).
const QString &TextoVazio()
{
    static const QString vazio = QStringLiteral("");
    return vazio;
}

// Writes the payload of `v`, stored as kind `tipo`, at position `i` of the
// block `p`; its characters or bytes go at offset `livre`, which moves past
// them. The kind itself is written by the caller, once this succeeded.
void Escreve(Partes &p, int i, Tipo tipo, const QVariant &v, std::size_t &livre)
{
    std::uint64_t zero = 0;
    p.Escreve(i, zero);
    switch (tipo) {
    case tInvalido:
    case tTextoNulo:
    case tBytesNulo:
        break;
    case tNulo:
        p.Escreve(i, std::int32_t(v.metaType().id()));
        break;
    case tInt:
        p.Escreve(i, *static_cast<const int *>(v.constData()));
        break;
    case tLongLong:
        p.Escreve(i, *static_cast<const qlonglong *>(v.constData()));
        break;
    case tDouble:
        p.Escreve(i, *static_cast<const double *>(v.constData()));
        break;
    case tBool:
        p.Escreve(i, std::uint8_t(*static_cast<const bool *>(v.constData())));
        break;
    case tData:
        p.Escreve(i, static_cast<const QDate *>(v.constData())->toJulianDay());
        break;
    case tHora:
        p.Escreve(i, std::int32_t(static_cast<const QTime *>(v.constData())->msecsSinceStartOfDay()));
        break;
    case tTextoLatin1: {
        const QString &s = *static_cast<const QString *>(v.constData());
        char *destino = p.base + livre;
        const char16_t *origem = reinterpret_cast<const char16_t *>(s.constData());
        for (qsizetype k = 0; k < s.size(); ++k)
            destino[k] = char(origem[k]);
        p.Escreve(i, Trecho{std::uint32_t(livre), std::uint32_t(s.size())});
        livre += std::size_t(s.size());
        break;
    }
    case tTextoUtf16: {
        const QString &s = *static_cast<const QString *>(v.constData());
        std::memcpy(p.base + livre, s.constData(), std::size_t(s.size()) * 2);
        p.Escreve(i, Trecho{std::uint32_t(livre), std::uint32_t(s.size())});
        livre += std::size_t(s.size()) * 2;
        break;
    }
    case tBytes: {
        const QByteArray &b = *static_cast<const QByteArray *>(v.constData());
        std::memcpy(p.base + livre, b.constData(), std::size_t(b.size()));
        p.Escreve(i, Trecho{std::uint32_t(livre), std::uint32_t(b.size())});
        livre += std::size_t(b.size());
        break;
    }
    case tOutro:
        p.Escreve(i, new QVariant(v));
        break;
    }
}

// The bytes the value at `i` takes beyond its payload.
std::size_t Extra(const Partes &p, int i)
{
    switch (p.tipos[i]) {
    case tTextoLatin1:
    case tBytes:
        return p.Le<Trecho>(i).tamanho;
    case tTextoUtf16:
        return std::size_t(p.Le<Trecho>(i).tamanho) * 2;
    default:
        return 0;
    }
}

} // namespace

TValoresCompactos::TValoresCompactos(const QVector<QVariant> &values)
{
    Monta(values.constData(), int(values.size()));
}

TValoresCompactos::TValoresCompactos(int count)
{
    if (count <= 0)
        return;
    const std::size_t bytes = sizeof(Cabecalho) + Alinha8(std::size_t(count)) + std::size_t(count) * 8;
    m_bloco = static_cast<char *>(std::calloc(1, bytes));
    if (!m_bloco)
        throw std::bad_alloc();
    auto *cab = reinterpret_cast<Cabecalho *>(m_bloco);
    cab->quantidade = std::uint32_t(count);
    cab->bytes = std::uint32_t(bytes);
    // tInvalido is 0: calloc left every value invalid.
}

TValoresCompactos::TValoresCompactos(const TValoresCompactos &other)
{
    if (!other.m_bloco)
        return;
    const std::size_t bytes = reinterpret_cast<const Cabecalho *>(other.m_bloco)->bytes;
    m_bloco = static_cast<char *>(std::malloc(bytes));
    if (!m_bloco)
        throw std::bad_alloc();
    std::memcpy(m_bloco, other.m_bloco, bytes);
    Partes p(m_bloco);
    const int n = int(p.cab->quantidade);
    for (int i = 0; i < n; ++i)
        if (p.tipos[i] == tOutro)
            p.Escreve(i, new QVariant(*p.Le<const QVariant *>(i)));
}

TValoresCompactos &TValoresCompactos::operator=(const TValoresCompactos &other)
{
    if (this != &other) {
        TValoresCompactos copia(other);
        *this = std::move(copia);
    }
    return *this;
}

TValoresCompactos &TValoresCompactos::operator=(TValoresCompactos &&other) noexcept
{
    if (this != &other) {
        Libera();
        m_bloco = other.m_bloco;
        other.m_bloco = nullptr;
    }
    return *this;
}

void TValoresCompactos::Libera() noexcept
{
    if (!m_bloco)
        return;
    Partes p(m_bloco);
    const int n = int(p.cab->quantidade);
    for (int i = 0; i < n; ++i)
        if (p.tipos[i] == tOutro)
            delete p.Le<QVariant *>(i);
    std::free(m_bloco);
    m_bloco = nullptr;
}

int TValoresCompactos::size() const
{
    return m_bloco ? int(reinterpret_cast<const Cabecalho *>(m_bloco)->quantidade) : 0;
}

std::size_t TValoresCompactos::Bytes() const
{
    return m_bloco ? reinterpret_cast<const Cabecalho *>(m_bloco)->bytes : 0;
}

void TValoresCompactos::Monta(const QVariant *values, int count)
{
    if (count <= 0) {
        Libera();
        return;
    }
    QVarLengthArray<std::uint8_t, 64> tipos(count);
    std::size_t texto = 0;
    for (int i = 0; i < count; ++i) {
        std::size_t extra = 0;
        tipos[i] = Classifica(values[i], extra);
        texto += extra;
    }
    const std::size_t fixo = sizeof(Cabecalho) + Alinha8(std::size_t(count)) + std::size_t(count) * 8;
    const std::size_t bytes = fixo + texto;
    if (bytes > 0xFFFFFFFFu)
        throw std::bad_alloc();
    char *bloco = static_cast<char *>(std::malloc(bytes));
    if (!bloco)
        throw std::bad_alloc();
    auto *cab = reinterpret_cast<Cabecalho *>(bloco);
    cab->quantidade = std::uint32_t(count);
    cab->bytes = std::uint32_t(bytes);
    // The new block is owned from here: every kind starts invalid and is
    // written once its payload is, so a failure half-way releases what was
    // made and leaves these values as they were.
    TValoresCompactos novo;
    novo.m_bloco = bloco;
    Partes p(bloco);
    std::memset(p.tipos, tInvalido, Alinha8(std::size_t(count)));
    std::size_t livre = fixo;
    for (int i = 0; i < count; ++i) {
        Escreve(p, i, Tipo(tipos[i]), values[i], livre);
        p.tipos[i] = tipos[i];
    }
    *this = std::move(novo);
}

QVariant TValoresCompactos::value(int i) const
{
    if (!m_bloco || i < 0 || i >= size())
        return QVariant();
    Partes p(m_bloco);
    switch (p.tipos[i]) {
    case tInvalido:
        return QVariant();
    case tNulo:
        return QVariant(QMetaType(p.Le<std::int32_t>(i)));
    case tInt:
        return QVariant(p.Le<int>(i));
    case tLongLong:
        return QVariant(p.Le<qlonglong>(i));
    case tDouble:
        return QVariant(p.Le<double>(i));
    case tBool:
        return QVariant(p.Le<std::uint8_t>(i) != 0);
    case tData:
        return QVariant(QDate::fromJulianDay(p.Le<qint64>(i)));
    case tHora:
        return QVariant(QTime::fromMSecsSinceStartOfDay(p.Le<std::int32_t>(i)));
    case tTextoNulo:
        return QVariant(QString());
    case tTextoLatin1: {
        const Trecho t = p.Le<Trecho>(i);
        if (t.tamanho == 0)
            return QVariant(TextoVazio());
        return QVariant(QString::fromLatin1(p.base + t.inicio, qsizetype(t.tamanho)));
    }
    case tTextoUtf16: {
        const Trecho t = p.Le<Trecho>(i);
        return QVariant(QString(reinterpret_cast<const QChar *>(p.base + t.inicio), qsizetype(t.tamanho)));
    }
    case tBytesNulo:
        return QVariant(QByteArray());
    case tBytes: {
        const Trecho t = p.Le<Trecho>(i);
        if (t.tamanho == 0)
            return QVariant(QByteArray(""));
        return QVariant(QByteArray(p.base + t.inicio, qsizetype(t.tamanho)));
    }
    case tOutro:
        return *p.Le<const QVariant *>(i);
    }
    return QVariant();
}

QVector<QVariant> TValoresCompactos::toVector() const
{
    const int n = size();
    QVector<QVariant> v;
    v.reserve(n);
    for (int i = 0; i < n; ++i)
        v.append(value(i));
    return v;
}

void TValoresCompactos::set(int i, const QVariant &v)
{
    if (!m_bloco || i < 0 || i >= size())
        return;
    std::size_t extra = 0;
    const Tipo tipo = Classifica(v, extra);
    Partes p(m_bloco);
    const std::size_t extraAntes = Extra(p, i);
    if (extra == extraAntes) {
        // The value fits where the old one was: written in place (a text
        // over the characters of the old one).
        QVariant *apartAntes = p.tipos[i] == tOutro ? p.Le<QVariant *>(i) : nullptr;
        if (tipo == tOutro) {
            // Made before anything changes: the allocation may fail.
            QVariant *apart = new QVariant(v);
            p.Escreve(i, apart);
        } else {
            std::size_t livre = extraAntes > 0 ? p.Le<Trecho>(i).inicio : 0;
            Escreve(p, i, tipo, v, livre);
        }
        p.tipos[i] = tipo;
        delete apartAntes;
        return;
    }
    // Otherwise a new block: the other values as they are, byte for byte,
    // the characters of each text moved to their new place in order.
    const int n = int(p.cab->quantidade);
    const std::size_t fixo = sizeof(Cabecalho) + Alinha8(std::size_t(n)) + std::size_t(n) * 8;
    const std::size_t bytes = std::size_t(p.cab->bytes) - extraAntes + extra;
    if (bytes > 0xFFFFFFFFu)
        throw std::bad_alloc();
    char *bloco = static_cast<char *>(std::malloc(bytes));
    if (!bloco)
        throw std::bad_alloc();
    std::memcpy(bloco, m_bloco, fixo);
    Partes q(bloco);
    q.cab->bytes = std::uint32_t(bytes);
    std::size_t livre = fixo;
    try {
        Escreve(q, i, tipo, v, livre);
    } catch (...) {
        std::free(bloco);
        throw;
    }
    q.tipos[i] = tipo;
    for (int k = 0; k < n; ++k) {
        if (k == i)
            continue;
        const std::size_t e = Extra(p, k);
        if (e == 0)
            continue;
        Trecho t = p.Le<Trecho>(k);
        std::memcpy(bloco + livre, m_bloco + t.inicio, e);
        t.inicio = std::uint32_t(livre);
        q.Escreve(k, t);
        livre += e;
    }
    // The values kept apart now belong to the new block; the old value at
    // `i` goes.
    if (p.tipos[i] == tOutro)
        delete p.Le<QVariant *>(i);
    std::free(m_bloco);
    m_bloco = bloco;
}

void TValoresCompactos::resize(int count)
{
    if (count == size())
        return;
    QVector<QVariant> valores = toVector();
    valores.resize(count);
    Monta(valores.constData(), int(valores.size()));
}
