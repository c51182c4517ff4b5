// DeformationToolMode: the mover, which picks objects and moves, scales, rotates, skews,
// distorts and puts them in perspective with the transform frame, and drags them out of the
// window to other windows and programs.
#pragma once
#include "canvas/tools/DeformToolMode.h"
#include "canvas/tools/LazyPanel.h"

#include "libs/GCL/GDragDrop.h"

#include <memory>

class DeformationToolModeDlg;
class PixMapARGB32;

namespace PM {
class Layer;
}

// Offers a drag's data in the layer format: the block of the object's picture's current layer.
class DropSourcePMLayer1Handler : public GDropSourceTypeHandler {
public:
    DropSourcePMLayer1Handler(PM::Picture* picture, bool& made);
    ~DropSourcePMLayer1Handler() override;
    GClipboardFormat format() override { return 1; }
    HGLOBAL data() override { return block_; }

private:
    HGLOBAL block_;
};

// Offers a drag's data as a packed bitmap of the object.
class DropSourceDIBHandler : public GDropSourceTypeHandler {
public:
    DropSourceDIBHandler(const PM::Layer* layer, bool& made);
    ~DropSourceDIBHandler() override;
    GClipboardFormat format() override { return GCF_DIB; }
    HGLOBAL data() override { return block_; }

private:
    HGLOBAL block_;
};

class DeformationToolMode : public DeformToolMode {
public:
    DeformationToolMode();
    ~DeformationToolMode() override;

    ToolModeID id() const override { return tmMover; }
    uint8_t group() const override { return 1; }
    GString name() const override { return "Mover"; }
    // A click that only picks an object must not nudge it.
    bool usesDragThreshold() const override { return true; }
    ToolParamsDlg* optionPanel() override;
    DeformationToolModeDlg* panel() const { return panel_.get(); }

    void mouseDown(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                   int button) override;
    void mouseMove(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift) override;
    void mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                 int button) override;
    void mouseLeavePicture(PictureWindow* frame) override;
    bool keyDown(PictureWindow* frame, const ToolKey& key) override;
    bool keyUp(PictureWindow* frame, const ToolKey& key) override;
    void activate(PictureWindow* frame) override;
    void deactivate(PictureWindow* frame) override;
    void currentObjectChanged(PictureWindow* frame) override;

    TransformMode transformMode() const { return mode_; }
    // Tells the panel and the frame and repaints the active window.
    void setTransformMode(TransformMode mode);
    // Each turns or mirrors the frame's deformation and files it as one named step on the active
    // window's picture; nothing without an active window or an object.
    void rotateObject90Left();
    void rotateObject90Right();
    void rotateObject180();
    void rotateObjectLeft(double radians);
    void rotateObjectRight(double radians);
    void mirrorObjectHorizontally();
    void mirrorObjectVertically();
    // One layer up (2) or down (3) on the active picture.
    void orderOneUp();
    void orderOneDown();

    // The object the frame is attached to, or null.
    PM::Object* object() const { return object_; }

private:
    // The tool's object when it still is an object of the picture.
    PM::Object* objectIn(const PM::Picture* picture) const;
    PM::Object* pickObjectAt(PM::Picture* picture, const GPoint& picturePoint);
    void attachObject(PictureWindow* frame, PM::Object* object);
    void deformationChanged(PM::Layer* layer);
    void objectDestroyed(PM::Layer* layer);
    void detach();
    void commitMove(PM::Picture* picture, const LayerDeformation& before, const LayerDeformation& after);
    void commitDeformation(PM::Picture* picture, const LayerDeformation& after, int nameId);
    void applyCommand(const LayerDeformation& after, int nameId);
    void rotateBy(double radians, int nameId);
    // The panel, showing the tool's mode and whether it holds an object.
    std::unique_ptr<DeformationToolModeDlg> makePanel();
    void updatePanel();
    void moveAt(PictureWindow* frame, const GPoint& windowPoint, uint8_t shift);
    void changeOrder(int how);

    LazyPanel<DeformationToolModeDlg> panel_;
    TransformMode mode_ = 0;
    LayerDeformation startDeformation_;
    RefPointKind startRefKind_ = 1;
    P2D startRefPoint_;
    GPoint pressPosition_;
    PM::Object* object_ = nullptr;
    bool dragOutArmed_ = false;
    std::unique_ptr<PixMapARGB32> backup_;
    bool backupValid_ = false;
    // Whether the object had untransformed pixels of its own at the press.
    bool hadBase_ = false;
    LayerDeformation lastApplied_;
    // Where the pointer was last seen, and the buttons held then.
    GPoint lastWindowPoint_;
    uint8_t lastShift_ = 0;
};
