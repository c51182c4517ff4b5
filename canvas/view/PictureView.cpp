// Turns a picture into screen pixels at any zoom, block by block.
#include "canvas/view/PictureView.h"

#include "canvas/overlay/OverlayObject.h"
#include "canvas/view/LayerSampler.h"
#include "canvas/view/ViewEffect.h"
#include "canvas/view/ViewStepping.h"
#include "model/picture/DVDLayoutPicture.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/picture/ShapeRect.h"
#include "model/pixels/BlendModes.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"
#include "ui/Config.h"
#include "ui/GammaTables.h"

#include "libs/GCL/GParallel.h"
#include "libs/GUI/GCanvas.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t checkerGrey = 0xD0D0D0;
constexpr uint32_t checkerWhite = 0xFFFFFF;

// The common part, empty (all zeros) when the two do not overlap.
GRect clip(const GRect& a, const GRect& b)
{
    GRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom));
    if (r.left >= r.right || r.top >= r.bottom)
        return GRect();
    return r;
}

bool gammaOn()
{
    return theConfig.monitorGammaEnabled != 0;
}

// A picture rectangle in window coordinates at the block's zoom and scroll, relative to the block.
GRect pictureToBlock(const BlockContext& b, const GRect& r)
{
    // On the stepping the pixels were drawn with, so the area meets their columns and rows.
    const ViewStepping s(b.zoom, b.scrollX, b.scrollY);
    auto x = [&](int v) { return s.windowX(v) - b.originX; };
    auto y = [&](int v) { return s.windowY(v) - b.originY; };
    return GRect(x(r.left), y(r.top), x(r.right), y(r.bottom));
}

// The block outside the picture part: the checkerboard and the layers cover the rest.
void fillAround(PixMapARGB32& buf, const GRect& part, uint32_t colour)
{
    if (part.isEmpty()) {
        buf.fill(colour);
        return;
    }
    const int size = PictureView::blockSize;
    buf.fillRect(GRect(0, 0, size, part.top), colour);
    buf.fillRect(GRect(0, part.bottom, size, size), colour);
    buf.fillRect(GRect(0, part.top, part.left, part.bottom), colour);
    buf.fillRect(GRect(part.right, part.top, size, part.bottom), colour);
}

// Grey and white squares over block rows [first, last) of the picture part, anchored at the
// picture's corner.
void checkerRows(const BlockContext& b, int shift, int first, int last)
{
    const GRect& p = b.picturePart;
    for (int y = p.top + first; y < p.top + last; ++y) {
        uint32_t* row = b.buffer->row(y);
        const int dy = b.originY + y - b.pictureWindowRect.top;
        for (int x = p.left; x < p.right; ++x) {
            const int dx = b.originX + x - b.pictureWindowRect.left;
            row[x] = ((dy ^ dx) >> shift) & 1 ? checkerWhite : checkerGrey;
        }
    }
}

// Layer tables kept between blocks and frames, so that renders allocate nothing once warm (renders
// of one view run on one thread at a time, but thumbnails of other views may render elsewhere).
std::vector<std::unique_ptr<LayerSampler>>& samplerCache()
{
    thread_local std::vector<std::unique_ptr<LayerSampler>> cache;
    return cache;
}

// One layer a block composites, in order.
struct LayerRef {
    const PM::Layer* layer;
    bool background;
};

// Prepares samplers from index used on for the layers the block reads; answers the new count and
// adds each one's work per window pixel to reads.
int prepareSamplers(const BlockContext& b, const std::vector<LayerRef>& layers, int used, int64_t& reads)
{
    std::vector<std::unique_ptr<LayerSampler>>& samplers = samplerCache();
    for (const LayerRef& ref : layers) {
        if (used == int(samplers.size()))
            samplers.push_back(std::make_unique<LayerSampler>());
        if (samplers[size_t(used)]->prepare(b, ref.layer, ref.background)) {
            reads += samplers[size_t(used)]->cost();
            ++used;
        }
    }
    return used;
}

// The visible layers from the background up and the foreground over them, or the one layer the
// block asks for.
std::vector<LayerRef> layersOf(const BlockContext& b)
{
    std::vector<LayerRef> layers;
    if (b.layerIndex != -1) {
        layers.push_back({b.picture->layer(b.layerIndex), b.layerIndex == 0});
        return layers;
    }
    for (int i = 0; i < b.picture->layerCount(); ++i) {
        const PM::Layer* layer = b.picture->layer(i);
        if (layer && layer->isVisible())
            layers.push_back({layer, i == 0});
    }
    if (b.foreground)
        layers.push_back({b.foreground, false});
    return layers;
}

// The layer a render with the foreground shown draws over the picture: only disc-layout
// backgrounds have one.
const PM::Layer* foregroundOf(const RenderRequest& request)
{
    if (!request.showForeground || !request.picture || request.picture->kind() != 2)
        return nullptr;
    const auto* dvd = dynamic_cast<const PM::DVDLayoutBackgroundPicture*>(request.picture);
    return dvd ? dvd->extraLayer() : nullptr;
}

// The checkerboard (shift -1: none), then the layers in order, over the block's picture part. The
// column tables are built once for the block; the rows go in bands to the worker pool, each band
// doing every stage for its rows while they are in cache.
void renderPart(const BlockContext& b, int checkerShift, const std::vector<LayerRef>& layers)
{
    const GRect& p = b.picturePart;
    if (p.isEmpty())
        return;
    int64_t reads = checkerShift >= 0 ? 1 : 0;
    const int used = prepareSamplers(b, layers, 0, reads);
    const int rows = p.bottom - p.top;
    // Worker threads have caches of their own: the bands read this thread's.
    const std::vector<std::unique_ptr<LayerSampler>>& samplers = samplerCache();
    GParallel::forRows(rows, int64_t(rows) * (p.right - p.left) * reads, [&](int first, int last) {
        if (checkerShift >= 0)
            checkerRows(b, checkerShift, first, last);
        for (int k = 0; k < used; ++k)
            samplers[size_t(k)]->renderRows(b, first, last);
    });
}

// What every block of a render starts from, and where the window lies over the picture.
struct Frame {
    BlockContext base;
    // Fixed-point picture position of window pixel (0, 0).
    int64_t startX = 0;
    int64_t startY = 0;
};

Frame frameOf(const RenderRequest& request, PixMapARGB32* buffer, const ViewEffectVector* viewEffects)
{
    Frame f;
    BlockContext& b = f.base;
    PM::Picture* picture = request.picture;
    b.picture = picture;
    b.buffer = buffer;
    b.layerIndex = request.layerIndex;
    b.overlays = request.overlays;
    b.viewEffects = viewEffects;
    b.zoom = request.zoom;
    b.scrollX = request.scrollX;
    b.scrollY = request.scrollY;
    b.showOutline = request.showOutline;
    b.foreground = foregroundOf(request);
    // Fixed-point positions reach past 32 bits for wide pictures and windows at low zoom.
    const ViewStepping stepping(request.zoom, request.scrollX, request.scrollY);
    b.step = stepping.step();
    f.startX = stepping.startX();
    f.startY = stepping.startY();
    const int64_t picRight = int64_t(picture->width() * request.zoom - request.scrollX);
    const int64_t picBottom = int64_t(picture->height() * request.zoom - request.scrollY);
    b.pictureWindowRect = GRect(-request.scrollX, -request.scrollY, int(std::min<int64_t>(picRight, INT32_MAX)),
                                int(std::min<int64_t>(picBottom, INT32_MAX)));
    return f;
}

// Fills the block context's geometry for a block (window coordinates) whose rectangles are made
// relative to origin.
void place(BlockContext& b, const Frame& at, const GRect& block, const GPoint& origin)
{
    b.originX = origin.x;
    b.originY = origin.y;
    b.picturePart = clip(block, b.pictureWindowRect);
    if (!b.picturePart.isEmpty())
        b.picturePart = b.picturePart - origin;
    b.blockRect = block - origin;
    if (b.picturePart.isEmpty()) {
        b.sourceRect = GRect();
        return;
    }
    const int64_t l = (int64_t(origin.x) + b.picturePart.left) * b.step + at.startX;
    const int64_t t = (int64_t(origin.y) + b.picturePart.top) * b.step + at.startY;
    const int64_t r = (int64_t(origin.x) + b.picturePart.right) * b.step + at.startX;
    const int64_t bt = (int64_t(origin.y) + b.picturePart.bottom) * b.step + at.startY;
    b.sourceRect = GRect(int(l >> 16), int(t >> 16), int(r >> 16), int(bt >> 16));
    if (b.sourceRect.left == b.sourceRect.right)
        ++b.sourceRect.right;
    if (b.sourceRect.top == b.sourceRect.bottom)
        ++b.sourceRect.bottom;
    b.fixedX = l;
    b.fixedY = t;
}

// The view effects over the part of the block's picture part (block coordinates). An effect that
// could not be made is left out rather than blanking its area.
void applyViewEffects(const BlockContext& b, const GRect& part)
{
    for (ViewEffect* e : *b.viewEffects) {
        if (!e || !e->effect())
            continue;
        const GRect r = clip(pictureToBlock(b, e->rect()), part);
        if (!r.isEmpty())
            (void)e->apply(r, *b.buffer);
    }
}

// The picture stage of a frame (window background, checkerboard and the visible layers) for the
// whole rectangle at once, straight into the back buffer: one pass over its rows on the worker
// pool instead of one per block. The rectangle lies in the back buffer's ring in up to four pieces;
// each block column of a piece keeps its own layer tables and writes in map positions (its block
// origin is the window position of map (0, 0)). withEffects runs the view effects over each band's
// rows as well (a view effect works on the pixels in place, row by row, so bands of one effect may
// run at once). With copyTo, each band goes on to copy its finished rows there.
void composeFrame(const Frame& at, const GRect& rect, ViewBackBuffer& backBuffer, PixMapARGB32* copyTo,
                  bool withEffects)
{
    struct Column {
        BlockContext b;
        // Window rows.
        int top = 0;
        int bottom = 0;
        int firstSampler = 0;
        int endSampler = 0;
    };
    PixMapARGB32& target = backBuffer.map();
    std::vector<Column> columns;
    const std::vector<LayerRef> layers = layersOf(at.base);
    int used = 0;
    int64_t reads = 1;
    backBuffer.forPieces(rect, [&](const GRect& piece, const GPoint& mapAt) {
        const GPoint origin(piece.left - mapAt.x, piece.top - mapAt.y);
        for (int x = piece.left; x < piece.right; x += PictureView::blockSize) {
            Column c;
            c.b = at.base;
            c.b.buffer = &target;
            c.top = piece.top;
            c.bottom = piece.bottom;
            place(c.b, at, GRect(x, piece.top, std::min(x + PictureView::blockSize, piece.right), piece.bottom), origin);
            columns.push_back(c);
        }
    });
    // The layers' composition of what the frame shows, made at once rather than column by column.
    GRect source;
    bool anySource = false;
    for (const Column& c : columns) {
        if (c.b.picturePart.isEmpty())
            continue;
        source = anySource ? source.unite(c.b.sourceRect) : c.b.sourceRect;
        anySource = true;
    }
    if (anySource) {
        for (const LayerRef& ref : layers)
            if (ref.layer)
                (void)ref.layer->composedPixMap(LayerSampler::readArea(*ref.layer, source));
    }
    for (Column& c : columns) {
        c.firstSampler = used;
        if (!c.b.picturePart.isEmpty())
            used = prepareSamplers(c.b, layers, used, reads);
        c.endSampler = used;
    }
    const uint32_t background = theConfig.viewBackgroundColor.toARGB() & 0xFFFFFF;
    const std::vector<std::unique_ptr<LayerSampler>>& samplers = samplerCache();
    const int rows = rect.bottom - rect.top;
    const int64_t work = int64_t(rows) * (rect.right - rect.left) * reads / std::max<int>(1, int(columns.size()));
    auto band = [&](int first, int last) {
        const int top = rect.top + first, bottom = rect.top + last;
        for (const Column& c : columns) {
            // This band's rows of the column, in map rows.
            const int mapTop = std::max(top, c.top) - c.b.originY, mapBottom = std::min(bottom, c.bottom) - c.b.originY;
            if (mapTop >= mapBottom)
                continue;
            const GRect& p = c.b.picturePart;
            const GRect& r = c.b.blockRect;
            for (int y = mapTop; y < mapBottom; ++y) {
                uint32_t* row = target.row(y);
                if (p.isEmpty() || y < p.top || y >= p.bottom) {
                    std::fill(row + r.left, row + r.right, background);
                } else {
                    std::fill(row + r.left, row + p.left, background);
                    std::fill(row + p.right, row + r.right, background);
                }
            }
            if (p.isEmpty())
                continue;
            const int from = std::max(mapTop, p.top) - p.top, to = std::min(mapBottom, p.bottom) - p.top;
            if (from >= to)
                continue;
            checkerRows(c.b, 3, from, to);
            for (int k = c.firstSampler; k < c.endSampler; ++k)
                samplers[size_t(k)]->renderRows(c.b, from, to);
            if (withEffects)
                applyViewEffects(c.b, GRect(p.left, p.top + from, p.right, p.top + to));
        }
        if (copyTo)
            backBuffer.read(GRect(rect.left, top, rect.right, bottom), *copyTo, GPoint(rect.left, top));
    };
    // Work counted as window pixels times source pixels read each. Even the strip a scroll uncovers
    // goes to the pool: on one thread it took a fifth of a whole window's repaint or more.
    GParallel::forRows(rows, work, band);
}

bool hasHighlights(PM::Picture* picture)
{
    for (const ShapeRectVector* group : picture->shapeOverlays())
        if (group && !group->empty())
            return true;
    return false;
}

// Whether the blocks of a frame would add nothing to its composed pixels: no display gamma, view
// effects left to them or text highlights, no selection outline, no visible overlay.
bool nothingToAdd(const RenderRequest& r, bool effectsLeft)
{
    if (gammaOn() || effectsLeft || hasHighlights(r.picture))
        return false;
    if (r.showOutline && !r.picture->currentObject() && r.picture->hasSelection())
        return false;
    if (r.overlays) {
        for (const OverlayObjectVector* v : *r.overlays)
            for (size_t i = 0; v && i < v->size(); ++i)
                if ((*v)[i] && (*v)[i]->isVisible())
                    return false;
    }
    return true;
}

} // namespace

BlockRenderer::~BlockRenderer() = default;

PictureView::PictureView() : block_(std::make_unique<PixMapARGB32>(GSize(blockSize, blockSize))) {}

PictureView::~PictureView() = default;

bool PictureView::setBackBuffer(const GSize& size)
{
    try {
        backBuffer_ = std::make_unique<ViewBackBuffer>(size);
    } catch (...) {
        backBuffer_.reset();
        return false;
    }
    return true;
}

bool PictureView::scrollBackBuffer(int dx, int dy)
{
    if (backBuffer_)
        backBuffer_->scroll(dx, dy);
    return true;
}

void PictureView::addViewEffect(ViewEffect* effect)
{
    viewEffects_.push_back(effect);
}

bool PictureView::removeViewEffect(ViewEffect* effect)
{
    auto it = std::find(viewEffects_.begin(), viewEffects_.end(), effect);
    if (it == viewEffects_.end())
        return false;
    viewEffects_.erase(it);
    return true;
}

void PictureView::renderFrame(const RenderRequest& request)
{
    RenderRequest r = request;
    r.rect = clip(request.rect, GRect(request.clientSize));
    r.layerIndex = -1;
    FrameBlockRenderer renderer;
    renderer.showForeground = request.showForeground;
    renderer.phase = request.phase;
    renderer.backBuffer = backBuffer_.get();
    renderer.noOutput = !request.canvas && !request.target;
    // With a back buffer to hold it, the picture stage runs for the whole rectangle first.
    if (backBuffer_ && r.picture && r.zoom > 0 && !r.rect.isEmpty() &&
        clip(r.rect, GRect(backBuffer_->size())) == r.rect) {
        // When the blocks would only pass the pixels on, they go from the back buffer to the
        // window as they are.
        // The view effects join the picture stage on the pool, unless text highlights, which come
        // before them, leave them to the blocks.
        const bool effectsEarly = !viewEffects_.empty() && !hasHighlights(r.picture);
        const bool direct = !renderer.noOutput && r.destOffset == GPoint() && r.targetSize.width <= 0 &&
                            r.targetSize.height <= 0 && nothingToAdd(r, !viewEffects_.empty() && !effectsEarly);
        composeFrame(frameOf(r, &backBuffer_->map(), &viewEffects_), r.rect, *backBuffer_, direct ? r.target : nullptr,
                     effectsEarly);
        renderer.effectsComposed_ = effectsEarly;
        if (direct) {
            if (!r.target)
                backBuffer_->draw(*r.canvas, r.rect);
            return;
        }
        renderer.composed_ = true;
    }
    render(r, renderer);
}

void PictureView::renderSelection(const RenderRequest& request)
{
    RenderRequest r = request;
    r.rect = clip(request.rect, GRect(request.clientSize));
    if (r.rect.isEmpty())
        return;
    SelectionBlockRenderer renderer;
    renderer.phase = request.phase;
    renderer.backBuffer = backBuffer_.get();
    render(r, renderer);
}

void PictureView::renderThumbnail(const RenderRequest& request)
{
    if (!request.picture || request.picture->width() <= 0 || request.picture->height() <= 0)
        return;
    RenderRequest r = request;
    r.zoom = std::max(double(request.targetSize.width) / request.picture->width(),
                      double(request.targetSize.height) / request.picture->height());
    r.scrollX = 0;
    r.scrollY = 0;
    r.overlays = nullptr;
    r.showForeground = false;
    const GRect u = request.updateRect - request.destOffset;
    r.rect = GRect(std::max(0, u.left), std::max(0, u.top), std::max(0, u.right), std::max(0, u.bottom));
    ThumbnailBlockRenderer renderer;
    const ViewEffectVector saved = std::move(viewEffects_);
    viewEffects_.clear();
    render(r, renderer);
    viewEffects_ = saved;
}

void PictureView::render(const RenderRequest& request, BlockRenderer& renderer)
{
    PM::Picture* picture = request.picture;
    if (!picture || !(request.zoom > 0))
        return;
    const Frame frame = frameOf(request, block_.get(), &viewEffects_);
    BlockContext b = frame.base;
    const GRect& rect = request.rect;
    const bool output = request.canvas || request.target;
    for (int y = rect.top; y < rect.bottom; y += blockSize) {
        for (int x = rect.left; x < rect.right; x += blockSize) {
            const GRect block = clip(GRect(x, y, x + blockSize, y + blockSize), rect);
            if (block.isEmpty())
                continue;
            place(b, frame, block, GPoint(x, y));
            renderer.renderBlock(b);
            if (!output)
                continue;
            int w = std::min(blockSize, rect.right - x);
            int h = std::min(blockSize, rect.bottom - y);
            if (request.targetSize.width > 0 || request.targetSize.height > 0) {
                w = std::min(w, request.targetSize.width - x);
                h = std::min(h, request.targetSize.height - y);
            }
            if (w <= 0 || h <= 0)
                continue;
            const GPoint at(x + request.destOffset.x, y + request.destOffset.y);
            if (request.target)
                request.target->copyRect(*block_, GRect(0, 0, w, h), at);
            else
                (void)request.canvas->drawPixels(GRect(at, GSize(w, h)), GRect(0, 0, w, h), block_->data(),
                                                 GSize(blockSize, blockSize));
        }
    }
}

// ---- block renderers ----

void FrameBlockRenderer::renderBlock(const BlockContext& b)
{
    PixMapARGB32& buf = *b.buffer;
    const bool picturePart = !b.picturePart.isEmpty();
    bool highlights = false;
    if (picturePart) {
        for (const ShapeRectVector* group : b.picture->shapeOverlays())
            highlights = highlights || (group && !group->empty());
    }
    const bool effects = picturePart && !effectsComposed_ && b.viewEffects && !b.viewEffects->empty();
    // Stages after the picture stage that change the back buffer's pixels.
    const bool finishing = highlights || effects || gammaOn();
    const GPoint blockOrigin(b.originX + b.blockRect.left, b.originY + b.blockRect.top);
    if (composed_) {
        if (noOutput && !finishing)
            return;
        backBuffer->read(b.blockRect + GPoint(b.originX, b.originY), buf, GPoint(b.blockRect.left, b.blockRect.top));
    } else {
        fillAround(buf, b.picturePart, theConfig.viewBackgroundColor.toARGB() & 0xFFFFFF);
        if (picturePart)
            renderLayers(b, 3);
    }
    if (highlights) {
        // Text highlight areas show as their negative.
        for (ShapeRectVector* group : b.picture->shapeOverlays()) {
            if (!group)
                continue;
            for (ShapeRect* shape : *group) {
                const GRect r = clip(pictureToBlock(b, shape->rect()), b.blockRect);
                for (int yy = r.top; yy < r.bottom; ++yy) {
                    uint32_t* row = buf.row(yy);
                    for (int xx = r.left; xx < r.right; ++xx)
                        row[xx] = (row[xx] & 0xFF000000u) | (~row[xx] & 0xFFFFFFu);
                }
            }
        }
    }
    if (effects)
        applyViewEffects(b, b.blockRect);
    if (gammaOn())
        applyDisplayGamma(b);
    if (backBuffer && (!composed_ || finishing))
        backBuffer->write(buf, b.blockRect, blockOrigin);
    if (noOutput)
        return;
    if (picturePart)
        drawSelectionOutline(b, phase);
    drawOverlays(b);
}

void SelectionBlockRenderer::renderBlock(const BlockContext& b)
{
    if (backBuffer)
        backBuffer->read(b.blockRect + GPoint(b.originX, b.originY), *b.buffer, GPoint(b.blockRect.left, b.blockRect.top));
    if (!b.picturePart.isEmpty())
        drawSelectionOutline(b, phase);
    drawOverlays(b);
}

void ThumbnailBlockRenderer::renderBlock(const BlockContext& b)
{
    renderLayers(b, 2);
    if (gammaOn() && !b.picturePart.isEmpty())
        applyDisplayGamma(b);
}

void BlockRenderer::renderLayers(const BlockContext& b, int checkerShift)
{
    renderPart(b, checkerShift, layersOf(b));
}

void BlockRenderer::drawCheckerboard(const BlockContext& b, int shift)
{
    renderPart(b, shift, {});
}

void BlockRenderer::compositeLayer(const BlockContext& b, int layerIndex)
{
    renderPart(b, -1, {{b.picture->layer(layerIndex), layerIndex == 0}});
}

void BlockRenderer::drawSelectionOutline(const BlockContext& b, int phase)
{
    if (!b.showOutline || b.picture->currentObject() || !b.picture->hasSelection())
        return;
    const Selection* sel = b.picture->selection();
    if (sel)
        drawMarchingAnts(b, sel->data(), phase);
}

void BlockRenderer::drawMarchingAnts(const BlockContext& b, const uint8_t* mask, int phase)
{
    const int pw = b.picture->width();
    const int ph = b.picture->height();
    const GRect& p = b.picturePart;
    // A sample beyond the picture counts as outside.
    auto inside = [&](int64_t fx, int64_t fy) {
        const int64_t x = fx >> 16;
        const int64_t y = fy >> 16;
        return fx >= 0 && fy >= 0 && x < pw && y < ph && mask[size_t(y) * size_t(pw) + size_t(x)] != 0;
    };
    for (int y = p.top; y < p.bottom; ++y) {
        const int64_t fy = b.fixedY + int64_t(y - p.top) * b.step;
        uint32_t* row = b.buffer->row(y);
        for (int x = p.left; x < p.right; ++x) {
            const int64_t fx = b.fixedX + int64_t(x - p.left) * b.step;
            if (!inside(fx, fy))
                continue;
            if (inside(fx - b.step, fy) && inside(fx + b.step, fy) && inside(fx, fy - b.step) &&
                inside(fx, fy + b.step))
                continue;
            const int wx = b.originX + x;
            const int wy = b.originY + y;
            row[x] = ((wx + wy - phase) & 4) ? 0xFFFFFFu : 0u;
        }
    }
}

void BlockRenderer::drawOverlays(const BlockContext& b)
{
    if (!b.overlays)
        return;
    for (const OverlayObjectVector* v : *b.overlays) {
        if (!v)
            continue;
        for (OverlayObject* o : *v) {
            if (o && o->isVisible() && overlayMeetsBlock(*o, b))
                o->render(b);
        }
    }
}

void BlockRenderer::applyDisplayGamma(const BlockContext& b)
{
    const GammaTables& t = displayGammaTables();
    constexpr int size = PictureView::blockSize;
    GParallel::forRows(size, int64_t(size) * size, [&](int first, int last) {
        uint32_t* px = b.buffer->row(first);
        for (int i = 0; i < (last - first) * size; ++i)
            px[i] = applyGammaTables(px[i], t);
    });
}
