// Unsharp mask (effect 12): each channel moves away from its Gaussian-blurred value by the
// difference less a threshold, where the difference passes the threshold.
#pragma once
#include "effects/framework/InternEffect.h"

class FxUnsharpMask : public InternEffect {
public:
    FxUnsharpMask();

    EffectId effectId() const override { return 12; }
    int16_t groupCode() const override { return 5000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool isIdentity() const override { return false; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;

    // The blur's radius, held in range from outside as the blur's is.
    FloatParam sigma{*this, "Sigma", 1.0f, 30.0f, 2.0f, true};
    IntParam threshold{*this, "Threshold", 0, 255, 0};

    // The new byte of a channel s whose blurred value is b.
    static uint8_t sharpened(int s, int b, int threshold);
};
