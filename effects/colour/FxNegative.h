// Negative (effect 0): every colour byte becomes 255 minus itself.
#pragma once
#include "effects/framework/InternEffect.h"

// No parameters, but paramBlock still answers, with the empty block of FxNegative.cpp filled with
// this effect's id.
class FxNegative : public InternEffectNoParams {
public:
    EffectId effectId() const override { return 0; }
    // The same group as Remove red eyes.
    int16_t groupCode() const override { return 1000; }
    GString displayName() const override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
};
