// Barrel/Pincushion Correction (effect 55): the radial lens distortion r_src = r (1 - f + f (r/R)^2)
// corrected or added, positions outside the picture showing a background colour.
#pragma once
#include "effects/framework/InternEffect.h"

#include <limits>

class FxBarrelPin : public InternEffect {
public:
    FxBarrelPin();

    EffectId effectId() const override { return 55; }
    int16_t groupCode() const override { return 10000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;
    bool isIdentity() const override { return value == 0; }

    // Strength: f = value / 750.
    IntParam value{*this, "Value", -100, 100, 0};
    // The background as a pixel word (B in the low byte); its top byte is replaced by 255.
    IntParam color{*this, "Color", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 0xFFFFFF};
    // The reference radius is chosen so that no background shows at the edges.
    BoolParam avoidBorders{*this, "AvoidBorders", false};
};
