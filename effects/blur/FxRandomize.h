// Diffuse (effect 24): every pixel, alpha included, is taken from a source pixel displaced by a
// position-addressed pseudo-random offset, mirrored at the map's borders.
#pragma once
#include "effects/framework/InternEffect.h"

class FxRandomize : public InternEffect {
public:
    FxRandomize();

    EffectId effectId() const override { return 24; }
    int16_t groupCode() const override { return 7000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool isIdentity() const override { return x == 0 && y == 0; }
    // 0: eight each way.
    void setPreset(int n) override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;

    // The largest displacements; held in range from outside, a negative one has no offsets.
    IntParam x{*this, "X", 0, 100, 5, true};
    IntParam y{*this, "Y", 0, 100, 5, true};
};
