// Scaled reading of grey maps and the display-gamma tables.
#include "ui/GammaTables.h"
#include "ui/GrayMap.h"

#include <gtest/gtest.h>

TEST(GrayMap, ScaleOneAboveAndBelow)
{
    // 2 x 2: 0 100 / 200 40.
    const uint8_t map[] = {0, 100, 200, 40};
    EXPECT_EQ(sampleGrayMap(1, 1, 1.0, map, 2), 40);
    // Scale 2, pixel (1, 0): source (0.5, 0); weights 128 and 128 on 0 and 100: 12800 >> 8 = 50.
    EXPECT_EQ(sampleGrayMap(1, 0, 2.0, map, 2), 50);
    // Pixel (3, 0) at scale 2: source (1.5, 0); the right neighbour clamps to column 1: 100.
    EXPECT_EQ(sampleGrayMap(3, 0, 2.0, map, 2), 100);
    // Scale 0.5: the box of all four, (0 + 100 + 200 + 40) / 4 = 85.
    EXPECT_EQ(sampleGrayMap(0, 0, 0.5, map, 2), 85);
}

TEST(GammaTables, OffIsIdentityAndTwoGives180At128)
{
    GammaTables t;
    buildGammaTables(t, false, 2.0, 2.0, 2.0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(t.red[i], i);
    buildGammaTables(t, true, 2.0, 0.1, 10.0);
    EXPECT_EQ(t.red[128], 180) << "255 x (128/255)^0.5 = 180.66, truncated";
    // Gammas clamp to 0.25 .. 7.
    GammaTables clamped;
    buildGammaTables(clamped, true, 0.25, 0.25, 7.0);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(t.green[i], clamped.green[i]);
        ASSERT_EQ(t.blue[i], clamped.blue[i]);
    }
    EXPECT_EQ(applyGammaTables(0x808080, t) >> 16, 180u);
}
