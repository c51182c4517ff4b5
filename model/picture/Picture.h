// The picture: the document being edited, its layers, selection, listeners and undo history.
#pragma once
#include "model/undo/Action.h"
#include "model/undo/ClipRect.h"
#include "model/undo/UndoOptions.h"

#include "libs/GCL/GColor.h"
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GPoint.h"
#include "libs/GCL/GRect.h"
#include "libs/GCL/GSize.h"
#include "libs/GCL/GString.h"

#include <cstdint>
#include <memory>
#include <vector>

class GStream;
class JPX;
class ExifTags;
class PictureView;
class LayerDeformation;
class PixChannel;
class Selection;
struct MagicWandParams;
struct P2D;
class TextObject;
class TextTag;
class TWarpForm;
struct ShapeRectVector;

// A point of the brush line being painted; restart marks where the brush starts afresh.
struct BrushStrokePoint {
    int32_t x = 0;
    int32_t y = 0;
    bool restart = false;
};
using BrushStroke = std::vector<BrushStrokePoint>;

namespace PM {

class Layer;
class ModalSession;
class Object;
class RotationCentreHolder;
class StrokeBrush;
struct GradientFillSettings;
struct MergeElem;
struct PanoramaRowContext;

using LayerVector = std::vector<Layer*>;
using ModalSessionVector = std::vector<ModalSession*>;
using ShapeRectVectors = std::vector<ShapeRectVector*>;
using MergeElemList = std::vector<MergeElem*>;

// The document: a background and objects over it (bottom to top), the selection mask, file name,
// resolution and sidecar data, and a stack of modal sessions whose top session holds the undo and
// redo lists. Every undoable change reaches it as an action (addAction); the owner learns of
// changes through the action and current-layer listeners, which the picture owns.
class Picture {
public:
    using CurrentLayerListener = GFunctorBase1_void<Picture*>;
    using ActionListener = GFunctorBase2_void<Picture*, PictureAction*>;

    // A picture of one background layer ("Background") of that size, an empty selection, 72 dpi.
    // Throws GExNoMemory when the pixels cannot be had.
    explicit Picture(GSize size);
    // Copies selection, flags, file name, resolution and every layer; no current object,
    // listeners, sessions or sidecar data.
    Picture(const Picture& other);
    Picture& operator=(const Picture&) = delete;
    virtual ~Picture();

    [[nodiscard]] virtual bool writeToStream(GStream& stream);
    // Reads the stream form into a new state and takes it only when all of it arrived; on failure
    // the picture is unchanged.
    [[nodiscard]] virtual bool readFromStream(GStream& stream);
    virtual GString title() const { return fileName_; }
    virtual uint8_t kind() const { return 0; }

    Picture* clone() const { return new Picture(*this); }

    // ---- panoramas (model/picture/Panorama.h) ----
    // Places the elements side by side (sets x and y of each) and answers the size of the whole.
    static GSize panoramaSize(const MergeElemList& list);
    // Composes the row (in view coordinates of the context's zoom) of length pixels into out:
    // opaque white where no element lies, later elements faded in over earlier ones across their
    // seams. Stores the seam values clamped into 0..100 back into the elements.
    static void blendPanoramaRows(const MergeElemList& list, int row, const PanoramaRowContext& context, uint32_t* out,
                                  int length);
    // A new picture "Panorama<n>" of the merged row (with autoCrop only the rows all elements
    // share, when they are 10 or more), owned by the caller; null for an empty list or size.
    // Throws GExNoMemory when the picture cannot be had.
    static Picture* mergePanorama(const MergeElemList& list, bool autoCrop);
    // Preview coordinates and picture coordinates at the zoom step z (magnification 2 x |z|).
    static int panoramaViewToSource(int v, int zoom);
    static int panoramaSourceToView(int v, int zoom);

    // ---- size ----
    int width() const;
    int height() const;
    GSize size() const;
    // The background layer's rectangle.
    ClipRect rect() const;

    // ---- layers ----
    int layerCount() const { return static_cast<int>(layers_.size()); }
    Layer* layer(int index) const;
    Object* object(int index) const;
    Object* background() const { return background_; }
    int layerIndexOf(const Layer* layer) const;
    // Attaches the layer and inserts it at index (appends when index is out of 0..count); index 0
    // puts it right above the background.
    bool insertLayer(Layer* layer, int index);
    // Removes an object (index 1 and up); the background is never removed.
    bool removeLayerAt(int index, bool deleteIt);
    bool removeLayer(Layer* layer, bool deleteIt);
    GString makeUniqueName(const GString& base) const;

    // ---- current layer ----
    bool setCurrentLayer(int index);
    Layer* currentLayer() const;
    int currentLayerIndex() const;
    Object* currentObject() const { return currentObject_; }
    // Every visible layer whose rectangle holds the picture point, topmost first, the background
    // included; pixel alpha is not looked at.
    LayerVector objectsAt(GPoint p) const;
    // The topmost visible object with a non-transparent pixel at the point; failing that the
    // current object while the background is hidden; else null.
    Object* objectAt(GPoint p) const;
    // The index of objectAt, 0 when it answers null.
    int objectIndexAt(GPoint p) const;

    // ---- selection ----
    Selection* selection(bool saved = false) const { return saved ? savedSelection_ : selection_; }
    bool hasSelection() const;
    [[nodiscard]] bool backupSelection();
    void discardSelectionBackup();

    // ---- other state ----
    bool isModified() const { return modified_; }
    void setModified(bool flag) { modified_ = flag; }
    const GFileName& fileName() const { return fileName_; }
    void setFileName(const GFileName& name) { fileName_ = name; }
    double resolutionX() const { return resolutionX_; }
    double resolutionY() const { return resolutionY_; }
    void setResolution(double x, double y);
    uint8_t format() const { return format_; }
    void setFormat(uint8_t format) { format_ = format; }
    // The processing sidecar record and the Exif tags read with the file, owned by the picture.
    // Their classes belong to the image files subsystem, so the setters capture how to delete them.
    JPX* jpxInfo() const { return static_cast<JPX*>(jpx_.get()); }
    template <class T> void setJpxInfo(T* jpx)
    {
        if (jpx != jpxInfo())
            jpx_ = OwnedOpaque(jpx, [](void* p) { delete static_cast<T*>(p); });
    }
    ExifTags* exif() const { return static_cast<ExifTags*>(exif_.get()); }
    template <class T> void setExif(T* exif)
    {
        if (exif != this->exif())
            exif_ = OwnedOpaque(exif, [](void* p) { delete static_cast<T*>(p); });
    }
    PictureView* view() const { return view_; }
    ClipRect dirtyRect() const { return dirtyRect_; }
    void clearDirtyRect() { dirtyRect_ = ClipRect(); }
    void invalidate(const ClipRect& rect) { dirtyRect_.unite(rect); }
    BrushStroke& stroke() { return stroke_; }
    ShapeRectVectors& shapeOverlays() { return shapeOverlays_; }

    // ---- listeners (owned; setting one deletes the previous one) ----
    void setCurrentLayerListener(CurrentLayerListener* listener);
    void setActionListener(ActionListener* listener);
    void notifyAction(PictureAction* action);
    void notifyCurrentLayerChanged();
    void notifyPictureChanged(bool sizeChanged);
    void notifyLayersChanged() { notifyPictureChanged(false); }

    // ---- stream pieces for undo ----
    [[nodiscard]] bool writeLayerRecord(GStream& stream, int index);
    // A new layer read from a record (kind byte and layer form), or null.
    Layer* readLayerRecord(GStream& stream);
    // Picture size, selection and every layer's pixels, then every layer's position, deformation
    // and deformation base; restoring needs the same layer list and changes nothing unless all of
    // it arrives.
    [[nodiscard]] bool saveWholeBackup(GStream& stream);
    [[nodiscard]] bool restoreWholeBackup(GStream& stream);
    // rect is in picture coordinates; pixMapChoice 0 the displayed map, 1 the pre-effect source.
    [[nodiscard]] bool writeLayerRect(GStream& stream, int index, const ClipRect& rect, int pixMapChoice);
    [[nodiscard]] bool readLayerRect(GStream& stream, int index, const ClipRect& rect);
    // The selection's (or with saved, its saved copy's) bounds, then the mask bytes of rect.
    [[nodiscard]] bool writeSelectionRect(GStream& stream, const ClipRect& rect, bool saved);
    [[nodiscard]] bool readSelectionRect(GStream& stream, const ClipRect& rect);

    // ---- geometry without undo ----
    // The rectangle may reach past the edges; objects move by the offset the picture took. False,
    // nothing changed, when no pixel of the picture lies inside.
    [[nodiscard]] bool cropNoUndo(const ClipRect& rect);
    [[nodiscard]] bool resizeCanvasNoUndo(GSize size, int anchor, const GColor& fill);
    [[nodiscard]] bool scaleNoUndo(GSize size, int quality);
    [[nodiscard]] bool rotateNoUndo(bool cropFlag, int quality, double angle);
    // Quarter turns, counter-clockwise and clockwise; false with nothing turned when memory for
    // any of the turned maps is refused.
    [[nodiscard]] bool rotate90NoUndo();
    [[nodiscard]] bool rotate270NoUndo();
    [[nodiscard]] bool rotate180NoUndo();
    [[nodiscard]] bool flipHorizontalNoUndo();
    [[nodiscard]] bool flipVerticalNoUndo();
    [[nodiscard]] bool flatten();

    // ---- content operations without undo ----
    // New objects are not inserted: the caller owns them. Null for an empty selection, a missing
    // layer or refused memory.
    Object* makeObjectFromSelection();
    // Index 0: the whole background as an object at (0, 0); otherwise a visible copy of the object
    // moved 10 pixels toward the picture's middle.
    Object* makeObjectFromLayer(int index);
    // The object's shape in one opaque colour (0x00RRGGBB), direction in degrees, transparency in
    // per cent, soft edge of blur pixels; named "<name> (Shadow)".
    Object* createShadowObject(Object* object, int distance, int direction, int transparency, uint32_t colour,
                               int blur);
    // Clears the selection and takes the object's alpha at its place; false for the background.
    [[nodiscard]] bool setSelectionFromLayer(int index);
    // Fills the similar-coloured area round the point (layer coordinates) through the paint
    // effect; on the background with a selection, the selection instead when the point is in it.
    [[nodiscard]] bool floodFillNoUndo(bool enabled, int index, GPoint point, const MagicWandParams& params,
                                       int blendMode, int transparency);
    // Paints the layer with the paint colour through the mask, blended by the mode and transparency.
    [[nodiscard]] bool paintLayerThroughMask(int index, const PixChannel& mask, int blendMode, int transparency);
    // The colour of objectAt (or the background) at the point; the average over the rectangle.
    GColor colorAt(GPoint p, bool backgroundOnly) const;
    GColor averageColorIn(const ClipRect& rect, bool backgroundOnly) const;
    // Draws a brush line on the current layer and appends it to the stroke list. Refused while an
    // effect session is open, unless the layer paints with its effect or the mode (2, 3) paints
    // into the selection.
    bool paintLine(GPoint from, GPoint to, StrokeBrush* brush, int mode, bool flag);
    // The layer at from leaves the list and goes in at to (counted in the shortened list).
    [[nodiscard]] bool moveLayerNoUndo(int from, int to);
    [[nodiscard]] bool setObjectDeformationNoUndo(int index, const LayerDeformation& deformation, bool fast);

    // ---- commands: each files one undo step through addAction and answers its result ----
    // Blend mode and transparency of a layer and of its effect's result; the mix-op commands read
    // the present mode as the old value. False without a layer at the index.
    bool setObjectMixOp(int index, uint8_t mode);
    bool changeLayerTransparency(int index, int32_t before, int32_t after);
    bool setEffectMixOp(int index, uint8_t mode);
    bool setEffectTransparency(int index, int32_t before, int32_t after);
    // Painting with the layer's effect on or off.
    bool setEffectPaintMode(int index, bool on);

    // Objects. addLayer takes the layer in every outcome: on failure it is deleted and the caller
    // must not touch it again. With clampInside the position is kept inside the picture (a layer
    // wider than the picture lands at a negative x); index -1 puts it on top.
    bool addLayer(Layer* layer, bool clampInside, int x, int y, int index);
    // The shadow (see createShadowObject) inserted at index, which is also current after undo.
    bool addShadow(Object* shadow, int index);
    bool changeTextLayer(TextObject* object, const TextTag* oldText, const TextTag* newText);
    bool deleteObject(Object* object);
    bool cut();
    // how: 0 to the top, 1 to the bottom (right above the background), 2 one up, 3 one down. A
    // move past either end files nothing and answers true.
    bool changeLayerOrder(int index, int how);
    bool mergeObject(Object* object);
    bool mergeAllObjects();
    bool createObjectFromSelection();
    bool createObjectFromBackground();
    bool duplicateObject(int index);
    bool moveObject(int index, const LayerDeformation& before, const LayerDeformation& after);
    bool deformObject(int index, const GString& name, const LayerDeformation& before, const LayerDeformation& after);
    bool moveObjectRefPoint(RotationCentreHolder* overlay, uint8_t modeBefore, const P2D& before, uint8_t modeAfter,
                            const P2D& after);
    bool vignetteObject(int index, int width);
    // Turns and mirrors of an object (index 1 and up) about its middle; false for the background.
    bool rotateObject90Left(int index);
    bool rotateObject90Right(int index);
    bool rotateObject180(int index);
    bool flipObjectHorizontal(int index);
    bool flipObjectVertical(int index);

    // Layer content.
    bool warp(TWarpForm* form, int index);
    bool applyPSPlugin(int index, const ClipRect& rect, int pluginIndex);
    bool autoContrast();
    bool autoColor();
    // The layer is the topmost object with an opaque pixel at the point, else the background.
    bool floodFill(bool active, GPoint point, const MagicWandParams& params, uint8_t blendMode, int transparency);
    bool fillGradient(int index, uint8_t effectId, bool inSession, GPoint a, GPoint b,
                      const GradientFillSettings& gradient, uint8_t blendMode, int transparency);

    // The whole picture.
    bool scale(GSize size, uint8_t quality);
    bool resizeCanvas(GSize size, uint8_t anchor, const GColor& fill);
    bool crop(const ClipRect& rect);
    bool rotate(uint8_t cropFlag, uint8_t quality, double angle);
    bool rotate90Left();
    bool rotate90Right();
    bool rotate180();
    bool flipHorizontal();
    bool flipVertical();

    // The selection.
    bool selectAll();
    bool clearSelection();
    bool invertSelection();
    bool vignetteSelection(int width);
    bool growSelection(int amount);
    bool loadSelection(const GFileName& file);
    bool selectionFromObject(int index);
    bool selectRectangle(uint8_t mode, const ClipRect& rect, int feather);
    bool selectEllipse(uint8_t mode, const ClipRect& rect, int feather);
    bool selectByFloodFill(uint8_t mode, GPoint point, const MagicWandParams& params);
    // Files a stroke already painted into the selection against its saved copy (backupSelection);
    // mode 0: the stroke cleared the selection at its start (1 added, 2 subtracted).
    bool paintSelection(int index, const BrushStroke& points, StrokeBrush* brush, int mode);

    // Changes at once, without an undo step, for tools that change the picture while the mouse moves.
    bool clearSelectionNoUndo();
    bool selectRectangleNoUndo(uint8_t mode, const ClipRect& rect, int feather);
    bool moveObjectNoUndo(int index, bool notify, GPoint position);
    bool deformObjectNoUndo(int index, const LayerDeformation& before, const LayerDeformation& after);

    // ---- modal sessions ----
    [[nodiscard]] bool startDefaultSession();
    // Takes ownership of the session whatever the answer.
    [[nodiscard]] bool startModalSession(ModalSession* session);
    // mode 0 asks the user when the session has an end question, 1 applies, 2 discards.
    bool endModalSession(int mode);
    ModalSession* currentModalSession() const;
    ModalSession* findModalSession(uint8_t kind) const;
    int modalSessionCount() const { return static_cast<int>(modalSessions_.size()); }

    // ---- undo ----
    // Runs and files the action; takes ownership of it whatever the answer.
    bool addAction(PictureAction* action);
    bool undo();
    bool redo();
    bool canUndo() const;
    bool canRedo() const;
    GString undoActionName() const;
    GString redoActionName() const;
    bool setUndoOptions(const UndoOptions& options);
    const UndoOptions& undoOptions() const { return undoOptions_; }
    void trimUndoLists();
    // Wraps an action that changed layer pixels so that the deformation bases it dropped come back
    // on undo; may replace the action by the wrapper.
    [[nodiscard]] bool wrapDeformationBaseBackup(PictureAction*& action);
    // Actions held by the undo lists of all sessions, and the bytes of their backups.
    int undoSteps() const { return undoSteps_; }
    int64_t undoBytes() const { return undoBytes_; }

private:
    using OwnedOpaque = std::unique_ptr<void, void (*)(void*)>;
    static OwnedOpaque noOpaque() { return OwnedOpaque(nullptr, [](void*) {}); }

    void attach(Layer* layer);
    void deleteLayers(LayerVector& layers);
    void recountUndo();
    // The quarter turns: background, selection and objects turn together or not at all.
    [[nodiscard]] bool turnQuarterNoUndo(bool clockwise);
    bool writeHeaderAndLayers(GStream& stream);

    LayerVector layers_;
    Object* background_ = nullptr;
    GFileName fileName_;
    Selection* selection_ = nullptr;
    Selection* savedSelection_ = nullptr;
    PictureView* view_ = nullptr;
    bool modified_ = false;
    Object* currentObject_ = nullptr;
    bool destroying_ = false;
    ClipRect dirtyRect_;
    BrushStroke stroke_;
    OwnedOpaque jpx_ = noOpaque();
    double resolutionX_ = 72.0;
    double resolutionY_ = 72.0;
    uint8_t format_ = 0;
    CurrentLayerListener* currentLayerListener_ = nullptr;
    ActionListener* actionListener_ = nullptr;
    ShapeRectVectors shapeOverlays_;
    OwnedOpaque exif_ = noOpaque();
    UndoOptions undoOptions_;
    int undoSteps_ = 0;
    int64_t undoBytes_ = 0;
    ModalSessionVector modalSessions_;
};

} // namespace PM
