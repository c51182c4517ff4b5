// Warp (effect 26): the picture turned around its centre by an angle growing with the square
// root of the distance and fading out at the edge of the largest centred circle.
#pragma once
#include "effects/framework/InternEffect.h"

class FxTwirl : public InternEffect {
public:
    FxTwirl();

    EffectId effectId() const override { return 26; }
    int16_t groupCode() const override { return 10000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;
    bool isIdentity() const override { return factor == 0; }

    // Strength and direction: positive values turn towards "right rotation"; 0 changes nothing.
    IntParam factor{*this, "Factor", -500, 500, -20};
};
