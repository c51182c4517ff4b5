// Laying out a text object: lines, character places, the layer's size and its rendered pixels
// (glyphs, drop shadow, and flat or beveled text).
#include "model/TextObject.h"

#include "model/PixChannel.h"
#include "model/PixMapARGB32.h"
#include "model/PixMapARGB32SubPixChannel.h"

#include "libs/GCL/GExNoMemory.h"
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

// The seven edge profiles of the bevel, 32 heights each, index 0 at the text edge.
const int kEdgeProfiles[7][32] = {
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120, 128, 136, 144, 152, 160, 168, 176, 184, 192,
     200, 208, 216, 224, 232, 240, 248},
    {0, 24, 46, 70, 92, 116, 140, 162, 186, 210, 232, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 232, 210,
     186, 162, 140, 116, 92, 70, 46, 24, 0},
    {0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240, 255, 240, 224, 208, 192, 176, 160, 144,
     128, 112, 96, 80, 64, 48, 32, 16},
    {0, 13, 26, 39, 51, 64, 76, 89, 101, 112, 124, 135, 146, 156, 166, 176, 185, 193, 202, 209, 216, 223, 229, 234,
     239, 243, 247, 250, 252, 254, 255, 255},
    {0, 1, 3, 6, 10, 16, 23, 31, 40, 49, 60, 71, 83, 96, 108, 121, 134, 147, 159, 172, 184, 195, 206, 215, 224, 232,
     239, 245, 249, 252, 254, 255},
    {0, 0, 1, 1, 2, 3, 5, 7, 9, 11, 14, 17, 20, 24, 27, 32, 37, 42, 47, 54, 60, 67, 75, 84, 94, 104, 116, 130, 146,
     165, 191, 255},
    {0, 90, 125, 151, 171, 188, 201, 213, 223, 231, 238, 244, 248, 252, 254, 255, 255, 254, 252, 248, 244, 238, 231,
     223, 213, 201, 188, 171, 151, 125, 90, 0},
};

// The UTF-8 text of a tag's character (an ISO 8859-1 byte) for the platform's font calls.
std::string glyphText(uint8_t character)
{
    // Bytes below 0x80 stay one UTF-8 byte; the others become two, e.g. 0xE9 gives 0xC3 (0xC0 | 3)
    // and 0xA9 (0x80 | 0x29).
    if (character < 0x80)
        return std::string(1, char(character));
    std::string s;
    s += char(0xC0 | (character >> 6));
    s += char(0x80 | (character & 0x3F));
    return s;
}

int clampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

void TextObject::arrangeLines()
{
    // First pass: tag widths are summed into lines, each line closing at a line-end tag with the
    // summed width and its tallest tag's height; maxWidth_ is the widest line and textHeight_ the
    // sum of line heights.
    lines_.clear();
    maxWidth_ = 0;
    textHeight_ = 0;
    int32_t line = 0;
    int32_t lineWidth = 0;
    int32_t lineHeight = 0;
    for (TextTag *t = tags_; t; t = t->next) {
        t->line = line;
        lineWidth += t->width;
        lineHeight = std::max(lineHeight, t->height);
        if (t->isLineEnd()) {
            lines_.push_back({lineWidth, lineHeight});
            maxWidth_ = std::max(maxWidth_, lineWidth);
            textHeight_ += lineHeight;
            ++line;
            lineWidth = 0;
            lineHeight = 0;
        }
    }

    int32_t x = 0;
    int32_t y = 0;
    for (TextTag *t = tags_; t; t = t->next) {
        // Tags after the last line-end tag belong to no stored line, so placing stops there and
        // their x and y keep their old values.
        if (t->line < 0 || std::size_t(t->line) >= lines_.size())
            break;
        const TextLine &l = lines_[std::size_t(t->line)];
        int32_t offset = 0;
        // Alignment 2 centres each line within the widest and 3 pushes it right, e.g. a 60-pixel
        // line in a 100-pixel text gets offset 20 or 40; any other value leaves 0.
        if (settings_.alignment == 2)
            offset = (maxWidth_ - l.width) / 2;
        else if (settings_.alignment == 3)
            offset = maxWidth_ - l.width;
        t->x = x + offset;
        // Tags share the line's bottom edge: a 14-pixel tag in a 20-pixel line sits 6 pixels below
        // the line's top.
        t->y = y + l.height - t->height;
        x += t->width;
        if (t->isLineEnd()) {
            x = 0;
            y += l.height;
        }
    }
}

void TextObject::layout()
{
    arrangeLines();

    // Room for the shadow: its offset from the text and a blank margin for its blur.
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t margin = 0;
    if (settings_.shadowOn != 0) {
        // Direction 0 points up and 90 to the right: 90 degrees with distance 10 gives dx 10 and
        // dy 0, and a blur of 8 gives a margin of 6.
        const double a = double(settings_.shadowDirection) * M_PI / 180.0;
        dx = int32_t(std::sin(a) * double(settings_.shadowDistance));
        dy = -int32_t(std::cos(a) * double(settings_.shadowDistance));
        margin = std::max(0, settings_.shadowBlur) * 3 / 4;
    }
    // The layer grows by the shadow offset once and by the margin on both sides, e.g. a 100-pixel
    // text with dx 10 and margin 6 is 122 pixels wide.
    const GSize size(maxWidth_ + std::abs(dx) + 2 * margin, textHeight_ + std::abs(dy) + 2 * margin);

    try {
        // The glyphs, black on white, in the work bitmap.
        bitmap_->SetSize(maxWidth_, textHeight_);
        TCanvas *canvas = bitmap_->Canvas();
        canvas->Brush->Color = clWhite;
        canvas->Brush->Style = bsSolid;
        canvas->FillRect(TRect(0, 0, maxWidth_, textHeight_));
        canvas->Brush->Style = bsClear;
        AttribTag running;
        for (TextTag *t = tags_; t; t = t->next) {
            // running collects the attributes of each tag that carries them, and the font is
            // rebuilt from it only at those tags; line-end tags draw no glyph.
            if (t->attributes) {
                running.overwrite(*t->attributes);
                applyAttributesToFont(running);
                canvas->Font->Color = clBlack;
                canvas->Brush->Style = bsClear;
            }
            if (!t->isLineEnd())
                canvas->TextOut(t->x, t->y, glyphText(t->character));
        }

        auto map = std::make_unique<PixMapARGB32>(size);
        map->fill(0);

        // The text's coverage, in the mask's top-left maxWidth x textHeight area.
        PixChannel mask(size);
        mask.fill(0);
        // Coverage is 255 minus the first byte of each 4-byte bitmap pixel, so black glyph pixels
        // become 255 and the white ground 0; rows the bitmap cannot give stay empty.
        for (int y = 0; y < textHeight_ && y < size.height; ++y) {
            const uint8_t *src = static_cast<const uint8_t *>(bitmap_->ScanLine(y));
            if (!src)
                continue;
            uint8_t *dst = mask.row(y);
            for (int x = 0; x < maxWidth_ && x < size.width; ++x)
                dst[x] = uint8_t(255 - src[std::size_t(x) * 4]);
        }

        if (settings_.shadowOn != 0)
            renderShadow(*map, mask, margin + std::max(dx, 0), margin + std::max(dy, 0));

        // The shadow starts at the margin plus the positive part of the offset and the text at the
        // margin plus the negative part, so both lie the offset apart and whichever comes first
        // sits at the margin.
        const int tx = margin + std::max(-dx, 0);
        const int ty = margin + std::max(-dy, 0);
        if (settings_.bevelOn != 0)
            renderBevel(*map, mask, tx, ty, settings_.textColour);
        else
            renderFlat(*map, mask, tx, ty, settings_.textColour);

        margin_ = margin;
        textOffsetX_ = dx < 1 ? -dx : 0;
        textOffsetY_ = dy < 1 ? -dy : 0;
        // Pixels are replaced and the deformation reset only after every rendering step has
        // succeeded.
        takePixMap(map.release());
        resetDeformation();
    } catch (const GExNoMemory &) {
        // The object keeps its previous pixels; the places of the characters are current.
    } catch (const std::bad_alloc &) {
    }
}

void TextObject::renderShadow(PixMapARGB32 &map, const PixChannel &mask, int offsetX, int offsetY)
{
    // The whole map takes the shadow colour with its top byte cleared; channel 3 then receives the
    // mask at the shadow's place, is blurred, and scaled by (100 - transparency) * 256 / 100, e.g.
    // 25 gives 192 and 0 gives 256.
    map.fill(settings_.shadowColour & 0x00FFFFFFu);
    PixMapARGB32SubPixChannel *alpha = map.channel(3);
    if (!alpha)
        return;
    alpha->copyFromChannel(mask, GRect(GPoint(0, 0), mask.size()), GPoint(offsetX, offsetY));
    if (settings_.shadowBlur > 0)
        (void)alpha->feather(settings_.shadowBlur, false);
    const int transparency = clampInt(settings_.shadowTransparency, 0, 100);
    alpha->scale(uint16_t((100 - transparency) * 256 / 100));
}

void TextObject::renderFlat(PixMapARGB32 &map, const PixChannel &mask, int textX, int textY, uint32_t colour)
{
    const int tb = int(colour & 0xff);
    const int tg = int((colour >> 8) & 0xff);
    const int tr = int((colour >> 16) & 0xff);
    for (int y = 0; y < map.height(); ++y) {
        const int my = y - textY;
        if (my < 0 || my >= mask.height())
            continue;
        const uint8_t *mrow = mask.row(my);
        uint8_t *p = reinterpret_cast<uint8_t *>(map.row(y));
        for (int x = 0; x < map.width(); ++x) {
            const int mx = x - textX;
            if (mx < 0 || mx >= mask.width())
                continue;
            const int m = mrow[mx];
            if (m == 0)
                continue;
            uint8_t *px = p + std::size_t(x) * 4;
            const int a = px[3];
            const int text[3] = {tb, tg, tr};
            for (int c = 0; c < 3; ++c) {
                // Two blends per colour byte: the pixel is first mixed with the text colour by its
                // own alpha, so a fully transparent pixel counts as text colour, then the text
                // colour goes over that by coverage m.
                int v = (a * px[c] + (255 - a) * text[c]) / 255;
                v = (m * text[c] + (255 - m) * v) / 255;
                px[c] = uint8_t(v);
            }
            // Alpha combines as m + a * (255 - m) / 255: m 128 over alpha 255 stays 255, over
            // alpha 0 gives 128.
            px[3] = uint8_t(m + a * (255 - m) / 255);
        }
    }
}

void TextObject::renderBevel(PixMapARGB32 &map, const PixChannel &mask, int textX, int textY, uint32_t colour)
{
    const int W = map.width();
    const int H = map.height();
    const int w = clampInt(settings_.bevelWidth, 1, 32);
    const int *profile = kEdgeProfiles[clampInt(settings_.edgeForm, 0, 6)];

    // Each of the 256 distance values reads the profile at steps of one eighth with linear
    // interpolation: d 12 lands halfway between entries 1 and 2, and from d 248 on both ends are
    // entry 31.
    int heights[256];
    for (int d = 0; d < 256; ++d) {
        const double f = d * 0.125;
        const int i0 = int(f);
        const int i1 = std::min(i0 + 1, 31);
        heights[d] = int(profile[i0] * (1.0 - (f - i0)) + (f - i0) * profile[i1]);
    }

    // Depth 1 to 100 gives k from 0.7 down to 0.205; incidence 0 to 90 gives n 0 to 255, and at 90
    // the light vector lx, ly is zero; shine gives g from 0.1 to 10.1; reflection gives q from 1
    // to about 2.99.
    const double k = (141 - clampInt(settings_.depth, 1, 100)) * 0.005;
    const double n = clampInt(settings_.incidence, 0, 90) * 255 / 90.0;
    const double g = (clampInt(settings_.shine, 0, 1000) + 10) * 0.01;
    const double q = clampInt(settings_.reflection, 0, 255) / 128.0 + 1.0;
    const double light = settings_.lightDirection * M_PI / 180.0;
    const double lx = std::sin(light) * k * (255.0 - n);
    const double ly = -std::cos(light) * k * (255.0 - n);

    int shine[256];
    // With q 1 the curve climbs from 0 at j 0 to 255 at j 255; a larger q runs further along the
    // sine, and 1/g is the exponent that bends it.
    for (int j = 0; j < 256; ++j)
        shine[j] = int(std::pow((std::sin(j * M_PI / 255.0 * q - M_PI / 2.0) + 1.0) * 0.5, 1.0 / g) * 255.0);

    // The distance grid covers the layer points -2 .. W + 2 and -2 .. H + 2.
    const int gw = W + 5;
    const int gh = H + 5;
    std::vector<uint8_t> grid;
    try {
        grid.assign(std::size_t(gw) * std::size_t(gh), 0);
    } catch (const std::bad_alloc &) {
        return;
    }
    const int mw = mask.width();
    const int mh = mask.height();
    const auto maskAt = [&](int c, int r) { return mask.row(r)[c]; };

    // Vertical distances of the mask columns one grid row needs, found once per row.
    const int cFirst = -2 - textX - w;
    const int cLast = W + 2 - textX + w;
    std::vector<int> vertical(std::size_t(cLast - cFirst + 1));
    for (int y = -2; y <= H + 2; ++y) {
        const int py = y - textY;
        const int clampedRow = clampInt(py, 0, H - 1);
        for (int c = cFirst; c <= cLast; ++c) {
            int v = 0;
            // For a covered mask column, up and down look at most w rows away for an uncovered row
            // or the mask edge; 255 means none was found within w, and uncovered or outside
            // columns get 0.
            if (c >= 0 && c < W && c < mw && clampedRow < mh && maskAt(c, clampedRow) != 0) {
                int up = 255;
                for (int i = py - 1; i >= py - w; --i) {
                    if (i < 0) {
                        up = std::abs(py + 1);
                        break;
                    }
                    if (i >= H || i >= mh) {
                        up = std::abs(py - H - 1);
                        break;
                    }
                    if (maskAt(c, i) == 0) {
                        up = py - i;
                        break;
                    }
                }
                int down = 255;
                for (int i = py + 1; i <= py + w; ++i) {
                    if (i < 0) {
                        down = std::abs(py);
                        break;
                    }
                    if (i >= H || i >= mh) {
                        down = std::abs(py - H - 1);
                        break;
                    }
                    if (maskAt(c, i) == 0) {
                        down = i - py;
                        break;
                    }
                }
                v = std::min(up, down);
            }
            vertical[std::size_t(c - cFirst)] = v;
        }
        uint8_t *gridRow = &grid[std::size_t(y + 2) * std::size_t(gw)];
        for (int x = -2; x <= W + 2; ++x) {
            const int px = x - textX;
            // best becomes the squared distance to the nearest uncovered point within w columns:
            // (c - px) squared plus that column's vertical distance squared.
            long best = -1;
            for (int c = px - w; c <= px + w; ++c) {
                const long v = vertical[std::size_t(c - cFirst)];
                const long d2 = long(c - px) * long(c - px) + v * v;
                if (best < 0 || d2 < best)
                    best = d2;
            }
            int value = 255;
            // The depth is a fraction of w scaled to 255: w 4 and distance 2 give int(510) / 4 =
            // 127, and anything farther than w stays 255.
            if (best <= long(w) * long(w))
                value = int(std::sqrt(double(best)) * 255.0) / w;
            gridRow[x + 2] = uint8_t(std::min(value, 255));
        }
    }

    std::vector<uint8_t> smooth;
    try {
        smooth.assign(grid.size(), 0);
    } catch (const std::bad_alloc &) {
        return;
    }
    // A 5 by 5 box mean smooths the grid; near the border fewer cells are summed while the divisor
    // stays 25, so border values come out lower.
    for (int gy = 0; gy < gh; ++gy)
        for (int gx = 0; gx < gw; ++gx) {
            int sum = 0;
            for (int yy = std::max(0, gy - 2); yy <= std::min(gh - 1, gy + 2); ++yy)
                for (int xx = std::max(0, gx - 2); xx <= std::min(gw - 1, gx + 2); ++xx)
                    sum += grid[std::size_t(yy) * std::size_t(gw) + std::size_t(xx)];
            smooth[std::size_t(gy) * std::size_t(gw) + std::size_t(gx)] = uint8_t(sum / 25);
        }
    const auto G = [&](int x, int y) { return smooth[std::size_t(y + 2) * std::size_t(gw) + std::size_t(x + 2)]; };

    const int text[3] = {int(colour & 0xff), int((colour >> 8) & 0xff), int((colour >> 16) & 0xff)};
    for (int y = 0; y < H; ++y) {
        const int my = y - textY;
        if (my < 0 || my >= mh)
            continue;
        uint8_t *p = reinterpret_cast<uint8_t *>(map.row(y));
        for (int x = 0; x < W; ++x) {
            const int mx = x - textX;
            if (mx < 0 || mx >= mw)
                continue;
            const int m = maskAt(mx, my);
            if (m == 0)
                continue;
            // Forward differences of the profiled heights give the slope; G shifts layer
            // coordinates by 2 into the grid, so x + 1 and y + 1 stay inside since it reaches W +
            // 2.
            const int gx = heights[G(x + 1, y)] - heights[G(x, y)];
            const int gy = heights[G(x, y + 1)] - heights[G(x, y)];
            const double u = gx / k + lx;
            const double v = gy / k + ly;
            int o = int(255.0 - std::sqrt(u * u + v * v) * 0.525 / k);
            if (o < 0)
                o = 0;
            // o 129 is neutral (Q 255, delta 0) and lower values darken; Q from 256 to 511 is
            // replaced by shine[Q - 256] + 255, so o 255 (Q 504) brightens by shine[248].
            int Q = o * 255 / 129;
            if (Q > 255)
                Q = shine[std::min(Q, 511) - 256] + 255;
            const int delta = Q - 255;
            // Coverage weights: m 255 gives e1 256, e2 256, wo 0, so the lit colour replaces the
            // pixel; m 128 gives e1 128, e2 64, wo 64, wl 192.
            const int e1 = m * 256 / 255;
            const int e2 = m * e1 / 255;
            const int wo = e1 - e2;
            const int wl = 256 - wo;
            uint8_t *px = p + std::size_t(x) * 4;
            for (int c = 0; c < 3; ++c) {
                const int lit = clampInt(text[c] + delta, 0, 255);
                px[c] = uint8_t((lit * wl + px[c] * wo) >> 8);
            }
            px[3] = uint8_t(px[3] * (255 - m) / 255 + m);
        }
    }
}
