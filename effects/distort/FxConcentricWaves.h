// Concentric waves (effect 27): every pixel moved along its ray from the picture centre by a sine
// of its distance, so the picture ripples in rings.
#pragma once
#include "effects/framework/InternEffect.h"

class FxConcentricWaves : public InternEffect {
public:
    FxConcentricWaves();

    EffectId effectId() const override { return 27; }
    int16_t groupCode() const override { return 10000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;

    // The radial sine runs over distance / (wave / 4); a wave of 0 divides by zero and an
    // amplitude from outside could push positions past what an int holds, so both are held in
    // their ranges when they come from outside.
    IntParam wave{*this, "Wave", 1, 100, 20, true};
    IntParam amplitude{*this, "Amplitude", 1, 100, 10, true};
    BoolParam hq{*this, "HQ", true};
};
