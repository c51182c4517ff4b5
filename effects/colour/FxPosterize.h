// Posterize (effect 11): every colour channel reduced to a few levels through one table.
#pragma once
#include "effects/colour/ChannelTables.h"
#include "effects/colour/ColourEffect.h"

#include <array>

class FxPosterize : public ColourEffect {
public:
    FxPosterize();

    EffectId effectId() const override { return 11; }
    GString displayName() const override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    uint8_t* paramBlock() override;
    void takeParamBlock() override;
    bool isIdentity() const override { return levels == 256; }
    // 0: three levels.
    void setPreset(int n) override;

    // The table of a number of levels (2..256).
    static std::array<uint8_t, 256> levelTable(int levels);

    // Held in 2..256 from outside: 1 level divides by zero, more than 256 too.
    IntParam levels{*this, "Levels", 2, 256, 3, true};

private:
    ChannelTableCache<int> tables_;
};
