// Motion blur (effect 16): each pixel becomes the plain mean of Distance source pixels along a
// line through it at the given angle, stepped in 16.16 fixed point.
#pragma once
#include "effects/framework/InternEffect.h"

#include <utility>
#include <vector>

class FxMotionBlur : public InternEffect {
public:
    FxMotionBlur();

    EffectId effectId() const override { return 16; }
    int16_t groupCode() const override { return 12000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool isIdentity() const override { return distance == 1; }
    // 0: straight up, 27 samples.
    void setPreset(int n) override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;

    // The sample offsets (dx, dy) from a pixel, in the order they are summed.
    static std::vector<std::pair<int, int>> offsets(int degree, int distance);

    // 0 points along +x, 90 down the picture.
    IntParam degree{*this, "Degree", 0, 359, 0};
    // Held in range from outside: the fixed-point offsets overflow for very long lines.
    IntParam distance{*this, "Distance", 1, 63, 4, true};
};
