// Flip page (effect 37): one corner of the picture turned over like a page: the uncovered
// triangle shows a background colour, the folded part the page's back in a banded paper colour,
// and the rolled part a shaded curl.
#pragma once
#include "effects/framework/InternEffect.h"

#include <array>
#include <cstdint>

class FxFlipPage : public InternEffect {
public:
    FxFlipPage();

    EffectId effectId() const override { return 37; }
    int16_t groupCode() const override { return 14000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool isIdentity() const override { return false; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    // 0: the right bottom corner, 79 % by 68 %, turned vertically.
    void setPreset(int n) override;

    // The paper colour banded by a sheen: entry 0 is the paper colour itself.
    static std::array<uint32_t, 256> paperTable(uint32_t paperColor);

    // 0 right top, 1 right bottom, 2 left top, 3 left bottom.
    IntParam edge{*this, "Edge", 0, 3, 0};
    // Percent of the picture's width and height.
    IntParam width{*this, "Width", 1, 100, 100, true};
    IntParam height{*this, "Height", 1, 100, 100, true};
    // Colour words, blue in the low byte.
    IntParam backgroundColor{*this, "BackgroundColor", 0, 0xFFFFFF, 0xFFFFFF};
    IntParam paperColor{*this, "PaperColor", 0, 0xFFFFFF, 7109764};
    BoolParam vertical{*this, "Vertical", false};

private:
    std::array<uint32_t, 256> paper_{};
    int64_t paperFor_ = -1;
};
