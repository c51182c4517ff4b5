// Mouse input as a desktop delivers it: the shift state with Alt, the wheel, and the capture as a
// real pointer grab that always tells its holder when it ends.
#include "platform/vcl/Forms.h"

#include "tests/support/WindowInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The form is 200 x 100 with a at (0, 0) and b at (100, 0), each 50 x 50, so b's client point (5,
// 6) lies at (105, 6) in a's client coordinates; the form is shown and made active before any test
// sends input to it.
struct TwoControls {
    TForm form;
    TCustomControl a, b;
    TwoControls()
    {
        form.SetBounds(0, 0, 200, 100);
        a.SetBounds(0, 0, 50, 50);
        b.SetBounds(100, 0, 50, 50);
        a.SetParent(&form);
        b.SetParent(&form);
        pmtest::showActive(form);
    }
    // Releasing the capture here keeps a capture taken by a test that stops early from reaching
    // past these controls into the next test.
    ~TwoControls() { ReleaseCapture(); }
};

// One wheel message as decoded from WParam and LParam; the defaulted comparison lets a whole
// recorded sequence be checked against the expected one at once.
struct Wheel {
    unsigned msg;
    int delta;
    TPoint at;
    unsigned keys;
    bool operator==(const Wheel&) const = default;
};

} // namespace

TEST(Mouse, ShiftStateCarriesAltControlAndButtonsOfTheMoment)
{
    TwoControls f;
    std::vector<TShiftState> downs, ups;
    f.a.OnMouseDown = [&](TWinControl*, TMouseButton, TShiftState s, int, int) { downs.push_back(s); };
    f.a.OnMouseUp = [&](TWinControl*, TMouseButton, TShiftState s, int, int) { ups.push_back(s); };
    // The two clicks carry different modifiers and buttons, so each recorded state shows whether
    // it was built from its own event alone.
    pmtest::mouseClick(f.a, TPoint(5, 5), Qt::LeftButton, Qt::AltModifier | Qt::ControlModifier);
    pmtest::mouseClick(f.a, TPoint(5, 5), Qt::RightButton, Qt::ShiftModifier);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0], TShiftState(ssAlt | ssCtrl | ssLeft));
    EXPECT_EQ(ups[0], TShiftState(ssAlt | ssCtrl)) << "the button is up at its release";
    EXPECT_EQ(downs[1], TShiftState(ssShift | ssRight)) << "Alt is gone with the event that no longer has it";
    // GetKeyState reports a held key with a negative value, so a value of 0 or more means the left
    // button is not left down after the clicks.
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

TEST(Mouse, WheelNotchesArriveAs120AtThePointersScreenPosition)
{
    TwoControls f;
    std::vector<Wheel> got;
    // The old procedure is kept and called at the end of the hook, so the control still handles
    // every message it would handle without the recording.
    TWndMethod old = f.a.WindowProc;
    f.a.WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_MOUSEWHEEL || m.Msg == WM_MOUSEHWHEEL)
            got.push_back({m.Msg, GET_WHEEL_DELTA_WPARAM(m.WParam), TPoint(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)),
                           GET_KEYSTATE_WPARAM(m.WParam)});
        old(m);
    };
    // Wheel messages carry the pointer in screen coordinates, so the expected point is a's client
    // (20, 30) mapped to the screen.
    const TPoint screen = f.a.ClientToScreen(TPoint(20, 30));
    pmtest::wheel(f.a, TPoint(20, 30), 120);
    pmtest::wheel(f.a, TPoint(20, 30), -240, 0, Qt::ControlModifier);
    // The second delta is the horizontal turn: a horizontal -120 arrives as WM_MOUSEHWHEEL with
    // +120.
    pmtest::wheel(f.a, TPoint(20, 30), 0, -120);   // tilted right
    EXPECT_EQ(got, (std::vector<Wheel>{{WM_MOUSEWHEEL, 120, screen, 0},
                                       {WM_MOUSEWHEEL, -240, screen, unsigned(MK_CONTROL)},
                                       {WM_MOUSEHWHEEL, 120, screen, 0}}));

    // Fine turns are summed into whole notches; a turn the other way drops what was pending.
    got.clear();
    // 40 and then 40 make 80, short of a 120 notch, so no message is sent yet.
    pmtest::wheel(f.a, TPoint(20, 30), 40);
    pmtest::wheel(f.a, TPoint(20, 30), 40);
    EXPECT_TRUE(got.empty());
    // 80 + 50 = 130 gives one message of 120 and leaves 10 pending.
    pmtest::wheel(f.a, TPoint(20, 30), 50);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].delta, 120);
    // The turn in the other direction drops the pending 10; -100 alone is short, and -100 - 20 =
    // -120 gives one notch.
    pmtest::wheel(f.a, TPoint(20, 30), -100);
    pmtest::wheel(f.a, TPoint(20, 30), -20);
    ASSERT_EQ(got.size(), 2u) << "the 10 left over from the last notch does not count against the new direction";
    EXPECT_EQ(got[1].delta, -120);
}

TEST(Mouse, AnUnusedWheelTurnGoesToTheParent)
{
    TwoControls f;
    std::vector<int> formTurns;
    f.form.OnMouseWheel = [&](TWinControl*, TShiftState, int delta, TPoint, bool& handled) {
        formTurns.push_back(delta);
        handled = true;
    };
    bool aUses = false;
    int aTurns = 0;
    f.a.OnMouseWheel = [&](TWinControl*, TShiftState, int, TPoint, bool& handled) {
        ++aTurns;
        handled = aUses;
    };
    // At the first turn a leaves handled false, so the form receives 120; at the second a handles
    // it, so the form receives nothing, yet a is asked both times.
    pmtest::wheel(f.a, TPoint(5, 5), 120);
    aUses = true;
    pmtest::wheel(f.a, TPoint(5, 5), -120);
    EXPECT_EQ(aTurns, 2);
    EXPECT_EQ(formTurns, (std::vector<int>{120}));
}

TEST(Mouse, CaptureGetsMovesOutsideAndHearsWhenItEnds)
{
    TwoControls f;
    std::vector<TPoint> movesA;
    int movesB = 0;
    f.a.OnMouseMove = [&](TWinControl*, TShiftState, int x, int y) { movesA.push_back(TPoint(x, y)); };
    f.b.OnMouseMove = [&](TWinControl*, TShiftState, int, int) { ++movesB; };
    std::vector<LPARAM> changedA, changedB;
    // Both hooks chain to the saved procedures so the mouse events still reach OnMouseMove.
    TWndMethod oldA = f.a.WindowProc, oldB = f.b.WindowProc;
    f.a.WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_CAPTURECHANGED)
            changedA.push_back(m.LParam);
        oldA(m);
    };
    f.b.WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_CAPTURECHANGED)
            changedB.push_back(m.LParam);
        oldB(m);
    };

    // While a holds the capture, a move over b goes to a in a's coordinates: b's (5, 6) plus b's
    // offset of 100 gives (105, 6).
    SetCapture(f.a.Handle());
    pmtest::mouseMove(f.b, TPoint(5, 6));   // over b, no button held
    ASSERT_FALSE(movesA.empty());
    EXPECT_EQ(movesA.back(), TPoint(105, 6));
    EXPECT_EQ(movesB, 0);

    // SetCapture answers the previous holder, and that holder is told of the change with the new
    // holder's handle in LParam.
    EXPECT_EQ(SetCapture(f.b.Handle()), f.a.Handle());
    EXPECT_EQ(changedA, (std::vector<LPARAM>{LPARAM(f.b.Handle())}));
    EXPECT_EQ(SetCapture(f.b.Handle()), f.b.Handle());
    EXPECT_TRUE(changedB.empty()) << "taking the capture one holds already changes nothing";
    // Releasing tells the holder with an LParam of 0, since no window takes the capture.
    ReleaseCapture();
    EXPECT_EQ(changedB, (std::vector<LPARAM>{0}));
    EXPECT_EQ(GetCapture(), 0u);

    // A press captures (csCaptureMouse) and the release ends it, with the notice.
    changedA.clear();
    pmtest::mousePress(f.a, TPoint(5, 5));
    EXPECT_EQ(GetCapture(), f.a.Handle());
    // The point (150, 70) lies outside a's 50 x 50 area, yet the held capture still delivers the
    // move to a.
    pmtest::mouseMove(f.a, TPoint(150, 70));
    EXPECT_EQ(movesA.back(), TPoint(150, 70));
    pmtest::mouseRelease(f.a, TPoint(150, 70));
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(changedA, (std::vector<LPARAM>{0}));
}

TEST(Mouse, APressOnAChildAsksMouseActivateFirst)
{
    TwoControls f;
    std::vector<unsigned> order;
    std::vector<TMessage> asked;
    // The form's answer to WM_MOUSEACTIVATE; 0 first, then MA_ACTIVATEANDEAT to check that the
    // press is dropped.
    LRESULT formAnswer = 0;
    TWndMethod oldA = f.a.WindowProc, oldForm = f.form.WindowProc;
    f.a.WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_MOUSEACTIVATE || m.Msg == WM_LBUTTONDOWN)
            order.push_back(m.Msg);
        if (m.Msg == WM_MOUSEACTIVATE)
            asked.push_back(m);
        oldA(m);
    };
    f.form.WindowProc = [&](TMessage& m) {
        // The form answers without calling its old procedure, so the answer the child sees is
        // formAnswer and nothing else.
        if (m.Msg == WM_MOUSEACTIVATE) {
            order.push_back(0);   // the parent, asked through the child's default procedure
            m.Result = formAnswer;
            return;
        }
        oldForm(m);
    };
    pmtest::mouseClick(f.a, TPoint(5, 5));
    EXPECT_EQ(order, (std::vector<unsigned>{WM_MOUSEACTIVATE, 0, WM_LBUTTONDOWN}));
    ASSERT_EQ(asked.size(), 1u);
    // WParam names the top-level window, here the form; the low word of LParam is the hit-test
    // code and the high word the mouse message that caused the question.
    EXPECT_EQ(HWND(asked[0].WParam), f.form.Handle());
    EXPECT_EQ(LOWORD(std::uintptr_t(asked[0].LParam)), unsigned(HTCLIENT));
    EXPECT_EQ(HIWORD(std::uintptr_t(asked[0].LParam)), WM_LBUTTONDOWN);

    order.clear();
    formAnswer = MA_ACTIVATEANDEAT;
    pmtest::mouseClick(f.a, TPoint(5, 5));
    EXPECT_EQ(order, (std::vector<unsigned>{WM_MOUSEACTIVATE, 0})) << "the press is eaten";
}

#include "platform/vcl/Menus.h"

TEST(Mouse, APopupMenuEndsTheCapture)
{
    TwoControls f;
    std::vector<LPARAM> changed;
    TWndMethod old = f.a.WindowProc;
    f.a.WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_CAPTURECHANGED)
            changed.push_back(m.LParam);
        old(m);
    };
    TMenuItem root;
    auto* item = new TMenuItem;
    item->Caption = "Item";
    root.Add(item);
    // Starts at a value other than 0, so the check can tell that the hook ran and read a released
    // capture.
    HWND holderWhileOpen = 99;
    // The hook stands in for showing the menu; it records who holds the capture while the menu is
    // open. The previous hook is returned and put back below, so later tests get the usual menu.
    auto previous = pmvcl::setPopupMenuHook([&](TMenuItem&, TPoint) {
        holderWhileOpen = GetCapture();
        return nullptr;
    });
    SetCapture(f.a.Handle());
    // The capture is held by a when the menu is tracked; it must be gone before the hook runs, and
    // a must be told with an LParam of 0.
    TrackPopupMenu(&root, TPM_RETURNCMD, 10, 10, f.form.Handle());
    pmvcl::setPopupMenuHook(previous);
    EXPECT_EQ(holderWhileOpen, 0u);
    EXPECT_EQ(changed, (std::vector<LPARAM>{0}));
}
