// What the magic wand and the flood fill compare against: the tolerances the option panels set.
#pragma once
#include "model/pixels/Selection.h"

#include <cstdint>

// colour is 0 from the panel; the tool fills in the colour under the pointer. Each tolerance is
// 0 to 100 per component: red, green and blue, or with useHsb hue, saturation and brightness.
struct MagicWandParams {
    uint32_t colour = 0;
    int32_t tolerance1 = 0;
    int32_t tolerance2 = 0;
    int32_t tolerance3 = 0;
    bool useHsb = false;

    FloodFillSettings fillSettings() const { return {tolerance1, tolerance2, tolerance3, useHsb}; }
};
