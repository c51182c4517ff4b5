// Colorize (effect 51): each pixel's brightest channel picks a colour on a ramp from black
// through the dye colour (at 128) to white.
#pragma once
#include "effects/colour/ChannelTables.h"
#include "effects/colour/ColourEffect.h"

#include <array>
#include <cstdint>
#include <limits>

class FxColorize : public ColourEffect {
public:
    FxColorize();

    EffectId effectId() const override { return 51; }
    GString displayName() const override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;
    // 0: the default dye (128, 80, 60).
    void setPreset(int n) override;

    // The ramp of a dye colour, each entry 0x00RRGGBB.
    static std::array<uint32_t, 256> ramp(uint32_t colour);

    static constexpr int32_t kDefaultColour = 0x80503C;
    // 0x00RRGGBB; the top byte plays no part.
    IntParam colour{*this, "Color", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                    kDefaultColour};

private:
    ChannelTableCache<uint32_t, std::array<uint32_t, 256>> ramp_;
};
