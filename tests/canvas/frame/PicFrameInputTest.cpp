// The picture window's input: what reaches the tool (drag threshold, double clicks, second
// buttons, the space-bar hand), auto-scroll, brush repeat, pop-up menus, drops, activation and
// closing.
#include "canvas/brush/Brush.h"
#include "libs/GCL/GClipboardFormat.h"
#include "libs/GCL/GStringTable.h"
#include "platform/vcl/InputEvents.h"
#include "model/pixels/Selection.h"
#include "platform/vcl/Menus.h"
#include "tests/canvas/frame/FrameTestSupport.h"
#include "tests/support/CaptureThieves.h"
#include "ui/skin/EditDlg.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace frametest;

namespace {

class PicFrameInputTest : public FrameTest {
protected:
    // A 2000 x 1500 picture in a shown 400 x 300 window scrolled to (200, 200).
    PicFrameInputTest() : frame(nullptr, gradientPicture(2000, 1500), nullptr)
    {
        showFrame(frame);
        frame.ScrollTo(GPoint(200, 200));
    }
    // Declared as a member, so it is built after FrameTest's constructor has installed the
    // recording tool and destroyed before FrameTest's destructor restores the gamma setting.
    TPicFrame frame;
};

// Chooses the item with the caption in the next pop-up menu, after the test has looked at it.
struct MenuChoice {
    // Installs a pop-up menu hook for as long as the object lives. The hook writes down each
    // item's caption and enabled flag and returns the item whose caption matches exactly, or null
    // when none matches, so a test can look at a menu without choosing.
    explicit MenuChoice(std::string caption = "")
    {
        // The old hook is kept so the destructor can put it back. The lambda captures this, so the
        // object has to stay where it is while the hook is installed.
        previous = pmvcl::setPopupMenuHook([this, caption](TMenuItem& menu, TPoint) -> TMenuItem* {
            TMenuItem* chosen = nullptr;
            // Captions are appended, not replaced, so two menus shown during one MenuChoice would
            // run together. The tests use a fresh MenuChoice for each menu.
            for (int i = 0; i < menu.Count(); ++i) {
                captions.push_back(menu.Items(i)->Caption);
                enabled.push_back(menu.Items(i)->Enabled);
                if (menu.Items(i)->Caption == caption)
                    chosen = menu.Items(i);
            }
            return chosen;
        });
    }
    ~MenuChoice() { pmvcl::setPopupMenuHook(previous); }
    pmvcl::PopupMenuHook previous;
    // Parallel to enabled: entry i of each belongs to item i of the menu.
    std::vector<std::string> captions;
    std::vector<bool> enabled;
};

// The events from the first press on (a press moves the pointer there first).
std::vector<std::string> fromPress(const std::vector<std::string>& log)
{
    // With no press in the log the search reaches the end, and the result is empty. Moves sent
    // earlier to place the pointer are left out. For example, {"move 100,100", "down 100,100 b0",
    // "up 100,100 b0"} becomes its last two entries.
    auto it = std::find_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("down", 0) == 0; });
    return std::vector<std::string>(it, log.end());
}

} // namespace

TEST_F(PicFrameInputTest, DragThresholdSwallowsSmallMoves)
{
    tool->dragThreshold = true;
    // The first move outside the square from (96, 96) to (104, 104), exclusive, starts the drag.
    for (GPoint out : {GPoint(104, 100), GPoint(95, 100), GPoint(100, 104)}) {
        tool->log.clear();
        press(frame, 100, 100);
        // Both points stay inside the square, at offsets +3 and -4 from the press. The three
        // points the loop tries are +4 right, -5 left and +4 down, so each lies just outside the
        // square on one side.
        move(frame, 103, 96);
        move(frame, 96, 103);
        move(frame, out.x, out.y);
        // Once the drag has started, a move back inside the square is passed on.
        move(frame, 101, 101);
        release(frame, 101, 101);
        const std::vector<std::string> expected = {
            "down 100,100 b0", "move " + std::to_string(out.x) + "," + std::to_string(out.y), "move 101,101",
            "up 101,101 b0"};
        EXPECT_EQ(fromPress(tool->log), expected) << out.x << "," << out.y;
    }
    tool->dragThreshold = false;
    tool->log.clear();
    press(frame, 100, 100);
    move(frame, 101, 100);
    release(frame, 101, 100);
    EXPECT_EQ(fromPress(tool->log), (std::vector<std::string>{"down 100,100 b0", "move 101,100", "up 101,100 b0"}))
        << "without the threshold every move passes";
}

TEST_F(PicFrameInputTest, DoubleClickReleaseAndSecondButtonsReachNoTool)
{
    // The double click gives the tool one "dbl", with exactly one down and one up around it.
    pmtest::mouseDoubleClick(frame, at(frame, 50, 50));
    EXPECT_EQ(tool->count("dbl"), 1);
    EXPECT_EQ(tool->count("down"), 1) << "the second press of a double click is ignored";
    EXPECT_EQ(tool->count("up"), 1) << "the release after the double click reaches no tool";
    tool->log.clear();
    // A plain click after the double click reaches the tool in full, so nothing from the double
    // click carries over.
    press(frame, 60, 60);
    release(frame, 60, 60);
    EXPECT_EQ(fromPress(tool->log), (std::vector<std::string>{"down 60,60 b0", "up 60,60 b0"}));

    tool->log.clear();
    press(frame, 70, 70);
    // A right press during a left drag sends the tool neither a down nor an up for the right
    // button. The left button's up still arrives.
    press(frame, 70, 70, Qt::RightButton);
    release(frame, 70, 70, Qt::RightButton);
    release(frame, 70, 70);
    EXPECT_EQ(fromPress(tool->log), (std::vector<std::string>{"down 70,70 b0", "up 70,70 b0"}));
}

TEST_F(PicFrameInputTest, SpaceBarGivesTheHandForAWhile)
{
    // Key events go to the focused window, so the frame takes focus before the space bar is
    // pressed.
    frame.SetFocusToWindow();
    move(frame, 80, 80);
    pmtest::keyPress(frame, Qt::Key_Space);
    // CurrentToolMode(true) is the mode in effect, including the temporary hand.
    // CurrentToolMode(false) is the chosen tool underneath it.
    ASSERT_NE(frame.CurrentToolMode(true), nullptr);
    EXPECT_EQ(frame.CurrentToolMode(true)->id(), tmHand);
    EXPECT_EQ(frame.CurrentToolMode(false), tool);
    // An auto-repeated space keeps the hand and does not toggle it off.
    pmtest::keyRepeat(frame, Qt::Key_Space);
    EXPECT_EQ(frame.CurrentToolMode(true)->id(), tmHand);
    pmtest::keyRelease(frame, Qt::Key_Space);
    EXPECT_EQ(frame.CurrentToolMode(true), tool);
    EXPECT_EQ(tool->count("key"), 0) << "the space bar is the window's";

    press(frame, 80, 80);
    pmtest::keyPress(frame, Qt::Key_Space);
    EXPECT_EQ(frame.CurrentToolMode(true), tool) << "not while the left button is down";
    pmtest::keyRelease(frame, Qt::Key_Space);
    release(frame, 80, 80);

    // The tool answers keyDown with keysUsed, which is still true here, so the space reaches it as
    // key 32 with no character.
    tool->spaceHand = false;   // a tool that edits text takes the space bar as a key
    tool->log.clear();
    pmtest::keyClick(frame, Qt::Key_Space);
    EXPECT_EQ(frame.CurrentToolMode(true), tool);
    EXPECT_EQ(tool->log, (std::vector<std::string>{"key 32", "keyup 32"}));
    // A key the tool leaves unused types its character for the tool.
    tool->keysUsed = false;
    tool->log.clear();
    pmtest::keyClick(frame, Qt::Key_A);
    EXPECT_EQ(tool->log, (std::vector<std::string>{"key 65", "char a", "keyup 65"}));
}

// Every typed character reaches the tool whole: Latin-1 and beyond it, and a character beyond the
// basic plane, which the window hears as two UTF-16 halves. A half without its partner goes on
// as it is, for the tool to refuse.
TEST_F(PicFrameInputTest, TypedCharactersReachTheToolWhole)
{
    tool->keysUsed = false;
    const struct {
        const char16_t* typed;
        std::vector<std::string> heard;
    } cases[] = {
        {u"\u00E9", {"char U+00E9"}},
        {u"\u20AC", {"char U+20AC"}},
        {u"\u03A9\u0416", {"char U+03A9", "char U+0416"}},
        {u"\u4E2D", {"char U+4E2D"}},
        {u"\U0001F600", {"char U+1F600"}},
        {u"\xD83Dx", {"char U+D83D", "char x"}},
        {u"\xDE00", {"char U+DE00"}},
    };
    // Qt::Key_unknown carries only the text, so the character comes through the text path alone.
    // The key and keyup entries are filtered out below.
    for (const auto& c : cases) {
        tool->log.clear();
        // Sent to the top-level window, the way real typing arrives.
        QTest::sendKeyEvent(QTest::Click, pmtest::windowOf(frame), Qt::Key_unknown,
                            QString::fromUtf16(c.typed), Qt::NoModifier);
        std::vector<std::string> chars;
        for (const std::string& e : tool->log)
            if (e.rfind("char ", 0) == 0)
                chars.push_back(e);
        EXPECT_EQ(chars, c.heard) << QString::fromUtf16(c.typed).toStdString();
    }
}

TEST_F(PicFrameInputTest, AutoScrollMovesByTheDistanceOutsideTheInnerArea)
{
    // Advancing this clock drives the window's timers, so auto-scroll and brush repeat run only
    // when the test advances it.
    pmtest::TestClock clock;
    tool->scrolls = true;
    // Starting at x 50 leaves room for a few steps to the left before the scroll reaches 0.
    frame.ScrollTo(GPoint(50, 200));
    press(frame, 100, 100);
    move(frame, 10, 100);
    ASSERT_TRUE(frame.IsAutoScrolling());
    // With the pointer at x 10, each 50 ms moves the view 20 pixels left: 50 becomes 30, then 10.
    // The next 100 ms would go below 0, so the scroll stops at 0. Y stays at 200 because the
    // pointer's y is inside the band.
    clock.advance(50);
    EXPECT_EQ(frame.scrollX(), 30);
    EXPECT_EQ(frame.scrollY(), 200);
    clock.advance(50);
    EXPECT_EQ(frame.scrollX(), 10);
    clock.advance(100);
    EXPECT_EQ(frame.scrollX(), 0) << "stops at the range's start";
    move(frame, 100, 100);
    EXPECT_FALSE(frame.IsAutoScrolling()) << "moving out of the band stops it";
    move(frame, 10, 100);
    EXPECT_TRUE(frame.IsAutoScrolling());
    release(frame, 10, 100);
    EXPECT_FALSE(frame.IsAutoScrolling()) << "the release stops it";
}

TEST_F(PicFrameInputTest, BrushRepeatFollowsTheFlowRate)
{
    pmtest::TestClock clock;
    BrushParams params;
    const uint8_t tip = 255;
    auto* brush = new PM::Brush(params, &tip, "b");
    tool->setBrush(brush);
    // Flow rate: repeats in 300 ms of a resting pointer. Flow 100 repeats on every tick of the
    // timer, which the system runs at most every 10 ms.
    struct Case {
        int flow, repeats;
    } cases[] = {{0, 0}, {10, 3}, {100, 30}};
    for (const Case& c : cases) {
        brush->setSpray(c.flow);
        press(frame, 120, 120);
        // Switched on after the press and before the log is cleared, so only the repeats are
        // counted, not the press itself.
        frame.SetBrushRepeat(true);
        tool->log.clear();
        clock.advance(300);
        EXPECT_EQ(tool->count("move"), c.repeats) << "flow " << c.flow;
        // Switched off before the release, so no repeat leaks into the next case.
        frame.SetBrushRepeat(false);
        release(frame, 120, 120);
    }
    brush->setSpray(100);
    frame.SetBrushRepeat(true);
    tool->log.clear();
    clock.advance(50);
    EXPECT_EQ(tool->count("move"), 0) << "only while a button is down";
    frame.SetBrushRepeat(false);
}

TEST_F(PicFrameInputTest, ObjectMenuListsTheObjectsUnderThePoint)
{
    PM::Picture* p = frame.GetPicture();
    // Lower covers picture 200..300 and upper covers 250..350, so (260, 260) lies in both and
    // (210, 210) lies only in lower.
    auto* lower = new PM::Object(GPoint(200, 200), GSize(100, 100), p);
    auto* upper = new PM::Object(GPoint(250, 250), GSize(100, 100), p);
    // Inserted at -1 one after the other, lower becomes layer 1 and upper layer 2, with the
    // background at 0. That is why choosing lower makes index 1 current.
    ASSERT_TRUE(p->insertLayer(lower, -1));
    ASSERT_TRUE(p->insertLayer(upper, -1));
    lower->setName("Lower & co");
    upper->setName("Upper");
    p->background()->setName("Ground");
    const GPoint w = frame.PictureToView(GPoint(260, 260));
    {
        // The menu shows the ampersand in the name doubled, so the caption to choose is written
        // doubled as well.
        MenuChoice choice("Lower && co");
        frame.ShowObjectPopup(w, false);
        ASSERT_GE(choice.captions.size(), 5u);
        EXPECT_EQ(choice.captions[0], "Upper") << "topmost first";
        EXPECT_EQ(choice.captions[1], "Lower && co");
        EXPECT_EQ(choice.captions[2], "Ground") << "the background is under every point";
        EXPECT_EQ(choice.captions[3], "-");
        // After the separator comes the entry that the next test chooses as object-from-mask.
        EXPECT_EQ(choice.captions[4], std::string(LoadRStrG(49822).c_str()));
    }
    EXPECT_EQ(p->currentLayerIndex(), 1) << "choosing an object makes it current";
    {
        MenuChoice choice;
        frame.ShowObjectPopup(frame.PictureToView(GPoint(210, 210)), false);
        ASSERT_GE(choice.captions.size(), 4u);
        EXPECT_EQ(choice.captions[0], "Lower && co") << "last time's entries are gone";
        EXPECT_EQ(choice.captions[1], "Ground");
        EXPECT_EQ(choice.captions[2], "-");
        EXPECT_EQ(choice.captions[3], std::string(LoadRStrG(49822).c_str()));
    }
    std::vector<FrameCommand> commands;
    shell.hooks.frameCommand = [&](FrameCommand c) { commands.push_back(c); };
    {
        MenuChoice choice(LoadRStrG(49257).c_str());
        frame.ShowObjectPopup(frame.PictureToView(GPoint(10, 10)), false);
        ASSERT_GE(choice.captions.size(), 3u);
        EXPECT_EQ(choice.captions[0], "Ground") << "no object there";
        EXPECT_EQ(choice.captions[2], std::string(LoadRStrG(49822).c_str()));
    }
    {
        MenuChoice choice(LoadRStrG(49443).c_str());
        frame.ShowZoomPopup(GPoint(5, 5));
        EXPECT_EQ(choice.captions.size(), 4u);
    }
    // Only the chosen entries that issue commands show up here, in order: Cut from the object
    // menu, then ZoomIn from the zoom menu.
    EXPECT_EQ(commands, (std::vector<FrameCommand>{FrameCommand::Cut, FrameCommand::ZoomIn}));
}

TEST_F(PicFrameInputTest, ObjectFromMaskAddsOneObjectInOneUndoStepAndTakesTheMover)
{
    PM::Picture* p = frame.GetPicture();
    // Makes sure the picture has a modal session before the menu command, starting the default one
    // only when none is open.
    if (p->modalSessionCount() == 0) {
        ASSERT_TRUE(p->startDefaultSession());
    }
    std::vector<FrameCommand> commands;
    shell.hooks.frameCommand = [&](FrameCommand c) { commands.push_back(c); };
    const GString objectFromMask = LoadRStrG(49822);
    {
        MenuChoice choice(objectFromMask.c_str());
        frame.ShowObjectPopup(frame.PictureToView(GPoint(300, 300)), false);
    }
    EXPECT_EQ(p->layerCount(), 1) << "nothing selected, nothing made";
    EXPECT_TRUE(commands.empty());

    ASSERT_TRUE(p->selection()->selectRect(0, GRect(220, 230, 260, 250), 0));
    // Recorded so the test can check that making the object adds exactly one undo step.
    const int steps = p->undoSteps();
    {
        MenuChoice choice(objectFromMask.c_str());
        frame.ShowObjectPopup(frame.PictureToView(GPoint(300, 300)), false);
    }
    ASSERT_EQ(p->layerCount(), 2);
    EXPECT_EQ(p->undoSteps(), steps + 1);
    // The new object covers exactly the selected rectangle.
    EXPECT_EQ(p->layer(1)->rect(), ClipRect(220, 230, 260, 250));
    EXPECT_TRUE(p->selection()->isEmpty()) << "the mask went into the object";
    EXPECT_EQ(commands, (std::vector<FrameCommand>{FrameCommand::SelectMoverTool}));
    // One undo removes the object and brings back the selection it was made from.
    ASSERT_TRUE(p->undo());
    EXPECT_EQ(p->layerCount(), 1);
    EXPECT_EQ(p->selection()->bounds(), ClipRect(220, 230, 260, 250));
}

TEST_F(PicFrameInputTest, RenameAsksForTheCurrentLayersName)
{
    int refreshed = 0;
    shell.hooks.refreshObjectManager = [&] { ++refreshed; };
    PM::Layer* background = frame.GetPicture()->currentLayer();
    background->setName("Background");
    GString offered;
    // Chooses Rename and, once the dialog runs, answers it.
    auto rename = [&](const char* name, TModalResult answer) {
        bool found = false;
        // A zero-delay timer runs only once an event loop turns. Here that is the edit dialog's
        // modal loop inside ShowObjectPopup, so `found` and `offered` are still in scope when it
        // runs. It reads the offered text, types the new name and closes the dialog with the
        // answer.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = dynamic_cast<TEditDlg*>(pmvcl::controlOfWidget(w)); d && d->Modal()) {
                    found = true;
                    offered = d->GetText();
                    d->SetText(name);
                    d->SetModalResult(answer);
                }
        });
        MenuChoice choice(LoadRStrG(50106).c_str());
        frame.ShowObjectPopup(GPoint(5, 5), false);
        return found;
    };
    ASSERT_TRUE(rename("Sky", mrOk));
    EXPECT_EQ(offered, GString("Background"));
    EXPECT_EQ(background->name(), GString("Sky"));
    // The name changes only on OK, and the count shows one refresh per rename.
    EXPECT_EQ(refreshed, 1);
    ASSERT_TRUE(rename("Sea", mrCancel));
    EXPECT_EQ(background->name(), GString("Sky")) << "cancelled";
    EXPECT_EQ(refreshed, 2) << "the object manager is refreshed either way";
}

TEST_F(PicFrameInputTest, DropsHandTheDataWithItsTrueSize)
{
    // Format 1 is registered so that the layer data in a drag is reported as format 1, as the
    // first drop's check shows.
    ASSERT_TRUE(registerClipboardFormat(1, "PictoMender Layer 1.0"));
    ASSERT_TRUE(frame.RegisterDropTarget());
    struct Drop {
        uint8_t format;
        std::string bytes;
        GPoint at;
    };
    std::vector<Drop> drops;
    // Copies exactly `size` bytes, so the recorded string shows the size the window passed,
    // including any zero bytes.
    shell.hooks.dropOnPictureFrame = [&](TPicFrame* f, uint8_t format, const void* data, std::size_t size, GPoint p) {
        EXPECT_EQ(f, &frame);
        drops.push_back({format, std::string(static_cast<const char*>(data), size), p});
    };
    // Client points are shifted by the non-client insets into the widget's coordinates. Enter
    // comes before drop, the order a real drag delivers.
    auto drag = [&](const QMimeData& mime, QPoint clientPoint) {
        QWidget* w = frame.Widget();
        const TRect nc = frame.NcInsets();
        const QPoint p = clientPoint + QPoint(nc.Left, nc.Top);
        QDragEnterEvent enter(p, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &enter);
        QDropEvent drop(QPointF(p), Qt::CopyAction | Qt::MoveAction, &mime, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &drop);
    };
    // A layer block whose header would claim more than it holds: the size says what is there.
    QMimeData both;
    // The explicit length keeps all five bytes, including the zero byte in the middle.
    both.setData("application/x-pictomender-layer-1.0", QByteArray("\xff\xff\x00\x10L", 5));
    QImage img(2, 2, QImage::Format_ARGB32);
    img.fill(Qt::red);
    both.setImageData(img);
    drag(both, QPoint(30, 40));
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].format, 1) << "a drag offering both formats is a layer";
    EXPECT_EQ(drops[0].bytes, std::string("\xff\xff\x00\x10L", 5));
    // The drop point reaches the hook in picture coordinates, not window coordinates.
    EXPECT_EQ(drops[0].at, frame.ViewToPicture(GPoint(30, 40)));

    QMimeData bitmap;
    bitmap.setImageData(img);
    drag(bitmap, QPoint(5, 6));
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_EQ(drops[1].format, 253);
    // A 2 x 2 image arrives as more than 40 bytes.
    EXPECT_GT(drops[1].bytes.size(), 40u) << "the bitmap's header and pixels";
}

TEST_F(PicFrameInputTest, ActivationAndClosingAskTheMainWindow)
{
    std::vector<std::string> calls;
    shell.hooks.pictureFrameActivated = [&](TPicFrame*) { calls.push_back("activated"); };
    shell.hooks.pictureFrameDeactivated = [&](TPicFrame*) { calls.push_back("deactivated"); };
    bool mayClose = false;
    shell.hooks.queryClosePictureFrame = [&](TPicFrame* f) {
        EXPECT_EQ(f, &frame);
        calls.push_back("close?");
        return mayClose;
    };
    frame.SetActive(false);
    frame.SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"deactivated", "activated"}));
    // The hook answers false, so CloseForm reports that the window stayed open.
    EXPECT_FALSE(frame.CloseForm());
    EXPECT_TRUE(frame.Visible()) << "a refused close keeps the window";
}

TEST(PicFrameClose, ClosingFreesTheWindowAndItsPicture)
{
    canvastest::ShellHooksGuard shell;
    // Allocated with new and never deleted by the test, because the close is expected to free the
    // frame itself.
    auto* f = new TPicFrame(nullptr, new PM::Picture(GSize(64, 64)), nullptr);
    bool asked = false;
    // The hook records that it was asked and allows the close.
    shell.hooks.queryClosePictureFrame = [&](TPicFrame*) { return asked = true; };
    // A QPointer becomes null when its widget is destroyed, which is how the loop below sees the
    // form go.
    QPointer<QWidget> widget = f->Widget();
    f->Show();
    EXPECT_TRUE(f->CloseForm());
    EXPECT_TRUE(asked);
    // The form's deletion waits in the event queue, so the loop gives it up to five rounds of
    // event processing.
    for (int i = 0; i < 5 && !widget.isNull(); ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(widget.isNull()) << "the form frees itself after its close";
}

TEST_F(PicFrameInputTest, AToolsPressEndsWhereThePointerWasWhenTheCaptureIsTaken)
{
    for (const pmtest::CaptureThief& thief : pmtest::captureThieves()) {
        SCOPED_TRACE(thief.what);
        // Shown and activated again on each round, because the previous thief may have taken
        // activation away.
        pmtest::showActive(frame);
        tool->log.clear();
        press(frame, 100, 100);
        move(frame, 120, 110);
        // While the press is held, the window holds the mouse capture.
        ASSERT_EQ(GetCapture(), frame.Handle());
        thief.take();
        EXPECT_EQ(GetCapture(), 0u);
        // Losing the capture ends the tool's press with an up at (120, 110), the pointer's last
        // known point, not at any later position.
        EXPECT_EQ(fromPress(tool->log), (std::vector<std::string>{"down 100,100 b0", "move 120,110", "up 120,110 b0"}));
        // The release goes elsewhere; the next press is a press of its own.
        pmtest::showActive(frame);
        // This release goes to another window. The next click has to reach the tool as a full
        // press and release of its own.
        release(frame, 130, 130);
        tool->log.clear();
        press(frame, 60, 60);
        release(frame, 60, 60);
        EXPECT_EQ(fromPress(tool->log), (std::vector<std::string>{"down 60,60 b0", "up 60,60 b0"}));
    }
}
