// DeformationToolMode: the mover. While the left button is held the object follows without undo;
// the release files one step computed from the state saved at the press.
#include "canvas/tools/DeformationToolMode.h"

#include "canvas/PictureWindow.h"
#include "canvas/Shell.h"
#include "canvas/clipboard/Clipboard.h"
#include "canvas/frame/PicFrame.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "toolpanels/DeformationToolModeDlg.h"
#include "ui/skin/SkinForm.h"

#include "libs/GCL/StringIds.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"

#include <numbers>
#include <string>

namespace {

// The shift bit that asks the frame to keep proportions. When the panel's keep-aspect option is
// on, moveAt flips it, so a plain drag (bit 0) becomes proportional and a drag with shift held
// (bit 1) becomes free.
constexpr uint8_t proportionalBit = 1;
// Windows virtual key codes. keyDown claims the range from left (37) to down (40), which covers
// all four arrow keys, without acting on them.
constexpr int vkShift = 16;
constexpr int vkLeft = 37;
constexpr int vkDown = 40;
// Hover cursors used when the pointer is not on a zone of the frame: size-all over an object, the
// cross elsewhere.
constexpr GMouseCursorIcon cursorCross = -3;
constexpr GMouseCursorIcon cursorSizeAll = -8;

// Undo step names of a deformation drag by transform mode, and of the commands.
constexpr int kDragNames[5] = {49841, 49824, 50310, StrId::DistortObjectStep, 50390};
// Undo step names of the panel commands; commitDeformation loads them as strings through
// LoadRStrG.
constexpr int kRotate90LeftName = 49175;
constexpr int kRotate90RightName = 49177;
constexpr int kRotate180Name = 49179;
constexpr int kMirrorHorzName = 50312;
constexpr int kMirrorVertName = 50313;
constexpr int kRotateLeftName = 50391;
constexpr int kRotateRightName = 50392;

// The corner of the deformation's bounding box, which the move calls take as the object's
// position.
GPoint topLeft(const LayerDeformation& d)
{
    const GRect r = d.boundingRect();
    return GPoint(r.left, r.top);
}

// Only a TPicFrame can push its buffer to the screen; any other window, or null, is left as it is.
void flush(PictureWindow* window)
{
    if (auto* f = dynamic_cast<TPicFrame*>(window))
        f->FlushToScreen();
}

// The pointer position, followed, over an object, by the object's name, its rect corners and its
// width x height.
GString objectStatus(const GPoint& p, const PM::Object* q)
{
    std::string s = ToolMode::positionText(p).c_str();
    if (q) {
        const ClipRect r = q->rect();
        s += "    " + std::string(q->name().c_str()) + ": (" + std::to_string(r.left) + ", " + std::to_string(r.top) +
             ") - (" + std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")   " + std::to_string(r.width()) +
             "x" + std::to_string(r.height());
    }
    return GString(s.c_str());
}

} // namespace

// ---- Drag sources ---------------------------------------------------------------------------------

DropSourcePMLayer1Handler::DropSourcePMLayer1Handler(PM::Picture* picture, bool& made)
    : block_(Clipboard::makeLayerBlock(picture))
{
    // The caller learns whether the block exists; mouseLeavePicture gives up the drag when the DIB
    // block is missing.
    made = block_ != nullptr;
}

DropSourcePMLayer1Handler::~DropSourcePMLayer1Handler()
{
    // The handler owns the block it made and releases it when it goes out of scope.
    GlobalFree(block_);
}

DropSourceDIBHandler::DropSourceDIBHandler(const PM::Layer* layer, bool& made) : block_(Clipboard::makeDib(layer))
{
    made = block_ != nullptr;
}

DropSourceDIBHandler::~DropSourceDIBHandler()
{
    GlobalFree(block_);
}

// ---- DeformationToolMode --------------------------------------------------------------------------

DeformationToolMode::DeformationToolMode()
    : panel_([this] { return makePanel(); }), backup_(std::make_unique<PixMapARGB32>(GSize(1, 1)))
{
    // The panel is not made yet, so only mode_ and the frame take mode 0; the active window is
    // flushed as well.
    setTransformMode(0);
}

// Every panel button calls back into this tool through this. The panel lives in panel_, so it is
// destroyed together with the tool.
std::unique_ptr<DeformationToolModeDlg> DeformationToolMode::makePanel()
{
    DeformationToolModeDlg::Actions actions;
    actions.setTransformMode = [this](int mode) { setTransformMode(TransformMode(mode)); };
    actions.rotate90Left = [this] { rotateObject90Left(); };
    actions.rotate90Right = [this] { rotateObject90Right(); };
    actions.rotate180 = [this] { rotateObject180(); };
    actions.mirrorHorizontally = [this] { mirrorObjectHorizontally(); };
    actions.mirrorVertically = [this] { mirrorObjectVertically(); };
    actions.rotateLeft = [this](double a) { rotateObjectLeft(a); };
    actions.rotateRight = [this](double a) { rotateObjectRight(a); };
    actions.changeOrder = [this](int how) { changeOrder(how); };
    auto panel = std::make_unique<DeformationToolModeDlg>(std::move(actions));
    // A panel made late starts out showing the tool's current object state and mode.
    panel->enableButtons(object_ != nullptr);
    panel->showTransformMode(mode_);
    return panel;
}

DeformationToolMode::~DeformationToolMode()
{
    // Unhooks the object's listeners so the object cannot call back into a destroyed tool.
    detach();
}

ToolParamsDlg* DeformationToolMode::optionPanel()
{
    return panel_.get();
}

// Only a layer index above 0 counts as an object here.
PM::Object* DeformationToolMode::objectIn(const PM::Picture* picture) const
{
    // Compared as a pointer only: an object of another picture is never touched.
    return object_ && picture && picture->layerIndexOf(object_) > 0 ? object_ : nullptr;
}

// Removes both listeners and forgets the object. With no object attached it does nothing.
void DeformationToolMode::detach()
{
    if (!object_)
        return;
    object_->setDeformationListener(nullptr);
    const GFunctor1_void<DeformationToolMode, PM::Layer*> gone(this, &DeformationToolMode::objectDestroyed);
    object_->removeDestroyListener(gone);
    object_ = nullptr;
}

// The backup holds pixels of the destroyed object, so it is dropped, and the frame hides.
void DeformationToolMode::objectDestroyed(PM::Layer* layer)
{
    if (layer == object_) {
        object_ = nullptr;
        backupValid_ = false;
        transformFrame()->setVisible(false);
    }
}

// The listeners change only when the object changes, but the frame is re-targeted and re-synced
// every time. Passing null hides the frame. startDeformation_ becomes the object's current state,
// so the next drag is measured from it.
void DeformationToolMode::attachObject(PictureWindow* frame, PM::Object* object)
{
    DeformationOvOb* tf = transformFrame();
    if (object != object_) {
        detach();
        object_ = object;
        if (object_)
            object_->addDestroyListener(
                new GFunctor1_void<DeformationToolMode, PM::Layer*>(this, &DeformationToolMode::objectDestroyed));
    }
    tf->setFrame(frame);
    if (!object) {
        tf->setVisible(false);
        return;
    }
    tf->resetRefPoint();
    tf->setTransformMode(mode_);
    tf->setDeformation(object->deformation());
    tf->setVisible(true);
    startDeformation_ = object->deformation();
    object->setDeformationListener(
        new GFunctor1_void<DeformationToolMode, PM::Layer*>(this, &DeformationToolMode::deformationChanged));
    if (frame)
        frame->invalidateAll();
}

// An outside change, such as an undo or a panel command, moves the frame and the baseline to the
// object's new state.
void DeformationToolMode::deformationChanged(PM::Layer* layer)
{
    // During a drag the changes are the tool's own, against the start it keeps.
    if (isStroking() || layer != object_ || !layer->deformation().differs(transformFrame()->deformation()))
        return;
    transformFrame()->setDeformation(layer->deformation());
    startDeformation_ = layer->deformation();
}

// The frame is re-attached only when the object under p differs from the attached one, so a click
// on the attached object keeps its reference point. The result is null over empty picture.
PM::Object* DeformationToolMode::pickObjectAt(PM::Picture* picture, const GPoint& p)
{
    PM::Object* o = picture->objectAt(p);
    if (o != objectIn(picture)) {
        (void)pickObject(picture, p);
        attachObject(transformFrame()->frame(), o);
    }
    return o;
}

void DeformationToolMode::updatePanel()
{
    // A panel not made yet takes both from the tool when it is.
    if (!panel_.made())
        return;
    panel_->enableButtons(object_ != nullptr);
    panel_->showTransformMode(mode_);
}

// The panel is told only if it exists; otherwise makePanel reads mode_ later.
void DeformationToolMode::setTransformMode(TransformMode mode)
{
    mode_ = mode;
    if (panel_.made())
        panel_->showTransformMode(mode);
    transformFrame()->setTransformMode(mode);
    flush(Shell::activeWindow());
}

// A left press on the attached frame's zone decides the drag. A press inside, or on the reference
// point, arms drag-out; a press outside picks another object; a handle saves what is needed to
// undo a pixel deformation.
void DeformationToolMode::mouseDown(PictureWindow* frame, const GPoint& wp, const GPoint& pp, uint8_t shift,
                                    int button)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    if (!picture)
        return;
    // Stored so that keyDown and keyUp can replay the last move when shift changes.
    lastWindowPoint_ = wp;
    lastShift_ = shift;
    // A right press only opens the object popup menu.
    if (button == 1) {
        if (auto* f = dynamic_cast<TPicFrame*>(frame))
            f->ShowObjectPopup(wp, false);
        return;
    }
    if (button != 0)
        return;
    DeformationOvOb* tf = transformFrame();
    tf->setFrame(frame);
    PM::Object* o = objectIn(picture);
    if (o) {
        const uint8_t code = tf->beginDrag(wp, false);
        if (code == ZoneCursor::refPoint || code == ZoneCursor::inside) {
            dragOutArmed_ = true;
        } else if (code == ZoneCursor::outside) {
            pickObjectAt(picture, pp);
        } else {
            // The drag deforms the live pixels without undo, so the press-time pixels, and whether
            // a base existed, are saved for mouseUp.
            backupValid_ = backup_->assign(o->pixMap());
            hadBase_ = o->deformationBase() != nullptr;
            // lastApplied_ is the state the object's pixels are in now; each move deforms from it.
            lastApplied_ = tf->deformation();
        }
    } else {
        pickObjectAt(picture, pp);
    }
    // After any pick, the press-time position, deformation and reference point are recorded as the
    // start of the undo step.
    if (PM::Object* q = objectIn(picture)) {
        pressPosition_ = q->position();
        startDeformation_ = tf->deformation();
        startRefKind_ = tf->refPointKind();
        startRefPoint_ = tf->freeRefPoint();
        if (q != o) {
            // A press on another object grabs it at once.
            tf->beginDrag(wp, true);
            dragOutArmed_ = true;
        }
        // The stroke flag makes moveAt drag, and makes deformationChanged ignore the tool's own
        // changes.
        beginStroke();
    }
    updatePanel();
}

// Serves both hover, which only sets the cursor, and drag, which changes the object without undo.
void DeformationToolMode::moveAt(PictureWindow* frame, const GPoint& wp, uint8_t shift)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    if (!picture)
        return;
    const GPoint pp = frame->viewToPicture(wp);
    const PM::Object* q = picture->objectAt(pp);
    GMouseCursorIcon cursor = q ? cursorSizeAll : cursorCross;
    if (PM::Object* o = objectIn(picture)) {
        if (panel_->keepAspectRatio())
            shift ^= proportionalBit;
        LayerDeformation out;
        DeformationOvOb* tf = transformFrame();
        tf->setFrame(frame);
        // dragTo computes the new deformation into out and returns the zone code, which also
        // selects the cursor.
        const uint8_t code = tf->dragTo(wp, isStroking(), shift, out);
        cursor = cursorIcon(code);
        const int index = o->index();
        if (isStroking()) {
            // Moving from inside only shifts the position, and only when the box corner actually
            // moved.
            if (code == ZoneCursor::inside) {
                if (topLeft(out) != o->position())
                    (void)picture->moveObjectNoUndo(index, true, topLeft(out));
            } else if (code != ZoneCursor::refPoint) {
                (void)picture->deformObjectNoUndo(index, lastApplied_, out);
                (void)picture->moveObjectNoUndo(index, false, topLeft(out));
                // Each move deforms incrementally, for example start to A and then A to B, so
                // lastApplied_ has to follow the pixels.
                lastApplied_ = out;
            }
        } else if (code == ZoneCursor::outside) {
            cursor = q ? cursorSizeAll : cursorCross;
        }
    }
    (void)SkinForm::SetMouseCursor(cursor);
    updatePanel();
    showStatus(objectStatus(pp, q));
}

void DeformationToolMode::mouseMove(PictureWindow* frame, const GPoint& wp, const GPoint&, uint8_t shift)
{
    // Kept for the shift key replay in keyDown and keyUp.
    lastWindowPoint_ = wp;
    lastShift_ = shift;
    moveAt(frame, wp, shift);
}

// Files the drag as one undo step, chosen by the frame's drag kind: 0 is a move, 1 is a reference
// point move, anything else is a deformation named by the transform mode.
void DeformationToolMode::mouseUp(PictureWindow* frame, const GPoint&, const GPoint&, uint8_t, int)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    PM::Object* o = objectIn(picture);
    if (o && isStroking()) {
        DeformationOvOb* tf = transformFrame();
        const LayerDeformation d = tf->deformation();
        if (d.isValid()) {
            switch (tf->dragKind()) {
            case 0:
                commitMove(picture, startDeformation_, d);
                break;
            case 1:
                (void)picture->moveObjectRefPoint(tf, startRefKind_, startRefPoint_, tf->refPointKind(),
                                                  tf->freeRefPoint());
                break;
            default:
                // Modes outside the table fall back to the first name.
                commitDeformation(picture, d, kDragNames[mode_ < 5 ? mode_ : 0]);
                break;
            }
        } else {
            // A frame that turned inside out is discarded: the object is as it was at the press.
            if (backupValid_)
                (void)o->pixMap()->assign(backup_.get());
            backupValid_ = false;
            if (!hadBase_)
                o->setDeformationBase(nullptr);
            o->setDeformation(startDeformation_);
            (void)picture->moveObjectNoUndo(o->index(), true, topLeft(startDeformation_));
            tf->setDeformation(startDeformation_);
            frame->invalidateAll();
        }
        // The next drag or external change is compared against the committed state.
        if (PM::Object* now = objectIn(picture))
            startDeformation_ = now->deformation();
    }
    endStroke();
    dragOutArmed_ = false;
}

// An unchanged deformation files no step, so a pick-only click leaves the history alone.
void DeformationToolMode::commitMove(PM::Picture* picture, const LayerDeformation& before, const LayerDeformation& after)
{
    PM::Object* o = objectIn(picture);
    if (o && before.differs(after))
        (void)picture->moveObject(o->index(), before, after);
}

// Files one step from startDeformation_ to after. The live pixels were already changed during the
// drag, so they are put back first.
void DeformationToolMode::commitDeformation(PM::Picture* picture, const LayerDeformation& after, int nameId)
{
    PM::Object* o = objectIn(picture);
    if (!o)
        return;
    if (backupValid_) {
        // The step starts from the pixels of the press; an object first deformed by this drag
        // takes them as its untransformed pixels, so undoing gives them up again.
        (void)o->pixMap()->assign(backup_.get());
        if (!hadBase_)
            o->setDeformationBase(nullptr);
        backupValid_ = false;
    }
    (void)picture->deformObject(o->index(), LoadRStrG(nameId), startDeformation_, after);
}

// Leaving the picture with an armed drag starts a drag-and-drop that offers the layer block and a
// DIB of the object.
void DeformationToolMode::mouseLeavePicture(PictureWindow* frame)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    PM::Object* o = objectIn(picture);
    auto* form = dynamic_cast<TPicFrame*>(frame);
    if (!o || !form)
        return;
    bool layerMade = false, dibMade = false;
    DropSourcePMLayer1Handler layer(picture, layerMade);
    DropSourceDIBHandler dib(o, dibMade);
    // The handlers are stack objects: they are removed from the form before this function returns,
    // and their blocks are freed on scope exit.
    if (!dibMade || !dragOutArmed_)
        return;
    (void)form->AddDragSourceHandler(&layer);
    (void)form->AddDragSourceHandler(&dib);
    // The frame is hidden while the drag runs.
    transformFrame()->setVisible(false);
    form->FlushToScreen();
    int effect = 0;
    (void)form->StartDrag(effect);
    (void)form->RemoveDragSourceHandler(&layer);
    (void)form->RemoveDragSourceHandler(&dib);
    // Ending the stroke here means mouseUp files no step for the movement made before the pointer
    // left.
    endStroke();
    dragOutArmed_ = false;
    // What the target received is a copy: the object goes back where it was.
    if (objectIn(picture) == o) {
        (void)picture->moveObjectNoUndo(o->index(), true, pressPosition_);
        transformFrame()->setVisible(true);
    }
    // The object manager is refreshed, since the drop may have changed the picture.
    Shell::refreshObjectManager();
}

// A first shift press resets a running drag to its start and replays the last move with the
// proportional bit set and bits 0x38 of the last mouse state. Arrow keys are claimed without
// acting.
bool DeformationToolMode::keyDown(PictureWindow* frame, const ToolKey& key)
{
    if (key.code == vkShift) {
        if (key.firstPress) {
            if (isStroking())
                transformFrame()->setDeformation(startDeformation_);
            moveAt(frame, lastWindowPoint_, uint8_t(key.shift | proportionalBit | (lastShift_ & 0x38)));
        }
        return true;
    }
    return key.code >= vkLeft && key.code <= vkDown;
}

// Releasing shift replays the last move with the proportional bit cleared.
bool DeformationToolMode::keyUp(PictureWindow* frame, const ToolKey& key)
{
    if (key.code != vkShift)
        return false;
    if (isStroking())
        transformFrame()->setDeformation(startDeformation_);
    moveAt(frame, lastWindowPoint_, uint8_t((key.shift & ~proportionalBit) | (lastShift_ & 0x38)));
    return true;
}

// Attaches to the picture's current object, or hides the frame when there is none.
void DeformationToolMode::activate(PictureWindow* frame)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    attachObject(frame, picture ? picture->currentObject() : nullptr);
    flush(frame);
    updatePanel();
}

// The object stays attached; only the frame hides until the next activate.
void DeformationToolMode::deactivate(PictureWindow* frame)
{
    transformFrame()->setVisible(false);
    flush(frame);
}

// The frame follows the picture's current object, as it does in activate.
void DeformationToolMode::currentObjectChanged(PictureWindow* frame)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    attachObject(frame, picture ? picture->currentObject() : nullptr);
    updatePanel();
}

// ---- Commands ---------------------------------------------------------------------------------------

void DeformationToolMode::applyCommand(const LayerDeformation& after, int nameId)
{
    // Commands act on the active window's picture and need the tool's object to be in it.
    PictureWindow* window = Shell::activeWindow();
    PM::Picture* picture = window ? window->picture() : nullptr;
    if (!objectIn(picture))
        return;
    commitDeformation(picture, after, nameId);
    if (auto* f = dynamic_cast<TPicFrame*>(window))
        f->UpdateView();
}

// Turns about the frame's reference point; a positive angle turns right, as rotateObject90Right
// shows.
void DeformationToolMode::rotateBy(double radians, int nameId)
{
    LayerDeformation d = transformFrame()->deformation();
    d.rotateAbout(radians, transformFrame()->refPoint());
    applyCommand(d, nameId);
}

void DeformationToolMode::rotateObject90Left()
{
    // A quarter turn to the left, given as a negative angle.
    rotateBy(-std::numbers::pi / 2, kRotate90LeftName);
}

void DeformationToolMode::rotateObject90Right()
{
    rotateBy(std::numbers::pi / 2, kRotate90RightName);
}

void DeformationToolMode::rotateObject180()
{
    rotateBy(std::numbers::pi, kRotate180Name);
}

// Rotating left negates the angle, so 0.5 becomes -0.5 radians.
void DeformationToolMode::rotateObjectLeft(double radians)
{
    rotateBy(-radians, kRotateLeftName);
}

void DeformationToolMode::rotateObjectRight(double radians)
{
    rotateBy(radians, kRotateRightName);
}

// Mirrors the frame's deformation, not the pixels directly; commitDeformation files it as a step.
void DeformationToolMode::mirrorObjectHorizontally()
{
    LayerDeformation d = transformFrame()->deformation();
    d.mirrorHorizontal();
    applyCommand(d, kMirrorHorzName);
}

void DeformationToolMode::mirrorObjectVertically()
{
    LayerDeformation d = transformFrame()->deformation();
    d.mirrorVertical();
    applyCommand(d, kMirrorVertName);
}

// Reorders the picture's current layer, which the call takes by index from the picture rather than
// from object_.
void DeformationToolMode::changeOrder(int how)
{
    PictureWindow* window = Shell::activeWindow();
    PM::Picture* picture = window ? window->picture() : nullptr;
    if (!picture)
        return;
    (void)picture->changeLayerOrder(picture->currentLayerIndex(), how);
    if (auto* f = dynamic_cast<TPicFrame*>(window))
        f->UpdateView();
}

// Passes code 2 to changeOrder, which hands it to changeLayerOrder.
void DeformationToolMode::orderOneUp()
{
    changeOrder(2);
}

void DeformationToolMode::orderOneDown()
{
    changeOrder(3);
}
