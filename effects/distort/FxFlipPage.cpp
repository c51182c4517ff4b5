// Flip page (effect 37).
#include "effects/distort/FxFlipPage.h"

#include "effects/distort/TFxFlipPageDlg.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// A real position or index as an int, truncated; held at +-1e9 first, since a steep fold
// (a tangent near its pole) gives values no int holds, and NaN counts as 0.
int truncInt(double v)
{
    // v == v fails only for NaN.
    if (!(v == v))
        return 0;
    return int(std::trunc(std::clamp(v, -1e9, 1e9)));
}

uint32_t mix(uint32_t p, uint32_t q, double x)
{
    // k/256 is p's weight: x = 0.25 gives k = 64 and (a * 64 + b * 192) >> 8. Only B, G and R are
    // filled; the top byte stays 0.
    const int k = truncInt(x * 256);
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        const int a = int((p >> shift) & 255), b = int((q >> shift) & 255);
        out |= uint32_t(((a * k + b * (256 - k)) >> 8) & 255) << shift;
    }
    return out;
}

uint32_t darken(uint32_t p, int v)
{
    const double f = double(v) / 255;
    // Each channel loses (v/255)^2 * 255, floored at 0: v = 128 takes 64 off, and v = 255 gives
    // black.
    const int k = int(std::trunc(f * f * 255));
    uint32_t out = 0;
    for (int shift : {0, 8, 16})
        out |= uint32_t(std::max(0, int((p >> shift) & 255) - k)) << shift;
    return out;
}

// The geometry of one turn, in the corner's own coordinates: a along the main axis, b across.
struct Turn {
    // x0 is where the turned part starts along a. cx and cy are the curl circle's centre measured
    // from x0, rho is its radius, and cc is that centre's squared distance from the origin. s1 and
    // s2 are slopes whose angles are a1 and a2.
    double x0, s1, s2, a1, a2, cx, cy, rho, cc;
    const uint32_t* paper;
    uint32_t background;

    uint32_t shade(double a, double b, uint32_t p) const
    {
        // A point with d < 0, or with b above d * s1, keeps its pixel; below d * s2 it shows the
        // background. Between the two, l maps the angle of (d, b) from a2..a1 onto 0..255 for the
        // paper shade and the darkening.
        const int d = truncInt(a - x0);
        if (d < 0)
            return p;
        const int f = truncInt(d * s1);
        if (b > f)
            return p;
        const bool onFold = b == f;
        const int m = truncInt(d * s2);
        uint32_t result;
        if (b < m) {
            result = background;
        } else {
            const bool onEdge = b == m;
            int l = 128;
            if (d != 0)
                l = std::clamp(truncInt((std::atan(b / d) - a2) * 255 / (a1 - a2)), 0, 255);
            const double r = std::sqrt((d - cx) * (d - cx) + (b - cy) * (b - cy));
            const int o = truncInt(r), n = truncInt(rho);
            if (o < n) {
                result = darken(p, 255 - l);
            } else {
                const int64_t bi = int64_t(b);
                // The squares are taken in 64 bits, since d and b can reach 1e9 after truncInt's
                // hold.
                if (double(int64_t(d) * d + bi * bi) > cc)
                    result = b < cy ? background : darken(p, 255 - l);
                else
                    result = paper[l];
                // A pixel on the circle's truncated radius blends both sides by the fractional
                // part of r. onEdge and onFold soften the two straight edges the same way, using
                // their own fractional parts.
                if (o == n)
                    result = mix(result, darken(p, 255 - l), r - o);
            }
            if (onEdge)
                result = mix(background, result, d * s2 - m);
        }
        if (onFold)
            result = mix(result, p, d * s1 - f);
        return result;
    }
};

} // namespace

FxFlipPage::FxFlipPage()
{
    panel_ = new TFxFlipPageDlg(nullptr, this);
    initDefaults();
}

GString FxFlipPage::displayName() const
{
    return LoadRStrG(50004);
}

void FxFlipPage::setPreset(int n)
{
    if (n == 0) {
        edge = 1;
        width = 79;
        height = 68;
        backgroundColor = 0xFFFFFF;
        paperColor = 7109764;
        vertical = true;
    }
}

std::array<uint32_t, 256> FxFlipPage::paperTable(uint32_t paper)
{
    std::array<uint32_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const double u = i / 256.0;
        const double s = std::sin(u * kPi) * (std::sin(u * kPi * 5) + 1);
        // i = 0 gives L = 256, which is the paper colour itself; i = 128 (u = 0.5) gives s = 2 and
        // L = 0, which is pure white.
        const int L = int(std::trunc(256 - s * 128));
        uint32_t entry = 0;
        for (int shift : {0, 8, 16})
            entry |= uint32_t(((int((paper >> shift) & 255) * L + (256 - L) * 255) >> 8) & 255) << shift;
        table[size_t(i)] = entry;
    }
    return table;
}

bool FxFlipPage::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    // The paper table is made again only when the paper colour changes.
    const uint32_t paperColour = uint32_t(int(paperColor)) & 0xFFFFFF;
    // paperFor_ records the colour paper_ was built for, so the table carries over between
    // applies.
    if (paperFor_ != int64_t(paperColour)) {
        paper_ = paperTable(paperColour);
        paperFor_ = paperColour;
    }
    const std::array<uint32_t, 256>& paper = paper_;
    const int W = destination.width(), H = destination.height();
    const bool vert = vertical;
    // c runs along the main axis and e across it; vertical swaps them.
    const double c = vert ? H : W, e = vert ? W : H;
    // A size of 0 (or beyond the picture) from stored parameters is held in 1..100 and kept.
    width = std::clamp(int(width), 1, 100);
    height = std::clamp(int(height), 1, 100);
    const double g = vert ? c * height * 0.01 : c * width * 0.01;
    // For example, W = 400, H = 300, not vertical, width 50 and height 40 give c = 400, g = 200, e
    // = 300 and h = 120.
    const double h = vert ? e * width * 0.01 : e * height * 0.01;

    Turn turn{};
    turn.x0 = c - g;
    const double alpha = std::atan(h / g);
    const double T = std::tan((kPi / 2 - alpha) * 0.5) * h;
    const double u = (3 * kPi / 2 - alpha) / (2 * kPi);
    turn.rho = 1 / (1 / T + 2 * kPi * u / h);
    turn.cy = 2 * kPi * turn.rho * u;
    turn.cx = c - turn.rho - turn.x0;
    turn.cc = turn.cx * turn.cx + turn.cy * turn.cy;
    turn.s1 = h / g;
    turn.a1 = std::atan(turn.s1);
    double D = std::sqrt(turn.cy * turn.cy + (g - turn.rho) * (g - turn.rho));
    // A D of 0 would divide by zero in the asin argument, and the clamp keeps rounding from
    // pushing that argument past 1 into NaN.
    if (D == 0)
        D = 1;
    turn.a2 = alpha - 2 * std::asin(std::clamp(turn.rho / D, -1.0, 1.0));
    turn.s2 = std::tan(turn.a2);
    turn.paper = paper.data();
    turn.background = uint32_t(int(backgroundColor)) & 0xFFFFFF;

    // edge picks the mirroring of (a, b); a value outside 0..3 leaves every selected pixel with
    // its source colour.
    int k = edge;
    // Turned vertically, each corner keeps its name on the picture.
    if (vert && (k == 0 || k == 3))
        k = 3 - k;

    forEffectRows(this, r, [&](int y) {
        const uint32_t* s = source.row(y);
        uint32_t* d = destination.row(y);
        const uint8_t* m = mask ? mask->row(y) : nullptr;
        for (int x = r.left; x < r.right; ++x) {
            const uint32_t p = s[x] & 0x00FFFFFFu;
            uint32_t out = p;
            // The mask only selects, so any nonzero byte turns the pixel fully, and the
            // destination alpha is kept either way.
            if (!m || m[x] != 0) {
                const double a = vert ? y : x, b = vert ? x : y;
                switch (k) {
                case 0: out = turn.shade(a, b, p); break;
                case 1: out = turn.shade(a, e - b, p); break;
                case 2: out = turn.shade(c - a, b, p); break;
                case 3: out = turn.shade(c - a, e - b, p); break;
                default: break;
                }
            }
            d[x] = (d[x] & 0xFF000000u) | out;
        }
    });
    return true;
}
