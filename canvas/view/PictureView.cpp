// Turns a picture into screen pixels at any zoom, block by block.
#include "canvas/view/PictureView.h"

#include "canvas/overlay/OverlayObject.h"
#include "canvas/view/ViewEffect.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/picture/ShapeRect.h"
#include "model/pixels/BlendModes.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"
#include "ui/Config.h"
#include "ui/GammaTables.h"

#include "libs/GUI/GCanvas.h"

#include <algorithm>

namespace {

constexpr uint32_t checkerGrey = 0xD0D0D0;
constexpr uint32_t checkerWhite = 0xFFFFFF;
// Widest source span the box filter reads per window pixel, however far the picture is zoomed out.
constexpr int maxSpan = 6;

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
    auto x = [&](int v) { return int(int64_t(v * b.zoom) - b.scrollX - b.originX); };
    auto y = [&](int v) { return int(int64_t(v * b.zoom) - b.scrollY - b.originY); };
    return GRect(x(r.left), y(r.top), x(r.right), y(r.bottom));
}

// One source span of the box filter along an axis: up to six layer positions with their weights.
struct Span {
    int count = 0;
    int pos[maxSpan] = {};
    uint32_t weight[maxSpan] = {};
    uint32_t total = 0;
};

// The span of one window pixel whose fixed-point start is f; positions relative to the layer
// (lo is its offset, len its extent). The background clamps outside positions, other layers drop them.
Span makeSpan(int64_t f, int64_t step, int lo, int len, bool clamp)
{
    Span s;
    const int64_t x0 = (f >> 16) - lo;
    // The end column and its weight come from the unclamped span; the layer's edge only cuts it.
    const int64_t end = std::min(((f + step) >> 16) - lo, x0 + maxSpan - 1);
    const int64_t x1 = std::max(x0, std::min<int64_t>(end, len - 1));
    const uint32_t firstW = uint32_t((65536 - (f & 0xFFFF)) >> 8);
    const uint32_t lastW = uint32_t(((f + step) & 0xFFFF) >> 8);
    for (int64_t c = x0; c <= x1; ++c) {
        uint32_t w = c == x0 ? firstW : (c == end ? lastW : 256u);
        if (!clamp && (c < 0 || c >= len))
            w = 0;
        // Columns of weight 0 add nothing (the end of an even span at zoom 0.5, for one).
        if (w == 0)
            continue;
        s.pos[s.count] = int(std::clamp<int64_t>(c, 0, len - 1));
        s.weight[s.count++] = w;
        s.total += w;
    }
    return s;
}

} // namespace

ViewEffect::~ViewEffect() = default;
BlockRenderer::~BlockRenderer() = default;

PictureView::PictureView() : block_(std::make_unique<PixMapARGB32>(GSize(blockSize, blockSize))) {}

PictureView::~PictureView() = default;

bool PictureView::setBackBuffer(const GSize& size)
{
    try {
        backBuffer_ = std::make_unique<PixMapARGB32>(size);
    } catch (...) {
        backBuffer_.reset();
        return false;
    }
    backBuffer_->fill(uint32_t(0));
    return true;
}

bool PictureView::scrollBackBuffer(int dx, int dy)
{
    if (!backBuffer_)
        return true;
    const int w = backBuffer_->width();
    const int h = backBuffer_->height();
    const GRect src(std::max(0, -dx), std::max(0, -dy), std::max(0, -dx) + w - std::abs(dx),
                    std::max(0, -dy) + h - std::abs(dy));
    if (src.right > src.left && src.bottom > src.top)
        backBuffer_->copyRect(*backBuffer_, src, GPoint(std::max(0, dx), std::max(0, dy)));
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
    BlockContext b;
    b.picture = picture;
    b.buffer = block_.get();
    b.layerIndex = request.layerIndex;
    b.overlays = request.overlays;
    b.viewEffects = &viewEffects_;
    b.zoom = request.zoom;
    b.scrollX = request.scrollX;
    b.scrollY = request.scrollY;
    b.showOutline = request.showOutline;
    // Fixed-point positions reach past 32 bits for wide pictures and windows at low zoom.
    b.step = int64_t(65536 / request.zoom);
    const int64_t startX = int64_t(request.scrollX * 65536.0 / request.zoom);
    const int64_t startY = int64_t(request.scrollY * 65536.0 / request.zoom);
    const int64_t picRight = int64_t(picture->width() * request.zoom - request.scrollX);
    const int64_t picBottom = int64_t(picture->height() * request.zoom - request.scrollY);
    b.pictureWindowRect = GRect(-request.scrollX, -request.scrollY, int(std::min<int64_t>(picRight, INT32_MAX)),
                                int(std::min<int64_t>(picBottom, INT32_MAX)));
    const GRect& rect = request.rect;
    const bool output = request.canvas || request.target;
    for (int y = rect.top; y < rect.bottom; y += blockSize) {
        for (int x = rect.left; x < rect.right; x += blockSize) {
            const GRect block = clip(GRect(x, y, x + blockSize, y + blockSize), rect);
            if (block.isEmpty())
                continue;
            b.originX = x;
            b.originY = y;
            const GPoint origin(x, y);
            b.picturePart = clip(block, b.pictureWindowRect);
            if (!b.picturePart.isEmpty())
                b.picturePart = b.picturePart - origin;
            b.blockRect = block - origin;
            if (!b.picturePart.isEmpty()) {
                const int64_t l = (int64_t(x) + b.picturePart.left) * b.step + startX;
                const int64_t t = (int64_t(y) + b.picturePart.top) * b.step + startY;
                const int64_t r = (int64_t(x) + b.picturePart.right) * b.step + startX;
                const int64_t bt = (int64_t(y) + b.picturePart.bottom) * b.step + startY;
                b.sourceRect = GRect(int(l >> 16), int(t >> 16), int(r >> 16), int(bt >> 16));
                if (b.sourceRect.left == b.sourceRect.right)
                    ++b.sourceRect.right;
                if (b.sourceRect.top == b.sourceRect.bottom)
                    ++b.sourceRect.bottom;
                b.fixedX = l;
                b.fixedY = t;
            } else {
                b.sourceRect = GRect();
            }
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
    buf.fill(theConfig.viewBackgroundColor.toARGB() & 0xFFFFFF);
    if (!b.picturePart.isEmpty()) {
        renderLayers(b, 3);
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
        if (b.viewEffects) {
            for (ViewEffect* e : *b.viewEffects) {
                const GRect r = clip(pictureToBlock(b, e->pictureRect()), b.blockRect);
                if (!r.isEmpty())
                    e->process(buf, r);
            }
        }
    }
    if (gammaOn())
        applyDisplayGamma(b);
    if (backBuffer)
        backBuffer->copyRect(buf, b.blockRect, GPoint(b.originX + b.blockRect.left, b.originY + b.blockRect.top));
    if (noOutput)
        return;
    if (!b.picturePart.isEmpty())
        drawSelectionOutline(b, phase);
    drawOverlays(b);
}

void SelectionBlockRenderer::renderBlock(const BlockContext& b)
{
    if (backBuffer)
        b.buffer->copyRect(*backBuffer, b.blockRect + GPoint(b.originX, b.originY),
                           GPoint(b.blockRect.left, b.blockRect.top));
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
    drawCheckerboard(b, checkerShift);
    if (b.layerIndex != -1) {
        compositeLayer(b, b.layerIndex);
        return;
    }
    for (int i = 0; i < b.picture->layerCount(); ++i) {
        if (b.picture->layer(i)->isVisible())
            compositeLayer(b, i);
    }
}

void BlockRenderer::drawCheckerboard(const BlockContext& b, int shift)
{
    const GRect& p = b.picturePart;
    for (int y = p.top; y < p.bottom; ++y) {
        uint32_t* row = b.buffer->row(y);
        const int dy = b.originY + y - b.pictureWindowRect.top;
        for (int x = p.left; x < p.right; ++x) {
            const int dx = b.originX + x - b.pictureWindowRect.left;
            row[x] = ((dy ^ dx) >> shift) & 1 ? checkerWhite : checkerGrey;
        }
    }
}

void BlockRenderer::compositeLayer(const BlockContext& b, int layerIndex)
{
    PM::Layer* layer = b.picture->layer(layerIndex);
    if (!layer)
        return;
    const ClipRect lr = layer->rect();
    const GRect layerRect(lr.left, lr.top, lr.right, lr.bottom);
    if (clip(layerRect, b.sourceRect).isEmpty())
        return;
    const PixMapARGB32* map = layer->pixMap(false);
    if (!map)
        return;
    const int mode = layer->mixOp();
    const int transparency = layer->transparency();
    const bool background = layerIndex == 0;
    const int lw = map->width();
    const int lh = map->height();
    const GRect& p = b.picturePart;
    const int cols = p.right - p.left;
    // Plain copies need no blending: opaque pixels in the normal mode without transparency.
    const bool plain = (mode == BlendNormal || mode >= BlendModeCount || mode < 0) && transparency == 0;

    if (b.step <= 65536) {
        std::vector<int> colPos(static_cast<size_t>(cols));
        for (int c = 0; c < cols; ++c) {
            int64_t sx = ((b.fixedX + int64_t(c) * b.step) >> 16) - lr.left;
            if (background)
                sx = std::clamp<int64_t>(sx, 0, lw - 1);
            colPos[size_t(c)] = (sx < 0 || sx >= lw) ? -1 : int(sx);
        }
        for (int y = p.top; y < p.bottom; ++y) {
            int64_t sy = ((b.fixedY + int64_t(y - p.top) * b.step) >> 16) - lr.top;
            if (background)
                sy = std::clamp<int64_t>(sy, 0, lh - 1);
            if (sy < 0 || sy >= lh)
                continue;
            const uint32_t* src = map->row(int(sy));
            uint32_t* dst = b.buffer->row(y) + p.left;
            for (int c = 0; c < cols; ++c) {
                const int sx = colPos[size_t(c)];
                if (sx < 0)
                    continue;
                const uint32_t s = src[sx];
                const uint32_t a = s >> 24;
                if (a == 0)
                    continue;
                dst[c] = (plain && a == 255) ? (s & 0xFFFFFF) : blendPixel(dst[c], s, mode, transparency);
            }
        }
        return;
    }

    std::vector<Span> colSpans(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c)
        colSpans[size_t(c)] = makeSpan(b.fixedX + int64_t(c) * b.step, b.step, lr.left, lw, background);
    for (int y = p.top; y < p.bottom; ++y) {
        const Span rs = makeSpan(b.fixedY + int64_t(y - p.top) * b.step, b.step, lr.top, lh, background);
        if (rs.total == 0)
            continue;
        const uint32_t* rows[maxSpan];
        for (int j = 0; j < rs.count; ++j)
            rows[j] = map->row(rs.pos[j]);
        uint32_t* dst = b.buffer->row(y) + p.left;
        for (int c = 0; c < cols; ++c) {
            const Span& cs = colSpans[size_t(c)];
            if (cs.total == 0)
                continue;
            uint64_t sb = 0, sg = 0, sr = 0, sa = 0;
            for (int j = 0; j < rs.count; ++j) {
                const uint32_t wy = rs.weight[j];
                const uint32_t* row = rows[j];
                for (int i = 0; i < cs.count; ++i) {
                    const uint32_t w = cs.weight[i] * wy;
                    const uint32_t s = row[cs.pos[i]];
                    sb += uint64_t(s & 0xFF) * w;
                    sg += uint64_t((s >> 8) & 0xFF) * w;
                    sr += uint64_t((s >> 16) & 0xFF) * w;
                    sa += uint64_t(s >> 24) * w;
                }
            }
            if (sa == 0)
                continue;
            const uint64_t div = uint64_t(cs.total) * rs.total;
            const uint32_t avg = uint32_t(sb / div) | uint32_t(sg / div) << 8 | uint32_t(sr / div) << 16 |
                                 uint32_t(sa / div) << 24;
            dst[c] = (plain && (avg >> 24) == 255) ? (avg & 0xFFFFFF) : blendPixel(dst[c], avg, mode, transparency);
        }
    }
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
    uint32_t* px = b.buffer->data();
    for (int i = 0; i < PictureView::blockSize * PictureView::blockSize; ++i)
        px[i] = applyGammaTables(px[i], t);
}
