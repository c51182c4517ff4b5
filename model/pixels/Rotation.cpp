// Turning pixel maps by any angle, with bilinear sampling and softened edges.
#include "model/pixels/Rotation.h"

#include "libs/GCL/GParallel.h"
#include "libs/GCL/P2D.h"
#include "model/pixels/EnvProgress.h"
#include "model/pixels/MemSrv.h"
#include "model/pixels/MemChunk.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/PixelRows.h"
#include "model/pixels/Selection.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

int exactQuarterTurns(double angle)
{
    constexpr double quarter = std::numbers::pi / 2;
    if (!std::isfinite(angle) || std::fabs(angle) > 1e9)
        return -1;
    const double turns = std::round(angle / quarter);
    // Degrees typed with any number of decimals stay far from this; converting a whole multiple
    // of 90 degrees to radians comes within a few units in the last place.
    if (std::fabs(angle - turns * quarter) > 1e-9 * std::max(1.0, std::fabs(angle)))
        return -1;
    return int(std::fmod(std::fmod(turns, 4.0) + 4.0, 4.0));
}

RotatedHalfSize rotatedCropHalfSize(double width, double height, double angle)
{
    constexpr double pi = std::numbers::pi;
    double p = width / 2, q = height / 2;
    const double g = height / width;
    // Every odd quarter turn, whatever way its angle was reached: the turned map is height wide.
    if (const int quarters = exactQuarterTurns(angle); quarters == 1 || quarters == 3)
        return {q, q * g};
    double r = angle;
    while (r >= pi)
        r -= pi;
    while (r < 0)
        r += pi;
    if (r >= pi / 2) {
        r -= pi / 2;
        std::swap(p, q);
    }
    if (r == 0)
        return {p, q};
    const double c = std::cos(r), s = std::sin(r);
    const P2D a(-p * c + q * s, p * s + q * c);
    const P2D b(p * c + q * s, -p * s + q * c);
    const double s1 = (b.y - a.y) / (b.x - a.x);
    const double c1 = a.y - a.x * s1;
    const double s2 = (-b.y - a.y) / (b.x + a.x);
    const double c2 = a.y + a.x * s2;
    const double x1 = -c1 / (s1 - g), y1 = c1 + s1 * x1;
    const double x2 = -c2 / (s2 - g), y2 = c2 + s2 * x2;
    if (y1 >= y2)
        return {x2, y2};
    return {x1, y1};
}

namespace {

struct Sampler {
    int width, height;
    bool topHorizontal, leftVertical;

    // The source position of a result pixel after edge softening, and the two columns and rows
    // with their weights.
    struct Taps {
        int x0, x1, y0, y1;
        float wx, wy;
    };

    Taps taps(float sx, float sy) const
    {
        if (!topHorizontal) {
            if (sy < 1.0f)
                sy -= 2.0f;
            else if (sy > float(height - 2))
                sy += 1.0f;
        }
        if (!leftVertical) {
            if (sx < 1.0f)
                sx -= 2.0f;
            else if (sx > float(width - 2))
                sx += 1.0f;
        }
        Taps t;
        t.x0 = int(sx);
        t.x1 = int(sx + 1.0f);
        t.y0 = int(sy);
        t.y1 = int(sy + 1.0f);
        if (leftVertical && t.x1 == width)
            t.x1 = width - 1;
        if (topHorizontal && t.y1 == height)
            t.y1 = height - 1;
        t.wx = sx >= 0.0f ? 1.0f - (sx - float(t.x0)) : float(t.x0) - sx;
        t.wy = sy >= 0.0f ? 1.0f - (sy - float(t.y0)) : float(t.y0) - sy;
        return t;
    }

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// What floating point may take off or add to a length that is meant to be whole, in pixels.
constexpr double kSideSlack = 1e-6;

// A side of the result: at least 1, and a value that is not a number (from a map without pixels)
// or past the 32-bit range never reaches the integer conversion. A cropped side keeps the whole
// pixels inside its length (a length just below a whole number through rounding counts as that
// number); an enlarged side holds all of its length.
int resultSide(double v, bool holdAll)
{
    v = holdAll ? std::ceil(v - kSideSlack) : std::floor(v + kSideSlack);
    if (!(v >= 1.0))
        return 1;
    if (v >= 2147483647.0)
        return 2147483647;
    return int(v);
}

inline uint8_t mix(float wx, float wy, float v00, float v10, float v01, float v11)
{
    const float top = wx * v00 + (1.0f - wx) * v10;
    const float bottom = wx * v01 + (1.0f - wx) * v11;
    return uint8_t(int(bottom + (top - bottom) * wy));
}

} // namespace

bool PixMapARGB32::rotate(bool crop, double angle, int progressFrom, int progressTo, const GColor& background,
                          PixChannel* channel)
{
    if (angle == 0)
        return true;
    if (channel && channel->size() != size_)
        return false;
    if (size_.width <= 0 || size_.height <= 0)
        return true; // nothing to turn
    const int width = size_.width, height = size_.height;
    // Whole quarter turns move whole pixels: sampling them would blur the edges with the
    // background and let rounding lose a row.
    const int quarters = exactQuarterTurns(angle);
    const double cx = double(width) / 2, cy = double(height) / 2;
    const double phi = -angle, c = std::cos(phi), s = std::sin(phi);
    auto turn = [&](double x, double y) { return P2D(c * (x - cx) + s * (y - cy), -s * (x - cx) + c * (y - cy)); };
    P2D corners[4] = {turn(0, 0), turn(width, 0), turn(width, height), turn(0, height)};

    GSize result;
    P2D shift;
    GRect window;   // of the map turned by whole quarters
    if (quarters >= 0) {
        const GSize turned = quarters % 2 ? GSize(height, width) : size_;
        result = turned;
        if (crop) {
            // The crop rectangle of the turned map, centred on whole pixels.
            const RotatedHalfSize half = rotatedCropHalfSize(width, height, angle);
            result = GSize(std::min(resultSide(2 * half.halfWidth, false), turned.width),
                           std::min(resultSide(2 * half.halfHeight, false), turned.height));
        }
        window = GRect(GPoint((turned.width - result.width) / 2, (turned.height - result.height) / 2), result);
    } else if (!crop) {
        double minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
        for (const P2D& p : corners) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        // Wide enough for the whole turned picture, which lies centred in it.
        const double extentX = maxX - minX, extentY = maxY - minY;
        result = GSize(resultSide(extentX, true), resultSide(extentY, true));
        shift = P2D((result.width - extentX) / 2 - minX, (result.height - extentY) / 2 - minY);
    } else {
        const RotatedHalfSize half = rotatedCropHalfSize(width, height, angle);
        result = GSize(resultSide(2 * half.halfWidth, false), resultSide(2 * half.halfHeight, false));
        shift = P2D(half.halfWidth, half.halfHeight);
    }
    result.width = std::max(result.width, 1);
    result.height = std::max(result.height, 1);
    if (int64_t(result.width) * result.height > kMaxMapPixels)
        return false;
    for (P2D& p : corners)
        p = p + shift;

    std::unique_ptr<MemChunk> storage = newStorage(result);
    if (!storage)
        return false;
    std::unique_ptr<Selection> turnedChannel;
    if (channel)
        turnedChannel = std::make_unique<Selection>(result);

    if (quarters >= 0) {
        pixelrows::turnWindow(data(), width, height, quarters, window, reinterpret_cast<uint32_t*>(storage->data()));
        if (channel)
            pixelrows::turnWindow(channel->data(), width, height, quarters, window, turnedChannel->data());
        for (int y = 0; y < result.height; y += 5)
            envProgress(progressFrom + int(int64_t(y) * (progressTo - progressFrom) / result.height), 100);
    } else {
        // Background bytes in memory order blue, green, red, alpha: the high bytes of the channels.
        const uint8_t bg[4] = {uint8_t(background.blue >> 8), uint8_t(background.green >> 8),
                               uint8_t(background.red >> 8), uint8_t(background.alpha >> 8)};
        const P2D p0 = corners[0], e1 = corners[1] - corners[0], e3 = corners[3] - corners[0];
        const double det = e1.x * e3.y - e1.y * e3.x;
        const Sampler sampler{width, height, corners[1].y == corners[0].y, corners[3].x == corners[0].x};
        const uint8_t* source = bytes();
        const uint8_t* mask = channel ? channel->data() : nullptr;
        uint8_t* target = storage->data();
        uint8_t* targetMask = turnedChannel ? turnedChannel->data() : nullptr;

        const auto turnRows = [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                uint8_t* out = target + size_t(y) * size_t(result.width) * 4;
                uint8_t* outMask = targetMask ? targetMask + size_t(y) * size_t(result.width) : nullptr;
                const double dy = double(y) - p0.y;
                const double dyE3x = dy * e3.x, e1xDy = e1.x * dy;
                // The source positions of a run of pixels first, in a loop without branches that the
                // compiler turns into vector code (same operations per pixel), then the sampling.
                constexpr int kRun = 256;
                float runX[kRun], runY[kRun];
                for (int x = 0; x < result.width; ++x) {
                    const int i = x % kRun;
                    if (i == 0) {
                        const int n = std::min(kRun, result.width - x);
                        if (det != 0) {
                            // Cramer's rule for (x, y) = P0 + u (P1 - P0) + v (P3 - P0).
                            for (int k = 0; k < n; ++k) {
                                const double dx = double(x + k) - p0.x;
                                const double u = (dx * e3.y - dyE3x) / det;
                                const double v = (e1xDy - e1.y * dx) / det;
                                runX[k] = float(double(width) * u);
                                runY[k] = float(double(height) * v);
                            }
                        } else {
                            std::fill(runX, runX + n, -1.0f);
                            std::fill(runY, runY + n, -1.0f);
                        }
                    }
                    const Sampler::Taps t = sampler.taps(runX[i], runY[i]);
                    const bool in00 = sampler.inside(t.x0, t.y0), in10 = sampler.inside(t.x1, t.y0);
                    const bool in01 = sampler.inside(t.x0, t.y1), in11 = sampler.inside(t.x1, t.y1);
                    const uint8_t* q00 = in00 ? source + (size_t(t.y0) * size_t(width) + size_t(t.x0)) * 4 : bg;
                    const uint8_t* q10 = in10 ? source + (size_t(t.y0) * size_t(width) + size_t(t.x1)) * 4 : bg;
                    const uint8_t* q01 = in01 ? source + (size_t(t.y1) * size_t(width) + size_t(t.x0)) * 4 : bg;
                    const uint8_t* q11 = in11 ? source + (size_t(t.y1) * size_t(width) + size_t(t.x1)) * 4 : bg;
                    for (int k = 0; k < 4; ++k)
                        out[size_t(x) * 4 + size_t(k)] =
                            mix(t.wx, t.wy, float(q00[k]), float(q10[k]), float(q01[k]), float(q11[k]));
                    if (outMask) {
                        auto at = [&](bool in, int sxi, int syi) {
                            return in ? float(mask[size_t(syi) * size_t(width) + size_t(sxi)]) : 0.0f;
                        };
                        outMask[x] = mix(t.wx, t.wy, at(in00, t.x0, t.y0), at(in10, t.x1, t.y0), at(in01, t.x0, t.y1),
                                         at(in11, t.x1, t.y1));
                    }
                }
            }
        };
        GParallel::forRows(result.height, int64_t(result.width) * result.height, turnRows, [&](int first, int last) {
            for (int y = first; y < last; ++y)
                if (y % 5 == 0)
                    envProgress(progressFrom + int(int64_t(y) * (progressTo - progressFrom) / result.height), 100);
        });
    }

    adopt(std::move(storage), result);
    // Taking the turned channel's storage cannot fail, so map and channel change together.
    if (channel)
        channel->swapContents(*turnedChannel);
    return true;
}
