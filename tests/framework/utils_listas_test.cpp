// TIntList and TStringLista.
#include "framework/BrevikUtils.h"

#include <QRandomGenerator>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace {
// Reads the list back through Ints so it can be compared with a std::vector in one EXPECT.
std::vector<qint64> Valores(const TIntList &l)
{
    std::vector<qint64> v;
    for (int i = 0; i < l.Count(); ++i)
        v.push_back(l.Ints(i));
    return v;
}
// Adds the values in the given order, so tests know each value's index.
TIntList Lista(std::initializer_list<qint64> valores)
{
    TIntList l;
    for (qint64 v : valores)
        l.Add(v);
    return l;
}
} // namespace

TEST(UtilsListas, IntListFindAndDelete)
{
    TIntList vazia;
    int posicao = 99;
    // A failed search still writes the position, to 0 here, overwriting the preset 99.
    EXPECT_FALSE(vazia.Find(5, posicao));
    EXPECT_EQ(posicao, 0);

    // 5 appears twice, and 0xFFFFFFFF is stored as the 64-bit value 4294967295, a different value
    // from -1.
    TIntList l = Lista({5, 7, 5, -1, 0xFFFFFFFFLL});
    // With duplicates the first index is reported: 0, not 2.
    EXPECT_TRUE(l.Find(5, posicao));
    EXPECT_EQ(posicao, 0);
    EXPECT_TRUE(l.Find(7, posicao));
    EXPECT_EQ(posicao, 1);
    EXPECT_TRUE(l.Find(-1, posicao));      // widened with its sign: not 0xFFFFFFFF
    EXPECT_EQ(posicao, 3);
    // Not found sets the position to 0 again, the same value as a hit at index 0.
    EXPECT_FALSE(l.Find(9, posicao));
    EXPECT_EQ(posicao, 0);

    TIntList grandes = Lista({0x100000005LL, -2, 0x1FFFFFFFFLL});
    // Delete returns the removed value's low 32 bits as a signed int: 0x100000005 gives 5; then
    // index 1 is 0x1FFFFFFFF, whose low half is all ones, giving -1.
    EXPECT_EQ(grandes.Delete(0), 5);       // low 32 bits
    EXPECT_EQ(grandes.Delete(1), -1);
    EXPECT_EQ(grandes.Count(), 1);
    EXPECT_EQ(grandes.Ints(0), -2);
    // Deleting or reading outside 0..Count()-1, negative indexes included, throws EListError.
    EXPECT_THROW(grandes.Delete(1), EListError);
    EXPECT_THROW(grandes.Delete(-1), EListError);
    EXPECT_THROW(grandes.GetInts(3), EListError);

    grandes.SetInts(0, 42);
    // Writing outside the list is ignored silently, unlike reading.
    grandes.SetInts(5, 1);                 // outside: nothing happens
    EXPECT_EQ(Valores(grandes), (std::vector<qint64>{42}));

    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

TEST(UtilsListas, IntListSort)
{
    struct Caso { std::initializer_list<qint64> entrada; };
    const Caso casos[] = {
        {{3, 1, 2}},
        {{5}},
        {{}},
        {{2, 2, 1, 1, 2}},
        // Values beyond 32 bits: a pivot cut to its low half would misplace them.
        {{5000000000LL, -5000000000LL, 1, 4294967296LL, 2, 4294967295LL, -4294967296LL}},
        {{0x100000000LL, 0x200000000LL, 1, 0x300000000LL, 0}},
    };
    for (const auto &c : casos) {
        TIntList l = Lista(c.entrada);
        std::vector<qint64> esperado(c.entrada);
        std::sort(esperado.begin(), esperado.end());
        l.Sort();
        EXPECT_EQ(Valores(l), esperado);
    }

    // The fixed seed makes the 2000 values the same on every run; they span -10000000000 to
    // 9999999999, well beyond 32 bits.
    QRandomGenerator gerador(1234);
    TIntList l;
    std::vector<qint64> esperado;
    for (int i = 0; i < 2000; ++i) {
        const qint64 v = qint64(gerador.generate64() % 20000000000ULL) - 10000000000LL;
        l.Add(v);
        esperado.push_back(v);
    }
    std::sort(esperado.begin(), esperado.end());
    l.Sort();
    EXPECT_EQ(Valores(l), esperado);
}

TEST(UtilsListas, StringListaSearch)
{
    TStringLista l{"abc", "2023 - 2024", "x-y-z", "semtraco"};
    int i = 99;
    // Exact, case-sensitive match; on a miss the index is set to -1.
    EXPECT_TRUE(l.Encontra("abc", i));
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(l.Encontra("ABC", i));
    EXPECT_EQ(i, -1);

    // Matches the trimmed text before the first "-" or between the first and second "-": "2023 -
    // 2024" is found by either year, "x-y-z" by "y" but not "z"; a line with no "-" matches as a
    // whole.
    EXPECT_TRUE(l.EncontraGrupo("2024", i));
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(l.EncontraGrupo("2023", i));
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(l.EncontraGrupo("y", i));
    EXPECT_EQ(i, 2);
    EXPECT_FALSE(l.EncontraGrupo("z", i));   // beyond the second "-"
    EXPECT_EQ(i, -1);
    EXPECT_TRUE(l.EncontraGrupo("semtraco", i));
    EXPECT_EQ(i, 3);
}

TEST(UtilsListas, StringListaSortInt)
{
    TStringLista l{"10", " 9", "100"};
    l.SortInt();
    EXPECT_EQ(l, (QStringList{" 9", "10", "100"}));

    // Text order would give "-2", "-20", "1", "10", "3"; numeric order puts -20 first and 10 last.
    TStringLista l2{"3", "-2", "10", "1", "-20"};
    l2.SortInt();
    EXPECT_EQ(l2, (QStringList{"-20", "-2", "1", "3", "10"}));

    // A line that is not a number neither throws nor is lost; its place in the result is not
    // checked.
    TStringLista comTexto{"3", "x", "1"};
    EXPECT_NO_THROW(comTexto.SortInt());
    EXPECT_EQ(comTexto.size(), 3);
    EXPECT_TRUE(comTexto.contains("x"));
}

TEST(UtilsListas, StringListaCommaAndPeriods)
{
    TStringLista l;
    // Quotes are removed and blanks around each item trimmed.
    l.CarregaDeStringVirgula("\"a\", b ,c");
    EXPECT_EQ(l, (QStringList{"a", "b", "c"}));
    // Empty text yields one empty item, and a trailing comma yields an empty last item.
    l.CarregaDeStringVirgula("");
    EXPECT_EQ(l, (QStringList{""}));
    l.CarregaDeStringVirgula("a,");
    EXPECT_EQ(l, (QStringList{"a", ""}));

    l.CarregaDatasGrupo("01/03/2024", "03/03/2024", "01/03/2023", "Diario");
    EXPECT_EQ(l, (QStringList{"01/03/2024- 01/03/2023", "02/03/2024- 02/03/2023", "03/03/2024- 03/03/2023"}));
    // The second date advances by days, not by calendar day: 29/02/2024 pairs with 01/03/2023,
    // since 2023 has no 29 February.
    l.CarregaDatasGrupo("28/02/2024", "01/03/2024", "28/02/2023", "Diario");
    EXPECT_EQ(l, (QStringList{"28/02/2024- 28/02/2023", "29/02/2024- 01/03/2023", "01/03/2024- 02/03/2023"}));

    // Months as YYYYMM, crossing the year: 202312 is followed by 202401, and the comparison month
    // moves in step.
    l.CarregaDatasGrupo("202311", "202402", "202211", "Mensal");
    EXPECT_EQ(l, (QStringList{"202311- 202211", "202312- 202212", "202401- 202301", "202402- 202302"}));
    // Each YYYYMM becomes MM/YYYY and the blank after "-" is dropped.
    l.ConvAmPMa();
    EXPECT_EQ(l, (QStringList{"11/2023-11/2022", "12/2023-12/2022", "01/2024-01/2023", "02/2024-02/2023"}));

    TStringLista meses{"202405"};
    meses.ConvAmPMa();
    EXPECT_EQ(meses, (QStringList{"05/2024"}));
}
