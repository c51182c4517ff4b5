// Deinterlace (effect 30): the even or the odd rows are replaced by a neighbouring row of the
// other field, or by the mean of the two neighbouring rows.
#pragma once
#include "effects/framework/InternEffect.h"

class FxDeinterlace : public InternEffect {
public:
    FxDeinterlace();

    EffectId effectId() const override { return 30; }
    int16_t groupCode() const override { return 11000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 1}; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;

    // 0 replaces the even rows, any other value the odd ones.
    IntParam odd{*this, "Odd", 0, 1, 0};
    // 1 averages the two neighbouring rows, any other value copies one.
    IntParam interp{*this, "Interp", 0, 1, 1};
};
