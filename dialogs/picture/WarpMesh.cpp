// The warp tool's model.
#include "dialogs/picture/WarpMesh.h"

#include "libs/GCL/GFileStream.h"
#include "libs/GCL/GTmpFileStream.h"
#include "model/pixels/PixMapARGB32.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

// Undo records are raw int32 and float bytes from memory, so the file layout follows the machine's
// byte order; the build stops on any other order.
static_assert(std::endian::native == std::endian::little, "undo records are written in the machine's byte order");

namespace {

constexpr float kPi = 3.14159265358979f;

// One hundred falloff weights: values[0] is 1, values[25] is cos(0.5·π/2) ≈ 0.707, and the weights
// fall towards 0 as k nears 100.
struct FalloffTable {
    float values[100];
    FalloffTable()
    {
        for (int k = 0; k < 100; ++k)
            values[k] = float(std::cos(std::sqrt(k * 0.01) * 3.14159265358979323846 / 2));
    }
};

} // namespace

// Because an empty rectangle adds nothing and an empty receiver takes the other whole, a default
// WarpRect (right and bottom -1) can start a union.
void WarpRect::unite(const WarpRect& other)
{
    if (other.isEmpty())
        return;
    if (isEmpty()) {
        *this = other;
        return;
    }
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

WarpMesh::WarpMesh() = default;
WarpMesh::~WarpMesh() = default;

const float* WarpMesh::falloff()
{
    // A function-local static, so the table is built on the first call only, and that first build
    // is thread-safe by the language's rules.
    static const FalloffTable table;
    return table.values;
}

bool WarpMesh::create(int width, int height)
{
    // The mesh is marked unusable and the old stream dropped first, so a failing call leaves no
    // half-made state behind.
    valid_ = false;
    stream_.reset();
    if (width <= 0 || height <= 0)
        return false;
    width_ = width;
    height_ = height;
    // The cell count is multiplied in size_t so that large sizes do not overflow int.
    const std::size_t cells = std::size_t(width) * std::size_t(height);
    try {
        x_.assign(cells, 0.0f);
        y_.assign(cells, 0.0f);
        backupX_.assign(cells, 0.0f);
        backupY_.assign(cells, 0.0f);
        // Sized for the largest square a dab can visit: with the radius at most 100, offsets run
        // -100..100, so (2·100+1)² = 40401 cells.
        dabBuffer_.assign(std::size_t(2 * kMaxRadius + 1) * (2 * kMaxRadius + 1), DabCell{0, 0, 0});
    } catch (const std::bad_alloc&) {
        // Every buffer is released when any allocation fails, so the mesh does not keep maps of
        // mismatched sizes.
        x_ = {};
        y_ = {};
        backupX_ = {};
        backupY_ = {};
        dabBuffer_ = {};
        return false;
    }
    valid_ = true;
    // This must come after valid_ is set, because reset does nothing on an invalid mesh.
    reset();
    count_ = 0;
    current_ = -1;
    // The first undo record starts at offset 0 of the new stream.
    offsets_[0] = 0;
    streamBad_ = false;
    try {
        stream_ = std::make_unique<GTmpFileStream>();
    } catch (const std::exception&) {
        // Warping works on without undo steps.
        stream_.reset();
    }
    return true;
}

void WarpMesh::setRadius(double radius)
{
    // Out-of-range radii are pulled into 1..kMaxRadius, for example 0.3 becomes 1 and 250 becomes
    // 100.
    radius_ = std::clamp(radius, 1.0, double(kMaxRadius));
}

void WarpMesh::reset()
{
    if (!valid_)
        return;
    // The identity map: cell (x, y) holds (x, y), so rendering it copies the layer unchanged.
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            x_[index(x, y)] = float(x);
            y_[index(x, y)] = float(y);
        }
    backupX_ = x_;
    backupY_ = y_;
}

void WarpMesh::sampleMap(float px, float py, float& sx, float& sy) const
{
    // A map one cell wide (or high) has no neighbour to interpolate with along that direction.
    const int ix = width_ < 2 ? 0 : std::min(int(px), width_ - 2);
    // The integer cell is capped one short of the last, so the far edge is reached with a weight
    // of 1. On width 10, px 9 gives ix 8 and fx 1, which reads cell 9 alone.
    const int iy = height_ < 2 ? 0 : std::min(int(py), height_ - 2);
    const float fx = width_ < 2 ? 0.0f : px - float(ix);
    const float fy = height_ < 2 ? 0.0f : py - float(iy);
    const int ix1 = width_ < 2 ? ix : ix + 1;
    const int iy1 = height_ < 2 ? iy : iy + 1;
    const std::size_t c00 = index(ix, iy), c10 = index(ix1, iy), c01 = index(ix, iy1), c11 = index(ix1, iy1);
    // Bilinear blend: first along x on the upper and lower rows, then between those two along y.
    // With fx 0.25, a row from 4 to 8 gives 5.
    auto lerp2 = [&](const std::vector<float>& m) {
        const float top = m[c00] + (m[c10] - m[c00]) * fx;
        const float bottom = m[c01] + (m[c11] - m[c01]) * fx;
        return top + (bottom - top) * fy;
    };
    sx = lerp2(x_);
    sy = lerp2(y_);
}

std::uint32_t WarpMesh::sampleLayer(const PixMapARGB32& layer, float sx, float sy)
{
    const int w = layer.width(), h = layer.height();
    // A position outside the layer, or on its far edge, takes the edge: clamped, the position
    // keeps every read inside the layer and every weight within 0..1, so that no byte wraps.
    const float px = std::clamp(sx, 0.0f, float(w - 1)), py = std::clamp(sy, 0.0f, float(h - 1));
    // For example, sx 3.25 gives pixel 3 with weight 0.25 towards pixel 4.
    const int ix = int(px), iy = int(py);
    const float fx = px - float(ix), fy = py - float(iy);
    const std::uint32_t* row0 = layer.row(iy);
    // A whole position is the pixel itself: a cell the map does not move keeps its bytes.
    if (fx == 0.0f && fy == 0.0f)
        return row0[ix];
    // The right and lower neighbours are clamped to the last column and row, so a position on the
    // far edge reads that edge pixel twice.
    const int ix1 = std::min(ix + 1, w - 1);
    const std::uint32_t* row1 = layer.row(std::min(iy + 1, h - 1));
    const std::uint32_t p00 = row0[ix], p10 = row0[ix1], p01 = row1[ix], p11 = row1[ix1];
    std::uint32_t out = 0;
    // Each byte is blended on its own, in the order alpha, red, green, blue. For example, bytes 10
    // and 20 at fx 0.5 give 15.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const float a = float((p00 >> shift) & 255), b = float((p10 >> shift) & 255);
        const float c = float((p01 >> shift) & 255), d = float((p11 >> shift) & 255);
        const float top = a + (b - a) * fx;
        const float bottom = c + (d - c) * fx;
        // Rounded to the nearest byte: truncating would darken every blend by half a step.
        out |= std::uint32_t(int(top + (bottom - top) * fy + 0.5f)) << shift;
    }
    return out;
}

void WarpMesh::setLastDab(int x, int y)
{
    lastX_ = x;
    lastY_ = y;
}

WarpRect WarpMesh::dab(int a, int b, bool restore)
{
    if (!valid_)
        return {};
    const double r = radius_;
    const double quarter = r * 0.25;
    // The centre is pushed at least a quarter radius inside each edge. With r 40 the quarter is
    // 10, so a 3 becomes 10, and on width 100 an a of 95 becomes int(100 - 10 - 1) = 89.
    if (quarter > a)
        a = int(quarter);
    else if (quarter > width_ - a - 1)
        a = int(width_ - quarter - 1);
    if (quarter > b)
        b = int(quarter);
    else if (quarter > height_ - b - 1)
        b = int(height_ - quarter - 1);
    // The amount is a percentage: 50 gives a strength of 0.5.
    const float s = float(amount) * 0.01f;
    // The visited square runs -r..r around the centre, cut short where it would leave the map.
    // With r 40 and a 10, x0 is -10, so a + i never goes below 0.
    const int x0 = a >= r ? -int(r) : -a;
    const int y0 = b >= r ? -int(r) : -b;
    const int x1 = width_ > a + r ? int(r) : width_ - 1 - a;
    const int y1 = height_ > b + r ? int(r) : height_ - 1 - b;
    // At least 1, so the squared-distance division below never divides by zero.
    const int r2 = std::max(1, int(r * r));
    const float* fall = falloff();
    const int lx = lastX_, ly = lastY_;
    const float hx = horizontal ? 1.0f : 0.0f, vy = vertical ? 1.0f : 0.0f;
    std::size_t n = 0;
    for (int t = y0; t <= y1; ++t)
        for (int i = x0; i <= x1; ++i) {
            // The squared distance in hundredths of r². With r 10, the offset (3, 4) gives
            // 25·100/100 = 25 and a falloff of about 0.707. Cells with k of 100 or more lie
            // outside the circle: they are skipped and left out of the buffer.
            const int k = (i * i + t * t) * 100 / r2;
            if (k >= 100)
                continue;
            const float f = fall[k];
            const std::size_t cell = index(a + i, b + t);
            float nx = x_[cell], ny = y_[cell];
            // Restoring blends each cell towards its own position. At the centre f is 1, so with s
            // 0.5 the weight w is 0.9 and the cell moves 10% of the way back. Only the allowed
            // directions move.
            if (restore || mode == Remove) {
                const float w = 1.0f - 0.2f * f * s;
                if (horizontal)
                    nx = float(a + i) * (1.0f - w) + w * x_[cell];
                if (vertical)
                    ny = float(b + t) * (1.0f - w) + w * y_[cell];
            } else {
                float dx = 0, dy = 0;
                switch (mode) {
                // Draw samples from the side of the previous dab, so the picture is dragged along
                // the stroke by up to 0.6·s of the step between the two dabs.
                case Draw: {
                    const float w = 0.6f * f * s;
                    dx = float(lx - a) * w;
                    dy = float(ly - b) * w;
                    break;
                }
                // Grow samples closer to the centre, which enlarges the picture there; Shrink
                // below does the opposite.
                case Grow: {
                    const float w = 0.07f * f * s;
                    dx = -w * float(i);
                    dy = -w * float(t);
                    break;
                }
                case Shrink: {
                    const float w = 0.07f * f * s;
                    dx = w * float(i);
                    dy = w * float(t);
                    break;
                }
                // The two rotations displace each cell at right angles to its offset from the
                // centre, in opposite senses.
                case RightRotate: {
                    const float w = 0.4f * f * s;
                    dx = w * float(t);
                    dy = -w * float(i);
                    break;
                }
                case LeftRotate: {
                    const float w = 0.4f * f * s;
                    dx = -w * float(t);
                    dy = w * float(i);
                    break;
                }
                case Dent:
                case Bump:
                case Wave: {
                    // Dent, Bump and Wave scale the offset by a sine of the falloff. Wave's sine
                    // factor of 30 in place of 5 makes it change sign more times across the
                    // radius.
                    const float q = (mode == Dent ? 0.2f : mode == Bump ? 0.3f : 0.1f) * f * s;
                    const float amp = mode == Dent   ? std::sin(5.0f * f) * (-1.5f * q)
                                      : mode == Bump ? std::sin(5.0f * f) * q
                                                     : std::sin(30.0f * f) * (-1.5f * q);
                    dx = amp * float(i);
                    dy = amp * float(t);
                    break;
                }
                case Explode: {
                    const float q = 0.1f * f * s;
                    const float u = float(-i), v = float(-t);
                    // The quadrant corrections turn atan's result into the angle of (u, v) in
                    // 0..2π; sin(25θ) then alternates sign 25 times around the circle.
                    float theta = u != 0 ? std::atan(v / u) : kPi / 2;
                    if (v < 0 && u > 0)
                        theta += 2 * kPi;
                    if (v < 0 && u == 0)
                        theta += kPi;
                    if (u < 0)
                        theta += kPi;
                    const float amp = std::sin(25.0f * theta) * (-1.5f * q);
                    dx = amp * float(i);
                    dy = amp * float(t);
                    break;
                }
                default:
                    break;
                }
                // Disabled directions zero their part of the displacement.
                const float px = float(a + i) + dx * hx, py = float(b + t) + dy * vy;
                // Inside the map the new entry is the map interpolated at the displaced position;
                // outside, the position itself is taken, as the identity map would give.
                if (px >= 0 && px < float(width_) && py >= 0 && py < float(height_))
                    sampleMap(px, py, nx, ny);
                else {
                    nx = px;
                    ny = py;
                }
            }
            // Results are buffered rather than written at once, so that later cells still sample
            // the unchanged map.
            dabBuffer_[n++] = DabCell{int(cell), nx, ny};
        }
    // Every sample above read the map as it was before the dab.
    for (std::size_t k = 0; k < n; ++k) {
        x_[std::size_t(dabBuffer_[k].cell)] = dabBuffer_[k].x;
        y_[std::size_t(dabBuffer_[k].cell)] = dabBuffer_[k].y;
    }
    // The clamped centre becomes the next dab's reference, and Draw measures its step from it.
    lastX_ = a;
    lastY_ = b;
    // The rectangle is the whole visited square, corners outside the circle included.
    return WarpRect{a + x0, b + y0, a + x1, b + y1};
}

WarpRect WarpMesh::stroke(int x, int y)
{
    // dabs_ is cleared first, so an invalid mesh reports no dabs.
    dabs_ = 0;
    if (!valid_)
        return {};
    const double dx = x - lastX_, dy = y - lastY_;
    // Dabs are spaced at most one radius apart. From (0, 0) to (30, 40) with radius 20, the
    // distance is 50 and n = int(3.5) = 3, giving dabs at (10, 13), (20, 26) and (30, 40). A zero
    // distance still makes one dab.
    const int n = int(std::sqrt(dx * dx + dy * dy) / radius_ + 1);
    const double stepX = dx / n, stepY = dy / n;
    double px = lastX_, py = lastY_;
    WarpRect changed;
    for (int k = 0; k < n; ++k) {
        px += stepX;
        py += stepY;
        // Positions are truncated to whole cells; each dab updates the last dab position, but the
        // stepping here continues from the stroke's own start.
        changed.unite(dab(int(px), int(py), false));
    }
    dabs_ = n;
    return changed;
}

// Copies the rectangle from the map into the backup row by row; an empty rectangle copies nothing.
void WarpMesh::copyToBackup(const WarpRect& rect)
{
    if (rect.isEmpty())
        return;
    for (int y = rect.top; y <= rect.bottom; ++y) {
        const std::size_t from = index(rect.left, y), count = std::size_t(rect.right - rect.left + 1);
        std::copy_n(x_.begin() + std::ptrdiff_t(from), count, backupX_.begin() + std::ptrdiff_t(from));
        std::copy_n(y_.begin() + std::ptrdiff_t(from), count, backupY_.begin() + std::ptrdiff_t(from));
    }
}

namespace {

// Rows of a record: for each row, its X values from left to right, then its Y values.
template <class Io>
bool eachRow(const WarpRect& rect, int width, Io io)
{
    // io gets each row's first cell index and the cell count, and the first failing row stops the
    // walk.
    if (rect.isEmpty())
        return true;
    const int count = rect.right - rect.left + 1;
    for (int y = rect.top; y <= rect.bottom; ++y) {
        const std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(rect.left);
        if (!io(at, count))
            return false;
    }
    return true;
}

std::int64_t rowBytes(const WarpRect& rect)
{
    if (rect.isEmpty())
        return 0;
    // Eight bytes per cell, one float X and one float Y, for one set of values. A record holds 16
    // header bytes plus old and new sets: a 10×5 rectangle takes 16 + 800 = 816 bytes.
    return std::int64_t(rect.right - rect.left + 1) * (rect.bottom - rect.top + 1) * 8;
}

} // namespace

void WarpMesh::recordStep(const WarpRect& rect)
{
    if (!valid_)
        return;
    if (streamGood()) {
        // The oldest step goes only when the new one needs its place: steps that could have
        // been redone are dropped anyway, and with all steps undone the index would fall below
        // the table.
        if (current_ + 1 == kMaxUndo) {
            std::memmove(offsets_, offsets_ + 1, sizeof(offsets_[0]) * kMaxUndo);
            --count_;
            --current_;
        }
        // The new record starts where the current step ended, which overwrites any redo steps
        // after it.
        ++current_;
        const std::int64_t start = offsets_[current_];
        const std::int64_t end = start + 16 + 2 * rowBytes(rect);
        // Stream positions are int32, so a record that would end past INT32_MAX is not written and
        // marks the stream bad.
        bool ok = end <= INT32_MAX && stream_->seek(std::int32_t(start), 0);
        // The header is left, top, right, bottom as four int32 values.
        const std::int32_t head[4] = {rect.left, rect.top, rect.right, rect.bottom};
        ok = ok && stream_->write(head, sizeof head) == std::int32_t(sizeof head);
        // For each row, the writer puts the row's X values first and then its Y values.
        auto writer = [this](const std::vector<float>& xs, const std::vector<float>& ys) {
            return [this, &xs, &ys](std::size_t at, int count) {
                const std::int32_t bytes = std::int32_t(count * sizeof(float));
                return stream_->write(xs.data() + at, bytes) == bytes && stream_->write(ys.data() + at, bytes) == bytes;
            };
        };
        // The old values come from the backup, followed by the new values from the map.
        ok = ok && eachRow(rect, width_, writer(backupX_, backupY_)) && eachRow(rect, width_, writer(x_, y_));
        // A failure disables undo and redo for good, because streamGood then stays false.
        if (!ok)
            streamBad_ = true;
        offsets_[current_ + 1] = end;
        // Steps beyond the new one are dropped, so redo ends here.
        count_ = current_ + 1;
    }
    // The backup is updated even without a stream, so the next step's old values are the map as it
    // stands.
    copyToBackup(rect);
}

bool WarpMesh::readStep(bool oldValues)
{
    std::int32_t head[4] = {};
    // Reads the header of the record at current_.
    bool ok = stream_->seek(std::int32_t(offsets_[current_]), 0) && stream_->read(head, sizeof head) == std::int32_t(sizeof head);
    WarpRect rect{head[0], head[1], head[2], head[3]};
    // A record that does not fit the map is not ours to trust.
    ok = ok && (rect.isEmpty() || (rect.left >= 0 && rect.top >= 0 && rect.right < width_ && rect.bottom < height_));
    // New values follow the old block, so redo skips rowBytes first.
    if (ok && !oldValues)
        ok = stream_->seek(std::int32_t(rowBytes(rect)), 1);
    // The values are read straight into the map, in the row order they were written.
    ok = ok && eachRow(rect, width_, [this](std::size_t at, int count) {
        const std::int32_t bytes = std::int32_t(count * sizeof(float));
        return stream_->read(x_.data() + at, bytes) == bytes && stream_->read(y_.data() + at, bytes) == bytes;
    });
    if (!ok) {
        streamBad_ = true;
        return false;
    }
    // The backup follows the restored map, so the next step records the right old values.
    copyToBackup(rect);
    return true;
}

bool WarpMesh::undo()
{
    if (!valid_ || !canUndo())
        return false;
    const bool ok = readStep(true);
    // current_ goes down even when reading failed; -1 means every step is undone.
    --current_;
    return ok;
}

bool WarpMesh::redo()
{
    if (!valid_ || !canRedo())
        return false;
    // Redo moves to the next step first and reads that step's new values.
    ++current_;
    return readStep(false);
}

bool WarpMesh::canUndo() const
{
    return streamGood() && count_ >= 1 && current_ >= 0;
}

bool WarpMesh::canRedo() const
{
    return streamGood() && current_ < count_ - 1;
}

void warpRenderRow(const WarpMesh& mesh, const PixMapARGB32& source, PixMapARGB32& destination, int y)
{
    std::uint32_t* out = destination.row(y);
    for (int x = 0; x < mesh.width(); ++x) {
        float sx = 0, sy = 0;
        // Sampled at whole cells, the map is read exactly at (x, y).
        mesh.sampleMap(float(x), float(y), sx, sy);
        out[x] = WarpMesh::sampleLayer(source, sx, sy);
    }
}

WarpRect renderWarpPreview(const WarpMesh& mesh, const PixMapARGB32* layer, const WarpView& view, const WarpRect* rect,
                           const std::uint8_t* gamma, std::uint32_t background, std::uint32_t* pixels, int stride)
{
    const int w = mesh.width(), h = mesh.height();
    // Preview pixel j shows layer position e + z·j, and row i shows g + z·i.
    const double e = view.left(w), g = view.top(h), z = view.zoom;
    WarpRect out{0, 0, view.pw - 1, view.ph - 1};
    if (rect) {
        if (rect->isEmpty())
            return {};
        // The inclusive layer rectangle becomes preview pixels, widened outwards. With e 0 and z
        // 2, layer columns 5..8 give floor(2.5) = 2 through ceil(9/2) = 5.
        out.left = std::max(0, int(std::floor((rect->left - e) / z)));
        out.right = std::min(view.pw - 1, int(std::ceil((rect->right + 1 - e) / z)));
        out.top = std::max(0, int(std::floor((rect->top - g) / z)));
        out.bottom = std::min(view.ph - 1, int(std::ceil((rect->bottom + 1 - g) / z)));
        if (out.isEmpty())
            return {};
    }
    // Without a valid map and a layer of the map's size, every pixel gets the background.
    const bool usable = mesh.valid() && layer && layer->width() == w && layer->height() == h;
    // The gamma tables are 768 bytes: red 0..255, green 256..511, blue 512..767.
    const std::uint8_t* red = gamma;
    const std::uint8_t* green = gamma + 256;
    const std::uint8_t* blue = gamma + 512;
    for (int i = out.top; i <= out.bottom; ++i) {
        std::uint32_t* row = pixels + std::size_t(i) * std::size_t(stride);
        const double ly = g + z * i;
        for (int j = out.left; j <= out.right; ++j) {
            const double lx = e + z * j;
            if (!usable || lx < 0 || lx >= w || ly < 0 || ly >= h) {
                row[j] = background;
                continue;
            }
            float sx = 0, sy = 0;
            mesh.sampleMap(float(lx), float(ly), sx, sy);
            const std::uint32_t p = WarpMesh::sampleLayer(*layer, sx, sy);
            const unsigned alpha = p >> 24;
            // Gamma is applied to the colour before it is blended over the checkerboard.
            unsigned r = red[(p >> 16) & 255], gr = green[(p >> 8) & 255], b = blue[p & 255];
            if (alpha < 255) {
                // Squares switch every 8 preview pixels, where bit 3 of the column and the row
                // differ.
                const unsigned checker = (j & 8) != (i & 8) ? 255 : 144;
                // Linear blend over the checker: alpha 128 over 255 with red 0 gives 255·127/255 =
                // 127.
                r = (checker * (255 - alpha) + r * alpha) / 255;
                gr = (checker * (255 - alpha) + gr * alpha) / 255;
                b = (checker * (255 - alpha) + b * alpha) / 255;
            }
            // The alpha byte is dropped: preview pixels are 0x00RRGGBB.
            row[j] = r << 16 | gr << 8 | b;
        }
    }
    return out;
}
