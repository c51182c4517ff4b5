// The brush of the paint, retouch and selection-brush tools: parameters, source tip and working tip.
#include "canvas/brush/Brush.h"

#include "ui/GrayMap.h"

#include "imageio/codecs/RowCodec.h"

#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace PM {

namespace {

constexpr int nameChars = 63;

// Process-wide counter that resampleTip, flattenTip, softenTip and rotateTip add to and tipWork
// reads; nothing in this file resets it.
std::uint64_t tipWorkDone = 0;

} // namespace

std::uint64_t Brush::tipWork()
{
    return tipWorkDone;
}

Brush::Brush(const BrushParams& params, const uint8_t* tip, const GString& name, TipBuild build) : p_(params)
{
    setName(name);
    // A size of 0 borrows workSize from the block before any tip is built.
    if (p_.size == 0)
        p_.size = p_.workSize;
    // A null tip and a tipSize below 1 both give a 1 x 1 source of 0 with tipSize forced to 1, so
    // source_ always holds tipSize * tipSize bytes.
    if (p_.tipSize < 1 || !tip) {
        p_.tipSize = 1;
        source_.assign(1, 0);
    } else {
        source_.assign(tip, tip + size_t(p_.tipSize) * size_t(p_.tipSize));
    }
    // With OnFirstUse only the flag is set; the first reader of the tip, block or workSize builds
    // it through makePendingTip.
    if (build == TipBuild::OnFirstUse)
        tipPending_ = true;
    else
        rebuildOrTakeTipSize();
}

void Brush::makePendingTip() const
{
    // Only what the block and the source tip already determine is made here, so the brush stays
    // the same brush to every caller; it is never a const object (see the constructor).
    if (tipPending_)
        const_cast<Brush*>(this)->rebuildOrTakeTipSize();
}

Brush::~Brush()
{
    delete callback_;
}

Brush* Brush::clone() const
{
    // The clone builds its tip at once (TipBuild::Now), even while this brush's own tip is still
    // pending; name() is already cut, so setName keeps it whole.
    return new Brush(p_, source_.data(), name());
}

GString Brush::name() const
{
    // name_ is zero-filled and receives at most 63 bytes, so its last byte always ends the string.
    return GString(name_);
}

void Brush::setName(const GString& name)
{
    // Cleared first so that a shorter new name leaves no tail of the old one.
    std::memset(name_, 0, sizeof name_);
    const std::string text = name.c_str();
    const size_t dot = text.find('.');
    const std::string kept = text.substr(0, dot);
    // Whole characters: a UTF-8 sequence is never cut in the middle.
    size_t bytes = 0;
    int chars = 0;
    // Both limits are 63: the loop stops at 63 characters, and the byte check below stops at 63
    // bytes, whichever comes first; 40 three-byte characters keep only 21 (63 bytes).
    while (bytes < kept.size() && chars < nameChars) {
        size_t len = 1;
        const unsigned char c = static_cast<unsigned char>(kept[bytes]);
        // Lead bytes pick the sequence length; any byte below 0xC0 counts as one character of one
        // byte.
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        // A sequence that would run past the text or past 63 bytes ends the name before it.
        if (bytes + len > kept.size() || bytes + len > size_t(nameChars))
            break;
        bytes += len;
        ++chars;
    }
    std::memcpy(name_, kept.data(), bytes);
}

void Brush::setTipParam(int32_t& field, int value)
{
    // An unchanged value neither rebuilds the tip nor notifies.
    if (field == value)
        return;
    // A refused value keeps the tip in hand, so there must be one.
    makePendingTip();
    const int32_t old = field;
    field = value;
    // A value whose tip cannot be made is refused whole: the brush keeps the value that made the
    // tip it holds.
    if (!rebuildTip()) {
        field = old;
        return;
    }
    // Listeners hear of the change only once the new tip stands.
    notifyChanged();
}

void Brush::setParam(int32_t& field, int value)
{
    // These fields do not enter the tip pipeline, so storing and notifying is enough.
    if (field == value)
        return;
    field = value;
    notifyChanged();
}

void Brush::setTip(const uint8_t* bytes, int n)
{
    // A null or empty tip leaves the source, tipSize and working tip as they were.
    if (!bytes || n < 1)
        return;
    source_.assign(bytes, bytes + size_t(n) * size_t(n));
    p_.tipSize = n;
    // Rebuilt at the present size, falling back to n when that size cannot be made; no
    // notification.
    rebuildOrTakeTipSize();
}

void Brush::rebuildOrTakeTipSize()
{
    // Cleared whatever the outcome: even the 1 x 1 fallback below counts as the made tip.
    tipPending_ = false;
    // A size whose tip cannot be made falls back to the source tip's own side, so that the working
    // tip always comes from the source tip in hand.
    if (rebuildTip())
        return;
    p_.size = p_.tipSize;
    if (!rebuildTip()) {
        // When neither size can be made, a 1 x 1 empty tip keeps workSize and working_ in
        // agreement.
        p_.workSize = 1;
        working_.assign(1, 0);
    }
}

void Brush::setChangeCallback(CbBrushChanged* callback)
{
    replaceOwned(callback_, callback);
}

void Brush::notifyChanged()
{
    if (callback_)
        (*callback_)(this);
}

bool Brush::rebuildTip()
{
    // The clamp is stored back into the block, so size() reads 1 afterwards.
    if (p_.size < 1)
        p_.size = 1;
    // The resample decides the working size: until it has its map, the tip and workSize in hand
    // stay as they were.
    if (!resampleTip())
        return false;
    // Flattening and softening work at workSize, the resampled side, and keep it; only the
    // rotation changes workSize, so it runs last. Soft 0 and rotate 0 skip their steps; flattening
    // always runs.
    flattenTip();
    if (p_.soft > 0)
        softenTip();
    if (p_.rotate != 0)
        rotateTip();
    return true;
}

// Each step builds its result apart and takes it only when the memory was there, so that workSize
// always describes the tip in hand.
bool Brush::resampleTip()
{
    const int s = p_.size;
    if (!codec::sizeAcceptable(s, s))
        return false;
    std::vector<uint8_t> out;
    try {
        out.resize(size_t(s) * size_t(s));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Pressure as 0..255: 100 gives 255, 50 gives 127, so a sampled 200 at pressure 50 becomes 127
    // * 200 / 255 = 99.
    const int k = p_.pressure * 255 / 100;
    // Source pixels per working pixel, e.g. 0.5 when a 100-wide tip is drawn at size 50.
    const double scale = double(p_.size) / p_.tipSize;
    tipWorkDone += std::uint64_t(s) * std::uint64_t(s);
    for (int y = 0; y < s; ++y) {
        for (int x = 0; x < s; ++x)
            out[size_t(y) * s + x] = uint8_t(k * sampleGrayMap(x, y, scale, source_.data(), p_.tipSize) / 255);
    }
    // Taken only once the whole map is built, so every refusal above leaves working_ and workSize
    // untouched.
    working_.swap(out);
    p_.workSize = s;
    return true;
}

void Brush::flattenTip()
{
    const int s = p_.workSize;
    std::vector<uint8_t> out;
    try {
        out.assign(size_t(s) * size_t(s), 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    // Squeezes the tip into (100 - flat)% of its rows, centred, with at least one row. In 16.16
    // fixed point c is the band of source rows per output row: s = 10, flat = 50 gives a =
    // int(5.5) = 5, b = 2, c = 131072 (two rows); output row 2 averages source rows 0..2, row 3
    // rows 2..4, and rows 0, 1, 7, 8 and 9 stay empty.
    const int a = std::max(1, int((100 - p_.flat) * s * 0.01 + 0.5));
    const int b = (s - a) / 2;
    const int64_t c = int64_t(s) * 65536 / a;
    int64_t e = 0;
    for (int r = b; r < b + a; ++r) {
        const int64_t d = e + c;
        const int64_t first = e >> 16;
        const int64_t last = d >> 16;
        const int64_t count = last - first + 1;
        // A flat below 0 makes a exceed s and b negative; those rows are skipped while e still
        // advances.
        if (r >= 0 && r < s) {
            tipWorkDone += std::uint64_t(s) * std::uint64_t(std::max<int64_t>(0, std::min<int64_t>(last + 1, s) - first));
            for (int x = 0; x < s; ++x) {
                int64_t sum = 0;
                for (int64_t row = first; row <= last && row < s; ++row)
                    sum += working_[size_t(row) * s + x];
                out[size_t(r) * s + x] = uint8_t(sum / count);
            }
        }
        e = d;
    }
    // flattenTip leaves workSize unchanged; on no memory the tip stays unflattened.
    working_.swap(out);
}

void Brush::softenTip()
{
    const int s = p_.workSize;
    // Softening runs in fourth-root space: each pixel's fourth root is summed over a separable win
    // x win window, divided by the squared weight total and raised to the fourth power, twice
    // over. soft = 50 on s = 40 gives r = 11 and win = 23.
    const int r = p_.soft * s / 200 + 1;
    const int win = 2 * r + 1;
    std::vector<double> w(static_cast<size_t>(win));
    double total = 0;
    for (int t = 0; t < win; ++t) {
        // The weights sample the square root of the standard normal density at win points from
        // -3.3 up toward 3.3.
        const int i = int(double(t) / win * 1024);
        const double x = i * 6.6 / 1024 - 3.3;
        w[size_t(t)] = std::sqrt(std::exp(-x * x / 2) / (2 * M_PI));
        total += w[size_t(t)];
    }
    // Row and column weights multiply, so the squared total normalises the 2-D sum: a flat area of
    // 16 has roots 2, sums 2 * total^2, hence 2 after the division and 16 again.
    const double w2 = total * total;
    // Fourth roots of all 256 byte values, looked up per pixel instead of computed.
    double root[256];
    for (int v = 0; v < 256; ++v)
        root[v] = std::pow(double(v), 0.25);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<uint8_t> out;
        // The column sums of the window span the whole row, however wide the window is.
        std::vector<double> columns;
        try {
            out.assign(size_t(s) * size_t(s), 0);
            columns.assign(size_t(s), 0.0);
        } catch (const std::bad_alloc&) {
            // On no memory the passes already done are kept.
            return;
        }
        const uint8_t* in = working_.data();
        std::vector<double> roots;
        std::vector<double> sums;
        try {
            roots.resize(size_t(s) * size_t(s));
            sums.resize(size_t(s));
        } catch (const std::bad_alloc&) {
            return;
        }
        for (size_t i = 0; i < roots.size(); ++i)
            roots[i] = root[in[i]];
        tipWorkDone += 2 * std::uint64_t(s) * std::uint64_t(s) * std::uint64_t(win);
        // Both sums run over the window in ascending order, as the per-pixel formula does, but
        // row by row so that the inner loops stay contiguous.
        for (int y = 0; y < s; ++y) {
            std::fill(columns.begin(), columns.end(), 0.0);
            for (int t = 0; t < win; ++t) {
                const int row = y - r + t;
                if (row < 0 || row >= s)
                    continue;
                const double wt = w[size_t(t)];
                const double* src = roots.data() + size_t(row) * s;
                for (int x = 0; x < s; ++x)
                    columns[size_t(x)] += wt * src[x];
            }
            std::fill(sums.begin(), sums.end(), 0.0);
            for (int t = 0; t < win; ++t) {
                const double wt = w[size_t(t)];
                const int shift = t - r;
                const int x0 = std::max(0, -shift);
                const int x1 = std::min(s, s - shift);
                for (int x = x0; x < x1; ++x)
                    sums[size_t(x)] += wt * columns[size_t(x + shift)];
            }
            for (int x = 0; x < s; ++x) {
                // A pixel that is 0 stays 0, so softening never widens the tip's footprint; only
                // values inside it are blurred.
                if (in[size_t(y) * s + x] == 0)
                    continue;
                // A near-zero weight total gives 0 instead of dividing by it; results above 255
                // are clipped.
                const double v = w2 <= 0.001 ? 0.0 : std::pow(sums[size_t(x)] / w2, 4.0);
                out[size_t(y) * s + x] = uint8_t(std::min(255.0, v));
            }
        }
        working_.swap(out);
    }
}

int Brush::sampleTip(const std::vector<uint8_t>& map, int s, double x, double y)
{
    // Negative coordinates give 0, and neighbours at or past s count as 0, so edges fade. x =
    // 1.25, y = 0 over a row 100, 200 gives 100 * 0.75 + 200 * 0.25 = 125.
    if (x < 0 || y < 0)
        return 0;
    const int x0 = int(x);
    const int y0 = int(y);
    const double fx = x - x0;
    const double fy = y - y0;
    auto at = [&](int px, int py) -> double {
        return (px < s && py < s) ? map[size_t(py) * s + px] : 0.0;
    };
    const double sum = at(x0, y0) * (1 - fx) * (1 - fy) + at(x0 + 1, y0) * fx * (1 - fy) +
                       at(x0, y0 + 1) * (1 - fx) * fy + at(x0 + 1, y0 + 1) * fx * fy;
    return int(sum + 0.5);
}

int Brush::rotatedSide(int s, int degrees)
{
    const double theta = degrees * M_PI / 180;
    // d is half the side rounded up; the four corners (±d, ±d) are turned, and their truncated
    // spread plus 2 is the side. s = 10 gives 12 at 0 degrees and 16 at 45, where the corners
    // reach ±7.
    const int d = s - s / 2;
    const double c = std::cos(theta), sn = std::sin(theta);
    int lo = 0, hi = 0;
    bool first = true;
    for (int a : {1, -1}) {
        for (int b : {1, -1}) {
            const int v = int(a * d * c + b * d * sn);
            lo = first ? v : std::min(lo, v);
            hi = first ? v : std::max(hi, v);
            first = false;
        }
    }
    return hi - lo + 2;
}

void Brush::rotateTip()
{
    const int s = p_.workSize;
    const double theta = p_.rotate * M_PI / 180;
    // Each pixel of an n x n square is mapped back by the inverse turn about both centres into the
    // working tip and sampled bilinearly; the result is then cropped to its inked pixels and
    // squared up.
    const int n = rotatedSide(s, p_.rotate);
    std::vector<uint8_t> rotated;
    try {
        rotated.assign(size_t(n) * size_t(n), 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    tipWorkDone += 2 * std::uint64_t(n) * std::uint64_t(n);
    const double m = n * 0.5;
    const double c = std::cos(theta), sn = std::sin(theta);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double x = s * 0.5 + (j - m) * c - (i - m) * sn;
            const double y = s * 0.5 + (j - m) * sn + (i - m) * c;
            rotated[size_t(i) * n + j] = uint8_t(sampleTip(working_, s, x, y));
        }
    }
    // Starting values such that right stays below 0 when no pixel is inked.
    int left = n, right = -1, top = n, bottom = -1;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (rotated[size_t(i) * n + j]) {
                left = std::min(left, j);
                right = std::max(right, j);
                top = std::min(top, i);
                bottom = std::max(bottom, i);
            }
        }
    }
    std::vector<uint8_t> out;
    int side = 1;
    // A turn that leaves nothing inked becomes a 1 x 1 empty tip.
    if (right < 0) {
        out.assign(1, 0);
    } else {
        const int w = right - left;
        const int ht = bottom - top;
        // The shorter side of the box is padded on both sides to make a square: a box 8 wide and
        // 10 high moves left back by 1 and gives side 11.
        if (ht > w) {
            left -= (ht - w) / 2;
            side = ht + 1;
        } else {
            top -= (w - ht) / 2;
            side = w + 1;
        }
        try {
            out.assign(size_t(side) * size_t(side), 0);
        } catch (const std::bad_alloc&) {
            // Without memory for the crop, the uncropped n x n map is taken, with workSize n.
            working_.swap(rotated);
            p_.workSize = n;
            return;
        }
        for (int i = 0; i < side; ++i) {
            for (int j = 0; j < side; ++j) {
                const int sx = left + j, sy = top + i;
                // Square pixels past the turned map stay 0.
                if (sx >= 0 && sy >= 0 && sx < n && sy < n)
                    out[size_t(i) * side + j] = rotated[size_t(sy) * n + sx];
            }
        }
    }
    working_.swap(out);
    p_.workSize = side;
}

void Brush::drawPreview(TBitmap& bitmap) const
{
    // The tip is read below, so a pending one is built first.
    makePendingTip();
    constexpr int side = 64;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(side, side);
    bitmap.Transparent = false;
    bitmap.TransparentColor = 0xFF00FF;
    TCanvas* canvas = bitmap.Canvas();
    canvas->Brush->Color = clWhite;
    canvas->Brush->Style = bsSolid;
    canvas->FillRect(TRect(0, 0, side, side));
    const int s = p_.workSize;
    // Whole shrink factor: sides up to 64 give 1, 65..128 give 2, 200 gives 4. o centres the tip:
    // s = 40 gives o = 12; s = 200 with k = 4 gives o = 28, covering pixels 7..56.
    const int k = (s - 1) / side + 1;
    const int o = (side * k - s) / 2;
    for (int y = 0; y < s; ++y) {
        for (int x = 0; x < s; ++x) {
            // Inverted so full ink shows black on white; when k > 1 several tip pixels fall on one
            // bitmap pixel and the last one written shows.
            const int g = 255 - working_[size_t(y) * s + x];
            canvas->SetPixel((x + o) / k, (y + o) / k, TColor(g | g << 8 | g << 16));
        }
    }
    if (k > 1) {
        canvas->Font->Name = "Arial";
        canvas->Font->Size = 12;
        canvas->Font->Style = fsBold;
        canvas->Font->Color = clRed;
        canvas->Brush->Style = bsClear;
        canvas->TextOut(46, 45, std::to_string(k) + "x");
    }
}

} // namespace PM
