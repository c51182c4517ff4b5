// Even waves (effect 28): every pixel shifted sideways by a sine of its row and up or down by a
// sine of its column, with a border rule for positions outside the picture and optional
// bilinear sampling.
#pragma once
#include "effects/framework/InternEffect.h"

#include <array>
#include <vector>

class FxPlanarWaves : public InternEffect {
public:
    FxPlanarWaves();

    EffectId effectId() const override { return 28; }
    int16_t groupCode() const override { return 10000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;

    // What a pixel shows whose shifted position lies outside the picture.
    enum Border { Black = 0, Modulo = 1, Maintain = 2 };

    // Row waves: the phase advances by hwl x 90 / height degrees per row; the amplitude is a
    // percentage of the width. Every value is held in its range when it comes from outside:
    // larger wave counts overflow the phase step, larger shifts the pixel positions, and another
    // border reads outside the map.
    IntParam hwl{*this, "HWL", 0, 100, 30, true};
    IntParam ha{*this, "HA", 0, 100, 2, true};
    IntParam hOffset{*this, "HOffset", 0, 100, 0, true};
    IntParam vwl{*this, "VWL", 0, 100, 30, true};
    IntParam va{*this, "VA", 0, 100, 2, true};
    IntParam vOffset{*this, "VOffset", 0, 100, 0, true};
    IntParam border{*this, "Border", 0, 2, 0, true};
    BoolParam hq{*this, "HQ", true};

private:
    // The sine of every column and what it was made for (width, step, phase).
    std::vector<long double> colSine_;
    std::array<float, 3> colSineFor_ = {-1, 0, 0};
};
