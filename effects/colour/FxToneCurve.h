// Tone curve (effect 39): each colour channel through its own curve, then through the master
// (grey) curve. The curves are edited in the panel as points or free-hand.
#pragma once
#include "effects/colour/ChannelTables.h"
#include "effects/colour/ColourEffect.h"
#include "ui/controls/CurveChannel.h"

#include "libs/GCL/GColor.h"

#include <array>
#include <memory>

class FxToneCurve : public ColourEffect {
public:
    FxToneCurve();
    ~FxToneCurve() override;

    EffectId effectId() const override { return 39; }
    GString displayName() const override;
    // Mode, and the four channels as records (table, point count, points) in "Data".
    void storeParams(GParamSet& set) const override;
    // Reads the records in order while each fits whole in "Data"; the part of a table read before
    // a record stops short stays, the channels after it stay as they were.
    void loadParams(const GParamSet& set) override;
    // Only the mode; the curves stay.
    void resetParams() override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    bool isIdentity() const override;

    // The master curve back to the identity; red, green and blue rise to white at the picked
    // colour's component. Asks for a preview; the panel is not refreshed.
    void setWhitePoint(const GColor& colour);

    // 0 master, 1 red, 2 green, 3 blue.
    CurveChannel& channel(int index) { return *channels_[size_t(index)]; }
    const CurveChannel& channel(int index) const { return *channels_[size_t(index)]; }

    // The editing mode of the panel (0 free-hand, 1 curve, 2 linear); no part of the result.
    IntParam mode{*this, "Mode", 0, 2, 1, true};

private:
    std::array<std::unique_ptr<CurveChannel>, 4> channels_;
    ChannelTableCache<std::array<uint8_t, 1024>> tables_;
};
