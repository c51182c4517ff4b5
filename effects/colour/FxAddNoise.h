// Add noise (effect 23): a share of the pixels darkened by amounts that depend only on the
// pixel's position, so the preview and every later run give the same pattern.
#pragma once
#include "effects/framework/InternEffect.h"

#include <cstdint>

class FxAddNoise : public InternEffect {
public:
    FxAddNoise();

    EffectId effectId() const override { return 23; }
    int16_t groupCode() const override { return 7000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;
    // 0: strength 40, density 42, in colour.
    void setPreset(int n) override;

    static constexpr uint32_t kSeed = 587733363u;

    // Held in 1..100 from outside: 0 would take a remainder by zero.
    IntParam amount{*this, "Amount", 1, 100, 50, true};
    // Outside values pass: below 1 no pixel, above 100 every pixel gets noise.
    IntParam density{*this, "Density", 1, 100, 80};
    BoolParam colour{*this, "Color", true};
};
