// The live-wire search and the lasso tool in a real picture window: link costs, paths along
// edges, settling of shared stretches, yielding to input, and the lasso's clicks, keys and closing.
#include "canvas/session/ModalSessions.h"
#include "canvas/tools/LiveWire.h"
#include "canvas/tools/SelLassoToolMode.h"
#include "model/pixels/Selection.h"
#include "platform/win32/QueueStatus.h"
#include "tests/canvas/frame/FrameTestSupport.h"
#include "toolpanels/SelToolPanels.h"

#include <memory>
#include <vector>

using namespace frametest;

namespace {

std::unique_ptr<PM::Picture> uniform(int w, int h)
{
    auto p = std::make_unique<PM::Picture>(GSize(w, h));
    // A flat grey fill gives every cell the same neighbours, so only the direction of a step
    // changes its cost.
    p->background()->fill(GColor(90, 90, 90, 255));
    return p;
}

// Dark above row 20, bright from it on: a strong horizontal edge.
std::unique_ptr<PM::Picture> edged(int w, int h)
{
    auto p = std::make_unique<PM::Picture>(GSize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p->background()->pixMap(false)->row(y)[x] = y < 20 ? 0xFF101010u : 0xFFE0E0E0u;
    return p;
}

struct InputWaiting {
    explicit InputWaiting(bool waiting)
    {
        // While waiting is set, the hook reports the asked flags in both 16-bit halves of its
        // result; otherwise it reports 0. The previous hook is kept and put back by the
        // destructor.
        previous = pmwin32::setQueueStatusHook([waiting](unsigned f) { return waiting ? (f << 16 | f) : 0u; });
    }
    ~InputWaiting() { pmwin32::setQueueStatusHook(previous); }
    pmwin32::QueueStatusHook previous;
};

} // namespace

TEST(LiveWire, UniformPicturesCostByStepKind)
{
    auto picture = uniform(20, 20);
    LiveWire wire;
    ASSERT_TRUE(wire.init(picture.get()));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(wire.linkCost(GPoint(10, 10), i), i % 2 ? 162 : 229) << "direction " << i;
    EXPECT_LE(LiveWire::bytesPerCell(), 13u);

    InputWaiting none(false);
    // From x = 2 to x = 9 inclusive is eight points, all on row 5.
    auto straight = wire.pathBetween(GPoint(2, 5), GPoint(9, 5));
    ASSERT_TRUE(straight);
    EXPECT_EQ(straight->path.size(), 8u);
    for (const GPoint& p : straight->path)
        EXPECT_EQ(p.y, 5);
    // Three diagonal steps replace six straight ones; the rest run straight.
    auto bent = wire.pathBetween(GPoint(0, 0), GPoint(5, 3));
    ASSERT_TRUE(bent);
    EXPECT_EQ(bent->path.size(), 6u);
    EXPECT_EQ(bent->path.front(), GPoint(0, 0));
    EXPECT_EQ(bent->path.back(), GPoint(5, 3));
}

TEST(LiveWire, PathsFollowAStrongEdge)
{
    auto picture = edged(80, 40);
    LiveWire wire;
    ASSERT_TRUE(wire.init(picture.get()));
    InputWaiting none(false);
    // The seed sits on the first bright row, so the cheapest route runs along rows 19 and 20.
    wire.setSeed(GPoint(5, 20));
    auto path = wire.pathTo(GPoint(70, 20));
    ASSERT_TRUE(path);
    for (const GPoint& p : path->path)
        EXPECT_TRUE(p.y == 19 || p.y == 20) << p.x << "," << p.y;
    EXPECT_FALSE(path->fixed);
    // x = 80 lies outside an 80-pixel-wide picture, so no path is given. The search is still
    // running afterwards.
    EXPECT_EQ(wire.pathTo(GPoint(80, 20)), nullptr) << "outside";
    EXPECT_TRUE(wire.isSearching());
}

TEST(LiveWire, SharedStretchesSettleAfterElevenMoves)
{
    auto picture = edged(80, 40);
    LiveWire wire;
    ASSERT_TRUE(wire.init(picture.get()));
    InputWaiting none(false);
    wire.setSeed(GPoint(5, 20));
    // The pointer moves back and forth between (70, 20) and (60, 20): the stretch up to (60, 20)
    // is on every path.
    std::unique_ptr<LiveWirePath> last;
    int firstFixed = -1;
    for (int move = 1; move <= 20 && firstFixed < 0; ++move) {
        // Odd moves aim at (60, 20) and even moves at (70, 20). Move 11 is odd, so the first
        // settled path ends at (60, 20).
        last = wire.pathTo(GPoint(move % 2 ? 60 : 70, 20));
        ASSERT_TRUE(last);
        if (last->fixed)
            firstFixed = move;
    }
    EXPECT_EQ(firstFixed, 11) << "more than ten passes settle a stretch";
    EXPECT_EQ(last->path.back(), GPoint(60, 20));
    EXPECT_EQ(last->path.front(), GPoint(5, 20));
    EXPECT_TRUE(last->path.back().y == 19 || last->path.back().y == 20) << "settled along the edge";
}

TEST(LiveWire, WaitingInputInterruptsAndResumeCompletes)
{
    // With input waiting from the start, neither pathTo nor resume gives a path, and the search
    // for (120, 60) is left pending.
    auto picture = uniform(128, 64); // 8192 cells: the input test comes at once
    LiveWire wire;
    ASSERT_TRUE(wire.init(picture.get()));
    {
        InputWaiting waiting(true);
        wire.setSeed(GPoint(1, 1));
        EXPECT_EQ(wire.pathTo(GPoint(120, 60)), nullptr);
        EXPECT_EQ(wire.resume(), nullptr);
    }
    InputWaiting none(false);
    // Once no input is waiting, resume finishes the pending search for the earlier target.
    auto path = wire.resume();
    ASSERT_TRUE(path);
    EXPECT_EQ(path->path.back(), GPoint(120, 60));
}

TEST(LiveWire, RefusedPicturesGiveNoPaths)
{
    // A width of 65536 is refused, and every path call on the uninitialised wire then returns
    // null.
    PM::Picture wide(GSize(65536, 2));
    LiveWire wire;
    EXPECT_FALSE(wire.init(&wide)) << "node coordinates are 16 bits";
    wire.setSeed(GPoint(1, 1));
    EXPECT_EQ(wire.pathTo(GPoint(5, 1)), nullptr);
    EXPECT_EQ(wire.resume(), nullptr);
    EXPECT_EQ(wire.finish(), nullptr);
    EXPECT_EQ(wire.pathBetween(GPoint(1, 1), GPoint(5, 1)), nullptr);
    // 65535 is accepted as a width, and the same wire can be initialised again after a refusal.
    auto small = uniform(65535, 1);
    EXPECT_TRUE(wire.init(small.get()));
}

namespace {

class LassoTool : public FrameTest {
protected:
    // The frame shows a 600 x 400 gradient picture, with the default session started before the
    // lasso mode is selected. lasso is null if that mode is not a SelLassoToolMode.
    LassoTool() : frame(nullptr, gradientPicture(600, 400), nullptr)
    {
        showFrame(frame);
        EXPECT_TRUE(picture()->startDefaultSession());
        tools.setMode(tmSelLasso);
        lasso = dynamic_cast<SelLassoToolMode*>(tools.mode(tmSelLasso));
    }
    ~LassoTool() override
    {
        // Every modal session left open, the default one included, is discarded with mode 2.
        while (picture()->modalSessionCount() > 0)
            picture()->endModalSession(2);
    }
    PM::Picture* picture() { return frame.GetPicture(); }
    Selection& selection() { return *picture()->selection(); }
    void click(int x, int y)
    {
        // The pointer moves to the point before pressing, so the tool sees it there first.
        move(frame, x, y);
        press(frame, x, y);
        release(frame, x, y);
    }
    std::vector<uint8_t> selectionBytes()
    {
        // Reads the whole 600 x 400 mask as one block of bytes.
        return std::vector<uint8_t>(selection().data(), selection().data() + size_t(600) * 400);
    }
    // Corners (100, 100), (200, 100), (200, 200), the pointer resting at (100, 200).
    void threeCorners()
    {
        click(100, 100);
        click(200, 100);
        click(200, 200);
        move(frame, 100, 200);
    }

    TPicFrame frame;
    SelLassoToolMode* lasso = nullptr;
};

} // namespace

TEST_F(LassoTool, EnterAddsThePointersPositionAndSelects)
{
    threeCorners();
    ASSERT_NE(lasso->session(), nullptr);
    EXPECT_EQ(lasso->session()->anchors().size(), 3u);
    // Return adds the resting pointer as the fourth corner, closes the square from 100 to 200, and
    // ends the lasso session, leaving only the default one.
    pmtest::keyClick(frame, Qt::Key_Return);
    EXPECT_EQ(lasso->session(), nullptr);
    EXPECT_EQ(picture()->modalSessionCount(), 1);
    EXPECT_EQ(selection().row(150)[150], 255);
    EXPECT_EQ(selection().row(190)[120], 255) << "the last corner is where the pointer was";
    EXPECT_EQ(selection().row(250)[150], 0);
    EXPECT_EQ(lasso->pathOverlay().count(), 0);

    // One step below the ended lasso session: undo takes the polygon away, redo brings it back.
    EXPECT_EQ(picture()->undoActionName(), GString("Lasso mask"));
    ASSERT_TRUE(picture()->undo());
    EXPECT_EQ(selection().row(150)[150], 0);
    EXPECT_FALSE(picture()->canUndo());
    ASSERT_TRUE(picture()->redo());
    EXPECT_EQ(selection().row(150)[150], 255);
    EXPECT_EQ(selection().row(250)[150], 0);
}

TEST_F(LassoTool, AClickNearTheFirstPointCloses)
{
    struct Case {
        int dx, dy;
        bool closes;
    };
    // The closing zone is not a circle: (-11, -11) closes while (11, 0) and (0, -12) do not.
    for (Case c : {Case{-11, -11, true}, Case{10, 10, true}, Case{11, 0, false}, Case{0, -12, false}}) {
        threeCorners();
        click(100 + c.dx, 100 + c.dy);
        EXPECT_EQ(lasso->session() == nullptr, c.closes) << c.dx << "," << c.dy;
        // An open lasso is discarded, so the next case starts from no session and no anchors.
        if (lasso->session())
            picture()->endModalSession(2);
    }
}

TEST_F(LassoTool, KeysDiscardAndObjectsRefuse)
{
    // Backspace with only the first anchor discards the lasso.
    click(50, 50);
    ASSERT_NE(lasso->session(), nullptr);
    // With only one anchor, Backspace ends the lasso and the selection stays empty.
    pmtest::keyClick(frame, Qt::Key_Backspace);
    EXPECT_EQ(lasso->session(), nullptr);
    EXPECT_TRUE(selection().isEmpty());

    // Backspace drops the last corner; Escape leaves the selection as it was.
    ASSERT_TRUE(selection().selectRect(0, GRect(10, 10, 40, 40), 0));
    // Bounds are brought up to date before the snapshot.
    selection().updateBounds();
    const std::vector<uint8_t> before = selectionBytes();
    threeCorners();
    pmtest::keyClick(frame, Qt::Key_Backspace);
    ASSERT_NE(lasso->session(), nullptr);
    EXPECT_EQ(lasso->session()->anchors().size(), 2u);
    EXPECT_EQ(lasso->pathOverlay().last(), GPoint(200, 100));
    // Escape discards the lasso and gives back the selection bytes taken before it began.
    pmtest::keyClick(frame, Qt::Key_Escape);
    EXPECT_EQ(lasso->session(), nullptr);
    EXPECT_EQ(selectionBytes(), before);

    // A press on an object starts nothing.
    auto* object = new PM::Object(GPoint(300, 200), GSize(50, 50), picture());
    ASSERT_TRUE(picture()->insertLayer(object, 0));
    // A click on the object makes it current, and no lasso session starts.
    click(320, 220);
    EXPECT_EQ(lasso->session(), nullptr);
    EXPECT_EQ(picture()->currentObject(), object);
}

TEST_F(LassoTool, AMagneticLassoClosesAlongTheLiveWire)
{
    InputWaiting none(false);
    lasso->setMagnetic(true);
    EXPECT_EQ(lasso->name(), GString("SelMagnLasso"));
    threeCorners();
    ASSERT_NE(lasso->session(), nullptr);
    EXPECT_TRUE(lasso->session()->isMagnetic());
    // In magnetic mode the overlay holds the searched points between the corners, more than the
    // three corners alone.
    EXPECT_GT(lasso->pathOverlay().count(), 3) << "the corners are joined by searched paths";
    pmtest::keyClick(frame, Qt::Key_Return);
    EXPECT_EQ(lasso->session(), nullptr);
    EXPECT_EQ(selection().row(150)[170], 255);
    EXPECT_EQ(selection().row(300)[300], 0);
    // Switching the variant discards a running lasso.
    click(50, 50);
    ASSERT_NE(lasso->session(), nullptr);
    // Changing the variant while a lasso runs ends that lasso.
    lasso->setMagnetic(false);
    EXPECT_EQ(lasso->session(), nullptr);
}

TEST_F(LassoTool, AMagneticLassoTooWideToSearchKeepsItsClicks)
{
    // The live wire refuses a 65536-pixel width, so the magnetic lasso falls back to plain clicks.
    // The overlay then holds just the three clicked points.
    TPicFrame wide(nullptr, new PM::Picture(GSize(65536, 300)), nullptr);
    showFrame(wide);
    ASSERT_TRUE(wide.GetPicture()->startDefaultSession());
    lasso->setMagnetic(true);
    for (GPoint p : {GPoint(20, 20), GPoint(200, 20), GPoint(200, 200)}) {
        move(wide, p.x, p.y);
        press(wide, p.x, p.y);
        release(wide, p.x, p.y);
    }
    ASSERT_NE(lasso->session(), nullptr);
    EXPECT_EQ(lasso->session()->anchors().size(), 3u);
    EXPECT_EQ(lasso->pathOverlay().count(), 3);
    // The lasso is discarded on the wide picture, which has its own default session.
    wide.GetPicture()->endModalSession(2);
}
