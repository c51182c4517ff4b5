// The Edit, Picture, Object and Selection commands of the main window: one operation of the
// active picture each, the three pastes, crop to the selection, and layers and bitmaps dropped
// on picture windows and thumbnails.
#include "app/mainform/MainForm.h"
#include "app/mainform/PictureDialogs.h"

#include "canvas/clipboard/Clipboard.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/frame/PictureFramePanel.h"
#include "canvas/tools/DeformationToolMode.h"
#include "canvas/tools/ToolModeSrv.h"
#include "dialogs/picture/TRotateDialog.h"
#include "platform/vcl/StdCtrls.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/Selection.h"

#include "libs/GCL/GDragDrop.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GTmpWaitCursor.h"

#include <algorithm>
#include <cmath>

namespace {

// Drop format codes tested by both drop handlers: kLayerDrop chooses the layer-block reader and
// kDibDrop the bitmap reader; any other code yields no object, so the drop is ignored.
constexpr std::uint8_t kLayerDrop = 1;
constexpr std::uint8_t kDibDrop = 253;

} // namespace

// Used after commands that can change the picture's width and height (quarter turns, crop, free
// rotation), so that the caption and the scroll bars follow the new size; a null frame is ignored.
void TMainForm::UpdateFrameGeometry(TPicFrame* frame)
{
    if (!frame)
        return;
    frame->UpdateCaption();
    frame->UpdateScrollBars();
}

// Shared path of the one-step commands. Without an active picture it returns silently, and also
// when needsObject is set and the picture has no current object. A false answer from the operation
// means nothing changed, so no usage is counted and no follow-up runs. A null event counts
// nothing. After::Mover switches to the mover so the changed object can be handled at once;
// After::FrameUpdate refreshes caption and scroll bars.
void TMainForm::RunPictureCommand(bool (*operation)(PM::Picture&), const char* event, After after, bool needsObject)
{
    TPicFrame* frame = ActivePictureFrame();
    PM::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture || (needsObject && !picture->currentObject()))
        return;
    if (!operation(*picture))
        return;
    if (event)
        CountUsage(event);
    if (after == After::Mover)
        SelectMoverTool();
    else if (after == After::FrameUpdate)
        UpdateFrameGeometry(frame);
}

// Selected after the paste into an existing picture, after object creation and after each object
// rotation and flip, as well as by free rotation and skew.
void TMainForm::SelectMoverTool()
{
    SetToolMode(tmMover, false);
}

// ---- Edit ---------------------------------------------------------------------------------------

void TMainForm::CutItemClick()
{
    // Usage is counted only when the clipboard reports a successful cut; with no active picture
    // nothing happens.
    if (PM::Picture* picture = ActivePicture(); picture && clipboard->cut(picture))
        CountUsage("EditCut");
}

void TMainForm::EditCopy1Execute()
{
    if (PM::Picture* picture = ActivePicture(); picture && clipboard->copy(picture))
        CountUsage("EditCopy");
}

// A new picture as large as the clipboard content, in a window of its own. If MakeNewPicture
// fails, it returns null. If no window takes the picture, the picture is deleted here, because
// nothing else holds it.
TPicFrame* TMainForm::NewPictureForPaste()
{
    const GSize size = clipboard->contentSize();
    NewPictureRequest request;
    request.width = size.width;
    request.height = size.height;
    // Named by the windows open, not by the counter of new pictures.
    PM::Picture* picture = MakeNewPicture(request, LoadRStrG(50105) + GString(PictureWindowCount() + 1));
    if (!picture)
        return nullptr;
    TPicFrame* frame = AddPictureWindow(picture);
    if (!frame)
        delete picture;
    return frame;
}

void TMainForm::EditPaste1Execute()
{
    // With no active picture window, a new picture sized to the clipboard content is made first,
    // so the paste always has a target.
    if (clipboard->isEmpty())
        return;
    TPicFrame* frame = ActivePictureFrame();
    if (!frame && !(frame = NewPictureForPaste()))
        return;
    PM::Picture* picture = frame->GetPicture();
    PM::Object* object = clipboard->paste(picture);
    if (!object)
        return;
    // The layer goes to the top-left corner of the selection's bounds; without a selection, the
    // left and top of a default-constructed ClipRect are used.
    const ClipRect at = picture->hasSelection() ? picture->selection()->bounds() : ClipRect();
    // addLayer owns the object whatever it answers.
    if (!picture->addLayer(object, true, at.left, at.top, -1))
        return;
    // Reached only when addLayer accepted the object.
    SelectMoverTool();
    CountUsage("EditPasteAsObject");
}

void TMainForm::PastePicItemClick()
{
    // Always pastes into a new picture: the pasted pixels become its background instead of a
    // layer.
    if (clipboard->isEmpty())
        return;
    TPicFrame* frame = NewPictureForPaste();
    if (!frame)
        return;
    PM::Picture* picture = frame->GetPicture();
    PM::Object* object = clipboard->paste(picture);
    if (!object)
        return;
    picture->background()->copyPixelsFrom(*object);
    // The object was never added as a layer, so it is still owned here and is freed once its
    // pixels are copied.
    delete object;
    // The background changed without a layer being added, so the whole frame is repainted and the
    // view refreshed.
    frame->InvalidateAll();
    frame->UpdateView();
    CountUsage("EditPasteAsPic");
}

void TMainForm::PastePicObjItemClick()
{
    if (clipboard->isEmpty())
        return;
    TPicFrame* frame = NewPictureForPaste();
    if (!frame)
        return;
    PM::Picture* picture = frame->GetPicture();
    PM::Object* object = clipboard->paste(picture);
    if (!object)
        return;
    // The pasted layer is placed at the top-left of the new window's visible area.
    const GPoint origin = frame->VisibleOrigin();
    if (picture->addLayer(object, true, origin.x, origin.y, -1))
        CountUsage("EditPasteAsObjectInNewPicture");
}

// ---- Picture ------------------------------------------------------------------------------------

void TMainForm::Pic90LeftItemClick()
{
    // A quarter turn swaps width and height, so the frame geometry is updated; the half turn and
    // the flips keep the size and need nothing.
    RunPictureCommand([](PM::Picture& p) { return p.rotate90Left(); }, "PicRotateFix", After::FrameUpdate);
}

void TMainForm::Pic90RightItemClick()
{
    RunPictureCommand([](PM::Picture& p) { return p.rotate90Right(); }, "PicRotateFix", After::FrameUpdate);
}

void TMainForm::Pic180ItemClick()
{
    RunPictureCommand([](PM::Picture& p) { return p.rotate180(); }, "PicRotateFix", After::Nothing);
}

void TMainForm::PicFlipHorzItemClick()
{
    RunPictureCommand([](PM::Picture& p) { return p.flipHorizontal(); }, "PicMirror", After::Nothing);
}

void TMainForm::PicFlipVertItemClick()
{
    RunPictureCommand([](PM::Picture& p) { return p.flipVertical(); }, "PicMirror", After::Nothing);
}

void TMainForm::CropToMaskItemClick()
{
    if (!ActivePictureFrame())
        return;
    // Usage is counted whenever a picture window is active, including when CropToSelection finds
    // no selection or empty bounds and crops nothing.
    CropToSelection();
    CountUsage("PicCropToSelection");
}

void TMainForm::CropToSelection()
{
    PM::Picture* picture = ActivePicture();
    if (!picture || !picture->hasSelection())
        return;
    // The same four edges go through a GRect and back into a ClipRect in CropPictureTo.
    const ClipRect r = picture->selection()->bounds();
    if (!r.isEmpty())
        (void)CropPictureTo(GRect(r.left, r.top, r.right, r.bottom));
}

// The wait cursor is scoped to the crop alone. The frame geometry is refreshed only on success,
// and that same answer is returned.
bool TMainForm::CropPictureTo(const GRect& rect)
{
    TPicFrame* frame = ActivePictureFrame();
    PM::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return false;
    bool done = false;
    {
        GTmpWaitCursor wait;
        done = picture->crop(ClipRect(rect.left, rect.top, rect.right, rect.bottom));
    }
    if (done)
        UpdateFrameGeometry(frame);
    return done;
}

void TMainForm::ApplyAutoContrast()
{
    RunPictureCommand([](PM::Picture& p) { return p.autoContrast(); }, "AutoContrast", After::Nothing);
}

void TMainForm::ApplyAutoColor()
{
    RunPictureCommand([](PM::Picture& p) { return p.autoColor(); }, "AutoColor", After::Nothing);
}

// ---- Object -------------------------------------------------------------------------------------

void TMainForm::MaskToObjItemClick()
{
    // The selection is checked here; RunPictureCommand then looks up the active picture again and
    // runs the command on it.
    PM::Picture* picture = ActivePicture();
    if (picture && picture->hasSelection())
        RunPictureCommand([](PM::Picture& p) { return p.createObjectFromSelection(); }, "ObjCreateFromSelection",
                          After::Mover);
}

void TMainForm::PicToObjItemClick()
{
    RunPictureCommand([](PM::Picture& p) { return p.createObjectFromBackground(); }, "ObjCreateFromPic",
                      After::Mover);
}

void TMainForm::DuplObjItemClick()
{
    // The trailing true makes RunPictureCommand skip the command when there is no current object;
    // duplicate, delete, merge and the object rotations and flips all pass it.
    RunPictureCommand([](PM::Picture& p) { return p.duplicateObject(p.currentLayerIndex()); }, "ObjClone",
                      After::Mover, true);
}

void TMainForm::DelObjItemClick()
{
    RunPictureCommand([](PM::Picture& p) { return p.deleteObject(p.currentObject()); }, "ObjDelete", After::Nothing,
                      true);
}

void TMainForm::ObjUpItemClick()
{
    // Each of the four ordering commands passes its own code, from 0 to 3, to changeLayerOrder.
    // None of them counts usage or asks for a current object.
    RunPictureCommand([](PM::Picture& p) { return p.changeLayerOrder(p.currentLayerIndex(), 0); }, nullptr,
                      After::Nothing);
}

void TMainForm::ObjDownItemClick()
{
    RunPictureCommand([](PM::Picture& p) { return p.changeLayerOrder(p.currentLayerIndex(), 1); }, nullptr,
                      After::Nothing);
}

void TMainForm::ObjOneUpItemClick()
{
    RunPictureCommand([](PM::Picture& p) { return p.changeLayerOrder(p.currentLayerIndex(), 2); }, nullptr,
                      After::Nothing);
}

void TMainForm::ObjOneDownItemClick()
{
    RunPictureCommand([](PM::Picture& p) { return p.changeLayerOrder(p.currentLayerIndex(), 3); }, nullptr,
                      After::Nothing);
}

void TMainForm::MergeObjItemClick()
{
    RunPictureCommand([](PM::Picture& p) { return p.mergeObject(p.currentObject()); }, "ObjMerge", After::Nothing,
                      true);
}

void TMainForm::MergeAllObjItemClick()
{
    RunPictureCommand([](PM::Picture& p) { return p.mergeAllObjects(); }, "ObjMergeAll", After::Nothing);
}

void TMainForm::Obj90LeftItemClick()
{
    RunPictureCommand([](PM::Picture& p) { return p.rotateObject90Left(p.currentLayerIndex()); }, "ObjRotateFix",
                      After::Mover, true);
}

void TMainForm::Obj90RightItemClick()
{
    RunPictureCommand([](PM::Picture& p) { return p.rotateObject90Right(p.currentLayerIndex()); }, "ObjRotateFix",
                      After::Mover, true);
}

void TMainForm::Obj180RotItemClick()
{
    RunPictureCommand([](PM::Picture& p) { return p.rotateObject180(p.currentLayerIndex()); }, "ObjRotateFix",
                      After::Mover, true);
}

void TMainForm::ObjFlipHorzItemClick()
{
    RunPictureCommand([](PM::Picture& p) { return p.flipObjectHorizontal(p.currentLayerIndex()); }, "ObjMirror",
                      After::Mover, true);
}

void TMainForm::ObjFlipVertItemClick()
{
    RunPictureCommand([](PM::Picture& p) { return p.flipObjectVertical(p.currentLayerIndex()); }, "ObjMirror",
                      After::Mover, true);
}

namespace {

// The mover with its frame in the transform mode; nothing while the tool-mode service has none.
void moverInMode(ToolModeSrv* tools, TransformMode mode)
{
    // The cast yields null when there is no service, or when the mover mode is not a
    // DeformationToolMode; in either case nothing is set.
    if (auto* mover = dynamic_cast<DeformationToolMode*>(tools ? tools->mode(tmMover) : nullptr))
        mover->setTransformMode(mode);
}

} // namespace

void TMainForm::ObjRotFreeItemClick()
{
    PM::Picture* picture = ActivePicture();
    if (!picture || !picture->currentObject())
        return;
    // The transform mode is set before the tool is selected, so the mover starts in it. Unlike
    // skew, free rotation counts no usage here.
    moverInMode(services.toolModes, 1);
    SelectMoverTool();
}

void TMainForm::ObjSkewItemClick()
{
    PM::Picture* picture = ActivePicture();
    if (!picture || !picture->currentObject())
        return;
    CountUsage("ObjSkew");
    moverInMode(services.toolModes, 2);
    SelectMoverTool();
}

// ---- Selection ----------------------------------------------------------------------------------

void TMainForm::SelectAllMIClick()
{
    // The wait cursor lives until the handler returns, so it covers the whole command.
    GTmpWaitCursor wait;
    RunPictureCommand([](PM::Picture& p) { return p.selectAll(); }, "SelAll", After::Nothing);
}

void TMainForm::DelMaskMIClick()
{
    GTmpWaitCursor wait;
    RunPictureCommand([](PM::Picture& p) { return p.clearSelection(); }, "SelClear", After::Nothing);
}

void TMainForm::InvertMaskMIClick()
{
    GTmpWaitCursor wait;
    RunPictureCommand([](PM::Picture& p) { return p.invertSelection(); }, "SelInvert", After::Nothing);
}

// ---- Objects seen and dropped ---------------------------------------------------------------------

void TMainForm::SetObjectVisible(PM::Object* object, bool visible)
{
    // A null object is ignored. The repaint goes to the active frame, whichever picture the object
    // belongs to.
    if (!object)
        return;
    object->setVisible(visible ? 1 : 0);
    if (TPicFrame* frame = ActivePictureFrame()) {
        frame->InvalidateAll();
        frame->UpdateView();
    }
}

// A layer dragged out of the active picture and dropped back on it would only double itself. A
// drag runs from the active picture only while the mover of this program drags it out; the
// layers of other programs' drags land on any picture.
bool TMainForm::DraggedOutOf(PM::Picture* picture)
{
    return picture == ActivePicture() && GDragRunning::any();
}

void TMainForm::DropOnPictureFrame(TPicFrame* frame, std::uint8_t format, const void* data, std::size_t size,
                                   GPoint point)
{
    PM::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    PM::Object* object = nullptr;
    // Bitmaps are always accepted. A layer block is refused when it is being dragged out of this
    // same picture.
    if (format == kDibDrop)
        object = Clipboard::objectFromDib(picture, data, size);
    else if (format == kLayerDrop && !DraggedOutOf(picture))
        object = Clipboard::objectFromLayerBlock(picture, data, size);
    if (!object)
        return;
    // The drop's window is made active before the layer is added. Worked example: a 100×60 object
    // dropped at (300,200) gets its top-left corner at (250,170).
    framePanel->setActiveFrame(frame);
    // Centred on the point; addLayer owns the object whatever it answers.
    (void)picture->addLayer(object, true, point.x - object->width() / 2, point.y - object->height() / 2, -1);
}

void TMainForm::DropOnPicture(PM::Picture* picture, std::uint8_t format, const void* data, std::size_t size)
{
    // Drops on a thumbnail reach a picture only through its window; a picture with no window
    // ignores the drop.
    TPicFrame* frame = picture && framePanel ? framePanel->findFrame(picture) : nullptr;
    if (!frame)
        return;
    PM::Object* object = nullptr;
    if (format == kDibDrop)
        object = Clipboard::objectFromDib(picture, data, size);
    else if (format == kLayerDrop && !DraggedOutOf(picture))
        object = Clipboard::objectFromLayerBlock(picture, data, size);
    if (!object)
        return;
    framePanel->setActiveFrame(frame);
    (void)picture->addLayer(object, true, (picture->width() - object->width()) / 2,
                            (picture->height() - object->height()) / 2, -1);
}

void TMainForm::OnCurrentLayerChanged(PM::Picture* picture)
{
    TPicFrame* frame = ActivePictureFrame();
    // Only a change in the active window's picture is passed on, and only to the tool mode that
    // window currently has.
    if (!frame || frame->GetPicture() != picture)
        return;
    if (ToolMode* tool = frame->CurrentToolMode(false))
        tool->currentObjectChanged(frame);
}

// ---- Resize, canvas size, free rotation -----------------------------------------------------------

namespace {

// The free-rotation dialog as the command asks it.
class RotateDialogAdapter : public RotateDialogPort {
public:
    // Wraps the real dialog for RotateDialogPort. ShowModal is true only for an OK answer, and the
    // angle is returned as the dialog holds it, in degrees.
    RotateDialogAdapter(TMainForm* owner, PM::Picture* picture) : dialog_(owner, picture) {}
    bool ShowModal() override { return dialog_.ShowModal() == mrOk; }
    double GetAngle() override { return dialog_.Angle; }
    bool CropEnabled() override { return dialog_.CropBox()->Enabled(); }
    bool CropChecked() override { return dialog_.CropBox()->Checked(); }

private:
    TRotateDialog dialog_;
};

PictureDialogMakers builtMakers()
{
    PictureDialogMakers makers;
    // The maker returns no dialog when there is no owner or no active picture; PicRotateItemClick
    // then does nothing.
    makers.rotate = [](TMainForm* owner) -> std::unique_ptr<RotateDialogPort> {
        PM::Picture* picture = owner ? owner->ActivePicture() : nullptr;
        if (!picture)
            return nullptr;
        return std::make_unique<RotateDialogAdapter>(owner, picture);
    };
    return makers;
}

} // namespace

PictureDialogMakers& pictureDialogMakers()
{
    // Built on the first call and shared afterwards, so a maker placed into it by tests stays in
    // use.
    static PictureDialogMakers makers = builtMakers();
    return makers;
}

void TMainForm::PicRotateItemClick()
{
    TPicFrame* frame = ActivePictureFrame();
    PM::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture || !pictureDialogMakers().rotate)
        return;
    std::unique_ptr<RotateDialogPort> dialog = pictureDialogMakers().rotate(this);
    if (!dialog || !dialog->ShowModal())
        return;
    // Crop is asked for only when the box is both enabled and checked.
    const bool crop = dialog->CropEnabled() && dialog->CropChecked();
    // Degrees to radians: 90 becomes π/2, about 1.5708. A zero angle stops the command before
    // rotating, with no frame update and no usage counted.
    const double angle = dialog->GetAngle() * M_PI / 180.0;
    if (angle == 0.0 || !picture->rotate(crop ? 1 : 0, 0, angle))
        return;
    UpdateFrameGeometry(frame);
    CountUsage("PicRotateFree");
}
