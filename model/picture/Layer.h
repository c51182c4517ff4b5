// Layers and objects: the pixel maps a picture is stacked from, with position, blend and deformation.
#pragma once
#include "model/undo/ClipRect.h"
#include "model/pixels/LayerDeformation.h"

#include "libs/GCL/GColor.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GPoint.h"
#include "libs/GCL/GRect.h"
#include "libs/GCL/GSize.h"
#include "libs/GCL/GString.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class GStream;
class PixChannel;
class PixMapARGB32;
class ProgressListener;
class Selection;

namespace PM {

class Effect;
class Picture;
class StrokeBrush;

// How a gradient fill of a layer is shaped: shape 0 linear, 1 circular, 2 conical, 3 square,
// 4 rectangle; the gradient runs repetitions + 1 times (every second pass backwards); with
// limitSteps it has only steps colours; with repeat the part before the start mirrors the rest.
struct GradientFillSettings {
    int shape = 0;
    int repetitions = 0;
    bool limitSteps = false;
    int steps = 0;
    bool repeat = false;
};

// One layer of a picture: a 32-bit pixel map placed at an integer position in picture
// coordinates, with a name, visibility, blend mode and transparency, a projective deformation with
// the untransformed pixels it was made from, and the work maps of an effect applied to it.
//
// While the layer is not deformed, its deformation is the one of its own rectangle. While it is
// deformed, deformationBase holds the untransformed pixels, the pixel map holds them rendered over
// the integer bounding box of the corners, and the position is that box's top-left corner.
class Layer {
public:
    using Listener = GFunctorBase1_void<Layer*>;

    // A layer of that size (contents undefined) belonging to the picture.
    Layer(GPoint position, GSize size, Picture* picture);
    // Copies placement, blend settings, name and pixels (and the deformation with its base when the
    // source has one); the copy has no picture, effect state or listeners.
    Layer(const Layer& other);
    // A 1 x 1 layer, filled in by readFromStream.
    Layer();
    Layer& operator=(const Layer&) = delete;
    virtual ~Layer();

    [[nodiscard]] virtual bool writeToStream(GStream& stream);
    [[nodiscard]] virtual bool readFromStream(GStream& stream);
    // 1 for a plain object, 100 for a text object.
    virtual uint8_t kind() const = 0;
    virtual Layer* clone() const = 0;

    int width() const;
    int height() const;
    GSize size() const;
    bool isVisible() const { return visible_ != 0; }
    // Marks the picture modified when the flag changes.
    void setVisible(uint8_t visible);
    GString name() const { return name_; }
    void setName(const GString& name) { name_ = name; }
    // Index in the picture's layer list, 0 for the background, -1 without picture.
    int index() const;
    Picture* picture() const { return picture_; }
    void setPicture(Picture* picture) { picture_ = picture; }
    uint8_t mixOp() const { return mixOp_; }
    void setMixOp(uint8_t mixOp) { mixOp_ = mixOp; }
    int32_t transparency() const { return transparency_; }
    void setTransparency(int32_t transparency) { transparency_ = transparency; }
    GPoint position() const { return position_; }
    // (x, y, x + width, y + height) in picture coordinates.
    ClipRect rect() const;

    // The displayed pixels, or with source true the pre-effect copy (null without an effect). The
    // displayed pixels are whole: any part of the effect's composition still deferred is made first.
    PixMapARGB32* pixMap(bool source = false) const;
    // The displayed pixels, whole at least inside the area (layer coordinates): what a view needs
    // for the part it shows. Other parts may still wait for their composition.
    PixMapARGB32* composedPixMap(const ClipRect& area) const;
    // Replaces the displayed map by the given one (owned from now on), keeping the deformation.
    void takePixMap(PixMapARGB32* map);
    PixMapARGB32* effectPixMap() const
    {
        completeCompose();
        return effectPixMap_;
    }
    PixMapARGB32* effectPixMapBackup() const { return effectPixMapBackup_; }
    Selection* paintMask() const
    {
        completeCompose();
        return paintMask_;
    }
    Selection* paintMaskBackup() const { return paintMaskBackup_; }
    PixMapARGB32* deformationBase() const { return deformationBase_; }
    // Deletes the previous base and takes the new one (null drops it).
    void setDeformationBase(PixMapARGB32* map);
    const LayerDeformation& deformation() const { return deformation_; }

    // Each deletes the functor it held and takes the new one; null clears.
    void setFxMixOpListener(Listener* listener);
    void setFxTransparencyListener(Listener* listener);
    void setFxPaintModeListener(Listener* listener);
    void setDeformationListener(Listener* listener);
    // Functors called with the layer when it is destroyed (owned by the layer).
    void addDestroyListener(Listener* listener);
    // Removes and deletes the first listener equal to the given one; the given one is not deleted.
    void removeDestroyListener(const Listener& listener);

    // Moves the layer; with moveDeformation the corners move along and the deformation listener
    // is told. Nothing happens when the point is the present position.
    void setPosition(GPoint point, bool moveDeformation);
    // Takes the deformation when it differs from the present one and tells the listener.
    void setDeformation(const LayerDeformation& deformation);
    // Renders the untransformed pixels through the deformation (nearest pixel when fast, else
    // bilinear) into a map the size of its bounding box. The position is not changed.
    [[nodiscard]] bool applyDeformation(const LayerDeformation& deformation, bool fast);

    // Geometric pixel operations. Those that change the size end by resetting the deformation to
    // the layer's new rectangle.
    [[nodiscard]] bool resize(GSize size);
    [[nodiscard]] bool crop(const GRect& rect);
    [[nodiscard]] bool resizeCanvas(GSize size, int anchor, const GColor& colour);
    [[nodiscard]] bool scale(GSize size, int mode, ProgressListener* progress);
    // Turns by the angle in radians (cropped to the inner rectangle when crop is set), turning the
    // mask along when one is given.
    [[nodiscard]] bool rotateByAngle(bool crop, double angle, const GColor& colour, PixChannel* mask);
    [[nodiscard]] bool rotate90();
    [[nodiscard]] bool rotate270();
    [[nodiscard]] bool rotate180();
    [[nodiscard]] bool flipHorizontal();
    [[nodiscard]] bool flipVertical();
    void fill(const GColor& colour);
    // Copies the pixels of a layer of the same size.
    void copyPixelsFrom(const Layer& other);
    // Blends the other layer's pixels onto this one at the other's position, with its blend mode
    // and transparency.
    void drawLayer(const Layer& other);
    // Makes the effect's work state: the pre-effect source and the effect map as copies of the
    // pixels, and an all-zero paint mask when there is none yet. Nothing is left half made.
    [[nodiscard]] bool prepareEffectState();

    // ---- an effect applied live ----
    // While an effect is attached, pixMap is always effectSource with effectPixMap mixed over it
    // by the effect blend mode and transparency where the effect mask lets it through.
    //
    // An effect that is not painted starts with one copy of the pixels, its source: while every
    // composition has shown the effect's output itself (no mask, Normal at no transparency), the
    // output is the displayed map, and effectPixMap answers that map. The first render or
    // composition that shows anything else gives the output a map of its own, copied from the
    // displayed one, and the layer keeps it so until the effect goes.
    Effect* effect() const { return effect_; }
    // Takes the effect (owned from now on) when none is attached and the work maps can be made,
    // records its parameters and the paint mode. Otherwise deletes the effect and answers false.
    [[nodiscard]] bool attachEffect(Effect* effect, bool paintMode);
    // Unless keepPixels, the pre-effect pixels come back; the paint mask goes unless keepMask; the
    // effect is deleted when deleteEffect (else the caller has taken it). Backups stay.
    void detachEffect(bool keepPixels, bool keepMask, bool deleteEffect);
    // The paint mask in paint mode; for the background the picture's selection when it is not
    // empty; else null.
    PixChannel* effectMask() const;
    // Layer coordinates: the whole layer, or for the background the effect mask's bounds.
    ClipRect effectRect() const;
    // Grows the rectangle by the effect's margin, clips it to the layer, lets the effect render
    // it (the paint effect fills with the paint colour unless painted) and composes.
    void renderEffect(const GRect& rect, const PixChannel* mask);
    void renderEffectAll();
    void renderEffectInRect(const GRect& rect);
    // While an effect session runs: shows the pre-effect pixels again, the effect staying attached.
    void restoreFromEffectSource();
    // pixMap inside the rectangle = effectSource mixed with effectPixMap under the mask.
    void composeEffect(const GRect& rect, const PixChannel* mask);
    // The paint colour into effectPixMap, graded by the mask; alpha 255.
    void paintFill(const GRect& rect, const PixChannel* mask);
    void paintFillAndCompose(const GRect& rect, const PixChannel* mask);
    uint8_t fxMixOp() const { return fxMixOp_; }
    int32_t fxMixTransparency() const { return fxMixTransparency_; }
    uint8_t fxPaintMode() const { return fxPaintMode_; }
    // An unchanged value does nothing; otherwise store, compose the effect area, tell the listener.
    // Without a selection in the mask's place, the composition is deferred: the area is marked
    // dirty, and it is made where and when it is read (see pixMap and composedPixMap). False, the
    // value unchanged, when the effect's output needs a map of its own that cannot be had.
    bool setFxMixTransparency(int32_t value);
    bool setFxMixOp(uint8_t op);
    // Stores, renders the paint-mode area, tells the listener.
    void setFxPaintMode(uint8_t mode);
    // The whole layer; for the background with a selection, the paint mask's and the selection's
    // bounds together.
    ClipRect paintModeRect() const;
    // False without effect or for the recorded parameters; otherwise the effect takes them,
    // refreshes its panel and renders, and they are recorded.
    bool applyEffectParams(const GParamSet& set);
    bool storeEffectParams(GParamSet& set) const;
    const GParamSet& effectParams() const { return effectParams_; }
    // Copies the paint mask and, for the paint effect, the effect map, so that a painting session
    // can be undone; false (no backup kept) for another effect or refused memory.
    [[nodiscard]] bool backupPaintState();
    void discardPaintStateBackup();
    Selection* paintMask(bool backup) const { return backup ? paintMaskBackup_ : paintMask(); }
    PixMapARGB32* effectPixMap(bool backup) const { return backup ? effectPixMapBackup_ : effectPixMap(); }
    // Paints a brush line between two picture points; false without brush.
    bool paintStroke(GPoint from, GPoint to, StrokeBrush* brush, int mode);
    // Fills the paint mask (and with writeColour the effect map) with the current gradient from
    // start to end (layer coordinates). False without a current gradient or effect work maps.
    bool fillGradient(GPoint start, GPoint end, const GradientFillSettings& settings, bool writeColour);

    // Crops to the bounding box of the non-transparent pixels and moves the position with it.
    [[nodiscard]] bool trimToOpaqueArea();

    GColor colorAt(GPoint point) const;
    GColor averageColor(const GRect& rect) const;

protected:
    // Makes the deferred composition everywhere: what every method that reads or changes the maps,
    // the mask or the effect settings by other ways than composeEffect does first.
    void completeCompose() const;
    // Makes the deferred composition inside the area only.
    void completeCompose(const ClipRect& area) const;
    // Marks the area for composition with the mask, making first what was deferred under other
    // settings outside it; false (nothing marked) when the mask is not the layer's own.
    bool deferCompose(const ClipRect& area, const PixChannel* mask);
    // Makes the deferred parts inside area (with compose false: only forgets them). Lock held.
    void takeDeferred(const ClipRect& area, bool compose) const;
    // Makes the composition of a setting change: deferred where it can be, else at once.
    void recompose(const ClipRect& area, const PixChannel* mask, bool deferred);

    // Makes the deformation of the layer's present rectangle and takes it.
    void resetDeformation();
    // prepareEffectState, or with shareOutput the work state of an effect that is not painted: the
    // source copied, the effect map being the displayed map, the paint mask's pages left unmade.
    [[nodiscard]] bool makeEffectState(bool shareOutput);
    // Gives the effect's output a map of its own when it shares the displayed one; false (nothing
    // changed) when the copy cannot be had.
    [[nodiscard]] bool separateEffectOutput();
    // separateEffectOutput, unless composing under the mask with these settings shows the output.
    [[nodiscard]] bool keepOutputFor(const PixChannel* mask, int32_t transparency, uint8_t op);
    // Deletes the source and the effect map (not the displayed map it may be).
    void dropEffectMaps();
    static void callListener(Listener* listener, Layer* layer);

    Picture* picture_ = nullptr;
    Effect* effect_ = nullptr;
    GParamSet effectParams_;
    PixMapARGB32* pixMap_ = nullptr;
    PixMapARGB32* effectSource_ = nullptr;
    PixMapARGB32* effectPixMap_ = nullptr;
    // effectPixMap_ is pixMap_ (see attachEffect).
    bool effectOutputShown_ = false;
    PixMapARGB32* effectPixMapBackup_ = nullptr;
    Selection* paintMask_ = nullptr;
    Selection* paintMaskBackup_ = nullptr;
    LayerDeformation deformation_;
    PixMapARGB32* deformationBase_ = nullptr;
    GString name_;
    uint8_t visible_ = 1;
    GPoint position_;
    uint8_t mixOp_ = 0;
    int32_t transparency_ = 0;
    uint8_t fxPaintMode_ = 0;
    uint8_t fxMixOp_ = 0;
    int32_t fxMixTransparency_ = 0;
    // Parts of pixMap_ (layer coordinates, disjoint) whose composition waits, with the mask it is
    // made under; the present effect settings apply. The lock lets views on worker threads make
    // the parts they show.
    mutable std::vector<ClipRect> deferred_;
    const PixChannel* deferredMask_ = nullptr;
    mutable std::atomic<bool> hasDeferred_{false};
    mutable std::mutex deferredLock_;
    std::vector<Listener*> destroyListeners_;
    Listener* fxMixOpListener_ = nullptr;
    Listener* fxTransparencyListener_ = nullptr;
    Listener* fxPaintModeListener_ = nullptr;
    Listener* deformationListener_ = nullptr;
};

// The movable layer that a picture holds; element 0 of every picture is the background object.
class Object : public Layer {
public:
    // Named by the picture's makeUniqueName of "Object".
    Object(GPoint position, GSize size, Picture* picture);
    Object(const Object& other) : Layer(other) {}
    Object() = default;

    uint8_t kind() const override { return 1; }
    Layer* clone() const override { return new Object(*this); }

    static int vignetteMargin(int r) { return r * 3 / 4; }
    // Grows the object by vignetteMargin(r) on every side, continuing the edge colours into the
    // margin with alpha 0, then feathers the alpha lane by r.
    [[nodiscard]] bool extendEdgesForVignette(int r);
};

// The layer's own clone.
inline Layer* cloneLayer(const Layer& layer)
{
    return layer.clone();
}

} // namespace PM
