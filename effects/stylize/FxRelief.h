// Relief (effect 31): the colours along a short line through each pixel, those ahead counting
// positive and those behind negative, shown as grey or coloured edges or added to the picture.
#pragma once
#include "effects/framework/InternEffect.h"

class FxRelief : public InternEffect {
public:
    FxRelief();

    EffectId effectId() const override { return 31; }
    int16_t groupCode() const override { return 6000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;
    // 0: the defaults.
    void setPreset(int n) override;

    // Samples on each side of the pixel; the sums grow with it.
    IntParam distance{*this, "Distance", 1, 20, 2, true};
    // Degrees: 0 along the rows towards larger x, 90 down the columns.
    IntParam direction{*this, "Direction", 0, 359, 0, true};
    // 0 grey edges, 1 coloured edges, 2 edges added to the picture.
    IntParam mode{*this, "Mode", 0, 2, 0};
};
