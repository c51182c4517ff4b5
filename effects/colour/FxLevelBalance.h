// Level balance (effect 42): each colour channel through an input range, a gamma and an output
// range, then through the master (grey) setting of the same kind. Arrays are indexed 0 red,
// 1 green, 2 blue, 3 master.
#pragma once
#include "effects/colour/ChannelTables.h"
#include "effects/colour/ColourEffect.h"

#include "libs/GCL/GColor.h"

#include <array>
#include <memory>
#include <mutex>

class FxLevelBalance : public ColourEffect {
public:
    FxLevelBalance();

    EffectId effectId() const override { return 42; }
    GString displayName() const override;
    void storeParams(GParamSet& set) const override;
    void loadParams(const GParamSet& set) override;
    void resetParams() override;
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
    bool isIdentity() const override;

    // The picked colour becomes the input white point of red, green and blue; their black points
    // and output ranges go back to full, the master and the gammas stay. Asks for a preview.
    void setWhitePoint(const GColor& colour);

    // The array index of the panel's channel choice: 0 grey gives 3, 1 red 0, 2 green 1, else 2.
    static int channelParamIndex(int mode);
    // The table of one setting into table; a gamma of 0 leaves table as it was. Out-of-range
    // levels are held in range here only, so a stored set keeps what it was given.
    static void buildLevelTable(std::array<uint8_t, 256>& table, int inLow, int inHigh, int outLow, int outHigh,
                                double gamma);

    std::array<int32_t, 4> inLow{};
    std::array<int32_t, 4> inHigh{};
    std::array<int32_t, 4> outLow{};
    std::array<int32_t, 4> outHigh{};
    std::array<double, 4> gamma{};
    // The channel the panel shows; no part of the result.
    int32_t mode = 0;

private:
    // The red, green, blue and master tables; they start as the identity, so that a gamma of 0
    // before any build leaves a defined table.
    std::array<std::array<uint8_t, 256>, 4> tables_;
    // The parameters the composed tables were last built from.
    struct LevelKey {
        std::array<int32_t, 4> inLow, inHigh, outLow, outHigh;
        std::array<double, 4> gamma;
        bool operator==(const LevelKey&) const = default;
    };
    LevelKey builtFor_{};
    std::shared_ptr<const ChannelTables> composed_;
    std::mutex tablesLock_;
};
