// LiveWire: the cheapest path along the picture's edges from a seed point to the pointer, found by
// a Dijkstra search over the 8-neighbourhood with costs of one byte in a ring of 256 buckets.
#pragma once
#include "libs/GCL/GPoint.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace PM {
class Picture;
}

// A path from the seed to the target; with fixed set it was cut at a point that enough recent
// paths passed through to count as settled.
struct LiveWirePath {
    std::vector<GPoint> path;
    bool fixed = false;
};

class LiveWire {
public:
    // Node coordinates are 16 bits: larger pictures are refused.
    static constexpr int maxSide = 65535;

    LiveWire();
    LiveWire(const LiveWire&) = delete;
    LiveWire& operator=(const LiveWire&) = delete;
    ~LiveWire();

    // Takes the picture's size and a fresh cost map; false, with no map, for a picture over
    // maxSide on a side or when the memory is not there.
    bool init(PM::Picture* picture);
    // Stops searching and frees the map.
    void reset();
    bool contains(const GPoint& p) const;
    // Starts a search from the point and lets it grow until input waits.
    void setSeed(const GPoint& p);
    // The path to the point once the search has reached it; null outside the picture or while
    // input interrupted the search.
    std::unique_ptr<LiveWirePath> pathTo(const GPoint& p);
    // Goes on with an interrupted search; the path once the target is reached, else null.
    std::unique_ptr<LiveWirePath> resume();
    // Completes the search to the target without yielding; null without a map or search.
    std::unique_ptr<LiveWirePath> finish();
    // A search of its own from one point to the other, completed; null when either is outside.
    std::unique_ptr<LiveWirePath> pathBetween(const GPoint& from, const GPoint& to);

    // The cost of the link from a pixel to its neighbour by the step (1..255).
    int linkCost(const GPoint& from, int direction);
    bool isSearching() const { return searching_; }
    bool isDone(const GPoint& p) const;
    // Bytes the cost map takes per pixel.
    static constexpr size_t bytesPerCell();

private:
#pragma pack(push, 1)
    struct Cell {
        uint32_t node;    // queue node while queued, 0 otherwise
        uint8_t flags;    // bits 0-2 back direction, 5 gradient known, 6 queued, 7 done
        uint8_t strength; // 255 - gradient magnitude: strong edges are cheap
        int8_t dx;
        int8_t dy;
        uint8_t passes;
    };
#pragma pack(pop)
    struct Node {
        uint32_t next = 0;
        uint32_t prev = 0;
        uint32_t cell = 0;
        uint16_t x = 0;
        uint16_t y = 0;
        uint8_t cost = 0;
    };

    Cell& cell(int x, int y) { return cells_[size_t(y) * size_t(width_) + size_t(x)]; }
    void start(const GPoint& seed, const GPoint& target);
    void computeGradient(int x, int y);
    // Expands cells until the map is complete, input waits (when asked to yield; tested every
    // 4096 cells) or, with stopAtTarget, the target is done.
    void expand(bool yieldToInput, bool stopAtTarget);
    std::unique_ptr<LiveWirePath> buildPath();
    // Expands until the target is done (or input waits, when yielding) and builds its path.
    std::unique_ptr<LiveWirePath> pathWhenReached(bool yieldToInput);
    uint32_t takeNode();
    void releaseNode(uint32_t n);
    void unlink(uint32_t n, uint8_t bucket);
    void pushFront(uint32_t n, uint8_t bucket);
    void clearQueue();

    PM::Picture* picture_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    GPoint seed_;
    GPoint target_;
    std::vector<Cell> cells_;
    uint32_t buckets_[256] = {};
    uint8_t current_ = 0;
    uint64_t remaining_ = 0;
    // Node 0 stands for none; freed nodes are reused before the pool grows.
    std::vector<Node> nodes_;
    uint32_t freeList_ = 0;
    bool searching_ = false;
};

constexpr size_t LiveWire::bytesPerCell()
{
    return sizeof(Cell);
}
