/*
 * Tests the integer geometry of the model: scaling by a zoom factor in both directions, with its
 * limits, and the union of rectangles.
 */
#include <gtest/gtest.h>

#include <climits>

#include "editor/model/geometry.h"
#include "support/case_names.h"

struct ZoomCase {
    float factor;
    int real;
    int zoomed;
    int backFromZoomed;
};
class ZoomArithmetic : public ::testing::TestWithParam<ZoomCase> {};

// Zoomed = trunc(real * f); real-from-zoomed = trunc(zoomed / f), in float.
TEST_P(ZoomArithmetic, TruncatesTowardZeroInFloat) {
    const auto c = GetParam();
    EXPECT_EQ(izav::ZoomIn(c.real, c.factor), c.zoomed);
    EXPECT_EQ(izav::ZoomOut(c.zoomed, c.factor), c.backFromZoomed);
}
// Zooming in and out can lose a unit: 33 * 1.5 = 49.5 gives 49, and 49 / 1.5 = 32.67 gives 32.
// Float matters: 10 * 0.7f rounds to 7 in float, but in double it is 6.9999999 and would truncate
// to 6. Factor 0 leaves values unchanged.
INSTANTIATE_TEST_SUITE_P(Factors, ZoomArithmetic,
                         ::testing::Values(ZoomCase{1.5f, 33, 49, 32},
                                           ZoomCase{1.5f, 100, 150, 100}, ZoomCase{1.5f, 7, 10, 6},
                                           ZoomCase{0.5f, 101, 50, 100}, ZoomCase{0.5f, -3, -1, -2},
                                           ZoomCase{1.1f, 100, 110, 100}, ZoomCase{0.7f, 10, 7, 10},
                                           ZoomCase{0.0f, 57, 57, 57}, ZoomCase{1.0f, -7, -7, -7},
                                           ZoomCase{4.0f, -5, -20, -5}),
                         izav::test::CaseName);

TEST(ZoomArithmetic, ZoomedThirtyOneAtOnePointFiveIsTwenty) {
    EXPECT_EQ(izav::ZoomOut(31, 1.5f), 20);
}

// Converting a float outside the int range is undefined in C++, so the limits must be applied
// before the cast. NaN has no nearest int and becomes 0.
TEST(ZoomArithmetic, HugeValuesClampInsteadOfOverflowing) {
    EXPECT_EQ(izav::ZoomIn(INT_MAX, 4.0f), INT_MAX);
    EXPECT_EQ(izav::ZoomIn(INT_MIN, 4.0f), INT_MIN);
    EXPECT_EQ(izav::ZoomOut(INT_MAX, 0.25f), INT_MAX);
    EXPECT_EQ(izav::TruncToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

struct UnionCase {
    CRect a, b, expected;
};
class RectUnion : public ::testing::TestWithParam<UnionCase> {};
TEST_P(RectUnion, EmptySidesAddNothing) {
    const auto c = GetParam();
    EXPECT_EQ(CRect::Union(c.a, c.b), c.expected);
}
// A rectangle with no width, or with right below left, is skipped. Otherwise {} would pull the
// corner 0,0 into the second row and give {0, 5 or less, 40, 15}. Two empty sides give {}, not {5,
// 5, 5, 9}.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectUnion,
    ::testing::Values(UnionCase{{10, 10, 20, 20}, {30, 5, 40, 15}, {10, 5, 40, 20}},
                      UnionCase{{}, {30, 5, 40, 15}, {30, 5, 40, 15}},
                      UnionCase{{30, 5, 40, 15}, {0, 0, -1, -1}, {30, 5, 40, 15}},
                      UnionCase{{}, {5, 5, 5, 9}, {}}),
    izav::test::CaseName);
