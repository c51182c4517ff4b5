// Gaussian blur (effect 33): B, G, R of every pixel of the rectangle become a separable Gaussian
// average of the source around it; alpha stays.
#pragma once
#include "effects/framework/InternEffect.h"

class FxGaussBlur : public InternEffect {
public:
    FxGaussBlur();

    EffectId effectId() const override { return 33; }
    int16_t groupCode() const override { return 12000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;

    // The kernel radius is trunc(Sigma + 0.001). Held in range from outside: below 1 the kernel
    // sum vanishes and the picture turns black; above 100 the kernel outgrows its tables.
    FloatParam sigma{*this, "Sigma", 1.0f, 100.0f, 2.0f, true};
};
