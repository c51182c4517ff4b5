// The frame panel: activation order, closing, maximising together and the arrangements.
#include "canvas/frame/PictureFramePanel.h"
#include "tests/canvas/frame/FrameTestSupport.h"

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

using namespace frametest;

namespace {

// Each case starts with a 900 x 600 panel at the origin, and the counter records every frame
// passed to the panel's activation listener, in call order.
class PictureFramePanelTest : public FrameTest {
protected:
    PictureFramePanelTest() : panel(nullptr)
    {
        place(panel, 0, 0, 900, 600);
        panel.setActivationListener(activations.make());
    }
    // The hook is cleared because closeAllFrames would otherwise ask a case's own hook, which may
    // refuse a window and holds that case's locals by reference; the event rounds then let posted
    // deletions of closed windows run while the panel still exists.
    ~PictureFramePanelTest() override
    {
        // Windows still open close without asking and are freed.
        shell.hooks.queryClosePictureFrame = nullptr;
        (void)panel.closeAllFrames();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // n windows added to the panel, each with its own picture.
    std::vector<TPicFrame*> addFrames(int n)
    {
        std::vector<TPicFrame*> added;
        for (int i = 0; i < n; ++i) {
            // SetBounds takes left, top, width and height, so each window covers (10, 10) to (210,
            // 160); the window added last is the active one, as the closing case asserts at its
            // start.
            auto* f = new TPicFrame(nullptr, new PM::Picture(GSize(64, 48)), &panel);
            f->SetBounds(10, 10, 200, 150);
            panel.addFrame(f);
            f->Show();
            added.push_back(f);
        }
        return added;
    }

    GcPictureFramePanel panel;
    widgettest::Counter<TPicFrame*> activations;
};

// A picture that writes its name into a shared list when it is destroyed.
struct CountedPicture : PM::Picture {
    CountedPicture(std::string n, std::vector<std::string>* l) : PM::Picture(GSize(32, 24)), name(std::move(n)), log(l) {}
    ~CountedPicture() override { log->push_back(name); }
    std::string name;
    std::vector<std::string>* log;
};

// Turns left, top, width and height into the left, top, right, bottom form the expectations use,
// with right and bottom exclusive.
GRect boundsOf(TPicFrame* f)
{
    return GRect(f->Left(), f->Top(), f->Left() + f->Width(), f->Top() + f->Height());
}

} // namespace

TEST_F(PictureFramePanelTest, MatrixAndTilesShareThePanel)
{
    std::vector<TPicFrame*> f = addFrames(3);
    // Three windows in 900 x 600 give two columns and two rows of 450 x 300 cells, filled row by
    // row, so the third starts the second row at (0, 300).
    panel.tileFramesMatrix();
    EXPECT_EQ(boundsOf(f[0]), GRect(0, 0, 450, 300));
    EXPECT_EQ(boundsOf(f[1]), GRect(450, 0, 900, 300));
    EXPECT_EQ(boundsOf(f[2]), GRect(0, 300, 450, 600));
    // Side by side each window is 900 / 3 = 300 wide; stacked below in the 700-wide panel each is
    // 600 / 3 = 200 tall.
    panel.tileFramesHorizontal();
    EXPECT_EQ(boundsOf(f[2]), GRect(600, 0, 900, 600));
    panel.setBounds(0, 0, 700, 600);
    panel.tileFramesVertical();
    EXPECT_EQ(boundsOf(f[1]), GRect(0, 200, 700, 400));

    // Four in a taller panel: the widest cells that are still at least as wide as tall.
    panel.setBounds(0, 0, 400, 600);
    addFrames(1);
    // The expected bounds mean 200 x 200 cells, two columns by three rows, with f[1] second in the
    // first row.
    panel.tileFramesMatrix();
    EXPECT_EQ(boundsOf(f[1]), GRect(200, 0, 400, 200));
}

TEST_F(PictureFramePanelTest, OneWindowGetsTheWholePanelFromEveryGrid)
{
    TPicFrame* f = addFrames(1)[0];
    panel.setBounds(0, 0, 700, 500);
    for (void (GcPictureFramePanel::*arrange)() : {&GcPictureFramePanel::tileFramesMatrix,
                                                    &GcPictureFramePanel::tileFramesHorizontal,
                                                    &GcPictureFramePanel::tileFramesVertical}) {
        // Bounds are reset before each arrangement so every pass shows that arrangement alone
        // filling the panel.
        f->SetBounds(5, 5, 200, 200);
        (panel.*arrange)();
        EXPECT_EQ(boundsOf(f), GRect(0, 0, 700, 500));
    }
}

TEST_F(PictureFramePanelTest, TwelveWindowsCascadeInTenSteps)
{
    panel.setBounds(0, 0, 700, 500);
    std::vector<TPicFrame*> f = addFrames(12);
    panel.cascadeFrames();
    for (int k = 0; k < 12; ++k) {
        // Each step moves 20 px down and right and wraps after ten, so windows 10 and 11 sit at 0
        // and 20 again; 520 x 320 is the 700 x 500 panel less 180, nine steps of 20.
        const int o = (k % 10) * 20;
        EXPECT_EQ(boundsOf(f[size_t(k)]), GRect(o, o, o + 520, o + 320)) << k;
    }
}

TEST_F(PictureFramePanelTest, ClosingTheActiveWindowActivatesTheOneBefore)
{
    std::vector<TPicFrame*> f = addFrames(3);
    ASSERT_EQ(panel.activeFrame(), f[2]);
    // Activating f[0] and then f[2] makes f[0] the window activated just before f[2].
    panel.setActiveFrame(f[0]);
    panel.setActiveFrame(f[2]);
    EXPECT_TRUE(f[2]->IsActive());
    EXPECT_FALSE(f[0]->IsActive());
    EXPECT_EQ(activations.calls.back(), f[2]);
    // The count taken here shows that activating f[2] again does not reach the listener.
    const int told = activations.count();
    panel.setActiveFrame(f[2]);
    EXPECT_EQ(activations.count(), told) << "activating the active window does nothing";

    // A window closing in the background leaves the active one active.
    EXPECT_TRUE(f[1]->CloseForm());
    EXPECT_EQ(panel.activeFrame(), f[2]);
    EXPECT_EQ(panel.frameCount(), 2);
    // f[1] is already closed, so f[0] is the only window left to take over from f[2].
    EXPECT_TRUE(panel.closeActiveFrame());
    EXPECT_EQ(panel.activeFrame(), f[0]) << "the window activated before";
    EXPECT_TRUE(f[0]->IsActive());
    EXPECT_TRUE(f[0]->CloseForm());
    EXPECT_EQ(panel.activeFrame(), nullptr);
    EXPECT_EQ(panel.frameCount(), 0);
}

// The program may end before the posted deletion of a closed window runs: freeing the panel's
// windows takes those as well as the open ones, each with its picture, and none of them is left to
// reach the panel after it is gone.
TEST_F(PictureFramePanelTest, FreeingTakesClosedAndOpenWindowsWithTheirPictures)
{
    std::vector<std::string> freed;
    std::vector<std::string> deactivated;
    shell.hooks.pictureFrameDeactivated = [&](TPicFrame* w) {
        // The cast holds because every window this case adds, in either panel, carries a
        // CountedPicture.
        deactivated.push_back(static_cast<CountedPicture*>(w->GetPicture())->name);
    };
    auto add = [&](GcPictureFramePanel& into, const char* name) {
        auto* f = new TPicFrame(nullptr, new CountedPicture(name, &freed), &into);
        f->SetBounds(10, 10, 200, 150);
        into.addFrame(f);
        f->Show();
        return f;
    };
    TPicFrame* a = add(panel, "a");
    add(panel, "b");
    TPicFrame* c = add(panel, "c");
    add(panel, "d");
    // Adding a, b, c, d leaves d active, so after activating a the most recent first order is a,
    // d, c, b; closing c leaves a, d, b open, which fixes the expected freeing order.
    panel.setActiveFrame(a);
    EXPECT_TRUE(c->CloseForm());
    EXPECT_TRUE(freed.empty()) << "a closed window waits for its posted deletion";
    ASSERT_EQ(panel.closedFrames().size(), 1u);
    panel.freeAllFrames();
    EXPECT_EQ(freed, (std::vector<std::string>{"c", "a", "d", "b"}))
        << "the closed window first, then the open ones most recently activated first";
    EXPECT_EQ(panel.frameCount(), 0);
    EXPECT_TRUE(panel.closedFrames().empty());
    EXPECT_EQ(panel.activeFrame(), nullptr);
    EXPECT_EQ(deactivated.back(), "a") << "the active window is switched inactive before it goes";
    // The posted deletions find nothing left to free.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(freed.size(), 4u);

    // A panel that goes frees its windows too, closed or open.
    freed.clear();
    {
        // A panel with no parent, freed at the end of this block while e is closed and awaiting
        // its deletion and f is still open.
        GcPictureFramePanel inner(nullptr);
        place(inner, 0, 0, 400, 300);
        TPicFrame* e = add(inner, "e");
        add(inner, "f");
        EXPECT_TRUE(e->CloseForm());
    }
    EXPECT_EQ(freed, (std::vector<std::string>{"e", "f"}));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(freed.size(), 2u);
}

TEST_F(PictureFramePanelTest, ClosingTheLastWindowSwitchesItInactive)
{
    std::vector<TPicFrame*> deactivated;
    shell.hooks.pictureFrameDeactivated = [&](TPicFrame* w) { deactivated.push_back(w); };
    std::vector<TPicFrame*> f = addFrames(2);
    // Whatever adding the windows reported is dropped, so only the closes are counted.
    deactivated.clear();
    EXPECT_TRUE(f[1]->CloseForm());
    EXPECT_EQ(deactivated, std::vector<TPicFrame*>{f[1]}) << "closing the active one of two";
    EXPECT_TRUE(f[0]->IsActive());
    EXPECT_TRUE(f[0]->CloseForm());
    EXPECT_EQ(deactivated, (std::vector<TPicFrame*>{f[1], f[0]})) << "and the last one alike";
    EXPECT_FALSE(f[0]->IsActive());
}

TEST_F(PictureFramePanelTest, FindFrameAndCloseAllStopAtARefusal)
{
    std::vector<TPicFrame*> f = addFrames(3);
    PM::Picture other(GSize(4, 4));
    EXPECT_EQ(panel.findFrame(&other), nullptr);
    EXPECT_EQ(panel.findFrame(f[1]->GetPicture()), f[1]);
    std::vector<TPicFrame*> asked;
    // The hook records each window it is asked about and refuses only f[1].
    shell.hooks.queryClosePictureFrame = [&](TPicFrame* w) {
        asked.push_back(w);
        return w != f[1];
    };
    EXPECT_FALSE(panel.closeAllFrames());
    // f[2], the most recent, is asked and closes; f[1] refuses, which stops the run, so f[0] is
    // never asked and f[0] and f[1] stay, with f[1] active.
    EXPECT_EQ(asked, (std::vector<TPicFrame*>{f[2], f[1]})) << "most recently activated first";
    EXPECT_EQ(panel.frameCount(), 2);
    EXPECT_EQ(panel.activeFrame(), f[1]);
    // Deleting the window outright, without closing it, still removes it and passes activation to
    // f[0].
    delete f[1];
    EXPECT_EQ(panel.frameCount(), 1) << "a window deleted without closing leaves the panel";
    EXPECT_EQ(panel.activeFrame(), f[0]);
}

TEST_F(PictureFramePanelTest, MaximisingOneMaximisesAll)
{
    panel.setBounds(0, 0, 700, 500);
    std::vector<TPicFrame*> f = addFrames(3);
    f[1]->SetWindowState(swsMaximized);
    for (TPicFrame* w : f) {
        EXPECT_TRUE(w->IsMaximized());
        EXPECT_EQ(boundsOf(w), GRect(0, 0, 700, 500));
    }
    panel.setBounds(0, 0, 640, 480);
    EXPECT_EQ(boundsOf(f[0]), GRect(0, 0, 640, 480)) << "maximised windows follow the panel";
    // Restoring any one window restores all three, each to the (10, 10) to (210, 160) bounds it
    // had before maximising.
    f[2]->SetWindowState(swsNormal);
    for (TPicFrame* w : f)
        EXPECT_FALSE(w->IsMaximized());
    EXPECT_EQ(boundsOf(f[0]), GRect(10, 10, 210, 160));
    f[0]->SetWindowState(swsMaximized);
    panel.cascadeFrames();
    for (TPicFrame* w : f)
        EXPECT_FALSE(w->IsMaximized()) << "arranging restores first";
}

TEST_F(PictureFramePanelTest, PaintsTheConfiguredColour)
{
    const QImage img = grab(panel);
    // The pixel at the panel's centre is compared with the configured colour, alpha dropped by
    // keeping the low 24 bits.
    EXPECT_EQ(rgb(img, 450, 300), theConfig.framePanelColor.toARGB() & 0xFFFFFFu);
    theConfig.framePanelColor = GColor(10, 20, 30, 255);
    panel.invalidate();
    EXPECT_EQ(rgb(grab(panel), 450, 300), 0x0A141Eu);
    // theConfig is shared, so a colour is written back instead of leaving (10, 20, 30) for later
    // cases.
    theConfig.framePanelColor = GColor(205, 207, 211, 255);
}
