// The base of the colour effects with parameters: one group, one flag pair for them all.
#pragma once
#include "effects/framework/InternEffect.h"

class ColourEffect : public InternEffect {
public:
    int16_t groupCode() const override { return 1000; }
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 1}; }
};
