// TPicFrame: pointer, wheel and key input for the tool modes, auto-scroll, brush repeat,
// activation and closing, the two pop-up menus and drops.
#include "canvas/frame/PicFrame.h"

#include "canvas/Shell.h"
#include "canvas/brush/Brush.h"
#include "canvas/session/SessionSrv.h"
#include "canvas/tools/ToolModeSrv.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GTimer.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/NonClient.h"
#include "platform/win32/WinTimer.h"
#include "ui/skin/EditDlg.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

// The band along the client area's edges in which a drag scrolls the picture.
constexpr int autoScrollBand = 30;
// Half the side of the square a press must leave before a drag counts.
constexpr int dragThreshold = 4;

// Moves each edge n pixels inward: with n = 30, a client rect from (0,0) to (400,300) gives the
// inner rect (30,30) to (370,270).
GRect shrunk(const GRect& r, int n)
{
    return GRect(r.left + n, r.top + n, r.right - n, r.bottom - n);
}

// Menu captions mark the access key with "&": a name shows its own "&" doubled.
std::string menuCaption(const GString& text)
{
    std::string out;
    // Each character is copied, and an ampersand is copied once more, so a layer named "A&B" gets
    // the caption "A&&B".
    for (char c : std::string(text.c_str())) {
        out += c;
        if (c == '&')
            out += '&';
    }
    return out;
}

std::string text(int id)
{
    // Loads the resource string with this id and converts it to a std::string for a menu caption.
    return LoadRStrG(id).c_str();
}

bool controlEnabled(PM::ControlID id)
{
    // With no session stack of the SessionSrv kind every control counts as enabled; otherwise the
    // stack decides for each id.
    auto* stack = dynamic_cast<PM::SessionSrv*>(PM::sessionStack());
    return !stack || stack->isControlEnabled(id);
}

} // namespace

// ---- Tools ------------------------------------------------------------------------------------

ToolMode* TPicFrame::CurrentToolMode(bool includeTemporary) const
{
    ToolModeSrv* srv = toolModeSrv();
    // Null when there is no tool mode service; includeTemporary lets the caller choose whether a
    // temporary mode, such as the space-bar hand, counts as the current tool.
    return srv ? srv->current(includeTemporary) : nullptr;
}

bool TPicFrame::isLeftDown() const
{
    // Reads the live button state rather than a message's shift, so key handlers can ask it too.
    return (currentShiftState() & ssLeft) != 0;
}

GPoint TPicFrame::cursorInWindow()
{
    TPoint cursor;
    GetCursorPos(&cursor);
    // For handlers whose message carries no point: the screen cursor is converted to this window's
    // client coordinates.
    return ScreenToClient(GPoint(cursor.X, cursor.Y));
}

void TPicFrame::RefreshToolAtCursor(bool repaint)
{
    if (ToolMode* tool = CurrentToolMode(true)) {
        const GPoint p = cursorInWindow();
        // Sends the tool a move at the unchanged cursor, so it sees the pointer again after a mode
        // switch, a scroll or a brush repeat.
        tool->mouseMove(this, p, viewToPicture(p), uint8_t(currentShiftState()));
    }
    if (repaint)
        UpdateView();
}

void TPicFrame::SetTemporaryToolMode(ToolModeID id)
{
    ToolModeSrv* srv = toolModeSrv();
    ToolMode* tool = CurrentToolMode(true);
    // Nothing happens without a service, or when the tool in force (temporary included) already
    // has this id, so a repeating key does not set the same mode again and again.
    if (!srv || (tool && tool->id() == id))
        return;
    srv->setTemporaryMode(id);
    RefreshToolAtCursor(true);
}

void TPicFrame::ClearTemporaryToolMode()
{
    if (ToolModeSrv* srv = toolModeSrv())
        srv->clearTemporaryMode();
    // The refresh runs even without a service, so the tool that remains gets a move at the cursor.
    RefreshToolAtCursor(true);
}

// ---- Pointer ----------------------------------------------------------------------------------

void TPicFrame::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    PictureFrameSkinForm::MouseDown(button, shift, x, y);
    // Focus follows the click so that the key hooks reach this frame.
    SetFocusToWindow();
    // A second button while one is held, and the second press of a double click, change nothing.
    if ((button == mbRight && (shift & ssLeft)) || (button == mbLeft && (shift & ssRight)) || (shift & ssDouble))
        return;
    const GPoint p(x, y);
    // Every press restarts MouseMove's drag threshold test from this point.
    dragStarted_ = false;
    if (ToolMode* tool = CurrentToolMode(true)) {
        // MouseUp ends the capture under the same capturesMouse test, so capture begun here is
        // released there.
        if (tool->capturesMouse())
            BeginMouseCapture();
        // Only while this holds 0 or more do MouseUp and CaptureLost pass a release to the tool;
        // both reset it to -1.
        toolPressButton_ = int(button);
        tool->mouseDown(this, p, viewToPicture(p), uint8_t(shift), int(button));
    }
    // Stored even with no tool, so the threshold square is always centred on the latest press.
    pressPoint_ = p;
    UpdateView();
}

void TPicFrame::MouseMove(TShiftState shift, int x, int y)
{
    PictureFrameSkinForm::MouseMove(shift, x, y);
    // BrushRepeatTick waits a full interval after the later of this time and the last repeat.
    lastPointerTime_ = GetTickCount64();
    ToolMode* tool = CurrentToolMode(true);
    if (!tool)
        return;
    const GPoint p(x, y);
    const bool left = (shift & ssLeft) != 0;
    if (tool->autoScroll(left)) {
        const GRect client = GetSkinClientRect();
        // A point inside the client rect but within 30 pixels of an edge records where to scroll
        // toward and starts the timer; a point in the inner area, or off the client rect, stops
        // it.
        if (client.contains(p) && !shrunk(client, autoScrollBand).contains(p)) {
            autoScrollPoint_ = p;
            if (!autoScrollTimer_->isRunning())
                (void)autoScrollTimer_->start();
        } else {
            (void)autoScrollTimer_->setRunning(false);
        }
    }
    // Until the drag starts, moves close to the press only repaint. With a press at (100,100), a
    // move to (103,98) stops here, while a move to (105,100) sets dragStarted_ and reaches the
    // tool.
    if (left && tool->usesDragThreshold() && !dragStarted_) {
        const GRect square(pressPoint_.x - dragThreshold, pressPoint_.y - dragThreshold,
                           pressPoint_.x + dragThreshold, pressPoint_.y + dragThreshold);
        if (square.contains(p)) {
            UpdateView();
            return;
        }
        dragStarted_ = true;
    }
    tool->mouseMove(this, p, viewToPicture(p), uint8_t(shift));
    UpdateView();
}

void TPicFrame::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    PictureFrameSkinForm::MouseUp(button, shift, x, y);
    (void)autoScrollTimer_->setRunning(false);
    // The release that ends a double click reaches no tool.
    if (button == mbLeft && doubleClicked_) {
        // DblClick set this after the tool had the double click, so the left release that follows
        // is swallowed once.
        doubleClicked_ = false;
        return;
    }
    // While another button is still held, the release is ignored, so the tool gets a single
    // release when the last button comes up.
    if (shift & (ssLeft | ssRight))
        return;
    // A release whose press the tool never had (its capture was taken, or the press began in
    // another window) ends nothing.
    const bool pressed = std::exchange(toolPressButton_, -1) >= 0;
    const GPoint p(x, y);
    ToolMode* tool = CurrentToolMode(true);
    if (tool && pressed)
        tool->mouseUp(this, p, viewToPicture(p), uint8_t(shift), int(button));
    UpdateView();
    // With no tool the capture is released anyway, so a tool that vanished during the drag cannot
    // leave the mouse captured.
    if (!tool || tool->capturesMouse())
        EndMouseCapture();
    dragStarted_ = false;
}

void TPicFrame::CaptureLost()
{
    // The release will go elsewhere (a dialog opened, the program lost the activation): the
    // tool's press ends where the pointer was last seen, as a release there would end it.
    (void)autoScrollTimer_->setRunning(false);
    // The same exchange as in MouseUp, so a press ends at most once whichever path comes first.
    const int button = std::exchange(toolPressButton_, -1);
    dragStarted_ = false;
    ToolMode* tool = CurrentToolMode(true);
    if (button < 0 || !tool)
        return;
    const GPoint p = cursorInWindow();
    // No button state is known here, so the shift byte is 0.
    tool->mouseUp(this, p, viewToPicture(p), 0, button);
    UpdateView();
}

void TPicFrame::DblClick()
{
    PictureFrameSkinForm::DblClick();
    const GPoint p = cursorInWindow();
    if (ToolMode* tool = CurrentToolMode(true))
        tool->dblClick(this, p, viewToPicture(p));
    UpdateView();
    // Set after the tool's dblClick, so that MouseUp drops the trailing left release.
    doubleClicked_ = true;
}

bool TPicFrame::MouseWheel(TShiftState, int wheelDelta, TPoint mousePos)
{
    // 1 / 1.3 as the design computes it, in extended precision.
    const double factor = wheelDelta > 0 ? 1.3 : double(1.0L / 1.3L);
    const GPoint p = ScreenToClient(GPoint(mousePos.X, mousePos.Y));
    // The pointer's client point is passed as the zoom's anchor. Returning true marks the wheel
    // message as handled.
    SetZoomAtViewPoint(zoom_ * factor, p, Shell::adaptWindowSize());
    return true;
}

// ---- Keys -------------------------------------------------------------------------------------

GString TPicFrame::CursorPositionText()
{
    const GPoint p = cursorInWindow();
    // Outside the client area the text is empty; inside, it is the picture point as "x,y", for
    // example "120,45".
    if (!GetSkinClientRect().contains(p))
        return GString();
    const GPoint q = viewToPicture(p);
    return GString((std::to_string(q.x) + "," + std::to_string(q.y)).c_str());
}

bool TPicFrame::KeyDownHook(unsigned key, bool firstPress, TShiftState shift)
{
    // The numeric pad's plus and minus zoom through the main window's menu; the status bar shows
    // where the pointer is, and the key goes on.
    if (key == VK_ADD || key == VK_SUBTRACT) {
        const GString where = CursorPositionText();
        // Empty text, with the pointer off the view, leaves the status bar as it was.
        if (!where.isEmpty())
            Shell::showStatus(where);
    }
    ToolMode* tool = CurrentToolMode(true);
    if (!tool)
        return false;
    // Space is consumed whenever the tool allows the hand. It switches to the hand only when the
    // left button is up and no temporary mode is set, so key repeats and space during a drag
    // change nothing.
    if (key == VK_SPACE && tool->allowsSpaceHand()) {
        ToolModeSrv* srv = toolModeSrv();
        if (!isLeftDown() && srv && !srv->temporaryMode())
            SetTemporaryToolMode(tmHand);
        return true;
    }
    // The tool's answer tells the caller whether the key was consumed; the view repaints either
    // way.
    const bool handled = tool->keyDown(this, ToolKey{int(key), firstPress, uint8_t(shift)});
    UpdateView();
    return handled;
}

bool TPicFrame::KeyUpHook(unsigned key, TShiftState shift)
{
    ToolMode* tool = CurrentToolMode(true);
    if (!tool)
        return false;
    // Releasing space clears whichever temporary mode is set, whenever the tool in force allows
    // the hand.
    if (key == VK_SPACE && tool->allowsSpaceHand()) {
        ClearTemporaryToolMode();
        return true;
    }
    const bool handled = tool->keyUp(this, ToolKey{int(key), false, uint8_t(shift)});
    UpdateView();
    return handled;
}

void TPicFrame::KeyPress(char16_t& key)
{
    // A character beyond the basic plane arrives as two UTF-16 units, one message each; the tool
    // gets it whole. A unit out of pair goes on as it is, for the tool to refuse.
    char32_t character = key;
    // UTF-16 high surrogates lie in D800 to DBFF and low ones in DC00 to DFFF.
    const bool high = key >= 0xD800 && key <= 0xDBFF, low = key >= 0xDC00 && key <= 0xDFFF;
    if (low && highSurrogate_)
        character = 0x10000 + ((char32_t(highSurrogate_) - 0xD800) << 10) + (char32_t(key) - 0xDC00);
    const char16_t pendingHigh = highSurrogate_;
    // A high unit is held until the next message; any other unit clears what was held.
    highSurrogate_ = high ? key : 0;
    ToolMode* tool = CurrentToolMode(true);
    // A held high unit that is not followed by a low one goes to the tool alone, before the
    // current unit.
    if (tool && pendingHigh && !low)
        tool->keyPress(this, pendingHigh);
    // A high unit is never sent when it arrives; it waits for its partner.
    if (tool && !high)
        tool->keyPress(this, character);
    // The base handler gets the unit as it arrived, not the combined character.
    PictureFrameSkinForm::KeyPress(key);
}

// ---- Timers -------------------------------------------------------------------------------------

bool TPicFrame::IsAutoScrolling() const
{
    return autoScrollTimer_->isRunning();
}

void TPicFrame::AutoScrollTick()
{
    const GRect inner = shrunk(GetSkinClientRect(), autoScrollBand);
    const GPoint p = autoScrollPoint_;
    // How far the pointer stands outside the inner rect on each axis. With client x from 0 to 400
    // and inner x from 30 to 370, x = 10 gives dx = -20, x = 385 gives 15, and x = 200 gives 0.
    const int dx = p.x < inner.left ? p.x - inner.left : (p.x >= inner.right ? p.x - inner.right : 0);
    const int dy = p.y < inner.top ? p.y - inner.top : (p.y >= inner.bottom ? p.y - inner.bottom : 0);
    auto inBand = [](int d) { return std::abs(d) >= 1 && std::abs(d) <= autoScrollBand; };
    // A tick with no axis 1 to 30 pixels outside the inner area scrolls nothing, but the timer
    // keeps running.
    if (!inBand(dx) && !inBand(dy))
        return;
    // The picture moves by as many pixels per tick as the pointer stands outside the inner area.
    ScrollTo(GPoint(scrollX() + dx, scrollY() + dy));
    Update();
    InvalidateAll();
    FlushToScreen();
    // The tool gets a move at the pointer's new picture position after the scroll.
    RefreshToolAtCursor(true);
}

void TPicFrame::SetBrushRepeat(bool on)
{
    // Starting the timer zeroes the last repeat time, so the first repeat waits only on the last
    // pointer movement; turning it on while it already runs keeps the pacing.
    if (on && !brushRepeatTimer_->isRunning())
        lastRepeatTime_ = 0;
    (void)brushRepeatTimer_->setRunning(on);
}

bool TPicFrame::IsBrushRepeating() const
{
    return brushRepeatTimer_->isRunning();
}

void TPicFrame::BrushRepeatTick()
{
    // Repeats only while a button is held and a picture is open.
    if (!(currentShiftState() & (ssLeft | ssRight)) || !picture_)
        return;
    // The base mode's brush is used; a temporary mode is passed over.
    ToolMode* tool = CurrentToolMode(false);
    PM::Brush* brush = tool ? tool->brush() : nullptr;
    if (!brush)
        return;
    const int64_t r = brush->spray();
    if (r == 0)
        return;
    // The interval is 10000 / spray² ticks of GetTickCount64, that is milliseconds: spray 10 gives
    // 100, and spray 200 gives 0, so that brush repeats on every tick.
    const uint64_t interval = uint64_t(10000 / (r * r));
    const uint64_t now = GetTickCount64();
    if (now - std::max(lastPointerTime_, lastRepeatTime_) < interval)
        return;
    lastRepeatTime_ = now;
    // The stroke is reset, and then the tool gets the same move at the cursor that a pointer move
    // would give.
    brush->resetStroke();
    RefreshToolAtCursor(true);
}

// ---- Activation and closing ----------------------------------------------------------------------

void TPicFrame::FormActivated()
{
    // A frame with no picture neither tells the shell nor starts the outline timer.
    if (!picture_)
        return;
    Shell::pictureFrameActivated(this);
    if (!outlineTimer_->isRunning())
        (void)outlineTimer_->start();
}

void TPicFrame::FormDeactivated()
{
    (void)outlineTimer_->setRunning(false);
    Shell::pictureFrameDeactivated(this);
}

void TPicFrame::MouseEntered()
{
    if (ToolMode* tool = CurrentToolMode(true))
        tool->mouseEnterWindow(this);
    UpdateView();
}

void TPicFrame::MouseLeft()
{
    if (ToolMode* tool = CurrentToolMode(true))
        tool->mouseLeaveWindow(this);
    UpdateView();
}

void TPicFrame::CaptureEntered(TShiftState)
{
    if (ToolMode* tool = CurrentToolMode(true))
        tool->mouseEnterPicture(this);
    UpdateView();
}

void TPicFrame::CaptureLeft(TShiftState)
{
    (void)autoScrollTimer_->setRunning(false);
    if (ToolMode* tool = CurrentToolMode(true))
        tool->mouseLeavePicture(this);
    UpdateView();
}

bool TPicFrame::CanCloseForm()
{
    // A false answer from the shell keeps the window open.
    return Shell::queryClosePictureFrame(this);
}

void TPicFrame::FormClosing()
{
    (void)RevokeDropTarget();
}

// ---- Drops ------------------------------------------------------------------------------------

bool TPicFrame::RegisterDropTarget()
{
    // The flag keeps the two handlers from being added twice when registration runs again.
    if (!dropHandlersAdded_) {
        AddDropHandler(&layerDropHandler_);
        AddDropHandler(&dibDropHandler_);
        dropHandlersAdded_ = true;
    }
    return SkinForm::RegisterDropTarget();
}

void TPicFrame::DropHandler::drop(const void* data, std::size_t size, const GPoint& screenPoint)
{
    // The drop point goes from screen to client to picture coordinates; format_ tells the shell
    // which kind of block it has.
    const GPoint p = frame_->viewToPicture(frame_->ScreenToClient(screenPoint));
    // The readers of the dropped block check its width and height against the bytes there are.
    Shell::dropOnPictureFrame(frame_, uint8_t(format_), data, size, p);
}

// ---- Menus --------------------------------------------------------------------------------------

void TPicFrame::buildMenus()
{
    objectPopup_ = std::make_unique<TPopupMenu>();
    TMenuItem* root = objectPopup_->Items();
    // Creates an item; text id 0 makes a separator. Items with a control id of 0 or more go into
    // controlItems_, so UpdateObjectPopup can enable them from the session's control states.
    auto add = [this](TMenuItem* parent, int textId, int control, std::function<void()> action) {
        auto* item = new TMenuItem;
        item->Caption = textId ? text(textId) : "-";
        if (action)
            item->OnClick = [action](TMenuItem*) { action(); };
        parent->Add(item);
        if (control >= 0)
            controlItems_.push_back({item, PM::ControlID(control)});
        return item;
    };
    // Wraps a frame command as a click action sent through the shell.
    auto command = [](FrameCommand c) { return [c] { Shell::frameCommand(c); }; };
    // Stays the first fixed entry: ShowObjectPopup deletes every item above it before adding the
    // objects under the pointer.
    objectFromMaskItem_ = add(root, 49822, 74, [this] {
        if (picture_ && picture_->createObjectFromSelection())
            Shell::frameCommand(FrameCommand::SelectMoverTool);
    });
    add(root, 0, -1, nullptr);
    add(root, 49257, 61, command(FrameCommand::Cut));
    add(root, 49654, 62, command(FrameCommand::Copy));
    TMenuItem* paste = add(root, 49436, 63, nullptr);
    add(paste, 49219, -1, command(FrameCommand::PasteAsObject));
    add(paste, 49602, -1, command(FrameCommand::PasteInNewImage));
    add(paste, 49221, -1, command(FrameCommand::PasteAsObjectInNewPicture));
    add(root, 0, -1, nullptr);
    // Kept so that UpdateObjectPopup can enable it only while there is a current layer.
    renameItem_ = add(root, 50106, -1, [this] { renameCurrentLayer(); });
    // To front, to back, one up, one down: the order commands' ways 0 to 3.
    TMenuItem* arrange = add(root, 49227, 78, nullptr);
    // The lambdas capture how by value, so the four items pass 0, 1, 2 and 3 to changeLayerOrder.
    int how = 0;
    for (int id : {49777, 49773, 49451, 49452}) {
        add(arrange, id, -1, [this, how] {
            if (picture_)
                (void)picture_->changeLayerOrder(picture_->currentLayerIndex(), how);
        });
        ++how;
    }
    add(root, 49700, 77, command(FrameCommand::DeleteObject));
    add(root, 49432, 79, command(FrameCommand::MergeObject));
    add(root, 49209, 80, command(FrameCommand::MergeAllObjects));

    // None of the zoom items has a control id, so none is ever disabled.
    zoomPopup_ = std::make_unique<TPopupMenu>();
    TMenuItem* zoom = zoomPopup_->Items();
    add(zoom, 49529, -1, command(FrameCommand::ViewAll));
    add(zoom, 50277, -1, command(FrameCommand::ActualPixels));
    add(zoom, 49443, -1, command(FrameCommand::ZoomIn));
    add(zoom, 49266, -1, command(FrameCommand::ZoomOut));
}

void TPicFrame::UpdateObjectPopup()
{
    for (const ControlItem& c : controlItems_)
        c.item->Enabled = controlEnabled(c.control);
    if (renameItem_)
        renameItem_->Enabled = picture_ && picture_->currentLayer();
}

void TPicFrame::ShowObjectPopup(GPoint p, bool isScreenPoint)
{
    // A screen point is used for the popup, and a client point for finding the objects.
    const GPoint screen = isScreenPoint ? p : ClientToScreen(p);
    const GPoint window = isScreenPoint ? ScreenToClient(p) : p;
    TMenuItem* root = objectPopup_->Items();
    // The object entries of the last time go first.
    while (root->Count() > 0 && root->Items(0) != objectFromMaskItem_)
        root->Delete(0);
    if (picture_) {
        // Each object under the point becomes an item at the top, in the order returned, captioned
        // with its name and tagged with its layer index.
        const PM::LayerVector objects = picture_->objectsAt(viewToPicture(window));
        int at = 0;
        for (PM::Layer* object : objects) {
            auto* item = new TMenuItem;
            const int index = picture_->layerIndexOf(object);
            item->Caption = menuCaption(object->name());
            item->Tag = index;
            // The index is captured, and picture_ is checked again at click time.
            item->OnClick = [this, index](TMenuItem*) {
                if (picture_)
                    (void)picture_->setCurrentLayer(index);
            };
            root->Insert(at++, item);
        }
        // The separator is added only when at least one object item was.
        if (at > 0) {
            auto* line = new TMenuItem;
            line->Caption = "-";
            root->Insert(at, line);
        }
    }
    // Enabled states are set after the rebuild, right before the menu shows.
    UpdateObjectPopup();
    objectPopup_->Popup(screen.x, screen.y);
}

void TPicFrame::ShowZoomPopup(GPoint windowPoint)
{
    const GPoint screen = ClientToScreen(windowPoint);
    zoomPopup_->Popup(screen.x, screen.y);
}

void TPicFrame::renameCurrentLayer()
{
    PM::Layer* layer = picture_ ? picture_->currentLayer() : nullptr;
    if (!layer)
        return;
    {
        // The dialog's scope ends before the object manager is refreshed, so the refresh runs
        // after the dialog has closed.
        TEditDlg dialog(this, LoadRStrG(50299), LoadRStrG(49781) + ":");
        dialog.SetText(layer->name());
        if (dialog.ShowModal() == mrOk)
            layer->setName(dialog.GetText());
    }
    Shell::refreshObjectManager();
}
