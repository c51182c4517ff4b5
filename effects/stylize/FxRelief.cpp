// Relief (effect 31).
#include "effects/stylize/FxRelief.h"

#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"
#include "effects/stylize/TFxReliefDlg.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Int, 1, 20, 2, 50078},
    {BlockEntryKind::Int, 0, 359, 0, 49958},
    {BlockEntryKind::Int, 0, 2, 0, 49767},
});

} // namespace

FxRelief::FxRelief()
{
    panel_ = new TFxReliefDlg(nullptr, this);
    initDefaults();
}

GString FxRelief::displayName() const
{
    return LoadRStrG(49950);
}

void FxRelief::setPreset(int n)
{
    if (n == 0)
        resetParams();
}

bool FxRelief::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                     const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const int W = source.width(), H = source.height();
    // The line is sampled in 16.16 steps of the single-precision angle.
    const float a = float(int(direction)) * float(std::numbers::pi) / 180.0f;
    const int64_t cs = int64_t(std::trunc(double(std::cos(a)) * 65536));
    const int64_t sn = int64_t(std::trunc(double(std::sin(a)) * 65536));
    const int dist = std::clamp(int(distance), 0, 20);
    const int md = mode;
    // The offsets of the samples, the same for every pixel.
    std::vector<int> dx, dy;
    for (int i = -dist; i < dist; ++i) {
        dx.push_back(int((cs * i) >> 16));
        dy.push_back(int((sn * i) >> 16));
    }

    const int samples = int(dx.size());
    int minDx = 0, maxDx = 0;
    for (int v : dx) {
        minDx = std::min(minDx, v);
        maxDx = std::max(maxDx, v);
    }
    // Columns whose samples all lie inside the picture need no clamping.
    const int innerFirst = std::min(std::max(r.left, -minDx), r.right);
    const int innerLast = std::max(innerFirst, std::min(r.right, W - maxDx));

    const int w = r.right - r.left;
    // B, G and R of a pixel in 16-bit lanes, so that one add sums all three. The samples behind
    // the pixel enter as 255 minus each byte, so one sum holds ahead - behind + 255 x dist in
    // every lane: at most 2 x 20 x 255, below 65536.
    auto spread = [](uint32_t q) {
        return uint64_t(q & 0xFFu) | uint64_t(q & 0xFF00u) << 8 | uint64_t(q & 0xFF0000u) << 16;
    };
    const int bias = 255 * dist;

    forEffectBands(this, r, [&](int firstRow, int lastRow) {
        std::vector<uint64_t> sums(static_cast<size_t>(w));
        for (int y = firstRow; y < lastRow; ++y) {
            const uint32_t* s = source.row(y);
            uint32_t* d = destination.row(y);
            const uint8_t* m = mask ? mask->row(y) : nullptr;
            // Summed per sample along the row: each sample reads one run of its clamped source row.
            std::fill(sums.begin(), sums.end(), 0);
            uint64_t* acc = sums.data();
            for (int k = 0; k < samples; ++k) {
                const uint32_t* row = source.row(std::clamp(y + dy[size_t(k)], 0, H - 1));
                const int off = dx[size_t(k)];
                const uint32_t flip = k < dist ? 0xFFFFFFu : 0u;
                for (int x = r.left; x < innerFirst; ++x)
                    acc[x - r.left] += spread(row[std::clamp(x + off, 0, W - 1)] ^ flip);
                for (int x = innerFirst; x < innerLast; ++x)
                    acc[x - r.left] += spread(row[x + off] ^ flip);
                for (int x = innerLast; x < r.right; ++x)
                    acc[x - r.left] += spread(row[std::clamp(x + off, 0, W - 1)] ^ flip);
            }
            for (int x = r.left; x < r.right; ++x) {
                const uint32_t p = s[x];
                if (m && m[x] == 0) {
                    d[x] = (d[x] & 0xFF000000u) | (p & 0x00FFFFFFu);
                    continue;
                }
                const uint64_t sum = acc[x - r.left];
                int sB = int(sum & 0xFFFF) - bias;
                int sG = int((sum >> 16) & 0xFFFF) - bias;
                int sR = int((sum >> 32) & 0xFFFF) - bias;
                if (md == 0) {
                    sB = sG = sR = (sR + sG + sB) / 3 + 128;
                } else if (md == 1) {
                    sB += 128;
                    sG += 128;
                    sR += 128;
                } else if (md == 2) {
                    sB += int(p & 255);
                    sG += int((p >> 8) & 255);
                    sR += int((p >> 16) & 255);
                }
                d[x] = (d[x] & 0xFF000000u) | uint32_t(std::clamp(sR, 0, 255)) << 16 |
                       uint32_t(std::clamp(sG, 0, 255)) << 8 | uint32_t(std::clamp(sB, 0, 255));
            }
        }
    });
    return true;
}

uint8_t* FxRelief::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxRelief::takeParamBlock()
{
    distance.setFromOutside(theBlock.value(0));
    direction.setFromOutside(theBlock.value(1));
    mode.setFromOutside(theBlock.value(2));
}
