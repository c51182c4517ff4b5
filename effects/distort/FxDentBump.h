// Dent/bump (effect 25): inside the largest centred circle each pixel's distance from the centre
// is re-mapped, bulging the middle out like a lens (bump) or pulling it in (dent).
#pragma once
#include "effects/framework/InternEffect.h"

class FxDentBump : public InternEffect {
public:
    FxDentBump();

    EffectId effectId() const override { return 25; }
    int16_t groupCode() const override { return 10000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;
    bool isIdentity() const override { return faktor == 0; }
    // 0: a strong bump (-92) with bilinear sampling.
    void setPreset(int n) override;

    // Below 0 a bump, above 0 a dent.
    IntParam faktor{*this, "Faktor", -100, 100, 0};
    BoolParam hq{*this, "HQ", true};
};
