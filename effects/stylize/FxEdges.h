// Find edges (effect 29): each channel against its smallest value in a window around the pixel,
// the difference through a curve; bright edges on black, or dark on white as contours.
#pragma once
#include "effects/framework/InternEffect.h"

#include <array>
#include <cstdint>

class FxEdges : public InternEffect {
public:
    FxEdges();

    EffectId effectId() const override { return 29; }
    int16_t groupCode() const override { return 6000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;

    // Half-width and half-height of the window: at most 15 columns and rows.
    IntParam x{*this, "X", 0, 7, 3, true};
    IntParam y{*this, "Y", 0, 7, 3, true};
    // Shapes the curve; 50 is linear.
    IntParam intensity{*this, "Intensity", 0, 100, 80, true};
    BoolParam contour{*this, "Contour", false};

private:
    std::array<uint8_t, 256> curve_{};
    int curveFor_ = -1;
};
