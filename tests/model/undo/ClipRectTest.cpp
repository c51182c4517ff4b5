// Tests of the dirty-rectangle arithmetic that repaints and undo backups rely on.
#include "model/undo/ClipRect.h"

#include <gtest/gtest.h>

TEST(ClipRect, UniteTakesTheOtherWholeWhenEmptyAndIgnoresEmptyArguments)
{
    struct Row {
        ClipRect a, b, expected;
    };
    const Row rows[] = {
        {ClipRect(), ClipRect(10, 10, 20, 20), ClipRect(10, 10, 20, 20)},
        {ClipRect(10, 10, 20, 20), ClipRect(), ClipRect(10, 10, 20, 20)},
        {ClipRect(10, 10, 20, 20), ClipRect(5, 15, 12, 30), ClipRect(5, 10, 20, 30)},
        // An empty rectangle away from the origin does not drag the union toward it.
        {ClipRect(50, 50, 50, 60), ClipRect(1, 2, 3, 4), ClipRect(1, 2, 3, 4)},
        {ClipRect(-5, -5, 0, 0), ClipRect(0, 0, 5, 5), ClipRect(-5, -5, 5, 5)},
    };
    for (const Row& r : rows) {
        ClipRect a = r.a;
        a.unite(r.b);
        EXPECT_EQ(a, r.expected);
    }
}

TEST(ClipRect, EmptinessIntersectionAndOffset)
{
    EXPECT_TRUE(ClipRect().isEmpty());
    EXPECT_TRUE(ClipRect(3, 4, 3, 9).isEmpty());
    EXPECT_FALSE(ClipRect(3, 4, 4, 5).isEmpty());
    EXPECT_EQ(ClipRect(0, 0, 10, 10).intersected(ClipRect(5, 5, 20, 20)), ClipRect(5, 5, 10, 10));
    EXPECT_TRUE(ClipRect(0, 0, 10, 10).intersected(ClipRect(20, 0, 30, 10)).isEmpty());
    EXPECT_EQ(ClipRect(1, 2, 3, 4).offset(-1, 10), ClipRect(0, 12, 2, 14));
}
