// The main window's thumbnail panes: made and docked with the window, following its pictures.
#include "app/browser/ThumbBrowser.h"
#include "canvas/frame/PicFrame.h"
#include "model/picture/Picture.h"
#include "tests/app/MainWindowFixture.h"

#include <QApplication>
#include <QWidget>

using namespace mainwintest;

TEST_F(MainWindowTest, PictureBrowserFollowsThePictureWindows)
{
    auto w = makeWindow(false);
    w->CreateBrowsers();
    ASSERT_TRUE(w->StartDefaultSession());
    ASSERT_NE(w->EffectBrowser(), nullptr);
    PicBrowser* browser = w->PictureBrowser();
    ASSERT_NE(browser, nullptr);
    // Hidden with their docks until the Window menu shows them: no window of their own shows.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible() && widget != w->Widget()) << widget->metaObject()->className();
    ASSERT_NE(w->PictureBrowserDock(), nullptr);
    EXPECT_EQ(w->PictureBrowserDock()->pane(), browser);
    EXPECT_EQ(w->EffectBrowserDock()->pane(), w->EffectBrowser());
    // Shown, the pane's window lies inside the main window.
    w->PictureBrowserDock()->show();
    EXPECT_NE(browser->Widget()->parentWidget(), nullptr);
    EXPECT_TRUE(browser->Widget()->isVisibleTo(w->Widget()));

    auto* a = new PM::Picture(GSize(30, 20));
    auto* b = new PM::Picture(GSize(20, 30));
    a->setFileName("/tmp/a.png");
    b->setFileName("/tmp/b.png");
    TPicFrame* first = w->AddPictureWindow(a);
    TPicFrame* second = w->AddPictureWindow(b);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(browser->itemCount(), 2);
    EXPECT_EQ(browser->currentItem(), browser->itemOf(b));

    w->OnPictureFrameActivate(first);
    EXPECT_EQ(browser->currentItem(), browser->itemOf(a));
    // A click on an item brings its window up.
    browserHooks().activatePictureWindow(b);
    EXPECT_EQ(w->ActivePictureFrame(), second);

    ASSERT_TRUE(w->QueryClosePictureFrame(first));
    EXPECT_EQ(browser->itemCount(), 1);
    EXPECT_EQ(browser->itemOf(a), nullptr);
}
