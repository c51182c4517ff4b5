// Perspective (effect 50): the picture tilted about its bottom edge with a projective mapping,
// the top edge drawn smaller (to the back) or larger (to the front); uncovered parts show a
// background colour.
#pragma once
#include "effects/framework/InternEffect.h"

#include <limits>

class FxPerspective : public InternEffect {
public:
    FxPerspective();

    EffectId effectId() const override { return 50; }
    int16_t groupCode() const override { return 10000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 1}; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;
    bool isIdentity() const override { return depth == 0; }
    // 0: 15 to the back on white.
    void setPreset(int n) override;

    // The tilt; the top edge's homogeneous weight changes by depth / 45.
    IntParam depth{*this, "Depth", 0, 45, 15, true};
    BoolParam toFront{*this, "ToFront", true};
    // A pixel word, alpha included.
    IntParam backgroundColor{*this, "BackgroundColor", std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max(), -1};
};
