// The pixel corrections of a processing sidecar, as plain functions over a 24-bit working bitmap.
#include "imageio/service/CorrectionPipeline.h"

#include "imageio/service/Bitmap24.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace Correction {

namespace {

const uint8_t kSepia[768 * 3] = {
#include "resources/BmpSepia.inc"
};

// trunc toward zero, limited to a byte. Limiting first keeps out-of-range values (sidecars are
// outside input) away from an undefined conversion.
uint8_t clampByte(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return uint8_t(v);
}

// trunc toward zero into an int, limited to a range that no later product can overflow.
int truncAmount(double v)
{
    return int(std::clamp(v, -1.0e6, 1.0e6));
}

// Cubic Bezier point at t for the control points of the contrast curve.
struct P { double x, y; };

P bezier(const P (&c)[4], double t)
{
    const double u = 1.0 - t;
    const double w0 = u * u * u;
    const double w1 = 3.0 * t * u * u;
    const double w2 = 3.0 * t * t * u;
    const double w3 = t * t * t;
    return {w0 * c[0].x + w1 * c[1].x + w2 * c[2].x + w3 * c[3].x,
            w0 * c[0].y + w1 * c[1].y + w2 * c[2].y + w3 * c[3].y};
}

} // namespace

Table identityTable()
{
    Table t;
    for (int i = 0; i < 256; ++i)
        t[i] = uint8_t(i);
    return t;
}

void applyCommon(Bitmap24 &bitmap, const Table &table)
{
    const std::size_t bytes = std::size_t(bitmap.width()) * 3;
    for (int y = 0; y < bitmap.height(); ++y) {
        uint8_t *p = bitmap.row(y);
        for (std::size_t i = 0; i < bytes; ++i)
            p[i] = table[p[i]];
    }
}

void applyChannels(Bitmap24 &bitmap, const Table &blue, const Table &green, const Table &red)
{
    for (int y = 0; y < bitmap.height(); ++y) {
        uint8_t *p = bitmap.row(y);
        for (int x = 0; x < bitmap.width(); ++x, p += 3) {
            p[0] = blue[p[0]];
            p[1] = green[p[1]];
            p[2] = red[p[2]];
        }
    }
}

void removeRedEye(Bitmap24 &bitmap, int left, int top, int right, int bottom)
{
    const int width = bitmap.width();
    const int height = bitmap.height();
    if (!(0 <= left && left < right && right < width && 0 <= top && top < bottom && bottom < height))
        return;
    // Rows of the bitmap are counted from the bottom.
    const int cx = (left + right) / 2;
    const int cr = (2 * height - bottom - top) / 2;
    const double rx2 = double(cx - left) * double(cx - left);
    const double ry2 = double(cr + top - height) * double(cr + top - height);
    if (rx2 == 0.0 || ry2 == 0.0)
        return;
    for (int row = height - bottom; row <= height - top - 1; ++row) {
        uint8_t *line = bitmap.row(row);
        for (int x = left; x < right; ++x) {
            const double dx = x - cx;
            const double dy = row - cr;
            const double d = std::sqrt(dx * dx / rx2 + dy * dy / ry2);
            if (d >= 1.0)
                continue;
            uint8_t *px = line + std::size_t(x) * 3;
            const int b = px[0], g = px[1], r = px[2];
            const int m = std::min({b, g, r});
            const int nb = int((m + 0.4 * (b - m)) * (1.0 - d) + b * d);
            const int nr = int((m + 0.2 * (r - m)) * (1.0 - d) + r * d);
            const int ng = int((m + 0.5 * (nb - m)) * (1.0 - d) + g * d);
            px[0] = clampByte(nb);
            px[1] = clampByte(ng);
            px[2] = clampByte(nr);
        }
    }
}

void toGreyscale(Bitmap24 &bitmap)
{
    for (int y = 0; y < bitmap.height(); ++y) {
        uint8_t *p = bitmap.row(y);
        for (int x = 0; x < bitmap.width(); ++x, p += 3) {
            const uint8_t v = uint8_t((29 * p[0] + 150 * p[1] + 77 * p[2]) >> 8);
            p[0] = p[1] = p[2] = v;
        }
    }
}

const uint8_t *sepiaGradient()
{
    return kSepia;
}

void toSepia(Bitmap24 &bitmap)
{
    for (int y = 0; y < bitmap.height(); ++y) {
        uint8_t *p = bitmap.row(y);
        for (int x = 0; x < bitmap.width(); ++x, p += 3) {
            const int i = (87 * p[0] + 450 * p[1] + 231 * p[2]) / 256;
            const uint8_t *entry = kSepia + std::size_t(767 - i) * 3;
            p[0] = entry[0];
            p[1] = entry[1];
            p[2] = entry[2];
        }
    }
}

Table levelsTable(int min, int max)
{
    if (min >= max)
        return identityTable();
    Table t;
    for (int i = 0; i < 256; ++i) {
        if (i < min)
            t[i] = 0;
        else if (i < max)
            t[i] = clampByte(double((int64_t(i) - min) * 255 / (int64_t(max) - min)));
        else
            t[i] = 255;
    }
    return t;
}

void whiteBalanceTables(uint32_t target, Table &blue, Table &green, Table &red)
{
    const int r = int(target & 0xff);
    const int g = int((target >> 8) & 0xff);
    const int b = int((target >> 16) & 0xff);
    const int a = (r + g + b) / 3;
    auto build = [a](int c, Table &t) {
        for (int i = 0; i < 256; ++i) {
            if (c >= 255) {
                const int k = a < 255 ? a + 1 : 256;
                t[i] = uint8_t((k * i) >> 8);
            } else if (c == 0) {
                t[i] = 0;
            } else {
                t[i] = clampByte(double(a * i / c));
            }
        }
    };
    build(b, blue);
    build(g, green);
    build(r, red);
}

void blurSharpen(Bitmap24 &bitmap, int p)
{
    p = std::clamp(p, -32768, 32767);
    const int ap = std::abs(p);
    const int s = p <= 0 ? 9 : 3;
    const int c = (s - 3) / 2;
    const int f = (ap * c) / 32768;
    const int n = 2 * f + 3;
    const int o = (2 * f + 1) * (2 * f + 1) - 1;
    const int ringCells = 4 * n - 4;
    const float q = float(ap) * float(c + 1) / 32768.0f;
    const float r = q - std::floor(q);

    float inner, ring, centre;
    if (p <= 0) {
        const float total = float(o + 1) + float(ringCells) * r;
        inner = 1.0f / total;
        ring = r / total;
        centre = inner;
    } else {
        inner = -1.0f;
        ring = -r;
        centre = 1.0f + float(o) + float(ringCells) * r;
    }

    const int half = f + 1;
    std::vector<float> weights(std::size_t(n) * std::size_t(n));
    for (int ky = -half; ky <= half; ++ky)
        for (int kx = -half; kx <= half; ++kx) {
            float w;
            if (kx == 0 && ky == 0)
                w = centre;
            else if (std::abs(kx) == half || std::abs(ky) == half)
                w = ring;
            else
                w = inner;
            weights[std::size_t(ky + half) * std::size_t(n) + std::size_t(kx + half)] = w;
        }

    const Bitmap24 source(bitmap);
    const int width = bitmap.width();
    const int height = bitmap.height();
    for (int y = 0; y < height; ++y) {
        uint8_t *out = bitmap.row(y);
        for (int x = 0; x < width; ++x) {
            float sum[3] = {0.0f, 0.0f, 0.0f};
            for (int ky = -half; ky <= half; ++ky) {
                const int sy = y + ky;
                if (sy < 0 || sy >= height)
                    continue;
                const uint8_t *src = source.row(sy);
                const float *wrow = &weights[std::size_t(ky + half) * std::size_t(n)];
                for (int kx = -half; kx <= half; ++kx) {
                    const int sx = x + kx;
                    if (sx < 0 || sx >= width)
                        continue;
                    const float w = wrow[kx + half];
                    const uint8_t *sp = src + std::size_t(sx) * 3;
                    sum[0] += w * float(sp[0]);
                    sum[1] += w * float(sp[1]);
                    sum[2] += w * float(sp[2]);
                }
            }
            uint8_t *op = out + std::size_t(x) * 3;
            op[0] = clampByte(sum[0]);
            op[1] = clampByte(sum[1]);
            op[2] = clampByte(sum[2]);
        }
    }
}

Table gammaTable(int v)
{
    const double g = 1.0 + 0.8 * double(v) / 32768.0;
    Table t;
    for (int i = 0; i < 256; ++i) {
        const double di = i;
        // The quadratic passes through 0 and 255; a hair up keeps rounding from losing the end.
        t[i] = clampByte((1.0 - g) / 127.0 * di * di + (255.0 * g - 128.0) / 127.0 * di + 1e-9);
    }
    return t;
}

Table contrastTable(int v)
{
    P c[4];
    c[0] = {0.0, 0.0};
    c[3] = {255.0, 255.0};
    if (v > 0) {
        const double s = double(v) / 32768.0 * 255.0;
        c[1] = {s, 0.0};
        c[2] = {255.0 - s, 255.0};
    } else {
        const double s = -double(v) / 32768.0 * 255.0;
        c[1] = {0.0, s};
        c[2] = {255.0, 255.0};
    }
    // The curve is sampled at steps of 1/256 of t. Each entry takes the first sample at or right of
    // it: its height when the sample falls on the entry, otherwise the height on the line from the
    // sample before. The sampling only moves forward while the sample lies left of the entry, so
    // it never runs past t = 1, where the curve ends at (255, 255).
    const double step = 1.0 / 256.0;
    double t = 0.0;
    P b = bezier(c, t);
    P p = b;
    Table table;
    for (int i = 0; i < 256; ++i) {
        while (std::trunc(b.x) < i && t < 1.0) {
            p = b;
            t += step;
            b = bezier(c, t);
        }
        double value;
        if (std::trunc(b.x) == i || b.x == p.x)
            value = b.y;
        else
            value = p.y + (double(i) - p.x) / (b.x - p.x) * (b.y - p.y);
        // A hair above, so that an entry that lands exactly on a whole number is not lost to
        // rounding (the flat curve of step 0 is then exactly the identity).
        table[i] = clampByte(value + 1e-9);
    }
    return table;
}

Table brightnessTable(int v)
{
    const double x = 1.0 + double(v) / 32768.0;
    Table t;
    for (int i = 0; i < 256; ++i) {
        if (x > 1.0)
            t[i] = clampByte(double(i) * (2.0 - x) + (x - 1.0) * 256.0);
        else
            t[i] = clampByte(x * double(i));
    }
    return t;
}

ColourAmounts colourCorrectionAmounts(int strength, int angle)
{
    const double sector = 21845.0;
    const double s = strength;
    ColourAmounts a;
    if (angle > 21845 || angle < -21845) {
        const double g = angle < -21845 ? (-sector - angle) / sector : 1.0 - (angle - sector) / sector;
        a.green = truncAmount(s * (1.0 - g));
        a.blue = truncAmount(s * g);
    } else if (angle >= 0) {
        const double g = angle / sector;
        a.red = truncAmount(s * (1.0 - g));
        a.blue = truncAmount(s * g);
    } else {
        // -21845 is the green direction itself, so it belongs with the angles that blend red
        // into green: all of the strength goes to green.
        const double g = -angle / sector;
        a.red = truncAmount(s * (1.0 - g));
        a.green = truncAmount(s * g);
    }
    return a;
}

} // namespace Correction
