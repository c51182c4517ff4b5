// Soft focus (effect 15): B, G, R of each pixel become the plain mean of a box of
// (2X + 1) x (2Y + 1) source pixels, kept as integer running sums along the row.
#pragma once
#include "effects/framework/InternEffect.h"

class FxBlur : public InternEffect {
public:
    FxBlur();

    EffectId effectId() const override { return 15; }
    int16_t groupCode() const override { return 12000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool isIdentity() const override { return x == 0 && y == 0; }
    // 0: a box of 7 x 7.
    void setPreset(int n) override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;

    // The box's half widths, held in range from outside: a negative one empties the box.
    IntParam x{*this, "X", 0, 63, 2, true};
    IntParam y{*this, "Y", 0, 63, 2, true};
};
