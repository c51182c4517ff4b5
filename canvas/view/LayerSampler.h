// Scaling one layer into the rows of a block: what each window column reads of the layer is worked
// out once per block, so that the rows (on any thread) only fetch, weigh and blend.
#pragma once
#include "model/undo/ClipRect.h"
#include "canvas/view/BlockContext.h"

#include <cstdint>

namespace PM {
class Layer;
}

// Widest source span the box filter reads per window pixel, however far the picture is zoomed out.
inline constexpr int maxSpan = 6;

// One source span of the box filter along an axis: up to six layer positions with their weights.
struct Span {
    int count = 0;
    int pos[maxSpan] = {};
    uint32_t weight[maxSpan] = {};
    uint32_t total = 0;
};

// The span of one window pixel whose fixed-point start is f; positions relative to the layer
// (lo is its offset, len its extent). The background clamps outside positions, other layers drop them.
Span makeSpan(int64_t f, int64_t step, int lo, int len, bool clamp);

class LayerSampler {
public:
    static constexpr int blockWidth = 256;

    // Reads the layer's placement and mode and builds the column tables for the block's picture
    // part; false when the block reads nothing of the layer.
    bool prepare(const BlockContext& block, int layerIndex);
    // The same for a layer that need not be one of the picture's; the background clamps its
    // samples to its edges, other layers leave the block as it is outside them.
    bool prepare(const BlockContext& block, const PM::Layer* layer, bool background);
    // The part of the layer (layer coordinates) that blocks of the source rectangle (picture
    // coordinates) read, with a margin for the spans' edges; empty for a layer without pixels.
    static ClipRect readArea(const PM::Layer& layer, const GRect& sourceRect);

    // Blends the layer into block rows [first, last) of the picture part, counted from its top.
    // Touches only those rows of the block buffer: bands of one block may run at once.
    void renderRows(const BlockContext& block, int first, int last) const;

    // The work per window pixel, for choosing threads: 1 when nearest or summing 2 x 2 or 4 x 4
    // blocks from straight runs, else the box filter's taps squared.
    int cost() const { return nearest_ || equalShift_ ? 1 : taps_ * taps_; }

private:
    void nearestRow(const BlockContext& block, int y) const;
    template <int Pairs>
    void boxRows(const BlockContext& block, int first, int last) const;
    // The box filter's mean of columns [from, to) for one row span into line.
    template <int Pairs>
    void boxColumns(const uint32_t* const* rows, const Span& rowSpan, int from, int to, uint32_t* line) const;
    // Whether any pixel of column c's span over the row span carries alpha: an average of
    // transparent pixels leaves the block pixel alone.
    bool anyAlpha(int c, const uint32_t* const* rows, const Span& rowSpan) const;
    // Finds the run of columns that are exact 2 x 2 or 4 x 4 means of consecutive source columns.
    void findEqualRun(const Span* spans);

    const PixMapARGB32* map_ = nullptr;
    int mode_ = 0;
    int transparency_ = 0;
    bool background_ = false;
    bool nearest_ = true;
    // Zoom 1: window column c reads layer column pos_[first_] + c - first_.
    bool contiguous_ = false;
    int top_ = 0;
    // Columns [first_, last_) of the picture part read the layer.
    int first_ = 0;
    int last_ = 0;
    // Box filter: every column reads taps_ positions, an even count (unused ones weigh 0).
    int taps_ = 2;
    int pos_[blockWidth * maxSpan];
    uint32_t weight_[blockWidth * maxSpan];
    // Zoom 0.5 or 0.25 (shift 1 or 2, else 0): columns [equalFirst_, equalLast_) read source
    // columns from equalSource_ on, 1 << shift each with equal weight.
    int equalShift_ = 0;
    int equalFirst_ = 0;
    int equalLast_ = 0;
    int equalSource_ = 0;
    // The weights of taps 2k and 2k + 1 as the low and high 16 bits.
    uint32_t pairWeight_[blockWidth * maxSpan / 2];
    double inverseTotal_[blockWidth];
};
