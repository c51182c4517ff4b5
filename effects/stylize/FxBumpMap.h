// Bump map (effect 44): a spot light over the picture, falling off with the distance from its
// position, the distance shifted by the slope of a brightness relief; in metallic mode the light
// colour with a sheen replaces the pixel's colour.
#pragma once
#include "effects/framework/InternEffect.h"

class FxBumpMap : public InternEffect {
public:
    FxBumpMap();

    EffectId effectId() const override { return 44; }
    int16_t groupCode() const override { return 6000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;

    // Percent of the width and height. Every value is held in the panel's range when it comes
    // from outside: the light's fall-off and sheen are products that overflow beyond it.
    IntParam horzPos{*this, "HorzPos", 0, 100, 50, true};
    IntParam vertPos{*this, "VertPos", 0, 100, 50, true};
    IntParam lightWidth{*this, "LightWidth", 1, 100, 90, true};
    IntParam lightHeight{*this, "LightHeight", 1, 100, 90, true};
    IntParam roughness{*this, "Roughness", 1, 100, 20, true};
    IntParam intensity{*this, "Intensity", 1, 100, 30, true};
    BoolParam metallic{*this, "Metallic", true};
    // 0x00RRGGBB, used in metallic mode.
    IntParam color{*this, "Color", 0, 0xFFFFFF, 0xFFFFFF, true};
};
