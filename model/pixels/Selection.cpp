// The selection mask of a picture: 0 not selected, 255 selected, values between partly selected.
#include "model/pixels/Selection.h"

#include "libs/GCL/GStream.h"
#include "model/pixels/ChannelFilters.h"
#include "model/pixels/EnvProgress.h"
#include "model/pixels/MemChunk.h"
#include "model/pixels/PixMapARGB32.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>

// Zeroed storage instead of a fill: a new picture's selection is as large as its pixels, and
// writing it would touch every page of it only to store zeros.
Selection::Selection(const GSize& size) : PixChannel(size, true) {}

Selection::Selection(const Selection& other)
    : PixChannel(other), bounds_(other.bounds_), seedColor_(other.seedColor_), seedRed_(other.seedRed_),
      seedGreen_(other.seedGreen_), seedBlue_(other.seedBlue_), seedHue_(other.seedHue_),
      seedSaturation_(other.seedSaturation_), seedBrightness_(other.seedBrightness_),
      toleranceA_(other.toleranceA_), toleranceB_(other.toleranceB_), toleranceC_(other.toleranceC_),
      hueTolerance_(other.hueTolerance_), saturationTolerance_(other.saturationTolerance_),
      brightnessTolerance_(other.brightnessTolerance_), fillStopped_(other.fillStopped_), useHsb_(other.useHsb_)
{
}

Selection::Selection(GStream& stream, bool& ok) : PixChannel()
{
    data()[0] = 0;
    ok = readFromStream(stream);
}

Selection::~Selection() = default;

Selection* Selection::create(const Selection& other)
{
    return new Selection(other);
}

bool Selection::writeToStream(GStream& stream) const
{
    const GRect bounds(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
    return bounds.writeBigEndian(stream) && PixChannel::writeToStream(stream);
}

bool Selection::readFromStream(GStream& stream)
{
    GRect stored;
    if (!stored.readBigEndian(stream) || !PixChannel::readFromStream(stream))
        return false;
    // The stored bounds describe the stored bytes; measuring again keeps them true to what was
    // actually read.
    updateBounds();
    return true;
}

bool Selection::feather(int radius, bool showProgress)
{
    const bool done = PixChannel::feather(radius, showProgress);
    updateBounds();
    return done;
}

bool Selection::growBy(int radius)
{
    const bool done = PixChannel::growBy(radius);
    updateBounds();
    return done;
}

void Selection::updateBounds()
{
    bounds_ = boundingRect();
}

void Selection::selectAll()
{
    fill(255);
    updateBounds();
}

void Selection::uniteBounds(const ClipRect& rect)
{
    bounds_.unite(rect.intersected(ClipRect(0, 0, width(), height())));
}

void Selection::clear()
{
    fill(0);
    bounds_ = ClipRect();
}

void Selection::invert()
{
    uint8_t* p = data();
    const size_t n = size_t(size_.width) * size_t(size_.height);
    for (size_t i = 0; i < n; ++i)
        p[i] = uint8_t(255 - p[i]);
    updateBounds();
}

namespace {

// The work area of a feathered shape: the rectangle grown by f + 2, clamped to the channel with
// right and bottom inclusive.
void featherArea(const GRect& rect, int f, const GSize& size, int& left, int& top, int& right, int& bottom)
{
    const int64_t grow = int64_t(f) + 2;
    left = int(std::clamp<int64_t>(rect.left - grow, 0, size.width - 1));
    top = int(std::clamp<int64_t>(rect.top - grow, 0, size.height - 1));
    right = int(std::clamp<int64_t>(rect.right + grow, 0, size.width - 1));
    bottom = int(std::clamp<int64_t>(rect.bottom + grow, 0, size.height - 1));
}

} // namespace

bool Selection::selectRect(int mode, const GRect& rect, int featherRadius)
{
    if (mode == SelNew)
        clear();
    if (featherRadius <= 0) {
        fillRect(rect, mode == SelSub ? 0 : 255);
        updateBounds();
        return true;
    }
    if (size_.width > 0 && size_.height > 0) {
        const GaussianKernel kernel = makeGaussianKernel(featherRadius);
        int left, top, right, bottom;
        featherArea(rect, featherRadius, size_, left, top, right, bottom);
        try {
            featherShape(data(), size_.width, size_.height, left, top, right, bottom, kernel, mode == SelSub,
                         [&rect](int c, int m) {
                             return rect.left <= c && c <= rect.right && rect.top <= m && m <= rect.bottom;
                         });
        } catch (const std::bad_alloc&) {
            updateBounds();
            return false;
        }
    }
    updateBounds();
    return true;
}

bool Selection::selectEllipse(int mode, const GRect& rect, int featherRadius)
{
    if (mode == SelNew)
        clear();
    const GRect r = rect.normalized();
    if (r.right == r.left || r.bottom == r.top) {
        updateBounds();
        return true;
    }
    const double rx = double(r.right - r.left) / 2, ry = double(r.bottom - r.top) / 2;
    const double k = rx / ry, limit = rx * rx - 0.5;
    auto inside = [&](int c, int m) {
        const double dx = double(c - r.left) - rx + 0.5;
        const double dy = (double(m - r.top) - ry + 0.5) * k;
        return dx * dx + dy * dy <= limit;
    };
    if (featherRadius <= 0) {
        const GRect clipped = clampToMap(r, size_);
        const uint8_t value = mode == SelSub ? 0 : 255;
        for (int m = clipped.top; m < clipped.bottom; ++m) {
            uint8_t* p = row(m);
            for (int c = clipped.left; c < clipped.right; ++c)
                if (inside(c, m))
                    p[c] = value;
        }
    } else if (size_.width > 0 && size_.height > 0) {
        const GaussianKernel kernel = makeGaussianKernel(featherRadius);
        int left, top, right, bottom;
        featherArea(r, featherRadius, size_, left, top, right, bottom);
        try {
            featherShape(data(), size_.width, size_.height, left, top, right, bottom, kernel, mode == SelSub, inside);
        } catch (const std::bad_alloc&) {
            updateBounds();
            return false;
        }
    }
    updateBounds();
    return true;
}

bool Selection::selectPolygon(int mode, const GPolygon& points)
{
    if (mode == SelNew)
        clear();
    try {
        std::vector<PolygonPoint> corners;
        corners.reserve(points.size());
        for (const GPoint& p : points)
            corners.push_back({p.x, p.y});
        fillPolygon(data(), size_.width, size_.height, corners.data(), int(corners.size()), mode == SelSub ? 0 : 255);
    } catch (const std::bad_alloc&) {
        updateBounds();
        return false;
    }
    updateBounds();
    return true;
}

bool Selection::colourMatches(uint32_t argb) const
{
    if (fillStopped_)
        return false;
    if (!useHsb_) {
        const int red = int((argb >> 16) & 0xFF), green = int((argb >> 8) & 0xFF), blue = int(argb & 0xFF);
        return std::abs(seedRed_ - red) <= toleranceA_ && std::abs(seedGreen_ - green) <= toleranceB_ &&
               std::abs(seedBlue_ - blue) <= toleranceC_;
    }
    GColor colour;
    colour.setARGB(argb);
    const HSB hsb(colour);
    if (std::fabs(hsb.saturation - seedSaturation_) > saturationTolerance_ ||
        std::fabs(hsb.brightness - seedBrightness_) > brightnessTolerance_)
        return false;
    const double d = std::fabs(hsb.hue - seedHue_);
    return d <= hueTolerance_ || 1.0 - d <= hueTolerance_;
}

bool Selection::selectFloodFill(int mode, const PixMapARGB32& colours, const GPoint& start,
                                const FloodFillSettings& settings)
{
    const int w = size_.width, h = size_.height;
    // The work plane marks filled pixels; the selection itself changes only at the end, so that
    // a refused buffer leaves it as it was.
    std::unique_ptr<MemChunk> filled(MemChunk::create(chunk_->service(), int32_t(int64_t(w) * h), true));
    if (!filled)
        return false;

    toleranceA_ = settings.toleranceA;
    toleranceB_ = settings.toleranceB;
    toleranceC_ = settings.toleranceC;
    hueTolerance_ = double(settings.toleranceA) / 360;
    saturationTolerance_ = double(settings.toleranceB) * 0.01;
    brightnessTolerance_ = double(settings.toleranceC) * 0.01;
    useHsb_ = settings.useHsb ? 1 : 0;
    fillStopped_ = 0;
    if (!GRect(size_).contains(start) || !GRect(colours.size()).contains(start)) {
        if (mode == SelNew)
            clear();
        return true;
    }

    seedColor_.setARGB(colours.row(start.y)[start.x]);
    if (useHsb_) {
        const HSB hsb(seedColor_);
        seedHue_ = hsb.hue;
        seedSaturation_ = hsb.saturation;
        seedBrightness_ = hsb.brightness;
    } else {
        seedRed_ = seedColor_.red >> 8;
        seedGreen_ = seedColor_.green >> 8;
        seedBlue_ = seedColor_.blue >> 8;
    }

    // Only the part of the selection that the colour map covers can be filled.
    const int fw = std::min(w, colours.width()), fh = std::min(h, colours.height());
    uint8_t* mark = filled->data();
    // A new selection starts empty: only its own filled pixels stop it.
    const uint8_t* selected = mode == SelNew ? nullptr : data();
    // The red, green and blue comparison is the common case: its seed and tolerances are held in
    // locals so that the loops below test a pixel without a call.
    const bool rgb = !useHsb_;
    const int sr = seedRed_, sg = seedGreen_, sb = seedBlue_;
    const int ta = toleranceA_, tb = toleranceB_, tc = toleranceC_;
    auto matches = [&](uint32_t argb) {
        if (!rgb)
            return colourMatches(argb);
        return fillStopped_ == 0 && std::abs(sr - int((argb >> 16) & 0xFF)) <= ta &&
               std::abs(sg - int((argb >> 8) & 0xFF)) <= tb && std::abs(sb - int(argb & 0xFF)) <= tc;
    };
    auto fillable = [&](int x, int y) {
        const size_t i = size_t(y) * size_t(w) + size_t(x);
        return mark[i] == 0 && (!selected || selected[i] == 0) && matches(colours.row(y)[x]);
    };

    // right >= x: the pixels x..right of the row were found fillable when the seed was queued.
    struct Seed {
        int32_t x, y, right;
    };
    try {
        // Spans are filled as whole runs; each run of fillable pixels in the rows above and below
        // is queued once with its known extent, so that its pixels are not compared again. Full
        // 32-bit coordinates, so pictures past 65535 pixels a side fill correctly.
        std::deque<Seed> queue;
        queue.push_back({start.x, start.y, start.x - 1});
        while (!queue.empty()) {
            const Seed s = queue.front();
            queue.pop_front();
            int left = s.x, right = s.right;
            if (right < left) {
                if (!fillable(s.x, s.y))
                    continue;
                right = s.x;
            } else if (mark[size_t(s.y) * size_t(w) + size_t(s.x)]) {
                continue; // its whole run was filled from another side meanwhile
            }
            while (left > 0 && fillable(left - 1, s.y))
                --left;
            while (right + 1 < fw && fillable(right + 1, s.y))
                ++right;
            std::memset(mark + size_t(s.y) * size_t(w) + size_t(left), 1, size_t(right - left + 1));
            for (int ny : {s.y - 1, s.y + 1}) {
                if (ny < 0 || ny >= fh)
                    continue;
                int runStart = -1;
                for (int x = left; x <= right; ++x) {
                    const bool now = fillable(x, ny);
                    if (now && runStart < 0)
                        runStart = x;
                    else if (!now && runStart >= 0) {
                        queue.push_back({runStart, ny, x - 1});
                        runStart = -1;
                    }
                }
                if (runStart >= 0)
                    queue.push_back({runStart, ny, right});
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }

    if (mode == SelNew)
        clear();
    uint8_t* out = data();
    const size_t n = size_t(w) * size_t(h);
    // Marks are 0 or 1: OR-ing 0 or 255 sets the filled pixels without a branch per pixel.
    for (size_t i = 0; i < n; ++i)
        out[i] |= uint8_t(0u - mark[i]);
    updateBounds();
    return true;
}
