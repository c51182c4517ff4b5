// Two-way sharpen (effect 57): one signed strength sharpens with a 3 x 3 kernel above 0 and blurs
// with a square kernel of 3 to 9 taps below 0; 0 leaves the picture as it is.
#pragma once
#include "effects/framework/InternEffect.h"

#include <vector>

class FxBiDirSharpen : public InternEffect {
public:
    FxBiDirSharpen();

    EffectId effectId() const override { return 57; }
    int16_t groupCode() const override { return 5000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 1}; }
    // 0: strength 0.
    void setPreset(int n) override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;

    // The kernel of a strength: its side N and N x N weights, rows top to bottom.
    static std::vector<float> kernel(int strength, int& side);

    // Held in range from outside: below -32768 the kernel would outgrow nine taps.
    IntParam sharp{*this, "Sharp", -32768, 32767, 2, true};
};
