// Emboss (effect 46): the brightness of the picture, optionally smoothed, lit as a relief by one
// directional light; the shade is added to the pixel's own colour.
#pragma once
#include "effects/framework/InternEffect.h"
#include "effects/stylize/LightModel.h"

class FxEmboss : public InternEffect {
public:
    FxEmboss();

    EffectId effectId() const override { return 46; }
    int16_t groupCode() const override { return 6000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;

    // Hundredths of a degree.
    IntParam direction{*this, "Direction", 0, 35999, 0};
    // Depth 141 would make the slope scale 0 and EnvLight 151 the shade divisor 0.
    IntParam depth{*this, "Depth", 1, 100, 75, true};
    IntParam envLight{*this, "EnvLight", 1, 100, 50, true};
    IntParam smooth{*this, "Smooth", 0, 100, 100, true};
    IntParam glanz{*this, "Glanz", 0, 300, 100, true};
    IntParam inclination{*this, "Inclination", 0, 90, 0, true};
    IntParam metal{*this, "Metal", 0, 255, 0, true};
    // 0x00RRGGBB.
    IntParam color{*this, "Color", 0, 0xFFFFFF, 0xFFFFFF, true};

private:
    // Its shine table is made again only when shine or metal change.
    stylize::LightModel light_;
};
