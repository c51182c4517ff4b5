// FxHSB::shift for a run of words, kLanes at a time in vectors of the types VF and VI: every case
// is computed and the right one chosen by lane, each value by the same single-precision
// operations in the same order as shift() (the vectors' division, conversion and rounding are
// the scalar ones lane by lane), so the bytes equal shift()'s.
//
// FxHSB.cpp includes this once per vector width, each time in its own namespace that names VF,
// VI and kLanes, under the matching target: a vector wider than the region's own instruction set
// is broken up lane by lane before it can be inlined, so the body has to be compiled where its
// instructions are allowed.
// No include guard: it is meant to be read more than once.

inline void shiftRun(const uint32_t* in, uint32_t* out, int n, int hueTurn, int sat, int bright)
{
    const VF zero = {}, one = zero + 1.0f;
    const float turn = float(hueTurn);
    const bool satDown = sat < 0, brightDown = bright < 0;
    const float satLow = float(sat + 100), satHigh = float(sat);
    const float brightLow = float(bright + 100), brightHigh = float(bright);
    for (int x = 0; x < n; x += kLanes) {
        // Whole vectors are copied by a fixed size (no library call); the last part is padded.
        const int count = std::min(kLanes, n - x);
        VI w = {};
        if (count == kLanes)
            std::memcpy(&w, in + x, sizeof w);
        else
            std::memcpy(&w, in + x, sizeof(uint32_t) * size_t(count));
        const VI first = w & 0xFF, second = (w >> 8) & 0xFF, third = (w >> 16) & 0xFF;
        const VF r = __builtin_convertvector(first, VF) / 255.0f;
        const VF g = __builtin_convertvector(second, VF) / 255.0f;
        const VF b = __builtin_convertvector(third, VF) / 255.0f;
        // rgbToHsv
        VF max = r > g ? r : g;
        max = max > b ? max : b;
        VF min = r < g ? r : g;
        min = min < b ? min : b;
        const VF delta = max - min;
        const VF s0 = max != zero ? delta / max : zero;
        const VI rMax = r == max, gMax = g == max;
        const VF diff = rMax ? g - b : (gMax ? b - r : r - g);
        const VF turned = diff * 60.0f / delta;
        VF h0 = rMax ? turned : (gMax ? turned + 120.0f : turned + 240.0f);
        h0 = h0 < zero ? h0 + 360.0f : h0;
        h0 = h0 > 360.0f ? h0 - 360.0f : h0;
        h0 = s0 == zero ? zero : h0;
        // The turn and the moves of shift()
        VF h = h0 + turn;
        h = h >= 360.0f ? h - 360.0f : h;
        const VF s = satDown ? s0 * satLow * 0.01f : s0 + (one - s0) * satHigh * 0.01f;
        const VF v = brightDown ? max * brightLow * 0.01f : max + (one - max) * brightHigh * 0.01f;
        // hsvToRgb
        const VF hw = h == 360.0f ? zero : h;
        const VF hs = hw == zero ? zero : hw / 60.0f;
        const VI i = __builtin_convertvector(hs, VI);
        const VF f = hs - __builtin_convertvector(i, VF);
        const VF p = (one - s) * v;
        const VF q = (one - s * f) * v;
        const VF t = (one - (one - f) * s) * v;
        // The six sectors by ranges of i (sector 5 and anything outside 0..4 take the last case).
        const VI last = (i < 0) | (i > 4);
        VF oa = last ? v : i < 1 ? v : i < 2 ? q : i < 4 ? p : t;
        VF ob = last ? p : i < 1 ? t : i < 3 ? v : i < 4 ? q : p;
        VF oc = last ? q : i < 2 ? p : i < 3 ? t : v;
        const VI grey = s == zero;
        oa = grey ? v : oa;
        ob = grey ? v : ob;
        oc = grey ? v : oc;
        const VF ra = oa * 255.0f + 0.5f, rb = ob * 255.0f + 0.5f, rc = oc * 255.0f + 0.5f;
        const VI bytes = (__builtin_convertvector(ra, VI) & 0xFF) | (__builtin_convertvector(rb, VI) & 0xFF) << 8 |
                         (__builtin_convertvector(rc, VI) & 0xFF) << 16;
        if (count == kLanes)
            std::memcpy(out + x, &bytes, sizeof bytes);
        else
            std::memcpy(out + x, &bytes, sizeof(uint32_t) * size_t(count));
    }
}
