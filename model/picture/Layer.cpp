// Layers and objects: the pixel maps a picture is stacked from, with position, blend and deformation.
#include "model/picture/Layer.h"

#include "model/picture/Effect.h"

#include "model/pixels/EnvProgress.h"
#include "model/pixels/MemChunk.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/PixMapARGB32SubPixChannel.h"
#include "model/picture/Picture.h"
#include "model/pixels/ProgressListener.h"
#include "model/pixels/Selection.h"
#include "model/undo/UndoStreams.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GExNoMemory.h"
#include "libs/GCL/GStream.h"

#include <algorithm>
#include <memory>

namespace PM {

namespace {

// Constructors and resetDeformation use this as the plain deformation, built from the layer's own
// rectangle in picture coordinates.
LayerDeformation deformationOf(const ClipRect& r)
{
    LayerDeformation d;
    d.setFromRect(GRect(r.left, r.top, r.right, r.bottom));
    return d;
}

} // namespace

// A null listener is allowed, so an empty slot can be passed without a check.
void Layer::callListener(Listener* listener, Layer* layer)
{
    if (listener)
        (*listener)(layer);
}

Layer::Layer(GPoint position, GSize size, Picture* picture)
    : picture_(picture), pixMap_(new PixMapARGB32(size)), position_(position)
{
    // The deformation starts as the layer's rectangle at its position, so an undeformed layer's
    // deformation matches rect().
    deformation_ = deformationOf(rect());
}

// pixMap(false) completes the other layer's deferred composition before its pixels are copied. The
// picture is not taken over, and neither are the listeners, the effect or the paint mask.
Layer::Layer(const Layer& other)
    : pixMap_(new PixMapARGB32(*other.pixMap(false))),
      name_(other.name_),
      visible_(other.visible_),
      position_(other.position_),
      mixOp_(other.mixOp_),
      transparency_(other.transparency_),
      fxMixOp_(other.fxMixOp_),
      fxMixTransparency_(other.fxMixTransparency_)
{
    // The deformation is kept only together with its base. Without a base, the copy's deformation
    // is rebuilt from its own rectangle.
    if (other.deformationBase_) {
        deformationBase_ = new PixMapARGB32(*other.deformationBase_);
        deformation_ = other.deformation_;
    } else {
        deformation_ = deformationOf(rect());
    }
}

// The 1x1 map keeps pixMap_ non-null, which width(), height() and every pixel operation
// dereference.
Layer::Layer() : pixMap_(new PixMapARGB32(GSize(1, 1)))
{
    deformation_ = deformationOf(rect());
}

Layer::~Layer()
{
    // Watchers learn of the end while the layer is still whole.
    for (Listener* l : destroyListeners_)
        callListener(l, this);
    // The layer owns the four slot listeners and every destroy listener. They are deleted only
    // after all destroy listeners have been called.
    delete fxMixOpListener_;
    delete fxTransparencyListener_;
    delete fxPaintModeListener_;
    delete deformationListener_;
    for (Listener* l : destroyListeners_)
        delete l;
    delete effect_;
    dropEffectMaps();
    delete pixMap_;
    delete deformationBase_;
    delete effectPixMapBackup_;
    delete paintMask_;
    delete paintMaskBackup_;
}

int Layer::width() const
{
    return pixMap_->width();
}

int Layer::height() const
{
    return pixMap_->height();
}

GSize Layer::size() const
{
    return GSize(width(), height());
}

void Layer::setVisible(uint8_t visible)
{
    // An unchanged value leaves the picture's modified flag alone.
    if (visible == visible_)
        return;
    visible_ = visible;
    if (picture_)
        picture_->setModified(true);
}

int Layer::index() const
{
    // A layer without a picture answers -1. writeToStream stores this value.
    return picture_ ? picture_->layerIndexOf(this) : -1;
}

ClipRect Layer::rect() const
{
    // Right is x + width and bottom is y + height. For example, position (10, 5) and size 4x3 give
    // (10, 5, 14, 8).
    return ClipRect(position_.x, position_.y, position_.x + width(), position_.y + height());
}

PixMapARGB32* Layer::pixMap(bool source) const
{
    // The pre-effect copy too: a caller may change it, and the deferred part was meant for it.
    completeCompose();
    // With source true this answers the copy that makeEffectState took before the effect ran.
    return source ? effectSource_ : pixMap_;
}

void Layer::takePixMap(PixMapARGB32* map)
{
    completeCompose();
    // Null or the current map changes nothing, but the composition is still completed.
    if (!map || map == pixMap_)
        return;
    // A shared map is the effect's output: the effect keeps it.
    if (!effectOutputShown_)
        delete pixMap_;
    // Whatever happened to the old map, the new one belongs to the layer.
    effectOutputShown_ = false;
    pixMap_ = map;
}

void Layer::setDeformationBase(PixMapARGB32* map)
{
    replaceOwned(deformationBase_, map);
}

void Layer::setFxMixOpListener(Listener* listener)
{
    replaceOwned(fxMixOpListener_, listener);
}

void Layer::setFxTransparencyListener(Listener* listener)
{
    replaceOwned(fxTransparencyListener_, listener);
}

void Layer::setFxPaintModeListener(Listener* listener)
{
    replaceOwned(fxPaintModeListener_, listener);
}

void Layer::setDeformationListener(Listener* listener)
{
    replaceOwned(deformationListener_, listener);
}

void Layer::addDestroyListener(Listener* listener)
{
    // Null is ignored. Each added listener is called and deleted when the layer is destroyed.
    if (listener)
        destroyListeners_.push_back(listener);
}

void Layer::removeDestroyListener(const Listener& listener)
{
    // Listeners are matched with equals, not by address, so the caller may pass an equal object.
    // Only the first match is removed and deleted.
    auto it = std::find_if(destroyListeners_.begin(), destroyListeners_.end(),
                           [&](Listener* l) { return l->equals(listener); });
    if (it == destroyListeners_.end())
        return;
    Listener* found = *it;
    destroyListeners_.erase(it);
    delete found;
}

void Layer::setPosition(GPoint point, bool moveDeformation)
{
    // The same position does nothing, and no listener is called.
    if (point == position_)
        return;
    const int dx = point.x - position_.x;
    const int dy = point.y - position_.y;
    position_ = point;
    // With moveDeformation false the deformation stays where it is in picture coordinates while
    // the layer moves.
    if (moveDeformation) {
        deformation_.translate(dx, dy);
        callListener(deformationListener_, this);
    }
}

void Layer::setDeformation(const LayerDeformation& deformation)
{
    // The listener is told only when the deformation really differs.
    if (!deformation_.differs(deformation))
        return;
    deformation_ = deformation;
    callListener(deformationListener_, this);
}

void Layer::resetDeformation()
{
    setDeformation(deformationOf(rect()));
}

bool Layer::applyDeformation(const LayerDeformation& deformation, bool fast)
{
    completeCompose();
    // The first deformation saves the undeformed pixels as the base, so every later deformation
    // renders from them and not from an already deformed result. If that copy fails, the layer is
    // left unchanged.
    if (!deformationBase_) {
        try {
            deformationBase_ = new PixMapARGB32(*pixMap_);
        } catch (...) {
            return false;
        }
    }
    const GRect box = deformation.boundingRect();
    // The map takes the deformation's bounding size, at least 1 on each axis. For example, a box
    // from (-3, 2) to (7, 2) gives 10x1.
    const GSize size(std::max(1, box.right - box.left), std::max(1, box.bottom - box.top));
    if (!pixMap_->resize(size))
        return false;
    // An invalid deformation leaves a fully transparent map of the bounding size. fast selects
    // render quality 0 instead of 1.
    if (deformation.isValid())
        deformation.render(*pixMap_, *deformationBase_, fast ? 0 : 1);
    else
        pixMap_->fill(GColor(0, 0, 0, 0));
    // The deformation is recorded only after the pixels are rendered, so listeners see the
    // matching map.
    setDeformation(deformation);
    return true;
}

bool Layer::resize(GSize size)
{
    completeCompose();
    if (!pixMap_->resize(size))
        return false;
    // The resized pixels no longer fit the old deformation, so the deformation goes back to the
    // layer's rectangle.
    resetDeformation();
    return true;
}

bool Layer::crop(const GRect& r)
{
    completeCompose();
    if (!pixMap_->crop(r))
        return false;
    resetDeformation();
    return true;
}

bool Layer::resizeCanvas(GSize size, int anchor, const GColor& colour)
{
    completeCompose();
    if (!pixMap_->resizeCanvas(size, anchor, colour))
        return false;
    resetDeformation();
    return true;
}

bool Layer::scale(GSize size, int mode, ProgressListener* progress)
{
    completeCompose();
    // An unchanged size answers true without resampling and without touching the progress display.
    if (size == this->size())
        return true;
    const bool ok = pixMap_->resample(size, mode, progress);
    // The progress display is cleared whether or not resampling succeeded.
    envProgress(0, 1);
    if (!ok)
        return false;
    resetDeformation();
    return true;
}

bool Layer::rotateByAngle(bool crop, double angle, const GColor& colour, PixChannel* mask)
{
    completeCompose();
    if (angle == 0)
        return true;
    const bool ok = pixMap_->rotate(crop, angle, 0, 100, colour, mask);
    envProgress(0, 1);
    return ok;
}

bool Layer::rotate90()
{
    completeCompose();
    return pixMap_->rotate90();
}

bool Layer::rotate270()
{
    completeCompose();
    return pixMap_->rotateClockwise90();
}

bool Layer::rotate180()
{
    completeCompose();
    return pixMap_->rotate180();
}

bool Layer::flipHorizontal()
{
    completeCompose();
    pixMap_->flipHorizontal();
    return true;
}

bool Layer::flipVertical()
{
    completeCompose();
    pixMap_->flipVertical();
    return true;
}

void Layer::fill(const GColor& colour)
{
    completeCompose();
    pixMap_->fill(colour);
}

void Layer::copyPixelsFrom(const Layer& other)
{
    completeCompose();
    other.completeCompose();
    // A layer of a different size copies nothing, without an error. Position, blend and
    // deformation are never copied.
    if (other.size() == size())
        pixMap_->assignPixels(*other.pixMap_);
}

void Layer::drawLayer(const Layer& other)
{
    completeCompose();
    other.completeCompose();
    // The other layer is drawn at its own position with its own transparency and blend.
    pixMap_->drawBlended(*other.pixMap_, other.position_, other.transparency_, other.mixOp_);
}

bool Layer::prepareEffectState()
{
    return makeEffectState(false);
}

bool Layer::makeEffectState(bool shareOutput)
{
    completeCompose();
    // Every new map is built into a local owner first, so a memory failure returns false with the
    // old effect state untouched.
    std::unique_ptr<PixMapARGB32> source, work;
    std::unique_ptr<Selection> mask;
    try {
        // The mask is written a dab at a time, and a dab that lands on a page never touched waits
        // for it to be mapped and zeroed: a large page costs more than many dabs. Its pages are
        // made on the memory service's background thread while the copies below are written. An
        // effect that is not painted leaves them unmade until painting starts: unwritten, they
        // take no memory.
        if (!paintMask_) {
            // An existing paint mask is kept, so strokes already painted survive a rebuild of the
            // effect maps.
            mask = std::make_unique<Selection>(size());
            if (MemChunk* chunk = mask->chunk(); chunk && !shareOutput)
                chunk->prefault();
        }
        source = std::make_unique<PixMapARGB32>(*pixMap_);
        if (!shareOutput)
            work = std::make_unique<PixMapARGB32>(*pixMap_);
    } catch (const GExNoMemory&) {
        return false;
    }
    // The old maps are dropped only after every allocation has succeeded.
    dropEffectMaps();
    effectSource_ = source.release();
    // When output is shared the effect writes straight into pixMap_. effectOutputShown_ marks
    // this, so takePixMap does not delete a map the effect keeps.
    effectPixMap_ = shareOutput ? pixMap_ : work.release();
    effectOutputShown_ = shareOutput;
    if (mask)
        paintMask_ = mask.release();
    return true;
}

bool Layer::trimToOpaqueArea()
{
    completeCompose();
    const ClipRect box = pixMap_->channel(3)->boundingRect();
    if (box.isEmpty())
        return false; // nothing opaque to keep; the layer stays as it is
    if (!pixMap_->crop(GRect(box.left, box.top, box.right, box.bottom)))
        return false;
    // The position moves by the crop offset, so the kept pixels stay in place on the picture. For
    // example, position (10, 10) and a box at left 3, top 5 give (13, 15).
    position_ = GPoint(position_.x + box.left, position_.y + box.top);
    resetDeformation();
    return true;
}

GColor Layer::colorAt(GPoint point) const
{
    completeCompose();
    return pixMap_->colorAt(point);
}

GColor Layer::averageColor(const GRect& r) const
{
    completeCompose();
    return pixMap_->averageColor(r);
}

// Layer stream form, used only inside the running program (undo backups, picture streams). The
// first field identifies the owning picture; it holds the layer's index there (-1 without one),
// which keeps the record's size on every platform.
bool Layer::writeToStream(GStream& stream)
{
    completeCompose();
    // readFromStream reads this field but does not use its value.
    if (!writeLittleEndian32(stream, index()))
        return false;
    if (!name_.write(stream))
        return false;
    if (!writeByte(stream, visible_) || !writeLittleEndian32(stream, position_.x) ||
        !writeLittleEndian32(stream, position_.y) || !writeByte(stream, mixOp_) ||
        !writeLittleEndian32(stream, transparency_))
        return false;
    if (!deformation_.write(stream) || !pixMap_->writeToStream(stream))
        return false;
    if (!writeByte(stream, deformationBase_ ? 1 : 0))
        return false;
    // A base map follows only after a flag byte of 1.
    return !deformationBase_ || deformationBase_->writeToStream(stream);
}

bool Layer::readFromStream(GStream& stream)
{
    completeCompose();
    int32_t pictureRef = 0;
    if (!readLittleEndian32(stream, pictureRef))
        return false;
    // The owner is whoever inserts the layer; the stored index only keeps the layout.
    if (!name_.read(stream))
        name_ = GString();
    int32_t x = 0, y = 0, transparency = 0;
    uint8_t visible = 0, mixOp = 0, hasBase = 0;
    // The fields are assigned only after all five reads succeed, so a short record leaves
    // visibility, position, blend and transparency as they were.
    if (!readByte(stream, visible) || !readLittleEndian32(stream, x) || !readLittleEndian32(stream, y) ||
        !readByte(stream, mixOp) || !readLittleEndian32(stream, transparency))
        return false;
    visible_ = visible;
    position_ = GPoint(x, y);
    mixOp_ = mixOp;
    transparency_ = transparency;
    if (!deformation_.read(stream) || !pixMap_->readFromStream(stream))
        return false;
    if (!readByte(stream, hasBase))
        return false;
    // Any flag other than 1 means no base map follows, and an existing base is kept.
    if (hasBase != 1)
        return true;
    // The 1x1 map is a target for the stored base to be read into.
    if (!deformationBase_)
        deformationBase_ = new PixMapARGB32(GSize(1, 1));
    return deformationBase_->readFromStream(stream);
}

// ---- Object ----

Object::Object(GPoint position, GSize size, Picture* picture) : Layer(position, size, picture)
{
    // Objects that belong to a picture get a name the picture makes unique. Without a picture the
    // name stays as Layer leaves it.
    if (picture)
        name_ = picture->makeUniqueName(LoadRStrG(49816));
}

bool Object::extendEdgesForVignette(int r)
{
    completeCompose();
    // A radius of 0 changes nothing, not even the canvas.
    if (r == 0)
        return true;
    // The canvas grows by m on every side only when m is positive. The new border is then
    // rewritten by the loop below.
    const int m = vignetteMargin(r);
    const int w = width();
    const int h = height();
    if (m > 0) {
        if (!resizeCanvas(GSize(w + 2 * m, h + 2 * m), 4, GColor(0, 0, 0, 255)))
            return false;
        const int W = w + 2 * m;
        const int H = h + 2 * m;
        uint32_t* px = reinterpret_cast<uint32_t*>(pixMap_->data());
        // Each margin pixel continues the colour of the nearest inner pixel, fully transparent.
        for (int y = 0; y < H; ++y) {
            // Clamping picks the nearest inner row and column. For example, with m 2 and w 5, x 0
            // and 1 read column 2, and x 7 and 8 read column 6.
            const int sy = std::clamp(y, m, m + h - 1);
            for (int x = 0; x < W; ++x) {
                // Inner pixels are only read, never written, so each margin pixel copies an
                // unchanged inner one.
                if (x >= m && x < m + w && y >= m && y < m + h)
                    continue;
                const int sx = std::clamp(x, m, m + w - 1);
                px[static_cast<size_t>(y) * W + x] = px[static_cast<size_t>(sy) * W + sx] & 0x00FFFFFFu;
            }
        }
    }
    // The channel is feathered with radius r whether or not the canvas grew.
    return pixMap_->channel(3)->feather(r, true);
}

} // namespace PM
