// The row loops of the per-channel byte tables and of the brightness look-up.
#include "effects/framework/PointTables.h"
#include "libs/GCL/GPathChoice.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PM_X86 1
#endif

namespace {

inline uint32_t tablesColour(uint32_t in, const PointTableSet& t)
{
    return uint32_t(t.bytes[0][in & 0xFFu]) | uint32_t(t.bytes[1][(in >> 8) & 0xFFu]) << 8 |
           uint32_t(t.bytes[2][(in >> 16) & 0xFFu]) << 16;
}

void tableRowPlain(uint32_t* d, const uint32_t* s, const uint8_t* m, int count, const PointTableSet& t)
{
    for (int x = 0; x < count; ++x) {
        const uint32_t in = s[x];
        const uint32_t colour = (!m || m[x]) ? tablesColour(in, t) : in & 0x00FFFFFFu;
        d[x] = (d[x] & 0xFF000000u) | colour;
    }
}

inline uint32_t brightnessOf(uint32_t in)
{
    return std::max({in & 0xFFu, (in >> 8) & 0xFFu, (in >> 16) & 0xFFu});
}

void brightnessRowPlain(uint32_t* out, const uint32_t* s, int count, const uint32_t* colours)
{
    for (int x = 0; x < count; ++x)
        out[x] = colours[brightnessOf(s[x])];
}

#if PM_X86

// Eight pixels a step, one gather of eight colours.
__attribute__((target("avx2"))) void brightnessRowAvx2(uint32_t* out, const uint32_t* s, int count,
                                                       const uint32_t* colours)
{
    const __m256i low = _mm256_set1_epi32(0xFF);
    const int* table = reinterpret_cast<const int*>(colours);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        __m256i k = _mm256_max_epu8(in, _mm256_srli_epi32(in, 8));
        k = _mm256_and_si256(_mm256_max_epu8(k, _mm256_srli_epi32(in, 16)), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_i32gather_epi32(table, k, 4));
    }
    brightnessRowPlain(out + x, s + x, count - x, colours);
}

// One channel's table looked up for 32 bytes at once. A byte shuffle looks up only 16 entries, so
// each half of the table (bit 7 of the byte) is eight pieces of 16, and the running XOR of the
// pieces' steps, as the byte lowered by 16 a piece stays at or above 0, is the piece that holds it;
// a shuffle gives 0 once the lowered byte has gone below 0 (bit 7 set).
__attribute__((target("avx2"))) inline __m256i stepsOf(const uint8_t* step)
{
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(step)));
}

__attribute__((target("avx2"))) inline __m256i lookUp32(__m256i bytes, const uint8_t (*steps)[8][16])
{
    const __m256i sixteen = _mm256_set1_epi8(16);
    __m256i v = _mm256_and_si256(bytes, _mm256_set1_epi8(0x7F));
    __m256i low = _mm256_shuffle_epi8(stepsOf(steps[0][0]), v);
    __m256i high = _mm256_shuffle_epi8(stepsOf(steps[1][0]), v);
    for (int k = 1; k < 8; ++k) {
        v = _mm256_sub_epi8(v, sixteen);
        low = _mm256_xor_si256(low, _mm256_shuffle_epi8(stepsOf(steps[0][k]), v));
        high = _mm256_xor_si256(high, _mm256_shuffle_epi8(stepsOf(steps[1][k]), v));
    }
    return _mm256_blendv_epi8(low, high, bytes);
}

// Thirty-two pixels a step: each channel's bytes of four registers are packed into one register
// (words to shorts to bytes, in an order of their own), looked up in the channel's table, and
// unpacked back, which restores the pixels' order, with alpha 0. The colour of a gated pixel is
// chosen after the look-ups, so that the mask adds no branch.
__attribute__((target("avx2"))) void tableRowAvx2(uint32_t* d, const uint32_t* s, const uint8_t* m, int count,
                                                  const PointTableSet& t)
{
    const __m256i low = _mm256_set1_epi32(0xFF);
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 32 <= count; x += 32) {
        __m256i in[4];
        for (int i = 0; i < 4; ++i)
            in[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x + 8 * i));
        __m256i channel[3];
        for (int c = 0; c < 3; ++c) {
            __m256i part[4];
            for (int i = 0; i < 4; ++i)
                part[i] = _mm256_and_si256(_mm256_srli_epi32(in[i], 8 * c), low);
            channel[c] = lookUp32(_mm256_packus_epi16(_mm256_packus_epi32(part[0], part[1]),
                                                      _mm256_packus_epi32(part[2], part[3])),
                                  t.steps[c]);
        }
        const __m256i blueGreen[2] = {_mm256_unpacklo_epi8(channel[0], channel[1]),
                                      _mm256_unpackhi_epi8(channel[0], channel[1])};
        const __m256i redAlpha[2] = {_mm256_unpacklo_epi8(channel[2], zero), _mm256_unpackhi_epi8(channel[2], zero)};
        for (int i = 0; i < 4; ++i) {
            __m256i colour = i % 2 == 0 ? _mm256_unpacklo_epi16(blueGreen[i / 2], redAlpha[i / 2])
                                        : _mm256_unpackhi_epi16(blueGreen[i / 2], redAlpha[i / 2]);
            if (m) {
                const __m128i gateBytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + x + 8 * i));
                const __m256i copy = _mm256_cmpeq_epi32(_mm256_cvtepu8_epi32(gateBytes), zero);
                colour = _mm256_blendv_epi8(colour, _mm256_andnot_si256(alpha, in[i]), copy);
            }
            __m256i* to = reinterpret_cast<__m256i*>(d + x + 8 * i);
            _mm256_storeu_si256(to, _mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(to), alpha), colour));
        }
    }
    if (x < count)
        tableRowPlain(d + x, s + x, m ? m + x : nullptr, count - x, t);
}

// Each table as four 64-byte registers.
struct VbmiTables {
    __m512i q[3][4];
};

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline void loadVbmiTables(VbmiTables& v,
                                                                                  const PointTableSet& t)
{
    for (int c = 0; c < 3; ++c)
        for (int q = 0; q < 4; ++q)
            v.q[c][q] = _mm512_loadu_si512(t.bytes[c] + 64 * q);
}

// out with each pixel's byte c replaced by table c's entry for the same byte of index: one of two
// two-register permutes, bit 7 of the index byte choosing which.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i lookUpVbmi(const VbmiTables& v,
                                                                                 __m512i index, __m512i out)
{
    const __mmask64 place[3] = {0x1111111111111111ull, 0x2222222222222222ull, 0x4444444444444444ull};
    const __mmask64 high = _mm512_movepi8_mask(index);
    for (int c = 0; c < 3; ++c) {
        const __m512i low = _mm512_permutex2var_epi8(v.q[c][0], index, v.q[c][1]);
        const __m512i upper = _mm512_permutex2var_epi8(v.q[c][2], index, v.q[c][3]);
        out = _mm512_mask_mov_epi8(out, place[c] & ~high, low);
        out = _mm512_mask_mov_epi8(out, place[c] & high, upper);
    }
    return out;
}

// Sixteen pixels a step, each byte looked up in its channel's table.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void tableRowVbmi(uint32_t* d, const uint32_t* s,
                                                                         const uint8_t* m, int count,
                                                                         const PointTableSet& t)
{
    VbmiTables v;
    loadVbmiTables(v, t);
    const __mmask64 alphaBytes = 0x8888888888888888ull;
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m512i in = _mm512_loadu_si512(s + x);
        __m512i out = lookUpVbmi(v, in, in);
        if (m) {
            const __m128i gateBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x));
            const __mmask16 copy = _mm512_cmpeq_epi32_mask(_mm512_maskz_cvtepu8_epi32(0xFFFF, gateBytes), _mm512_setzero_si512());
            out = _mm512_mask_mov_epi32(out, copy, in);
        }
        out = _mm512_mask_mov_epi8(out, alphaBytes, _mm512_loadu_si512(d + x));
        _mm512_storeu_si512(d + x, out);
    }
    if (x < count)
        tableRowPlain(d + x, s + x, m ? m + x : nullptr, count - x, t);
}

// Sixteen pixels a step: the largest colour byte of each pixel, spread over its three colour
// bytes, looked up in the three tables; alpha 0.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void brightnessRowVbmi(uint32_t* out, const uint32_t* s,
                                                                              int count, const PointTableSet& t,
                                                                              const uint32_t* colours)
{
    VbmiTables v;
    loadVbmiTables(v, t);
    // Byte 0 of each pixel into its bytes 0 to 2, 0 into byte 3 (a control byte with bit 7 set).
    alignas(64) static constexpr int8_t kSpread[64] = {
        0, 0, 0, -128, 4, 4, 4, -128, 8, 8, 8, -128, 12, 12, 12, -128, 0, 0, 0, -128, 4, 4, 4, -128,
        8, 8, 8, -128, 12, 12, 12, -128, 0, 0, 0, -128, 4, 4, 4, -128, 8, 8, 8, -128, 12, 12, 12, -128,
        0, 0, 0, -128, 4, 4, 4, -128, 8, 8, 8, -128, 12, 12, 12, -128};
    const __m512i spread = _mm512_load_si512(kSpread);
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m512i in = _mm512_loadu_si512(s + x);
        // The zero-masked shifts: the plain ones leave GCC warning of an undefined operand.
        const __m512i largest = _mm512_max_epu8(_mm512_max_epu8(in, _mm512_maskz_srli_epi32(0xFFFF, in, 8)),
                                                _mm512_maskz_srli_epi32(0xFFFF, in, 16));
        const __m512i keys = _mm512_shuffle_epi8(largest, spread);
        _mm512_storeu_si512(out + x, lookUpVbmi(v, keys, _mm512_setzero_si512()));
    }
    brightnessRowPlain(out + x, s + x, count - x, colours);
}

#endif

PointTablePath defaultPath()
{
    return gcpuHasAvx512Vbmi() ? PointTablePath::Avx512Vbmi
           : gcpuHasAvx2()     ? PointTablePath::Avx2
                               : PointTablePath::Plain;
}

GPathChoice<PointTablePath> g_path(defaultPath, pointTablePathAvailable);

} // namespace

PointTableSet::PointTableSet(const uint8_t* blueBytes, const uint8_t* greenBytes, const uint8_t* redBytes,
                             PointTablePath path)
    : bytes{blueBytes, greenBytes, redBytes}
{
    if (path != PointTablePath::Avx2)
        return;
#if PM_X86
    // A preview applies row by row, so this runs once a row: sixteen loads, fourteen XORs and
    // sixteen stores a table.
    for (int c = 0; c < 3; ++c) {
        __m128i before = _mm_setzero_si128();
        for (int piece = 0; piece < 16; ++piece) {
            const __m128i entries = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes[c] + 16 * piece));
            const __m128i step = piece % 8 == 0 ? entries : _mm_xor_si128(entries, before);
            _mm_store_si128(reinterpret_cast<__m128i*>(steps[c][piece / 8][piece % 8]), step);
            before = entries;
        }
    }
#endif
}

bool pointTablePathAvailable(PointTablePath path)
{
    switch (path) {
    case PointTablePath::Plain: return true;
    case PointTablePath::Avx2: return gcpuHasAvx2();
    case PointTablePath::Avx512Vbmi: return gcpuHasAvx512Vbmi();
    default: return false;
    }
}

PointTablePath pointTablePath()
{
    return g_path.current();
}

void setPointTablePath(PointTablePath path)
{
    g_path.choose(path);
}

void resetPointTablePath()
{
    g_path.reset();
}

PointTableRow pointTableRowFor(PointTablePath path)
{
#if PM_X86
    if (path == PointTablePath::Avx512Vbmi && gcpuHasAvx512Vbmi())
        return &tableRowVbmi;
    if (path == PointTablePath::Avx2 && gcpuHasAvx2())
        return &tableRowAvx2;
#else
    (void)path;
#endif
    return &tableRowPlain;
}

BrightnessTable::BrightnessTable(const std::array<uint32_t, 256>& colours, PointTablePath path)
    : colours_(colours), path_(pointTablePathAvailable(path) ? path : PointTablePath::Plain),
      bytes_(blue_.data(), green_.data(), red_.data(), PointTablePath::Plain)
{
    if (path_ != PointTablePath::Avx512Vbmi)
        return;
    for (size_t k = 0; k < 256; ++k) {
        blue_[k] = uint8_t(colours[k]);
        green_[k] = uint8_t(colours[k] >> 8);
        red_[k] = uint8_t(colours[k] >> 16);
    }
}

void BrightnessTable::row(uint32_t* out, const uint32_t* s, int count) const
{
#if PM_X86
    if (path_ == PointTablePath::Avx2) {
        brightnessRowAvx2(out, s, count, colours_.data());
        return;
    }
    if (path_ == PointTablePath::Avx512Vbmi) {
        brightnessRowVbmi(out, s, count, bytes_, colours_.data());
        return;
    }
#endif
    brightnessRowPlain(out, s, count, colours_.data());
}
