// Hue/Saturation/Brightness (effect 8): every pixel through the hue-saturation-value model, its hue
// turned and its saturation and value moved towards 0 or 1.
#pragma once
#include "effects/framework/InternEffect.h"

class FxHSB : public InternEffect {
public:
    FxHSB();

    EffectId effectId() const override { return 8; }
    int16_t groupCode() const override { return 1000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;
    bool isIdentity() const override;
    // 0: hue 107.
    void setPreset(int n) override;

    // The new colour 0x00RRGGBB of a source word. The blue byte takes the first place of the
    // conversion and red the third, so hue 0 lies at pure blue.
    static uint32_t shift(uint32_t bgr, int hue, int saturation, int brightness);

    // Held in range from outside: a hue beyond 360 would leave the six sectors of the colour
    // circle after its one wrap, and percentages beyond 100 push saturation or value out of 0..1.
    IntParam hue{*this, "Hue", 0, 360, 0, true};
    IntParam saturation{*this, "Saturation", -100, 100, 0, true};
    IntParam brightness{*this, "Brightness", -100, 100, 0, true};
};
