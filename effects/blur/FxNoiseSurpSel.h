// Selective noise reduction (effect 54): each channel takes a rank value of only the neighbours
// whose same channel lies within a tolerance of its own, over 3 x 3 or, very strong, 5 x 5.
#pragma once
#include "effects/framework/InternEffect.h"

class FxNoiseSurpSel : public InternEffect {
public:
    FxNoiseSurpSel();

    EffectId effectId() const override { return 54; }
    int16_t groupCode() const override { return 7000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    // 0: amount 88, very strong.
    void setPreset(int n) override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;

    // The tolerance is Amount x 128 / 100.
    IntParam amount{*this, "Amount", 1, 100, 60};
    BoolParam hq{*this, "HQ", false};
};
