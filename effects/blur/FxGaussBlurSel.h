// Smart Gaussian blur (effect 14): an edge-keeping blur. Each channel of a pixel becomes the
// Gaussian-weighted mean of the neighbours whose same channel lies within a threshold of its own.
#pragma once
#include "effects/framework/InternEffect.h"

class FxGaussBlurSel : public InternEffect {
public:
    FxGaussBlurSel();

    EffectId effectId() const override { return 14; }
    int16_t groupCode() const override { return 12000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;

    // R = trunc(Sigma + 0.001); the window reaches R - 1 pixels from the centre. Held in range
    // from outside: the weight table holds radii up to 20.
    FloatParam sigma{*this, "Sigma", 1.0f, 20.0f, 4.0f, true};
    IntParam threshold{*this, "Threshold", 0, 255, 40};
};
