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

// What the bands of one channel Gaussian share.
struct GaussJob {
    const uint8_t* data;
    int width, height, step, stride, r;
    const double* w;
    double sumSquared;
    uint8_t* out;
};

constexpr int kBlockRows = 16; // output rows whose column sums are kept at once

// The channel Gaussian of a band of rows, in strips of L x N neighbouring columns: N vectors of L
// doubles, enough independent sums to keep the processor's adders busy. Each lane is computed by
// the same operations, in the same order, as a lone double, so the bytes never depend on L or N.
template <int L, int N>
struct GaussBands {
    typedef double V __attribute__((vector_size(8 * L)));
    static constexpr int kStrip = L * N;

    // kStrip bytes Step apart from each of rows rows, as doubles.
    template <int Step>
    [[gnu::always_inline]] static inline void toDoubles(const uint8_t* src, int stride, int rows, double* out)
    {
        for (int m = 0; m < rows; ++m, src += stride, out += kStrip)
            for (int i = 0; i < kStrip; ++i)
                out[i] = double(src[i * Step]);
    }

    // The vertical sums of one strip: for each output row y of [y0, y1), acc = 0 and then
    // acc += w[m - (y - r)] x v(m) over the rows m of the plane inside y - r .. y + r, in that
    // order. window holds the strip's rows from m0 on, kStrip doubles a row.
    [[gnu::always_inline]] static inline void vertical(const GaussJob& j, const double* window, int m0, int y0,
                                                       int y1, double* out, size_t outStride)
    {
        for (int y = y0; y < y1; ++y) {
            V acc[N] = {};
            const int first = std::max(0, y - j.r), last = std::min(j.height - 1, y + j.r);
            for (int m = first; m <= last; ++m) {
                const double wm = j.w[m - (y - j.r)];
                const double* row = window + size_t(m - m0) * kStrip;
                for (int i = 0; i < N; ++i) {
                    V v;
                    std::memcpy(&v, row + L * i, sizeof v);
                    acc[i] += wm * v;
                }
            }
            std::memcpy(out + size_t(y - y0) * outStride, acc, sizeof acc);
        }
    }

    // The horizontal sums of one row of column sums (padded by r zeros on the left, r + kStrip on
    // the right): sum = 0, then sum += w[k] x cs[x - r + k] for k = 0 .. 2r; the byte is the
    // truncation of sum / S2.
    [[gnu::always_inline]] static inline void horizontal(const GaussJob& j, const double* padded, uint8_t* dst)
    {
        for (int x = 0; x < j.width; x += kStrip) {
            V acc[N] = {};
            const double* cs = padded + x; // column x - r lies at padded[x]
            for (int k = 0; k <= 2 * j.r; ++k) {
                const double wk = j.w[k];
                for (int i = 0; i < N; ++i) {
                    V v;
                    std::memcpy(&v, cs + k + L * i, sizeof v);
                    acc[i] += wk * v;
                }
            }
            double sums[kStrip];
            for (int i = 0; i < N; ++i) {
                const V q = acc[i] / j.sumSquared;
                std::memcpy(sums + L * i, &q, sizeof q);
            }
            const int n = std::min(kStrip, j.width - x);
            for (int i = 0; i < n; ++i)
                dst[x + i] = uint8_t(int(sums[i]));
        }
    }

    // Rows [firstRow, endRow) of the result into the work buffer, in blocks of kBlockRows whose
    // column sums stay in cache; each strip's source rows are turned into doubles once per block.
    [[gnu::always_inline]] static inline void run(const GaussJob& j, int firstRow, int endRow)
    {
        const size_t paddedWidth = size_t(j.width) + 2 * size_t(j.r) + kStrip;
        std::vector<double> columnSums(size_t(kBlockRows) * paddedWidth, 0.0);
        std::vector<double> window(size_t(kBlockRows + 2 * j.r) * kStrip);
        double* rowValues = window.data();
        for (int y0 = firstRow; y0 < endRow; y0 += kBlockRows) {
            const int y1 = std::min(endRow, y0 + kBlockRows);
            const int m0 = std::max(0, y0 - j.r), m1 = std::min(j.height - 1, y1 - 1 + j.r);
            for (int x = 0; x < j.width; x += kStrip) {
                const int n = std::min(kStrip, j.width - x);
                const uint8_t* src = j.data + size_t(m0) * size_t(j.stride) + size_t(x) * size_t(j.step);
                if (n == kStrip && j.step == 1)
                    toDoubles<1>(src, j.stride, m1 - m0 + 1, rowValues);
                else if (n == kStrip && j.step == 4)
                    toDoubles<4>(src, j.stride, m1 - m0 + 1, rowValues);
                else
                    for (int m = m0; m <= m1; ++m, src += j.stride) {
                        double* v = rowValues + size_t(m - m0) * kStrip;
                        for (int i = 0; i < n; ++i)
                            v[i] = double(src[size_t(i) * size_t(j.step)]);
                        for (int i = n; i < kStrip; ++i)
                            v[i] = 0.0;
                    }
                vertical(j, window.data(), m0, y0, y1, columnSums.data() + j.r + x, paddedWidth);
            }
            for (int y = y0; y < y1; ++y) {
                double* padded = columnSums.data() + size_t(y - y0) * paddedWidth;
                // Columns past the plane count 0; the strips wrote their overhang there.
                std::fill(padded + j.r + j.width, padded + paddedWidth, 0.0);
                horizontal(j, padded, j.out + size_t(y) * size_t(j.width));
            }
        }
    }
};

// One build of the bands per vector width the processor may have. (A build for 512-bit vectors
// measured no faster than this one.)
__attribute__((target("avx2"))) void gaussBandsAvx2(const GaussJob& j, int firstRow, int endRow)
{
    GaussBands<4, 8>::run(j, firstRow, endRow);
}
void gaussBandsBaseline(const GaussJob& j, int firstRow, int endRow)
{
    GaussBands<2, 8>::run(j, firstRow, endRow);
}

using GaussBandsFunction = void (*)(const GaussJob&, int, int);
GaussBandsFunction gaussBandsForThisProcessor()
{
    static const GaussBandsFunction chosen = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2"))
            return &gaussBandsAvx2;
        return &gaussBandsBaseline;
    }();
    return chosen;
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
    uint8_t* out = work->data();
    const GaussJob job{data, width, height, step, stride, kernel.radius, kernel.weights.data(), kernel.sumSquared, out};
    const GaussBandsFunction bands = gaussBandsForThisProcessor();
    const int64_t pixels = int64_t(width) * int64_t(height);
    if (showProgress)
        envProgressPercent(0);
    // Rows are independent: each output row reads the plane (untouched until the end) and writes
    // its own row of the work buffer.
    GParallel::forRows(
        height, pixels,
        [&](int firstRow, int endRow) {
            if (kernel.sumSquared > 0.001)
                bands(job, firstRow, endRow);
            else
                std::memset(out + size_t(firstRow) * size_t(width), 0, size_t(endRow - firstRow) * size_t(width));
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
