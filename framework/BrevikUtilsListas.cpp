/*
 * Implements TIntList, a list of 64-bit values with a separate count, and TStringLista, a
 * QStringList with search and loading routines. TIntList keeps VCount beside Lista, and every
 * bound check uses VCount, so Add, Delete and Clear must change both together. Each Carrega*
 * method clears the list first, and the dataset loaders walk from First to Eof, moving the
 * dataset's cursor. CarregaQueryGrupo builds its groups with CarregaQuery. Both classes sort in
 * place with a Hoare quicksort that recurses on the left part and loops on the right.
 */
#include "framework/BrevikUtilsListas.h"

#include "framework/BrevikUtilsDatas.h"
#include "platform/data/DB.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Strings.h"

#include <utility>

namespace {
[[noreturn]] void ErroIndice(int posicao)
{
    // The message carries the position that was asked for.
    throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(posicao));
}
} // namespace

// ---------------------------------------------------------------- TIntList

void TIntList::Add(qint64 PValor)
{
    Lista.append(PValor);
    ++VCount;
}

bool TIntList::Find(int PValor, int &PPosicao) const
{
    // PPosicao is also 0 on a miss, so only the returned flag tells a miss from a match at
    // position 0.
    PPosicao = 0;
    // The search value is widened from int, so a stored value outside the int range can never
    // match.
    const qint64 valor = PValor;
    for (int i = 0; i < VCount; ++i) {
        if (Lista[i] == valor) {
            PPosicao = i;
            return true;
        }
    }
    return false;
}

int TIntList::Delete(int PPosicao)
{
    if (PPosicao < 0 || PPosicao >= VCount)
        ErroIndice(PPosicao);
    const qint64 valor = Lista.takeAt(PPosicao);
    --VCount;
    // A stored 4294967301 (2^32+5) comes back as 5.
    return static_cast<int>(static_cast<quint32>(static_cast<quint64>(valor) & 0xFFFFFFFFu));
}

void TIntList::Sort()
{
    if (VCount > 1)
        QuickSort(0, VCount - 1);
}

// Hoare partition around the middle value; the pivot keeps all 64 bits so
// that values beyond the 32-bit range sort correctly.
void TIntList::QuickSort(int primeiro, int ultimo)
{
    int i;
    do {
        i = primeiro;
        int j = ultimo;
        // The index is (primeiro+ultimo+2)/2: the range 0..3 uses index 2, and 0..4 uses index 3.
        const qint64 pivo = Lista[(primeiro + ultimo + 2) / 2];
        do {
            while (Lista[i] < pivo)
                ++i;
            while (Lista[j] > pivo)
                --j;
            if (i <= j) {
                std::swap(Lista[i], Lista[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (primeiro < j)
            QuickSort(primeiro, j);
        // The right part is sorted by this loop instead of by another recursive call.
        primeiro = i;
    } while (i < ultimo);
}

void TIntList::Clear()
{
    // Each Delete(0) shifts the rest down and decrements VCount, so VCount calls empty the list.
    for (int n = VCount; n > 0; --n)
        Delete(0);
}

qint64 TIntList::GetInts(int PPosicao) const
{
    if (PPosicao < 0 || PPosicao >= VCount)
        ErroIndice(PPosicao);
    return Lista[PPosicao];
}

void TIntList::SetInts(int PPosicao, const qint64 Num)
{
    // A write outside the list is dropped without error, unlike GetInts.
    if (PPosicao >= 0 && PPosicao < VCount)
        Lista[PPosicao] = Num;
}

// ---------------------------------------------------------------- TStringLista

bool TStringLista::Encontra(const QString &PString, int &PIndex) const
{
    PIndex = static_cast<int>(indexOf(PString));
    return PIndex >= 0;
}

bool TStringLista::EncontraGrupo(const QString &PString, int &PIndex) const
{
    for (int i = 0; i < size(); ++i) {
        const QString &linha = at(i);
        // "12 - 34 - 56" is compared as "12" and "34"; "56" is never looked at.
        const qsizetype traco = linha.indexOf(QLatin1Char('-'));
        QString antes = traco < 0 ? linha : linha.left(traco);
        QString depois;
        if (traco >= 0) {
            depois = linha.mid(traco + 1);
            const qsizetype outro = depois.indexOf(QLatin1Char('-'));
            if (outro >= 0)
                depois = depois.left(outro);
        }
        antes.remove(QLatin1Char(' '));
        depois.remove(QLatin1Char(' '));
        if (antes == PString || (traco >= 0 && depois == PString)) {
            PIndex = i;
            return true;
        }
    }
    PIndex = -1;
    return false;
}

void TStringLista::CarregaQuery(TDataSet *PQuery, int PCampo)
{
    CarregaDataSet(PQuery, PCampo);
}

void TStringLista::CarregaDataSet(TDataSet *PDataSet, int PCampo)
{
    clear();
    if (PCampo < 0 || PCampo >= PDataSet->FieldCount())
        return;
    TField *campo = PDataSet->Fields()[PCampo];
    PDataSet->First();
    // The first value is added without a check; later values are added only when Encontra misses,
    // so each text appears once.
    append(campo->AsString());
    PDataSet->Next();
    int indice = -1;
    while (!PDataSet->Eof()) {
        const QString texto = campo->AsString();
        if (!Encontra(texto, indice))
            append(texto);
        PDataSet->Next();
    }
}

void TStringLista::CarregaQueryGrupo(TDataSet *PQuery, int PCampo1, int PCampo2, const QString &Separador)
{
    clear();
    if (PCampo1 < 0 || PCampo1 >= PQuery->FieldCount())
        return;
    TStringLista grupos;
    grupos.CarregaQuery(PQuery, PCampo2);
    TField *valor = PQuery->Fields()[PCampo1];
    TField *grupo = PQuery->Fields()[PCampo2];
    for (int g = 0; g < grupos.size(); ++g) {
        // linha counts the values within group g and points at the line that receives the next
        // one.
        int linha = 0;
        for (PQuery->First(); !PQuery->Eof(); PQuery->Next()) {
            if (grupo->AsString() != grupos[g])
                continue;
            const QString texto = valor->AsString();
            // The first group's non-empty values each open a line; its empty values open none.
            if (g == 0) {
                if (!texto.isEmpty())
                    append(texto);
                continue;
            }
            // When group A holds x,y and group B holds p,q,r, the lines are "x;p", "y;q" and "r".
            if (linha < size())
                (*this)[linha] += Separador + texto;
            else
                append(texto);
            ++linha;
        }
    }
}

void TStringLista::CarregaDatasGrupo(const QString &PData1, const QString &PData2, const QString &PData3,
                                     const QString &PPeriodo)
{
    clear();
    if (PPeriodo == QLatin1String("Diario")) {
        // Dates become whole day numbers, so each step is one day, and the paired day moves by the
        // same offset from PData3.
        const int inicio = static_cast<int>(rtl::StrToDate(PData1));
        const int fim = static_cast<int>(rtl::StrToDate(PData2));
        const int par = static_cast<int>(rtl::StrToDate(PData3));
        for (int dia = inicio; dia <= fim; ++dia)
            append(rtl::DateToStr(dia) + QStringLiteral("- ") + rtl::DateToStr(par + (dia - inicio)));
        return;
    }
    QString atual = PData1;
    QString par = PData3;
    // This is a text comparison, which orders six-digit year-months the same way as numbers.
    while (atual.compare(PData2) <= 0) {
        append(atual + QStringLiteral("- ") + par);
        atual = SomaMesAnoMes(atual, 1);
        par = SomaMesAnoMes(par, 1);
    }
}

void TStringLista::ConvAmPMa()
{
    for (QString &linha : *this) {
        const qsizetype traco = linha.indexOf(QLatin1Char('-'));
        // Only the first "-" splits a line.
        if (traco < 0)
            linha = AmPMesAno(linha);
        else
            linha = AmPMesAno(linha.left(traco)) + QLatin1Char('-') + AmPMesAno(linha.mid(traco + 1));
    }
}

void TStringLista::CarregaDeStringVirgula(const QString &PString)
{
    clear();
    // "a, \"b\" ,," gives "a", "b", "" and "". An empty text gives one empty line.
    for (QString parte : PString.split(QLatin1Char(','))) {
        parte.remove(QLatin1Char('"'));
        append(rtl::Trim(parte));
    }
}

void TStringLista::SortInt()
{
    if (size() > 1)
        QuickSortInt(0, static_cast<int>(size()) - 1);
}

void TStringLista::QuickSortInt(int primeiro, int ultimo)
{
    // Every comparison parses the line again; a line that is not an integer raises EConvertError.
    auto valor = [this](int i) { return rtl::StrToInt64(rtl::Trim(at(i))); };
    try {
        int i;
        do {
            i = primeiro;
            int j = ultimo;
            // Here the pivot is the middle index rounded down.
            const qint64 pivo = valor((primeiro + ultimo) / 2);
            do {
                while (valor(i) < pivo)
                    ++i;
                while (valor(j) > pivo)
                    --j;
                if (i <= j) {
                    swapItemsAt(i, j);
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (primeiro < j)
                QuickSortInt(primeiro, j);
            primeiro = i;
        } while (i < ultimo);
    } catch (const rtl::EConvertError &) {
        // A line that is not an integer leaves this range as far as it got.
    }
}
