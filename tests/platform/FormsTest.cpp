// Top-level windows: modal forms, activation, closing, window states, frameless windows and the
// moves and resizes handed to the window system.
#include "platform/vcl/Forms.h"
#include "platform/vcl/Regions.h"
#include "platform/vcl/WindowSystem.h"

#include "tests/support/WindowInput.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records the messages of the kinds asked for that reach a window.
struct MessageLog {
    // Each message of a watched kind is copied as it arrives, before the earlier procedure handles
    // it, so the copy holds the values the message came with and `seen` keeps them in arrival
    // order.
    std::vector<TMessage> seen;
    // The new procedure wraps the control's current one, so each message still reaches it; the
    // wrapper refers to this log, so the log must outlive the control's use of the wrapper, and a
    // second call stacks another wrapper.
    void watch(TWinControl& c, std::vector<unsigned> kinds)
    {
        TWndMethod old = c.WindowProc;
        // The previous procedure and the kinds are captured by value, so later changes to the
        // caller's copies do not affect the wrapper.
        c.WindowProc = [this, old, kinds](TMessage& m) {
            if (std::find(kinds.begin(), kinds.end(), m.Msg) != kinds.end())
                seen.push_back(m);
            old(m);
        };
    }
    // Only the message kinds, in order, so a test can compare a whole sequence with one vector.
    std::vector<unsigned> ids() const
    {
        std::vector<unsigned> out;
        for (const TMessage& m : seen)
            out.push_back(m.Msg);
        return out;
    }
};

// Runs f once the nested loop of a modal form is running.
void whenModal(std::function<void()> f)
{
    // A zero-delay timer fires only when an event loop next runs. ShowModal is the next call to
    // run one, so f runs inside its nested loop; a whenModal called from inside f is queued in the
    // same way and runs in whatever loop comes next.
    QTimer::singleShot(0, qApp, std::move(f));
}

} // namespace

TEST(Forms, ShowModalAnswersTheButtonsResultAndTheOwnerGetsNoInput)
{
    TForm owner;
    owner.SetBounds(0, 0, 300, 200);
    TCustomControl ownerBox;
    ownerBox.SetBounds(10, 10, 100, 50);
    ownerBox.SetTabStop(true);
    ownerBox.SetParent(&owner);
    ASSERT_TRUE(pmtest::showActive(owner));
    ownerBox.SetFocus();
    MessageLog ownerInput;
    // Only input kinds are logged, so the activation and focus messages the dialog causes do not
    // count as input the owner received.
    ownerInput.watch(ownerBox, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_CHAR, WM_MOUSEWHEEL});

    TForm dialog(&owner);
    dialog.SetBounds(400, 0, 200, 100);
    TCustomControl ok;
    ok.SetBounds(10, 10, 60, 25);
    ok.SetParent(&dialog);
    // Setting the modal result from the button's mouse-up ends ShowModal with that value; the
    // click on ok is queued last, so the blocked click, key and wheel are sent while the dialog is
    // still up.
    ok.OnMouseUp = [&](TWinControl*, TMouseButton, TShiftState, int, int) { dialog.SetModalResult(mrOk); };
    bool ownerEnabledDuring = true;
    whenModal([&] {
        ownerEnabledDuring = owner.Enabled();
        pmtest::mouseClick(ownerBox, TPoint(5, 5));
        pmtest::keyClick(ownerBox, Qt::Key_A);
        pmtest::wheel(ownerBox, TPoint(5, 5), 120);
        pmtest::mouseClick(ok, TPoint(5, 5));
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_FALSE(ownerEnabledDuring) << "the owner is disabled while the dialog is up";
    EXPECT_TRUE(ownerInput.seen.empty()) << "the owner received input while the dialog was up";
    EXPECT_TRUE(owner.Enabled());
    EXPECT_FALSE(dialog.Showing());
    EXPECT_EQ(dialog.Widget()->windowHandle()->transientParent(), owner.Widget()->windowHandle())
        << "an owned window stays above its owner";

    // Closing the dialog from the window system answers mrCancel; a close query may refuse.
    int queries = 0;
    // Worked through: the first query makes queries 1, and 1 > 1 is false, so it refuses; the
    // second makes it 2 and allows the close.
    dialog.OnCloseQuery = [&](TWinControl*, bool& canClose) { canClose = ++queries > 1; };
    whenModal([&] {
        dialog.Widget()->close();   // refused: the dialog stays
        // The second close is queued for a later pass of the modal loop, so the refusal has been
        // handled and the dialog can be checked as still showing first.
        QTimer::singleShot(0, qApp, [&] {
            EXPECT_TRUE(dialog.Showing());
            dialog.Widget()->close();
        });
    });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_EQ(queries, 2);
    owner.Hide();
}

// An owned form docked into another form's control (as a tool window into the main window) is
// drawn in that form's window: no native window of its own stays, which would turn every
// ancestor and sibling into a native window too. A form it owns stays above the window that holds
// it, and no window is made inside that one for the link.
TEST(Forms, AnOwnedFormDockedIntoAnotherLeavesNoNativeWindow)
{
    TForm main;
    main.SetBounds(0, 0, 300, 200);
    TCustomControl place;
    place.SetBounds(0, 100, 300, 100);
    place.SetParent(&main);
    ASSERT_TRUE(pmtest::showActive(main));
    TForm docked(&main);
    docked.SetBorderStyle(bsNone);
    // Asking for the window id makes a native window now, as a form that has been shown before
    // would already have one.
    docked.Widget()->winId();   // as a form that has shown on its own before
    ASSERT_NE(docked.Widget()->internalWinId(), 0u);
    docked.SetBounds(0, 0, 300, 100);
    docked.SetParent(&place);
    docked.Show();
    // Pending show and reparenting events are handled before the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(docked.Widget()->isVisibleTo(main.Widget()));
    // The native window made earlier is gone once the form is docked, so it is drawn in the main
    // window's own window.
    EXPECT_EQ(docked.Widget()->internalWinId(), 0u);

    TForm dialog(&docked);
    dialog.SetBounds(320, 0, 200, 100);
    dialog.Show();
    QCoreApplication::processEvents();
    ASSERT_NE(dialog.Widget()->windowHandle(), nullptr);
    // The dialog's owner has no window of its own, so its transient parent is the top-level window
    // that holds the docked form.
    EXPECT_EQ(dialog.Widget()->windowHandle()->transientParent(), main.Widget()->windowHandle());
    EXPECT_EQ(docked.Widget()->internalWinId(), 0u);
    // No window may have a parent: each one must be top-level.
    for (QWindow* window : QGuiApplication::allWindows())
        EXPECT_EQ(window->parent(), nullptr) << "a native window inside a top-level one";
    dialog.Hide();
    main.Hide();
}

// An owned form makes its window only when it is needed, and every window it makes (a new frame
// style makes a new one) stays above the owner's.
TEST(Forms, AnOwnedFormsWindowIsMadeWhenItShowsAndStaysAboveItsOwner)
{
    TForm owner;
    owner.SetBounds(0, 0, 300, 200);
    ASSERT_TRUE(pmtest::showActive(owner));
    QWindow* const ownerWindow = owner.Widget()->windowHandle();

    TForm form(&owner);
    form.SetBorderStyle(bsNone);
    form.SetBounds(320, 0, 200, 100);
    // Before Show nothing needs a native window, so none may exist yet.
    EXPECT_EQ(form.Widget()->internalWinId(), 0u) << "a window made before anything needs it";

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    TCustomControl place;
    place.SetBounds(0, 0, 300, 100);
    place.SetParent(&owner);
    // The steps run in order on the same form, so each one starts from the state the previous one
    // left: shown, then with a dialog frame, then staying on top.
    const Step steps[] = {
        {"shown", [&] { form.Show(); }},
        {"frame style changed while shown", [&] { form.SetBorderStyle(bsDialog); }},
        {"stays on top", [&] { form.SetFormStyle(fsStayOnTop); }},
        {"docked, then floated again", [&] {
             form.SetParent(&place);
             form.SetParent(nullptr);
             form.Show();
         }},
    };
    for (const Step& step : steps) {
        step.change();
        QCoreApplication::processEvents();
        ASSERT_TRUE(form.Widget()->isWindow()) << step.what;
        ASSERT_NE(form.Widget()->windowHandle(), nullptr) << step.what;
        EXPECT_NE(form.Widget()->internalWinId(), 0u) << step.what;
        // The owner's window is taken once before the steps, so a window recreated by any step
        // must be linked to that same owner window again.
        EXPECT_EQ(form.Widget()->windowHandle()->transientParent(), ownerWindow) << step.what;
    }
    form.Hide();
    owner.Hide();
}

TEST(Forms, AModalDialogOpenedByAPressEndsTheCapture)
{
    TForm form;
    form.SetBounds(0, 0, 300, 200);
    TCustomControl first, second;
    first.SetBounds(0, 0, 100, 100);
    second.SetBounds(150, 0, 100, 100);
    first.SetParent(&form);
    second.SetParent(&form);
    ASSERT_TRUE(pmtest::showActive(form));
    MessageLog firstLog, secondLog;
    firstLog.watch(first, {WM_CAPTURECHANGED, WM_LBUTTONUP});
    secondLog.watch(second, {WM_LBUTTONDOWN, WM_LBUTTONUP});

    TForm dialog(&form);
    dialog.SetBounds(400, 0, 100, 80);
    first.OnMouseDown = [&](TWinControl*, TMouseButton, TShiftState, int, int) {
        // The press has given the pressed control the capture before its handler opens the dialog.
        ASSERT_EQ(GetCapture(), first.Handle());
        whenModal([&] {
            // The release happens over the dialog while the press on the first control is still
            // held.
            pmtest::mouseRelease(dialog, TPoint(5, 5));   // the user lets go over the dialog
            dialog.SetModalResult(mrOk);
        });
        dialog.ShowModal();
    };
    pmtest::mousePress(first, TPoint(10, 10));
    // After the press handler returns, no control holds the capture; the first control got only
    // WM_CAPTURECHANGED and never the button-up, which went to the dialog.
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(firstLog.ids(), (std::vector<unsigned>{WM_CAPTURECHANGED}));
    // The form is made active again, since the dialog took the activation; the result is not
    // checked.
    pmtest::showActive(form);
    pmtest::mouseClick(second, TPoint(10, 10));
    EXPECT_EQ(secondLog.ids(), (std::vector<unsigned>{WM_LBUTTONDOWN, WM_LBUTTONUP}))
        << "the next click reaches the control under the pointer";
    EXPECT_EQ(firstLog.ids(), (std::vector<unsigned>{WM_CAPTURECHANGED}));
    form.Hide();
}

TEST(Forms, ActivationMessagesNameTheOtherWindow)
{
    TForm a, b;
    a.SetBounds(0, 0, 100, 100);
    b.SetBounds(200, 0, 100, 100);
    ASSERT_TRUE(pmtest::showActive(a));
    EXPECT_TRUE(a.Active());
    EXPECT_EQ(GetActiveWindow(), a.Handle());
    MessageLog logA, logB;
    logA.watch(a, {WM_ACTIVATE, WM_NCACTIVATE});
    logB.watch(b, {WM_ACTIVATE, WM_NCACTIVATE});
    int deactivations = 0;
    a.OnDeactivate = [&](TWinControl*) { ++deactivations; };
    ASSERT_TRUE(pmtest::showActive(b));
    EXPECT_EQ(GetActiveWindow(), b.Handle());
    // The frame message comes before WM_ACTIVATE for both the window losing and the one gaining
    // activation.
    ASSERT_EQ(logA.ids(), (std::vector<unsigned>{WM_NCACTIVATE, WM_ACTIVATE}));
    EXPECT_EQ(logA.seen[0].WParam, 0u);
    EXPECT_EQ(logA.seen[1].WParam, WA_INACTIVE);
    // WM_ACTIVATE's LParam names the other window: for a the one taking over, for b the one it
    // took over from.
    EXPECT_EQ(logA.seen[1].LParam, LPARAM(b.Handle()));
    ASSERT_EQ(logB.ids(), (std::vector<unsigned>{WM_NCACTIVATE, WM_ACTIVATE}));
    EXPECT_EQ(logB.seen[0].WParam, 1u);
    EXPECT_EQ(logB.seen[1].WParam, WA_ACTIVE);
    EXPECT_EQ(logB.seen[1].LParam, LPARAM(a.Handle()));
    // OnDeactivate runs exactly once for a single change of activation.
    EXPECT_EQ(deactivations, 1);
    a.Hide();
    b.Hide();
}

TEST(Forms, CloseAsksAndActsAsOnCloseSays)
{
    TForm form;
    form.SetBounds(0, 0, 100, 100);
    form.Show();
    bool allow = false;
    form.OnCloseQuery = [&](TWinControl*, bool& canClose) { canClose = allow; };
    // Perform sends WM_CLOSE directly, which goes through OnCloseQuery just as Close does.
    form.Perform(WM_CLOSE, 0, 0);
    EXPECT_TRUE(form.Showing()) << "refused";
    allow = true;
    TCloseAction next = caNone;
    form.OnClose = [&](TWinControl*, TCloseAction& action) { action = next; };
    form.Close();
    EXPECT_TRUE(form.Showing()) << "caNone keeps it open";
    next = caHide;
    form.Close();
    EXPECT_FALSE(form.Showing());

    // caFree deletes the form once the closing message has been handled.
    auto* freed = new TForm;
    // The handle is read while the form exists, so FindControl can later tell whether the form is
    // gone.
    const HWND h = freed->Handle();
    freed->Show();
    freed->OnClose = [](TWinControl*, TCloseAction& action) { action = caFree; };
    freed->Perform(WM_CLOSE, 0, 0);
    // Right after WM_CLOSE is handled, the form still exists: deletion waits until events are
    // processed, so the form is not destroyed while its own handler is running.
    EXPECT_EQ(FindControl(h), freed) << "not under its own feet";
    QCoreApplication::processEvents();
    EXPECT_EQ(FindControl(h), nullptr);
}

TEST(Forms, WindowStatesArriveAsSizeKinds)
{
    TForm form;
    form.SetBounds(10, 10, 200, 150);
    ASSERT_TRUE(pmtest::showActive(form));
    std::vector<WPARAM> kinds;
    TWndMethod old = form.WindowProc;
    form.WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_SIZE)
            kinds.push_back(m.WParam);
        old(m);
    };
    // Maximizing goes through a system command, while minimizing and restoring go through
    // SetWindowState, so both routes are covered.
    form.Perform(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.WindowState(), wsMaximized);
    ASSERT_FALSE(kinds.empty());
    // Several WM_SIZE messages may arrive per change, so only the latest kind is checked.
    EXPECT_EQ(kinds.back(), SIZE_MAXIMIZED);
    form.SetWindowState(wsMinimized);
    QCoreApplication::processEvents();
    EXPECT_EQ(kinds.back(), SIZE_MINIMIZED);
    form.SetWindowState(wsNormal);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.WindowState(), wsNormal);
    EXPECT_EQ(kinds.back(), SIZE_RESTORED);
    form.Hide();
}

TEST(Forms, MinMaxInfoLimitsTheSize)
{
    TForm form;
    TWndMethod old = form.WindowProc;
    form.WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_GETMINMAXINFO) {
            auto* info = reinterpret_cast<MINMAXINFO*>(m.LParam);
            info->ptMinTrackSize = TPoint(100, 80);
            info->ptMaxTrackSize = TPoint(300, 200);
            // Returning without calling the earlier procedure keeps the default handling from
            // overwriting the limits set here.
            return;
        }
        old(m);
    };
    // Worked through: the width of 50 is raised to the minimum of 100, and the height of 500 is
    // cut to the maximum of 200.
    form.SetBounds(0, 0, 50, 500);
    EXPECT_EQ(form.Width(), 100);
    EXPECT_EQ(form.Height(), 200);
    EXPECT_EQ(form.Widget()->minimumSize(), QSize(100, 80)) << "the window system keeps user resizing within them";
    EXPECT_EQ(form.Widget()->maximumSize(), QSize(300, 200));
}

namespace {
// recordingDrag is a free function, so its log and the call it forwards to are kept in globals.
std::vector<std::pair<QWindow*, Qt::Edges>> g_drags;
pmvcl::SystemDragCall g_realDrag = nullptr;
bool recordingDrag(QWindow* w, Qt::Edges edges)
{
    g_drags.emplace_back(w, edges);
    // Each call is recorded and then forwarded, so the window system still sees it and its answer
    // reaches the caller.
    return g_realDrag(w, edges);
}
} // namespace

TEST(Forms, FramelessWindowShapesItselfAndHandsMovesToTheWindowSystem)
{
    TForm form;
    form.SetBounds(0, 0, 120, 80);
    form.SetBorderStyle(bsNone);
    form.SetFormStyle(fsStayOnTop);
    form.Show();
    EXPECT_TRUE(form.Widget()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form.Widget()->windowFlags() & Qt::WindowStaysOnTopHint);
    // The region is 121 by 81 on a 120 by 80 form with 11-wide corner ellipses; the mask checks
    // below test a corner point, a point just inside the top edge, the middle, and the far corner.
    ASSERT_TRUE(SetWindowRgn(form.Handle(), CreateRoundRectRgn(0, 0, 121, 81, 11, 11), true));
    const QRegion mask = form.Widget()->mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0))) << "the rounded corner is cut";
    EXPECT_TRUE(mask.contains(QPoint(5, 0)));
    EXPECT_TRUE(mask.contains(QPoint(60, 40)));
    EXPECT_FALSE(mask.contains(QPoint(119, 79)));

    g_drags.clear();
    // setSystemDragCall returns the call it replaces, which the hook forwards to and which is put
    // back afterwards.
    g_realDrag = pmvcl::setSystemDragCall(&recordingDrag);
    const bool moved = form.StartSystemMove();
    const bool sized = form.Perform(WM_SYSCOMMAND, SC_SIZE | WMSZ_BOTTOMRIGHT, 0) != 0;
    // The hook is removed before any assertion, so a failing ASSERT does not leave it installed
    // for later tests.
    pmvcl::setSystemDragCall(g_realDrag);
    ASSERT_EQ(g_drags.size(), 2u) << "both calls reach Qt";
    EXPECT_EQ(g_drags[0].first, form.Widget()->windowHandle());
    EXPECT_EQ(g_drags[0].second, Qt::Edges());
    // A move passes no edges; SC_SIZE with WMSZ_BOTTOMRIGHT passes the bottom and right edges.
    EXPECT_EQ(g_drags[1].second, Qt::BottomEdge | Qt::RightEdge);
    EXPECT_FALSE(moved) << "the offscreen window system declines, and the answer says so";
    EXPECT_FALSE(sized);
    form.Hide();
}

// A shown, active form with a control that can hold the capture.
struct FormWithControl {
    // The constructor only sets bounds and the parent; each test shows the form itself with
    // showActive.
    FormWithControl()
    {
        form.SetBounds(0, 0, 100, 100);
        c.SetBounds(0, 0, 50, 50);
        c.SetParent(&form);
    }
    TForm form;
    // Members are destroyed in reverse order, so the control is destroyed before the form that is
    // its parent.
    TCustomControl c;
};

TEST(Forms, LosingTheActivationEndsTheCaptureAndTellsEveryForm)
{
    FormWithControl f;
    TForm& form = f.form;
    TCustomControl& c = f.c;
    ASSERT_TRUE(pmtest::showActive(form));
    MessageLog formLog, controlLog;
    formLog.watch(form, {WM_ACTIVATEAPP});
    controlLog.watch(c, {WM_CAPTURECHANGED});
    // The capture is taken after the logs are installed, so its loss is recorded.
    SetCapture(c.Handle());

    // The window system reports that another program became active (Qt's offscreen platform
    // never does on its own, so its notice is given here as Qt gives it).
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(controlLog.ids(), (std::vector<unsigned>{WM_CAPTURECHANGED}));
    ASSERT_EQ(formLog.ids(), (std::vector<unsigned>{WM_ACTIVATEAPP}));
    // WM_ACTIVATEAPP carries 0 when the application is deactivated and 1 when it is activated
    // again.
    EXPECT_EQ(formLog.seen[0].WParam, 0u);

    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_EQ(formLog.ids(), (std::vector<unsigned>{WM_ACTIVATEAPP, WM_ACTIVATEAPP}));
    EXPECT_EQ(formLog.seen[1].WParam, 1u);
    form.Hide();
}

TEST(Forms, ADialogOpenedFromAModalDialogGivesEachItsTurn)
{
    TForm owner, first(&owner), second(&first);
    owner.SetBounds(0, 0, 100, 100);
    first.SetBounds(150, 0, 100, 100);
    second.SetBounds(300, 0, 100, 100);
    ASSERT_TRUE(pmtest::showActive(owner));
    bool ownerDuringSecond = true, firstDuringSecond = true, ownerAfterSecond = true, firstAfterSecond = false;
    TModalResult inner = mrNone;
    // The outer callback runs in first's modal loop; it queues the inner one before calling
    // second.ShowModal, so the inner one runs in second's loop.
    whenModal([&] {
        whenModal([&] {
            ownerDuringSecond = owner.Enabled();
            firstDuringSecond = first.Enabled();
            second.SetModalResult(mrYes);
        });
        inner = second.ShowModal();
        ownerAfterSecond = owner.Enabled();
        firstAfterSecond = first.Enabled();
        first.SetModalResult(mrNo);
    });
    EXPECT_EQ(first.ShowModal(), mrNo);
    EXPECT_EQ(inner, mrYes);
    EXPECT_FALSE(ownerDuringSecond);
    EXPECT_FALSE(firstDuringSecond);
    // After the second dialog returns, the first is enabled again, but the owner stays disabled
    // because the first dialog's modal loop is still running.
    EXPECT_FALSE(ownerAfterSecond) << "the owner waits for the first dialog";
    EXPECT_TRUE(firstAfterSecond);
    EXPECT_TRUE(owner.Enabled());
    owner.Hide();
}

TEST(Forms, WindowsOfQtsOwnThatTakeThePointerEndTheCapture)
{
    FormWithControl f;
    TCustomControl& c = f.c;
    ASSERT_TRUE(pmtest::showActive(f.form));
    struct Case {
        const char* what;
        Qt::WindowType type;
        Qt::WindowModality modality;
        bool endsCapture;
    };
    // Qt's file, print and colour dialogs run application- or window-modal; menus and the lists
    // of combo boxes are popups. A tool-tip or a plain tool window takes nothing.
    const Case cases[] = {
        {"application-modal dialog", Qt::Dialog, Qt::ApplicationModal, true},
        {"window-modal dialog", Qt::Dialog, Qt::WindowModal, true},
        {"popup", Qt::Popup, Qt::NonModal, true},
        {"tool-tip", Qt::ToolTip, Qt::NonModal, false},
        {"tool window", Qt::Tool, Qt::NonModal, false},
    };
    // The control's procedure is saved, so each round's log can be removed again.
    const TWndMethod original = c.WindowProc;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        MessageLog log;
        log.watch(c, {WM_CAPTURECHANGED});
        SetCapture(c.Handle());
        // A plain widget with no parent is a Qt window, not a form, so only the capture handling
        // for Qt's own windows can end the capture.
        QWidget window(nullptr, k.type);
        window.setWindowModality(k.modality);
        window.resize(40, 30);
        window.show();
        EXPECT_EQ(GetCapture(), k.endsCapture ? 0u : c.Handle());
        // A window that takes the pointer sends exactly one WM_CAPTURECHANGED; the others send
        // none.
        EXPECT_EQ(log.ids().size(), k.endsCapture ? 1u : 0u);
        window.hide();
        // Any capture still held is released, so the next round starts by taking it anew.
        ReleaseCapture();
        // This round's wrapper refers to a log that ends with the iteration, so the saved
        // procedure is put back before the next round wraps it again.
        c.WindowProc = original;
    }
    f.form.Hide();
}
