// SkinForm: construction, the skin, the frame's geometry and painting, the skinned window
// procedure, mouse handling, window states, bounds and closing.
#include "ui/skin/SkinForm.h"

#include "libs/GCL/GTimer.h"
#include "libs/GUI/GBitmap.h"
#include "libs/GUI/GCanvas.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinFormSkin.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/NonClient.h"
#include "platform/vcl/Paint.h"

#include <algorithm>

namespace {

// A missing bitmap measures 0, so layout arithmetic still works when a skin part is absent.
int bitmapWidth(const GBitmap* b) { return b ? b->getSize().width : 0; }
int bitmapHeight(const GBitmap* b) { return b ? b->getSize().height : 0; }

// A null phase set gives null, and every caller treats null as nothing to draw.
const GBitmap* phaseOf(const GBorderPhases* set, bool activeLook)
{
    if (!set)
        return nullptr;
    return activeLook ? set->active : set->inactive;
}

// A skin pixel (blue in the low byte) as a Windows colour value (red in the low byte).
TColor skinPixelColor(std::uint32_t p)
{
    // The low and third bytes swap places and the middle byte stays. For example, 0x00112233
    // becomes 0x00332211.
    return TColor(((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------

SkinForm::SkinForm(TForm* owner, bool) : TForm(owner)
{
    // The toolkit's automatic capture on a press is turned off, because the form takes and
    // releases capture itself in BeginMouseCapture and EndMouseCapture.
    ControlStyle &= ~TControlStyle(csCaptureMouse);
    // The previous shortcut handler is kept before DispatchShortCut takes its place.
    savedOnShortCut = OnShortCut;
    OnShortCut = [this](TMessage& msg, bool& handled) { DispatchShortCut(msg, handled); };
    // The form has no system border: its whole frame is drawn and hit-tested by the skin through
    // the non-client messages in SkinWndProc.
    SetBorderStyle(bsNone);
    SetColor(TColor(guiContext().panelColor.toColorRef()));
    horzScrollBar = std::make_unique<SkinScrollBar>(this, true);
    vertScrollBar = std::make_unique<SkinScrollBar>(this, false);
    captionBitmap = std::make_unique<TBitmap>();
    menuBarBitmap = std::make_unique<TBitmap>();
    // Both timers start with a 50 ms interval. NcPress sets repeatTimer to 300 ms for the first
    // repeat of an arrow, and RepeatTick sets it back to 50.
    repeatTimer = std::make_unique<GTimer>(new GFunctor1_void<SkinForm, GTimer*>(this, &SkinForm::RepeatTick), 50);
    menuTrackTimer =
        std::make_unique<GTimer>(new GFunctor1_void<SkinForm, GTimer*>(this, &SkinForm::MenuTrackTick), 50);
}

SkinForm::~SkinForm()
{
    // destroying is set first. SetCaption, PaintTitleBar and PaintMenuBar then do nothing, and
    // LeftButtonUp and WM_CAPTURECHANGED stop after a callback that ends in destruction.
    destroying = true;
    if (windowRegion)
        SetWindowRgn(Handle(), nullptr, false);   // the window owned it; this gives it back
    windowRegion = nullptr;
    // A mouse capture or cursor clip is held by the window system, so it is given back here rather
    // than left after the form is gone.
    if (mouseCaptured)
        EndMouseCapture();
    if (cursorClipped)
        ReleaseClippedCursor();
    (void)repeatTimer->setRunning(false);
    (void)menuTrackTimer->setRunning(false);
    // The timers are stopped before they are freed, so no tick runs RepeatTick or MenuTrackTick
    // while members are being torn down. The scroll bars go next.
    repeatTimer.reset();
    menuTrackTimer.reset();
    horzScrollBar.reset();
    vertScrollBar.reset();
    // The original window procedure is put back only if ApplySkin replaced it.
    if (procInstalled)
        WindowProc = savedWindowProc;
    // The form owns the popups in its popups list and deletes them here.
    for (TPopupMenu* popup : popups)
        delete popup;
}

void SkinForm::CreateParams(TCreateParams& params)
{
    TForm::CreateParams(params);
    // The window is created hidden. The first real show goes through WM_SHOWWINDOW, which may
    // centre the form before it appears.
    params.Style &= ~WS_VISIBLE;
    // A form that sets its own cursor registers no class cursor, so the window system does not
    // reset the cursor on each mouse move.
    if (ManagesCursor())
        params.WindowClass.hCursor = nullptr;
}

void SkinForm::ClampTopLevelSize(int& width, int& height)
{
    // The toolkit's clamp runs first, then the form's own limits. With the default GetSizeLimits,
    // these are 0 to the size of the window's screen.
    TForm::ClampTopLevelSize(width, height);
    const GSizeConstraints limits = GetSizeLimits();
    width = limits.clampWidth(width);
    height = limits.clampHeight(height);
}

bool SkinForm::ApplySkin(GFormSkin* skin)
{
    // A null skin returns false and leaves the current skin, buttons and frame as they were.
    if (!skin)
        return false;
    formSkin = skin;
    // Clearing empties the button lists, so every pointer into them is reset in the lines below
    // before new buttons are made.
    ncButtons.clear();
    menuBarButtons.clear();
    hoveredButton = pressedButton = nullptr;
    openMenuButton = nullptr;
    iconButton = minimizeButton = maximizeButton = closeButton = nullptr;
    childMinimizeButton = childRestoreButton = childCloseButton = nullptr;

    // make adds each new button to ncButtons. UpdateHover hit-tests that list, so a button not
    // added there never gets hover or presses.
    auto make = [this](GButtonPhases* phases, std::function<void(NcButton*)> click) {
        auto* b = new NcGcButton(phases);
        b->onClick = std::move(click);
        ncButtons.push_back(b);
        return b;
    };
    // The four scroll arrows are made for every skin but start hidden. They have no onClick: they
    // act by ArrowStep when pressed and repeat on repeatTimer.
    arrowLeftButton = make(skin->arrowLeft, nullptr);
    arrowRightButton = make(skin->arrowRight, nullptr);
    arrowUpButton = make(skin->arrowUp, nullptr);
    arrowDownButton = make(skin->arrowDown, nullptr);
    for (NcGcButton* arrow : {arrowLeftButton, arrowRightButton, arrowUpButton, arrowDownButton})
        arrow->setVisible(false);
    // Caption buttons are made only for the flags that are set. An unset one stays null, and
    // PlaceCaptionButtons and PaintTitleBar skip it.
    if (showIconButton)
        iconButton = make(skin->icon, nullptr);
    if (showMinimizeButton)
        minimizeButton = make(skin->minimize, [this](NcButton*) { SetWindowState(swsMinimized); });
    if (showMaximizeButton) {
        maximizeButton = make(skin->maximize, [this](NcButton*) { ToggleMaximize(); });
        // The new maximise button takes the maximise or restore phases for the current state.
        UpdateMaximizeButton();
    }
    if (showCloseButton)
        closeButton = make(skin->close, [this](NcButton*) { CloseForm(); });
    // Only a main form gets the buttons for a maximised child. They start hidden, and
    // UpdateChildButtons shows or hides restore and close.
    if (kind == skMain) {
        childMinimizeButton = make(skin->maxChildMinimize, [this](NcButton*) { ChildMinimizeClicked(); });
        childRestoreButton = make(skin->maxChildRestore, [this](NcButton*) { ChildRestoreClicked(); });
        childCloseButton = make(skin->maxChildClose, [this](NcButton*) { ChildCloseClicked(); });
        for (NcGcButton* b : {childMinimizeButton, childRestoreButton, childCloseButton})
            b->setVisible(false);
    }
    // The window procedure is replaced only once. A second ApplySkin keeps the first saved
    // procedure, so Pass still reaches the original and never the skinned one.
    if (!procInstalled) {
        savedWindowProc = WindowProc;
        WindowProc = [this](TMessage& m) { SkinWndProc(m); };
        procInstalled = true;
    }
    // Insets are computed before RefreshFrame, because the frame change makes the window system
    // send WM_NCCALCSIZE, which uses them.
    ComputeNcInsets();
    RefreshFrame();
    // OnSize places the buttons and sets the region directly only when no window region is set
    // yet.
    if (!windowRegion)
        OnSize();
    // skinApplied is set last. WM_SIZE, OnSize and SetCaption check it, so until here they skip
    // skin-only work.
    skinApplied = true;
    return true;
}

// ---- Virtual operations: defaults -----------------------------------------------------------

void SkinForm::SetFormEnabled(bool enabled) { SetEnabled(enabled); }
void SkinForm::DisableForm() { SetEnabled(false); }

void SkinForm::SetCaption(const GString& text)
{
    // A caption set during destruction is dropped. Before a skin exists, the text is stored
    // without painting.
    if (destroying)
        return;
    caption = text;
    if (skinApplied)
        PaintTitleBar();
}

void SkinForm::SetCaptionText(const char* text)
{
    // A null pointer becomes an empty caption.
    SetCaption(GString(text ? text : ""));
}

GSizeConstraints SkinForm::GetSizeLimits()
{
    // By default the minimum is 0 x 0 and the maximum is the screen holding the window, at least 1
    // pixel each way.
    const TRect screen = GetScreenRectOf(Handle());
    return GSizeConstraints(0, 0, std::max(1, screen.Width()), std::max(1, screen.Height()));
}

void SkinForm::PaintClient(GCanvas*) {}
// These defaults are hooks for derived forms. A false answer means not handled, and SkinWndProc
// then passes the message to the saved procedure.
bool SkinForm::CaptionDblClicked(TMessage&) { return false; }
bool SkinForm::WindowMoved(TMessage&) { return false; }
bool SkinForm::KeyDownHook(unsigned, bool, TShiftState) { return false; }
bool SkinForm::KeyUpHook(unsigned, TShiftState) { return false; }
bool SkinForm::BeforeScroll(int, int) { return false; }
void SkinForm::AfterScroll() {}
void SkinForm::FormActivated() {}
void SkinForm::FormDeactivated() {}
void SkinForm::MouseEntered() {}
void SkinForm::MouseLeft() {}
void SkinForm::CaptureEntered(TShiftState) {}
void SkinForm::CaptureLeft(TShiftState) {}
// Closing is allowed unless a derived form refuses in CanCloseForm.
bool SkinForm::CanCloseForm() { return true; }
void SkinForm::FormClosing() {}
void SkinForm::ChildMinimizeClicked() {}
void SkinForm::ChildRestoreClicked() {}
void SkinForm::ChildCloseClicked() {}
// By default the form does not manage its cursor, so CreateParams keeps the class cursor.
bool SkinForm::ManagesCursor() { return false; }
void SkinForm::CaptureLost() {}

// ---- Frame geometry ---------------------------------------------------------------------------

bool SkinForm::IsFrameless() const
{
    // A form is frameless when it is a maximised picture frame, full screen, or has no border,
    // title bar or menu bar. Frameless forms get no frame insets and no window region, and HitTest
    // treats their edges as scroll bars or interior.
    return (windowState == swsMaximized && kind == skPictureFrame) || fullScreen
           || (!hasBorder && !hasTitleBar && !hasMenuBar);
}

// The method returns whether any inset changed. For example, with border 4, title bar 20, menu bar
// 18 and a shown 16-pixel vertical bar, top is 4 + 20 + 18 = 42 and right is the right border plus
// 16.
bool SkinForm::ComputeNcInsets()
{
    int l = 0, t = 0, r = 0, b = 0;
    // Without a skin, every inset is 0, because the scroll bar size is 0 as well.
    if (formSkin && !IsFrameless()) {
        l = formSkin->borderLeft;
        t = formSkin->borderTop + (hasTitleBar ? formSkin->titleBarHeight : 0)
            + (hasMenuBar ? formSkin->menuBarHeight : 0);
        r = formSkin->borderRight;
        b = formSkin->borderBottom;
    }
    const int s = formSkin ? formSkin->scrollBarSize : 0;
    if (vertScrollBar && vertScrollBar->shown)
        r += s;
    if (horzScrollBar && horzScrollBar->shown)
        b += s;
    const bool changed = l != insetLeft || t != insetTop || r != insetRight || b != insetBottom;
    insetLeft = l;
    insetTop = t;
    insetRight = r;
    insetBottom = b;
    return changed;
}

int SkinForm::GetNcWidth(bool withScrollBar) const
{
    // For example, left 4 and right 4 + 16 with a shown vertical bar give 24 with the bar and 8
    // without it.
    int w = insetLeft + insetRight;
    if (!withScrollBar && vertScrollBar->shown && formSkin)
        w -= formSkin->scrollBarSize;
    return w;
}

int SkinForm::GetNcHeight(bool withScrollBar) const
{
    int h = insetTop + insetBottom;
    if (!withScrollBar && horzScrollBar->shown && formSkin)
        h -= formSkin->scrollBarSize;
    return h;
}

void SkinForm::RefreshFrame()
{
    // Without moving, sizing or reordering, SWP_FRAMECHANGED makes the window system ask
    // WM_NCCALCSIZE again and redraw the frame. SWP_NOSENDCHANGING leaves out
    // WM_WINDOWPOSCHANGING, so the scroll bars are not laid out again.
    SetWindowPos(Handle(), 0, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER
                     | SWP_NOSENDCHANGING);
}

int SkinForm::CaptionSlotX(int slot) const
{
    // Slots count from the right edge: slot 1 is close, and each next slot is one button plus a
    // gap further left. For width 400, right offset 5, close width 20 and gap 2, the step is 22
    // and slots 1, 2 and 3 are at x 373, 351 and 329.
    const int step = formSkin->getCloseButtonWidth() + formSkin->titleBarButtonGap;
    const int x1 = Width() - formSkin->titleBarButtonOffsetRight - step;
    return x1 - (slot - 1) * step;
}

void SkinForm::PlaceCaptionButtons()
{
    // Without a skin or title bar, or when frameless, the caption buttons keep their last
    // positions.
    if (!formSkin || !hasTitleBar || IsFrameless())
        return;
    const int y = formSkin->titleBarButtonOffsetTop;
    // The icon sits at a fixed x of 10.
    if (iconButton)
        iconButton->setPosition(GPoint(10, formSkin->iconOffsetY));
    if (closeButton)
        closeButton->setPosition(GPoint(CaptionSlotX(1), y));
    if (maximizeButton)
        maximizeButton->setPosition(GPoint(CaptionSlotX(2), y));
    if (minimizeButton)
        minimizeButton->setPosition(GPoint(CaptionSlotX(3), y));
}

void SkinForm::PlaceChildButtons()
{
    if (!formSkin || !hasMenuBar || !childMinimizeButton)
        return;
    const GButtonPhases* set = formSkin->maxChildMinimize;
    // The buttons are centred in the menu bar by the height of the minimise phase. With menu bar
    // 18, button 14, top border 4 and title bar 20, y is 2 + 24 = 26.
    const int h = set && set->phase[0] ? set->phase[0]->getSize().height : 0;
    const int y = (formSkin->menuBarHeight - h) / 2 + formSkin->borderTop + formSkin->titleBarHeight;
    // The three buttons sit at fixed offsets from the right edge, 17 pixels apart.
    childCloseButton->setPosition(GPoint(Width() - 27, y));
    childRestoreButton->setPosition(GPoint(Width() - 44, y));
    childMinimizeButton->setPosition(GPoint(Width() - 61, y));
}

void SkinForm::UpdateMaximizeButton()
{
    // While minimised, the phases stay as they were, so the button still matches the state the
    // window returns to.
    if (!maximizeButton || !formSkin || windowState == swsMinimized)
        return;
    maximizeButton->setPhases(windowState == swsMaximized ? formSkin->restore : formSkin->maximize);
}

void SkinForm::UpdateChildButtons()
{
    if (!childRestoreButton)
        return;
    // Only restore and close follow the two flags. When their visibility already matches, the menu
    // bar is not repainted.
    const bool show = childButtonsAllowed && childMaximized;
    if (childRestoreButton->visible == show)
        return;
    childRestoreButton->setVisible(show);
    childCloseButton->setVisible(show);
    PaintMenuBar();
}

void SkinForm::SetChildMaximized(bool on)
{
    childMaximized = on;
    UpdateChildButtons();
}

void SkinForm::SetChildButtonsAllowed(bool on)
{
    childButtonsAllowed = on;
    UpdateChildButtons();
}

NcGcButton* SkinForm::GetChildButton(int index) const
{
    const NcGcButton* const all[3] = {childMinimizeButton, childRestoreButton, childCloseButton};
    // An index outside 0..2 gives null. The order is minimise, restore, close.
    return index >= 0 && index < 3 ? const_cast<NcGcButton*>(all[index]) : nullptr;
}

NcGcButton* SkinForm::GetArrowButton(int index) const
{
    const NcGcButton* const all[4] = {arrowLeftButton, arrowRightButton, arrowUpButton, arrowDownButton};
    return index >= 0 && index < 4 ? const_cast<NcGcButton*>(all[index]) : nullptr;
}

void SkinForm::OnSize()
{
    if (!formSkin)
        return;
    // A size the window system gave may have shown or hidden a scroll bar: the frame follows.
    const TRect nc = NcInsets();
    // When the insets the form needs differ from those stored, the frame is refreshed so that
    // WM_NCCALCSIZE uses the new ones.
    if (skinApplied && (nc.Left != insetLeft || nc.Top != insetTop || nc.Right != insetRight || nc.Bottom != insetBottom))
        RefreshFrame();
    PlaceCaptionButtons();
    PlaceChildButtons();
    if (!IsFrameless()) {
        UpdateMaximizeButton();
        // The caption strip spans the title bar between the two top corners. The corners are
        // measured in their active look for both looks.
        const int tl = bitmapWidth(phaseOf(formSkin->topLeft, true));
        const int tr = bitmapWidth(phaseOf(formSkin->topRight, true));
        // Sized when next drawn: a hidden window placed and then maximised makes its strips once.
        captionBitmapSize = GSize(std::max(0, Width() - tl - tr), formSkin->titleBarHeight);
        menuBarBitmapSize =
            GSize(std::max(0, Width() - formSkin->borderLeft - formSkin->borderRight), formSkin->menuBarHeight);
        stripsResized = true;
    }
    // The window owns its region; setting another (or none) lets the previous one go.
    if (IsFrameless()) {
        if (windowRegion)
            SetWindowRgn(Handle(), nullptr, true);
        windowRegion = nullptr;
    } else {
        // The region rounds the corners with a 5 x 5 ellipse. The extra pixel on right and bottom
        // keeps the last column and row inside it.
        windowRegion = CreateRoundRectRgn(0, 0, Width() + 1, Height() + 1, 5, 5);
        SetWindowRgn(Handle(), windowRegion, true);
    }
}

// ---- Hit test ---------------------------------------------------------------------------------

void SkinForm::HitTest(TMessage& m)
{
    // During a drag or button press the form handles itself, every point reports nowhere, so the
    // window system starts no sizing or moving of its own.
    if (dragMode != ndNone) {
        m.Result = HTNOWHERE;
        return;
    }
    // Points here are in window coordinates, where 0,0 is the window's top-left corner including
    // the frame.
    const GPoint p = ScreenToWindow(GPoint(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
    const int x = p.x, y = p.y;
    const bool framed = !IsFrameless();
    const int bl = framed ? formSkin->borderLeft : 0, bt = framed ? formSkin->borderTop : 0;
    const int br = framed ? formSkin->borderRight : 0, bb = framed ? formSkin->borderBottom : 0;
    const int s = formSkin->scrollBarSize;
    const SkinScrollBar& H = *horzScrollBar;
    const SkinScrollBar& V = *vertScrollBar;

    // Columns divide x into left border, the horizontal bar before its thumb, the thumb, after the
    // thumb, interior, vertical bar and right border. The bar parts only become scroll zones on
    // the bar's row.
    enum Col { cLeft, cH1, cH2, cH3, cInterior, cVBar, cRight } col;
    if (framed && x < bl)
        col = cLeft;
    else if (H.shown && x < H.layout.boxStart)
        col = cH1;
    else if (H.shown && x < H.layout.boxEnd)
        col = cH2;
    else if (!H.shown || x >= H.layout.barEnd) {
        const int sv = V.shown ? s : 0;
        col = x < Width() - br - sv ? cInterior : (x < Width() - br ? cVBar : cRight);
        // A frameless window has no right border, so its last column counts as the vertical bar.
        if (!framed && col == cRight)
            col = cVBar;
    } else
        col = cH3;

    enum Row { rTop, rTitle, rMenu, rV1, rV2, rV3, rInterior, rHBar, rBottom } row;
    if (framed && y < bt)
        row = rTop;
    else if (framed && hasTitleBar && y < bt + formSkin->titleBarHeight)
        row = rTitle;
    else if (framed && hasMenuBar && y < insetTop)
        row = rMenu;
    else if (V.shown && y < V.layout.boxStart)
        row = rV1;
    else if (V.shown && y < V.layout.boxEnd)
        row = rV2;
    else if (!V.shown || y >= V.layout.barEnd) {
        const int sh = H.shown ? s : 0;
        row = y < Height() - bb - sh ? rInterior : (y < Height() - bb ? rHBar : rBottom);
        if (!framed && row == rBottom)
            row = rHBar;
    } else
        row = rV3;

    NcZone zone = nzClient;
    int ht = HTCLIENT;
    // Columns under the horizontal bar stay client unless the point is on the bar's row. Rows
    // beside the vertical bar likewise act only in its column.
    const bool horzPart = col == cH1 || col == cH2 || col == cH3 || col == cInterior;
    const bool vertPart = row == rV1 || row == rV2 || row == rV3;
    if (col == cLeft) {
        zone = row == rTop ? nzTopLeft : row == rBottom ? nzBottomLeft : nzLeft;
        ht = row == rTop ? HTTOPLEFT : row == rBottom ? HTBOTTOMLEFT : HTLEFT;
    } else if (col == cRight) {
        zone = row == rTop ? nzTopRight : row == rBottom ? nzBottomRight : nzRight;
        ht = row == rTop ? HTTOPRIGHT : row == rBottom ? HTBOTTOMRIGHT : HTRIGHT;
    } else if (row == rTop) {
        zone = nzTop;
        ht = HTTOP;
    } else if (row == rBottom) {
        zone = nzBottom;
        ht = HTBOTTOM;
    } else if (row == rTitle) {
        zone = nzTitleBar;
        ht = HTCAPTION;
    } else if (row == rMenu) {
        zone = nzMenuBar;
        ht = HTMENU;
    } else if (horzPart) {
        if (row == rHBar) {
            ht = HTHSCROLL;
            zone = col == cH1 ? nzHorzBefore : col == cH2 ? nzHorzBox : col == cH3 ? nzHorzAfter : hitZone;
        }
    } else {   // the vertical bar's column
        if (vertPart) {
            zone = row == rV1 ? nzVertBefore : row == rV2 ? nzVertBox : nzVertAfter;
            ht = HTVSCROLL;
        } else if (row == rHBar) {
            // The square between the two bars resizes from the bottom-right corner when framed.
            // Frameless, it answers nowhere.
            zone = framed ? nzBottomRight : nzBetweenBars;
            ht = framed ? HTBOTTOMRIGHT : HTNOWHERE;
        }
    }
    // Edge and corner zones report a plain border when the form is not resizable or is maximised,
    // so no sizing cursor appears. The zone is still stored, so NcPress checks again before
    // resizing.
    if (zone >= nzTopLeft && zone <= nzBottomLeft && (!resizable || windowState == swsMaximized))
        ht = HTBORDER;
    // hitZone is kept for the mouse handlers that follow, which read the zone of the last hit test
    // rather than testing again.
    hitZone = zone;
    m.Result = ht;
}

GPoint SkinForm::ScreenToWindow(GPoint p)
{
    // The client origin on screen, moved back by the insets, gives the window's origin.
    const TPoint origin = TForm::ClientToScreen(TPoint(0, 0));
    return GPoint(p.x - origin.X + insetLeft, p.y - origin.Y + insetTop);
}

GPoint SkinForm::ClientToScreen(GPoint p)
{
    // These conversions use the toolkit's client area, which WM_NCCALCSIZE has shrunk by the
    // insets.
    const TPoint s = TForm::ClientToScreen(TPoint(p.x, p.y));
    return GPoint(s.X, s.Y);
}

GPoint SkinForm::ScreenToClient(GPoint p)
{
    const TPoint c = TForm::ScreenToClient(TPoint(p.x, p.y));
    return GPoint(c.X, c.Y);
}

// ---- Painting ---------------------------------------------------------------------------------

void SkinForm::FillStrip(TCanvas* canvas, const GBitmap* bitmap, TRect start, bool byRows)
{
    if (!bitmap || !canvas)
        return;
    const GSize size = bitmap->getSize();
    // An empty bitmap draws nothing.
    if (size.width <= 0 || size.height <= 0)
        return;
    // A strip one pixel thick is the bitmap's first column (rows) or first row (columns) drawn
    // stretched along it: one nearest-neighbour stretch paints what a fill per pixel line would,
    // in one draw instead of one per line.
    if (byRows && start.Bottom - start.Top == 1) {
        StretchDIBits(canvas->Handle(), start.Left, start.Top, start.Right - start.Left, size.height, 0, 0, 1,
                      size.height, bitmap->getBits(), &bitmap->getHeader(), DIB_RGB_COLORS, SRCCOPY);
        return;
    }
    if (!byRows && start.Right - start.Left == 1) {
        StretchDIBits(canvas->Handle(), start.Left, start.Top, size.width, start.Bottom - start.Top, 0, 0, size.width,
                      1, bitmap->getBits(), &bitmap->getHeader(), DIB_RGB_COLORS, SRCCOPY);
        return;
    }
    // For thicker strips, each bitmap row (or column) is a solid fill of that line's first pixel,
    // with the start rectangle moved down (or right) one pixel per line. Consecutive fills overlap
    // by the strip's thickness minus one.
    const std::uint32_t* bits = bitmap->getBits();
    canvas->Brush->Style = bsSolid;
    if (byRows) {
        for (int j = 0; j < size.height; ++j) {
            // bits is stored row by row, so row j starts at j times the width, and its first pixel
            // gives that row's colour.
            canvas->Brush->Color = skinPixelColor(bits[std::size_t(j) * size.width]);
            canvas->FillRect(TRect(start.Left, start.Top + j, start.Right, start.Bottom + j));
        }
    } else {
        for (int i = 0; i < size.width; ++i) {
            canvas->Brush->Color = skinPixelColor(bits[i]);
            canvas->FillRect(TRect(start.Left + i, start.Top, start.Right + i, start.Bottom));
        }
    }
}

void SkinForm::PaintFrame(TCanvas* canvas)
{
    // The active or inactive look is chosen once for every edge and corner.
    const bool look = ActiveLook();
    const GFormSkin& k = *formSkin;
    const int w = Width(), h = Height();
    const GBitmap* tl = phaseOf(k.topLeft, look);
    const GBitmap* tr = phaseOf(k.topRight, look);
    // Each edge is a one-pixel strip, so FillStrip stretches it. The side edges run from below the
    // top corners to the bottom border, and the top and bottom run between the side borders.
    FillStrip(canvas, phaseOf(k.left, look), TRect(0, bitmapHeight(tl), 1, h - k.borderBottom), false);
    FillStrip(canvas, phaseOf(k.top, look), TRect(k.borderLeft, 0, w - k.borderRight, 1), true);
    FillStrip(canvas, phaseOf(k.right, look),
              TRect(w - k.borderRight, bitmapHeight(tr), w - k.borderRight + 1, h - k.borderBottom), false);
    FillStrip(canvas, phaseOf(k.bottom, look),
              TRect(k.borderLeft, h - k.borderBottom, w - k.borderRight, h - k.borderBottom + 1), true);
    auto corner = [canvas](const GBitmap* b, int x, int y) {
        if (b)
            canvas->Draw(x, y, const_cast<GBitmap*>(b));
    };
    // Corners are drawn after the edges, so they cover the ends of the edge strips.
    corner(tl, 0, 0);
    corner(tr, w - bitmapWidth(tr), 0);
    const GBitmap* bl = phaseOf(k.bottomLeft, look);
    const GBitmap* brc = phaseOf(k.bottomRight, look);
    corner(bl, 0, h - bitmapHeight(bl));
    corner(brc, w - bitmapWidth(brc), h - bitmapHeight(brc));
}

void SkinForm::SizeStrips()
{
    // The strip bitmaps are resized only after OnSize flags a new size, once per change rather
    // than on every paint.
    if (!stripsResized)
        return;
    stripsResized = false;
    captionBitmap->SetSize(captionBitmapSize.width, captionBitmapSize.height);
    menuBarBitmap->SetSize(menuBarBitmapSize.width, menuBarBitmapSize.height);
}

void SkinForm::PaintTitleBar()
{
    // The title bar is drawn into captionBitmap and then copied to the window at the right of the
    // top-left corner. Caption buttons are drawn with a shift, so their window positions land at
    // the right place in the strip.
    if (!formSkin || !hasTitleBar || IsFrameless() || destroying)
        return;
    SizeStrips();
    const bool look = ActiveLook();
    const GFormSkin& k = *formSkin;
    TCanvas* c = captionBitmap->Canvas();
    const int bw = captionBitmap->Width(), bh = captionBitmap->Height();
    // A window too narrow for the strip has nothing to draw.
    if (bw <= 0 || bh <= 0)
        return;
    const int tlw = bitmapWidth(phaseOf(k.topLeft, true));
    const int trw = bitmapWidth(phaseOf(k.topRight, true));
    const int closeW = k.getCloseButtonWidth();
    // The gradient is a one-row strip, so FillStrip stretches its first column across the full
    // width.
    FillStrip(c, phaseOf(k.gradientTitleBar, look), TRect(0, 0, bw, 1), true);
    int t = 0;
    if (k.logoShow) {
        const GBitmap* logo = phaseOf(k.logo, true);
        if (logo) {
            if (k.logoCenter) {
                // A centred logo is centred within the width between the two corners.
                c->Draw((bw - tlw - trw - bitmapWidth(logo)) / 2, k.logoOffsetY, const_cast<GBitmap*>(logo));
            } else {
                // A left logo is placed after the icon when there is one, and t moves to the
                // logo's end so the caption starts after it.
                const int x = showIconButton ? 20 + closeW : 0;
                c->Draw(x, k.logoOffsetY, const_cast<GBitmap*>(logo));
                t = x + bitmapWidth(logo);
            }
        }
    }
    if (k.rightLogoShow) {
        if (const GBitmap* logo = phaseOf(k.rightLogo, true))
            c->Draw(CaptionSlotX(3) - tlw - bitmapWidth(logo) - 10, k.rightLogoOffsetY, const_cast<GBitmap*>(logo));
    }
    if (k.captionShow) {
        // The caption is clipped between t and the left of the caption buttons. For strip width
        // 360, close width 20, gap 2 and all three buttons, r is 360 - 10 - 66 = 284.
        int r = bw;
        if (showCloseButton) {
            t += 6;
            if (showIconButton)
                t += closeW + 10;
            const int step = closeW + k.titleBarButtonGap;
            r = bw - 10 - step * (int(showCloseButton) + int(showMaximizeButton) + int(showMinimizeButton));
        } else {
            t += 3;
        }
        captionTextStart = t;
        c->Font->Color = TColor(k.captionFontColor);
        c->Font->Name = k.captionFontFamily.c_str();
        c->Font->Style = fsBold;
        c->Font->Size = -k.captionFontHeight;
        SetBkMode(c->Handle(), 1 /* TRANSPARENT */);
        SetTextColor(c->Handle(), COLORREF(k.captionFontColor));
        // max(t, r) keeps the clip rectangle from turning inside out when the buttons leave no
        // room, so no text is drawn.
        const TRect clip(t, k.captionOffsetY, std::max(t, r), bh);
        ExtTextOut(c->Handle(), t, k.captionOffsetY, 4 /* ETO_CLIPPED */, &clip, caption.c_str(),
                   unsigned(caption.length()), nullptr);
    }
    // The shift turns window coordinates into strip coordinates by removing the top-left corner's
    // width and the top border.
    const GPoint shift(-tlw, -k.borderTop);
    for (NcGcButton* b : {iconButton, minimizeButton, maximizeButton, closeButton})
        if (b)
            b->Draw(c, look, shift);
    // The finished strip is copied straight to the window at its place in the frame.
    GetWindowDC(Handle())->Draw(tlw, k.borderTop, captionBitmap.get());
}

void SkinForm::PaintMenuBar()
{
    if (!formSkin || !hasMenuBar || IsFrameless() || destroying)
        return;
    SizeStrips();
    const GFormSkin& k = *formSkin;
    TCanvas* c = menuBarBitmap->Canvas();
    const int bw = menuBarBitmap->Width();
    if (bw <= 0 || menuBarBitmap->Height() <= 0)
        return;
    // The menu bar is built the same way: gradient, text buttons and the maximised-child buttons,
    // then copied below the title bar.
    FillStrip(c, k.menuBarGradient, TRect(0, 0, bw, 1), true);
    const GPoint shift(-k.borderLeft, -(k.borderTop + k.titleBarHeight));
    for (NcButton* b : menuBarButtons)
        b->Draw(c, ActiveLook(), shift);
    // Hidden child buttons draw nothing, because NcGcButton::Draw returns for a button that is not
    // visible.
    for (NcGcButton* b : {childMinimizeButton, childRestoreButton, childCloseButton})
        if (b)
            b->Draw(c, ActiveLook(), shift);
    GetWindowDC(Handle())->Draw(k.borderLeft, k.borderTop + k.titleBarHeight, menuBarBitmap.get());
}

void SkinForm::PaintSizeGrip(TCanvas* canvas)
{
    // The grip exists only when both bars show. It sits where the two bars end.
    if (!horzScrollBar->shown || !vertScrollBar->shown)
        return;
    const int x = horzScrollBar->layout.barEnd, y = vertScrollBar->layout.barEnd;
    // A framed window draws the skin's gripper, and a frameless one draws a plain grey square the
    // size of a scroll bar.
    if (!IsFrameless()) {
        if (const GBitmap* grip = phaseOf(formSkin->resizeGripper, ActiveLook()))
            canvas->Draw(x, y, const_cast<GBitmap*>(grip));
    } else {
        const int s = formSkin->scrollBarSize;
        canvas->Brush->Style = bsSolid;
        canvas->Brush->Color = 0xE4E4E4;
        canvas->FillRect(TRect(x, y, x + s, y + s));
    }
}

void SkinForm::PaintNonClient()
{
    if (!formSkin)
        return;
    // The order is title bar and menu bar strips first, then the frame edges and corners, then the
    // scroll bars and grip. All but the strips go through this window DC, which is released at the
    // end.
    TCanvas* dc = GetWindowDC(Handle());
    if (!IsFrameless()) {
        PaintTitleBar();
        PaintMenuBar();
        PaintFrame(dc);
    }
    PaintScrollBarOn(dc, horzScrollBar.get());
    PaintScrollBarOn(dc, vertScrollBar.get());
    PaintSizeGrip(dc);
    ReleaseDC(Handle(), dc);
}

void SkinForm::InvalidateRect(const GRect& r)
{
    // The rectangle is invalidated without erasing, matching WM_ERASEBKGND, which skips erasing
    // unless eraseBackground is set.
    const TRect t(r.left, r.top, r.right, r.bottom);
    ::InvalidateRect(Handle(), &t, false);
}

void SkinForm::SetFocusToWindow()
{
    TForm::SetFocus();
}

void SkinForm::BringToTop()
{
    SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool SkinForm::InsertGcComponent(GcComponent* component)
{
    // Adding a component always succeeds. The component only learns this form as its parent
    // window.
    component->setParentWindow(this);
    return true;
}

void SkinForm::Paint()
{
    // PaintClient receives a GCanvas over the toolkit canvas's handle.
    GCanvas canvas(Canvas->Handle());
    PaintClient(&canvas);
}

// ---- The skinned window procedure ------------------------------------------------------------

void SkinForm::Pass(TMessage& m)
{
    // Without a saved procedure, a passed message is dropped.
    if (savedWindowProc)
        savedWindowProc(m);
}

void SkinForm::MouseLeftCheck()
{
    // MouseLeft runs once per stay inside the form, after MouseEntered set the flag in
    // ClientMouseMove.
    if (mouseInside) {
        mouseInside = false;
        MouseLeft();
    }
}

void SkinForm::SkinWndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_MOVE:
        // A WindowMoved hook that answers true keeps the move from the saved procedure.
        if (!WindowMoved(m))
            Pass(m);
        return;
    case WM_SIZE:
        // The form's state follows the window system's first, so OnSize and IsFrameless see the
        // new state.
        FollowSystemState(m.WParam);
        if (skinApplied && m.WParam != SIZE_MINIMIZED) {
            // A size the window system chose beyond the form's limits (one that ignores the
            // limits it was told) is brought back within them; that resize does the rest.
            const GSizeConstraints limits = GetSizeLimits();
            // A size outside the limits is put back through ReapplyBounds, which clamps it. The
            // return skips OnSize here, since the resize that follows sends its own WM_SIZE.
            if (limits.clampWidth(Width()) != Width() || limits.clampHeight(Height()) != Height()) {
                ReapplyBounds();
                return;
            }
        }
        OnSize();
        // Until a skin is applied, WM_SIZE is not passed on.
        if (skinApplied)
            Pass(m);
        return;
    case WM_SHOWWINDOW:
        // A screen-centred form opens in the middle of the work area the first time it shows,
        // on the screen of the form the user works in.
        if (m.WParam && screenCentred && !shownOnce && !placedByCode && !Parent()) {
            HWND near = GetActiveWindow();
            if (!near && guiContext().mainWindow)
                near = guiContext().mainWindow->Handle();
            // The reference window is the active window, or the main window if none is active. The
            // form's own handle is never passed as the reference.
            const TRect work = GetWorkAreaOf(near == Handle() ? 0 : near);
            // inFirstShow keeps this SetPosition from marking the form as placed by code.
            inFirstShow = true;
            SetPosition(GPoint(work.Left + (work.Width() - Width()) / 2, work.Top + (work.Height() - Height()) / 2));
            inFirstShow = false;
        }
        if (m.WParam)
            shownOnce = true;
        Pass(m);
        return;
    case WM_KILLFOCUS:
        MouseLeftCheck();
        Pass(m);
        return;
    case WM_SETTEXT:
        // The caption is kept by the form and the title bar repainted by the skin. The message
        // still goes on with a result of 1.
        caption = GString(m.LParam ? reinterpret_cast<const char*>(m.LParam) : "");
        PaintTitleBar();
        m.Result = 1;
        Pass(m);
        return;
    case WM_ERASEBKGND:
        // Unless eraseBackground is set, the background is never erased and the message reports it
        // done, so Paint covers the client alone.
        if (eraseBackground)
            Pass(m);
        else
            m.Result = 1;
        return;
    case WM_ACTIVATEAPP:
        // Reactivating the application leaves the minimised state in the flag only. Bounds are not
        // restored, and the message is not passed on.
        if (m.WParam && windowState == swsMinimized)
            windowState = swsNormal;
        return;
    case WM_MOUSEACTIVATE:
        // The result is forced to MA_ACTIVATE again after the saved procedure, whatever that
        // procedure set.
        SetActive(true);
        m.Result = MA_ACTIVATE;
        Pass(m);
        m.Result = MA_ACTIVATE;
        return;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(m.LParam);
        // When the size is about to change, the scroll bars are laid out for the new size before
        // it applies, keeping their current positions.
        if (pos && !(pos->flags & SWP_NOSIZE))
            UpdateScrollBars(GSize(pos->cx, pos->cy), GPoint(horzScrollBar->position, vertScrollBar->position));
        Pass(m);
        return;
    }
    case WM_GETMINMAXINFO: {
        // The window system's own sizing (the user's, a maximise) keeps within the form's limits.
        Pass(m);
        if (auto* info = reinterpret_cast<MINMAXINFO*>(m.LParam)) {
            const GSizeConstraints limits = GetSizeLimits();
            // The minimum is raised to the form's minimum, and the maximum lowered to the form's
            // maximum but never below the minimum. For example, with system min 120 and limit min
            // 200 the min is 200, and with limit max 150 the max stays 200.
            info->ptMinTrackSize = TPoint(std::max(info->ptMinTrackSize.X, limits.minWidth),
                                          std::max(info->ptMinTrackSize.Y, limits.minHeight));
            info->ptMaxTrackSize = TPoint(std::max(info->ptMinTrackSize.X, std::min(info->ptMaxTrackSize.X, limits.maxWidth)),
                                          std::max(info->ptMinTrackSize.Y, std::min(info->ptMaxTrackSize.Y, limits.maxHeight)));
        }
        m.Result = 0;
        return;
    }
    case WM_NCCALCSIZE: {
        auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(m.LParam);
        if (params) {
            TRect& r = params->rgrc[0];
            // The client area is the window rectangle less the insets. The message is not passed
            // on, so no system frame is ever computed.
            r = TRect(r.Left + insetLeft, r.Top + insetTop, r.Right - insetRight, r.Bottom - insetBottom);
        }
        m.Result = 0;
        return;
    }
    case WM_NCHITTEST:
        HitTest(m);
        return;
    case WM_NCPAINT:
        PaintNonClient();
        m.Result = 0;
        return;
    case WM_NCACTIVATE:
        // Activation raises the window, and either way the frame is redrawn in its new look. The
        // message is answered here, so the system never draws its own frame.
        if (m.WParam) {
            active = true;
            BringToTop();
        } else {
            active = false;
        }
        RedrawFrame(Handle());
        m.Result = 1;
        return;
    case WM_NCMOUSEMOVE:
        NcMouseMove(m);
        m.Result = 0;
        return;
    case WM_NCLBUTTONDOWN:
        NcPress(m);
        return;
    case WM_NCLBUTTONUP:
        // A non-client release is ignored, because NcPress captured the mouse and the release
        // arrives as WM_LBUTTONUP.
        m.Result = 0;
        return;
    case WM_NCLBUTTONDBLCLK:
        NcDblClick(m);
        return;
    case WM_NCMOUSELEAVE:
        NcMouseLeave();
        m.Result = 0;
        return;
    case WM_KEYUP:
        // A key hook that answers true consumes the key, and the saved procedure never sees it.
        if (KeyUpHook(unsigned(m.WParam), currentShiftState())) {
            m.Result = 0;
            return;
        }
        Pass(m);
        return;
    case WM_KEYDOWN:
        if (KeyDownHook(unsigned(m.WParam), IsFirstPress(m.LParam), currentShiftState())) {
            m.Result = 1;
            return;
        }
        Pass(m);
        return;
    case WM_SYSCOMMAND:
        // SetWindowState sends SC_MINIMIZE again. In that nested call the state already matches,
        // so only Pass runs there.
        if (m.WParam == SC_MINIMIZE) {
            SetWindowState(swsMinimized);
            m.Result = 0;
            Pass(m);
        } else if (m.WParam == SC_MAXIMIZE) {
            // Maximise and restore are done by SetWindowState and are not passed on.
            SetWindowState(swsMaximized);
            m.Result = 0;
        } else if (m.WParam == SC_RESTORE) {
            SetWindowState(swsNormal);
            m.Result = 0;
        } else {
            Pass(m);
        }
        return;
    case WM_MOUSEMOVE:
        if (!ClientMouseMove(m))
            Pass(m);
        return;
    case WM_LBUTTONUP:
        if (!LeftButtonUp(m))
            Pass(m);
        return;
    case CM_MOUSELEAVE:
        // While this form holds the capture, the toolkit's mouse-leave does not count as leaving.
        if (GetCapture() != Handle())
            MouseLeftCheck();
        Pass(m);
        return;
    case WM_CAPTURECHANGED:
        // Taken away, not given up: whatever the press was doing ends here, since its release
        // goes elsewhere.
        if (mouseCaptured && HWND(m.LParam) != Handle()) {
            mouseCaptured = false;
            ncCaptureTaken = false;
            EndPress();
            CaptureLost();
            // CaptureLost may destroy the form, and then the message is not passed on.
            if (destroying)
                return;
        }
        Pass(m);
        return;
    default:
        Pass(m);
        return;
    }
}

// ---- Activation -------------------------------------------------------------------------------

void SkinForm::SetActive(bool on)
{
    // Activating an already active form, or deactivating an inactive one, does nothing. Activation
    // raises, focuses, redraws the frame and calls FormActivated, in that order.
    if (on) {
        if (active)
            return;
        active = true;
        BringToTop();
        SetFocusToWindow();
        RedrawFrame(Handle());
        FormActivated();
    } else {
        if (!active)
            return;
        active = false;
        RedrawFrame(Handle());
        FormDeactivated();
    }
}

// ---- Non-client mouse -------------------------------------------------------------------------

GPoint SkinForm::LastWindowPoint(LPARAM screenPoint)
{
    return ScreenToWindow(GPoint(GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)));
}

void SkinForm::UpdateHover(GPoint p)
{
    // Every button is checked again. One under the point turns mouse-over only from normal, and
    // only when no other button is held. All the others go back to normal, including a held button
    // the pointer has left.
    hoveredButton = nullptr;
    for (NcButton* b : ncButtons) {
        if (b->contains(p)) {
            hoveredButton = b;
            if (b->state == 0 && (!pressedButton || pressedButton == b))
                SetButtonState(b, 2);
        } else {
            SetButtonState(b, 0);
        }
    }
}

void SkinForm::SetButtonState(NcButton* button, int state)
{
    if (!button || button->state == state)
        return;
    button->state = state;
    // Hidden NcGcButtons are skipped, while text buttons always draw. Either kind is drawn at zero
    // offset into the window DC, because button positions are window coordinates.
    if (button->visible || dynamic_cast<NcTextButton*>(button))
        button->Draw(GetWindowDC(Handle()), ActiveLook(), GPoint(0, 0));
}

void SkinForm::SetHotScrollBar(SkinScrollBar* bar)
{
    // Only the bars whose hot state changed are repainted.
    if (bar == hotScrollBar)
        return;
    SkinScrollBar* previous = hotScrollBar;
    hotScrollBar = bar;
    if (previous)
        PaintScrollBar(previous);
    if (bar)
        PaintScrollBar(bar);
}

void SkinForm::NcMouseMove(TMessage& m)
{
    MouseLeftCheck();
    UpdateHover(LastWindowPoint(m.LParam));
    // A scroll bar's thumb is hot while the last hit test found the pointer on it.
    SetHotScrollBar(hitZone == nzHorzBox ? horzScrollBar.get() : hitZone == nzVertBox ? vertScrollBar.get() : nullptr);
    // TrackMouseEvent reports a leave only once, so NcMouseLeave clears the flag and the next move
    // asks again.
    if (!ncLeaveTracking) {
        TRACKMOUSEEVENT t;
        t.dwFlags = TME_LEAVE | TME_NONCLIENT;
        t.hwndTrack = Handle();
        TrackMouseEvent(&t);
        ncLeaveTracking = true;
    }
}

void SkinForm::NcMouseLeave()
{
    ncLeaveTracking = false;
    // During a press or drag, leaving the frame keeps hover and zone, because the capture carries
    // the press on.
    if (dragMode != ndNone || pressedButton)
        return;
    hitZone = nzNone;
    if (hoveredButton)
        SetButtonState(hoveredButton, 0);
    hoveredButton = nullptr;
    SetHotScrollBar(nullptr);
}

bool SkinForm::TryStartSystemDrag(NcZone zone)
{
    // A top-level window is moved and sized by the window system where it can; the changes
    // come back as position messages.
    if (Parent())
        return false;
    if (zone == nzTitleBar)
        return StartSystemMove();
    // The table is indexed by zone: zones 1 to 8 are top-left, left, top, top-right, right,
    // bottom-right, bottom and bottom-left, as the numbers in NcPress and ResizeDrag also use
    // them.
    static const unsigned edges[9] = {0, WMSZ_TOPLEFT, WMSZ_LEFT, WMSZ_TOP, WMSZ_TOPRIGHT,
                                      WMSZ_RIGHT, WMSZ_BOTTOMRIGHT, WMSZ_BOTTOM, WMSZ_BOTTOMLEFT};
    return zone >= nzTopLeft && zone <= nzBottomLeft && StartSystemResize(edges[zone]);
}

void SkinForm::NcPress(TMessage& m)
{
    // Focus comes first, so keys go to this form during the press.
    SetFocusToWindow();
    const GPoint p = LastWindowPoint(m.LParam);
    // A press on a button shows it pressed. An arrow steps once at once, then repeats after 300 ms
    // and every 50 ms after that, through RepeatTick.
    if (hoveredButton) {
        pressedButton = hoveredButton;
        dragMode = ndButton;
        SetButtonState(pressedButton, 1);
        if (IsArrow(pressedButton)) {
            ArrowStep(pressedButton);
            repeatTimer->setInterval(300);
            (void)repeatTimer->start();
        }
    } else {
        const int zone = hitZone;
        if (zone >= nzTopLeft && zone <= nzBottomLeft) {
            // A border press on a maximised or fixed-size form sizes nothing, but still takes the
            // capture below.
            if (resizable && windowState != swsMaximized) {
                if (TryStartSystemDrag(NcZone(zone))) {
                    m.Result = 0;
                    return;
                }
                dragMode = ndResizing;
                ClipCursorToParent();
                // dragGrabX and dragGrabY hold the pointer's distance from the edge being dragged.
                // On the right edge of a 400-wide window with border 4, a press at x 398 gives 400
                // - 4 - 398 = -2.
                dragGrabX = (zone == 1 || zone == 2 || zone == 8) ? p.x
                            : (zone == 4 || zone == 5 || zone == 6) ? Width() - formSkin->borderRight - p.x
                                                                   : 0;
                dragGrabY = (zone == 1 || zone == 3 || zone == 4) ? p.y
                            : (zone == 6 || zone == 7 || zone == 8) ? Height() - formSkin->borderBottom - p.y
                                                                   : 0;
            }
        } else if (zone == nzHorzBefore) {
            // A press beside the thumb scrolls one page, the client's width or height, and
            // dragMode records which page.
            ScrollBy(-GetSkinClientWidth(), 0);
            dragMode = ndPageLeft;
        } else if (zone == nzHorzAfter) {
            ScrollBy(GetSkinClientWidth(), 0);
            dragMode = ndPageRight;
        } else if (zone == nzVertBefore) {
            ScrollBy(0, -GetSkinClientHeight());
            dragMode = ndPageUp;
        } else if (zone == nzVertAfter) {
            ScrollBy(0, GetSkinClientHeight());
            dragMode = ndPageDown;
        } else if (zone == nzHorzBox || zone == nzVertBox) {
            const bool horz = zone == nzHorzBox;
            SkinScrollBar* bar = horz ? horzScrollBar.get() : vertScrollBar.get();
            // The pointer's offset into the thumb is kept, so the thumb stays under the same point
            // while dragged.
            thumbGrabOffset = (horz ? p.x : p.y) - bar->layout.dragBoxStart;
            dragMode = horz ? ndHorzBox : ndVertBox;
            PaintScrollBar(bar);
        } else if (zone == nzTitleBar && movable) {
            // A maximised window is not moved by the window system. Its own move starts, but
            // ClientMouseMove ignores it while maximised.
            if (windowState != swsMaximized && TryStartSystemDrag(nzTitleBar)) {
                m.Result = 0;
                return;
            }
            // A move keeps screen coordinates, because MoveDrag compares screen points.
            dragGrabX = GET_X_LPARAM(m.LParam);
            dragGrabY = GET_Y_LPARAM(m.LParam);
            dragMode = ndMoving;
            ClipCursorToParent();
        }
    }
    // Every press takes the capture, even one on no zone, so its release comes to LeftButtonUp.
    // ncCaptureTaken marks the capture as this press's.
    BeginMouseCapture(true);
    ncCaptureTaken = true;
    m.Result = 0;
}

void SkinForm::NcDblClick(TMessage& m)
{
    // A double click on the title bar maximises or restores when allowed. Otherwise the
    // CaptionDblClicked hook may take it, and otherwise it counts as another press.
    if (dblClickMaximizes && hitZone == nzTitleBar) {
        ToggleMaximize();
        return;
    }
    if (hitZone == nzTitleBar && CaptionDblClicked(m))
        return;
    NcPress(m);
}

void SkinForm::ClipCursorToParent()
{
    // Only a picture frame inside a parent clips the cursor, keeping it within the parent's
    // rectangle on screen.
    if (kind != skPictureFrame || !Parent())
        return;
    TWinControl* parent = Parent();
    const TPoint origin = parent->ClientToScreen(TPoint(0, 0));
    const TRect r(origin.X, origin.Y, origin.X + parent->Width(), origin.Y + parent->Height());
    ClipCursor(&r);
    cursorClipped = true;
}

void SkinForm::ReleaseClippedCursor()
{
    ClipCursor(nullptr);
    cursorClipped = false;
}

bool SkinForm::BeginMouseCapture(bool withoutTracking)
{
    // Captures do not nest: a second begin returns false and keeps the first one's tracking mode.
    if (mouseCaptured)
        return false;
    SetCapture(Handle());
    mouseCaptured = true;
    captureWithoutTracking = withoutTracking;
    insideClientWhileCaptured = true;
    return true;
}

bool SkinForm::EndMouseCapture()
{
    if (!mouseCaptured)
        return false;
    mouseCaptured = false;
    // The capture is released only while this window still holds it.
    if (GetCapture() == Handle())
        ReleaseCapture();
    return true;
}

// ---- Client mouse -----------------------------------------------------------------------------

bool SkinForm::ClientMouseMove(TMessage& m)
{
    const GPoint client(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
    const GPoint p = ClientToWindow(client);
    // A tracking capture reports CaptureEntered and CaptureLeft as the pointer crosses the client
    // rectangle. A press capture, taken without tracking, skips this.
    if (mouseCaptured && !captureWithoutTracking) {
        const GRect r = GetSkinClientRect();
        const bool inside = client.x >= r.left && client.x < r.right && client.y >= r.top && client.y < r.bottom;
        if (inside && !insideClientWhileCaptured) {
            insideClientWhileCaptured = true;
            CaptureEntered(0);
        } else if (!inside && insideClientWhileCaptured) {
            insideClientWhileCaptured = false;
            CaptureLeft(0);
        }
    } else if (!mouseCaptured && !mouseInside) {
        mouseInside = true;
        MouseEntered();
    }
    // A release this form never heard (taken by the window system, or given to a window of
    // another program) leaves a press without the left button: it ends, and a plain move never
    // moves, sizes or scrolls anything.
    if ((pressedButton || dragMode != ndNone) && !(m.WParam & MK_LBUTTON)) {
        if (ncCaptureTaken) {
            ncCaptureTaken = false;
            EndMouseCapture();
        }
        EndPress();
        UpdateHover(p);
        return false;
    }
    if (pressedButton) {
        UpdateHover(p);
        // Off the held button, it looks normal but stays held. Back on it, it looks pressed again,
        // and an arrow steps at once and resumes repeating at 50 ms.
        if (hoveredButton != pressedButton) {
            SetButtonState(pressedButton, 0);
        } else if (pressedButton->state != 1) {
            SetButtonState(pressedButton, 1);
            if (IsArrow(pressedButton)) {
                ArrowStep(pressedButton);
                repeatTimer->setInterval(50);
                (void)repeatTimer->start();
            }
        }
        return true;
    }
    switch (dragMode) {
    case ndHorzBox:
    case ndVertBox:
        DragScrollBox(p);
        return true;
    case ndMoving:
    case ndResizing:
        // A maximised form ignores move and resize drags, and the message goes on.
        if (windowState == swsMaximized)
            return false;
        if (dragMode == ndMoving)
            MoveDrag(p);
        else
            ResizeDrag(p);
        m.Result = 0;
        return true;
    default:
        return false;
    }
}

void SkinForm::MoveDrag(GPoint p)
{
    // The form moves by how far the pointer moved on screen since the last move, then remembers
    // the new point. With grab 100,50 and pointer now 110,48, it moves by 10,-2 and the grab
    // becomes 110,48.
    const TPoint screen = TForm::ClientToScreen(TPoint(p.x - insetLeft, p.y - insetTop));
    SetPosition(GPoint(Left() + screen.X - dragGrabX, Top() + screen.Y - dragGrabY));
    dragGrabX = screen.X;
    dragGrabY = screen.Y;
}

void SkinForm::ResizeDrag(GPoint p)
{
    // A right edge gives width = p.x + border + grab, so 398 + 4 - 2 keeps 400 until the pointer
    // moves. A left edge clamps the new width and moves left by the change, so the right edge
    // stays still.
    const GSizeConstraints limits = GetSizeLimits();
    int left = Left(), top = Top(), width = Width(), height = Height();
    const int zone = hitZone;
    if (zone == 4 || zone == 5 || zone == 6)
        width = limits.clampWidth(p.x + formSkin->borderRight + dragGrabX);
    if (zone == 1 || zone == 2 || zone == 8) {
        // Pressed at x 2 on the left edge with the pointer now at -8, the width grows from 400 to
        // 410 and left moves 10 to the left.
        const int w = limits.clampWidth(Width() + dragGrabX - p.x);
        left += Width() - w;
        width = w;
    }
    if (zone == 1 || zone == 3 || zone == 4) {
        const int h = limits.clampHeight(Height() - (p.y - dragGrabY));
        top += Height() - h;
        height = h;
    }
    if (zone == 6 || zone == 7 || zone == 8)
        height = limits.clampHeight(p.y + formSkin->borderBottom + dragGrabY);
    // SetBounds leads to SetBoundsEx, which clamps again and lays out the scroll bars for the new
    // size.
    SetBounds(left, top, width, height);
}

// A non-client press ends without its release: the held button goes back to normal (no click),
// arrow repetition stops, a move, resize or scroll-box drag stops where it is.
void SkinForm::EndPress()
{
    (void)repeatTimer->setRunning(false);
    if (NcButton* held = pressedButton) {
        // pressedButton is cleared before the redraw, so no hover update treats the button as
        // still held.
        pressedButton = nullptr;
        SetButtonState(held, 0);
    }
    dragMode = ndNone;
    if (SkinScrollBar* hot = hotScrollBar) {
        hotScrollBar = nullptr;
        PaintScrollBar(hot);
    }
    if (cursorClipped)
        ReleaseClippedCursor();
}

bool SkinForm::LeftButtonUp(TMessage& m)
{
    // The capture NcPress took ends on any left release, whatever the press was.
    if (ncCaptureTaken) {
        ncCaptureTaken = false;
        EndMouseCapture();
    }
    if (pressedButton) {
        dragMode = ndNone;
        NcButton* released = pressedButton;
        (void)repeatTimer->setRunning(false);
        // Caption buttons do not check hover again after their click. Other buttons check it at
        // the current cursor position, so their look matches where the pointer is now.
        const bool caption = released == iconButton || released == minimizeButton || released == maximizeButton
                             || released == closeButton;
        // The click fires only when the release is over the same button. onClick may close and
        // destroy the form, so the method returns at once in that case.
        if (released == hoveredButton && released->onClick) {
            released->onClick(released);
            if (destroying)
                return true;
        }
        if (!caption) {
            TPoint cursor;
            GetCursorPos(&cursor);
            UpdateHover(ScreenToWindow(GPoint(cursor.X, cursor.Y)));
        }
        pressedButton = nullptr;
        m.Result = 0;
        return true;
    }
    // A drag or page press ends where it is: the thumb is no longer hot, and the capture and any
    // cursor clip are released.
    if (dragMode != ndNone) {
        SkinScrollBar* hot = hotScrollBar;
        dragMode = ndNone;
        hotScrollBar = nullptr;
        if (hot)
            PaintScrollBar(hot);
        EndMouseCapture();
        if (cursorClipped)
            ReleaseClippedCursor();
        m.Result = 0;
        return true;
    }
    // A release with no press of the form's own goes on to the saved procedure.
    return false;
}

void SkinForm::RepeatTick(GTimer*)
{
    (void)repeatTimer->setRunning(false);
    if (pressedButton && IsArrow(hoveredButton)) {
        ArrowStep(hoveredButton);
        repeatTimer->setInterval(50);
        (void)repeatTimer->start();
    }
}

// ---- Window states ----------------------------------------------------------------------------

void SkinForm::SetWindowState(SkinWindowState state)
{
    if (state == windowState)
        return;
    // Only a normal form maximises, and its bounds are saved for restore.
    if (state == swsMaximized) {
        if (windowState != swsNormal)
            return;
        savedBounds = GetBoundsRect();
        windowState = swsMaximized;
        // A top-level form is maximised by the window system. A child form or a picture frame in a
        // panel sizes itself.
        if (UsesSystemStates()) {
            // The window system sizes it to its screen's work area (the whole screen in full
            // screen); the size returns as WM_SIZE.
            TForm::SetWindowState(wsMaximized);
            if (fullScreen)
                TForm::SetFullScreen(true);
            return;
        }
        GSize size;
        // A picture frame fills its panel, and any other form fills its screen's work area, placed
        // at 0,0.
        if (kind == skPictureFrame && framePanel) {
            size = framePanel->getSize();
        } else {
            const TRect work = GetWorkAreaOf(Handle());
            size = GSize(work.Width(), work.Height());
        }
        SetBoundsRect(GRect(GPoint(0, 0), size));
        if (kind == skPictureFrame && framePanel)
            framePanel->frameMaximized(this);
    } else if (state == swsMinimized) {
        // Restoring a window that was never maximised returns it to where it was minimised.
        if (windowState == swsNormal)
            savedBounds = GetBoundsRect();
        windowState = swsMinimized;
        // The minimise goes through SC_MINIMIZE. It comes back to SkinWndProc, where the state
        // already matches, so the message just passes on.
        Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else {
        // Only a maximised or minimised form restores, and it returns to savedBounds.
        if (windowState != swsMaximized && windowState != swsMinimized)
            return;
        windowState = swsNormal;
        // Brought back from the window system's state first.
        if (UsesSystemStates()) {
            if (TForm::FullScreen())
                TForm::SetFullScreen(false);
            if (TForm::WindowState() != wsNormal)
                TForm::SetWindowState(wsNormal);
        }
        SetBoundsRect(savedBounds);
        if (kind == skPictureFrame) {
            if (maximizeButton)
                maximizeButton->setVisible(true);
            if (framePanel)
                framePanel->frameRestored(this);
        }
    }
}

bool SkinForm::UsesSystemStates() const
{
    // The window system's states are used for top-level forms only, and not for a picture frame
    // held by a panel.
    return !Parent() && !(kind == skPictureFrame && framePanel);
}

void SkinForm::FollowSystemState(WPARAM sizeKind)
{
    // A top-level window may change its state by the window system's own means (its keys, the
    // task bar): the form's state follows, so that its buttons and restore stay right. The
    // form's own changes set its state before the window system answers, and match here.
    if (!skinApplied || !UsesSystemStates())
        return;
    // Bounds are saved only when minimised from normal, so restoring from maximised-then-minimised
    // still returns to the earlier normal bounds.
    if (sizeKind == SIZE_MINIMIZED) {
        if (windowState == swsNormal)
            savedBounds = GetBoundsRect();
        windowState = swsMinimized;
    } else if (sizeKind == SIZE_MAXIMIZED) {
        // A maximised size is followed only when the toolkit also reports the window maximised.
        if (TForm::WindowState() != wsMaximized)
            return;
        if (windowState == swsNormal) {
            // The window is already maximised here, so the bounds to restore come from the
            // toolkit's normal bounds rather than the current ones.
            const TRect normal = NormalBounds();
            savedBounds = GRect(normal.Left, normal.Top, normal.Right, normal.Bottom);
        }
        windowState = swsMaximized;
    } else if (sizeKind == SIZE_RESTORED && windowState != swsNormal && TForm::WindowState() == wsNormal
               && !TForm::FullScreen()) {
        windowState = swsNormal;
    }
}

void SkinForm::ToggleMaximize()
{
    // Only normal and maximised toggle. A minimised form returns without touching its buttons.
    if (windowState == swsNormal)
        SetWindowState(swsMaximized);
    else if (windowState == swsMaximized)
        SetWindowState(swsNormal);
    else
        return;
    // A picture frame's maximise button goes back to its normal look after the click.
    if (kind == skPictureFrame && maximizeButton)
        SetButtonState(maximizeButton, 0);
    UpdateMaximizeButton();
}

void SkinForm::SetFullScreen(bool on)
{
    if (on == fullScreen)
        return;
    // When maximised, full screen applies at once: the frame becomes frameless or framed again and
    // is laid out anew. Otherwise the flag is stored and Maximize is called.
    fullScreen = on;
    if (windowState == swsMaximized) {
        if (UsesSystemStates())
            TForm::SetFullScreen(on);
        ComputeNcInsets();
        RefreshFrame();
        OnSize();
    } else {
        Maximize();
    }
}

// ---- Bounds -----------------------------------------------------------------------------------

void SkinForm::SetBounds(int left, int top, int width, int height)
{
    // Until both scroll bars exist, bounds go straight to the toolkit.
    if (!horzScrollBar || !vertScrollBar) {
        TForm::SetBounds(left, top, width, height);
        return;
    }
    SetBoundsRect(GRect(left, top, left + width, top + height));
}

void SkinForm::SetBoundsRect(const GRect& r)
{
    // Every bounds setter ends in SetBoundsEx and keeps the current scroll ranges and positions
    // unless new ones are given.
    SetBoundsEx(GPoint(r.left, r.top), r.right - r.left, r.bottom - r.top,
                GPoint(horzScrollBar->range, vertScrollBar->range),
                GPoint(horzScrollBar->position, vertScrollBar->position));
}

void SkinForm::SetFormSize(GSize size)
{
    SetBoundsEx(GetPosition(), size.width, size.height, GPoint(horzScrollBar->range, vertScrollBar->range),
                GPoint(horzScrollBar->position, vertScrollBar->position));
}

void SkinForm::SetSizeAndScroll(GSize size, GPoint ranges, GPoint positions)
{
    SetBoundsEx(GetPosition(), size.width, size.height, ranges, positions);
}

void SkinForm::SetScrollState(GPoint ranges, GPoint positions)
{
    SetBoundsEx(GetPosition(), Width(), Height(), ranges, positions);
}

void SkinForm::SetScrollPosition(SkinScrollBar* bar, int position)
{
    GPoint positions(horzScrollBar->position, vertScrollBar->position);
    if (bar == horzScrollBar.get())
        positions.x = position;
    else
        positions.y = position;
    SetBoundsEx(GetPosition(), Width(), Height(), GPoint(horzScrollBar->range, vertScrollBar->range), positions);
}

void SkinForm::ReapplyBounds()
{
    SetBoundsEx(GetPosition(), Width(), Height(), GPoint(horzScrollBar->range, vertScrollBar->range),
                GPoint(horzScrollBar->position, vertScrollBar->position));
}

void SkinForm::SetPosition(GPoint p)
{
    // A form placed by its code keeps that place when it first shows.
    if (!shownOnce && !inFirstShow)
        placedByCode = true;
    SetBounds(p.x, p.y, Width(), Height());
}

void SkinForm::SetScreenCentred(bool centred)
{
    screenCentred = centred;
}

void SkinForm::SetBoundsEx(GPoint position, int width, int height, GPoint ranges, GPoint positions)
{
    // Ranges are stored before the layout. The size is clamped, and UpdateScrollBars answers
    // whether the insets changed.
    horzScrollBar->range = ranges.x;
    vertScrollBar->range = ranges.y;
    const GSizeConstraints limits = GetSizeLimits();
    width = limits.clampWidth(width);
    height = limits.clampHeight(height);
    const bool frameChanged = formSkin ? UpdateScrollBars(GSize(width, height), positions) : false;
    // A new size or position goes to the toolkit, with a frame refresh if the insets changed. With
    // neither, only a refresh, or just the bars repainted for new positions.
    if (width != Width() || height != Height()) {
        TForm::SetBounds(position.x, position.y, width, height);
        if (frameChanged)
            RefreshFrame();
    } else if (position.x != Left() || position.y != Top()) {
        TForm::SetBounds(position.x, position.y, width, height);
        if (frameChanged)
            RefreshFrame();
    } else if (frameChanged) {
        RefreshFrame();
    } else if (formSkin) {
        PaintScrollBar(horzScrollBar.get());
        PaintScrollBar(vertScrollBar.get());
    }
}

// ---- Drag and drop ----------------------------------------------------------------------------

int SkinForm::StartDrag(int& effect)
{
    // Drag and drop tracks the mouse itself, so the form's capture ends first.
    EndMouseCapture();
    ncCaptureTaken = false;
    return dropSource.doDragDrop(effect);
}

// ---- Closing ----------------------------------------------------------------------------------

bool SkinForm::CloseForm()
{
    // A refusal from CanCloseForm leaves the form open. Otherwise FormClosing runs first, then the
    // panel is told, then the form closes.
    if (!CanCloseForm())
        return false;
    FormClosing();
    if (kind == skPictureFrame && framePanel)
        framePanel->frameClosing(this);
    Close();
    return true;
}
