// Whole-picture geometry without undo: crop, canvas size, scaling, rotation, mirrors and flattening.
#include "model/picture/Picture.h"

#include "model/picture/Layer.h"
#include "model/pixels/EnvProgress.h"
#include "model/pixels/LayerDeformation.h"
#include "model/pixels/MemChunk.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/ProgressListener.h"
#include "model/pixels/Rotation.h"
#include "model/pixels/Resample.h"
#include "model/pixels/Selection.h"

#include "libs/GCL/GExNoMemory.h"
#include "libs/GCL/P2D.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace PM {

namespace {

// Offset of the old content in a new canvas for the anchors 0-8 (columns top to bottom, left to
// right); any other anchor keeps the content at the top-left.
GPoint canvasOffset(int anchor, GSize oldSize, GSize newSize)
{
    const int halfW = (newSize.width - oldSize.width) / 2;
    const int halfH = (newSize.height - oldSize.height) / 2;
    const int fullW = newSize.width - oldSize.width;
    const int fullH = newSize.height - oldSize.height;
    if (anchor < 0 || anchor > 8)
        return GPoint(0, 0);
    const int column = anchor / 3;
    const int row = anchor % 3;
    return GPoint(column == 0 ? 0 : column == 1 ? halfW : fullW, row == 0 ? 0 : row == 1 ? halfH : fullH);
}

// The object's position becomes the top-left of its deformation's bounding box.
void placeAtDeformation(Layer& object, const LayerDeformation& d)
{
    const GRect box = d.boundingRect();
    object.setPosition(GPoint(box.left, box.top), false);
}

// Carries an object along a turn or mirror of the whole picture: every corner of its deformation
// goes where the picture's point goes, and the object sits at the corners' box. The point maps
// are exact in integers (and in halves and quarters), so an object placed on whole pixels lands on
// whole pixels and the reverse operation brings every corner back.
template <class PointMap>
void carryObject(Layer& object, PointMap to)
{
    LayerDeformation d = object.deformation();
    d.setCorners(0, to(d.corner(0)), to(d.corner(1)), to(d.corner(2)), to(d.corner(3)));
    object.setDeformation(d);
    placeAtDeformation(object, d);
}

// The source's pixels resampled into target, whose size is the new one.
bool resampleInto(const PixMap& source, PixMap& target, int quality, ProgressListener* progress)
{
    const int channels = bitsPerPixel(source.format()) / 8;
    return ::resample(source.bytes(), target.bytes(), target.width(), target.height(), source.width(), source.height(),
                      channels, quality, progress);
}

} // namespace

bool Picture::cropNoUndo(const ClipRect& r)
{
    // The selection is cut on a copy that replaces it only when the background followed.
    std::unique_ptr<Selection> cut;
    try {
        cut = std::make_unique<Selection>(*selection_);
    } catch (...) {
        return false;
    }
    // The crop tool hands its rectangle unclipped; the maps keep the part inside the picture, and
    // objects move by the offset the background actually took. Nothing left is no picture.
    const GRect g(std::clamp(r.left, 0, width()), std::clamp(r.top, 0, height()), std::clamp(r.right, 0, width()),
                  std::clamp(r.bottom, 0, height()));
    if (g.right <= g.left || g.bottom <= g.top)
        return false;
    if (!cut->crop(g) || !background_->crop(g))
        return false;
    cut->updateBounds();
    delete selection_;
    selection_ = cut.release();
    for (int i = 1; i < layerCount(); ++i) {
        Layer* o = layers_[static_cast<size_t>(i)];
        o->setPosition(GPoint(o->position().x - g.left, o->position().y - g.top), true);
    }
    return true;
}

bool Picture::resizeCanvasNoUndo(GSize newSize, int anchor, const GColor& fill)
{
    const GPoint d = canvasOffset(anchor, size(), newSize);
    std::unique_ptr<Selection> grown;
    try {
        grown = std::make_unique<Selection>(*selection_);
    } catch (...) {
        return false;
    }
    if (!grown->resizeCanvas(newSize, anchor, 0) || !background_->resizeCanvas(newSize, anchor, fill))
        return false;
    grown->updateBounds();
    delete selection_;
    selection_ = grown.release();
    for (int i = 1; i < layerCount(); ++i) {
        Layer* o = layers_[static_cast<size_t>(i)];
        o->setPosition(GPoint(o->position().x + d.x, o->position().y + d.y), true);
    }
    return true;
}

bool Picture::scaleNoUndo(GSize newSize, int quality)
{
    if (newSize == size())
        return true;
    const double fx = static_cast<double>(newSize.width) / width();
    const double fy = static_cast<double>(newSize.height) / height();
    // Every map is resampled into a new one before any of them is replaced: when one cannot be
    // had, the picture stays whole as it was.
    ProgressListener progress;
    std::unique_ptr<Selection> scaledSelection;
    struct Scaled {
        Layer* layer;
        std::unique_ptr<PixMapARGB32> map;
    };
    std::vector<Scaled> scaled;
    try {
        scaledSelection = std::make_unique<Selection>(newSize);
        progress.setRange(0, 50);
        if (!resampleInto(*selection_, *scaledSelection, quality, &progress))
            return false;
        for (int i = 0; i < layerCount(); ++i) {
            Layer* l = layers_[static_cast<size_t>(i)];
            const GSize target = i == 0 ? newSize
                                        : GSize(std::max(1, static_cast<int>(l->width() * fx)),
                                                std::max(1, static_cast<int>(l->height() * fy)));
            if (target == l->size())
                continue;
            auto map = std::make_unique<PixMapARGB32>(target);
            progress.setRange(i == 0 ? 50 : 0, 100);
            if (!resampleInto(*l->pixMap(false), *map, quality, &progress))
                return false;
            scaled.push_back({l, std::move(map)});
        }
    } catch (const GExNoMemory&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    progress.setRange(0, 100);
    envProgress(0, 1);
    scaledSelection->updateBounds();
    delete selection_;
    selection_ = scaledSelection.release();
    for (Scaled& s : scaled) {
        const GSize target = s.map->size();
        s.layer->takePixMap(s.map.release());
        // The size is the map's already: this only fits the deformation to the new rectangle.
        (void)s.layer->resize(target);
    }
    for (int i = 1; i < layerCount(); ++i) {
        Layer* o = layers_[static_cast<size_t>(i)];
        o->setPosition(GPoint(static_cast<int>(o->position().x * fx), static_cast<int>(o->position().y * fy)), true);
    }
    return true;
}

bool Picture::rotateNoUndo(bool cropFlag, int quality, double angle)
{
    if (angle == 0)
        return true;
    // Whole quarter turns are the quarter-turn commands, objects and all.
    if (!cropFlag) {
        switch (exactQuarterTurns(angle)) {
        case 0: return true;
        case 1: return turnQuarterNoUndo(true);
        case 2: return rotate180NoUndo();
        case 3: return turnQuarterNoUndo(false);
        default: break;
        }
    }
    const int W = width();
    const int H = height();
    const int cx = W / 2;
    const int cy = H / 2;
    const double c = std::cos(-angle);
    const double s = std::sin(-angle);
    const int offsets[4][2] = {{W - cx, H - cy}, {W - cx, cy - H}, {cx - W, H - cy}, {cx - W, cy - H}};
    int xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        const double dx = offsets[i][0];
        const double dy = offsets[i][1];
        xs[i] = static_cast<int>(c * dx + s * dy + 0.5);
        ys[i] = static_cast<int>(-s * dx + c * dy + 0.5);
    }
    std::sort(xs, xs + 4);
    std::sort(ys, ys + 4);
    const int hw = cropFlag ? (xs[2] - xs[1] + 1) / 2 : (xs[3] - xs[0] + 1) / 2;
    const int hh = cropFlag ? (ys[2] - ys[1] + 1) / 2 : (ys[3] - ys[0] + 1) / 2;

    // The objects' new places and maps come first: once the background has turned, nothing may
    // fail any more.
    struct Turned {
        Layer* object;
        LayerDeformation deformation;
        GPoint position;
        std::unique_ptr<PixMapARGB32> map;
    };
    std::vector<Turned> turned;
    // Untransformed copies made here go again when the turn gives up, so that nothing changed.
    std::vector<Layer*> newBases;
    const auto giveUp = [&newBases] {
        for (Layer* o : newBases)
            o->setDeformationBase(nullptr);
        return false;
    };
    try {
        for (int i = 1; i < layerCount(); ++i) {
            Layer* o = layers_[static_cast<size_t>(i)];
            const ClipRect R = o->rect();
            const double w1 = R.right - R.left + 1;
            const double h1 = R.bottom - R.top + 1;
            const int px = static_cast<int>(c * (R.left - cx) + 0.5 + s * (R.top - cy) + 0.5) + hw;
            const int py = static_cast<int>(-s * (R.left - cx) + 0.5 + c * (R.top - cy) + 0.5) + hh;
            LayerDeformation D = o->deformation();
            D.rotateAbout(angle, P2D(o->position().x, o->position().y));
            const double qx = c * (-0.5 * w1) + 0.5 + s * (-0.5 * h1) + 0.5 + 0.5 * o->width();
            const double qy = -s * (-0.5 * w1) + 0.5 + c * (-0.5 * h1) + 0.5 + 0.5 * o->height();
            const int ax = static_cast<int>(qx + 0.5);
            const int ay = static_cast<int>(qy + 0.5);
            const GRect B = D.boundingRect();
            D.translate((px - ax) - B.left, (py - ay) - B.top);
            // The deformation renders from the untransformed pixels into a map of its box.
            if (!o->deformationBase()) {
                o->setDeformationBase(new PixMapARGB32(*o->pixMap(false)));
                newBases.push_back(o);
            }
            const GRect box = D.boundingRect();
            auto map = std::make_unique<PixMapARGB32>(
                GSize(std::max(1, box.right - box.left), std::max(1, box.bottom - box.top)));
            turned.push_back({o, D, GPoint(px - ax, py - ay), std::move(map)});
        }
        if (!background_->rotateByAngle(cropFlag, angle, GColor(0, 0, 0, 255), selection_))
            return giveUp();
    } catch (const GExNoMemory&) {
        // A map could not be had; the background takes nothing until it has all it needs.
        return giveUp();
    } catch (const std::bad_alloc&) {
        return giveUp();
    }
    selection_->updateBounds();
    for (Turned& t : turned) {
        // With a map of the deformation's size in place and the base kept, this cannot fail.
        t.object->takePixMap(t.map.release());
        (void)t.object->applyDeformation(t.deformation, false);
        t.object->setPosition(t.position, false);
    }
    (void)quality; // the map rotation samples bilinearly whatever the quality
    return true;
}

bool Picture::rotate90NoUndo()
{
    return turnQuarterNoUndo(false);
}

bool Picture::rotate270NoUndo()
{
    return turnQuarterNoUndo(true);
}

bool Picture::turnQuarterNoUndo(bool clockwise)
{
    const double W = width();
    const double H = height();
    // Storage for every turned map is taken first: when any is refused nothing turns.
    std::vector<PixMap*> maps{background_->pixMap(false), selection_};
    for (int i = 1; i < layerCount(); ++i)
        maps.push_back(layers_[static_cast<size_t>(i)]->pixMap(false));
    std::vector<std::unique_ptr<MemChunk>> storage;
    for (PixMap* map : maps) {
        storage.push_back(map->quarterTurnStorage());
        if (!storage.back())
            return false;
    }
    for (size_t i = 0; i < maps.size(); ++i)
        maps[i]->turnQuarterInto(std::move(storage[i]), clockwise);
    selection_->updateBounds();
    // Counter-clockwise the old top-right corner (W, 0) becomes the origin; clockwise the old
    // bottom-left (0, H).
    for (int i = 1; i < layerCount(); ++i) {
        if (clockwise)
            carryObject(*layers_[static_cast<size_t>(i)], [H](P2D p) { return P2D(H - p.y, p.x); });
        else
            carryObject(*layers_[static_cast<size_t>(i)], [W](P2D p) { return P2D(p.y, W - p.x); });
    }
    return true;
}

bool Picture::rotate180NoUndo()
{
    const double W = width();
    const double H = height();
    // Half turns and mirrors work in place and cannot fail.
    (void)background_->rotate180();
    (void)selection_->rotate180();
    selection_->updateBounds();
    for (int i = 1; i < layerCount(); ++i) {
        Layer* o = layers_[static_cast<size_t>(i)];
        (void)o->rotate180();
        carryObject(*o, [W, H](P2D p) { return P2D(W - p.x, H - p.y); });
    }
    return true;
}

bool Picture::flipVerticalNoUndo()
{
    const double H = height();
    (void)background_->flipVertical();
    selection_->flipVertical();
    selection_->updateBounds();
    for (int i = 1; i < layerCount(); ++i) {
        Layer* o = layers_[static_cast<size_t>(i)];
        (void)o->flipVertical();
        carryObject(*o, [H](P2D p) { return P2D(p.x, H - p.y); });
    }
    return true;
}

bool Picture::flipHorizontalNoUndo()
{
    const double W = width();
    (void)background_->flipHorizontal();
    selection_->flipHorizontal();
    selection_->updateBounds();
    for (int i = 1; i < layerCount(); ++i) {
        Layer* o = layers_[static_cast<size_t>(i)];
        (void)o->flipHorizontal();
        carryObject(*o, [W](P2D p) { return P2D(W - p.x, p.y); });
    }
    return true;
}

bool Picture::flatten()
{
    setCurrentLayer(0);
    while (layerCount() > 1) {
        Layer* o = layers_[1];
        if (o->isVisible())
            background_->drawLayer(*o);
        removeLayer(o, true);
    }
    return true;
}

} // namespace PM
