// Chromatic aberration (effect 56).
#include "effects/colour/FxChromAbber.h"

#include "effects/colour/TFxChromAbberDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

#include <cmath>

namespace {

EffectParamBlock theBlock({{BlockEntryKind::Int, -100, 100, 0, 50195}});

} // namespace

FxChromAbber::FxChromAbber()
{
    panel_ = new TFxChromAbberDlg(nullptr, this);
    initDefaults();
}

GString FxChromAbber::displayName() const
{
    return LoadRStrG(49350);
}

int FxChromAbber::sampleChannel(double x, double y, const PixMapARGB32& map, int shift)
{
    const int w = map.width(), h = map.height();
    // Beyond one pixel outside every neighbour is white (NaN lands here too).
    if (!(x > -2.0 && x < w + 1.0 && y > -2.0 && y < h + 1.0))
        return 255;
    const double fx0 = std::floor(x), fy0 = std::floor(y);
    const int xi = int(fx0), yi = int(fy0);
    const double fx = x - fx0, fy = y - fy0;
    auto at = [&](int px, int py) -> double {
        if (px < 0 || py < 0 || px >= w || py >= h)
            return 255.0;
        return double((map.row(py)[px] >> shift) & 0xFF);
    };
    const double p00 = at(xi, yi), p01 = at(xi + 1, yi), p10 = at(xi, yi + 1), p11 = at(xi + 1, yi + 1);
    const double top = p00 + (p01 - p00) * fx;
    const double bottom = p10 + (p11 - p10) * fx;
    return int(std::trunc(top + (bottom - top) * fy)) & 0xFF;
}

bool FxChromAbber::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                         const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const double c = int32_t(value) * 0.0001;
    const double kR = c >= 0 ? 1.0 : 1.0 + 2.0 * c;
    const double kG = c >= 0 ? 1.0 - c : 1.0 + c;
    const double kB = c >= 0 ? 1.0 - 2.0 * c : 1.0;
    // The centre and radius of the whole map, so that a part gives the pixels of a full run.
    const double w = destination.width(), h = destination.height();
    const double cx = w * 0.5, cy = h * 0.5;
    const double radius = 0.5 * std::min(w, h);
    forEffectRows(this, r, [&](int y) {
        const uint32_t* s = source.row(y);
        uint32_t* d = destination.row(y);
        const uint8_t* m = mask ? mask->row(y) : nullptr;
        for (int x = r.left; x < r.right; ++x) {
            if (m && m[x] == 0) {
                d[x] = (d[x] & 0xFF000000u) | (s[x] & 0x00FFFFFFu);
                continue;
            }
            const double dist = std::sqrt((cx - x) * (cx - x) + (cy - y) * (cy - y));
            const double ux = dist == 0 ? 1.0 : (x - cx) / dist;
            const double uy = dist == 0 ? 1.0 : (y - cy) / dist;
            const double a = dist / radius;
            auto sample = [&](double k, int shift) {
                const double along = k * a * radius;
                return uint32_t(sampleChannel(cx + along * ux, cy + along * uy, source, shift));
            };
            d[x] = (d[x] & 0xFF000000u) | sample(kR, 16) << 16 | sample(kG, 8) << 8 | sample(kB, 0);
        }
    });
    return true;
}

uint8_t* FxChromAbber::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxChromAbber::takeParamBlock()
{
    value.setFromOutside(theBlock.value(0));
}

void FxChromAbber::setPreset(int n)
{
    if (n == 0)
        value = -100;
}
