#pragma once
// The values of one record as the dataset keeps them: one block of memory per
// record instead of one generic value (and one text buffer) per field. The
// dataset base (DBDataSet) stores its records' current, original and
// calculated values in it; everything outside the dataset still sees
// QVariant values, built when a field is read.
//
// Each value keeps its exact type: an integer comes back as the same integer
// type, a double bit for bit, a null text stays null and an empty one empty,
// a typed null stays a typed null of its type. Integers, doubles, booleans,
// dates and times take 8 bytes, texts their characters (one byte each when
// every character fits in Latin-1); any other value is kept as it is, apart.

#include <QVariant>
#include <QVector>

#include <cstdint>

class TValoresCompactos
{
public:
    TValoresCompactos() noexcept = default;
    // Implicit, as the value lists it stands for.
    TValoresCompactos(const QVector<QVariant> &values);
    // `count` unassigned-by-nobody values (invalid QVariants).
    explicit TValoresCompactos(int count);
    TValoresCompactos(const TValoresCompactos &other);
    TValoresCompactos(TValoresCompactos &&other) noexcept : m_bloco(other.m_bloco) { other.m_bloco = nullptr; }
    TValoresCompactos &operator=(const TValoresCompactos &other);
    TValoresCompactos &operator=(TValoresCompactos &&other) noexcept;
    ~TValoresCompactos() { Libera(); }

    int size() const;
    bool isEmpty() const { return size() == 0; }
    // The value at `i`; an invalid QVariant outside the list.
    QVariant value(int i) const;
    // Read only (const, so that `values[i] = v` does not compile: use set).
    const QVariant operator[](int i) const { return value(i); }
    // Replaces the value at `i` (0 <= i < size()).
    void set(int i, const QVariant &v);
    void resize(int count);
    void clear() { Libera(); }
    QVector<QVariant> toVector() const;
    // Bytes of the block (0 when empty): what the record's values take.
    std::size_t Bytes() const;

private:
    void Libera() noexcept;
    void Monta(const QVariant *values, int count);

    char *m_bloco = nullptr;
};
