// Gamma correction (effect 9): one gamma per colour channel, each channel through its own table.
#pragma once
#include "effects/colour/ChannelTables.h"
#include "effects/colour/ColourEffect.h"

#include <array>
#include <limits>

class FxGamma : public ColourEffect {
public:
    FxGamma();

    EffectId effectId() const override { return 9; }
    GString displayName() const override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;
    bool isIdentity() const override;
    // 0: all three gammas 2.8, channels bound.
    void setPreset(int n) override;

    // Gammas from outside are raised to 0.25 (a gamma of 0 divides by zero); there is no upper
    // limit.
    FloatParam red{*this, "Red", 0.25f, std::numeric_limits<float>::max(), 1.0f, true};
    FloatParam green{*this, "Green", 0.25f, std::numeric_limits<float>::max(), 1.0f, true};
    FloatParam blue{*this, "Blue", 0.25f, std::numeric_limits<float>::max(), 1.0f, true};
    // The panel moves the three channels together.
    BoolParam bind{*this, "Bind", true};

private:
    ChannelTableCache<std::array<float, 3>> tables_;
};
