// FxHSB::shift for a run of words, kLanes at a time in vectors of the types VF and VI. Each value
// shift() rounds is rounded here by the same single-precision operation on the same operands, so
// the bytes equal shift()'s; what shift() computes and then throws away is not computed:
// - the maximum, minimum and middle channel are sorted as bytes (the division by 255 keeps the
//   order), and the hue is the sector's base plus or minus one quotient of the middle's and the
//   maximum's distances from the minimum;
// - each output sector takes the value for one channel, p for another and q (odd sectors) or t
//   (even ones) for the third, so one of q and t is computed, and the sector only says where the
//   three bytes go;
// - the divisions by the constants 255 and 60 are products with their inverses in two parts, which
//   round to the quotients for every operand they get;
// - a run goes in blocks of a few vectors, first all to hue, saturation and value, then all back
//   to bytes: each half is a chain of dependent operations as long as the other, and the processor
//   overlaps more vectors of a half chain than of the whole one (about a fifth less time).
//
// FxHSB.cpp includes this once per vector width, each time in its own namespace that names VF,
// VI, kLanes, fmadd(a, b, c) (a * b + c rounded once) and pick(table, index) (the table's lane of
// each lane's index, 0..7), under the matching target: a vector wider than the region's own
// instruction set is broken up lane by lane before it can be inlined, so the body has to be
// compiled where its instructions are allowed.
// No include guard: it is meant to be read more than once.

// x / divisor, correctly rounded, as x times the divisor's inverse split in two floats (high +
// low): x * high + x * low rounded once is the quotient for every byte over 255 and for every
// float from 0 to 360 over 60 (each checked against the division, one by one).
inline VF quotient(VF x, float high, float low)
{
    const VF zero = {};
    return fmadd(x, zero + high, x * low);
}

// The lanes 0..7 of a shift table, the rest left 0.
inline VI shiftTable(std::initializer_list<int> shifts)
{
    VI t = {};
    int lane = 0;
    for (int s : shifts)
        t[lane++] = s;
    return t;
}

// The first half of shift() for one vector of words: the hue over 60 (the sector and where in
// it), the saturation and the value, each with the moves of shift() applied.
struct HsbMoves {
    float turn;
    bool satDown, brightDown;
    float satLow, satHigh, brightLow, brightHigh;
};

inline void toHsv(VI w, const HsbMoves& m, VF& sector, VF& sOut, VF& vOut)
{
    const VF zero = {}, one = zero + 1.0f;
    const float over255 = 1.0f / 255.0f, over255Low = float(1.0 / 255.0 - double(over255));
    const float over60 = 1.0f / 60.0f, over60Low = float(1.0 / 60.0 - double(over60));
    // rgbToHsv on the bytes: r, g and b are shift()'s first, second and third conversion
    // operands.
    const VI r = w & 0xFF, g = (w >> 8) & 0xFF, b = (w >> 16) & 0xFF;
    const VI low = r < g ? r : g, high = r < g ? g : r;
    const VI top = high > b ? high : b, bottom = low < b ? low : b;
    const VI highOrB = high < b ? high : b;
    const VI middle = low > highOrB ? low : highOrB;
    const VF max = quotient(__builtin_convertvector(top, VF), over255, over255Low);
    const VF min = quotient(__builtin_convertvector(bottom, VF), over255, over255Low);
    const VF mid = quotient(__builtin_convertvector(middle, VF), over255, over255Low);
    const VF delta = max - min;
    const VI flat = top == bottom;
    const VF s0 = top == 0 ? zero : delta / max;
    // The difference shift() takes (g - b, b - r or r - g by the maximum) is the middle's
    // distance from the minimum, negative when its first operand is the smaller; the quotient
    // rounds the same either sign. Without saturation the hue is 0.
    const VI rMax = r == top, gMax = g == top;
    const VI negative = rMax ? g < b : gMax ? b < r : r < g;
    VF turned = (mid - min) * 60.0f / delta;
    turned = flat ? zero : turned;
    turned = (VF)((VI)turned ^ (negative & int32_t(0x80000000u)));
    // A negative difference from red wraps by 360; nothing reaches above 360 (the quotient is
    // at most 60).
    const VF base = rMax ? (negative ? zero + 360.0f : zero) : gMax ? zero + 120.0f : zero + 240.0f;
    // The turn and the moves of shift()
    VF h = base + turned + m.turn;
    h = h >= 360.0f ? h - 360.0f : h;
    sOut = m.satDown ? s0 * m.satLow * 0.01f : s0 + (one - s0) * m.satHigh * 0.01f;
    vOut = m.brightDown ? max * m.brightLow * 0.01f : max + (one - max) * m.brightHigh * 0.01f;
    // hsvToRgb: the hue is below 360 (h0 + turn is below 720), and 0 / 60 is 0.
    sector = quotient(h, over60, over60Low);
}

// The second half: hsvToRgb's bytes from the hue over 60, the saturation and the value. Without
// saturation p, q and t all come out as the value.
inline VI fromHsv(VF hs, VF s, VF v)
{
    const VF zero = {}, one = zero + 1.0f;
    // Where each sector puts the value's byte, p's and q's or t's (the first colour byte is shift
    // 0). Indices 6 and 7 cannot occur (the hue stays below 360) and take sector 5, as shift() would.
    const VI valueShift = shiftTable({0, 8, 8, 16, 16, 0, 0, 0});
    const VI pShift = shiftTable({16, 16, 0, 0, 8, 8, 8, 8});
    const VI qtShift = shiftTable({8, 0, 16, 8, 0, 16, 16, 16});
    const VI i = __builtin_convertvector(hs, VI);
    const VF f = hs - __builtin_convertvector(i, VF);
    const VF p = (one - s) * v;
    const VI odd = (i & 1) != 0;
    const VF qt = (one - s * (odd ? f : one - f)) * v;
    const VF rv = v * 255.0f + 0.5f, rp = p * 255.0f + 0.5f, rqt = qt * 255.0f + 0.5f;
    return (__builtin_convertvector(rv, VI) & 0xFF) << pick(valueShift, i) |
           (__builtin_convertvector(rp, VI) & 0xFF) << pick(pShift, i) |
           (__builtin_convertvector(rqt, VI) & 0xFF) << pick(qtShift, i);
}

inline void shiftRun(const uint32_t* in, uint32_t* out, int n, int hueTurn, int sat, int bright)
{
    const HsbMoves moves{float(hueTurn), sat < 0, bright < 0, float(sat + 100), float(sat), float(bright + 100), float(bright)};
    // 16 vectors a block: fewer leave the halves' chains too short to overlap, more were slower
    // again (measured on eight lanes).
    constexpr int kBlock = 16;
    VF sectors[kBlock], saturations[kBlock], values[kBlock];
    for (int first = 0; first < n; first += kBlock * kLanes) {
        const int end = std::min(n, first + kBlock * kLanes);
        int k = 0;
        for (int x = first; x < end; x += kLanes, ++k) {
            // Whole vectors are copied by a fixed size (no library call); the last part is padded.
            const int count = std::min(kLanes, end - x);
            VI w = {};
            if (count == kLanes)
                std::memcpy(&w, in + x, sizeof w);
            else
                std::memcpy(&w, in + x, sizeof(uint32_t) * size_t(count));
            toHsv(w, moves, sectors[k], saturations[k], values[k]);
        }
        k = 0;
        for (int x = first; x < end; x += kLanes, ++k) {
            const int count = std::min(kLanes, end - x);
            const VI bytes = fromHsv(sectors[k], saturations[k], values[k]);
            if (count == kLanes)
                std::memcpy(out + x, &bytes, sizeof bytes);
            else
                std::memcpy(out + x, &bytes, sizeof(uint32_t) * size_t(count));
        }
    }
}
