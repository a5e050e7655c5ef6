#pragma once
// The two list classes of BrevikUtils: TIntList (64-bit integers, linear
// search, quicksort on demand; the session context keeps its menu-code lists
// in it) and TStringLista (a text list with search, loading from a dataset
// column, grouped and period lines, comma splitting).

#include "platform/rtl/Exceptions.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDataSet;

// A position outside a list.
class EListError : public rtl::Exception
{
public:
    using rtl::Exception::Exception;
};

class TIntList
{
public:
    TIntList() = default;

    void Add(qint64 PValor);
    // First position holding PValor (widened with its sign); false and 0
    // when there is none.
    bool Find(int PValor, int &PPosicao) const;
    // Removes the value and returns its low 32 bits; EListError outside.
    int Delete(int PPosicao);
    int Count() const { return VCount; }
    void Sort();
    void Clear();

    qint64 GetInts(int PPosicao) const;              // EListError outside
    void SetInts(int PPosicao, const qint64 Num);    // ignored outside
    qint64 Ints(int PPosicao) const { return GetInts(PPosicao); }

private:
    void QuickSort(int primeiro, int ultimo);

    int VCount = 0;
    QList<qint64> Lista;
};

class TStringLista : public QStringList
{
public:
    using QStringList::QStringList;

    // The first line equal to PString (case-sensitive); PIndex -1 when none.
    bool Encontra(const QString &PString, int &PIndex) const;
    // Lines read as "a - b": the first line one of whose parts (blanks
    // removed) equals PString. A line without "-" is one part; a second "-"
    // ends the second part.
    bool EncontraGrupo(const QString &PString, int &PIndex) const;
    // The distinct texts of field PCampo, in order of first appearance; an
    // empty dataset gives one empty line; an invalid PCampo an empty list.
    void CarregaQuery(TDataSet *PQuery, int PCampo);
    void CarregaDataSet(TDataSet *PDataSet, int PCampo);
    // Line k holds, joined by Separador, the k-th value of PCampo1 in each
    // group of equal PCampo2 texts.
    void CarregaQueryGrupo(TDataSet *PQuery, int PCampo1, int PCampo2, const QString &Separador);
    // "Diario": one line per day from PData1 to PData2 (dd/mm/yyyy) paired
    // with the day at the same distance from PData3; otherwise year-months
    // "yyyymm" from PData1 to PData2 paired with those from PData3.
    void CarregaDatasGrupo(const QString &PData1, const QString &PData2, const QString &PData3,
                           const QString &PPeriodo);
    // Each line (or each side of its first "-") through AmPMesAno.
    void ConvAmPMa();
    // Splits at every ","; double quotes dropped, pieces trimmed.
    void CarregaDeStringVirgula(const QString &PString);
    // Sorts by the integer value of the trimmed lines; a line that is not an
    // integer quietly stops the sorting of the range it is in.
    void SortInt();

private:
    void QuickSortInt(int primeiro, int ultimo);
};
