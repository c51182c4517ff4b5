// Chromatic aberration (effect 56).
#include "effects/colour/FxChromAbber.h"

#include "effects/colour/TFxChromAbberDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

#include <cmath>

namespace {

EffectParamBlock theBlock({{BlockEntryKind::Int, -100, 100, 0, 50195}});

// std::floor of a position that passed the range test of sampleChannel (between -2 and the size
// plus 1): the truncation, one less below a negative fraction. Only the sign of a zero may differ
// from std::floor's, which no sum below changes; the library call would cost more than the rest.
inline double floorOfPosition(double v)
{
    const double t = double(int(v));
    return t > v ? t - 1.0 : t;
}

// sampleChannel for one channel of a map of width w and height h: the four neighbours read
// directly where all lie inside, the same sums in the same order; near the edges sampleChannel
// itself.
inline uint32_t sampleInside(double x, double y, const PixMapARGB32& map, int w, int h, int shift)
{
    if (!(x > -2.0 && x < w + 1.0 && y > -2.0 && y < h + 1.0))
        return 255;
    const double fx0 = floorOfPosition(x), fy0 = floorOfPosition(y);
    const int xi = int(fx0), yi = int(fy0);
    if (xi < 0 || yi < 0 || xi + 1 >= w || yi + 1 >= h)
        return uint32_t(FxChromAbber::sampleChannel(x, y, map, shift));
    const double fx = x - fx0, fy = y - fy0;
    const uint32_t* above = map.row(yi) + xi;
    const uint32_t* below = map.row(yi + 1) + xi;
    const double p00 = double((above[0] >> shift) & 0xFF), p01 = double((above[1] >> shift) & 0xFF);
    const double p10 = double((below[0] >> shift) & 0xFF), p11 = double((below[1] >> shift) & 0xFF);
    const double top = p00 + (p01 - p00) * fx;
    const double bottom = p10 + (p11 - p10) * fx;
    return uint32_t(int(top + (bottom - top) * fy) & 0xFF);
}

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
    const int mapW = source.width(), mapH = source.height();
    forEffectRows(this, r, [&](int y) {
        const uint32_t* s = source.row(y);
        uint32_t* d = destination.row(y);
        const uint8_t* m = mask ? mask->row(y) : nullptr;
        const double rowSquare = (cy - y) * (cy - y);
        for (int x = r.left; x < r.right; ++x) {
            if (m && m[x] == 0) {
                d[x] = (d[x] & 0xFF000000u) | (s[x] & 0x00FFFFFFu);
                continue;
            }
            const double dist = std::sqrt((cx - x) * (cx - x) + rowSquare);
            const double ux = dist == 0 ? 1.0 : (x - cx) / dist;
            const double uy = dist == 0 ? 1.0 : (y - cy) / dist;
            const double a = dist / radius;
            auto sample = [&](double k, int shift) {
                const double along = k * a * radius;
                return sampleInside(cx + along * ux, cy + along * uy, source, mapW, mapH, shift);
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
