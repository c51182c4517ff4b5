// Windowed controls over Qt widgets: Qt's events become window messages for WindowProc.
#include "platform/vcl/Controls.h"

#include "platform/vcl/Application.h"

#include "platform/vcl/Paint.h"
#include "platform/vcl/PaintState.h"

#include "platform/vcl/InputEvents.h"
#include "platform/vcl/NonClient.h"
#include "platform/vcl/ProcessWindows.h"
#include "platform/win32/QtApplication.h"
#include "platform/win32/Resources.h"
#include "platform/win32/WindowRegistry.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <map>
#include <unordered_map>

// ---- Handles, capture, pointer ----------------------------------------------------------------

namespace {

std::unordered_map<HWND, TWinControl*>& registry()
{
    // Maps every handle to its control, both the constructor's own handles and aliases. It is
    // heap-allocated and never freed, so FindControl still works during static destruction.
    static auto* map = new std::unordered_map<HWND, TWinControl*>;
    return *map;
}

// Counter for the handles the constructor hands out.
HWND g_lastHandle = 0;
// The handle holding the mouse capture, or 0 when no window holds it.
HWND g_capture = 0;
HWND g_mouseWindow = 0;      // the window that received the last mouse message
QPoint g_lastPointer;        // global position of the last mouse event
// Stays false until the first mouse event. Until then GetCursorPos and TrackMouseEvent have no
// recorded position to use.
bool g_pointerKnown = false;

// Posted by TrackMouseEvent when the pointer is already outside. customEvent turns it into
// WM_MOUSELEAVE.
const QEvent::Type kPostedLeave = QEvent::Type(QEvent::User + 81);

} // namespace

TWinControl* FindControl(HWND window)
{
    // Handles 0 and unknown handles give nullptr. Callers use this after Perform to learn whether
    // a window procedure destroyed the control.
    auto it = registry().find(window);
    return it == registry().end() ? nullptr : it->second;
}

namespace pmvcl::detail {

void registerHandleAlias(HWND alias, TWinControl* window)
{
    // Overwrites any entry already under that handle. FindControl on the alias then yields the
    // same control.
    registry()[alias] = window;
}

void unregisterHandleAlias(HWND alias)
{
    registry().erase(alias);
}

} // namespace pmvcl::detail

namespace {

// The pointer grab follows the capture: the holder's widget gets every mouse event, also those
// outside the program's windows.
void grabPointer(HWND window, bool grab)
{
    // An unknown handle, 0 included, does nothing, so SetCapture and ReleaseCapture may pass an
    // empty old holder.
    TWinControl* c = FindControl(window);
    if (!c)
        return;
    // Qt's offscreen platform has no pointer to grab (and says so on every try); the layer's own
    // routing of mouse events to the holder serves there.
    static const bool canGrab = QGuiApplication::platformName() != QLatin1String("offscreen");
    QWidget* w = c->Widget();
    if (!canGrab)
        return;
    // Only a visible widget is grabbed. A release only happens when this widget holds the grab, so
    // another widget's grab is left alone.
    if (grab && w->isVisible())
        w->grabMouse();
    else if (!grab && QWidget::mouseGrabber() == w)
        w->releaseMouse();
}

// A window that takes the pointer from whoever holds the capture: a modal window (ours or one of
// Qt's own dialogs: file, print, colour) or a popup (a menu, a combo box's list).
bool takesThePointer(const QWindow* w)
{
    return w->modality() != Qt::NonModal || w->type() == Qt::Popup;
}

// Ends the capture when such a window opens, whoever opens it.
class CaptureTaker : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // This filter sees the Show event of every object in the application. Only window objects
        // are tested, and returning false lets every event go on.
        if (e->type() == QEvent::Show && g_capture && o->isWindowType()
            && takesThePointer(static_cast<QWindow*>(o)))
            ReleaseCapture();
        return false;
    }
};

// Ends the capture when the program loses the activation or a window that takes the pointer
// opens.
void watchApplicationState()
{
    static bool watching = false;
    // The connection and the filter are installed once. If no application exists yet, the next
    // SetCapture tries again.
    if (watching || !qApp)
        return;
    watching = true;
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && g_capture)
            ReleaseCapture();
    });
    // The filter has no parent and is never deleted, so it stays for the rest of the run.
    qApp->installEventFilter(new CaptureTaker);
}

} // namespace

HWND SetCapture(HWND window)
{
    const HWND old = g_capture;
    // An unknown window, or the window that already holds the capture, changes nothing and returns
    // the current holder.
    if (!FindControl(window) || window == old)
        return old;
    watchApplicationState();
    grabPointer(old, false);
    // The grab moves first and the loser is told afterwards, so its WM_CAPTURECHANGED handler
    // already sees the new holder through GetCapture, and lParam names that holder.
    g_capture = window;
    grabPointer(window, true);
    if (TWinControl* loser = FindControl(old))
        loser->Perform(WM_CAPTURECHANGED, 0, LPARAM(window));
    return old;
}

bool ReleaseCapture()
{
    const HWND old = g_capture;
    if (!old)
        return true;
    // g_capture is cleared before the loser hears of it, so a nested ReleaseCapture from its
    // handler returns at once.
    g_capture = 0;
    grabPointer(old, false);
    if (TWinControl* loser = FindControl(old))
        loser->Perform(WM_CAPTURECHANGED, 0, 0);
    return true;
}

HWND GetCapture()
{
    return g_capture;
}

// ---- Cursors ----------------------------------------------------------------------------------

struct CursorObject {
    // 0 for cursors loaded from the program's resources, which have no system id.
    unsigned id;
    Qt::CursorShape shape;
    std::unique_ptr<QCursor> picture = nullptr; // program cursors: drawn from a resource
};

namespace {
// System cursor ids mapped to Qt shapes. An HCURSOR for a system cursor points into this table, so
// equal ids give equal handles.
const CursorObject kCursors[] = {
    {IDC_ARROW, Qt::ArrowCursor},       {IDC_IBEAM, Qt::IBeamCursor},
    {IDC_WAIT, Qt::WaitCursor},         {IDC_CROSS, Qt::CrossCursor},
    {IDC_UPARROW, Qt::UpArrowCursor},   {IDC_SIZENWSE, Qt::SizeFDiagCursor},
    {IDC_SIZENESW, Qt::SizeBDiagCursor}, {IDC_SIZEWE, Qt::SizeHorCursor},
    {IDC_SIZENS, Qt::SizeVerCursor},    {IDC_SIZEALL, Qt::SizeAllCursor},
    {IDC_NO, Qt::ForbiddenCursor},      {IDC_HAND, Qt::PointingHandCursor},
    {IDC_APPSTARTING, Qt::BusyCursor},  {IDC_HELP, Qt::WhatsThisCursor},
};
HCURSOR g_cursor = &kCursors[0];
} // namespace

HCURSOR LoadCursor(const void* module, unsigned id)
{
    // Only the system table is served by id. Any module yields nullptr.
    if (module)
        return nullptr;
    for (const CursorObject& c : kCursors)
        if (c.id == id)
            return &c;
    return nullptr;
}

HCURSOR LoadCursor(const void* module, const char* name)
{
    // Kept past the end of the application object, as the system keeps a module's cursors.
    static auto* loaded = new std::map<std::string, std::unique_ptr<CursorObject>>();
    if (!name)
        return nullptr;
    const std::string key = QString::fromUtf8(name).toUpper().toStdString();
    if (auto it = loaded->find(key); it != loaded->end())
        return it->second.get();
    const auto image = pmwin32::LoadCursorImage(const_cast<void*>(module), name);
    // A failed or empty image returns without caching anything, so a later call tries again.
    if (!image || image->width <= 0 || image->height <= 0)
        return nullptr;
    // A QPixmap needs a GUI application, so one must exist before the conversion below.
    ensureQtApplication();
    QImage picture(image->width, image->height, QImage::Format_ARGB32);
    // The pixels are copied one row at a time. They are taken as width 32-bit values per row, row
    // after row, in ARGB32 order.
    for (int y = 0; y < image->height; ++y)
        std::copy_n(image->pixels.data() + std::size_t(y) * image->width, image->width,
                    reinterpret_cast<std::uint32_t*>(picture.scanLine(y)));
    auto cursor = std::make_unique<CursorObject>();
    cursor->id = 0;
    cursor->shape = Qt::BitmapCursor;
    cursor->picture = std::make_unique<QCursor>(QPixmap::fromImage(picture), image->hotSpotX, image->hotSpotY);
    return loaded->emplace(key, std::move(cursor)).first->second.get();
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old = g_cursor;
    g_cursor = cursor;
    // The new cursor goes on the capture holder, or else on the window that had the last mouse
    // message. With neither, it is only stored.
    HWND target = g_capture ? g_capture : g_mouseWindow;
    if (TWinControl* c = FindControl(target)) {
        // A null cursor hides the pointer over that window.
        if (cursor)
            c->Widget()->setCursor(cursor->picture ? *cursor->picture : QCursor(cursor->shape));
        else
            c->Widget()->setCursor(QCursor(Qt::BlankCursor));
    }
    return old;
}

HCURSOR GetCursor()
{
    return g_cursor;
}

unsigned CursorId(HCURSOR cursor)
{
    // Program cursors give 0 and a null cursor counts as the arrow.
    return cursor ? cursor->id : unsigned(IDC_ARROW);
}

bool GetCursorPos(TPoint* point)
{
    if (!point)
        return false;
    // Once a mouse event has been seen, the answer is the position the last message was built
    // from, rather than Qt's live pointer.
    const QPoint p = g_pointerKnown ? g_lastPointer : QCursor::pos();
    *point = TPoint(p.x(), p.y());
    return true;
}

bool ClientToScreen(HWND window, TPoint* point)
{
    TWinControl* c = FindControl(window);
    if (!c || !point)
        return false;
    *point = c->ClientToScreen(*point);
    return true;
}

bool ScreenToClient(HWND window, TPoint* point)
{
    TWinControl* c = FindControl(window);
    if (!c || !point)
        return false;
    *point = c->ScreenToClient(*point);
    return true;
}

bool TrackMouseEvent(TRACKMOUSEEVENT* request)
{
    if (!request)
        return false;
    TWinControl* c = FindControl(request->hwndTrack);
    if (!c)
        return false;
    // Frame tracking is handled in its own code, and TME_CANCEL turns it off there.
    if (request->dwFlags & TME_NONCLIENT)
        return pmvcl::trackNonClientLeave(c, (request->dwFlags & TME_CANCEL) == 0);
    if (request->dwFlags & TME_CANCEL) {
        if (request->dwFlags & TME_LEAVE)
            c->leaveTracked = false;
        return true;
    }
    if (request->dwFlags & TME_LEAVE) {
        // If the pointer is already outside, or its position is unknown, a leave is posted rather
        // than sent, so it arrives after this call returns.
        c->leaveTracked = true;
        bool inside = false;
        if (g_pointerKnown) {
            TPoint local = c->ScreenToClient(TPoint(g_lastPointer.x(), g_lastPointer.y()));
            // The test is half-open: with a width of 100, a local X of 100 is outside and a leave
            // gets posted.
            inside = local.X >= 0 && local.Y >= 0 && local.X < c->Width() && local.Y < c->Height();
        }
        if (!inside)
            QCoreApplication::postEvent(c->Widget(), new QEvent(kPostedLeave));
    }
    return true;
}

// ---- The Qt widget of a control ---------------------------------------------------------------

class HostWidget : public QWidget {
public:
    explicit HostWidget(TWinControl* control) : control_(control)
    {
        // Mouse tracking brings moves with no button down. The two paint attributes stop Qt from
        // clearing the area, because WM_ERASEBKGND and WM_PAINT draw every pixel.
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_InputMethodEnabled);
        setFocusPolicy(Qt::NoFocus);
    }
    // The control's destructor calls this first. Every handler checks control_, so events during
    // teardown reach nothing.
    void detach() { control_ = nullptr; }
    TWinControl* control() const { return control_; }

protected:
    bool event(QEvent* e) override
    {
        // Keys go to the window procedure before Qt's own Tab handling sees them.
        if (control_ && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
            pmvcl::deliverKey(control_, static_cast<QKeyEvent*>(e));
            e->accept();
            return true;
        }
        // Tells a top-level control once its widget has a native window id.
        if (control_ && e->type() == QEvent::WinIdChange && isWindow() && internalWinId())
            control_->NativeWindowMade();
        if (control_ && isWindow()
            && (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate
                || e->type() == QEvent::WindowStateChange))
            pmvcl::topLevelEvent(control_, e);
        return QWidget::event(e);
    }
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        if (control_)
            pmvcl::deliverInputMethod(control_, e);
        e->accept();
    }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        // The input method is on while a control is attached. Its cursor box is a one-pixel strip
        // at the left edge, the full height of the widget.
        if (query == Qt::ImEnabled)
            return control_ != nullptr;
        if (query == Qt::ImCursorRectangle)
            return QRect(0, 0, 1, height());
        return QWidget::inputMethodQuery(query);
    }
    void wheelEvent(QWheelEvent* e) override
    {
        if (control_)
            pmvcl::deliverWheel(control_, e);
        e->accept();
    }
    void paintEvent(QPaintEvent* e) override
    {
        if (control_)
            control_->paintFromQt(e->region());
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (control_)
            control_->qtResized(width(), height());
    }
    void moveEvent(QMoveEvent*) override
    {
        if (control_)
            control_->qtMoved(x(), y());
    }
    // The kind argument codes the event: 0 press, 1 release, 2 double click, 3 move. The first
    // three index the rows of the message table in mouse.
    void mousePressEvent(QMouseEvent* e) override { mouse(e, 0); }
    void mouseReleaseEvent(QMouseEvent* e) override { mouse(e, 1); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { mouse(e, 2); }
    void mouseMoveEvent(QMouseEvent* e) override { mouse(e, 3); }
    void leaveEvent(QEvent*) override
    {
        // Leaving a window for nothing of ours: no hint.
        if (control_ && isWindow())
            Application->SetHint(std::string());
        deliverLeave();
        if (control_)
            pmvcl::nonClientLeave(control_);
    }
    void focusInEvent(QFocusEvent*) override
    {
        if (control_)
            pmvcl::focusIn(control_);
    }
    void focusOutEvent(QFocusEvent*) override
    {
        if (control_)
            pmvcl::focusOut(control_);
    }
    void closeEvent(QCloseEvent* e) override
    {
        // Closing a window is the program's decision, taken on WM_CLOSE.
        e->ignore();
        if (control_)
            control_->Perform(WM_CLOSE, 0, 0);
    }
    void customEvent(QEvent* e) override
    {
        if (e->type() == kPostedLeave)
            deliverLeave();
    }

private:
    void deliverLeave()
    {
        // The flag is cleared before the message, so a real leave and a posted one together give
        // only one WM_MOUSELEAVE for each TrackMouseEvent.
        if (control_ && control_->leaveTracked) {
            control_->leaveTracked = false;
            control_->Perform(WM_MOUSELEAVE, 0, 0);
        }
    }

    void mouse(QMouseEvent* e, int kind)
    {
        if (!control_)
            return;
        // The global position is recorded before any checks, so GetCursorPos matches even a
        // dropped event.
        QPoint global = e->globalPosition().toPoint();
        g_lastPointer = global;
        g_pointerKnown = true;
        // The status text follows the control under the pointer (or the nearest parent with a
        // hint), as the design's application hint does.
        std::string hint;
        // The walk climbs parents until one has a long hint. If none has one, the empty string
        // clears the application hint.
        for (TWinControl* c = control_; c && hint.empty(); c = c->Parent())
            hint = GetLongHint(c->Hint());
        // The handle is read before SetHint because hint handlers may destroy the control.
        // FindControl below then tells whether it still exists.
        const HWND self = control_->Handle();
        Application->SetHint(hint);
        if (!FindControl(self))
            return;
        TWinControl* target = control_;
        // The capture holder gets every event, in its own client coordinates, whichever widget the
        // pointer is over.
        if (g_capture && g_capture != control_->Handle())
            if (TWinControl* holder = FindControl(g_capture))
                target = holder;
        if (g_capture)
            global = pmvcl::clampToCursorClip(global);
        TPoint local = target->ScreenToClient(TPoint(global.x(), global.y()));
        pmvcl::noteInputState(e->modifiers(), e->buttons());
        const WPARAM keys = pmvcl::mouseKeyFlags(e->buttons());
        unsigned msg = WM_MOUSEMOVE;
        if (kind != 3) {
            // Only the left, right and middle buttons are mapped. Any other button is dropped
            // here.
            int b = e->button() == Qt::LeftButton ? 0 : e->button() == Qt::RightButton ? 1 : e->button() == Qt::MiddleButton ? 2 : -1;
            if (b < 0)
                return;
            static const unsigned ids[3][3] = {
                {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN},
                {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP},
                {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK},
            };
            msg = ids[kind][b];
        }
        // Presses and double clicks (kinds 0 and 2) outside a capture must first pass
        // WM_MOUSEACTIVATE. Releases and moves skip that.
        if (kind != 1 && kind != 3 && !g_capture && !mouseActivate(ids0(e->button())))
            return;
        // SetCursor applies new cursors to this window.
        g_mouseWindow = target->Handle();
        // Outside the capture, a window with a frame of its own says which part of it the
        // pointer is over; its frame gets the non-client messages.
        if (!g_capture && pmvcl::deliverNonClientMouse(target, msg, keys, global))
            return;
        // Under capture the coordinates may be negative or beyond the size, because the pointer
        // can be outside the holder.
        target->Perform(msg, keys, MAKELPARAM(local.X, local.Y));
    }

    static unsigned ids0(Qt::MouseButton b)
    {
        // Only reached with the three mapped buttons, so anything not left or right is middle.
        return b == Qt::LeftButton ? WM_LBUTTONDOWN : b == Qt::RightButton ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    }

    // A press on a child window, or on a top-level window that is not active, first asks the
    // window (and through it its parents) with WM_MOUSEACTIVATE; the answers "and eat" drop the
    // press. Answers whether the press goes on.
    bool mouseActivate(unsigned downMsg)
    {
        TWinControl* top = control_;
        while (top->Parent())
            top = top->Parent();
        // A press on an active top-level window itself is never asked about.
        if (top == control_ && isActiveWindow())
            return true;
        const HWND self = control_->Handle();
        const LRESULT answer = control_->Perform(WM_MOUSEACTIVATE, top->Handle(), MAKELPARAM(HTCLIENT, int(downMsg)));
        // If the window procedure destroyed the control, the press is dropped.
        return FindControl(self) && answer != MA_ACTIVATEANDEAT && answer != MA_NOACTIVATEANDEAT;
    }

    TWinControl* control_;
};

void pmvcl::notePointer(QPoint global)
{
    // Lets other code record a pointer position taken from events that do not pass through
    // HostWidget.
    g_lastPointer = global;
    g_pointerKnown = true;
}

TWinControl* pmvcl::controlOfWidget(const QWidget* widget)
{
    // Widgets that are not HostWidgets give nullptr, and so do detached ones.
    auto* host = dynamic_cast<const HostWidget*>(widget);
    return host ? host->control() : nullptr;
}

// ---- TSizeConstraints -------------------------------------------------------------------------

void TSizeConstraints::SetMinWidth(int v) { minWidth_ = std::max(0, v); changed(); }
// Negative values become 0, and a maximum of 0 means no limit. Each setter calls changed, which
// applies the new limits at once.
void TSizeConstraints::SetMinHeight(int v) { minHeight_ = std::max(0, v); changed(); }
void TSizeConstraints::SetMaxWidth(int v) { maxWidth_ = std::max(0, v); changed(); }
void TSizeConstraints::SetMaxHeight(int v) { maxHeight_ = std::max(0, v); changed(); }

int TSizeConstraints::ClampWidth(int w) const
{
    if (maxWidth_ > 0 && w > maxWidth_)
        w = maxWidth_;
    // The maximum is applied before the minimum, so the minimum wins when they conflict. With 50
    // and 200, a width of 250 gives 200 and a width of 30 gives 50.
    return std::max(w, minWidth_);
}

int TSizeConstraints::ClampHeight(int h) const
{
    if (maxHeight_ > 0 && h > maxHeight_)
        h = maxHeight_;
    return std::max(h, minHeight_);
}

void TSizeConstraints::changed()
{
    // Passing the current bounds to SetBounds re-runs the clamps. It does nothing when the clamped
    // size is unchanged.
    owner_->SetBounds(owner_->left_, owner_->top_, owner_->width_, owner_->height_);
}

// ---- TWinControl ------------------------------------------------------------------------------

TWinControl::TWinControl() : Constraints(this)
{
    ensureQtApplication();
    // Published handles (the top bit) are handed out apart; the own ones stay below.
    do {
        // The counter wraps below the published bit and skips 0 and any handle in use, aliases
        // included. When the largest value is passed, the next one masks to 0 and the loop goes on
        // to 1.
        g_lastHandle = (g_lastHandle + 1) & ~pmvcl::kPublishedHandleBit;
    } while (g_lastHandle == 0 || registry().count(g_lastHandle));
    handle_ = g_lastHandle;
    registry()[handle_] = this;
    widget_ = std::make_unique<HostWidget>(this);
    widget_->hide();
    registerWindowWidget(handle_, widget_.get());
    // Perform always goes through WindowProc, so replacing it sees every message before WndProc
    // does.
    WindowProc = [this](TMessage& m) { WndProc(m); };
}

TWinControl::~TWinControl()
{
    pmvcl::forgetDragControl(this);
    // Detaching comes first so Qt events arriving during teardown stay away from the
    // half-destroyed control. Children are walked over a copy because SetParent edits children_.
    widget_->detach();
    for (TWinControl* child : std::vector<TWinControl*>(children_))
        child->SetParent(nullptr);
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        auto& tabs = parent_->tabList_;
        tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
    }
    if (g_capture == handle_) {
        // The capture is dropped without WM_CAPTURECHANGED, since this control is going away.
        grabPointer(handle_, false);
        g_capture = 0;
    }
    if (g_mouseWindow == handle_)
        g_mouseWindow = 0;
    pmvcl::detail::windowDestroyed(this);
    // FindControl on this handle gives nullptr from here on.
    registry().erase(handle_);
    unregisterWindowWidget(handle_);
    // A thread still bringing the window's store in reads it until it ends: the store goes with
    // the widget.
    if (paint_ && paint_->broughtInAhead.valid())
        paint_->broughtInAhead.wait();
    // The widget is deleted only after any thread bringing in its paint store has ended.
    widget_.reset();
}

HWND TWinControl::Handle()
{
    // The handle is made on first request: CreateParams runs once, and the handle value itself was
    // fixed in the constructor.
    if (!created_)
        createHandle();
    return handle_;
}

void TWinControl::createHandle()
{
    created_ = true;
    TCreateParams params;
    CreateParams(params);
    // Of the create params, only the class cursor's shape is applied here.
    if (params.WindowClass.hCursor)
        widget_->setCursor(QCursor(params.WindowClass.hCursor->shape));
    else
        widget_->unsetCursor();
}

void TWinControl::CreateParams(TCreateParams& params)
{
    params.Style = WS_CLIPSIBLINGS | (topLevel_ ? 0 : WS_CHILD);
    params.WindowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
}

QWidget* TWinControl::Widget() const
{
    return widget_.get();
}

LRESULT TWinControl::Perform(unsigned msg, WPARAM wParam, LPARAM lParam)
{
    TMessage m{msg, wParam, lParam, 0};
    // Without a WindowProc the message yields 0.
    if (WindowProc)
        WindowProc(m);
    return m.Result;
}

namespace {
TShiftState shiftFromKeys(WPARAM keys)
{
    // Alt is not among a mouse message's flags; it is read from the key state, as of the event.
    TShiftState s = (GetKeyState(VK_MENU) < 0) ? TShiftState(ssAlt) : 0u;
    if (keys & MK_SHIFT)
        s |= ssShift;
    if (keys & MK_CONTROL)
        s |= ssCtrl;
    if (keys & MK_LBUTTON)
        s |= ssLeft;
    if (keys & MK_RBUTTON)
        s |= ssRight;
    if (keys & MK_MBUTTON)
        s |= ssMiddle;
    return s;
}
} // namespace

void TWinControl::WndProc(TMessage& m)
{
    // The coordinates are decoded for every message but mean something only for mouse messages.
    const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
    const TShiftState shift = shiftFromKeys(m.WParam);
    switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        // With automatic dragging, a left press starts the drag instead of reaching MouseDown.
        if (m.Msg == WM_LBUTTONDOWN && DragMode == dmAutomatic) {
            BeginDrag();
            break;
        }
        TMouseButton b = m.Msg == WM_LBUTTONDOWN ? mbLeft : m.Msg == WM_RBUTTONDOWN ? mbRight : mbMiddle;
        // csCaptureMouse takes the capture on a press, so moves and the release come back here
        // even outside the window.
        if (ControlStyle & csCaptureMouse)
            ::SetCapture(Handle());
        MouseDown(b, shift, x, y);
        break;
    }
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
        TMouseButton b = m.Msg == WM_LBUTTONDBLCLK ? mbLeft : m.Msg == WM_RBUTTONDBLCLK ? mbRight : mbMiddle;
        // DblClick runs before the MouseDown that carries ssDouble.
        if (b == mbLeft)
            DblClick();
        if (ControlStyle & csCaptureMouse)
            ::SetCapture(Handle());
        MouseDown(b, shift | ssDouble, x, y);
        break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        if (m.Msg == WM_LBUTTONUP && Dragging()) {
            pmvcl::endDrag(this, x, y, true);
            break;
        }
        TMouseButton b = m.Msg == WM_LBUTTONUP ? mbLeft : m.Msg == WM_RBUTTONUP ? mbRight : mbMiddle;
        // The capture is released only if this window holds it.
        if ((ControlStyle & csCaptureMouse) && g_capture == handle_)
            ::ReleaseCapture();
        MouseUp(b, shift, x, y);
        break;
    }
    case WM_MOUSEMOVE:
        if (Dragging()) {
            pmvcl::dragMove(this, x, y);
            break;
        }
        MouseMove(shift, x, y);
        break;
    case WM_CAPTURECHANGED:
        // Losing the capture during a drag cancels the drop.
        if (Dragging())
            pmvcl::endDrag(this, 0, 0, false);
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        auto key = std::uint16_t(m.WParam);
        if (m.Msg == WM_KEYDOWN || m.Msg == WM_SYSKEYDOWN)
            KeyDown(key, currentShiftState());
        else
            KeyUp(key, currentShiftState());
        // Handlers may change key through the reference. 0 means eaten; any other value goes up
        // the parent chain, reaching UnhandledKey at the top.
        if (key) {
            m.WParam = key;
            passUp(m);
        }
        break;
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
        auto key = char16_t(m.WParam);
        // WM_SYSCHAR never reaches KeyPress but is still passed up.
        if (m.Msg == WM_CHAR)
            KeyPress(key);
        if (key) {
            m.WParam = key;
            passUp(m);
        }
        break;
    }
    case WM_MOUSEWHEEL: {
        TShiftState s = shiftFromKeys(GET_KEYSTATE_WPARAM(m.WParam));
        // An unhandled wheel goes to the parent with the same message.
        if (!MouseWheel(s, GET_WHEEL_DELTA_WPARAM(m.WParam), TPoint(x, y)))
            passUp(m);
        break;
    }
    case WM_MOUSEHWHEEL:
        passUp(m);
        break;
    case WM_MOUSEACTIVATE:
        // The parent decides first; without an answer the window is activated.
        if (parent_)
            m.Result = parent_->Perform(m.Msg, m.WParam, m.LParam);
        // The question climbs to the top parent. If no level answers, the result is MA_ACTIVATE.
        if (m.Result == 0)
            m.Result = MA_ACTIVATE;
        break;
    case WM_SETFOCUS:
        if (OnEnter)
            OnEnter(this);
        break;
    case WM_KILLFOCUS:
        if (OnExit)
            OnExit(this);
        break;
    case WM_SIZE:
        Resize();
        break;
    case WM_ERASEBKGND: {
        // Fills what is being painted (the whole window outside a paint) in the window's colour.
        HDC dc = m.WParam ? reinterpret_cast<HDC>(m.WParam) : GetDC(handle_);
        TRect all = ClientRect();
        HBRUSH brush = CreateSolidBrush(COLORREF(color_));
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        m.Result = 1;
        break;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(handle_, &ps);
        PaintContent();
        EndPaint(handle_, &ps);
        break;
    }
    case WM_NCHITTEST:
        // Every point counts as client area unless a window procedure overrides this.
        m.Result = HTCLIENT;
        break;
    case WM_SETTEXT:
        // A null text is stored as empty.
        text_ = m.LParam ? reinterpret_cast<const char*>(m.LParam) : "";
        TextChanged();
        m.Result = 1;
        break;
    default:
        break;
    }
}

void TWinControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TWinControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TWinControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TWinControl::passUp(TMessage& m)
{
    if (parent_)
        m.Result = parent_->Perform(m.Msg, m.WParam, m.LParam);
    else
        UnhandledKey(m);
}

void TWinControl::KeyDown(std::uint16_t& key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(std::uint16_t& key, TShiftState shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char16_t& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
}

bool TWinControl::MouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    bool handled = false;
    // Handled stays false unless the handler sets it, and then the wheel goes up.
    if (OnMouseWheel)
        OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    return handled;
}

void TWinControl::SetTabStop(bool v)
{
    tabStop_ = v;
    // A tab stop takes the focus when clicked; Qt's own Tab chain is never used (keys reach
    // the window procedure first).
    widget_->setFocusPolicy(v ? Qt::ClickFocus : Qt::NoFocus);
}

int TWinControl::TabOrder() const
{
    // -1 without a parent. Otherwise the result is the index in the parent's tab list.
    if (!parent_)
        return -1;
    const auto& tabs = parent_->tabList_;
    return int(std::find(tabs.begin(), tabs.end(), this) - tabs.begin());
}

void TWinControl::SetTabOrder(int position)
{
    if (!parent_)
        return;
    auto& tabs = parent_->tabList_;
    tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
    // The position is clamped to the list. With three other controls, 10 puts this one last at 3
    // and -1 puts it first.
    position = std::clamp(position, 0, int(tabs.size()));
    tabs.insert(tabs.begin() + position, this);
}

bool TWinControl::CanFocus() const
{
    // Every ancestor must be enabled and the widget visible.
    for (const TWinControl* c = this; c; c = c->parent_)
        if (!c->enabled_)
            return false;
    return widget_->isVisible();
}

void TWinControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TWinControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    // Negative sizes become 0 before the constraints. A top-level window is then clamped further.
    width = Constraints.ClampWidth(std::max(0, width));
    height = Constraints.ClampHeight(std::max(0, height));
    if (topLevel_)
        ClampTopLevelSize(width, height);
    bool moved = left != left_ || top != top_;
    bool sized = width != width_ || height != height_;
    if (!moved && !sized)
        return;
    if (nonClient_) {
        // A window with a frame of its own hears of the change first (and may amend it).
        WINDOWPOS pos{handle_, 0, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE};
        if (!moved)
            pos.flags |= SWP_NOMOVE;
        if (!sized)
            pos.flags |= SWP_NOSIZE;
        // The handler may edit pos. Its values replace the request, and moved and sized are worked
        // out again.
        Perform(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        left = pos.x;
        top = pos.y;
        width = pos.cx;
        height = pos.cy;
        moved = left != left_ || top != top_;
        sized = width != width_ || height != height_;
        if (!moved && !sized)
            return;
        if (sized)
            ncPaintPending_ = true;
    }
    // The new bounds are stored before any message. WM_MOVE comes before WM_SIZE, and the widget
    // is placed before both.
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    placeWidget();
    if (sized)
        InvalidateRect(handle_, nullptr, true);
    if (moved)
        Perform(WM_MOVE, 0, MAKELPARAM(left, top));
    if (sized)
        Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

void TWinControl::qtResized(int w, int h)
{
    // The window system resized a window (a form): take its size.
    if (w == width_ && h == height_)
        return;
    if (nonClient_) {
        WINDOWPOS pos{handle_, 0, left_, top_, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE};
        Perform(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        ncPaintPending_ = true;
    }
    width_ = w;
    height_ = h;
    InvalidateRect(handle_, nullptr, true);
    const Qt::WindowStates state = widget_->windowState();
    // Only a top-level widget can report minimized or maximized. Full screen counts as maximized.
    const WPARAM kind = !widget_->isWindow()                 ? SIZE_RESTORED
                        : (state & Qt::WindowMinimized)      ? SIZE_MINIMIZED
                        : (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) ? SIZE_MAXIMIZED
                                                                                  : SIZE_RESTORED;
    Perform(WM_SIZE, kind, MAKELPARAM(w, h));
}

void TWinControl::qtMoved(int x, int y)
{
    // Qt places a child inside its parent's frame. Subtracting ncLeft_ and ncTop_ gives client
    // coordinates, so with a frame of 4 a Qt x of 14 becomes left 10.
    if (parent_ && !widget_->isWindow()) {
        x -= parent_->ncLeft_;
        y -= parent_->ncTop_;
    }
    if (x == left_ && y == top_)
        return;
    left_ = x;
    top_ = y;
    Perform(WM_MOVE, 0, MAKELPARAM(x, y));
}

void TWinControl::SetParent(TWinControl* parent)
{
    // Setting the same parent again, or the control itself, is ignored.
    if (parent == parent_ || parent == this)
        return;
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        auto& tabs = parent_->tabList_;
        tabs.erase(std::remove(tabs.begin(), tabs.end(), this), tabs.end());
    }
    // The control goes to the end of the new parent's tab order, and Handle() makes sure its
    // handle exists.
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        parent_->tabList_.push_back(this);
        Handle();
        // A form docked into another control is drawn in its new parent's window. A native window
        // of its own (made for its owner link while it was a window) would stay, and with it every
        // ancestor and sibling would become a native window too.
        if (widget_->isWindow())
            widget_->setAttribute(Qt::WA_NativeWindow, false);
        // Setting parent 0 turns the widget into a window.
        widget_->setParent(parent_->widget_.get());
    } else {
        widget_->setParent(nullptr);
    }
    placeWidget();
    applyVisibility();
}

void TWinControl::placeWidget()
{
    // Children sit inside the parent's frame, offset by its ncLeft_ and ncTop_.
    const int dx = parent_ ? parent_->ncLeft_ : 0, dy = parent_ ? parent_->ncTop_ : 0;
    widget_->setGeometry(left_ + dx, top_ + dy, width_, height_);
}

void TWinControl::applyVisibility()
{
    // A control with no parent that is not top-level stays hidden even when visible_ is set.
    bool show = visible_ && (parent_ || topLevel_);
    if (show)
        Handle();
    widget_->setVisible(show);
}

bool TWinControl::Showing() const
{
    // Qt's visibility also needs every ancestor shown, unlike visible_.
    return widget_->isVisible();
}

void TWinControl::SetVisible(bool v)
{
    if (v == visible_)
        return;
    visible_ = v;
    applyVisibility();
    // WM_SHOWWINDOW follows the change and only comes when the value changed.
    Perform(WM_SHOWWINDOW, v ? 1 : 0, 0);
}

void TWinControl::SetEnabled(bool e)
{
    if (e == enabled_)
        return;
    enabled_ = e;
    widget_->setEnabled(e);
    Perform(WM_ENABLE, e ? 1 : 0, 0);
}

void TWinControl::SetText(const std::string& text)
{
    // Going through WM_SETTEXT lets a replaced WindowProc see every text change.
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The tool-tip shows the short part of the hint; the long part goes to the application's hint.
void TWinControl::SetHint(const std::string& hint)
{
    hint_ = hint;
    // With ShowHint off, the tool-tip is empty but the hint is kept.
    widget_->setToolTip(showHint_ ? QString::fromStdString(GetShortHint(hint_)) : QString());
}

void TWinControl::SetShowHint(bool show)
{
    showHint_ = show;
    widget_->setToolTip(showHint_ ? QString::fromStdString(GetShortHint(hint_)) : QString());
}

void TWinControl::SetColor(TColor c)
{
    if (c == color_)
        return;
    color_ = c;
    // Setting the same colour again does not repaint.
    Invalidate();
}

void TWinControl::SetFocus()
{
    // As on Windows, focusing a window of an inactive top-level window activates that window.
    QWidget* top = widget_->window();
    // A hidden top-level window is not activated.
    if (top->isVisible() && !top->isActiveWindow())
        top->activateWindow();
    widget_->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const
{
    return widget_->hasFocus();
}

TPoint TWinControl::ClientToScreen(TPoint p)
{
    // The client origin lies ncLeft_ and ncTop_ inside the widget. With a frame of 4 and 20,
    // client (0,0) maps from widget point (4,20).
    QPoint g = widget_->mapToGlobal(QPoint(p.X + ncLeft_, p.Y + ncTop_));
    return TPoint(g.x(), g.y());
}

TPoint TWinControl::ScreenToClient(TPoint p)
{
    QPoint l = widget_->mapFromGlobal(QPoint(p.X, p.Y));
    return TPoint(l.x() - ncLeft_, l.y() - ncTop_);
}

// ---- TCustomControl ---------------------------------------------------------------------------

TCustomControl::TCustomControl() : Canvas(newWindowCanvas(this)) {}

TCustomControl::~TCustomControl()
{
    // The control owns its Canvas and deletes it here.
    delete Canvas;
}
