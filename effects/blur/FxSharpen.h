// Sharpen (effect 13, made by id only): one of three fixed 3 x 3 kernels, chosen by strength,
// through the square-kernel convolution.
#pragma once
#include "effects/framework/InternEffect.h"

class FxSharpen : public InternEffect {
public:
    FxSharpen();

    EffectId effectId() const override { return 13; }
    int16_t groupCode() const override { return 5000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 1}; }
    // 0: the slight strength.
    void setPreset(int n) override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;

    // 0 slight, 1 medium, 2 strong; held in range from outside, since only these have a kernel.
    IntParam sharp{*this, "Sharp", 0, 2, 2, true};
};
