// Chromatic aberration (effect 56): red, green and blue scaled by slightly different factors
// about the centre of the picture, so that colour fringes grow towards the edges.
#pragma once
#include "effects/framework/InternEffect.h"

class FxChromAbber : public InternEffect {
public:
    FxChromAbber();

    EffectId effectId() const override { return 56; }
    int16_t groupCode() const override { return 1000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;
    bool isIdentity() const override { return value == 0; }
    // 0: the strongest aberration towards the centre.
    void setPreset(int n) override;

    // One channel (the byte at shift) of the map sampled bilinearly at (x, y); neighbours outside
    // the map count as white.
    static int sampleChannel(double x, double y, const PixMapARGB32& map, int shift);

    // Held in -100..100 from outside: far larger factors would sample beyond any coordinate.
    IntParam value{*this, "Value", -100, 100, 0, true};
};
