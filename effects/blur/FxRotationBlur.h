// Rotation blur (effect 18): each pixel becomes the mean of the source pixels on its circle round
// the centre of the map, over an arc that grows with the amount, on both sides or on one.
#pragma once
#include "effects/framework/InternEffect.h"

class FxRotationBlur : public InternEffect {
public:
    FxRotationBlur();

    EffectId effectId() const override { return 18; }
    int16_t groupCode() const override { return 12000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    // Never: even the least amount turns the pixels 510 or more from the centre.
    bool isIdentity() const override { return false; }
    // 0: amount 58 to both sides.
    void setPreset(int n) override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;

    // The samples to each side of a pixel r from the centre: about the arc's length in pixels.
    static int arcSteps(int distance, int r);

    // Both held in range from outside: a mode outside 0..2 has no sample range.
    IntParam distance{*this, "Distance", 1, 100, 10, true};
    IntParam mode{*this, "Mode", 0, 2, 0, true};
};
