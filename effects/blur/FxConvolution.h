// The user filter (effect 35): a 5 x 5 integer kernel of the user's, with divisor and bias,
// through the square-kernel convolution; named kernels are kept in "fx/filtermatrix.dat".
#pragma once
#include "effects/framework/InternEffect.h"

class FxConvolution : public InternEffect {
public:
    static constexpr int kSize = 5;
    static constexpr int kEntries = kSize * kSize;
    static constexpr int kWeightMin = -255;
    static constexpr int kWeightMax = 255;

    FxConvolution();

    EffectId effectId() const override { return 35; }
    int16_t groupCode() const override { return 14000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    // Even the identity kernel counts as a change.
    bool isIdentity() const override { return false; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;

    // "Kernel" besides the divisor and bias; weights from a set are held to -255..255.
    void storeParams(GParamSet& set) const override;
    void loadParams(const GParamSet& set) override;
    // The identity: centre 1, divisor 1, bias 0.
    void resetParams() override;

    int32_t kernel[kEntries] = {};
    // Held in range from outside: a divisor of 0 would divide by zero.
    IntParam divisor{*this, "Divisor", 1, 255, 1, true};
    IntParam bias{*this, "Bias", -255, 255, 0, true};
};
