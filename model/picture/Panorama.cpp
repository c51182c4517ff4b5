// Panoramas: placing a row of pictures, composing its rows with blended seams, merging it into a
// new picture.
#include "model/picture/Panorama.h"

#include "libs/GCL/GStringTable.h"
#include "model/picture/Layer.h"
#include "model/picture/PictureServices.h"
#include "model/pixels/BlendModes.h"
#include "model/pixels/PixMapARGB32.h"

#include <algorithm>
#include <vector>

namespace PM {

namespace {

// String table entries: the merged picture's name prefix, followed by the next unnamed picture
// number, and the caption of the merge's progress window.
constexpr int kMsgPanorama = 50345;
constexpr int kMsgMerging = 50346;
// Narrower panoramas, or rows of fewer pictures, are composed in one pass.
constexpr int kBandedWidth = 1000;
// A wide merge is cut into this many column bands; the last band also takes the columns left over
// by the division.
constexpr int kBands = 4;
// With autoCrop, a strip that every element shares but that is shorter than this falls back to the
// full height.
constexpr int kMinCropRows = 10;

// A picture element is measured by its picture (0 x 0 when it has none), a file element by its
// stored width and height.
GSize elemSize(const MergeElem& e)
{
    if (e.fromPicture)
        return e.picture ? e.picture->size() : GSize(0, 0);
    return GSize(e.width, e.height);
}

// Row srcRow of the element's own pixels, or null when it has none.
const uint32_t* elemRow(const MergeElem& e, int srcRow)
{
    // A picture element reads its background's map, so any missing link in picture, background or
    // map gives null.
    if (e.fromPicture) {
        Object* background = e.picture ? e.picture->background() : nullptr;
        PixMapARGB32* map = background ? background->pixMap() : nullptr;
        return map ? map->row(srcRow) : nullptr;
    }
    // Rows are packed, so row srcRow starts srcRow x width words in; size_t keeps the product from
    // overflowing int (row 3 of a 1000-wide element starts at word 3000).
    return e.pixels ? e.pixels + size_t(srcRow) * size_t(e.width) : nullptr;
}

// Identity mapping for zoom 0, static so the inner loops need no zoom arithmetic.
struct UnitZoom {
    static int toSource(int v) { return v; }
};

// Maps a view column to a source column through panoramaViewToSource with the stored step.
struct StepZoom {
    int zoom;
    int toSource(int v) const { return Picture::panoramaViewToSource(v, zoom); }
};

// One element's part of the row: its pixels (and objects) into the row buffer, then faded into out
// across the seam. At zoom 0 the mapping is the identity, which the compiler folds.
template <class Zoom>
void composeElement(MergeElem& q, int srcRow, int w, int start, int end, const PanoramaRowContext& context,
                    uint32_t* out, const Zoom& zoom)
{
    // Without pixels the element adds nothing, and its seam values are left unclamped because the
    // clamps below are never reached.
    const uint32_t* src = elemRow(q, srcRow);
    if (!src)
        return;
    uint32_t* buffer = context.rowBuffer;
    const int first = context.firstColumn;
    for (int i = start; i < end; ++i) {
        // Column inside the element; a view column that maps left of the element's edge reads its
        // first column, one past its width reads white.
        const int f = std::max(zoom.toSource(i + first) - q.x, 0);
        const uint32_t pixel = f < w ? src[f] : 0x00FFFFFFu;
        // Only the colour is replaced; the high byte already in the row buffer stays.
        buffer[i] = (buffer[i] & 0xFF000000u) | (pixel & 0x00FFFFFFu);
    }

    if (q.fromPicture) {
        // Index 0 is the background, already copied above; the objects are blended over it bottom
        // to top, and a null layer ends the walk.
        for (int index = 1; index < q.picture->layerCount(); ++index) {
            const Layer* layer = q.picture->layer(index);
            if (!layer)
                break;
            const PixMapARGB32* map = layer->pixMap();
            if (!layer->isVisible() || !map)
                continue;
            const GPoint at = layer->position();
            const int ow = layer->width();
            // The layer covers only rows at.y to at.y + height - 1 of the element, so other rows
            // skip it.
            if (srcRow < at.y || srcRow >= at.y + layer->height())
                continue;
            const uint32_t* row = map->row(srcRow - at.y);
            const int left = q.x + at.x;
            for (int i = start; i < end; ++i) {
                const int x = zoom.toSource(i + first) - left;
                // Fully transparent object pixels leave the buffer as it is; others are blended
                // with the layer's mode and transparency.
                if (x < 0 || x >= ow || (row[x] >> 24) == 0)
                    continue;
                buffer[i] = blendPixel(buffer[i], row[x], layer->mixOp(), layer->transparency());
            }
        }
    }

    // The clamped values are stored back into the element, as the header promises.
    q.blendWidth = std::clamp(q.blendWidth, 0, 100);
    q.blendPos = std::clamp(q.blendPos, 0, 100);
    // Worked example: overlap 200, blendWidth 50 gives a 100-column ramp; blendPos 30 of the
    // remaining 100 columns starts it at column 30. Columns 0 to 29 keep the earlier elements, 30
    // to 129 fade, 130 on show this element alone.
    const int bw = int(int64_t(q.blendWidth) * q.overlap / 100);
    const int bs = int(int64_t(q.blendPos) * (q.overlap - bw) / 100);
    for (int i = start; i < end; ++i) {
        // l counts columns from the start of the ramp.
        const int l = std::max(zoom.toSource(i + first) - q.x, 0) - bs;
        if (l < 0)
            continue; // the earlier elements stay
        // A ramp of width 0 always takes this branch, since l is at least 0, so the division below
        // never sees zero.
        if (l >= bw) {
            out[i] = 0xFF000000u | (buffer[i] & 0x00FFFFFFu);
            continue;
        }
        // Weights in 256ths: l = 50 of bw = 100 gives fresh 128 and old 128, an even mix.
        const uint32_t fresh = uint32_t(l) * 256u / uint32_t(bw);
        const uint32_t old = 256u - fresh;
        const uint32_t a = buffer[i], b = out[i];
        uint32_t mixed = 0xFF000000u;
        // Blue, green and red are mixed separately; the result is always opaque.
        for (int shift = 0; shift < 24; shift += 8)
            mixed |= ((((a >> shift) & 0xFFu) * fresh + ((b >> shift) & 0xFFu) * old) >> 8) << shift;
        out[i] = mixed;
    }
}

} // namespace

// Positive zoom: each source pixel spans 2 x zoom view pixels (zoom 2, view 10 gives source 2);
// negative zoom: each view pixel covers 2 x |zoom| source pixels. Division truncates toward zero.
int Picture::panoramaViewToSource(int v, int zoom)
{
    if (zoom > 0)
        return v / (2 * zoom);
    if (zoom < 0)
        return v * (-2 * zoom);
    return v;
}

// The inverse of panoramaViewToSource, with the same truncation, so a round trip through a
// positive zoom can lose the remainder.
int Picture::panoramaSourceToView(int v, int zoom)
{
    if (zoom > 0)
        return v * (2 * zoom);
    if (zoom < 0)
        return v / (-2 * zoom);
    return v;
}

// Writes x and y into every element as it goes, so callers must call this before composing rows.
GSize Picture::panoramaSize(const MergeElemList& list)
{
    if (list.empty())
        return GSize(0, 0);
    MergeElem* firstElem = list.front();
    firstElem->x = 0;
    firstElem->y = 0;
    int a = elemSize(*firstElem).width;
    for (size_t k = 1; k < list.size(); ++k) {
        MergeElem* q = list[k];
        const MergeElem* p = list[k - 1];
        // Each element starts overlap columns before the running right edge: widths 800 and 600
        // with overlap 100 put the second at x 700 and bring the width to 1300.
        q->x = a - q->overlap;
        q->y = p->y + q->vOffset;
        // Keeps the smallest y at 0: with the previous element at y 0 and vOffset -20, the earlier
        // elements move to y 20 and this one to 0.
        if (q->y < 0) {
            // Everything before it moves down by the same amount.
            for (size_t j = 0; j < k; ++j)
                list[j]->y -= q->y;
            q->y = 0;
        }
        a += elemSize(*q).width - q->overlap;
    }
    // The height is the lowest bottom edge of any element.
    int height = 0;
    for (const MergeElem* e : list)
        height = std::max(height, elemSize(*e).height + e->y);
    return GSize(a, height);
}

void Picture::blendPanoramaRows(const MergeElemList& list, int row, const PanoramaRowContext& context, uint32_t* out,
                                int length)
{
    // Every column starts as opaque white; a negative length fills nothing.
    std::fill(out, out + std::max(length, 0), 0xFFFFFFFFu);
    const int z = context.zoom;
    for (MergeElem* q : list) {
        const GSize size = elemSize(*q);
        // The source row inside this element; rows above or below it skip the element.
        const int srcRow = panoramaViewToSource(row + context.firstRow, z) - q->y;
        if (srcRow < 0 || srcRow >= size.height)
            continue;
        // -edge is the element's left edge inside out: at zoom 0 with x 700 and firstColumn 250,
        // edge is -450, so the element starts at column 450 and ends at 450 + its width, cut to
        // length.
        const int edge = panoramaSourceToView(-q->x, z) + context.firstColumn;
        const int start = edge < 0 ? -edge : 0;
        if (start >= length)
            continue;
        const int end = std::min(panoramaSourceToView(size.width, z) - edge, length);
        if (end <= start)
            continue;
        if (z == 0)
            composeElement(*q, srcRow, size.width, start, end, context, out, UnitZoom{});
        else
            composeElement(*q, srcRow, size.width, start, end, context, out, StepZoom{z});
    }
}

Picture* Picture::mergePanorama(const MergeElemList& list, bool autoCrop)
{
    if (list.empty())
        return nullptr;
    // Also places the elements, which the row composing below depends on.
    const GSize whole = panoramaSize(list);
    if (whole.width <= 0 || whole.height <= 0)
        return nullptr;
    int top = 0, bottom = whole.height;
    // The shared strip runs from the lowest top edge to the highest bottom edge among the
    // elements.
    if (autoCrop) {
        for (const MergeElem* e : list) {
            top = std::max(top, e->y);
            bottom = std::min(bottom, elemSize(*e).height + e->y);
        }
        if (bottom - top < kMinCropRows) {
            top = 0;
            bottom = whole.height;
        }
    }
    const int rows = bottom - top;
    if (rows <= 0)
        return nullptr;

    // May throw when the pixels cannot be had; the unique_ptr frees the picture on any later
    // throw.
    auto merged = std::make_unique<Picture>(GSize(whole.width, rows));
    std::unique_ptr<OperationProgress> progress = makeOperationProgress();
    if (progress) {
        progress->show();
        progress->setCaption(LoadRStrG(kMsgMerging));
    }
    // One row wide and zeroed, so the alpha byte kept by composeElement starts at 0.
    std::vector<uint32_t> buffer(size_t(whole.width), 0u);
    // Zoom 0 and firstRow 0: rows are source rows, and row r lands in row r - top of the new
    // picture.
    PanoramaRowContext context{buffer.data(), 0, 0, 0};
    PixMapARGB32* dst = merged->background()->pixMap();

    // A narrow panorama or a short list is composed in one pass, a whole row at a time.
    if (list.size() < size_t(kBands) || whole.width <= kBandedWidth) {
        if (progress)
            progress->setMax(rows);
        for (int r = top; r < bottom; ++r) {
            blendPanoramaRows(list, r, context, dst->row(r - top), whole.width);
            if (progress)
                progress->setPosition(r - top + 1);
        }
    } else {
        // Short rows per band keep every element's part of a row in the cache.
        if (progress)
            progress->setMax(rows * kBands);
        // Worked example: width 1003 gives three bands of 250 and, set at band kBands - 2, a last
        // band of 253.
        int bandWidth = whole.width / kBands;
        int bandStart = 0;
        int done = 0;
        for (int band = 0; band < kBands; ++band) {
            context.firstColumn = bandStart;
            for (int r = top; r < bottom; ++r) {
                // firstColumn and the row offset move together, so column i of the band is column
                // bandStart + i of the panorama.
                blendPanoramaRows(list, r, context, dst->row(r - top) + bandStart, bandWidth);
                if (progress)
                    progress->setPosition(++done);
            }
            bandStart += bandWidth;
            if (band == kBands - 2)
                bandWidth = whole.width - bandStart;
        }
    }
    // Closes the progress window before the picture is named and handed over.
    progress.reset();

    merged->setModified(true);
    merged->setFileName(GFileName(LoadRStrG(kMsgPanorama) + GString(nextUnnamedPictureNumber())));
    // The caller owns the new picture.
    return merged.release();
}

} // namespace PM
