// Red/Green/Blue (effect 7): a signed offset added to each colour channel, held to 0..255.
#pragma once
#include "effects/colour/ChannelTables.h"
#include "effects/colour/ColourEffect.h"

#include <array>

class FxRGB : public ColourEffect {
public:
    FxRGB();

    EffectId effectId() const override { return 7; }
    GString displayName() const override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;
    bool isIdentity() const override;
    // 0: red 77, green 10, blue -148.
    void setPreset(int n) override;

    // byte + offset held to 0..255 for every byte (any int offset).
    static std::array<uint8_t, 256> offsetTable(int offset);

    // Outside values are kept as they come: every result is held to 0..255 anyway.
    IntParam red{*this, "Red", -255, 255, 0};
    IntParam green{*this, "Green", -255, 255, 0};
    IntParam blue{*this, "Blue", -255, 255, 0};

private:
    ChannelTableCache<std::array<int, 3>> tables_;
};
