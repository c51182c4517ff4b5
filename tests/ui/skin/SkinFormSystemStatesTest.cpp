// A top-level form's maximise, minimise, restore and full screen through the window system's
// states, the window system's own state changes, and placement on the screen of the main window.
#include "platform/vcl/WindowSystem.h"
#include "tests/support/TestInChild.h"
#include "tests/ui/skin/SkinFormFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QWidget>

#include <string>

using namespace skinformtest;

namespace {

// Lets the window system's answers (sizes, state changes) arrive.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void sizeable(TestForm& f, int l, int t, int w, int h)
{
    f.frame(true, true, false, true);
    f.buttons(false, true, true, true);
    f.setDblClickMaximizes(true);
    f.ApplySkin(guiContext().skinSrv->pictureWindowSkin);
    f.SetBounds(l, t, w, h);
}

GRect rectOf(const TRect& r)
{
    return GRect(r.Left, r.Top, r.Right, r.Bottom);
}

} // namespace

TEST_F(SkinForms, TopLevelStatesGoThroughTheWindowSystem)
{
    TestForm f;
    sizeable(f, 30, 40, 300, 200);
    pmtest::showActive(f);

    f.Maximize();
    settle();
    EXPECT_EQ(f.TForm::WindowState(), wsMaximized) << "the window system keeps the state";
    EXPECT_EQ(f.GetBoundsRect(), rectOf(GetWorkAreaOf(f.Handle())));
    EXPECT_EQ(f.GetSavedBounds(), GRect(30, 40, 330, 240));
    EXPECT_EQ(f.GetMaximizeButton()->phases, picwin()->restore);

    f.ToggleMaximize();
    settle();
    EXPECT_EQ(f.GetWindowState(), swsNormal);
    EXPECT_EQ(f.TForm::WindowState(), wsNormal);
    EXPECT_EQ(f.GetBoundsRect(), GRect(30, 40, 330, 240));
    EXPECT_EQ(f.GetMaximizeButton()->phases, picwin()->maximize);

    // The window system changes the state by its own means (its keys, the task bar): the form
    // follows, and its restore returns to where it stood before.
    f.SetBounds(60, 70, 250, 180);
    f.TForm::SetWindowState(wsMaximized);
    settle();
    EXPECT_EQ(f.GetWindowState(), swsMaximized);
    EXPECT_EQ(f.GetSavedBounds(), GRect(60, 70, 310, 250));
    EXPECT_EQ(f.GetMaximizeButton()->phases, picwin()->restore);
    f.TForm::SetWindowState(wsNormal);
    settle();
    EXPECT_EQ(f.GetWindowState(), swsNormal);
    EXPECT_EQ(f.GetMaximizeButton()->phases, picwin()->maximize);
    f.TForm::SetWindowState(wsMinimized);
    settle();
    EXPECT_EQ(f.GetWindowState(), swsMinimized);
    f.SetWindowState(swsNormal);
    settle();
    EXPECT_EQ(f.TForm::WindowState(), wsNormal);
    EXPECT_EQ(f.GetBoundsRect(), GRect(60, 70, 310, 250));

    // Minimised while maximised, the window system brings it back maximised, and the form
    // follows (its restore still returns to the rectangle of the maximise).
    f.Maximize();
    settle();
    f.SetWindowState(swsMinimized);
    settle();
    EXPECT_EQ(f.TForm::WindowState(), wsMinimized);
    f.Widget()->setWindowState(f.Widget()->windowState() & ~Qt::WindowMinimized);   // the task bar
    settle();
    EXPECT_EQ(f.GetWindowState(), swsMaximized);
    EXPECT_EQ(f.GetBoundsRect(), rectOf(GetWorkAreaOf(f.Handle())));
    f.SetWindowState(swsNormal);
    settle();
    EXPECT_EQ(f.GetBoundsRect(), GRect(60, 70, 310, 250));
    f.Hide();
}

TEST_F(SkinForms, FullScreenCoversTheScreenWithoutAFrame)
{
    TestForm f;
    sizeable(f, 30, 40, 300, 200);
    pmtest::showActive(f);
    const GRect framed = f.GetInsets();
    ASSERT_GT(framed.top, 0);

    f.SetFullScreen(true);
    settle();
    EXPECT_EQ(f.GetWindowState(), swsMaximized);
    EXPECT_TRUE(f.TForm::FullScreen());
    EXPECT_EQ(f.GetBoundsRect(), rectOf(GetScreenRectOf(f.Handle())));
    EXPECT_EQ(f.GetInsets(), GRect(0, 0, 0, 0)) << "no frame in full screen";
    EXPECT_FALSE(f.HasWindowRegion());
    EXPECT_EQ(hitAt(f, 5, 5), HTCLIENT);

    // Leaving full screen keeps the state beneath it: maximised, framed again.
    f.SetFullScreen(false);
    settle();
    EXPECT_FALSE(f.TForm::FullScreen());
    EXPECT_EQ(f.GetWindowState(), swsMaximized);
    EXPECT_EQ(f.TForm::WindowState(), wsMaximized);
    EXPECT_EQ(f.GetInsets(), framed);
    EXPECT_EQ(f.GetBoundsRect(), rectOf(GetWorkAreaOf(f.Handle())));
    f.SetWindowState(swsNormal);
    settle();
    EXPECT_EQ(f.GetBoundsRect(), GRect(30, 40, 330, 240));
    f.Hide();
}

TEST_F(SkinForms, RightAndMiddlePressesOnTheFrameNeitherMoveNorCapture)
{
    TestForm f;
    sizeable(f, 30, 40, 300, 200);
    pmtest::showActive(f);
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(int(b));
        for (QPoint at : {QPoint(100, 10), QPoint(1, 100)}) {   // title bar, left border
            moveTo(f, at.x(), at.y());
            QTest::mousePress(pmtest::windowOf(f), b, {}, at);
            EXPECT_EQ(f.GetDragMode(), ndNone);
            EXPECT_EQ(GetCapture(), 0u);
            QTest::mouseMove(pmtest::windowOf(f), at + QPoint(40, 30));
            QTest::mouseRelease(pmtest::windowOf(f), b, {}, at + QPoint(40, 30));
            EXPECT_EQ(f.GetBoundsRect(), GRect(30, 40, 330, 240));
        }
    }
    f.Hide();
}

// Two screens side by side; run by the test below in a child process that has them.
TEST_F(SkinForms, DISABLED_PlacementFollowsTheScreenOfTheMainWindow)
{
    const TRect second(800, 0, 1824, 768);
    ASSERT_EQ(rectOf(GetWorkArea()), GRect(0, 0, 800, 600)) << "the primary screen";

    TForm main;
    main.SetBounds(1600, 100, 400, 300);   // on the second screen, partly beyond its right edge
    guiContext().mainWindow = &main;
    ASSERT_EQ(rectOf(GetWorkAreaOf(main.Handle())), rectOf(second));
    DialogSkinForm d(nullptr, true);
    d.SetFormSize(GSize(200, 100));
    d.PlaceOnMainWindow();
    EXPECT_EQ(d.GetPosition(), GPoint(1824 - 200, 100 + 100)) << "kept inside the main window's screen";

    // A screen-centred tool window opens in the middle of the screen of the active form.
    main.SetBounds(900, 100, 400, 300);
    ASSERT_TRUE(pmtest::showActive(main));
    ResizeSkinForm tool(nullptr, true);
    tool.SetBounds(0, 0, 200, 100);
    tool.Show();
    EXPECT_EQ(tool.GetPosition(), GPoint(800 + (1024 - 200) / 2, (768 - 100) / 2));

    // Maximised, it fills the work area of the screen it stands on.
    tool.Maximize();
    settle();
    EXPECT_EQ(tool.GetBoundsRect(), rectOf(second));
    tool.SetWindowState(swsNormal);
    settle();
    EXPECT_EQ(tool.GetPosition(), GPoint(800 + (1024 - 200) / 2, (768 - 100) / 2));
    tool.Hide();
    main.Hide();
}

TEST(SkinFormScreens, PlacementFollowsTheScreenOfTheMainWindow)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/two-screens.json";
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"screens": [
        {"name": "left", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "right", "x": 800, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})");
    file.close();
    const pmtest::ChildRun run = pmtest::runTestInChild("SkinForms.DISABLED_PlacementFollowsTheScreenOfTheMainWindow",
                                                        {"QT_QPA_PLATFORM=offscreen:configfile=" + path});
    EXPECT_TRUE(run.passed()) << run.output;
}

TEST_F(SkinForms, WindowSystemMaximiseKeepsWithinTheSizeLimits)
{
    TestForm f;
    sizeable(f, 30, 40, 300, 200);
    f.limits = GSizeConstraints(150, 100, 500, 400);
    f.ReapplyBounds();
    pmtest::showActive(f);
    f.Maximize();
    settle();
    EXPECT_EQ(f.GetWindowState(), swsMaximized);
    EXPECT_LE(f.GetWidth(), 500);
    EXPECT_LE(f.GetHeight(), 400);
    f.SetWindowState(swsNormal);
    settle();
    EXPECT_EQ(f.GetBoundsRect(), GRect(30, 40, 330, 240));
    f.Hide();
}
