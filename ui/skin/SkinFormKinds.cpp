// The five skinned form kinds.
#include "ui/skin/SkinFormKinds.h"

#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinSrv.h"
#include "platform/vcl/NonClient.h"

namespace {

// Returns null while the GUI context has no skin service; ApplySkin then receives that null.
GFormSkin* pictureWindowSkin()
{
    SkinSrv* skins = guiContext().skinSrv;
    return skins ? skins->pictureWindowSkin : nullptr;
}

// The same lookup as the picture-window skin, but for the dialog skin.
GFormSkin* dialogSkin()
{
    SkinSrv* skins = guiContext().skinSrv;
    return skins ? skins->dialogSkin : nullptr;
}

} // namespace

// This kind applies no skin of its own, and it leaves the form where it stands instead of centring
// it.
MainSkinForm::MainSkinForm(TForm* owner, bool createEmpty) : SkinForm(owner, createEmpty)
{
    kind = skMain;
    hasBorder = hasTitleBar = hasMenuBar = resizable = true;
    eraseBackground = false;
    showIconButton = false;
    showMinimizeButton = showMaximizeButton = showCloseButton = true;
    dblClickMaximizes = true;
    SetScreenCentred(false);
}

// Kind is not assigned here, so it keeps the value the SkinForm constructor gave it. The
// picture-window skin is applied after all the frame flags are set.
ResizeSkinForm::ResizeSkinForm(TForm* owner, bool createEmpty) : SkinForm(owner, createEmpty)
{
    hasBorder = hasTitleBar = resizable = true;
    hasMenuBar = false;
    eraseBackground = false;
    showIconButton = showMinimizeButton = false;
    showMaximizeButton = showCloseButton = true;
    dblClickMaximizes = true;
    useScrollWindow = false;
    SetScreenCentred(true);
    ApplySkin(pictureWindowSkin());
}

// The ResizeSkinForm constructor has already applied the picture-window skin and asked for
// centring. This undoes the centring and records the panel and the kind.
PictureFrameSkinForm::PictureFrameSkinForm(TForm* owner, bool createEmpty, SkinFramePanel* panel)
    : ResizeSkinForm(owner, createEmpty)
{
    SetScreenCentred(false);
    framePanel = panel;
    kind = skPictureFrame;
}

DialogSkinForm::DialogSkinForm(TForm* owner, bool createEmpty) : SkinForm(owner, createEmpty)
{
    hasBorder = hasTitleBar = true;
    hasMenuBar = resizable = false;
    eraseBackground = true;
    showIconButton = showMinimizeButton = showMaximizeButton = false;
    showCloseButton = true;
    dblClickMaximizes = false;
    SetScreenCentred(true);
    // Placement comes after the skin, so it uses the form's size as it stands once the skin is
    // applied.
    ApplySkin(dialogSkin());
    PlaceOnMainWindow();
}

// When this form is the main window, or there is none, the form is placed against the work area of
// handle 0 with no owner bounds. DialogPosition returns the top-left corner from those bounds, the
// work area and this form's size.
void SkinForm::PlaceOnMainWindow()
{
    TForm* main = guiContext().mainWindow;
    if (main == this)
        main = nullptr;
    // The work area of the main window's screen.
    const TRect work = GetWorkAreaOf(main ? main->Handle() : 0);
    const TRect mainBounds = main ? main->BoundsRect() : TRect();
    const TPoint at = DialogPosition(main ? &mainBounds : nullptr, work, Width(), Height());
    SetPosition(GPoint(at.X, at.Y));
}

// SetScreenCentred is never called here. Together with movable being false, the form stays
// wherever its creator puts it.
ScrollSkinForm::ScrollSkinForm(TForm* owner, bool createEmpty) : SkinForm(owner, createEmpty)
{
    hasBorder = hasTitleBar = true;
    hasMenuBar = resizable = false;
    eraseBackground = true;
    fullScreen = false;
    showIconButton = showMinimizeButton = showMaximizeButton = false;
    showCloseButton = true;
    dblClickMaximizes = false;
    movable = false;
    ApplySkin(pictureWindowSkin());
}
