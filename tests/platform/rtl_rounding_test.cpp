// Rounding with the semantics of the original run time, computed in extended
// precision: 0.015 is stored as 0.01499999999999999944..., which is below the
// half, so SimpleRoundTo gives 0.01 although plain double arithmetic
// (0.015 * 100 = 1.5 exactly in double) would give 0.02; 0.025 is stored
// slightly above the half, so RoundTo gives 0.03 where double would give 0.02.
#include "platform/rtl/Rounding.h"
#include <gtest/gtest.h>

using namespace rtl;

namespace {

// One rounding case. The digit is the power of ten to round to: -2 rounds to hundredths and 2
// rounds to hundreds (12350 gives 12400).
struct RoundCase
{
    double value;
    int digit;
    double expected;
};

class RtlRoundTo : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RtlRoundTo, HalvesToEven)
{
    const RoundCase &c = GetParam();
    // The comparison is exact, so the expected literal must be the same double that the rounded
    // decimal parses to.
    EXPECT_EQ(RoundTo(c.value, c.digit), c.expected) << c.value << " @ " << c.digit;
}

// The exact binary halves show ties to even: 0.125 gives 0.12 and 0.375 gives 0.38, 2.5 gives 2
// and 3.5 gives 4, 12350 gives 12400 (123.5 goes to 124) and 12250 gives 12200.
INSTANTIATE_TEST_SUITE_P(Rtl, RtlRoundTo,
                         ::testing::Values(RoundCase{2.345, -2, 2.35}, RoundCase{2.355, -2, 2.35},
                                           RoundCase{-2.345, -2, -2.35},
                                           RoundCase{0.015, -2, 0.01}, RoundCase{0.025, -2, 0.03},
                                           RoundCase{-0.025, -2, -0.03},
                                           RoundCase{0.125, -2, 0.12}, RoundCase{0.375, -2, 0.38},
                                           RoundCase{-0.125, -2, -0.12},
                                           RoundCase{0.135, -2, 0.14}, RoundCase{1.005, -2, 1.0},
                                           RoundCase{2.5, 0, 2}, RoundCase{3.5, 0, 4},
                                           RoundCase{-2.5, 0, -2}, RoundCase{12350, 2, 12400},
                                           RoundCase{12250, 2, 12200},
                                           RoundCase{1234.5678, -2, 1234.57},
                                           RoundCase{0.00005, -4, 0.0001}));

class RtlSimpleRoundTo : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RtlSimpleRoundTo, HalvesAwayFromZero)
{
    const RoundCase &c = GetParam();
    EXPECT_EQ(SimpleRoundTo(c.value, c.digit), c.expected) << c.value << " @ " << c.digit;
}

// The same exact halves go away from zero here: 0.125 gives 0.13, 2.5 gives 3 and -12350 gives
// -12400. Non-exact inputs follow the stored double. 0.045, 0.105, 1.255 and 0.285 are stored just
// below their halves and round down, while 0.055 and 1.235 are stored just above and round up.
// 10.0 checks that a value already on the grid is unchanged.
INSTANTIATE_TEST_SUITE_P(Rtl, RtlSimpleRoundTo,
                         ::testing::Values(RoundCase{2.345, -2, 2.35}, RoundCase{-2.345, -2, -2.35},
                                           RoundCase{0.015, -2, 0.01}, RoundCase{0.045, -2, 0.04},
                                           RoundCase{0.055, -2, 0.06}, RoundCase{0.105, -2, 0.1},
                                           RoundCase{-0.105, -2, -0.1},
                                           RoundCase{0.125, -2, 0.13},
                                           RoundCase{-0.125, -2, -0.13},
                                           RoundCase{1.005, -2, 1.0}, RoundCase{1.235, -2, 1.24},
                                           RoundCase{1.255, -2, 1.25}, RoundCase{0.285, -2, 0.28},
                                           RoundCase{2.5, 0, 3}, RoundCase{-2.5, 0, -3},
                                           RoundCase{0.5, 0, 1}, RoundCase{12350, 2, 12400},
                                           RoundCase{-12350, 2, -12400},
                                           RoundCase{1234.5678, -2, 1234.57},
                                           RoundCase{10.0, -2, 10.0}));

TEST(RtlSimpleRoundTo, DefaultIsTheCent)
{
    // With no digit given, rounding is to hundredths: 19.999 becomes 20.0.
    EXPECT_EQ(SimpleRoundTo(19.999), 20.0);
    EXPECT_EQ(SimpleRoundTo(0.375), 0.38);
    // Net unit prices: 10.00 / 3, 1.25 / 2 (an exact half goes up) and
    // 10.01 / 2, which in binary is just below 5.005.
    EXPECT_EQ(SimpleRoundTo(10.00 / 3), 3.33);
    // 1.25 / 2 is exactly 0.625, a true half, so it goes away from zero to 0.63.
    EXPECT_EQ(SimpleRoundTo(1.25 / 2), 0.63);
    EXPECT_EQ(SimpleRoundTo(10.01 / 2), 5.00);
    // A negative exact half goes away from zero too, to -0.63.
    EXPECT_EQ(SimpleRoundTo(-1.25 / 2), -0.63);
}

TEST(RtlRound, BankersRoundTruncAndFrac)
{
    // Round uses ties to even: 0.5 and -0.5 give 0, and 1.5 gives 2. Near 1e15 the spacing of
    // doubles is 0.125, so 1e15 + 0.5 is stored exactly and the tie goes to the even 1e15.
    const std::pair<double, qint64> cases[] = {{2.5, 2},  {3.5, 4},   {-2.5, -2}, {-3.5, -4},
                                               {0.5, 0},  {1.5, 2},   {2.4999, 2}, {2.5001, 3},
                                               {-0.5, 0}, {1e15 + 0.5, 1000000000000000}};
    for (auto [v, expected] : cases)
        EXPECT_EQ(Round(v), expected) << v;
    // Trunc cuts toward zero, so -2.7 gives -2, not -3.
    EXPECT_EQ(Trunc(-2.7), -2);
    EXPECT_EQ(Trunc(2.7), 2);
    // Int truncates the same way as Trunc but returns a double.
    EXPECT_EQ(Int(-2.7), -2.0);
    // Frac keeps the sign of the input; a tolerance is needed because -2.7 is not exact in binary.
    EXPECT_NEAR(Frac(-2.7), -0.7, 1e-15);
    // 2.25 and 0.25 are exact in binary, so the subtraction is exact and the tolerance can be 0.
    EXPECT_NEAR(Frac(2.25), 0.25, 0);
}

} // namespace
