// Zoom blur (effect 17): each pixel becomes the mean of the source pixels on the ray from the
// centre of the map through it, over a length that grows with its distance from the centre.
#pragma once
#include "effects/framework/InternEffect.h"

class FxZoomBlur : public InternEffect {
public:
    FxZoomBlur();

    EffectId effectId() const override { return 17; }
    int16_t groupCode() const override { return 12000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    // Never: even the least strength blurs the map's corners.
    bool isIdentity() const override { return false; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;

    // Both held in range from outside: a mode outside 0..2 has no sample range.
    IntParam distance{*this, "Distance", 1, 100, 20, true};
    // 0 both sides, 1 toward the centre, 2 away from it.
    IntParam mode{*this, "Mode", 0, 2, 0, true};
};
