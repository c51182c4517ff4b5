// The modal sessions of a picture: effect, paint, text, crop and task-assistant page.
//
// Kinds, captions, how each ends when nobody chose, its end question and its control rules are
// complete.
#pragma once
#include "canvas/session/Sessions.h"
#include "canvas/tools/LiveWire.h"
#include "model/undo/ModalSession.h"

#include "libs/GCL/GPoint.h"
#include "libs/GCL/GString.h"

#include <vector>

class CropToolMode;
class GStream;
class PictureWindow;
class PolygonOvOb;
class SelLassoToolMode;
class TextToolMode;

namespace PM {

class Brush;
class Layer;

// Applies an effect live to one layer: made through the model's effect hook, attached and
// rendered once at the start; discarding gives the selection back as it was, applying leaves one
// undo step "<effect name>(Effect)" when undo is on.
class EffectModalSession : public ModalSession {
public:
    EffectModalSession(Layer* layer, bool paintMode, int effectId, int preset);
    ~EffectModalSession() override;
    SessionKind kind() const override { return 6; }
    bool start() override;
    GString caption() const override;
    PictureAction* finish(bool apply, bool keepUndo) override;
    bool disablesControl(ControlID id) const override;
    bool showsControl(ControlID id) const override { return id == 36; }
    bool hidesControl(ControlID id) const override { return id == 41; }

    Layer* layer() const { return layer_; }
    int effectId() const { return effectId_; }
    void setKeepPaintLayer(bool keep) { keepPaintLayer_ = keep; }

private:
    Layer* layer_;
    bool paintMode_;
    int effectId_;
    int preset_;
    bool keepPaintLayer_ = false;
    // The selection from before the session.
    GStream* selectionBackup_ = nullptr;
};

// One brush stroke: attaches the stroke's effect to the layer in paint mode (or, while an effect
// session runs, paints into that effect), and leaves one undo step named by the tool when undo is
// on, covering the area the recorded stroke touched.
class PaintModalSession : public ModalSession {
public:
    PaintModalSession(Layer* layer, int effectId, Brush* brush, const GString& actionName, uint8_t mixOp,
                      int transparency);
    SessionKind kind() const override { return 7; }
    bool start() override;
    GString caption() const override { return GString(); }
    PictureAction* finish(bool apply, bool keepUndo) override;
    bool disablesControl(ControlID id) const override { return id == 124 || id == 125; }

    const GString& actionName() const { return actionName_; }
    bool attachedEffect() const { return attachedEffect_; }

private:
    Layer* layer_;
    int effectId_;
    Brush* brush_;
    GString actionName_;
    uint8_t mixOp_;
    int transparency_;
    bool attachedEffect_ = false;
};

// Base of the sessions bound to a tool; never made by itself.
class ToolModalSession : public ModalSession {
public:
    explicit ToolModalSession(const GString& caption) : caption_(caption) {}
    SessionKind kind() const override { return 12; }
    GString caption() const override { return caption_; }

private:
    GString caption_;
};

// A lasso being drawn: polygon corners, free-hand drags or, magnetic, the cheapest path along the
// edges between clicked points. The fixed part of the outline is the tool's path overlay, the part
// still following the pointer its preview overlay. Applied, the closed outline becomes the
// selection (combined by the tool's selection mode).
class LassoToolModalSession : public ToolModalSession {
public:
    LassoToolModalSession(PictureWindow* frame, Picture* picture);
    ~LassoToolModalSession() override;
    SessionKind kind() const override { return 9; }
    // Captures the mouse for the window.
    bool start() override;
    PictureAction* finish(bool apply, bool keepUndo) override;
    bool disablesControl(ControlID id) const override;

    // The first point: anchor 0 of the path; a magnetic lasso readies its search.
    void begin(SelLassoToolMode* tool, const GPoint& p, bool magnetic);
    // A click: near the first point it closes the lasso, else it fixes a corner.
    void addPoint(PictureWindow* frame, const GPoint& p);
    // Dragging appends to the preview; moving follows with the rubber band or the live-wire.
    void moveTo(PictureWindow* frame, const GPoint& p, bool leftDown);
    // The button went up: the preview is fixed and the next segment starts here.
    void release(PictureWindow* frame, const GPoint& p);
    // Backspace: the last corner goes; with only the first one left the lasso is discarded.
    void removeLastAnchor(PictureWindow* frame);
    // A key went up: an interrupted search goes on.
    void resumeSearch();
    // Switching the variant discards the running lasso.
    void setMagnetic(bool magnetic);

    bool isMagnetic() const { return magnetic_; }
    const std::vector<int>& anchors() const { return anchors_; }
    LiveWire& liveWire() { return wire_; }

private:
    void merge(std::unique_ptr<LiveWirePath> result);
    void commit(const std::vector<GPoint>& points);
    void commitPreview();

    PictureWindow* frame_;
    Picture* picture_;
    SelLassoToolMode* tool_ = nullptr;
    PolygonOvOb* path_ = nullptr;
    PolygonOvOb* preview_ = nullptr;
    bool magnetic_ = false;
    // Magnetic, and the search could map the picture.
    bool useWire_ = false;
    std::vector<int> anchors_;
    LiveWire wire_;
};

// One text edit of the text tool: ending it hands the tool's undo step (the new text object or
// the changed text) to the list below. Without a tool it refuses to start. The tool buttons stay
// usable: choosing another tool finishes the edit.
class TextToolModalSession : public ToolModalSession {
public:
    TextToolModalSession() : ToolModalSession(GString()) {}
    TextToolModalSession(TextToolMode* tool, Picture* picture)
        : ToolModalSession(GString()), tool_(tool), picture_(picture)
    {
    }
    SessionKind kind() const override { return 8; }
    // Shows the tool bar's confirm and cancel buttons.
    bool start() override;
    GString caption() const override;
    PictureAction* finish(bool apply, bool keepUndo) override;
    uint8_t implicitEndMode() const override { return 1; }
    bool disablesControl(ControlID id) const override;

    TextToolMode* tool() const { return tool_; }

private:
    TextToolMode* tool_ = nullptr;
    Picture* picture_ = nullptr;
};

// The crop tool's rectangle being adjusted: shows the tool bar's Ok and Cancel; applied, the
// picture is cropped to the rectangle's part inside it as one undo step.
class CropModalSession : public ToolModalSession {
public:
    CropModalSession(Picture* picture, CropToolMode* tool)
        : ToolModalSession(GString()), picture_(picture), tool_(tool) {}
    SessionKind kind() const override { return 11; }
    bool start() override;
    GString caption() const override;
    PictureAction* finish(bool apply, bool keepUndo) override;
    GString endQuestion() override;
    bool disablesControl(ControlID id) const override;

private:
    Picture* picture_;
    CropToolMode* tool_;
};

// One page of the task assistant on a picture: the start keeps the whole picture in a temporary
// stream, sets up the page's tool or effect and shows the page; applied, the page's work is one
// undo step "<page caption> (Task Assistant)"; discarded, the picture is read back as it was.
class TutorPageModalSession : public ModalSession, public TutorSession {
public:
    TutorPageModalSession(Picture* picture, uint8_t pageId);
    ~TutorPageModalSession() override;
    SessionKind kind() const override { return 5; }
    bool start() override;
    GString caption() const override;
    PictureAction* finish(bool apply, bool keepUndo) override;
    bool disablesControl(ControlID id) const override;
    bool showsControl(ControlID id) const override { return tutorShows(id); }
    bool hidesControl(ControlID id) const override;

    uint8_t pageId() const { return pageId_; }
    Picture* picture() const { return picture_; }

private:
    // The page's tool, effect or docked form; false when it could not be set up.
    bool setUpJob();
    Picture* picture_;
    uint8_t pageId_;
    GStream* backup_ = nullptr;
    // The page shows in the panel and the session has not finished.
    bool shown_ = false;
};

} // namespace PM
