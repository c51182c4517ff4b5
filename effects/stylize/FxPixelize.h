// Mosaic (effect 32): the picture in rectangular cells anchored at its top-left corner, every
// selected pixel painted with the colour of its cell's top-left pixel.
#pragma once
#include "effects/framework/InternEffect.h"

class FxPixelize : public InternEffect {
public:
    FxPixelize();

    EffectId effectId() const override { return 32; }
    int16_t groupCode() const override { return 9000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;
    bool isIdentity() const override { return x == 1 && y == 1; }
    // 0: cells of 10 x 10.
    void setPreset(int n) override;

    // Cell width and height; a cell of 0 would divide by zero.
    IntParam x{*this, "X", 1, 200, 5, true};
    IntParam y{*this, "Y", 1, 200, 5, true};
};
