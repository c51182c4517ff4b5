// Highlight (effect 45): the selected area given a bevelled, lit edge. The distance of every
// pixel to the nearest unselected pixel (and, when asked, to the picture border) becomes a height
// through a bevel profile, is smoothed and lit with the emboss light; the light colour scaled by
// the shade is added to the picture.
#pragma once
#include "effects/framework/InternEffect.h"
#include "effects/stylize/LightModel.h"

#include <cstdint>
#include <vector>

struct BevelPreset;

class FxHighlight : public InternEffect {
public:
    FxHighlight();

    EffectId effectId() const override { return 45; }
    int16_t groupCode() const override { return 14000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    EffectFlagPair flagPair() const override { return {0, 0}; }
    bool isIdentity() const override { return false; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;

    // The settings into and out of a bevel preset record; values from a record are held in range.
    void putBevel(BevelPreset& preset) const;
    void takeBevel(const BevelPreset& preset);

    IntParam direction{*this, "Direction", 0, 35999, 0};
    // The distance at which the profile reaches its inner end; 0 would divide by zero.
    IntParam bevelW{*this, "BevelW", 1, 32, 10, true};
    IntParam depth{*this, "Depth", 1, 100, 75, true};
    IntParam envLight{*this, "EnvLight", 1, 100, 50, true};
    IntParam smooth{*this, "Smooth", 0, 100, 100, true};
    IntParam glanz{*this, "Glanz", 0, 300, 100, true};
    IntParam inclination{*this, "Inclination", 0, 90, 0, true};
    IntParam metal{*this, "Metal", 0, 255, 0, true};
    IntParam color{*this, "Color", 0, 0xFFFFFF, 0xFFFFFF, true};
    // One of the seven bevel profiles.
    IntParam bevelNr{*this, "BevelNr", 0, 6, 0, true};
    // The picture border counts as an edge of the area.
    BoolParam edge{*this, "Edge", true};
    // The settings are the user's own, not taken from a protected preset.
    BoolParam userDefined{*this, "Userdefined", true};

private:
    // Its shine table is made again only when shine or metal change.
    stylize::LightModel light_;
    // The smoothed distance field of the last apply, kept for the next row of a frame rendered
    // one row per call: what it was made for, its first row, and the row that may reuse it.
    struct RowField {
        std::vector<uint8_t> cells;
        std::vector<intptr_t> key;
        int top = 0;
        int nextRow = -1;
    } rowField_;
};
