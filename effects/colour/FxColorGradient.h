// Gradient map (effect 40): every pixel replaced by the entry of a 256-colour gradient that a key
// of the pixel (brightness, hue, saturation or a channel) picks.
#pragma once
#include "effects/colour/ChannelTables.h"
#include "effects/colour/ColourEffect.h"

#include <array>
#include <cstdint>
#include <limits>
#include <mutex>
#include <utility>

class FxColorGradient : public ColourEffect {
public:
    FxColorGradient();

    EffectId effectId() const override { return 40; }
    GString displayName() const override;
    void storeParams(GParamSet& set) const override;
    void loadParams(const GParamSet& set) override;
    void resetParams() override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    // 0: the gradient reversed, map and key kept.
    void setPreset(int n) override;

    // Keys of a pixel's bytes: hue 0..254 (single precision), saturation 0..255.
    static int hueKey(int r, int g, int b);
    static int saturationKey(int r, int g, int b);

    // Entries red in bits 0..7, green 8..15, blue 16..23, the swatch's transparency on top.
    std::array<uint32_t, 256> map() const;
    void setMap(const std::array<uint32_t, 256>& entries);

    enum Key { Brightness = 0, Hue = 1, Saturation = 2, Red = 3, Green = 4, Blue = 5 };
    // Any other value keys every pixel to entry 0.
    IntParam mode{*this, "Mode", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 0};
    BoolParam reverse{*this, "Reverse", false};

private:
    // The panel's gradient dialog writes the map while the preview thread reads it.
    mutable std::mutex mapLock_;
    std::array<uint32_t, 256> map_{};
    // Counts the changes of the map, so that the look-up table in pixel order is made once per
    // map and direction rather than for every row of a preview.
    uint64_t mapVersion_ = 0;
    ChannelTableCache<std::pair<uint64_t, bool>, std::array<uint32_t, 256>> lookup_;
};
