// Strokes of the brush: spacing along a segment, placements (orbits and scatter), and what one dab
// does to a layer's paint mask, its paint colours or the picture's selection.
#include "canvas/brush/Brush.h"

#include "canvas/brush/DabSpans.h"

#include "model/picture/Effect.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/ColorConversion.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace PM {

namespace {

constexpr double degree = 3.14159265358979323846 / 180.0;

int channel(uint32_t rgb, int shift)
{
    return int((rgb >> shift) & 0xFF);
}

// One colour channel of an effect pixel blended toward the target; a dab that would leave it as it
// was moves it one step, so that repeated light dabs still arrive.
uint32_t blendChannel(int dst, int target, int w)
{
    int n = (w * target + (255 - w) * dst + 255) >> 8;
    if (w > 0 && n == dst) {
        if (target > dst)
            n = dst + 1;
        else if (target < dst)
            n = dst - 1;
    }
    return uint32_t(n);
}

// The picture's selection limits dabs on the background only, and only while it is not empty.
Selection* maskingSelection(const Layer& layer)
{
    if (layer.index() != 0 || !layer.picture())
        return nullptr;
    Selection* sel = layer.picture()->selection();
    return sel && !sel->isEmpty() ? sel : nullptr;
}

// The selection byte at a layer pixel; 0 outside the selection's map.
int selectionAt(const Selection* sel, const Layer& layer, int x, int y)
{
    if (!sel)
        return 255;
    const int px = x + layer.position().x;
    const int py = y + layer.position().y;
    if (px < 0 || py < 0 || px >= sel->size().width || py >= sel->size().height)
        return 0;
    return sel->row(py)[px];
}

// The first byte from lo on below hi that is not 0, or hi; eight bytes a step.
int64_t firstNonZeroByte(const uint8_t* row, int64_t lo, int64_t hi)
{
    if constexpr (std::endian::native == std::endian::little) {
        for (; hi - lo >= 8; lo += 8) {
            uint64_t v = 0;
            std::memcpy(&v, row + lo, 8);
            if (v)
                return lo + std::countr_zero(v) / 8;
        }
    }
    while (lo < hi && row[lo] == 0)
        ++lo;
    return lo;
}

// One past the last byte below hi from lo on that is not 0, or lo.
int64_t nonZeroBytesEnd(const uint8_t* row, int64_t lo, int64_t hi)
{
    if constexpr (std::endian::native == std::endian::little) {
        for (; hi - lo >= 8; hi -= 8) {
            uint64_t v = 0;
            std::memcpy(&v, row + hi - 8, 8);
            if (v)
                return hi - std::countl_zero(v) / 8;
        }
    }
    while (hi > lo && row[hi - 1] == 0)
        --hi;
    return hi;
}

// Asks for the cache line that holds p ahead of its use (a hint: it changes no byte and cannot
// fault). On x86 as an instruction of its own: the compiler takes a loop of nothing but prefetch
// builtins for one without effect and drops it whole.
inline void prefetchLine(const char* p)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*p));
#else
    __builtin_prefetch(p, 0, 3);
#endif
}

// Asks for the cache lines of size bytes from first on.
void prefetchBytes(const void* first, size_t size)
{
    if (size == 0)
        return;
    const char* p = static_cast<const char*>(first);
    for (size_t o = 0; o < size; o += 64)
        prefetchLine(p + o);
    prefetchLine(p + size - 1);
}

} // namespace

struct Brush::DabInk {
    bool erase = false;
    bool colour = false;
    int paintAmount = 255;
    int fade = 0;
    int red = 0, green = 0, blue = 0;
    const Selection* selection = nullptr;
    // Set for the first dab of the first placement while colour is picked up for mixing.
    bool pickUp = false;
    int64_t pickWeight = 0, pickRed = 0, pickGreen = 0, pickBlue = 0;
};

void Brush::beginStroke()
{
    makePendingTip();
    fade_ = 65280;
    const GColor drawing = currentPaintColor();
    const int r = drawing.red >> 8, g = drawing.green >> 8, b = drawing.blue >> 8;
    brushColor_ = uint32_t(r << 16 | g << 8 | b);
    rgbToHsv(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, varHue_, varSat_, varValue_);
    hueRising_ = satRising_ = valueRising_ = false;
    // The table holds at most 100 orbits; a larger count from elsewhere is held to it.
    const int n = std::clamp(p_.orbitNum, 0, orbitSlots - 1);
    const double step = p_.orbitNum < 1 ? 0.0 : 360.0 / double(p_.orbitNum);
    for (int i = 0; i < n; ++i)
        orbits_[i] = Orbit{int32_t(double(i) * step), int32_t(int64_t(p_.orbitRadius) * 32), false};
    orbitIndex_ = 0;
    lastPointSet_ = false;
    lastPoint_ = GPoint(2147483547, 2147483547);
}

bool Brush::stepReached(int x, int y) const
{
    makePendingTip();
    if (!lastPointSet_)
        return true;
    const int64_t d = int64_t(std::max(p_.step, 1)) * p_.workSize / 100;
    const int64_t dx = int64_t(lastPoint_.x) - x;
    const int64_t dy = int64_t(lastPoint_.y) - y;
    return dx * dx + dy * dy >= d * d;
}

bool Brush::strokeLine(Layer& layer, int x1, int y1, int x2, int y2, int mode, bool colour)
{
    makePendingTip();
    auto visit = [&](int x, int y) {
        if (stepReached(x, y))
            stampDab(layer, x, y, mode, colour);
    };
    if (x1 == x2 && y1 == y2) {
        visit(x1, y1);
    } else if (x1 == x2) {
        const int dir = y2 > y1 ? 1 : -1;
        for (int y = y1; y != y2; y += dir)
            visit(x1, y);
    } else if (std::llabs(int64_t(y1) - y2) < std::llabs(int64_t(x1) - x2)) {
        const int64_t g = (int64_t(y1) - y2) * 65536 / (int64_t(x1) - x2);
        int64_t ys = int64_t(y1) * 65536;
        const int dir = x2 > x1 ? 1 : -1;
        for (int x = x1; x != x2; x += dir) {
            visit(x, int(ys >> 16));
            ys += dir > 0 ? g : -g;
        }
    } else {
        const int64_t g = (int64_t(x1) - x2) * 65536 / (int64_t(y1) - y2);
        int64_t xs = int64_t(x1) * 65536;
        const int dir = y2 > y1 ? 1 : -1;
        for (int y = y1; y != y2; y += dir) {
            visit(int(xs >> 16), y);
            xs += dir > 0 ? g : -g;
        }
    }
    // Selection dabs change bytes one by one; the bounds are measured once per segment.
    if (mode == dmSelectAdd || mode == dmSelectSubtract) {
        if (Picture* picture = layer.picture())
            if (Selection* sel = picture->selection())
                sel->updateBounds();
    }
    return true;
}

void Brush::stampDab(Layer& layer, int x, int y, int mode, bool colour)
{
    switch (mode) {
    case dmPaint:
        paintDab(layer, x, y, false, colour);
        break;
    case dmErase:
        paintDab(layer, x, y, true, colour);
        break;
    case dmSelectAdd:
        maskDab(layer, x, y, false);
        break;
    case dmSelectSubtract:
        maskDab(layer, x, y, true);
        break;
    default:
        break;
    }
}

int Brush::random(int n)
{
    if (n <= 0)
        return 0;
    return int((random_() >> 1) % uint32_t(n));
}

void Brush::scatterDot(int& x, int& y)
{
    if (p_.dotRadius <= 0)
        return;
    const int r = random(p_.dotRadius + 1);
    const double a = double(random(360)) * degree;
    x += int(std::sin(a) * r);
    y += int(std::cos(a) * r);
}

bool Brush::nextOrbit(int& x, int& y, int cx, int cy)
{
    if (orbitIndex_ < 0 || orbitIndex_ >= orbitSlots)
        return false;
    Orbit& o = orbits_[orbitIndex_];
    const double a = double(o.angle) * degree;
    x = cx + (int(std::sin(a) * o.radius) >> 5);
    y = cy + (int(std::cos(a) * o.radius) >> 5);
    o.angle += p_.orbitRotSpeed;
    const int s = o.rising ? p_.orbitSpeedGrow : -p_.orbitSpeedGrow;
    const int high = p_.orbitRadius * 32;
    const int low = high - (p_.orbitRadius != 0 && p_.orbitGrowAm != 0 ? p_.orbitRadius * p_.orbitGrowAm * 32 / 100 : 0);
    if (s > 0 && o.radius + s > high)
        o.rising = false;
    else if (s <= 0 && o.radius + s < low)
        o.rising = true;
    o.radius += s;
    ++orbitIndex_;
    return orbitIndex_ <= p_.orbitNum && p_.orbits != 0;
}

uint32_t Brush::dabColor()
{
    if (p_.dotHueMax == 0 && p_.dotSatMax == 0 && p_.dotBrightMax == 0)
        return brushColor_;
    const GColor drawing = currentPaintColor();
    float hb = 0, sb = 0, vb = 0;
    rgbToHsv(float(drawing.red >> 8) / 255.0f, float(drawing.green >> 8) / 255.0f, float(drawing.blue >> 8) / 255.0f,
             hb, sb, vb);
    const double rh = double(p_.dotHueMax) * 360.0 / 255.0;
    const double rs = double(p_.dotSatMax) / 255.0;
    const double rv = double(p_.dotBrightMax) / 255.0;
    const float hLow = float(std::max(0.0, hb - rh)), hHigh = float(std::min(360.0, hb + rh));
    const float sLow = float(std::max(0.0, sb - rs)), sHigh = float(std::min(1.0, sb + rs));
    const float vLow = float(std::max(0.0, vb - rv)), vHigh = float(std::min(1.0, vb + rv));

    if (p_.dotLinear) {
        auto walk = [](float& c, bool& rising, int speed, double unit, float low, float high) {
            if (speed == 0)
                return;
            const float step = float(speed * unit);
            if (rising) {
                c += step;
                if (c > high) {
                    c = high;
                    rising = false;
                }
            } else {
                c -= step;
                if (c < low) {
                    c = low;
                    rising = true;
                }
            }
        };
        walk(varHue_, hueRising_, p_.dotHue, 0.1, hLow, hHigh);
        walk(varSat_, satRising_, p_.dotSat, 0.002, sLow, sHigh);
        walk(varValue_, valueRising_, p_.dotBright, 0.002, vLow, vHigh);
    } else {
        auto wander = [this](float& c, int range, double scale, float low, float high) {
            const float delta = float(double(random(range + 1)) * scale);
            if (random(2147483647) & 1)
                c = std::min(high, c + delta);
            else
                c = std::max(low, c - delta);
        };
        wander(varHue_, p_.dotHueMax, 360.0 / 255.0, hLow, hHigh);
        wander(varSat_, p_.dotSatMax, 1.0 / 255.0, sLow, sHigh);
        wander(varValue_, p_.dotBrightMax, 1.0 / 255.0, vLow, vHigh);
    }
    float r = 0, g = 0, b = 0;
    hsvToRgb(varHue_, varSat_, varValue_, r, g, b);
    auto byte = [](float c) { return uint32_t(std::clamp(int(c * 255.0f), 0, 255)); };
    return byte(r) << 16 | byte(g) << 8 | byte(b);
}

template <class Stamp>
void Brush::forEachPlacement(int x, int y, Stamp stamp)
{
    auto dots = [&](int px, int py) {
        for (int i = 0; i < p_.dots; ++i) {
            int dx = px, dy = py;
            scatterDot(dx, dy);
            stamp(dx, dy);
        }
    };
    if (!(p_.orbits && p_.orbitsMiddle))
        dots(x, y);
    int ox = 0, oy = 0;
    while (nextOrbit(ox, oy, x, y))
        dots(ox, oy);
}

void Brush::stampTip(Layer& layer, int x, int y, DabInk& ink)
{
    const DabPath path = dabPath();
    if (path == DabPath::Reference) {
        stampTipPerPixel(layer, x, y, ink);
        return;
    }
    Selection* mask = layer.paintMask();
    PixMapARGB32* fx = ink.colour ? layer.effectPixMap() : nullptr;
    PixMapARGB32* before = ink.colour && ink.erase ? layer.pixMap(true) : nullptr;
    const int w = layer.width(), h = layer.height();
    const int s = p_.workSize;
    if (!(mask && mask->size().height == h && mask->size().width == w))
        mask = nullptr;
    if (!(fx && fx->size().height == h && fx->size().width == w))
        fx = nullptr;
    if (!(before && before->size().height == h && before->size().width == w))
        before = nullptr;
    if (!mask && !fx)
        return;
    // The tip's columns inside the layer, then, row by row, inside the selection's map: outside
    // it nothing is selected and the dab changes nothing.
    const int64_t k0 = std::max<int64_t>(0, -int64_t(x));
    const int64_t k1 = std::min<int64_t>(s, int64_t(w) - x);
    if (k0 >= k1)
        return;
    const Selection* sel = ink.selection;
    const int64_t selX = int64_t(x) + layer.position().x;
    const DabSpanInk spanInk{ink.erase, ink.fade, ink.paintAmount, ink.red, ink.green, ink.blue};
    const int64_t step = dabSpanStep(path);
    std::vector<uint8_t> weights(ink.pickUp && fx ? size_t(k1 - k0) : 0);
    // A dab's rows lie a whole layer row apart, too far for the processor to guess the next from
    // the last, and most of its pixels are not in the cache yet: each row's bytes are asked for a
    // few rows ahead, so that their loads overlap the blends of the rows before.
    constexpr int rowsAhead = 4;
    const size_t columns = size_t(k1 - k0);
    auto prefetchRow = [&](int j) {
        const int py = y + j;
        if (j >= s || py < 0 || py >= h)
            return;
        const int64_t first = int64_t(x) + k0;
        if (mask)
            prefetchBytes(mask->row(py) + first, columns);
        if (fx)
            prefetchBytes(fx->row(py) + first, columns * 4);
        if (before)
            prefetchBytes(before->row(py) + first, columns * 4);
        if (sel) {
            const int64_t sy = int64_t(py) + layer.position().y;
            const int64_t lo = std::max<int64_t>(selX + k0, 0), hi = std::min<int64_t>(selX + k1, sel->size().width);
            if (sy >= 0 && sy < sel->size().height && lo < hi)
                prefetchBytes(sel->row(int(sy)) + lo, size_t(hi - lo));
        }
    };
    for (int j = 0; j < rowsAhead; ++j)
        prefetchRow(j);
    for (int j = 0; j < s; ++j) {
        prefetchRow(j + rowsAhead);
        const int py = y + j;
        if (py < 0 || py >= h)
            continue;
        // A tip byte of 0 leaves mask, colours and alpha exactly as they are (the blend of a
        // weight of 0 gives back its channel), so the row's clear ends are left out: a round
        // tip's corners are a fifth of its square.
        const uint8_t* tipRow = working_.data() + size_t(j) * size_t(s);
        const int64_t lo0 = firstNonZeroByte(tipRow, k0, k1);
        int64_t lo = lo0, hi = nonZeroBytesEnd(tipRow, lo0, k1);
        if (lo >= hi)
            continue;
        DabSpanRows rows;
        // Where the span may reach: inside the layer and the selection's map.
        int64_t minK = k0, maxK = k1;
        const uint8_t* selRow = nullptr;
        if (sel) {
            const int64_t sy = int64_t(py) + layer.position().y;
            if (sy < 0 || sy >= sel->size().height)
                continue;
            minK = std::max<int64_t>(minK, -selX);
            maxK = std::min<int64_t>(maxK, sel->size().width - selX);
            lo = std::max(lo, minK);
            hi = std::min(hi, maxK);
            if (lo >= hi)
                continue;
            selRow = sel->row(int(sy));
            // Unselected pixels at the span's ends change nothing either, as a dab along the
            // selection's border meets them.
            lo = firstNonZeroByte(selRow, selX + lo, selX + hi) - selX;
            hi = nonZeroBytesEnd(selRow, selX + lo, selX + hi) - selX;
            if (lo >= hi)
                continue;
        }
        // Widened over clear tip bytes or unselected pixels to whole vector steps where there is
        // room: those pixels change nothing, and the span needs no shorter last step.
        int64_t extra = (step - (hi - lo) % step) % step;
        const int64_t right = std::min(extra, maxK - hi);
        hi += right;
        extra -= right;
        lo -= std::min(extra, lo - minK);
        if (selRow)
            rows.sel = selRow + (selX + lo);
        const int64_t first = int64_t(x) + lo;
        rows.tip = tipRow + size_t(lo);
        rows.mask = mask ? mask->row(py) + first : nullptr;
        rows.fx = fx ? fx->row(py) + first : nullptr;
        rows.before = before ? before->row(py) + first : nullptr;
        rows.weights = weights.empty() ? nullptr : weights.data();
        const int count = int(hi - lo);
        blendDabSpan(rows, count, spanInk, path);
        if (rows.weights && !ink.erase) {
            for (int i = 0; i < count; ++i) {
                const int64_t wt = rows.weights[i];
                const uint32_t c = rows.fx[i];
                ink.pickWeight += wt;
                ink.pickRed += wt * channel(c, 16);
                ink.pickGreen += wt * channel(c, 8);
                ink.pickBlue += wt * channel(c, 0);
            }
        }
    }
}

void Brush::stampTipPerPixel(Layer& layer, int x, int y, DabInk& ink)
{
    Selection* mask = layer.paintMask();
    PixMapARGB32* fx = ink.colour ? layer.effectPixMap() : nullptr;
    PixMapARGB32* before = ink.colour && ink.erase ? layer.pixMap(true) : nullptr;
    const int w = layer.width(), h = layer.height();
    const int s = p_.workSize;
    for (int j = 0; j < s; ++j) {
        const int py = y + j;
        if (py < 0 || py >= h)
            continue;
        const uint8_t* tipRow = working_.data() + size_t(j) * size_t(s);
        uint8_t* maskRow = mask && mask->size().height == h && mask->size().width == w ? mask->row(py) : nullptr;
        uint32_t* fxRow = fx && fx->size().height == h && fx->size().width == w ? fx->row(py) : nullptr;
        const uint32_t* beforeRow =
            before && before->size().height == h && before->size().width == w ? before->row(py) : nullptr;
        for (int k = 0; k < s; ++k) {
            const int px = x + k;
            const int t = tipRow[k];
            if (px < 0 || px >= w || t == 0)
                continue;
            const int sel = selectionAt(ink.selection, layer, px, py);
            const int a = t * ink.fade / 255 * sel / 255;
            if (maskRow)
                maskRow[px] = uint8_t(ink.erase ? std::max(0, maskRow[px] - a) : std::min(255, maskRow[px] + a));
            if (!fxRow)
                continue;
            const int wt = t * ink.paintAmount / 255 * ink.fade / 255 * sel / 255;
            int tr = ink.red, tg = ink.green, tb = ink.blue;
            if (ink.erase) {
                if (!beforeRow)
                    continue;
                tr = channel(beforeRow[px], 16);
                tg = channel(beforeRow[px], 8);
                tb = channel(beforeRow[px], 0);
            }
            const uint32_t d = fxRow[px];
            const uint32_t nr = blendChannel(channel(d, 16), tr, wt);
            const uint32_t ng = blendChannel(channel(d, 8), tg, wt);
            const uint32_t nb = blendChannel(channel(d, 0), tb, wt);
            const uint32_t na = uint32_t(std::min(255, channel(d, 24) + a));
            fxRow[px] = na << 24 | nr << 16 | ng << 8 | nb;
            if (ink.pickUp) {
                ink.pickWeight += wt;
                ink.pickRed += int64_t(wt) * nr;
                ink.pickGreen += int64_t(wt) * ng;
                ink.pickBlue += int64_t(wt) * nb;
            }
        }
    }
}

void Brush::paintDab(Layer& layer, int x, int y, bool erase, bool colour)
{
    makePendingTip();
    DabInk ink;
    ink.erase = erase;
    ink.colour = colour;
    ink.selection = maskingSelection(layer);
    const uint32_t c = dabColor();
    ink.red = channel(c, 16);
    ink.green = channel(c, 8);
    ink.blue = channel(c, 0);
    const int s = p_.workSize;
    const GPoint last = lastPoint_;
    const bool lastSet = lastPointSet_;
    const int smear = std::clamp(p_.smear, 0, 100);

    if (colour) {
        ink.paintAmount = p_.dotRadius > 0 || p_.orbits ? 255 : (100 - smear) * 255 / 100;
        PixMapARGB32* fx = layer.effectPixMap();
        const int w = layer.width(), h = layer.height();
        if (fx && fx->size().width == w && fx->size().height == h && p_.dotRadius <= 0 && !p_.orbits && smear != 0 &&
            lastSet) {
            // Smear: the colours under the last dab are carried along. Columns and rows run so that
            // every source pixel is read before this pass writes over it.
            const int sm = smear * 255 / 100;
            const bool colUp = x < last.x, rowUp = y < last.y;
            for (int jj = 0; jj < s; ++jj) {
                const int j = rowUp ? jj : s - 1 - jj;
                const int dy = y + j;
                if (dy < 0 || dy >= h)
                    continue;
                const int sy = int(std::clamp<int64_t>(int64_t(last.y) + j, 0, h - 1));
                for (int kk = 0; kk < s; ++kk) {
                    const int k = colUp ? kk : s - 1 - kk;
                    const int dx = x + k;
                    const int t = working_[size_t(j) * size_t(s) + size_t(k)];
                    if (dx < 0 || dx >= w || t == 0)
                        continue;
                    const int sx = int(std::clamp<int64_t>(int64_t(last.x) + k, 0, w - 1));
                    const int dd = t * sm / 255 * selectionAt(ink.selection, layer, dx, dy) / 255;
                    const uint32_t src = fx->row(sy)[sx];
                    uint32_t& dst = fx->row(dy)[dx];
                    uint32_t out = dst & 0xFF000000u;
                    for (int shift : {16, 8, 0})
                        out |= uint32_t((dd * channel(src, shift) + (255 - dd) * channel(dst, shift) + 255) >> 8)
                               << shift;
                    dst = out;
                }
            }
        }
    }

    lastPoint_ = GPoint(x, y);
    lastPointSet_ = true;
    orbitIndex_ = 0;
    ink.fade = std::max(0, fade_ >> 8);
    const bool mixing = colour && !erase && p_.change > 0;
    bool first = true;
    forEachPlacement(x, y, [&](int px, int py) {
        ink.pickUp = mixing && first;
        first = false;
        stampTip(layer, px, py, ink);
    });

    // A fader larger than the level left would make the opacity negative: the level stops at 0.
    if (fade_ > 255)
        fade_ = std::max(0, fade_ - std::max(0, p_.fader));
    else
        fade_ = 0;

    if (mixing) {
        const GColor drawing = currentPaintColor();
        const int change = std::clamp(p_.change, 0, 100), hold = std::clamp(p_.hold, 0, 100);
        const int cur[3] = {drawing.red >> 8, drawing.green >> 8, drawing.blue >> 8};
        const int dab[3] = {ink.red, ink.green, ink.blue};
        const int64_t sums[3] = {ink.pickRed, ink.pickGreen, ink.pickBlue};
        uint32_t mixed = 0;
        for (int i = 0; i < 3; ++i) {
            const int avg = ink.pickWeight > 0 ? int(sums[i] / ink.pickWeight) : dab[i];
            const int m = std::min(255, (dab[i] * (100 - change) + change * avg) / 100);
            const int f = std::min(255, (m * (100 - hold) + hold * cur[i]) / 100);
            mixed = mixed << 8 | uint32_t(f);
        }
        brushColor_ = mixed;
    }
}

void Brush::maskDab(Layer& layer, int x, int y, bool subtract)
{
    makePendingTip();
    lastPoint_ = GPoint(x, y);
    lastPointSet_ = true;
    orbitIndex_ = 0;
    Picture* picture = layer.picture();
    Selection* sel = picture ? picture->selection() : nullptr;
    if (!sel)
        return;
    const int w = std::min(layer.width(), sel->size().width);
    const int h = std::min(layer.height(), sel->size().height);
    const int s = p_.workSize;
    forEachPlacement(x, y, [&](int px, int py) {
        for (int j = 0; j < s; ++j) {
            const int ty = py + j;
            if (ty < 0 || ty >= h)
                continue;
            uint8_t* row = sel->row(ty);
            const uint8_t* tipRow = working_.data() + size_t(j) * size_t(s);
            for (int k = 0; k < s; ++k) {
                const int tx = px + k;
                if (tx < 0 || tx >= w)
                    continue;
                const int t = tipRow[k];
                row[tx] = uint8_t(subtract ? std::max(0, row[tx] - t) : std::min(255, row[tx] + t));
            }
        }
    });
}

int Brush::spread() const
{
    // The swing's step is in 1/32 pixel; a position floors toward the far side, so a part
    // step counts whole.
    const int64_t step = std::llabs(int64_t(p_.orbitSpeedGrow));
    const int64_t overshoot = p_.orbits ? (step + 31) / 32 : 0;
    return int(std::clamp<int64_t>(int64_t(p_.dotRadius) + p_.orbitRadius + overshoot, 0, 1 << 24));
}

GRect Brush::segmentBounds(GPoint from, GPoint to, const Effect* effect) const
{
    makePendingTip();
    const int h = p_.workSize / 2;
    const int e = spread() + 1;
    const int m = effect ? effect->renderMargin() : 0;
    GRect r(std::min(from.x, to.x) - h - e, std::min(from.y, to.y) - h - e,
            std::max(from.x, to.x) - h + p_.workSize + e, std::max(from.y, to.y) - h + p_.workSize + e);
    r.left -= m;
    r.top -= m;
    r.right += m;
    r.bottom += m;
    return r;
}

} // namespace PM
