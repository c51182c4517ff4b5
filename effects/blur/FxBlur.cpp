// Soft focus (effect 15).
#include "effects/blur/FxBlur.h"

#include "effects/blur/TFxBlurDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <vector>

namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Int, 0, 63, 2, 49582},
    {BlockEntryKind::Int, 0, 63, 2, 50144},
});

} // namespace

FxBlur::FxBlur()
{
    panel_ = new TFxBlurDlg(nullptr, this);
    initDefaults();
}

GString FxBlur::displayName() const
{
    return LoadRStrG(50176);
}

void FxBlur::setPreset(int n)
{
    if (n == 0) {
        x = 3;
        y = 3;
    }
}

bool FxBlur::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                   const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const int rows = r.bottom - r.top, cols = r.right - r.left;
    if (rows <= 0 || cols <= 0)
        return true;
    const int bx = std::clamp(int(x), 0, 63), by = std::clamp(int(y), 0, 63);
    const int w = source.width(), h = source.height();
    const int left = r.left, right = r.right;
    // Columns the boxes of a row read: from the first box's left edge to the map's last column.
    const int c0 = std::max(left - bx, 0), c1 = std::min(right - 1 + bx, w - 1);

    auto row = [&](int yy) {
        const int y0 = std::max(yy - by, 0), y1 = std::min(yy + by, h - 1);
        const int32_t height = y1 - y0 + 1;
        // Column sums of rows y0 .. y1, per thread so that bands keep their own.
        thread_local std::vector<int32_t> colSums;
        colSums.assign(size_t(c1 - c0 + 1) * 3, 0);
        for (int ry = y0; ry <= y1; ++ry) {
            const uint32_t* s = source.row(ry);
            for (int c = c0; c <= c1; ++c) {
                const uint32_t p = s[c];
                int32_t* sum = &colSums[size_t(c - c0) * 3];
                sum[0] += int32_t(p & 0xFF);
                sum[1] += int32_t((p >> 8) & 0xFF);
                sum[2] += int32_t((p >> 16) & 0xFF);
            }
        }
        int32_t sb = 0, sg = 0, sr = 0, n = 0;
        auto add = [&](int c, int sign) {
            const int32_t* sum = &colSums[size_t(c - c0) * 3];
            sb += sign * sum[0];
            sg += sign * sum[1];
            sr += sign * sum[2];
            n += sign * height;
        };
        const uint32_t* s = source.row(yy);
        uint32_t* d = destination.row(yy);
        const uint8_t* m = mask ? mask->row(yy) : nullptr;
        for (int xx = left; xx < right; ++xx) {
            if (xx - bx > 0 && xx != left)
                add(xx - bx - 1, -1);
            // The entering column stops at the map's last one, which so counts again at every
            // step past the border, as if that column were repeated.
            const int xe = std::min(xx + bx, w - 1);
            if (xx == left) {
                for (int c = std::max(xx - bx, 0); c <= xe; ++c)
                    add(c, 1);
            } else {
                add(xe, 1);
            }
            const uint32_t colour = m && m[xx] == 0 ? s[xx] & 0x00FFFFFFu
                                                    : uint32_t(sb / n) | uint32_t(sg / n) << 8 | uint32_t(sr / n) << 16;
            d[xx] = (d[xx] & 0xFF000000u) | colour;
        }
    };
    // Taller boxes cost more per pixel, so progress starts on smaller areas.
    const int64_t pixels = int64_t(rows) * cols;
    const bool reports = kProgressPixels / ((by + 1) / 5 + 1) < pixels;
    forEffectRows(this, r, pixels, {reports, rows - 1}, row);
    return true;
}

uint8_t* FxBlur::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxBlur::takeParamBlock()
{
    x.setFromOutside(theBlock.value(0));
    y.setFromOutside(theBlock.value(1));
}
