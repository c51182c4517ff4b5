// Forms: top-level windows that hold controls.
#include "platform/vcl/Forms.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/FormsDisabled.h"
#include "platform/vcl/InputEvents.h"
#include "platform/vcl/WindowSystem.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// A handle rather than a pointer, so that a destroyed form is noticed by FindControl; set on
// WindowActivate and cleared on WindowDeactivate or in ~TForm, but only while it still names that
// window.
HWND g_active = 0;   // the program's active top-level window

// Empty edges ask the window system for a move, any edge for a resize from those edges; the result
// says whether the window system began it.
bool defaultSystemDrag(QWindow* window, Qt::Edges edges)
{
    return edges ? window->startSystemResize(edges) : window->startSystemMove();
}
// Never null: setSystemDragCall puts the default back when given null, so StartSystemMove and
// StartSystemResize can always call through it.
pmvcl::SystemDragCall g_systemDrag = &defaultSystemDrag;

// The program's top-level forms that are shown.
std::vector<TForm*> shownForms()
{
    // Only widgets that belong to a TForm and are visible, so hidden forms are neither told of
    // activation nor disabled by TFormsDisabled.
    std::vector<TForm*> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<TForm*>(pmvcl::controlOfWidget(w)))
            if (w->isVisible())
                forms.push_back(f);
    return forms;
}

// Tells every shown form that the program gained or lost the activation.
void watchApplicationActivation()
{
    // Connects once per process however often windows are activated; the connection stays for the
    // application's life.
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState state) {
        const bool active = state == Qt::ApplicationActive;
        // Qt reports several inactive states; the comparison turns them into one change. Starting
        // at true, a first report of ApplicationActive sends nothing, and the first inactive one
        // sends WM_ACTIVATEAPP with 0.
        static bool wasActive = true;
        if (active == wasActive)
            return;
        wasActive = active;
        for (TForm* f : shownForms())
            f->Perform(WM_ACTIVATEAPP, active ? 1 : 0, 0);
    });
}

// Called once the form's own window exists. The link goes to the window that holds the owner (a
// docked owner is drawn in another form's window; a window of its own inside that one would make
// its ancestors and siblings native windows too), made if it is not there yet.
void setTransientParent(QWidget* widget, TWinControl* owner)
{
    if (!owner)
        return;
    QWidget* holder = owner->Widget()->window();
    if (holder == widget)
        return;
    // Makes the owner's window native if it is not yet, so that its windowHandle exists for the
    // link.
    holder->winId();
    if (QWindow* w = widget->windowHandle())
        w->setTransientParent(holder->windowHandle());
}

} // namespace

// Returns the call in use so that a caller can put it back; a null call brings back the default.
pmvcl::SystemDragCall pmvcl::setSystemDragCall(SystemDragCall call)
{
    SystemDragCall old = g_systemDrag;
    g_systemDrag = call ? call : &defaultSystemDrag;
    return old;
}

HWND GetActiveWindow()
{
    return FindControl(g_active) ? g_active : 0;
}

void pmvcl::topLevelEvent(TWinControl* target, QEvent* e)
{
    const HWND window = target->Handle();
    switch (e->type()) {
    case QEvent::WindowActivate: {
        watchApplicationActivation();
        // The window active before is passed in WM_ACTIVATE's lParam; a window activated again
        // while already active passes 0.
        const HWND before = GetActiveWindow() != window ? GetActiveWindow() : 0;
        g_active = window;
        target->Perform(WM_NCACTIVATE, 1, 0);
        // WM_ACTIVATE goes only to a window that is still registered after its WM_NCACTIVATE has
        // been handled.
        if (FindControl(window))
            target->Perform(WM_ACTIVATE, WA_ACTIVE, LPARAM(before));
        break;
    }
    case QEvent::WindowDeactivate: {
        // Taken first, so that the window gaining the activation can be named in WM_ACTIVATE's
        // lParam, or 0 when it is not one of the program's controls.
        QWidget* next = QApplication::activeWindow();
        TWinControl* nextControl = controlOfWidget(next);
        if (g_active == window)
            g_active = 0;
        target->Perform(WM_NCACTIVATE, 0, 0);
        if (FindControl(window))
            target->Perform(WM_ACTIVATE, WA_INACTIVE, LPARAM(nextControl ? nextControl->Handle() : 0));
        break;
    }
    case QEvent::WindowStateChange: {
        const Qt::WindowStates state = target->Widget()->windowState();
        if (state & Qt::WindowMinimized) {
            target->Perform(WM_SIZE, SIZE_MINIMIZED, 0);
        } else {
            // Full screen is reported as maximised; the lParam carries the current width and
            // height.
            const WPARAM kind = (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) ? SIZE_MAXIMIZED : SIZE_RESTORED;
            target->Perform(WM_SIZE, kind, MAKELPARAM(target->Width(), target->Height()));
        }
        break;
    }
    default:
        break;
    }
}

TForm::TForm(TForm* owner) : owner_(owner)
{
    topLevel_ = true;
    SetVisible(false);
    // The owner link is set when the form's own window is made (NativeWindowMade), not here: a
    // form that only ever shows docked inside another window never needs a window of its own, and
    // making one costs round trips to the display server.
}

void TForm::NativeWindowMade()
{
    setTransientParent(Widget(), owner_);
}

TForm::~TForm()
{
    Application->FormDestroyed(this);
    // Ends a running ShowModal's exec; that loop then sees through FindControl that the form is
    // gone and returns mrCancel.
    if (modalLoop_)
        modalLoop_->exit();
    if (g_active == Handle())
        g_active = 0;
}

void TForm::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_CLOSE:
        Close();
        return;
    case WM_ACTIVATE:
        // Only the low word is compared, so every kind of activation other than WA_INACTIVE fires
        // OnActivate.
        if (LOWORD(m.WParam) != WA_INACTIVE) {
            if (OnActivate)
                OnActivate(this);
        } else if (OnDeactivate) {
            OnDeactivate(this);
        }
        return;
    case WM_SYSCOMMAND:
        // The low four bits are masked off before the command is matched; for SC_SIZE they carry
        // the WMSZ edge passed to StartSystemResize.
        switch (m.WParam & 0xFFF0) {
        case SC_MINIMIZE: SetWindowState(wsMinimized); break;
        case SC_MAXIMIZE: SetWindowState(wsMaximized); break;
        case SC_RESTORE: SetWindowState(wsNormal); break;
        case SC_CLOSE: Perform(WM_CLOSE, 0, 0); break;
        case SC_MOVE: m.Result = StartSystemMove() ? 1 : 0; break;
        case SC_SIZE: m.Result = StartSystemResize(unsigned(m.WParam & 0xF)) ? 1 : 0; break;
        default: break;
        }
        return;
    default:
        TCustomControl::WndProc(m);
    }
}

void TForm::TextChanged()
{
    Widget()->setWindowTitle(QString::fromStdString(Text()));
}

// ---- Closing and modal forms ------------------------------------------------------------------

bool TForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::Close()
{
    // A modal form only records mrCancel; ShowModal's loop then runs the close query and OnClose
    // itself, so they do not run twice.
    if (Modal()) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action);
    // Closing the program's main form ends its message loop.
    if (action == caHide || action == caFree)
        Application->FormClosed(this);
    switch (action) {
    case caHide:
        Hide();
        break;
    case caMinimize:
        SetWindowState(wsMinimized);
        break;
    case caFree: {
        Hide();
        // Freed once the message that closed it has been handled, never under its own feet.
        const HWND self = Handle();
        // Looked up again by handle when the timer fires, so a form deleted in the meantime is not
        // deleted twice.
        QTimer::singleShot(0, qApp, [self] {
            if (auto* f = dynamic_cast<TForm*>(FindControl(self)))
                delete f;
        });
        break;
    }
    case caNone:
        break;
    }
}

void TForm::SetModalResult(TModalResult result)
{
    modalResult_ = result;
    // mrNone leaves the loop running; any other result makes exec return so that ShowModal's loop
    // checks it.
    if (result != mrNone && modalLoop_)
        modalLoop_->exit();
}

TFormsDisabled::TFormsDisabled(const TWinControl* except)
{
    // Only forms that were enabled are disabled and recorded, so enableAgain cannot enable a form
    // that was already disabled; handles of forms destroyed meanwhile are skipped there.
    for (TForm* f : shownForms())
        if (f != except && f->Enabled()) {
            f->SetEnabled(false);
            disabled_.push_back(f->Handle());
        }
}

void TFormsDisabled::enableAgain()
{
    for (HWND h : disabled_)
        if (TWinControl* f = FindControl(h))
            f->SetEnabled(true);
    disabled_.clear();
}

TModalResult TForm::ShowModal()
{
    // A form already shown modally returns mrNone at once instead of nesting a second loop.
    if (Modal())
        return mrNone;
    const HWND self = Handle();
    // A modal window takes the mouse: whoever held the capture hears that it ended.
    ReleaseCapture();
    TFormsDisabled others(this);
    const HWND activeBefore = GetActiveWindow();
    // A form without an owner is kept above the window that was active before it.
    if (!owner_)
        setTransientParent(Widget(), FindControl(activeBefore));
    Widget()->setWindowModality(Qt::ApplicationModal);
    modalResult_ = mrNone;
    QEventLoop loop;
    modalLoop_ = &loop;
    Show();
    Widget()->activateWindow();
    TModalResult result = mrNone;
    for (;;) {
        // A result set before the loop or by a handler makes exec be skipped, so the result is
        // handled at once.
        if (modalResult_ == mrNone)
            loop.exec(QEventLoop::DialogExec);
        if (FindControl(self) != this)
            break;   // destroyed while it ran
        if (modalResult_ == mrNone)
            continue;
        // The close query and OnClose may keep the form open (caNone), which goes on.
        TCloseAction action = CloseQuery() ? caHide : caNone;
        if (action != caNone && OnClose)
            OnClose(this, action);
        if (action == caNone) {
            modalResult_ = mrNone;
            continue;
        }
        result = modalResult_;
        break;
    }
    // Only a living form is touched here; other forms are enabled again and the window active
    // before gets back the activation either way.
    const bool alive = FindControl(self) == this;
    if (alive) {
        modalLoop_ = nullptr;
        Hide();
        Widget()->setWindowModality(Qt::NonModal);
    }
    others.enableAgain();
    if (TWinControl* before = FindControl(activeBefore))
        before->Widget()->activateWindow();
    return alive ? result : mrCancel;
}

// ---- Activation, states, frames -----------------------------------------------------------------

bool TForm::Active() const
{
    // Handle() is not const, so the form is cast to reach it; the form itself is not changed.
    return g_active == const_cast<TForm*>(this)->Handle();
}

TWindowState TForm::WindowState() const
{
    const Qt::WindowStates s = Widget()->windowState();
    return (s & Qt::WindowMinimized) ? wsMinimized : (s & Qt::WindowMaximized) ? wsMaximized : wsNormal;
}

void TForm::SetWindowState(TWindowState state)
{
    Qt::WindowStates s = Widget()->windowState();
    if (state == wsMinimized)
        s |= Qt::WindowMinimized;   // a maximised window comes back maximised, as on Windows
    else if (state == wsMaximized)
        s = (s & ~Qt::WindowMinimized) | Qt::WindowMaximized;
    else
        s &= ~(Qt::WindowMinimized | Qt::WindowMaximized);
    Widget()->setWindowState(s);
}

void TForm::SetFullScreen(bool on)
{
    Qt::WindowStates s = Widget()->windowState();
    s = on ? (s | Qt::WindowFullScreen) : (s & ~Qt::WindowFullScreen);
    Widget()->setWindowState(s);
}

bool TForm::FullScreen() const
{
    return (Widget()->windowState() & Qt::WindowFullScreen) != 0;
}

TRect TForm::NormalBounds() const
{
    const QWidget* w = Widget();
    const QRect r = (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
                        ? w->normalGeometry()
                        : w->geometry();
    // The geometry is not valid before the window is laid out; the control's own bounds are used
    // then.
    if (!r.isValid())
        return TRect(Left(), Top(), Left() + Width(), Top() + Height());
    return TRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

void TForm::applyWindowFlags()
{
    QWidget* w = Widget();
    const bool shown = w->isVisible();
    // Built anew from the two styles each time, so flags set by another path are dropped.
    Qt::WindowFlags flags = Qt::Window;
    if (borderStyle_ == bsNone)
        flags |= Qt::FramelessWindowHint;
    else if (borderStyle_ == bsDialog)
        flags |= Qt::Dialog;
    if (formStyle_ == fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    // New flags make a new native window if there was one; NativeWindowMade links it to the owner.
    w->setWindowFlags(flags);
    // setWindowFlags hides a widget, so a form that was shown is shown again.
    if (shown)
        w->show();
}

void TForm::SetFormStyle(TFormStyle style)
{
    if (style == formStyle_)
        return;
    formStyle_ = style;
    applyWindowFlags();
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    if (style == borderStyle_)
        return;
    borderStyle_ = style;
    applyWindowFlags();
}

bool TForm::StartSystemMove()
{
    // Makes the native window if there is none yet, so that windowHandle is not null.
    Widget()->winId();
    QWindow* w = Widget()->windowHandle();
    return w && g_systemDrag(w, Qt::Edges());
}

bool TForm::StartSystemResize(unsigned edge)
{
    // Indexed by the WMSZ edge codes; for example WMSZ_TOPRIGHT, 5, gives the top and right edges.
    static const Qt::Edges kEdges[9] = {
        Qt::Edges(),
        Qt::LeftEdge,
        Qt::RightEdge,
        Qt::TopEdge,
        Qt::TopEdge | Qt::LeftEdge,
        Qt::TopEdge | Qt::RightEdge,
        Qt::BottomEdge,
        Qt::BottomEdge | Qt::LeftEdge,
        Qt::BottomEdge | Qt::RightEdge,
    };
    if (edge < WMSZ_LEFT || edge > WMSZ_BOTTOMRIGHT)
        return false;
    Widget()->winId();
    QWindow* w = Widget()->windowHandle();
    return w && g_systemDrag(w, kEdges[edge]);
}

MINMAXINFO TForm::SizeLimits()
{
    MINMAXINFO info;
    QScreen* screen = Widget()->screen() ? Widget()->screen() : QGuiApplication::primaryScreen();
    // Without any screen a fixed rectangle stands for the work area.
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const QRect all = screen ? screen->virtualGeometry() : avail;
    info.ptMaxSize = TPoint(avail.width(), avail.height());
    info.ptMaxPosition = TPoint(avail.left(), avail.top());
    info.ptMinTrackSize = TPoint(0, 0);
    // At least QWIDGETSIZE_MAX, so there is no upper limit unless the WM_GETMINMAXINFO handler
    // sets one.
    info.ptMaxTrackSize = TPoint(std::max(all.width(), QWIDGETSIZE_MAX), std::max(all.height(), QWIDGETSIZE_MAX));
    Perform(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info;
}

void TForm::ClampTopLevelSize(int& width, int& height)
{
    // A WM_GETMINMAXINFO handler that resizes the form comes back here; the nested call leaves the
    // size as it is instead of recursing.
    if (inLimits_)
        return;
    inLimits_ = true;
    const MINMAXINFO info = SizeLimits();
    inLimits_ = false;
    const int minW = std::max(0, info.ptMinTrackSize.X), minH = std::max(0, info.ptMinTrackSize.Y);
    // The maximum is kept at or above the minimum: a minimum width of 300 with a handler's maximum
    // of 200 gives 300 for both.
    const int maxW = std::clamp(info.ptMaxTrackSize.X, minW, QWIDGETSIZE_MAX);
    const int maxH = std::clamp(info.ptMaxTrackSize.Y, minH, QWIDGETSIZE_MAX);
    // The window system keeps the user's resizing within the same limits.
    Widget()->setMinimumSize(minW, minH);
    Widget()->setMaximumSize(maxW, maxH);
    width = std::clamp(width, minW, maxW);
    height = std::clamp(height, minH, maxH);
}

// ---- Keys and focus -----------------------------------------------------------------------------

namespace {
void collectTabStops(const TWinControl* parent, std::vector<TWinControl*>& out)
{
    // Depth first in each parent's tab order; a visible, enabled container is searched even when
    // it is no tab stop itself.
    for (TWinControl* c : parent->TabList()) {
        if (c->TabStop() && c->CanFocus())
            out.push_back(c);
        if (c->Visible() && c->Enabled())
            collectTabStops(c, out);
    }
}
} // namespace

std::vector<TWinControl*> TForm::TabStops() const
{
    std::vector<TWinControl*> stops;
    collectTabStops(this, stops);
    return stops;
}

bool TForm::SelectNext(TWinControl* current, bool forward)
{
    const std::vector<TWinControl*> stops = TabStops();
    if (stops.empty())
        return false;
    const auto n = std::ptrdiff_t(stops.size());
    // Equals n when the current control is null or not a tab stop; the first or last stop is taken
    // then.
    auto at = std::find(stops.begin(), stops.end(), current) - stops.begin();
    std::ptrdiff_t next;
    if (at == n)
        next = forward ? 0 : n - 1;
    else
        next = ((forward ? at + 1 : at - 1) + n) % n;
    stops[std::size_t(next)]->SetFocus();
    return true;
}

void TForm::UnhandledKey(TMessage& m)
{
    // Only key presses are handled; key releases and characters go on unanswered.
    if (m.Msg != WM_KEYDOWN && m.Msg != WM_SYSKEYDOWN)
        return;
    bool handled = false;
    if (OnShortCut)
        OnShortCut(m, handled);
    // Tab moves the focus only when OnShortCut did not take it and neither Ctrl nor Alt is held;
    // Shift reverses the direction.
    if (!handled && m.WParam == VK_TAB) {
        const TShiftState shift = currentShiftState();
        if (!(shift & (ssCtrl | ssAlt)))
            handled = SelectNext(FindControl(GetFocus()), !(shift & ssShift));
    }
    // Result stays as it was for an unhandled key, so callers can tell the two apart.
    if (handled)
        m.Result = 1;
}
