// What a tool that grows an area of similar colour (the magic wand, the flood fill) reads of its
// option panel when it acts.
#pragma once

struct MagicWandParams {
    // Packed colour; the panel answers 0 and the tool fills in the colour under the mouse.
    int colour = 0;
    // Per component (red, green, blue or colour shade, saturation, brightness).
    int tolerance1 = 0;
    int tolerance2 = 0;
    int tolerance3 = 0;
    // The tolerances are colour shade, saturation and brightness.
    bool useHsb = false;
};
