// Colour balance (effect 41): red, green and blue shifted separately in the shadows, mid tones
// and highlights, optionally keeping each pixel's brightness.
#pragma once
#include "effects/colour/ChannelTables.h"
#include "effects/colour/ColourEffect.h"

#include <array>

class FxColorBalance : public ColourEffect {
public:
    FxColorBalance();

    EffectId effectId() const override { return 41; }
    GString displayName() const override;
    void resetParams() override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    bool isIdentity() const override;

    // The output tables of the nine shifts: shifts[range][colour], range 0 shadows, 1 mid tones,
    // 2 highlights, colour 0 red, 1 green, 2 blue.
    using Shifts = std::array<std::array<int32_t, 3>, 3>;
    static ChannelTables balanceTables(const Shifts& shifts);
    // The shift of a range (0..2) and colour (0..2).
    IntParam& shift(int range, int colour);
    Shifts shifts() const;

    // Outside values pass: the tables are summed in 64 bits and held to 0..255.
    IntParam lowRed{*this, "LowRed", -100, 100, 0};
    IntParam lowGreen{*this, "LowGreen", -100, 100, 0};
    IntParam lowBlue{*this, "LowBlue", -100, 100, 0};
    IntParam medRed{*this, "MedRed", -100, 100, 0};
    IntParam medGreen{*this, "MedGreen", -100, 100, 0};
    IntParam medBlue{*this, "MedBlue", -100, 100, 0};
    IntParam highRed{*this, "HighRed", -100, 100, 0};
    IntParam highGreen{*this, "HighGreen", -100, 100, 0};
    IntParam highBlue{*this, "HighBlue", -100, 100, 0};
    // Keeps the HSV value of the source pixel.
    BoolParam keepLum{*this, "KeepLum", false};
    // The range the panel edits; no part of the result and not stored.
    int tonalRange = 0;

private:
    ChannelTableCache<Shifts> tables_;
};
