// Threshold (effect 10): every pixel becomes one of two grey levels by its mean brightness.
#pragma once
#include "effects/colour/ColourEffect.h"

class FxThreshold : public ColourEffect {
public:
    FxThreshold();

    EffectId effectId() const override { return 10; }
    GString displayName() const override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;
    // 0: white below, black above a threshold of 187.
    void setPreset(int n) override;

    // Outside values pass: the grey levels are taken as their low byte, any threshold compares.
    IntParam max{*this, "Max", 0, 255, 255};
    IntParam min{*this, "Min", 0, 255, 0};
    IntParam threshold{*this, "Threshold", 0, 256, 127};
};
