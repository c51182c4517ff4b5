// Perspective (effect 50).
#include "effects/distort/FxPerspective.h"

#include "effects/distort/SampleBilinear.h"
#include "effects/distort/TFxPerspectiveDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GStringTable.h"

#include <cmath>

namespace {

// One signed number carries the depth and the direction.
EffectParamBlock theBlock({
    {BlockEntryKind::Int, -45, 45, 15, 49787},
});

// A homogeneous point: w is the weight that x and y are divided by.
struct Vec3 {
    double x, y, w;
};

Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.w - a.w * b.y, a.w * b.x - a.x * b.w, a.x * b.y - a.y * b.x};
}

double dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.w * b.w;
}

} // namespace

FxPerspective::FxPerspective()
{
    panel_ = new TFxPerspectiveDlg(nullptr, this);
    initDefaults();
}

GString FxPerspective::displayName() const
{
    return LoadRStrG(49888);
}

void FxPerspective::setPreset(int n)
{
    // Only preset 0 is defined; any other number leaves the parameters as they are.
    if (n == 0) {
        depth = 15;
        toFront = false;
        // -1 is the word with all four bytes 255.
        backgroundColor = -1;
    }
}

bool FxPerspective::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                          const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const int W = destination.width(), H = destination.height();
    const float hx = float(W) * 0.5f, hy = float(H) * 0.5f;
    // Example, depth 15: c = 1/3, so the top corners get weight 4/3 and, after the division, the
    // top edge is drawn at 3/4 of its width (to the back). To the front, c = -1/3 gives weight 2/3
    // and a top edge 1.5 times as wide. The bottom corners keep weight 1, so the bottom edge never
    // moves.
    float c = float(int(depth)) * (1.0f / 45);
    if (toFront)
        c = -c;
    const float wt = 1 + c;
    // The top-left, top-right and bottom-left corners after tilting, relative to the centre; the
    // cross products are the rows of the inverse mapping.
    const Vec3 O{-hx, -hy, wt}, P{hx, -hy, wt}, Q{-hx, hy, 1};
    const Vec3 U{P.x - O.x, P.y - O.y, P.w - O.w}, V{Q.x - O.x, Q.y - O.y, Q.w - O.w};
    const Vec3 N1 = cross(O, V), N2 = cross(U, O), N3 = cross(V, U);
    const uint32_t background = uint32_t(int32_t(backgroundColor));
    const uint32_t* pixels = source.data();
    const bool still = depth == 0;

    forEffectRows(this, r, [&](int y) {
        const uint32_t* s = source.row(y);
        uint32_t* d = destination.row(y);
        const uint8_t* m = mask ? mask->row(y) : nullptr;
        for (int x = r.left; x < r.right; ++x) {
            // Only a zero mask value leaves the pixel alone; any other value applies the full
            // tilt.
            if (m && m[x] == 0) {
                d[x] = s[x];
                continue;
            }
            if (still) {
                // No tilt samples the pixel's own place exactly.
                d[x] = sampleBilinear(x, y, W, H, pixels, background);
                continue;
            }
            const Vec3 p{double(x) - hx, double(y) - hy, 1};
            // For a pixel p = k(O + sU + tV), the three dots are k·s, k·t and k, each times the
            // same triple product, so a / w and b / w are the fractions s and t across the
            // picture, scaled to pixels by W and H. Example with W = 400, H = 300, depth 15 to the
            // back: the top-left corner is drawn at (50, 37.5), and that position maps back to
            // source (0, 0).
            const float a = float(dot(p, N1)), b = float(dot(p, N2)), w = float(dot(p, N3));
            // When w is 0 the pixel has no source position; -1, -1 puts all four corners outside
            // the map, so it reads the background word.
            double sx = -1, sy = -1;
            if (w != 0) {
                sx = double(W) * a / w;
                sy = double(H) * b / w;
            }
            d[x] = sampleBilinear(sx, sy, W, H, pixels, background);
        }
    });
    return true;
}

uint8_t* FxPerspective::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxPerspective::takeParamBlock()
{
    // The block holds one signed value: its size is the depth, and 0 or above means to the front,
    // so -15 gives depth 15 to the back. The background is reset to -1 on every call.
    const int32_t v = theBlock.value(0);
    depth.setFromOutside(std::abs(double(v)));
    toFront = v >= 0;
    backgroundColor = -1;
}
