// LiveWire: the cheapest path along the picture's edges.
#include "canvas/tools/LiveWire.h"

#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"

#include "platform/win32/QueueStatus.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Bits of Cell::flags; the low three bits hold the step back toward the seed.
constexpr uint8_t flagGradient = 0x20;
constexpr uint8_t flagQueued = 0x40;
constexpr uint8_t flagDone = 0x80;
constexpr uint8_t directionMask = 0x07;

// Steps of the eight directions, going round from (-1,-1); (i + 4) & 7 is the opposite step, and
// the odd indices are the straight ones.
constexpr int stepX[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int stepY[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
constexpr float diagonal = 0.70710677f;
constexpr float linkX[8] = {-diagonal, 0.0f, diagonal, 1.0f, diagonal, 0.0f, -diagonal, -1.0f};
constexpr float linkY[8] = {-diagonal, -1.0f, -diagonal, 0.0f, diagonal, 1.0f, diagonal, 0.0f};

// The high word of GetQueueStatus lists the message kinds already waiting, so nonzero means a key
// or mouse event is pending.
bool inputWaits()
{
    return (GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON) >> 16) != 0;
}

} // namespace

LiveWire::LiveWire() = default;

LiveWire::~LiveWire() = default;

// Reset comes first so that any failure leaves no map, no picture and a zero size, which makes
// contains false. Node 0 is pushed as the sentinel meaning none.
bool LiveWire::init(PM::Picture* picture)
{
    reset();
    picture_ = nullptr;
    width_ = height_ = 0;
    if (!picture || picture->width() < 1 || picture->height() < 1 || picture->width() > maxSide ||
        picture->height() > maxSide)
        return false;
    try {
        cells_.assign(size_t(picture->width()) * size_t(picture->height()), Cell{});
        nodes_.assign(1, Node{});
    } catch (const std::bad_alloc&) {
        cells_ = std::vector<Cell>();
        return false;
    }
    picture_ = picture;
    width_ = picture->width();
    height_ = picture->height();
    return true;
}

// The queue is cleared before the vectors are freed, because clearQueue walks nodes_ and writes
// back into cells_.
void LiveWire::reset()
{
    searching_ = false;
    clearQueue();
    cells_ = std::vector<Cell>();
    nodes_ = std::vector<Node>();
    freeList_ = 0;
}

bool LiveWire::contains(const GPoint& p) const
{
    return !cells_.empty() && p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_;
}

bool LiveWire::isDone(const GPoint& p) const
{
    return contains(p) && (cells_[size_t(p.y) * size_t(width_) + size_t(p.x)].flags & flagDone);
}

// Reuses the head of the free list, cleared, before growing the pool; once init has pushed the
// sentinel, index 0 is never handed out.
uint32_t LiveWire::takeNode()
{
    if (freeList_) {
        const uint32_t n = freeList_;
        freeList_ = nodes_[n].next;
        nodes_[n] = Node{};
        return n;
    }
    nodes_.push_back(Node{});
    return uint32_t(nodes_.size() - 1);
}

void LiveWire::releaseNode(uint32_t n)
{
    nodes_[n].next = freeList_;
    freeList_ = n;
}

// Buckets are doubly linked lists, and a node without prev is its bucket's head.
void LiveWire::unlink(uint32_t n, uint8_t bucket)
{
    Node& node = nodes_[n];
    if (node.prev)
        nodes_[node.prev].next = node.next;
    else
        buckets_[bucket] = node.next;
    if (node.next)
        nodes_[node.next].prev = node.prev;
    node.next = node.prev = 0;
}

void LiveWire::pushFront(uint32_t n, uint8_t bucket)
{
    Node& node = nodes_[n];
    node.prev = 0;
    node.next = buckets_[bucket];
    if (node.next)
        nodes_[node.next].prev = n;
    buckets_[bucket] = n;
}

// Returns every queued node to the free list and, when a map exists, clears the back reference in
// its cell.
void LiveWire::clearQueue()
{
    for (uint32_t& head : buckets_) {
        while (head) {
            const uint32_t n = head;
            head = nodes_[n].next;
            if (!cells_.empty())
                cells_[nodes_[n].cell].node = 0;
            releaseNode(n);
        }
    }
    current_ = 0;
}

// Applies a Sobel filter to each of the three low bytes of the layer-0 pixel, with reads clamped
// to the edges, and keeps the byte with the largest |gx| + |gy|. The components divided by 8 fit
// int8 (1020 becomes 127). Strength falls as the edge grows: a best of 400 gives 255 - 100 = 155,
// and any best of 1020 or more gives 0.
void LiveWire::computeGradient(int x, int y)
{
    Cell& c = cell(x, y);
    const PixMapARGB32* map = picture_->layer(0)->pixMap(false);
    auto at = [&](int px, int py, int shift) {
        px = std::clamp(px, 0, std::min(width_, map->width()) - 1);
        py = std::clamp(py, 0, std::min(height_, map->height()) - 1);
        return int((map->row(py)[px] >> shift) & 0xFF);
    };
    int bestGx = 0, bestGy = 0, best = -1;
    for (int shift : {16, 8, 0}) {
        const int gx = (at(x + 1, y - 1, shift) + 2 * at(x + 1, y, shift) + at(x + 1, y + 1, shift)) -
                       (at(x - 1, y - 1, shift) + 2 * at(x - 1, y, shift) + at(x - 1, y + 1, shift));
        const int gy = (at(x - 1, y - 1, shift) + 2 * at(x, y - 1, shift) + at(x + 1, y - 1, shift)) -
                       (at(x - 1, y + 1, shift) + 2 * at(x, y + 1, shift) + at(x + 1, y + 1, shift));
        const int m = std::abs(gx) + std::abs(gy);
        if (m > best) {
            best = m;
            bestGx = gx;
            bestGy = gy;
        }
    }
    c.dx = int8_t(bestGx >> 3);
    c.dy = int8_t(bestGy >> 3);
    c.strength = uint8_t(255 - std::min(255, best >> 2));
    c.flags |= flagGradient;
}

// Each end's edge direction is its gradient turned a quarter, (dy, -dx), at unit length; both are
// flipped when the one at from opposes the step. Example: strength 155 on straight step 3 along
// both edges gives (0.7 x 155 + 0) x 0.707 = 76.7, cost 76; across both edges the angle term is
// about 51. Either end outside gives 255, and NaN or anything under 1 gives 1.
int LiveWire::linkCost(const GPoint& from, int i)
{
    const int qx = from.x + stepX[i], qy = from.y + stepY[i];
    if (!contains(from) || !contains(GPoint(qx, qy)))
        return 255;
    for (GPoint g : {from, GPoint(qx, qy)})
        if (!(cell(g.x, g.y).flags & flagGradient))
            computeGradient(g.x, g.y);
    auto direction = [](const Cell& c, float& ex, float& ey) {
        ex = float(c.dy);
        ey = float(-c.dx);
        const float len = std::sqrt(ex * ex + ey * ey);
        if (len >= 0.000001f) {
            ex /= len;
            ey /= len;
        }
    };
    float px = 0, py = 0, qxD = 0, qyD = 0;
    direction(cell(from.x, from.y), px, py);
    const Cell& q = cell(qx, qy);
    direction(q, qxD, qyD);
    float dp = px * linkX[i] + py * linkY[i];
    float dq = linkX[i] * qxD + linkY[i] * qyD;
    if (dp < 0) {
        dp = -dp;
        dq = -dq;
    }
    const float d1 = std::acos(std::clamp(dp, -1.0f, 1.0f)), d2 = std::acos(std::clamp(dq, -1.0f, 1.0f));
    const float term = std::min(76.5f, (d1 + d2) * 76.5f * 0.21220659f);
    const float f = (i & 1) ? 0.70710677f : 1.0f;
    const float total = std::min(255.0f, (0.7f * float(q.strength) + term) * f);
    const int cost = int(total);
    return std::isnan(total) || cost < 1 ? 1 : cost;
}

// Keeps only each cell's gradient bit, so gradients from earlier searches are reused, and zeroes
// passes, so buildPath's counts start over. The seed must lie in the map; it is queued at cost 0
// in bucket 0, where clearQueue left current_.
void LiveWire::start(const GPoint& seed, const GPoint& target)
{
    clearQueue();
    for (Cell& c : cells_) {
        c.flags &= flagGradient;
        c.passes = 0;
        c.node = 0;
    }
    const uint32_t n = takeNode();
    Node& node = nodes_[n];
    node.cell = uint32_t(size_t(seed.y) * size_t(width_) + size_t(seed.x));
    node.x = uint16_t(seed.x);
    node.y = uint16_t(seed.y);
    node.cost = 0;
    Cell& c = cell(seed.x, seed.y);
    if (!(c.flags & flagGradient))
        computeGradient(seed.x, seed.y);
    c.flags |= flagQueued;
    c.node = n;
    pushFront(n, 0);
    remaining_ = uint64_t(width_) * uint64_t(height_);
    seed_ = seed;
    target_ = target;
    searching_ = true;
}

// Bucket queue on a ring: costs are kept modulo 256, which works because every queued cost lies
// within 255 above current_. When 256 buckets in a row are empty, the queue is empty and it
// returns.
void LiveWire::expand(bool yieldToInput, bool stopAtTarget)
{
    while (remaining_ > 0) {
        if (yieldToInput && remaining_ % 4096 == 0 && inputWaits())
            return;
        int steps = 0;
        while (!buckets_[current_] && steps < 256) {
            ++current_;
            ++steps;
        }
        const uint32_t n = buckets_[current_];
        if (!n)
            return;
        // Copied because takeNode below may grow nodes_ and move it; n is released only after the
        // neighbours, so it is not reused meanwhile.
        const Node expanded = nodes_[n];
        unlink(n, current_);
        Cell& c = cells_[expanded.cell];
        c.flags = uint8_t((c.flags & ~flagQueued) | flagDone);
        c.node = 0;
        --remaining_;
        const GPoint p(expanded.x, expanded.y);
        for (int i = 7; i >= 0; --i) {
            const int qx = p.x + stepX[i], qy = p.y + stepY[i];
            if (qx < 0 || qy < 0 || qx >= width_ || qy >= height_)
                continue;
            Cell& q = cell(qx, qy);
            if (q.flags & flagDone)
                continue;
            const uint8_t g = uint8_t(expanded.cost + linkCost(p, i));
            uint32_t qn = q.node;
            if (q.flags & flagQueued) {
                const uint8_t h = nodes_[qn].cost;
                // Compares in ring order from current_: with current_ 250 and h 10 (that is, 266),
                // both g 5 (261) and g 252 are better, while g 20 is not.
                const bool better = current_ <= h ? (g >= current_ && g < h) : (g >= current_ || g < h);
                if (!better)
                    continue;
                unlink(qn, h);
            } else {
                qn = takeNode();
                Node& node = nodes_[qn];
                node.cell = uint32_t(size_t(qy) * size_t(width_) + size_t(qx));
                node.x = uint16_t(qx);
                node.y = uint16_t(qy);
                q.node = qn;
                q.flags |= flagQueued;
            }
            // The back step points from the neighbour to p: a cell reached by step 3 stores 7.
            q.flags = uint8_t((q.flags & ~directionMask) | ((i + 4) & 7));
            nodes_[qn].cost = g;
            pushFront(qn, g);
        }
        releaseNode(n);
        if (stopAtTarget && p.x == target_.x && p.y == target_.y)
            return;
    }
}

// Walks the back steps from target to seed, counting in passes how many paths since start crossed
// each cell. The first point, from the target back, whose count exceeds the previous point's by
// more than 10 marks the settled part, and the path keeps only the stretch from the seed to that
// point.
std::unique_ptr<LiveWirePath> LiveWire::buildPath()
{
    auto result = std::make_unique<LiveWirePath>();
    std::vector<GPoint> reversed;
    GPoint p = target_;
    int previous = 0;
    long stableAt = -1;
    // Guards against a broken back-link chain: a path never has more points than cells.
    size_t guard = cells_.size();
    while (!(p.x == seed_.x && p.y == seed_.y) && guard-- > 0) {
        reversed.push_back(p);
        Cell& c = cell(p.x, p.y);
        if (stableAt < 0) {
            ++c.passes;
            if (int(c.passes) - previous > 10)
                stableAt = long(reversed.size()) - 1;
            previous = c.passes;
        }
        const int back = c.flags & directionMask;
        p = GPoint(p.x + stepX[back], p.y + stepY[back]);
    }
    reversed.push_back(seed_);
    result->path.assign(reversed.rbegin(), reversed.rend());
    // Example: reversed [t, a, b, s] with stableAt 2 gives [s, b, a, t], cut to [s, b].
    if (stableAt >= 0) {
        result->path.resize(result->path.size() - size_t(stableAt));
        result->fixed = true;
    }
    return result;
}

std::unique_ptr<LiveWirePath> LiveWire::pathWhenReached(bool yieldToInput)
{
    if (!isDone(target_))
        expand(yieldToInput, true);
    return isDone(target_) ? buildPath() : nullptr;
}

void LiveWire::setSeed(const GPoint& p)
{
    if (!contains(p))
        return;
    // With the target equal to the seed and no stop, the search spreads over the map until input
    // waits.
    start(p, p);
    expand(true, false);
}

std::unique_ptr<LiveWirePath> LiveWire::pathTo(const GPoint& p)
{
    if (!contains(p) || !searching_)
        return nullptr;
    target_ = p;
    return pathWhenReached(true);
}

std::unique_ptr<LiveWirePath> LiveWire::resume()
{
    if (!searching_ || cells_.empty() || inputWaits())
        return nullptr;
    return pathWhenReached(true);
}

std::unique_ptr<LiveWirePath> LiveWire::finish()
{
    if (!searching_ || cells_.empty())
        return nullptr;
    return pathWhenReached(false);
}

std::unique_ptr<LiveWirePath> LiveWire::pathBetween(const GPoint& from, const GPoint& to)
{
    if (!contains(from) || !contains(to))
        return nullptr;
    start(from, to);
    return pathWhenReached(false);
}
