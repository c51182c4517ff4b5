// An input mode of the picture window: the interface every tool implements.
#pragma once
#include "canvas/view/BlockContext.h"

#include "libs/GCL/GPoint.h"
#include "libs/GCL/GString.h"

#include <cstdint>

class PictureWindow;
class ToolParamsDlg;

namespace PM {
class Brush;
class Object;
class Picture;
}

// The tool-mode numbers.
enum ToolModeID : uint8_t {
    tmMover = 1,
    tmHand = 2,
    tmZoom = 3,
    tmSelForm = 4,
    tmSelLasso = 5,
    tmSelPaint = 6,
    tmMagicWand = 7,
    tmCrop = 8,
    tmText = 9,
    tmGradient = 10,
    tmPaint = 11,
    tmPen = 12,
    tmPipette = 13,
    tmHorizon = 14,
    tmFloodFill = 100,
    tmRedEyes = 101,
    tmSmooth = 102,
    tmSharpen = 103,
    tmClone = 104,
    tmWhiteBalance = 200,
};

// A key as the tools see it: the Windows virtual-key code, whether it is the first press (not a
// repeat) and the shift byte.
struct ToolKey {
    int code = 0;
    bool firstPress = true;
    uint8_t shift = 0;
};

// Shift byte: 1 Shift, 2 Alt, 4 Ctrl, 8 left, 16 right, 32 middle button held, 64 double click.
// Buttons: 0 left, 1 right, 2 middle. Window points are client coordinates, picture points pixels.
class ToolMode {
public:
    ToolMode() = default;
    ToolMode(const ToolMode&) = delete;
    ToolMode& operator=(const ToolMode&) = delete;
    // Deletes the brush.
    virtual ~ToolMode();

    virtual ToolModeID id() const = 0;
    // 0 viewing, sampling and text; 1 object geometry; 2 painting and filling; 3 retouching; 4 selection.
    virtual uint8_t group() const = 0;
    virtual bool usesBrush() const { return false; }
    // A move with the left button held passes only once the pointer has left the square 4 pixels
    // around the press point.
    virtual bool usesDragThreshold() const { return false; }
    virtual bool capturesMouse() const { return true; }
    virtual bool autoScroll(bool leftButtonDown) const { return leftButtonDown; }
    // Keys the tool's glyph in the current skin.
    virtual GString name() const = 0;
    // The option panel; none until the tool option panels exist.
    virtual ToolParamsDlg* optionPanel() { return nullptr; }
    virtual PM::Brush* brush() const { return brush_; }
    virtual void mouseDown(PictureWindow*, const GPoint&, const GPoint&, uint8_t, int) {}
    virtual void mouseMove(PictureWindow*, const GPoint&, const GPoint&, uint8_t) {}
    virtual void mouseUp(PictureWindow*, const GPoint&, const GPoint&, uint8_t, int) {}
    virtual void dblClick(PictureWindow*, const GPoint&, const GPoint&) {}
    virtual void mouseEnterWindow(PictureWindow*) {}
    virtual void mouseLeaveWindow(PictureWindow*) {}
    virtual void mouseEnterPicture(PictureWindow*) {}
    virtual void mouseLeavePicture(PictureWindow*) {}
    virtual bool keyDown(PictureWindow*, const ToolKey&) { return false; }
    virtual bool keyUp(PictureWindow*, const ToolKey&) { return false; }
    // A typed character, whole (a character beyond the basic plane arrives once, not in halves).
    virtual void keyPress(PictureWindow*, char32_t) {}
    virtual void activate(PictureWindow*) {}
    virtual void deactivate(PictureWindow*) {}
    // Holding the space bar switches to the hand tool for a while.
    virtual bool allowsSpaceHand() const { return true; }
    // Repaints the whole window.
    virtual void currentObjectChanged(PictureWindow* frame);
    virtual void brushChanged() {}

    // The overlays the tool shows; the tool owns them, the vector does not.
    const OverlayObjectVector& overlays() const { return overlays_; }
    bool isStroking() const { return stroking_; }
    bool isEditing() const { return editing_; }

    // "  (x,y)": the start of every tool's status text.
    static GString positionText(const GPoint& picturePoint);
    // A rectangle dragged from its top-left corner with its other corner at p: the pixel under
    // the pointer is inside when the drag went right (or down) from the anchor.
    static GRect dragRectTo(const GRect& anchor, const GPoint& p);
    // The picture point moved to the nearer pixel corner of the window point, kept inside the picture.
    static GPoint snapToPixelCorner(const PictureWindow& frame, const GPoint& windowPoint, const GPoint& picturePoint);

    // The topmost object at the picture point, or null; when it is not the current object it
    // becomes current (no object under the point makes the background current).
    static PM::Object* pickObject(PM::Picture* picture, const GPoint& picturePoint);

    // Takes the brush (null allowed); the brush held before is deleted.
    void setBrush(PM::Brush* brush);

protected:
    void beginStroke();
    void endStroke() { stroking_ = false; }
    void beginEditing() { editing_ = true; }
    void endEditing() { editing_ = false; }
    void showStatus(const GString& text);
    // The mouse cursor: a program cursor by the id the main window registered it under (9 the
    // fill bucket), or a system one (-3 the cross, -6 the I-beam, -7 "not allowed").
    static void showCursor(int8_t id);
    // "Not allowed" over an object, else the cross: where an area tool acts and where it does not.
    static void showAreaCursor(const PM::Picture* picture, const GPoint& picturePoint);
    OverlayObjectVector& ownOverlays() { return overlays_; }

private:
    PM::Brush* brush_ = nullptr;
    bool stroking_ = false;
    bool editing_ = false;
    OverlayObjectVector overlays_;
};
