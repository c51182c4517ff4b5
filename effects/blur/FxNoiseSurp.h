// Noise reduction (effect 53): a conditional 3 x 3 rank filter. A pixel takes the per-channel
// sixth smallest of its neighbourhood when one of its channels stands out from it by more than
// a tolerance that shrinks as the amount grows.
#pragma once
#include "effects/framework/InternEffect.h"

class FxNoiseSurp : public InternEffect {
public:
    FxNoiseSurp();

    EffectId effectId() const override { return 53; }
    int16_t groupCode() const override { return 7000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    // 0: the full amount.
    void setPreset(int n) override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;

    // The tolerance is 101 - Amount.
    IntParam amount{*this, "Amount", 1, 100, 80};
};
