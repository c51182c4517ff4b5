// A layer's live effect: attaching, rendering, composing and detaching, painting with the paint
// effect, brush strokes and gradient fills into the paint mask.
#include "model/picture/Effect.h"
#include "model/picture/EffectHooks.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/BlendModes.h"
#include "model/pixels/EnvProgress.h"
#include "model/pixels/MemChunk.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"

#include "libs/GCL/GExNoMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace PM {

namespace {

// The paint effect renders through the layer's own fill instead of an apply of its own.
constexpr int kPaintEffectId = 36;

ClipRect toClip(const GRect& r)
{
    // Turns a GRect into a ClipRect with the same four edges, so both types can be intersected and
    // tested alike.
    return ClipRect(r.left, r.top, r.right, r.bottom);
}

bool hasArea(const ClipRect& r)
{
    // Only a rectangle with positive width and height counts; a zero-width or inverted one holds
    // no pixels.
    return r.right > r.left && r.bottom > r.top;
}

bool contains(const ClipRect& outer, const ClipRect& inner)
{
    // Edges may coincide: a rectangle contains itself.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace

// An effect that is not painted shares its output with the displayed map (makeEffectState(true));
// a painted one gets separate work maps. On any refusal the effect passed in is deleted, so the
// caller must never touch it again after a false result.
bool Layer::attachEffect(Effect* effect, bool paintMode)
{
    if (!effect)
        return false;
    if (effect_ || !makeEffectState(!paintMode)) {
        delete effect;
        return false;
    }
    effect_ = effect;
    effectParams_.clear();
    effect_->storeParams(effectParams_);
    fxPaintMode_ = paintMode ? 1 : 0;
    return true;
}

void Layer::detachEffect(bool keepPixels, bool keepMask, bool deleteEffect)
{
    // Deferred parts still need effectSource_ and effectPixMap_, which are dropped below, so they
    // are mixed first.
    completeCompose();
    if (!keepPixels && effectSource_)
        pixMap_->assignPixels(*effectSource_);
    if (!keepMask) {
        delete paintMask_;
        paintMask_ = nullptr;
    }
    dropEffectMaps();
    if (deleteEffect)
        delete effect_;
    effect_ = nullptr;
}

void Layer::dropEffectMaps()
{
    // While the output is shared, effectPixMap_ is pixMap_ itself, which must stay alive as the
    // displayed map.
    if (!effectOutputShown_)
        delete effectPixMap_;
    effectPixMap_ = nullptr;
    effectOutputShown_ = false;
    delete effectSource_;
    effectSource_ = nullptr;
}

bool Layer::separateEffectOutput()
{
    if (!effectOutputShown_)
        return true;
    // The displayed map is the output everywhere: every composition so far has shown it, and
    // what waits for composition would show it too.
    try {
        // The copy is taken before the pointer changes, so a refused allocation leaves
        // effectPixMap_ still pointing at the shared map.
        effectPixMap_ = new PixMapARGB32(*pixMap_);
    } catch (const GExNoMemory&) {
        return false;
    }
    effectOutputShown_ = false;
    return true;
}

bool Layer::keepOutputFor(const PixChannel* mask, int32_t transparency, uint8_t op)
{
    // Only composing with no mask under settings mixGivesOverlay accepts keeps the displayed map
    // equal to the output; anything else needs the output in its own map first.
    const bool showsOutput = !mask && mixGivesOverlay(transparency, op);
    return !effectOutputShown_ || showsOutput || separateEffectOutput();
}

PixChannel* Layer::effectMask() const
{
    // In paint mode the paint mask is answered even when it is null.
    if (fxPaintMode_)
        return paintMask_;
    // Only the background (index 0) uses the picture's selection; other layers and a layer without
    // picture get no mask.
    if (index() != 0 || !picture_)
        return nullptr;
    Selection* selection = picture_->selection();
    return selection && !selection->isEmpty() ? selection : nullptr;
}

ClipRect Layer::effectRect() const
{
    const ClipRect whole(0, 0, width(), height());
    if (index() != 0)
        return whole;
    PixChannel* mask = effectMask();
    if (!mask)
        return whole;
    // Both branches answer the bounds of the chosen mask, so on the background the effect only
    // works inside them.
    if (mask == paintMask_)
        return paintMask_->bounds();
    return static_cast<Selection*>(mask)->bounds();
}

void Layer::renderEffect(const GRect& rect, const PixChannel* mask)
{
    if (!effect_ || !effectSource_ || !effectPixMap_)
        return;
    // Without a map for the output, a composition that shows something else would lose it.
    if (!keepOutputFor(mask, fxMixTransparency_, fxMixOp_))
        return;
    // The effect reads around each pixel, so the area grows by its margin: rect (10,10,50,50) with
    // margin 3 on a 40 x 40 layer becomes (7,7,40,40).
    const int margin = effect_->renderMargin();
    const ClipRect r = ClipRect(rect.left - margin, rect.top - margin, rect.right + margin, rect.bottom + margin)
                           .intersected(ClipRect(0, 0, width(), height()));
    if (r.isEmpty())
        return;
    const GRect g(r.left, r.top, r.right, r.bottom);
    // The paint effect has no apply of its own: unpainted it fills with the paint colour; in paint
    // mode its map is left as strokes made it and only composed.
    if (effect_->effectId() != kPaintEffectId) {
        effect_->apply(g, *effectPixMap_, *effectSource_, mask);
        effect_->endProgress();
    } else if (!fxPaintMode_) {
        paintFill(g, mask);
    }
    composeEffect(g, mask);
}

void Layer::renderEffectAll()
{
    // A null mask: the whole layer takes the effect regardless of any selection.
    renderEffect(GRect(0, 0, width(), height()), nullptr);
}

void Layer::renderEffectInRect(const GRect& rect)
{
    renderEffect(rect, effectMask());
}

void Layer::restoreFromEffectSource()
{
    EffectHooks* hooks = effectHooks();
    // The output is separated before the displayed map is overwritten, because while shared the
    // displayed map is the only copy of the effect's output.
    if (!effectSource_ || !hooks || !hooks->hasEffectSession() || !separateEffectOutput())
        return;
    completeCompose();
    // The effect stays attached, so a later render or composition can show its output again.
    pixMap_->assignPixels(*effectSource_);
    if (picture_)
        picture_->invalidate(picture_->rect());
}

void Layer::composeEffect(const GRect& rect, const PixChannel* mask)
{
    if (!effectSource_ || !effectPixMap_)
        return;
    const ClipRect r = toClip(rect).intersected(ClipRect(0, 0, width(), height()));
    if (r.isEmpty() || !keepOutputFor(mask, fxMixTransparency_, fxMixOp_))
        return;
    // The atomic flag lets the common case skip the lock.
    if (hasDeferred_.load(std::memory_order_acquire)) {
        // What waits under another mask is made as it was meant; what waits here is made now.
        if (mask != deferredMask_)
            completeCompose();
        const std::lock_guard<std::mutex> lock(deferredLock_);
        // Deferred parts inside r are only forgotten, since the mix below makes them anyway; parts
        // outside r stay deferred.
        takeDeferred(r, false);
    }
    // A shared output is already what this composition shows.
    if (!effectOutputShown_)
        pixMap_->mixMaps(*effectSource_, *effectPixMap_, mask, fxMixTransparency_, fxMixOp_, r.left, r.top, r.right,
                         r.bottom);
    // The area is offset by the layer's position because the picture invalidates in picture
    // coordinates.
    if (picture_)
        picture_->invalidate(r.offset(position_.x, position_.y));
}

void Layer::paintFill(const GRect& rect, const PixChannel* mask)
{
    if (!effectSource_ || !effectPixMap_)
        return;
    const ClipRect r = toClip(rect).intersected(ClipRect(0, 0, width(), height()));
    if (r.isEmpty() || !keepOutputFor(mask, fxMixTransparency_, fxMixOp_))
        return;
    // The effect map changes here: what waited for composition is made with the map it was for.
    completeCompose(r);
    const GColor colour = currentPaintColor();
    // The high byte of each colour channel is kept and written in memory order blue, green, red,
    // then alpha.
    const uint32_t c[3] = {uint32_t(colour.blue >> 8), uint32_t(colour.green >> 8), uint32_t(colour.red >> 8)};
    const int w = width();
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* out = reinterpret_cast<uint8_t*>(effectPixMap_->row(y));
        const uint8_t* in = reinterpret_cast<const uint8_t*>(effectSource_->row(y));
        // The mask is read as one byte per pixel with rows of the layer's width.
        const uint8_t* m = mask ? mask->data() + size_t(y) * size_t(w) : nullptr;
        for (int x = r.left; x < r.right; ++x) {
            uint8_t* p = out + size_t(x) * 4;
            const uint8_t* s = in + size_t(x) * 4;
            for (int k = 0; k < 3; ++k)
                p[k] = m ? uint8_t(((255u - m[x]) * s[k] + m[x] * c[k]) / 255u) : uint8_t(c[k]);
            p[3] = 255;
        }
    }
}

void Layer::paintFillAndCompose(const GRect& rect, const PixChannel* mask)
{
    // Fill before compose: the composition must read the new effect map.
    paintFill(rect, mask);
    composeEffect(rect, mask);
}

void Layer::completeCompose() const
{
    // Nothing deferred: return without taking the lock. The method is const because the deferred
    // state it empties is mutable.
    if (!hasDeferred_.load(std::memory_order_acquire))
        return;
    const std::lock_guard<std::mutex> lock(deferredLock_);
    takeDeferred(ClipRect(0, 0, width(), height()), true);
}

void Layer::completeCompose(const ClipRect& area) const
{
    if (!hasDeferred_.load(std::memory_order_acquire))
        return;
    const std::lock_guard<std::mutex> lock(deferredLock_);
    takeDeferred(area, true);
}

PixMapARGB32* Layer::composedPixMap(const ClipRect& area) const
{
    // Only the requested area is made, so a view on a worker thread pays just for what it shows.
    completeCompose(area);
    return pixMap_;
}

void Layer::takeDeferred(const ClipRect& area, bool compose) const
{
    // The remaining parts are gathered into a new list and swapped in, so the list is not changed
    // while it is walked.
    std::vector<ClipRect> left;
    for (const ClipRect& part : deferred_) {
        const ClipRect i = part.intersected(area);
        if (!hasArea(i)) {
            left.push_back(part);
            continue;
        }
        // With a shared output the displayed map already shows the output, so only the bookkeeping
        // changes; with compose false the part is dropped unmixed.
        if (compose && effectSource_ && effectPixMap_ && !effectOutputShown_)
            pixMap_->mixMaps(*effectSource_, *effectPixMap_, deferredMask_, fxMixTransparency_, fxMixOp_, i.left,
                             i.top, i.right, i.bottom);
        // What stays of the part: the bands above and below, and beside the common part.
        const ClipRect rest[4] = {ClipRect(part.left, part.top, part.right, i.top),
                                  ClipRect(part.left, i.bottom, part.right, part.bottom),
                                  ClipRect(part.left, i.top, i.left, i.bottom),
                                  ClipRect(i.right, i.top, part.right, i.bottom)};
        // Example: part (0,0,100,100) cut by area (20,30,60,70) leaves (0,0,100,30),
        // (0,70,100,100), (0,30,20,70) and (60,30,100,70), still disjoint; empty bands are
        // skipped.
        for (const ClipRect& r : rest)
            if (hasArea(r))
                left.push_back(r);
    }
    deferred_.swap(left);
    // Stored after the swap with release order, so a reader that sees the flag also sees the list.
    hasDeferred_.store(!deferred_.empty(), std::memory_order_release);
}

bool Layer::deferCompose(const ClipRect& area, const PixChannel* mask)
{
    // A selection can change without the layer knowing: its composition is made at once.
    if (!effectSource_ || !effectPixMap_ || (mask && mask != paintMask_)) {
        completeCompose();
        return false;
    }
    if (hasDeferred_.load(std::memory_order_acquire)) {
        // Waiting parts can be dropped unmade only when they are under the same mask and lie
        // wholly in the new area, which is made again under the new settings.
        bool inside = mask == deferredMask_;
        {
            const std::lock_guard<std::mutex> lock(deferredLock_);
            for (const ClipRect& part : deferred_)
                inside = inside && contains(area, part);
        }
        // Parts the new area leaves, or that wait under another mask, are made with the settings
        // they were deferred under; the rest is made again under the new ones anyway.
        if (!inside)
            completeCompose();
    }
    const ClipRect r = area.intersected(ClipRect(0, 0, width(), height()));
    const std::lock_guard<std::mutex> lock(deferredLock_);
    // After this, at most one rectangle waits, the clipped area; an empty area still answers true
    // with nothing waiting.
    deferred_.clear();
    if (hasArea(r))
        deferred_.push_back(r);
    deferredMask_ = mask;
    hasDeferred_.store(!deferred_.empty(), std::memory_order_release);
    return true;
}

void Layer::recompose(const ClipRect& area, const PixChannel* mask, bool deferred)
{
    // Without deferral the composition is made now; with it the area is only invalidated, and its
    // pixels are made when pixMap or composedPixMap reads them.
    if (!deferred) {
        composeEffect(GRect(area.left, area.top, area.right, area.bottom), mask);
        return;
    }
    const ClipRect r = area.intersected(ClipRect(0, 0, width(), height()));
    if (picture_ && hasArea(r))
        picture_->invalidate(r.offset(position_.x, position_.y));
}

bool Layer::setFxMixTransparency(int32_t value)
{
    if (value == fxMixTransparency_)
        return true;
    const ClipRect r = effectRect();
    PixChannel* mask = effectMask();
    // The output is checked against the new value before anything changes, so a false result
    // leaves value, maps and deferred parts as they were.
    if (!keepOutputFor(mask, value, fxMixOp_))
        return false;
    // Must run before the value is stored: parts completed here are mixed with the old
    // transparency they were deferred under.
    const bool deferred = deferCompose(r, mask);
    fxMixTransparency_ = value;
    recompose(r, mask, deferred);
    callListener(fxTransparencyListener_, this);
    return true;
}

bool Layer::setFxMixOp(uint8_t op)
{
    if (op == fxMixOp_)
        return true;
    const ClipRect r = effectRect();
    PixChannel* mask = effectMask();
    if (!keepOutputFor(mask, fxMixTransparency_, op))
        return false;
    // As with transparency, deferral comes before the store so pending parts are made with the old
    // blend mode.
    const bool deferred = deferCompose(r, mask);
    fxMixOp_ = op;
    recompose(r, mask, deferred);
    callListener(fxMixOpListener_, this);
    return true;
}

void Layer::setFxPaintMode(uint8_t mode)
{
    // Painting starts: the mask's pages are made ahead of the dabs, as for a painted effect.
    if (mode && paintMask_ && !fxPaintMode_)
        if (MemChunk* chunk = paintMask_->chunk())
            chunk->prefault();
    fxPaintMode_ = mode;
    const ClipRect r = paintModeRect();
    // effectMask is read after the mode is stored, so in paint mode the render runs under the
    // paint mask.
    renderEffect(GRect(r.left, r.top, r.right, r.bottom), effectMask());
    callListener(fxPaintModeListener_, this);
}

ClipRect Layer::paintModeRect() const
{
    const ClipRect whole(0, 0, width(), height());
    // Non-background layers, and a layer without picture, use their own whole rectangle.
    if (index() != 0 || !picture_)
        return whole;
    Selection* selection = picture_->selection();
    // Without selection the background answers the picture's rectangle instead of its own.
    if (!selection || selection->isEmpty())
        return picture_->rect();
    ClipRect r = selection->bounds();
    if (paintMask_)
        r.unite(paintMask_->bounds());
    return r;
}

bool Layer::applyEffectParams(const GParamSet& set)
{
    // Equal parameters return false without rendering again.
    if (!effect_ || set.equals(effectParams_))
        return false;
    effect_->loadParams(set);
    effect_->refreshPanel();
    const ClipRect r = effectRect();
    renderEffect(GRect(r.left, r.top, r.right, r.bottom), effectMask());
    // Recorded only after rendering, so effectParams_ matches what the layer shows.
    effectParams_.assign(set);
    return true;
}

bool Layer::storeEffectParams(GParamSet& set) const
{
    // Always true; without an effect the set is left untouched.
    if (effect_)
        effect_->storeParams(set);
    return true;
}

bool Layer::backupPaintState()
{
    // The old mask backup goes first, so a false answer always leaves no mask backup.
    delete paintMaskBackup_;
    paintMaskBackup_ = nullptr;
    if (!paintMask_ || !effect_ || effect_->effectId() != kPaintEffectId || !effectPixMap_)
        return false;
    try {
        // Both copies are made before either is installed; if one is refused nothing is swapped,
        // and the old map backup stays.
        auto mask = std::make_unique<Selection>(*paintMask_);
        auto map = std::make_unique<PixMapARGB32>(*effectPixMap_);
        delete effectPixMapBackup_;
        effectPixMapBackup_ = map.release();
        paintMaskBackup_ = mask.release();
    } catch (const GExNoMemory&) {
        return false;
    }
    return true;
}

void Layer::discardPaintStateBackup()
{
    delete paintMaskBackup_;
    paintMaskBackup_ = nullptr;
    delete effectPixMapBackup_;
    effectPixMapBackup_ = nullptr;
}

bool Layer::paintStroke(GPoint from, GPoint to, StrokeBrush* brush, int mode)
{
    if (!brush)
        return false;
    const int hw = brush->width() / 2;
    const int hh = brush->height() / 2;
    const bool paintEffect = effect_ && effect_->effectId() == kPaintEffectId;
    // Picture points become layer coordinates of the brush's top-left corner: from (100,50) with a
    // 9 x 9 brush (hw = 4) at position (20,10) gives (76,36).
    return brush->strokeLine(*this, from.x - hw - position_.x, from.y - hh - position_.y, to.x - hw - position_.x,
                             to.y - hh - position_.y, mode, paintEffect);
}

namespace {

// a * b / c in 64 bits, 0 when c is 0.
int64_t scaledOrZero(int64_t a, int64_t b, int64_t c)
{
    // A zero c happens when the start lies on the layer's edge; answering 0 keeps the division
    // defined.
    return c == 0 ? 0 : a * b / c;
}

// The raw gradient value of a pixel, before repetition; t is the last colour index.
int64_t gradientValue(int shape, int x, int y, GPoint s, int w, int h, double ux, double uy, int64_t length,
                      int64_t t)
{
    const int64_t px = int64_t(x) - s.x;
    const int64_t py = int64_t(y) - s.y;
    switch (shape) {
    case 0:
        // Linear: distance along the start-to-end direction scaled to t; with start (0,0), end
        // (100,0) and t 16383, pixel x 50 gives 8191. Pixels behind the start are negative.
        return int64_t((double(px) * ux + double(py) * uy) * double(t) / double(length));
    case 1:
        // Circular: distance from the start, reaching t at the gradient's length.
        return int64_t(double(t) * std::sqrt(double(px * px + py * py)) / double(length));
    case 2: {
        if (px == 0 && py == 0)
            return 0;
        const double d = std::sqrt(double(px * px + py * py));
        const double c = std::clamp(ux * double(px) / d + uy * double(py) / d, -1.0, 1.0);
        // Conical: the angle between the pixel's ray and the gradient direction, 0 to pi, maps to
        // 0 to t; the clamps keep rounding inside acos's domain.
        const double a = std::clamp(std::acos(c) / M_PI, 0.0, 1.0);
        return int64_t(double(t) * a);
    }
    case 3:
        // Square: the larger of the two axis distances, so equal values form squares around the
        // start.
        return t * std::max(std::llabs(px), std::llabs(py)) / length;
    default: {
        // Rectangle: the value grows toward the layer edge the ray from the start meets first.
        const int64_t sx = s.x, sy = s.y;
        const auto toLeft = [&] { return scaledOrZero(t, sx - x, sx); };
        const auto toTop = [&] { return scaledOrZero(t, sy - y, sy); };
        const auto toRight = [&] { return scaledOrZero(t, x - sx, w - sx); };
        const auto toBottom = [&] { return scaledOrZero(t, y - sy, h - sy); };
        // In each quadrant the ray's slope is compared with the slope to that quadrant's corner to
        // pick the edge it meets first.
        if (px < 0 && py < 0)
            return sy == 0 || double(sx) / double(sy) < double(px) / double(py) ? toLeft() : toTop();
        if (px < 0)
            return py == 0 || h == sy || double(sx) / double(h - sy) < double(-px) / double(py) ? toLeft()
                                                                                                : toBottom();
        if (py < 0)
            return sy == 0 || double(w - sx) / double(sy) < double(px) / double(-py) ? toRight() : toTop();
        return py == 0 || h == sy || double(w - sx) / double(h - sy) < double(px) / double(py) ? toRight()
                                                                                               : toBottom();
    }
    }
}

} // namespace

bool Layer::fillGradient(GPoint start, GPoint end, const GradientFillSettings& settings, bool writeColour)
{
    // Writing colour changes the effect map, so the output must have a map of its own first.
    if (!paintMask_ || (writeColour && (!effectPixMap_ || !separateEffectOutput())))
        return false;
    const int64_t dx = int64_t(end.x) - start.x;
    const int64_t dy = int64_t(end.y) - start.y;
    // The square shape measures length by the larger axis distance, matching its value in
    // gradientValue.
    const int64_t length = settings.shape == 3 ? std::max(std::llabs(dx), std::llabs(dy))
                                               : int64_t(std::sqrt(double(dx * dx + dy * dy)));
    // Start equal to end: nothing is painted, but the call counts as done.
    if (length == 0)
        return true;
    const double ux = double(dx) / double(length);
    const double uy = double(dy) / double(length);
    // A step count below one would leave no colour to index.
    const int64_t t = settings.limitSteps ? std::max(settings.steps, 1) - 1 : 16383;
    std::vector<uint32_t> table;
    try {
        table.resize(size_t(t + 1));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A false answer here leaves mask and map untouched.
    if (!sampleCurrentGradient(table.data(), int(t + 1)))
        return false;
    const Selection* limit = nullptr;
    // On the background with a selection, the selection grades how much each pixel takes.
    if (index() == 0 && picture_ && picture_->selection() && !picture_->selection()->isEmpty())
        limit = picture_->selection();
    // Fewer than one pass would fold every value onto the start colour's negative side.
    const int64_t passes = std::max(settings.repetitions, 0) + 1;
    // The mask and the effect map change everywhere below.
    completeCompose();
    const int w = width(), h = height();
    for (int y = 0; y < h; ++y) {
        uint8_t* mask = paintMask_->row(y);
        uint8_t* out = writeColour ? reinterpret_cast<uint8_t*>(effectPixMap_->row(y)) : nullptr;
        const uint8_t* sel = limit ? limit->row(y) : nullptr;
        for (int x = 0; x < w; ++x) {
            int64_t v = gradientValue(settings.shape, x, y, start, w, h, ux, uy, length, t);
            // Unrepeated values outside 0..t clamp to the end colours; repeated ones mirror across
            // the start.
            v = settings.repeat ? std::llabs(v) : std::clamp<int64_t>(v, 0, t);
            // Folding example: t 16383, one repetition (passes 2), v 10000 becomes 20000, pass k
            // 1, remainder 3616, and odd passes run backwards, giving 12767.
            v *= passes;
            const int64_t k = v / (t + 1);
            v %= t + 1;
            if (k % 2 == 1)
                v = t - v;
            const uint32_t colour = table[size_t(v)];
            // The table's top byte is read as 255 minus the coverage, so top byte 0 gives full
            // coverage.
            uint32_t a = 255u - (colour >> 24);
            if (sel)
                a = a * sel[x] / 255u;
            // Coverage adds to what the mask already holds, saturating at 255.
            mask[x] = uint8_t(std::min(255u, mask[x] + a));
            if (out) {
                uint8_t* p = out + size_t(x) * 4;
                const uint32_t g[3] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};
                for (int c = 0; c < 3; ++c)
                    p[c] = uint8_t((a * g[c] + (255u - a) * p[c] + 255u) >> 8);
                p[3] = uint8_t(std::min(255u, p[3] + a));
            }
        }
        // Progress per row, then a final call marks it finished.
        envProgress(y, h);
    }
    envProgress(0, 1);
    // The mask's bounds are refreshed after the change, since effectRect and paintModeRect read
    // them.
    paintMask_->updateBounds();
    return true;
}

} // namespace PM
