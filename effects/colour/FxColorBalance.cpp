// Colour balance (effect 41).
#include "effects/colour/FxColorBalance.h"

#include "effects/colour/TFxColorBalanceDlg.h"
#include "model/pixels/ColorConversion.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cstdlib>

namespace {

// How much level i belongs to the shadows, the mid tones and the highlights.
struct Weights {
    // Row 0 weighs the shadows, row 1 the mid tones, row 2 the highlights; at every level the
    // three weights add up to 255, e.g. level 64 gives 127, 128 and 0, and level 200 gives 0, 110
    // and 145.
    std::array<std::array<int32_t, 256>, 3> w{};
    Weights()
    {
        for (int i = 0; i < 256; ++i) {
            w[0][size_t(i)] = std::clamp(255 - 2 * i, 0, 255);
            w[1][size_t(i)] = 255 - std::abs(255 - 2 * i);
            w[2][size_t(i)] = std::clamp(2 * i - 255, 0, 255);
        }
    }
};

const Weights& weights()
{
    // Built once, on the first call, and then shared by every table build.
    static const Weights made;
    return made;
}

} // namespace

FxColorBalance::FxColorBalance()
{
    panel_ = new TFxColorBalanceDlg(nullptr, this);
    initDefaults();
}

GString FxColorBalance::displayName() const
{
    return LoadRStrG(49475);
}

void FxColorBalance::resetParams()
{
    InternEffect::resetParams();
    tonalRange = 0;
}

IntParam& FxColorBalance::shift(int range, int colour)
{
    IntParam* all[3][3] = {{&lowRed, &lowGreen, &lowBlue}, {&medRed, &medGreen, &medBlue}, {&highRed, &highGreen, &highBlue}};
    // A range or colour outside 0..2 is held to the nearest valid index, so shift(5, -1) gives
    // highRed.
    return *all[std::clamp(range, 0, 2)][std::clamp(colour, 0, 2)];
}

FxColorBalance::Shifts FxColorBalance::shifts() const
{
    return {{{lowRed, lowGreen, lowBlue}, {medRed, medGreen, medBlue}, {highRed, highGreen, highBlue}}};
}

ChannelTables FxColorBalance::balanceTables(const Shifts& s)
{
    const Weights& wt = weights();
    ChannelTables t;
    std::array<uint8_t, 256>* out[3] = {&t.red, &t.green, &t.blue};
    for (size_t c = 0; c < 3; ++c) {
        for (size_t i = 0; i < 256; ++i) {
            // Truncated toward zero, as the integer division of a negative sum is.
            const int64_t sum = int64_t(s[0][c]) * wt.w[0][i] + int64_t(s[1][c]) * wt.w[1][i] + int64_t(s[2][c]) * wt.w[2][i];
            (*out[c])[i] = uint8_t(std::clamp<int64_t>(int64_t(i) + sum / 255, 0, 255));
        }
    }
    return t;
}

bool FxColorBalance::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                           const PixChannel* mask)
{
    const Shifts s = shifts();
    // The nine shifts are the key, and balanceTables makes the tables only through the factory
    // passed here.
    const auto held = tables_.get(s, [&s] { return balanceTables(s); });
    const ChannelTables& t = *held;
    if (!keepLum)
        return applyChannelTables(this, rect, destination, source, mask, t);
    return applyPointOp(this, rect, destination, source, mask, [&t](uint32_t in) {
        const uint32_t R = (in >> 16) & 0xFF, G = (in >> 8) & 0xFF, B = in & 0xFF;
        float h = 0, sat = 0, v = 0, srcH = 0, srcS = 0, srcV = 0;
        // The source's own value is kept, and hue and saturation come from the balanced colour, so
        // the shift tints the pixel without brightening or darkening it.
        rgbToHsv(float(R) / 255.0f, float(G) / 255.0f, float(B) / 255.0f, srcH, srcS, srcV);
        rgbToHsv(float(t.red[R]) / 255.0f, float(t.green[G]) / 255.0f, float(t.blue[B]) / 255.0f, h, sat, v);
        float r = 0, g = 0, b = 0;
        hsvToRgb(h, sat, srcV, r, g, b);
        // packRgb's word has red in the low byte.
        const uint32_t word = packRgb(r, g, b);
        // Red and blue change places to give 0x00RRGGBB, and the top byte comes out 0.
        return (word & 0xFF) << 16 | (word & 0xFF00) | ((word >> 16) & 0xFF);
    });
}

bool FxColorBalance::isIdentity() const
{
    for (const auto& range : shifts())
        for (int32_t v : range)
            if (v != 0)
                return false;
    // With keepLum set, even zero shifts still send each pixel through the HSV round trip, so the
    // effect is not reported as identity.
    return !keepLum;
}
