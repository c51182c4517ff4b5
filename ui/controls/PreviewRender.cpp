#include "ui/controls/PreviewRender.h"

#include "libs/GCL/GParallel.h"
#include "model/pixels/PixMapARGB32.h"

#include <algorithm>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#define PM_PREVIEW_X86 1
#endif

int previewZoomStep(int p)
{
    return p >= 15 ? (p - 14) * 65536 : 65536 / (16 - p);
}

double previewZoomFactor(int p)
{
    return p >= 15 ? double(p - 14) : 1.0 / double(16 - p);
}

namespace {

// The three gamma tables, each entry already in its channel's byte of a pixel word, and whether
// they leave every value as it is (then nothing is looked up).
struct GammaTables {
    explicit GammaTables(const uint8_t* gamma)
    {
        identity = true;
        for (int v = 0; v < 256; ++v) {
            r[v] = uint32_t(gamma[v]) << 16;
            g[v] = uint32_t(gamma[256 + v]) << 8;
            b[v] = gamma[512 + v];
            identity = identity && gamma[v] == v && gamma[256 + v] == v && gamma[512 + v] == v;
        }
    }
    // The picture pixel with its colour through the tables; the alpha stays in the top byte.
    uint32_t map(uint32_t p) const { return (p & 0xFF000000u) | r[(p >> 16) & 0xFF] | g[(p >> 8) & 0xFF] | b[p & 0xFF]; }
    uint32_t r[256], g[256], b[256];
    bool identity;
};

// Runs of device columns that share one checker square column and lie wholly on the picture or
// wholly off it. The same for every row of a view, so a view works them out once.
struct ColumnRun {
    int from, to;
    int parity;     // the checker square column's index, odd or even
    bool picture;   // the columns show picture pixels
};

std::vector<ColumnRun> columnRuns(const PreviewViewGeometry& g, int pictureWidth)
{
    std::vector<ColumnRun> runs;
    const int width = g.deviceWidth();
    if (width <= 0)
        return runs;
    const int64_t x0 = g.baseX();
    const int step = g.deviceStep();
    // The picture column of device column j grows with j: the columns on the picture are one run
    // [first, last), found by bisection.
    auto firstWhere = [&](auto pred) {
        int lo = 0, hi = width;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (pred(((int64_t(mid) * step) >> 16) + x0))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    const int first = pictureWidth > 0 ? firstWhere([](int64_t x) { return x >= 0; }) : width;
    const int last = pictureWidth > 0 ? std::max(first, firstWhere([&](int64_t x) { return x >= pictureWidth; })) : width;
    for (int j = 0; j < width;) {
        const int k = g.checkerIndex(j);
        // the first column of the next checker square
        int e;
        if (g.ratio == 1)
            e = (k + 1) << 4;
        else {
            e = std::max(j + 1, int(std::min<double>(width, std::ceil(16.0 * (k + 1) * g.ratio))));
            while (e > j + 1 && g.checkerIndex(e - 1) != k)
                --e;
            while (e < width && g.checkerIndex(e) == k)
                ++e;
        }
        e = std::min(e, width);
        const int cuts[4] = {j, std::clamp(first, j, e), std::clamp(last, j, e), e};
        for (int c = 0; c < 3; ++c)
            if (cuts[c + 1] > cuts[c])
                runs.push_back({cuts[c], cuts[c + 1], k & 1, c == 1});
        j = e;
    }
    return runs;
}

// Blue, green and red become grey c; the fourth byte of each view pixel is kept.
inline void fillGrey(uint32_t* out, int n, uint32_t c)
{
    const uint32_t v = c * 0x010101u;
    for (int k = 0; k < n; ++k)
        out[k] = (out[k] & 0xFF000000u) | v;
}

// Opaque pixels: their colour as it is.
inline void putOpaque(uint32_t* out, const uint32_t* px, int n)
{
    for (int k = 0; k < n; ++k)
        out[k] = (out[k] & 0xFF000000u) | (px[k] & 0x00FFFFFFu);
}

// The vector instructions the blending uses: 2 AVX2, 1 SSE2, 0 none.
int processorVectorLevel()
{
#if PM_PREVIEW_X86
    return __builtin_cpu_supports("avx2") ? 2 : 1;
#else
    return 0;
#endif
}

std::atomic<int> g_vectorLevel{processorVectorLevel()};

// Each gamma-mapped pixel over grey c by its alpha: with a = A x 256 / 255, every channel becomes
// c + (((v - c) x a) >> 8). Since c x 256 is a multiple of 256 this equals
// (c x (256 - a) + v x a) >> 8, a sum of non-negative terms that never passes 65280, so the
// pixels go through 16-bit lanes; a = A + ((A + 1) >> 8) is A x 256 / 255 for 0..255.
#if PM_PREVIEW_X86
// Two pixels, 16 bits a channel, over grey.
inline __m128i blendLanes(__m128i v, __m128i grey)
{
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
    a = _mm_add_epi16(a, _mm_srli_epi16(_mm_add_epi16(a, _mm_set1_epi16(1)), 8));
    const __m128i sum =
        _mm_add_epi16(_mm_mullo_epi16(grey, _mm_sub_epi16(_mm_set1_epi16(256), a)), _mm_mullo_epi16(v, a));
    return _mm_srli_epi16(sum, 8);
}

// Four pixels at a time from k; returns the pixels done.
int blendOverSse2(uint32_t* out, const uint32_t* px, int n, uint32_t c, int k)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i grey = _mm_set1_epi16(short(c));
    const __m128i top = _mm_set1_epi32(int(0xFF000000u));
    for (; k + 4 <= n; k += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + k));
        const __m128i mixed =
            _mm_packus_epi16(blendLanes(_mm_unpacklo_epi8(p, zero), grey), blendLanes(_mm_unpackhi_epi8(p, zero), grey));
        const __m128i kept = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + k)), top);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_or_si128(kept, _mm_andnot_si128(top, mixed)));
    }
    return k;
}

__attribute__((target("avx2"))) inline __m256i blendLanesAvx2(__m256i v, __m256i grey)
{
    __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xFF), 0xFF);
    a = _mm256_add_epi16(a, _mm256_srli_epi16(_mm256_add_epi16(a, _mm256_set1_epi16(1)), 8));
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(grey, _mm256_sub_epi16(_mm256_set1_epi16(256), a)),
                                         _mm256_mullo_epi16(v, a));
    return _mm256_srli_epi16(sum, 8);
}

// Eight pixels at a time; returns the pixels done. Unpacking and packing work within each 128-bit
// half, which keeps the pixels in order.
__attribute__((target("avx2"))) int blendOverAvx2(uint32_t* out, const uint32_t* px, int n, uint32_t c)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i grey = _mm256_set1_epi16(short(c));
    const __m256i top = _mm256_set1_epi32(int(0xFF000000u));
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + k));
        const __m256i mixed = _mm256_packus_epi16(blendLanesAvx2(_mm256_unpacklo_epi8(p, zero), grey),
                                                  blendLanesAvx2(_mm256_unpackhi_epi8(p, zero), grey));
        const __m256i kept = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + k)), top);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_or_si256(kept, _mm256_andnot_si256(top, mixed)));
    }
    return k;
}
#endif

inline void blendOver(uint32_t* out, const uint32_t* px, int n, uint32_t c)
{
    int k = 0;
#if PM_PREVIEW_X86
    const int level = g_vectorLevel.load(std::memory_order_relaxed);
    if (level >= 2)
        k = blendOverAvx2(out, px, n, c);
    if (level >= 1)
        k = blendOverSse2(out, px, n, c, k);
#endif
    // the plain rule, for what is left and where no vector instructions are used
    const int g = int(c);
    for (; k < n; ++k) {
        const uint32_t p = px[k];
        const int alpha = int(p >> 24);
        const int a = alpha + ((alpha + 1) >> 8);   // alpha x 256 / 255
        const int b = g + (((int(p & 0xFF) - g) * a) >> 8);
        const int gn = g + (((int((p >> 8) & 0xFF) - g) * a) >> 8);
        const int r = g + (((int((p >> 16) & 0xFF) - g) * a) >> 8);
        out[k] = (out[k] & 0xFF000000u) | uint32_t(r) << 16 | uint32_t(gn) << 8 | uint32_t(b);
    }
}

constexpr int kChunk = 64;

// Device columns [from, to) of a row on the picture, all over checker grey c. Pixels are taken in
// chunks: a chunk wholly transparent is the checker, one wholly opaque its gamma-mapped colours,
// any other is blended.
void pictureRun(const PreviewViewGeometry& geom, const GammaTables& t, const uint32_t* src, int from, int to,
                uint32_t c, uint32_t* out)
{
    const int step = geom.deviceStep();
    const int64_t x0 = geom.baseX();
    const bool contiguous = step == 65536;
    uint32_t taken[kChunk], mapped[kChunk];
    for (int j = from; j < to; j += kChunk) {
        const int n = std::min(kChunk, to - j);
        const uint32_t* raw;
        if (contiguous)
            raw = src + x0 + j;
        else {
            int64_t fixedX = int64_t(j) * step;
            for (int k = 0; k < n; ++k, fixedX += step)
                taken[k] = src[(fixedX >> 16) + x0];
            raw = taken;
        }
        uint32_t all = 0xFFFFFFFFu, any = 0;
        for (int k = 0; k < n; ++k) {
            all &= raw[k];
            any |= raw[k];
        }
        if ((any >> 24) == 0) {
            fillGrey(out + j, n, c);
            continue;
        }
        const uint32_t* colours = raw;
        if (!t.identity) {
            for (int k = 0; k < n; ++k)
                mapped[k] = t.map(raw[k]);
            colours = mapped;
        }
        if ((all >> 24) == 255)
            putOpaque(out + j, colours, n);
        else
            blendOver(out + j, colours, n, c);
    }
}

void renderRow(const PreviewViewGeometry& g, const GammaTables& t, const std::vector<ColumnRun>& runs,
               const PixMapARGB32* map, int i, uint32_t* out)
{
    const int64_t y = g.pictureRow(i);
    const uint32_t* src = map && y >= 0 && y < map->height() ? map->row(int(y)) : nullptr;
    const int rowParity = g.checkerIndex(i) & 1;
    for (const ColumnRun& run : runs) {
        // the top-left square, even with even, is the darker one
        const uint32_t c = (run.parity ^ rowParity) ? 255u : 204u;
        if (run.picture && src)
            pictureRun(g, t, src, run.from, run.to, c, out);
        else
            fillGrey(out + run.from, run.to - run.from, c);
    }
}

} // namespace

int previewVectorLevel()
{
    return g_vectorLevel.load();
}

void setPreviewVectorLevel(int level)
{
    g_vectorLevel.store(std::clamp(level, 0, processorVectorLevel()));
}

void renderPreviewRow(const PreviewViewGeometry& g, const uint8_t* gamma, const PixMapARGB32* map, int i, uint32_t* out)
{
    const GammaTables tables(gamma);
    renderRow(g, tables, columnRuns(g, map ? map->width() : 0), map, i, out);
}

void renderPreviewView(const PreviewViewGeometry& g, const uint8_t* gamma, const PixMapARGB32* map, uint32_t* rows,
                       ptrdiff_t stride, const std::atomic<bool>* stop)
{
    const int width = g.deviceWidth(), height = g.deviceHeight();
    if (width <= 0 || height <= 0)
        return;
    const GammaTables tables(gamma);
    const std::vector<ColumnRun> runs = columnRuns(g, map ? map->width() : 0);
    GParallel::forRows(height, int64_t(width) * height, [&](int first, int last) {
        for (int i = first; i < last; ++i) {
            if (stop && stop->load(std::memory_order_relaxed))
                return;
            renderRow(g, tables, runs, map, i, rows + ptrdiff_t(i) * stride);
        }
    });
}
