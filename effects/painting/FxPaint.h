// Paint (effect 36, the paint brush's and the pen's): it changes nothing itself; the layer fills
// its area with the paint colour and the brush decides where it shows.
#pragma once
#include "effects/framework/InternEffect.h"

class FxPaint : public InternEffectNoParams {
public:
    EffectId effectId() const override { return 36; }
    int16_t groupCode() const override { return 0; }
    GString displayName() const override;
};
