// Pixel maths of 8-bit channels: the channel Gaussian, growing and shrinking, polygon filling.
#include "model/pixels/ChannelFilters.h"

#include "libs/GCL/GParallel.h"
#include "model/pixels/EnvProgress.h"
#include "model/pixels/MemChunk.h"
#include "model/pixels/MemSrv.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The normal density sampled 1024 times over -3.3..3.3.
const double* densityTable()
{
    static const auto table = [] {
        std::vector<double> t(1024);
        for (int i = 0; i < 1024; ++i) {
            const double x = i * 6.6 / 1024 - 3.3;
            t[size_t(i)] = std::exp(-x * x / 2) * 0.15915494309189535;
        }
        return t;
    }();
    return table.data();
}

std::unique_ptr<MemChunk> workBuffer(MemSrv& memory, int width, int height)
{
    const int64_t bytes = int64_t(width) * int64_t(height);
    if (bytes < 0 || bytes > 0x7FFFFFFF)
        return nullptr;
    return std::unique_ptr<MemChunk>(MemChunk::create(memory, int32_t(bytes), false));
}

} // namespace

void reportRowProgress(int64_t row, int64_t rows)
{
    if (rows <= 0)
        return;
    const int64_t percent = row * 100 / rows;
    if (percent % 5 == 0)
        envProgressPercent(int(percent));
}

GaussianKernel makeGaussianKernel(int radius)
{
    GaussianKernel kernel;
    int r = int(double(radius) + 0.001);
    r = std::clamp(r, 0, kMaxFeatherRadius);
    kernel.radius = r;
    const double* table = densityTable();
    const int window = 2 * r + 1;
    kernel.weights.resize(size_t(window));
    for (int k = 0; k < window; ++k) {
        kernel.weights[size_t(k)] = table[int(double(k) / double(window) * 1024.0)];
        kernel.sum += kernel.weights[size_t(k)];
    }
    kernel.sumSquared = kernel.sum * kernel.sum;
    return kernel;
}

namespace {

// Four neighbouring doubles; the compiler maps it onto whatever vector registers the processor has.
// Each lane is computed by the same operations as a lone double, so the bytes do not change.
typedef double Lanes __attribute__((vector_size(32)));
constexpr int kStrip = 32;                    // columns worked in registers at a time
constexpr int kLanes = kStrip / 4;            // Lanes per strip
constexpr int kBlockRows = 16;                // output rows whose column sums are kept at once

inline void loadLanes(Lanes& v, const double* p)
{
    std::memcpy(&v, p, sizeof v);
}

// kStrip bytes Step apart from each of rows rows, as doubles.
template <int Step>
void stripToDoubles(const uint8_t* src, int stride, int rows, double* out)
{
    for (int m = 0; m < rows; ++m, src += stride, out += kStrip)
        for (int i = 0; i < kStrip; ++i)
            out[i] = double(src[i * Step]);
}

// A ThreadSanitizer build cannot run the clones' resolver: it runs while the program is being
// loaded, before the sanitizer's runtime is up. Those builds keep the default clone only.
#if defined(__SANITIZE_THREAD__)
#define PM_AVX2_CLONES
#else
#define PM_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#endif

// The vertical sums of one strip: for each output row y of [y0, y1), acc = 0 and then
// acc += w[m - (y - r)] x v(m) over the rows m of the plane inside y - r .. y + r, in that order.
// window holds the strip's rows m0.. as doubles, kLanes Lanes a row; out gets row y at
// out + (y - y0) x outStride.
PM_AVX2_CLONES void verticalStrip(const Lanes* window, int m0, int height,
                                                                    int y0, int y1, int r, const double* w,
                                                                    double* out, size_t outStride)
{
    for (int y = y0; y < y1; ++y) {
        Lanes acc[kLanes] = {};
        const int first = std::max(0, y - r), last = std::min(height - 1, y + r);
        for (int m = first; m <= last; ++m) {
            const double wm = w[m - (y - r)];
            const Lanes* v = window + size_t(m - m0) * kLanes;
            for (int j = 0; j < kLanes; ++j)
                acc[j] += wm * v[j];
        }
        std::memcpy(out + size_t(y - y0) * outStride, acc, sizeof acc);
    }
}

// The horizontal sums of one row of column sums (padded by r zeros on the left and r + kStrip on
// the right): sum = 0, then sum += w[k] x cs[x - r + k] for k = 0 .. 2r; the byte is the truncation
// of sum / S2.
PM_AVX2_CLONES void horizontalRow(const double* padded, int width, int r,
                                                                    const double* w, double sumSquared,
                                                                    uint8_t* dst)
{
    for (int x = 0; x < width; x += kStrip) {
        Lanes acc[kLanes] = {};
        const double* cs = padded + x; // column x - r lies at padded[x]
        for (int k = 0; k <= 2 * r; ++k) {
            const double wk = w[k];
            for (int j = 0; j < kLanes; ++j) {
                Lanes v;
                loadLanes(v, cs + k + 4 * j);
                acc[j] += wk * v;
            }
        }
        double sums[kStrip];
        for (int j = 0; j < kLanes; ++j) {
            const Lanes q = acc[j] / sumSquared;
            std::memcpy(sums + 4 * j, &q, sizeof q);
        }
        const int n = std::min(kStrip, width - x);
        for (int i = 0; i < n; ++i)
            dst[x + i] = uint8_t(int(sums[i]));
    }
}

} // namespace

bool featherPlane(uint8_t* data, int width, int height, int step, int stride, int radius, bool showProgress,
                  MemSrv& memory)
try {
    if (radius <= 0 || width <= 0 || height <= 0)
        return true;
    std::unique_ptr<MemChunk> work = workBuffer(memory, width, height);
    if (!work)
        return false;
    const GaussianKernel kernel = makeGaussianKernel(radius);
    const int r = kernel.radius;
    const double* w = kernel.weights.data();
    uint8_t* out = work->data();
    const int64_t pixels = int64_t(width) * int64_t(height);
    if (showProgress)
        envProgressPercent(0);
    // Rows are independent: each output row reads the plane (untouched until the end) and writes
    // its own row of the work buffer.
    const size_t paddedWidth = size_t(width) + 2 * size_t(r) + kStrip;
    GParallel::forRows(
        height, pixels,
        [&](int firstRow, int endRow) {
            if (kernel.sumSquared <= 0.001) {
                std::memset(out + size_t(firstRow) * size_t(width), 0, size_t(endRow - firstRow) * size_t(width));
                return;
            }
            std::vector<double> columnSums(size_t(kBlockRows) * paddedWidth, 0.0);
            std::vector<Lanes> window(size_t(kBlockRows + 2 * r) * kLanes);
            for (int y0 = firstRow; y0 < endRow; y0 += kBlockRows) {
                const int y1 = std::min(endRow, y0 + kBlockRows);
                const int m0 = std::max(0, y0 - r), m1 = std::min(height - 1, y1 - 1 + r);
                for (int x = 0; x < width; x += kStrip) {
                    const int n = std::min(kStrip, width - x);
                    double* rowValues = reinterpret_cast<double*>(window.data());
                    const uint8_t* src = data + size_t(m0) * size_t(stride) + size_t(x) * size_t(step);
                    if (n == kStrip && step == 1)
                        stripToDoubles<1>(src, stride, m1 - m0 + 1, rowValues);
                    else if (n == kStrip && step == 4)
                        stripToDoubles<4>(src, stride, m1 - m0 + 1, rowValues);
                    else
                        for (int m = m0; m <= m1; ++m, src += stride) {
                            double* v = rowValues + size_t(m - m0) * kStrip;
                            for (int i = 0; i < n; ++i)
                                v[i] = double(src[size_t(i) * size_t(step)]);
                            for (int i = n; i < kStrip; ++i)
                                v[i] = 0.0;
                        }
                    verticalStrip(window.data(), m0, height, y0, y1, r, w, columnSums.data() + r + x, paddedWidth);
                }
                for (int y = y0; y < y1; ++y) {
                    double* padded = columnSums.data() + size_t(y - y0) * paddedWidth;
                    // Columns past the plane count 0; the strips wrote their overhang there.
                    std::fill(padded + r + width, padded + paddedWidth, 0.0);
                    horizontalRow(padded, width, r, w, kernel.sumSquared, out + size_t(y) * size_t(width));
                }
            }
        },
        [&](int firstRow, int endRow) {
            if (showProgress)
                for (int y = firstRow; y < endRow; ++y)
                    reportRowProgress(y, height);
        });
    GParallel::forRows(height, pixels, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            uint8_t* dst = data + size_t(y) * size_t(stride);
            const uint8_t* src = out + size_t(y) * size_t(width);
            if (step == 1)
                std::memcpy(dst, src, size_t(width));
            else
                for (int x = 0; x < width; ++x)
                    dst[size_t(x) * size_t(step)] = src[x];
        }
    });
    if (showProgress)
        envProgressPercent(0);
    return true;
} catch (const std::bad_alloc&) {
    // The row buffers are taken before the plane is touched.
    return false;
}

bool growPlane(uint8_t* data, int width, int height, int n, MemSrv& memory)
try {
    if (n == 0 || width <= 0 || height <= 0)
        return true;
    std::unique_ptr<MemChunk> work = workBuffer(memory, width, height);
    if (!work)
        return false;
    const bool grow = n > 0;
    // In 64 bits: the most negative radius has no positive twin in an int.
    const int r = int(std::min<int64_t>(grow ? int64_t(n) : -int64_t(n), kMaxGrowRadius));
    // Per-column extremes of the window rows, padded by r on each side; the padding never wins
    // (0 for a maximum; a shrunk pixel whose window reaches it is cleared anyway).
    std::vector<uint8_t> padded(size_t(width) + 2 * size_t(r), grow ? 0 : 255);
    uint8_t* columns = padded.data() + r;
    uint8_t* out = work->data();
    envProgressPercent(0);
    for (int y = 0; y < height; ++y) {
        reportRowProgress(y, height);
        uint8_t* dst = out + size_t(y) * size_t(width);
        if (!grow && (y - r < 0 || y + r >= height)) {
            std::memset(dst, 0, size_t(width));
            continue;
        }
        const int m0 = std::max(0, y - r), m1 = std::min(height - 1, y + r);
        std::memcpy(columns, data + size_t(m0) * size_t(width), size_t(width));
        for (int m = m0 + 1; m <= m1; ++m) {
            const uint8_t* src = data + size_t(m) * size_t(width);
            if (grow)
                for (int x = 0; x < width; ++x)
                    columns[x] = std::max(columns[x], src[x]);
            else
                for (int x = 0; x < width; ++x)
                    columns[x] = std::min(columns[x], src[x]);
        }
        std::memcpy(dst, columns - r, size_t(width));
        for (int k = 1; k <= 2 * r; ++k) {
            const uint8_t* cs = columns - r + k;
            if (grow)
                for (int x = 0; x < width; ++x)
                    dst[x] = std::max(dst[x], cs[x]);
            else
                for (int x = 0; x < width; ++x)
                    dst[x] = std::min(dst[x], cs[x]);
        }
        if (!grow) {
            std::memset(dst, 0, size_t(std::min(r, width)));
            if (width - r > 0)
                std::memset(dst + (width - r), 0, size_t(r));
        }
    }
    std::memcpy(data, out, size_t(width) * size_t(height));
    envProgressPercent(0);
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

void fillPolygon(uint8_t* data, int width, int height, const PolygonPoint* points, int count, uint8_t value)
{
    if (count < 1 || width <= 0 || height <= 0)
        return;
    struct Edge {
        int64_t yMin, yMax;
        int64_t x;    // 16.16 fixed point at the current row
        int64_t step; // per row, 16.16
    };
    std::vector<Edge> edges;
    edges.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        PolygonPoint a = points[i], b = points[(i + 1) % count];
        if (a.y == b.y)
            continue;
        if (a.y > b.y)
            std::swap(a, b);
        // 64-bit fixed point: coordinates beyond 32767 stay exact.
        const int64_t dx = int64_t(b.x) - int64_t(a.x), dy = int64_t(b.y) - int64_t(a.y);
        edges.push_back({a.y, b.y, int64_t(a.x) * 65536, dx * 65536 / dy});
    }
    if (edges.empty())
        return;
    std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.yMin < q.yMin; });
    auto byX = [](const Edge& p, const Edge& q) { return p.x < q.x; };
    int64_t y = std::min<int64_t>(edges.front().yMin, height);
    size_t next = 0;
    std::vector<Edge> active;
    while (next < edges.size() && edges[next].yMin == y)
        active.push_back(edges[next++]);
    std::sort(active.begin(), active.end(), byX);
    // Rows above the plane only move the edges on; jump there at once (exact: integer steps).
    if (y < 0) {
        const int64_t target = std::min<int64_t>(0, next < edges.size() ? edges[next].yMin : 0);
        if (target > y) {
            const int64_t rows = target - y;
            std::vector<Edge> kept;
            for (Edge e : active) {
                if (e.yMax > target) {
                    e.x += e.step * rows;
                    kept.push_back(e);
                }
            }
            active.swap(kept);
            y = target;
            while (next < edges.size() && edges[next].yMin == y)
                active.push_back(edges[next++]);
            std::sort(active.begin(), active.end(), byX);
        }
    }
    std::vector<int64_t> toggles;
    while (y < height && (!active.empty() || next < edges.size())) {
        if (y >= 0) {
            uint8_t* row = data + size_t(y) * size_t(width);
            toggles.clear();
            for (const Edge& e : active)
                toggles.push_back(std::max<int64_t>(e.x >> 16, 0));
            std::sort(toggles.begin(), toggles.end());
            for (size_t i = 0; i + 1 < toggles.size(); i += 2) {
                const int64_t from = std::min<int64_t>(toggles[i], width);
                const int64_t to = std::min<int64_t>(toggles[i + 1], width);
                if (to > from)
                    std::memset(row + from, value, size_t(to - from));
            }
            if (toggles.size() % 2 == 1) {
                const int64_t from = std::min<int64_t>(toggles.back(), width);
                std::memset(row + from, value, size_t(width - from));
            }
        }
        ++y;
        std::vector<Edge> kept;
        kept.reserve(active.size() + 2);
        for (Edge e : active) {
            if (e.yMax == y)
                continue;
            e.x += e.step;
            kept.push_back(e);
        }
        active.swap(kept);
        while (next < edges.size() && edges[next].yMin == y)
            active.push_back(edges[next++]);
        std::sort(active.begin(), active.end(), byX);
        if (active.empty())
            break;
    }
}
