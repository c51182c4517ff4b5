// Text layout and rendering of text objects.
#include "model/text/TextRender.h"

#include "model/text/AttribTag.h"
#include "model/text/BevelProfiles.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/text/TextTag.h"

#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace TextRender {

namespace {

const double kPi = 3.14159265358979323846;
// The edge blur of the text dialog goes up to 100 pixels; imported captions may lie farther
// than the dialog's 100 pixels from their shadow, but never thousands of pixels.
const int kMaxShadowBlur = 100;
const int kMaxShadowDistance = 4096;

} // namespace

void layoutTags(TextTag* head, int alignment, LineVector& lines, int& maxWidth, int& textHeight)
{
    lines.clear();
    maxWidth = 0;
    textHeight = 0;
    int line = 0, lineWidth = 0, lineHeight = 0;
    for (TextTag* t = head; t; t = t->next) {
        t->line = line;
        lineWidth += t->width;
        lineHeight = std::max(lineHeight, t->height);
        if (t->isLineEnd()) {
            lines.push_back(Line{lineWidth, lineHeight});
            maxWidth = std::max(maxWidth, lineWidth);
            textHeight += lineHeight;
            ++line;
            lineWidth = lineHeight = 0;
        }
    }
    int x = 0, y = 0;
    for (TextTag* t = head; t; t = t->next) {
        // A run that does not end with a line end has no line of its own; it stands on the last.
        const Line l = t->line < int(lines.size()) ? lines[t->line] : Line{maxWidth, t->height};
        const int offset = alignment == 2 ? (maxWidth - l.width) / 2 : alignment == 3 ? maxWidth - l.width : 0;
        t->x = x + offset;
        t->y = y + l.height - t->height;
        x += t->width;
        if (t->isLineEnd()) {
            x = 0;
            y += l.height;
        }
    }
}

ShadowGeometry shadowGeometry(const TextEffectSettings& s, int maxWidth, int textHeight)
{
    ShadowGeometry g;
    if (s.shadowOn) {
        // Stored settings are outside input: the blur keeps to the dialog's range and the
        // distance to one that no layer size can overflow with.
        const int distance = std::clamp(s.shadowDistance, 0, kMaxShadowDistance);
        const double a = s.shadowDirection * kPi / 180.0;
        g.dx = int(std::trunc(std::sin(a) * distance));
        g.dy = -int(std::trunc(std::cos(a) * distance));
        g.margin = std::clamp(s.shadowBlur, 0, kMaxShadowBlur) * 3 / 4;
    }
    g.layerSize = GSize(maxWidth + std::abs(g.dx) + 2 * g.margin, textHeight + std::abs(g.dy) + 2 * g.margin);
    g.textOffsetX = g.dx < 1 ? -g.dx : 0;
    g.textOffsetY = g.dy < 1 ? -g.dy : 0;
    return g;
}

void applyAttributesToFont(const AttribTag& set, TFont& font)
{
    font.Name = set.strings.valueOr(kTextAttribFace, GString()).c_str();
    font.Size = set.ints.valueOr(kTextAttribSize, 0);
    font.Style = 0;
    if (set.ints.valueOr(kTextAttribBold, 0))
        font.Style |= fsBold;
    if (set.ints.valueOr(kTextAttribItalic, 0))
        font.Style |= fsItalic;
    if (set.ints.valueOr(kTextAttribUnderline, 0))
        font.Style |= fsUnderline;
    if (set.ints.valueOr(kTextAttribStrikeout, 0))
        font.Style |= fsStrikeOut;
}

void drawGlyphMask(TextTag* head, int maxWidth, int textHeight, TBitmap& bitmap, TFont& font, PixChannel& mask)
{
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(maxWidth, textHeight);
    if (maxWidth <= 0 || textHeight <= 0)
        return;
    TCanvas* c = bitmap.Canvas();
    c->Brush->Style = bsSolid;
    c->Brush->Color = clWhite;
    c->FillRect(TRect(0, 0, maxWidth, textHeight));
    // Glyphs that overhang their cell must not be cut by the next cell's background.
    c->Brush->Style = bsClear;
    AttribTag running;
    for (TextTag* t = head; t; t = t->next) {
        if (t->attributes) {
            running.overwrite(*t->attributes);
            applyAttributesToFont(running, font);
        }
        if (t->isLineEnd())
            continue;
        c->Font->Assign(font);
        c->Font->Color = clBlack;
        c->TextOut(t->x, t->y, t->utf8());
    }
    const int rows = std::min(textHeight, mask.height());
    const int cols = std::min(maxWidth, mask.width());
    for (int y = 0; y < rows; ++y) {
        const auto* src = static_cast<const std::uint8_t*>(bitmap.ScanLine(y));
        std::uint8_t* dst = mask.row(y);
        for (int x = 0; x < cols; ++x)
            dst[x] = std::uint8_t(255 - src[4 * x]);
    }
}

void renderShadow(PixMapARGB32& map, const PixChannel& mask, int offsetX, int offsetY, const TextEffectSettings& s)
{
    map.fill(std::uint32_t(s.shadowColour & 0xFFFFFF));
    // The alpha is built and feathered as a plane of its own (the same filter as on the map's
    // alpha lane, on packed bytes), then scaled into the lane.
    PixChannel alpha(map.size());
    alpha.fill(0);
    alpha.copyRect(mask, mask.bounds(), GPoint(offsetX, offsetY));
    const int blur = std::clamp(s.shadowBlur, 0, kMaxShadowBlur);
    if (blur > 0)
        (void)alpha.feather(blur, false);
    const int transparency = std::clamp(s.shadowTransparency, 0, 100);
    const std::uint32_t factor = std::uint32_t((100 - transparency) * 256 / 100);
    for (int y = 0; y < map.height(); ++y) {
        const std::uint8_t* a = alpha.row(y);
        auto* p = reinterpret_cast<std::uint8_t*>(map.row(y));
        for (int x = 0; x < map.width(); ++x)
            p[4 * x + 3] = std::uint8_t((factor * a[x]) >> 8);
    }
}

void renderFlat(PixMapARGB32& map, const PixChannel& mask, int tx, int ty, std::uint32_t colour)
{
    const int tb = colour & 0xFF, tg = (colour >> 8) & 0xFF, tr = (colour >> 16) & 0xFF;
    const int x0 = std::max(0, tx), y0 = std::max(0, ty);
    const int x1 = std::min(map.width(), tx + mask.width()), y1 = std::min(map.height(), ty + mask.height());
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* m = mask.row(y - ty);
        auto* px = reinterpret_cast<std::uint8_t*>(map.row(y));
        for (int x = x0; x < x1; ++x) {
            const int mv = m[x - tx];
            if (mv == 0)
                continue;
            std::uint8_t* p = px + 4 * x;
            const int a = p[3];
            const int text[3] = {tb, tg, tr};
            for (int i = 0; i < 3; ++i) {
                int c = (a * p[i] + (255 - a) * text[i]) / 255;
                c = (mv * text[i] + (255 - mv) * c) / 255;
                p[i] = std::uint8_t(c);
            }
            p[3] = std::uint8_t(mv + a * (255 - mv) / 255);
        }
    }
}

void renderBevel(PixMapARGB32& map, const PixChannel& mask, int tx, int ty, std::uint32_t colour,
                 const TextEffectSettings& s)
{
    const int W = map.width(), H = map.height();
    const int MW = mask.width(), MH = mask.height();
    if (W <= 0 || H <= 0 || MW <= 0 || MH <= 0)
        return;
    // Stored settings are outside input: a width of 0 would divide by zero and a form beyond the
    // table would read past it.
    const int w = std::clamp(s.bevelWidth, 1, 32);
    const int* profile = PM::kProfiles[std::clamp(s.edgeForm, 0, 6)];

    int heights[256];
    for (int d = 0; d < 256; ++d) {
        const double f = d * 0.125;
        const int i0 = int(f);
        const int i1 = std::min(i0 + 1, 31);
        heights[d] = int(std::trunc(profile[i0] * (1 - (f - i0)) + (f - i0) * profile[i1]));
    }
    const double k = (141 - s.depth) * 0.005;
    const double n = s.incidence * 255 / 90.0;
    const double g = (s.shine + 10) * 0.01;
    const int q = s.reflection / 128 + 1;
    const double light = s.lightDirection * kPi / 180.0;
    const double lx = std::sin(light) * k * (255 - n);
    const double ly = -std::cos(light) * k * (255 - n);
    int shine[256];
    for (int j = 0; j < 256; ++j)
        shine[j] = int(std::trunc(std::pow((std::sin(j * kPi / 255 * q - kPi / 2) + 1) * 0.5, 1 / g) * 255));

    // The distance grid covers the layer points from -2 to size + 2 in both directions.
    const int GW = W + 5, GH = H + 5;
    std::vector<std::uint8_t> grid;
    try {
        grid.assign(std::size_t(GW) * GH, 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    const std::uint8_t* maskBase = mask.row(0);   // rows lie MW bytes apart
    auto maskAt = [&](int x, int y) { return maskBase[std::size_t(y) * MW + x]; };

    // Vertical distance from a text point to the background, searched at most w rows up and down.
    // A search that leaves the mask counts the outside as background: upward at |py + 1| above
    // row 0 and |py - MH - 1| below the last row, downward at |py| above row 0 and |py - MH - 1|
    // below the last row; none within w rows gives 255. Rows inside the mask take both searches
    // from running nearest-background rows; rows outside it search directly.
    auto searchUp = [&](int c, int py) {
        for (int d = 1; d <= w; ++d) {
            const int i = py - d;
            if (i < 0)
                return std::abs(py + 1);
            if (i >= MH)
                return std::abs(py - MH - 1);
            if (maskAt(c, i) == 0)
                return d;
        }
        return 255;
    };
    auto searchDown = [&](int c, int py) {
        for (int d = 1; d <= w; ++d) {
            const int i = py + d;
            if (i < 0)
                return std::abs(py);
            if (i >= MH)
                return std::abs(py - MH - 1);
            if (maskAt(c, i) == 0)
                return d;
        }
        return 255;
    };
    std::vector<std::uint8_t> downInside;
    std::vector<int> lastZeroAbove;
    try {
        downInside.assign(std::size_t(MW) * MH, 255);
        lastZeroAbove.assign(std::size_t(MW), -1);
    } catch (const std::bad_alloc&) {
        return;
    }
    {
        // Row by row from the bottom, keeping the nearest background row below each column.
        std::vector<int> nextZero(static_cast<std::size_t>(MW), -1);
        for (int py = MH - 1; py >= 0; --py) {
            const std::uint8_t* mrow = maskBase + std::size_t(py) * MW;
            std::uint8_t* drow = downInside.data() + std::size_t(py) * MW;
            for (int c = 0; c < MW; ++c) {
                const int next = nextZero[c];
                int down = 255;
                if (next >= 0 && next - py <= w)
                    down = next - py;
                else if (MH - py <= w)
                    down = MH + 1 - py;
                drow[c] = std::uint8_t(down);
                if (mrow[c] == 0)
                    nextZero[c] = py;
            }
        }
    }

    const int pad = w + 1;
    std::vector<int> v2(static_cast<std::size_t>(MW + 2 * pad), 0);   // squared distances, zero-padded
    int* vrow = v2.data() + pad;
    const int limit = w * w;
    // The grid value of every squared distance up to w x w: trunc(sqrt(d2) x 255) / w.
    std::vector<std::uint8_t> gridValue(static_cast<std::size_t>(limit + 1));
    for (int d2 = 0; d2 <= limit; ++d2)
        gridValue[d2] = std::uint8_t(int(std::trunc(std::sqrt(double(d2)) * 255)) / w);
    int nextInsideRow = 0;   // rows inside the mask are met in order; lastZeroAbove follows them
    for (int y = -2; y <= H + 2; ++y) {
        const int py = y - ty;
        if (py >= 0 && py < MH) {
            while (nextInsideRow < py) {   // rows skipped above (none in practice)
                for (int c = 0; c < MW; ++c)
                    if (maskAt(c, nextInsideRow) == 0)
                        lastZeroAbove[c] = nextInsideRow;
                ++nextInsideRow;
            }
            const std::uint8_t* mrow = maskBase + std::size_t(py) * MW;
            const std::uint8_t* drow = downInside.data() + std::size_t(py) * MW;
            for (int c = 0; c < MW; ++c) {
                if (mrow[c] == 0) {
                    vrow[c] = 0;
                    continue;
                }
                const int last = lastZeroAbove[c];
                int up;
                if (last >= 0)
                    up = py - last <= w ? py - last : 255;
                else
                    up = py + 1 <= w ? py + 1 : 255;
                const int vd = std::min(up, int(drow[c]));
                vrow[c] = vd * vd;
            }
            for (int c = 0; c < MW; ++c)
                if (mrow[c] == 0)
                    lastZeroAbove[c] = py;
            nextInsideRow = py + 1;
        } else {
            const int pyc = std::clamp(py, 0, MH - 1);
            for (int c = 0; c < MW; ++c) {
                if (maskAt(c, pyc) == 0) {
                    vrow[c] = 0;
                    continue;
                }
                const int vd = std::min(searchUp(c, py), searchDown(c, py));
                vrow[c] = vd * vd;
            }
        }
        std::uint8_t* out = &grid[std::size_t(y + 2) * GW];
        for (int x = -2; x <= W + 2; ++x) {
            const int px = x - tx;
            // Columns outside the mask count as background (distance 0).
            if (px < 0 || px >= MW) {
                out[x + 2] = 0;
                continue;
            }
            int best = std::min(vrow[px], limit + 1);
            for (int j = 1; j <= w && j * j < best; ++j) {
                best = std::min(best, j * j + vrow[px - j]);
                best = std::min(best, j * j + vrow[px + j]);
            }
            out[x + 2] = best <= limit ? gridValue[best] : 255;
        }
    }

    std::vector<std::uint8_t> smooth;
    try {
        smooth.assign(grid.size(), 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    {
        // Each cell becomes the sum of its 5 x 5 neighbourhood inside the grid, divided by 25:
        // running sums along each row (kept for the five rows in reach), then running sums of
        // those down the columns.
        std::vector<int> ring(std::size_t(5) * GW, 0);
        auto rowSum = [&](int y) {
            const std::uint8_t* g = &grid[std::size_t(y) * GW];
            int* out = &ring[std::size_t(y % 5) * GW];
            int sum = 0;
            for (int i = 0; i < std::min(2, GW); ++i)
                sum += g[i];
            for (int x = 0; x < GW; ++x) {
                if (x + 2 < GW)
                    sum += g[x + 2];
                if (x - 3 >= 0)
                    sum -= g[x - 3];
                out[x] = sum;
            }
            return out;
        };
        std::vector<int> columnSums(static_cast<std::size_t>(GW), 0);
        for (int y = 0; y < std::min(2, GH); ++y) {
            const int* r = rowSum(y);
            for (int x = 0; x < GW; ++x)
                columnSums[x] += r[x];
        }
        for (int y = 0; y < GH; ++y) {
            if (y - 3 >= 0) {
                // Row y - 3 leaves the window before row y + 2 takes its place in the ring.
                const int* sub = &ring[std::size_t((y - 3) % 5) * GW];
                for (int x = 0; x < GW; ++x)
                    columnSums[x] -= sub[x];
            }
            if (y + 2 < GH) {
                const int* add = rowSum(y + 2);
                for (int x = 0; x < GW; ++x)
                    columnSums[x] += add[x];
            }
            std::uint8_t* out = &smooth[std::size_t(y) * GW];
            for (int x = 0; x < GW; ++x)
                out[x] = std::uint8_t(columnSums[x] / 25);
        }
    }
    auto G = [&](int x, int y) { return smooth[std::size_t(y + 2) * GW + (x + 2)]; };

    const int text[3] = {int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)};
    // The light's change of a component depends only on the two height differences, each in
    // -255..255: it is worked out once per pair met, with the same arithmetic every time.
    constexpr int kSpan = 511;
    constexpr int kUnset = 0x7FFF;
    std::vector<std::int16_t> deltaOf;
    try {
        deltaOf.assign(std::size_t(kSpan) * kSpan, std::int16_t(kUnset));
    } catch (const std::bad_alloc&) {
        return;
    }
    auto lightDelta = [&](int gx, int gy) {
        std::int16_t& cached = deltaOf[std::size_t(gx + 255) * kSpan + std::size_t(gy + 255)];
        if (cached == kUnset) {
            const double u = gx / k + lx, v = gy / k + ly;
            const int o = std::max(0, int(std::trunc(255 - std::sqrt(u * u + v * v) * 0.525 / k)));
            int Q = o * 255 / 129;
            if (Q > 255)
                Q = shine[std::min(Q, 511) - 256] + 255;
            cached = std::int16_t(Q - 255);
        }
        return int(cached);
    };
    const int x0 = std::max(0, tx), y0 = std::max(0, ty);
    const int x1 = std::min(W, tx + MW), y1 = std::min(H, ty + MH);
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* m = mask.row(y - ty);
        auto* row = reinterpret_cast<std::uint8_t*>(map.row(y));
        for (int x = x0; x < x1; ++x) {
            const int mv = m[x - tx];
            if (mv == 0)
                continue;
            const int here = heights[G(x, y)];
            const int delta = lightDelta(heights[G(x + 1, y)] - here, heights[G(x, y + 1)] - here);
            const int e1 = mv * 256 / 255;
            const int e2 = mv * e1 / 255;
            const int wo = e1 - e2;
            const int wl = 256 - wo;
            std::uint8_t* p = row + 4 * x;
            for (int i = 0; i < 3; ++i) {
                const int lit = std::clamp(text[i] + delta, 0, 255);
                p[i] = std::uint8_t((lit * wl + p[i] * wo) >> 8);
            }
            p[3] = std::uint8_t(p[3] * (255 - mv) / 255 + mv);
        }
    }
}

Result render(TextTag* head, const TextEffectSettings& s, TBitmap& bitmap, TFont& font, LineVector& lines)
{
    int maxWidth = 0, textHeight = 0;
    layoutTags(head, s.alignment, lines, maxWidth, textHeight);
    const ShadowGeometry geo = shadowGeometry(s, maxWidth, textHeight);

    Result r;
    r.margin = geo.margin;
    r.textOffsetX = geo.textOffsetX;
    r.textOffsetY = geo.textOffsetY;
    auto pixels = std::make_unique<PixMapARGB32>(geo.layerSize);
    pixels->fill(std::uint32_t(0));
    PixChannel mask(geo.layerSize);
    mask.fill(0);
    drawGlyphMask(head, maxWidth, textHeight, bitmap, font, mask);

    if (s.shadowOn)
        renderShadow(*pixels, mask, geo.margin + std::max(geo.dx, 0), geo.margin + std::max(geo.dy, 0), s);
    const int tx = geo.margin + std::max(-geo.dx, 0);
    const int ty = geo.margin + std::max(-geo.dy, 0);
    if (s.bevelOn)
        renderBevel(*pixels, mask, tx, ty, s.textColour, s);
    else
        renderFlat(*pixels, mask, tx, ty, s.textColour);
    r.pixels = pixels.release();
    return r;
}

} // namespace TextRender
