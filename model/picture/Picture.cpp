// The picture: layers, current layer, selection, notifications and stream forms.
#include "model/picture/Picture.h"

#include "model/undo/actions/ActnPictureChanged.h"
#include "model/picture/Layer.h"
#include "model/undo/ModalSession.h"
#include "model/picture/PictureViewFactory.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"
#include "model/text/TextObject.h"
#include "model/undo/UndoStreams.h"

#include "libs/GCL/GExNoMemory.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GStream.h"

#include <memory>
#include <vector>

namespace PM {

namespace {

// Null when no view factory is set; the picture works without a view.
PictureView* makeView()
{
    PictureViewFactory* f = pictureViewFactory();
    return f ? f->create() : nullptr;
}

// A new empty layer of a stored kind, or null for a kind this program does not make.
Layer* newLayerOfKind(uint8_t kind)
{
    // Only kinds 1 and 100 are known; readFromStream also requires kind 1 for the first record,
    // the background.
    switch (kind) {
    case 1:
        return new Object();
    case 100:
        return new TextObject();
    default:
        return nullptr;
    }
}

} // namespace

// The selection is made first; if the background's pixels cannot be had, the selection is freed
// and the exception passes on.
Picture::Picture(GSize size)
{
    selection_ = new Selection(size);
    try {
        background_ = new Object(GPoint(0, 0), size, this);
    } catch (...) {
        delete selection_;
        throw;
    }
    background_->setName(LoadRStrG(49567));
    // The background is always element 0 of the layer list.
    layers_.push_back(background_);
    view_ = makeView();
}

Picture::Picture(const Picture& other)
    : fileName_(other.fileName_),
      modified_(other.modified_),
      resolutionX_(other.resolutionX_),
      resolutionY_(other.resolutionY_),
      format_(other.format_),
      undoOptions_(other.undoOptions_)
{
    // The copy has no sessions, so no undo lists: its counters stay 0.
    selection_ = new Selection(*other.selection_);
    // Each clone is attached to this picture before it is listed; if a clone throws, the clones
    // made so far and the selection are freed.
    try {
        for (Layer* l : other.layers_) {
            Layer* copy = l->clone();
            attach(copy);
            layers_.push_back(copy);
        }
    } catch (...) {
        deleteLayers(layers_);
        delete selection_;
        throw;
    }
    // The first clone is the copy of the other picture's background.
    background_ = static_cast<Object*>(layers_.front());
    view_ = makeView();
}

Picture::~Picture()
{
    // Mode 2 discards the sessions, so no end question is asked while the picture goes.
    endModalSession(2);
    // Sessions that refused to end (none should be left) go with the picture.
    while (!modalSessions_.empty()) {
        ModalSession* s = modalSessions_.back();
        modalSessions_.pop_back();
        // The session leaves the session stack before it is deleted, so the stack keeps no
        // dangling pointer.
        if (SessionStack* stack = sessionStack())
            stack->remove(s);
        delete s;
    }
    delete actionListener_;
    delete currentLayerListener_;
    if (view_) {
        if (PictureViewFactory* f = pictureViewFactory())
            f->destroy(view_);
    }
    jpx_.reset();
    // Set before the layers go, so width and height answer 1 rather than reading a background that
    // is being deleted.
    destroying_ = true;
    deleteLayers(layers_);
    exif_.reset();
    delete selection_;
    delete savedSelection_;
}

void Picture::attach(Layer* layer)
{
    layer->setPicture(this);
}

void Picture::deleteLayers(LayerVector& layers)
{
    // Swapping first leaves the list empty while the layers are deleted, so lookups made meanwhile
    // find no layers.
    LayerVector doomed;
    doomed.swap(layers);
    for (Layer* l : doomed)
        delete l;
}

int Picture::width() const
{
    return destroying_ ? 1 : background_->width();
}

int Picture::height() const
{
    return destroying_ ? 1 : background_->height();
}

GSize Picture::size() const
{
    return GSize(width(), height());
}

ClipRect Picture::rect() const
{
    return background_->rect();
}

Layer* Picture::layer(int index) const
{
    if (index < 0 || index >= layerCount())
        return nullptr;
    return layers_[static_cast<size_t>(index)];
}

// Index 0 answers null: the background is reached through background(), and only elements 1 and up
// count as objects here.
Object* Picture::object(int index) const
{
    if (index < 1 || index >= layerCount())
        return nullptr;
    return static_cast<Object*>(layers_[static_cast<size_t>(index)]);
}

// A linear search; null or a layer not in the list gives -1.
int Picture::layerIndexOf(const Layer* layer) const
{
    if (!layer)
        return -1;
    for (int i = 0; i < layerCount(); ++i) {
        if (layers_[static_cast<size_t>(i)] == layer)
            return i;
    }
    return -1;
}

// Worked example: with 3 layers, index 7 or -1 appends at 3 (the top), index 3 also ends up on
// top, index 0 goes in at 1.
bool Picture::insertLayer(Layer* layer, int index)
{
    if (!layer)
        return false;
    attach(layer);
    // Element 0 is the background: a layer asked for below it goes right above it.
    if (index == 0)
        index = 1;
    if (index >= 0 && index <= layerCount())
        layers_.insert(layers_.begin() + index, layer);
    else
        layers_.push_back(layer);
    notifyLayersChanged();
    return true;
}

bool Picture::removeLayerAt(int index, bool deleteIt)
{
    // The background never leaves: the picture's size and every geometric change rest on it.
    if (index < 1 || index >= layerCount())
        return false;
    // A current object that is removed hands the current place to the background first, which
    // notifies the current-layer listener.
    if (index == currentLayerIndex())
        setCurrentLayer(0);
    Layer* l = layers_[static_cast<size_t>(index)];
    layers_.erase(layers_.begin() + index);
    // Without deleteIt the layer is only unlisted, and the caller keeps it.
    if (deleteIt)
        delete l;
    notifyLayersChanged();
    return true;
}

bool Picture::removeLayer(Layer* layer, bool deleteIt)
{
    // A layer not in the list gives index -1, which removeLayerAt refuses.
    return removeLayerAt(layerIndexOf(layer), deleteIt);
}

GString Picture::makeUniqueName(const GString& base) const
{
    const GString prefix = base + " ";
    long n = 1;
    // The number follows the topmost layer named prefix + text, as the layers are listed.
    for (Layer* l : layers_) {
        // A name counts when it splits on the prefix into an empty first part and one other; a
        // tail that is no number counts as 0.
        const GStringVector pieces = l->name().split(prefix);
        if (pieces.size() == 2 && pieces[0].isEmpty()) {
            long value = 0;
            if (!pieces[1].toLong(value))
                value = 0;
            // With the layers listed as "Object 5" then "Object 2", the later one wins and base
            // "Object" gives "Object 3".
            n = value + 1;
        }
    }
    GString number;
    number.format("%ld", n);
    return prefix + number;
}

bool Picture::setCurrentLayer(int index)
{
    if (index < 0 || index > layerCount() - 1)
        return false;
    // Only a real change notifies: index 0 while the background is current, or the current
    // object's own index, returns true without a notification.
    if ((!currentObject_ && index > 0) || (currentObject_ && layerIndexOf(currentObject_) != index)) {
        // A null current object stands for the background.
        currentObject_ = index == 0 ? nullptr : static_cast<Object*>(layers_[static_cast<size_t>(index)]);
        notifyCurrentLayerChanged();
    }
    return true;
}

Layer* Picture::currentLayer() const
{
    return currentObject_ ? static_cast<Layer*>(currentObject_) : background_;
}

int Picture::currentLayerIndex() const
{
    return currentObject_ ? layerIndexOf(currentObject_) : 0;
}

bool Picture::hasSelection() const
{
    return !selection_->isEmpty();
}

// The copy is made before the old backup goes, so a failed copy leaves the previous backup in
// place.
bool Picture::backupSelection()
{
    try {
        Selection* copy = new Selection(*selection_);
        delete savedSelection_;
        savedSelection_ = copy;
        return true;
    } catch (...) {
        return false;
    }
}

void Picture::discardSelectionBackup()
{
    delete savedSelection_;
    savedSelection_ = nullptr;
}

void Picture::setResolution(double x, double y)
{
    resolutionX_ = x;
    resolutionY_ = y;
}

void Picture::setCurrentLayerListener(CurrentLayerListener* listener)
{
    replaceOwned(currentLayerListener_, listener);
}

void Picture::setActionListener(ActionListener* listener)
{
    replaceOwned(actionListener_, listener);
}

void Picture::notifyAction(PictureAction* action)
{
    if (actionListener_)
        (*actionListener_)(this, action);
}

void Picture::notifyCurrentLayerChanged()
{
    if (currentLayerListener_)
        (*currentLayerListener_)(this);
}

void Picture::notifyPictureChanged(bool sizeChanged)
{
    // The action lives on the stack, so the listener must not keep the pointer past the call.
    ActnPictureChanged change(this, sizeChanged);
    notifyAction(&change);
}

// ---- stream forms ----

bool Picture::writeLayerRecord(GStream& stream, int index)
{
    Layer* l = layer(index);
    if (!l)
        return false;
    // Kind byte first, then the layer's own form; readLayerRecord reads them in the same order.
    return writeByte(stream, l->kind()) && l->writeToStream(stream);
}

Layer* Picture::readLayerRecord(GStream& stream)
{
    uint8_t kind = 0;
    if (!readByte(stream, kind))
        return nullptr;
    // An unknown kind or a failed read gives null, and the unique_ptr frees the partly read layer.
    std::unique_ptr<Layer> l(newLayerOfKind(kind));
    if (!l || !l->readFromStream(stream))
        return nullptr;
    return l.release();
}

bool Picture::writeToStream(GStream& stream)
{
    // Order of the stream form: layer count, current index, modified byte, selection, then one
    // record per layer from the background up; the first failing write stops it.
    if (!writeLittleEndian32(stream, layerCount()) || !writeLittleEndian32(stream, currentLayerIndex()) ||
        !writeByte(stream, modified_ ? 1 : 0) || !selection_->writeToStream(stream))
        return false;
    for (int i = 0; i < layerCount(); ++i) {
        if (!writeLayerRecord(stream, i))
            return false;
    }
    return true;
}

bool Picture::readFromStream(GStream& stream)
{
    int32_t count = 0, currentIndex = 0;
    uint8_t modified = 0;
    // A count below 1 is refused, since the background must be present.
    if (!readLittleEndian32(stream, count) || !readLittleEndian32(stream, currentIndex) ||
        !readByte(stream, modified) || count < 1)
        return false;
    // The selection is read into a separate object, so a failure leaves the picture's own
    // selection alone.
    auto selection = std::make_unique<Selection>(GSize(1, 1));
    if (!selection->readFromStream(stream))
        return false;
    LayerVector read;
    for (int i = 0; i < count; ++i) {
        Layer* l = readLayerRecord(stream);
        // The first layer is always the background object.
        if (!l || (i == 0 && l->kind() != 1)) {
            delete l;
            // Layers already read are freed together with the failing one, leaving the picture
            // untouched.
            deleteLayers(read);
            return false;
        }
        read.push_back(l);
    }
    // Everything arrived: the new state replaces the old one.
    deleteLayers(layers_);
    layers_.swap(read);
    // Each layer read is attached to this picture before anything refers to it.
    for (Layer* l : layers_)
        attach(l);
    delete selection_;
    selection_ = selection.release();
    modified_ = modified != 0;
    background_ = static_cast<Object*>(layers_.front());
    // An index outside 1..count-1 leaves the background current; no listener is told of the new
    // current layer.
    currentObject_ = (currentIndex >= 1 && currentIndex < count)
                         ? static_cast<Object*>(layers_[static_cast<size_t>(currentIndex)])
                         : nullptr;
    return true;
}

namespace {

// Follows the pixels of a whole-picture backup and announces where each layer sat: its position,
// its deformation and the undeformed pixels a deformed layer is rendered from.
constexpr int32_t kPlacementTag = 0x504C4331; // "PLC1"

struct Placement {
    GPoint position;
    LayerDeformation deformation;
    std::unique_ptr<PixMapARGB32> base;
};

bool writeWholeMap(GStream& stream, PixMapARGB32& map)
{
    // Width and height, big-endian, then every pixel of the map.
    return writeBigEndian32(stream, map.width()) && writeBigEndian32(stream, map.height()) &&
           writeMapRect(stream, map, ClipRect(0, 0, map.width(), map.height()));
}

// A map stored by writeWholeMap, or null. Throws GExNoMemory.
std::unique_ptr<PixMapARGB32> readStoredMap(GStream& stream)
{
    int32_t w = 0, h = 0;
    // Sizes that are not positive are refused before any allocation.
    if (!readBigEndian32(stream, w) || !readBigEndian32(stream, h) || w <= 0 || h <= 0)
        return nullptr;
    auto map = std::make_unique<PixMapARGB32>(GSize(w, h));
    return readWholeMap(stream, *map) ? std::move(map) : nullptr;
}

bool writePlacement(GStream& stream, const Layer& layer)
{
    PixMapARGB32* base = layer.deformationBase();
    // Position x and y, the deformation, a flag byte, and the base map only when the flag is 1.
    return writeBigEndian32(stream, layer.position().x) && writeBigEndian32(stream, layer.position().y) &&
           layer.deformation().write(stream) && writeByte(stream, base ? 1 : 0) && (!base || writeWholeMap(stream, *base));
}

// Throws GExNoMemory.
bool readPlacement(GStream& stream, Placement& placement)
{
    int32_t x = 0, y = 0;
    uint8_t hasBase = 0;
    if (!readBigEndian32(stream, x) || !readBigEndian32(stream, y) || !placement.deformation.read(stream) ||
        !readByte(stream, hasBase) || hasBase > 1)
        return false;
    placement.position = GPoint(x, y);
    if (hasBase == 1) {
        placement.base = readStoredMap(stream);
        if (!placement.base)
            return false;
    }
    return true;
}

} // namespace

bool Picture::saveWholeBackup(GStream& stream)
{
    if (!writeBigEndian32(stream, width()) || !writeBigEndian32(stream, height()))
        return false;
    if (!writeClipRect(stream, selection_->bounds()))
        return false;
    if (!writeMaskRect(stream, *selection_, ClipRect(0, 0, selection_->width(), selection_->height())))
        return false;
    // Maps are written from the top layer down to the background; restoreWholeBackup reads them in
    // the same order.
    for (int i = layerCount() - 1; i >= 0; --i)
        if (!writeWholeMap(stream, *layers_[static_cast<size_t>(i)]->pixMap(false)))
            return false;
    // Sizes and pixels alone would leave every object where the operation moved it.
    if (!writeBigEndian32(stream, kPlacementTag))
        return false;
    for (int i = layerCount() - 1; i >= 0; --i)
        if (!writePlacement(stream, *layers_[static_cast<size_t>(i)]))
            return false;
    return true;
}

bool Picture::restoreWholeBackup(GStream& stream)
{
    int32_t w = 0, h = 0;
    ClipRect bounds;
    if (!readBigEndian32(stream, w) || !readBigEndian32(stream, h) || w <= 0 || h <= 0 ||
        !readClipRect(stream, bounds))
        return false;
    // Everything is read into new maps first, so that a short backup changes nothing.
    std::unique_ptr<Selection> selection;
    // Sized by the present layer list, so the backup must hold exactly as many layers as the
    // picture now has.
    std::vector<std::unique_ptr<PixMapARGB32>> maps(layers_.size());
    std::vector<Placement> placements;
    try {
        selection = std::make_unique<Selection>(GSize(w, h));
        if (!readWholeMask(stream, *selection))
            return false;
        for (int i = layerCount() - 1; i >= 0; --i) {
            maps[static_cast<size_t>(i)] = readStoredMap(stream);
            if (!maps[static_cast<size_t>(i)])
                return false;
        }
        // A backup that ends with the pixels keeps the layers where they are.
        uint8_t tag[4];
        // Exactly 0 bytes means a backup without placements; 1 to 3 bytes or any other tag fails.
        const int32_t got = stream.read(tag, 4);
        if (got == 4) {
            // Assembled most significant byte first, the order writeBigEndian32 writes.
            const int32_t value = static_cast<int32_t>((uint32_t(tag[0]) << 24) | (uint32_t(tag[1]) << 16) |
                                                       (uint32_t(tag[2]) << 8) | uint32_t(tag[3]));
            if (value != kPlacementTag)
                return false;
            placements.resize(layers_.size());
            for (int i = layerCount() - 1; i >= 0; --i)
                if (!readPlacement(stream, placements[static_cast<size_t>(i)]))
                    return false;
        } else if (got != 0) {
            return false;
        }
    } catch (const GExNoMemory&) {
        return false;
    }
    // The mask is whole again; its bounds are measured rather than trusted from the stream.
    selection->updateBounds();
    delete selection_;
    selection_ = selection.release();
    for (int i = 0; i < layerCount(); ++i) {
        Layer* l = layers_[static_cast<size_t>(i)];
        // Compared before takePixMap, while the layer still reports its old size.
        const bool sizeChanged = !(maps[static_cast<size_t>(i)]->width() == l->width() &&
                                   maps[static_cast<size_t>(i)]->height() == l->height());
        l->takePixMap(maps[static_cast<size_t>(i)].release());
        if (!placements.empty()) {
            Placement& place = placements[static_cast<size_t>(i)];
            // With placements, each layer takes back its stored position, deformation and, when
            // one was stored, its base.
            l->setPosition(place.position, false);
            l->setDeformation(place.deformation);
            l->setDeformationBase(place.base.release());
        } else if (sizeChanged) {
            (void)l->resize(l->size()); // resets the deformation to the restored rectangle
        }
    }
    return true;
}

bool Picture::writeLayerRect(GStream& stream, int index, const ClipRect& r, int pixMapChoice)
{
    Layer* l = layer(index);
    if (!l)
        return false;
    PixMapARGB32* map = l->pixMap(pixMapChoice == 1);
    if (!map)
        return false;
    // Picture coordinates become layer coordinates: a layer at (100, 50) and a rectangle at (120,
    // 60) give (20, 10).
    const ClipRect local = r.offset(-l->position().x, -l->position().y);
    // The stream's state is checked as well as the map write.
    return writeMapRect(stream, *map, local) && stream.isGood();
}

bool Picture::readLayerRect(GStream& stream, int index, const ClipRect& r)
{
    Layer* l = layer(index);
    if (!l)
        return false;
    const ClipRect local = r.offset(-l->position().x, -l->position().y);
    // Reads always go into the displayed map, pixMap(false), whatever choice the rectangle was
    // written from.
    return readMapRect(stream, *l->pixMap(false), local);
}

bool Picture::writeSelectionRect(GStream& stream, const ClipRect& r, bool saved)
{
    Selection* s = selection(saved);
    // Asking for the saved copy without a backup answers false.
    if (!s)
        return false;
    return writeClipRect(stream, s->bounds()) && writeMaskRect(stream, *s, r);
}

bool Picture::readSelectionRect(GStream& stream, const ClipRect& r)
{
    ClipRect bounds;
    // The stored bounds are read only to pass over them.
    if (!readClipRect(stream, bounds) || !readMaskRect(stream, *selection_, r))
        return false;
    // The stored bounds are those of the mask as it was saved, which is what the mask now holds
    // again; measuring them keeps them true even for a backup of another rectangle.
    selection_->updateBounds();
    return true;
}

} // namespace PM
