// Brightness/Contrast (effect 6).
#include "effects/colour/FxBrightContrast.h"

#include "effects/colour/TFxBrightContrastDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cmath>

namespace {

// The entries run contrast, brightness, gamma; gamma is held in hundredths, so the default 100
// means 1.0.
EffectParamBlock theBlock({
    {BlockEntryKind::Int, -127, 128, 0, 49648},
    {BlockEntryKind::Int, -255, 255, 0, 49556},
    {BlockEntryKind::Int, 0, 250, 100, 49524},
});

// table[s..e] rises linearly from a to b in 16.16 fixed point.
void ramp(std::array<int32_t, 256>& table, int s, int e, int a, int b)
{
    // An empty span would divide by zero in the step; its single entry keeps the value it had.
    if (s == e)
        return;
    // The +1 lets truncation still reach b: from 0 to 255 over 0..255 the step is 65793, and entry
    // 255 is 255*65793 >> 16 = 255; it can overshoot by one, as 256 at entry 128 for contrast 127.
    const int32_t step = ((b - a + 1) * 65536) / (e - s);
    int32_t d = a * 65536;
    for (int k = s; k <= e; ++k) {
        table[size_t(k)] = d >> 16;
        d += step;
    }
}

} // namespace

FxBrightContrast::FxBrightContrast()
{
    panel_ = new TFxBrightContrastDlg(nullptr, this);
    initDefaults();
}

GString FxBrightContrast::displayName() const
{
    return LoadRStrG(49558);
}

std::array<int32_t, 256> FxBrightContrast::contrastTable(int c, int brightness)
{
    std::array<int32_t, 256> table{};
    if (c < 0) {
        // Negative contrast squeezes the output toward the middle: -128 ramps from 128 to 128, a
        // flat grey.
        ramp(table, 0, 255, -c, c + 256);
    } else {
        // Capped at 127 so that the ramp keeps two entries (127 and 128) and never gets s == e.
        const int n = std::min(c, 127);
        std::fill(table.begin(), table.begin() + n, 0);
        ramp(table, n, 255 - n, 0, 255);
        std::fill(table.begin() + (256 - n), table.end(), 255);
    }
    // The clamp also removes the ramp's overshoot, so every entry is a valid index into the gamma
    // table in lut().
    for (int32_t& v : table)
        v = std::clamp(v + brightness, 0, 255);
    return table;
}

std::array<int32_t, 256> FxBrightContrast::gammaTable(float g)
{
    std::array<int32_t, 256> table{};
    const double exponent = 1.0 / double(g);
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = int32_t(std::pow(double(i) / 255.0, exponent) * 255.0);
    return table;
}

const std::array<uint8_t, 256>& FxBrightContrast::lut()
{
    std::lock_guard<std::mutex> hold(lutLock_);
    // The parameters are read once into locals, so the key stored below matches the values the
    // table was made from.
    const int b = brightness, c = contrast;
    const float g = gamma;
    if (!lut_.valid || lut_.brightness != b || lut_.contrast != c || lut_.gamma != g) {
        const std::array<int32_t, 256> table = contrastTable(c, b);
        const std::array<int32_t, 256> gammaT = gammaTable(g);
        for (size_t k = 0; k < 256; ++k)
            lut_.bytes[k] = uint8_t(gammaT[size_t(table[k])]);
        lut_.brightness = b;
        lut_.contrast = c;
        lut_.gamma = g;
        lut_.valid = true;
    }
    return lut_.bytes;
}

bool FxBrightContrast::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                             const PixChannel* mask)
{
    const std::array<uint8_t, 256> t = lut();
    return applyPointTables(this, rect, destination, source, mask, t.data(), t.data(), t.data());
}

uint8_t* FxBrightContrast::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxBrightContrast::takeParamBlock()
{
    contrast.setFromOutside(theBlock.value(0));
    brightness.setFromOutside(theBlock.value(1));
    gamma.setFromOutside(theBlock.value(2) * 0.01);
}

bool FxBrightContrast::isIdentity() const
{
    return brightness == 0 && contrast == 0 && gamma == 1.0f;
}

// Any other preset number leaves the parameters as they are.
void FxBrightContrast::setPreset(int n)
{
    if (n == 0) {
        brightness = 7;
        contrast = 12;
        gamma = 1.83f;
    } else if (n == 1) {
        brightness = 0;
        contrast = 0;
        gamma = 1.5f;
    }
}
