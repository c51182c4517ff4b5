// Remove red eyes (effect 38, brush only): a red that outshines green and blue drops to the
// larger of the two.
#pragma once
#include "effects/framework/InternEffect.h"

class FxRedEyesRemoval : public InternEffectNoParams {
public:
    EffectId effectId() const override { return 38; }
    int16_t groupCode() const override { return 1000; }
    bool isBrushOnly() const override { return true; }
    GString displayName() const override;
    // Writes only the red byte: inside the mask the reduced red, elsewhere the source's red.
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
