// The painting renderer. Integer arithmetic throughout except the colour variation (single
// precision, as the colour conversions are) and the stroke geometry: the corners once per stroke
// in double precision, the brush lookup as three single-precision linear forms advanced by one
// addition each per pixel. Rows of a band may be computed in any order: every pixel receives the
// strokes that reach it in grid order, whichever band computes it.
#include "effects/painting/PenvaraRender.h"

#include "effects/painting/CharMap.h"
#include "model/pixels/ColorConversion.h"

#include "libs/GCL/GParallel.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace penvara {

namespace {

struct Range {
    int32_t min, max;
};

// The controls' ranges; the colours keep their 24 bits.
constexpr Range kRanges[kSettingCount] = {
    {0, 1},   {1, 40},  {0, 1},   {0, 0xFFFFFF}, {0, 1},   {0, 3},   {0, 0xFFFFFF}, {1, 100}, {1, 100},
    {0, 11},  {0, 98},  {0, 359}, {0, 359},      {0, 11},  {0, 100}, {0, 100},      {0, 100}, {0, 11},
    {0, 100}, {0, 255}, {0, 255}, {0, 255},      {0, 100}, {0, 100}, {0, 11},       {0, 255}, {0, 256},
};

int clampByte(int v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

// Index arithmetic of the noise wraps as 32-bit integers do.
int32_t wrap(int64_t v)
{
    // Keeps only the low 32 bits and reads them as signed: 2^32 + 5 gives 5, and 3,000,000,000
    // gives -1,294,967,296.
    return int32_t(uint32_t(uint64_t(v)));
}

} // namespace

void settingRange(int setting, int32_t& min, int32_t& max)
{
    min = kRanges[setting].min;
    max = kRanges[setting].max;
}

Settings heldSettings(const Settings& s)
{
    Settings h = s;
    for (int i = 0; i < kSettingCount; ++i) {
        // Colours are masked, not clamped, so any 32-bit value keeps its three colour bytes:
        // 0xFF123456 becomes 0x123456.
        if (i == BgColor || i == BrushColor)
            h[size_t(i)] &= 0xFFFFFF;
        else
            h[size_t(i)] = std::clamp(h[size_t(i)], kRanges[i].min, kRanges[i].max);
    }
    return h;
}

int gridStep(const Settings& s)
{
    // With BrushDensity held in 1..40 the step is 3..42; the default 33 gives 10.
    return 43 - s[BrushDensity];
}

int strokeReach(const Settings& s)
{
    // The diagonal of the largest square plus one, truncated: sizes 18 and 24 give 1.414 x 24 + 1
    // = 34.94, so 34.
    return int(std::trunc(std::sqrt(2.0) * double(std::max(s[MinSize], s[MaxSize])) + 1.0));
}

int vary(const GRandom& random, int value, int variation, int32_t index)
{
    if (variation == 0)
        return value;
    const int r = int(random.valueAt(uint32_t(variation), index));
    // Variation 20 gives an offset of (20 x 256 / 100) / 2 = 25 and a draw of 0..19, so a value of
    // 100 becomes 75..94.
    return clampByte(value + r - ((variation * 256 / 100) / 2));
}

int sourceValue(const GRandom& random, int kind, int x, int y, int c0, int c1, int c2, int width, int height)
{
    // Displaced stroke centres can lie outside the picture; the clamp lets them read from its
    // edge.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    switch (kind) {
    case Random:
        return int(random.valueAt(256, wrap(int64_t(x) * y)));
    case Brightness:
        return std::max({c0, c1, c2});
    case ColorShade:
    case Saturation: {
        float h = 0, sat = 0, v = 0;
        rgbToHsv(float(c0) / 255.0f, float(c1) / 255.0f, float(c2) / 255.0f, h, sat, v);
        return kind == ColorShade ? int(255.0f * h / 360.0f) : int(255.0f * sat);
    }
    case VerticalPos:
        // Scaled by height rather than height - 1: with height 100, row 99 gives 252.
        return y * 255 / height;
    case HorizontalPos:
        return x * 255 / width;
    case Radius: {
        const int cx = width / 2, cy = height / 2;
        // The distance from the centre to pixel (0, 0); it is 0 only when width and height are
        // both below 2.
        const double r = std::sqrt(double(cx) * cx + double(cy) * cy);
        if (r == 0)
            return 0;
        const double d = std::sqrt(double(cx - x) * (cx - x) + double(cy - y) * (cy - y));
        // 0 at the centre and 255 at the top-left pixel; the clamped coordinates keep every other
        // pixel at or below that.
        return int(255.0 * d / r);
    }
    case Radial: {
        const int cx = width / 2, cy = height / 2;
        // The direction from the pixel to the centre, shifted from -pi..pi to 0..2 pi and scaled
        // to 0..255; callers mask the result to a byte.
        return int((std::atan2(double(cy - y), double(cx - x)) + M_PI) * 255.0 / (2.0 * M_PI));
    }
    case RedChannel:
        return c0;
    case GreenChannel:
        return c1;
    case BlueChannel:
        return c2;
    case GrayChannel:
        return (c0 + c1 + c2) / 3;
    default:
        return 0;
    }
}

uint32_t meanColour(const Frame& f, int x, int y)
{
    x = std::clamp(x, 0, f.width - 1);
    y = std::clamp(y, 0, f.height - 1);
    // At most 9 x 255 = 2295 per channel, so int sums cannot overflow.
    int sum[3] = {0, 0, 0};
    for (int dy = -1; dy <= 1; ++dy) {
        const int yy = std::clamp(y + dy, 0, f.height - 1);
        for (int dx = -1; dx <= 1; ++dx) {
            const int xx = std::clamp(x + dx, 0, f.width - 1);
            const uint8_t* p = f.source + (size_t(yy) * size_t(f.width) + size_t(xx)) * 4;
            sum[0] += p[0];
            sum[1] += p[1];
            sum[2] += p[2];
        }
    }
    // Byte 0 of the pixel goes to the low byte, byte 2 to the high byte, matching the B, G, R
    // pixel order.
    return uint32_t(sum[2] / 9) << 16 | uint32_t(sum[1] / 9) << 8 | uint32_t(sum[0] / 9);
}

namespace {

// Hue, saturation and brightness of the colour moved down by seeded draws.
void varyColor(const GRandom& random, const Settings& s, int width, int& b, int& g, int& r, int x, int y)
{
    // With no variation the colour stays exactly as it was, skipping the HSV round trip.
    if (s[ColorHVar] == 0 && s[ColorSVar] == 0 && s[ColorBVar] == 0)
        return;
    float h = 0, sat = 0, v = 0;
    rgbToHsv(float(b) / 255.0f, float(g) / 255.0f, float(r) / 255.0f, h, sat, v);
    // The channel sum enters every noise index, so nearby cells of different colour draw different
    // values.
    const int k = b + g + r;
    // A draw of 0..ColorHVar moves the hue down by up to 359 x d / 255 degrees; the hue is then
    // wrapped back into 0..359.
    float d = float(random.valueAt(uint32_t(s[ColorHVar] + 1), wrap(int64_t(k) + x + int64_t(y) * width)));
    h = h - 359.0f * d / 255.0f;
    if (h < 0)
        h = h + 359.0f;
    else if (h > 359.0f)
        h = h - 359.0f;
    // A gray colour has no saturation to move, so it stays gray and no draw is made.
    if (sat != 0) {
        d = float(random.valueAt(uint32_t(s[ColorSVar] + 1), wrap(int64_t(k) + x - int64_t(y) * width)));
        sat = std::clamp(sat - d / 255.0f, 0.0f, 1.0f);
    }
    d = float(random.valueAt(uint32_t(s[ColorBVar] + 1), wrap(int64_t(k) + int64_t(x) * width - y)));
    v = std::clamp(v - d / 255.0f, 0.0f, 1.0f);
    float p1 = 0, p2 = 0, p3 = 0;
    hsvToRgb(h, sat, v, p1, p2, p3);
    const uint32_t n = packRgb(p1, p2, p3);
    // The packed value is unpacked with b in the low byte, the same order as the mean colour.
    b = int(n & 255);
    g = int((n >> 8) & 255);
    r = int((n >> 16) & 255);
}

// The stroke square turned about its middle, its box side and the linear forms of its brush
// coordinates.
void strokeGeometry(Stroke& k, int size, int angle)
{
    // makeStroke never reaches this with a held MinSize of at least 1, since its size is at least
    // the smaller of MinSize and MaxSize.
    if (size <= 0) {
        k.side = 0;
        return;
    }
    const double theta = angle * M_PI / 180.0;
    const double hs = size * 0.5;
    const double cx[4] = {-hs, hs, hs, -hs}, cy[4] = {-hs, -hs, hs, hs};
    double px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        const double rho = std::sqrt(cx[i] * cx[i] + cy[i] * cy[i]);
        const double phi = std::atan2(cy[i], cx[i]);
        // Each corner is rotated by -theta about the square's middle, which sits at (hs, hs).
        px[i] = hs + rho * std::cos(phi - theta);
        py[i] = hs + rho * std::sin(phi - theta);
    }
    // Shifting by the truncated minima puts every corner at non-negative coordinates. Size 10 at
    // 45 degrees: corners lie 7.07 from (5, 5), so x runs -2.07..12.07, shifts to 0.07..14.07, and
    // the side is 15.
    const double left = std::trunc(std::min({px[0], px[1], px[2], px[3]}));
    const double top = std::trunc(std::min({py[0], py[1], py[2], py[3]}));
    for (int i = 0; i < 4; ++i) {
        px[i] -= left;
        py[i] -= top;
    }
    k.side = std::max(int(std::trunc(std::max({px[0], px[1], px[2], px[3]}))) + 1,
                      int(std::trunc(std::max({py[0], py[1], py[2], py[3]}))) + 1);
    // p = P0 + u (P1 - P0) + v (P3 - P0), solved as u = U / W, v = V / W.
    const double ax = px[1] - px[0], ay = py[1] - py[0], bx = px[3] - px[0], by = py[3] - py[0];
    // Cross products of the pixel offset with the edges. Size 10 at 0 degrees: P0 (0, 0), P1 (10,
    // 0), P3 (0, 10), so uCol 10, vRow 10, the rest 0, W 100, and u = 10x / 100 = x / 10.
    k.uCol = float(by);
    k.uRow = float(-bx);
    k.u0 = float(bx * py[0] - by * px[0]);
    k.vCol = float(-ay);
    k.vRow = float(ax);
    k.v0 = float(ay * px[0] - ax * py[0]);
    k.w = float(ax * by - ay * bx);
}

} // namespace

Stroke makeStroke(const GRandom& random, const Settings& s, const Frame& f, int cell, uint32_t mean)
{
    // Cells are numbered by row with one column more than fits, so the grid runs past the right
    // edge: width 100 and step 10 give 11 columns with centres 5..105.
    const int step = gridStep(s);
    const int columns = f.width / step + 1;
    int x = (cell % columns) * step + step / 2;
    int y = (cell / columns) * step + step / 2;
    int b = int(mean & 255), g = int((mean >> 8) & 255), r = int((mean >> 16) & 255);
    const int w = f.width, h = f.height;

    // v is a byte, so d runs from -step/2 to just under step/2: step 10 gives -5 for v 0 and 5 x
    // 127 / 128 = 4 for v 255.
    const int v = sourceValue(random, s[PlaceType], x, y, b, g, r, w, h) & 255;
    const int d = ((step / 2) * (v - 128)) / 128;
    // The same d scales both axes by their percentages, so every displacement points along one
    // diagonal line.
    if (s[PlaceHorz] != 0)
        x = x + d * s[PlaceHorz] / 100;
    if (s[PlaceVert] != 0)
        y = y + d * s[PlaceVert] / 100;

    // These read at the displaced centre, but with the mean colour of the undisplaced one.
    const int sv = sourceValue(random, s[SizeType], x, y, b, g, r, w, h) & 255;
    const int av = sourceValue(random, s[OrientType], x, y, b, g, r, w, h) & 255;
    const int tv = sourceValue(random, s[TranspType], x, y, b, g, r, w, h) & 255;
    const int64_t k = b + g + r;
    // Distinct multipliers and index shapes keep the size, angle and transparency draws apart.
    const int s2 = vary(random, sv, s[SizeVar], wrap((k + x + int64_t(y) * w) * 28475));
    const int a2 = vary(random, av, s[OrientVar], wrap((k + int64_t(x) * w + y) * 1897));
    const int t2 = vary(random, tv, s[TranspVar], wrap((k + int64_t(x) * w - 2 * int64_t(y)) * 35322));

    // MinSize 18, MaxSize 24 and s2 128 give 6 x 128 / 255 = 3, so 21.
    const int size = (s[MaxSize] - s[MinSize]) * s2 / 255 + s[MinSize];
    // a2 is first spread over 0..359 and then scaled into MinOrient..MaxOrient.
    const int angle = (s[MaxOrient] - s[MinOrient]) * (a2 * 359 / 255) / 359 + s[MinOrient];
    // The percentages become 0..255; the opacity below is 255 minus the result.
    const int lo = s[MinTransp] * 255 / 100, hi = s[MaxTransp] * 255 / 100;
    const int transparency = lo + (hi - lo) * t2 / 255;

    // A fixed brush colour replaces the cell's mean colour before the colour variation.
    if (s[BrushType] == 1) {
        b = s[BrushColor] & 255;
        g = (s[BrushColor] >> 8) & 255;
        r = (s[BrushColor] >> 16) & 255;
    }
    varyColor(random, s, w, b, g, r, x, y);

    Stroke out;
    out.cx = x;
    out.cy = y;
    out.b = uint8_t(b);
    out.g = uint8_t(g);
    out.r = uint8_t(r);
    out.opacity = uint8_t(255 - transparency);
    strokeGeometry(out, size, angle);
    return out;
}

void backgroundRow(const Settings& s, const Frame& f, const Area& a, int y, int& first, int& last)
{
    // A row that lays no pixel answers first > last, which render skips when it builds the box.
    first = INT_MAX;
    last = INT_MIN;
    if (s[BgType] != 0 && s[BgType] != 1)
        return;
    const size_t row = size_t(y) * size_t(f.width);
    const uint8_t* m = f.mask ? f.mask + row : nullptr;
    const uint8_t* src = f.source + row * 4;
    uint8_t* dst = f.destination + row * 4;
    // BgColor's low byte goes first, to match the B, G, R pixel order.
    const uint8_t bg[3] = {uint8_t(s[BgColor]), uint8_t(s[BgColor] >> 8), uint8_t(s[BgColor] >> 16)};
    for (int x = a.left; x < a.right; ++x) {
        // Only a mask byte of 0 counts as unselected; such pixels get no background and do not
        // widen the box.
        if (m && !m[x])
            continue;
        // BgType 0 lays the solid colour, 1 copies the source pixel; the alpha byte is not
        // written.
        const uint8_t* from = s[BgType] == 0 ? bg : src + size_t(x) * 4;
        uint8_t* to = dst + size_t(x) * 4;
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
        first = std::min(first, x);
        last = x;
    }
}

void stampRows(const Settings& s, const Frame& f, const CharMap& brush, const Stroke& k, const Box& box,
               int firstRow, int lastRow)
{
    if (k.side <= 0 || brush.empty())
        return;
    const int half = k.side / 2;
    // Strokes whose box misses the painted box are skipped before any arithmetic.
    if (k.cx + half < box.minX || k.cx - half > box.maxX || k.cy + half < box.minY || k.cy - half > box.maxY)
        return;
    // The stroke's box is clipped to the painted box and to the band's rows, so bands write
    // disjoint rows.
    const int x0 = k.cx - half, y0 = k.cy - half;
    const int rowFrom = std::max({y0, box.minY, firstRow});
    const int rowTo = std::min({y0 + k.side - 1, box.maxY, lastRow});
    const int colFrom = std::max(x0, box.minX);
    const int colTo = std::min(x0 + k.side - 1, box.maxX);
    if (rowFrom > rowTo || colFrom > colTo || k.w == 0)
        return;
    const int bw = brush.width(), bh = brush.height();
    const float fbw = float(bw), fbh = float(bh);
    const int opacity = k.opacity;
    const int colour[3] = {k.b, k.g, k.r};
    const int relief = s[BrushRelief];
    // Relief 1, 2 and 3 divide the relief difference by 3, 2 and 1.
    const int q = 4 - relief == 0 ? 3 : 4 - relief;
    // The texel of the forms' values; false outside the brush.
    auto texel = [&](float u, float v, int& value) {
        // u / w runs 0..1 across the brush. Values in (-1, size) pass and truncate toward 0, so
        // the whole range -1..0 reads column 0.
        const float fu = fbw * (u / k.w), fv = fbh * (v / k.w);
        if (!(fu > -1.0f && fu < fbw && fv > -1.0f && fv < fbh))
            return false;
        value = brush.at(int(fu), int(fv));
        return true;
    };
    for (int row = rowFrom; row <= rowTo; ++row) {
        const float py = float(row - y0);
        // The offset point of column x0 is (1, row - y0); that of the relief's second texel lies
        // one right and one below.
        float u = k.u0 + k.uRow * py + k.uCol;
        float v = k.v0 + k.vRow * py + k.vCol;
        float u2 = k.u0 + k.uRow * (py + 1.0f) + k.uCol * 2.0f;
        float v2 = k.v0 + k.vRow * (py + 1.0f) + k.vCol * 2.0f;
        // The skipped columns get the same additions as the main loop, so a pixel's brush
        // coordinates depend only on its own column and not on where the clip begins.
        for (int col = x0; col < colFrom; ++col) {
            u += k.uCol;
            v += k.vCol;
            u2 += k.uCol;
            v2 += k.vCol;
        }
        uint8_t* d = f.destination + (size_t(row) * size_t(f.width) + size_t(colFrom)) * 4;
        for (int col = colFrom; col <= colTo; ++col, d += 4) {
            int b1 = 0;
            if (texel(u, v, b1)) {
                // The brush gray scaled by the stroke's opacity: gray 200 at opacity 128 gives
                // 100.
                const int c = b1 * opacity / 255;
                if (relief == 0) {
                    for (int ch = 0; ch < 3; ++ch)
                        d[ch] = uint8_t(((255 - c) * d[ch] + colour[ch] * c) / 255);
                } else {
                    int b2 = 0;
                    // The difference from the texel one right and one down gives the relief; where
                    // that texel falls outside the brush, b1 alone is used. Gray 200 and 140 at
                    // relief 2 give e = 30, darkening the colour by 30.
                    const int e = texel(u2, v2, b2) ? (b1 - b2) / q : b1 / q;
                    for (int ch = 0; ch < 3; ++ch) {
                        // Held in a byte so a large e cannot wrap the colour.
                        const int kk = clampByte(colour[ch] - e);
                        d[ch] = uint8_t((kk * c + (255 - c) * d[ch]) / 255);
                    }
                }
            }
            u += k.uCol;
            v += k.vCol;
            u2 += k.uCol;
            v2 += k.vCol;
        }
    }
}

void paperRow(const Settings& s, const Frame& f, const CharMap* paper, const Area& a, int y)
{
    const size_t row = size_t(y) * size_t(f.width);
    const uint8_t* m = f.mask ? f.mask + row : nullptr;
    const uint8_t* src = f.source + row * 4;
    uint8_t* dst = f.destination + row * 4;
    // The paper acts only with a non-empty map and a non-zero relief or threshold.
    const bool textured = paper && !paper->empty() && (s[PaperRelief] != 0 || s[PaperThreshold] != 0);
    // The paper is tiled: row y mod its height here, column x mod its width below.
    const uint8_t* paperRow = textured ? paper->bytes() + size_t(y % paper->height()) * size_t(paper->width()) : nullptr;
    // pw is 1 without paper so that x % pw stays defined though it is not used.
    const int pw = textured ? paper->width() : 1;
    const int bg[3] = {s[BgColor] & 255, (s[BgColor] >> 8) & 255, (s[BgColor] >> 16) & 255};
    for (int x = a.left; x < a.right; ++x) {
        const int mv = m ? m[x] : 255;
        uint8_t* d = dst + size_t(x) * 4;
        const uint8_t* sp = src + size_t(x) * 4;
        int c[3] = {d[0], d[1], d[2]};
        if (paperRow) {
            const int p = paperRow[x % pw];
            // Paper darker than the threshold shows BgColor even when BgType copies the source;
            // threshold 0 never applies and 256 applies everywhere.
            if (p < s[PaperThreshold]) {
                c[0] = bg[0];
                c[1] = bg[1];
                c[2] = bg[2];
            } else {
                // 128 is neutral: relief 50 lightens by 127 x 50 / 255 = 24 at gray 255 and
                // darkens by 25 at gray 0.
                const int t = (p - 128) * s[PaperRelief] / 255;
                for (int& ch : c)
                    ch = clampByte(ch + t);
            }
        }
        // Mask 255 keeps the painting and 0 gives back the source, which also undoes strokes that
        // reached unselected pixels inside the box.
        for (int ch = 0; ch < 3; ++ch)
            d[ch] = uint8_t((c[ch] * mv + (255 - mv) * sp[ch]) / 255);
    }
}

void StrokeCache::clear()
{
    entries_.clear();
    // Frees the memory; a width of -1 matches no picture, so the next cached render refills the
    // entries.
    entries_.shrink_to_fit();
    width_ = height_ = -1;
}

void render(const Settings& settings, const Frame& f, const Area& a, const CharMap* brush, const CharMap* paper,
            StrokeCache* cache, const Progress& progress)
{
    // Without a brush or with an empty area the destination is not written.
    if (!brush || a.left >= a.right || a.top >= a.bottom)
        return;
    const Settings s = heldSettings(settings);
    // One fixed seed: the noise depends only on the indices, so repeated calls draw the same
    // values.
    const GRandom random(kSeed);
    const int rows = a.bottom - a.top;
    const int64_t pixels = int64_t(rows) * (a.right - a.left);

    // Background, and the painted box from each row's first and last laid column.
    std::vector<int> firstCol(static_cast<size_t>(rows)), lastCol(static_cast<size_t>(rows));
    // Rows run in parallel; each writes only its own firstCol and lastCol slots.
    GParallel::forRows(rows, pixels, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r)
            backgroundRow(s, f, a, a.top + r, firstCol[size_t(r)], lastCol[size_t(r)]);
    });
    Box box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int r = 0; r < rows; ++r) {
        if (firstCol[size_t(r)] > lastCol[size_t(r)])
            continue;
        box.minX = std::min(box.minX, firstCol[size_t(r)]);
        box.maxX = std::max(box.maxX, lastCol[size_t(r)]);
        box.minY = std::min(box.minY, a.top + r);
        // Rows are visited top-down, so the last row that laid a pixel is the bottom of the box.
        box.maxY = a.top + r;
    }

    // With no selected pixel the strokes are skipped, but the paper pass still runs.
    if (box.minX <= box.maxX) {
        const int step = gridStep(s);
        const int columns = f.width / step + 1, gridRows = f.height / step + 1;
        const int reach = strokeReach(s);
        // The grid cells whose strokes may reach the box, with one cell of margin: step 10, reach
        // 34 and box.minX 200 give 20 - 3 - 1 = 16.
        const int firstC = std::clamp(box.minX / step - reach / step - 1, 0, columns - 1);
        const int lastC = std::clamp(box.maxX / step + reach / step + 1, 0, columns - 1);
        const int firstR = std::clamp(box.minY / step - reach / step - 1, 0, gridRows - 1);
        const int lastR = std::clamp(box.maxY / step + reach / step + 1, 0, gridRows - 1);
        const int bandRows = lastR - firstR + 1;
        // Progress is reported only for boxes larger than 90,000 square pixels.
        const bool reports =
            progress.start && int64_t(box.maxX - box.minX) * int64_t(box.maxY - box.minY) > 90000;
        if (reports)
            progress.start(bandRows);
        const int64_t boxPixels = int64_t(box.maxX - box.minX + 1) * (box.maxY - box.minY + 1);
        auto centreOf = [&](int cell, int& x, int& y) {
            x = (cell % columns) * step + step / 2;
            y = (cell / columns) * step + step / 2;
        };

        // The cache is used only for grids of at most 2^20 cells; larger grids make their strokes
        // in each band.
        const bool cached = cache && int64_t(columns) * gridRows <= StrokeCache::kMaxCells;
        if (cached) {
            // New settings or a new picture size empty every entry, and an empty entry's key is 0.
            if (cache->settings_ != s || cache->width_ != f.width || cache->height_ != f.height) {
                cache->entries_.assign(size_t(columns) * size_t(gridRows), StrokeCache::Entry{});
                cache->settings_ = s;
                cache->width_ = f.width;
                cache->height_ = f.height;
            }
            // This pass fills every entry before any stamping, each cell written by one band, so
            // the stamping pass only reads the cache.
            GParallel::forRows(bandRows, boxPixels, [&](int g0, int g1) {
                for (int gr = firstR + g0; gr < firstR + g1; ++gr) {
                    for (int c = firstC; c <= lastC; ++c) {
                        const int cell = gr * columns + c;
                        int x = 0, y = 0;
                        centreOf(cell, x, y);
                        // Bit 24 sets a black mean's key apart from an empty entry's 0. makeStroke
                        // reads only the frame's size and the mean, so an unchanged key means an
                        // unchanged stroke.
                        const uint32_t key = meanColour(f, x, y) | 0x01000000u;
                        StrokeCache::Entry& e = cache->entries_[size_t(cell)];
                        if (e.key != key) {
                            e.stroke = makeStroke(random, s, f, cell, key & 0xFFFFFFu);
                            e.key = key;
                        }
                    }
                }
            });
        }

        // Grid row gr owns the output rows gr x step .. gr x step + step - 1; a band stamps every
        // stroke that can reach its rows, in grid order.
        auto band = [&](int g0, int g1) {
            // Grid rows g0..g1 own their output rows, clipped to the box; the first and last bands
            // run to the box's edges.
            int yLo = g0 == 0 ? box.minY : std::max(box.minY, (firstR + g0) * step);
            int yHi = g1 == bandRows ? box.maxY : std::min(box.maxY, (firstR + g1) * step - 1);
            if (yLo > yHi)
                return;
            // The grid rows whose strokes can reach yLo..yHi, with margin. They are stamped in
            // increasing row and column order, so every pixel gets its strokes in the same order
            // for any band split.
            const int grLo = std::max(firstR, (yLo - reach) / step - 2);
            const int grHi = std::min(lastR, (yHi + reach) / step + 1);
            for (int gr = grLo; gr <= grHi; ++gr) {
                for (int c = firstC; c <= lastC; ++c) {
                    const int cell = gr * columns + c;
                    if (cached) {
                        stampRows(s, f, *brush, cache->entries_[size_t(cell)].stroke, box, yLo, yHi);
                    } else {
                        int x = 0, y = 0;
                        centreOf(cell, x, y);
                        const Stroke k = makeStroke(random, s, f, cell, meanColour(f, x, y));
                        stampRows(s, f, *brush, k, box, yLo, yHi);
                    }
                }
            }
        };
        auto steps = [&](int g0, int g1) {
            for (int g = g0; g < g1; ++g)
                progress.step(g);
        };
        // The step callback is passed only when reporting is on and a step function exists.
        if (reports && progress.step)
            GParallel::forRows(bandRows, boxPixels, band, steps);
        else
            GParallel::forRows(bandRows, boxPixels, band);
    }

    // The paper pass runs after every stroke, over the whole area, including pixels the mask sends
    // back to the source.
    GParallel::forRows(rows, pixels, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r)
            paperRow(s, f, paper, a, a.top + r);
    });
}

} // namespace penvara
