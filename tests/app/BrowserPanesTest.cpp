// The main window's thumbnail panes: made and docked with the window, following its pictures.
#include "app/browser/ThumbBrowser.h"
#include "canvas/frame/PicFrame.h"
#include "libs/GUI/GcButton.h"
#include "platform/vcl/Menus.h"
#include "model/picture/Picture.h"
#include "tests/app/MainWindowFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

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
    // Saved under another name, the picture's item shows the new name at once.
    const std::string renamed = dir.file("renamed.png");
    ASSERT_EQ(w->SavePictureToFile(*a, GFileName(renamed.c_str()), GImageFormat(10), false, true), 0);
    EXPECT_EQ(std::string(browser->itemOf(a)->caption().c_str()), "renamed.png");
    EXPECT_EQ(std::string(browser->itemOf(a)->getHint().c_str()), renamed) << "the hint names the file too";
    // A click on an item brings its window up.
    browserHooks().activatePictureWindow(b);
    EXPECT_EQ(w->ActivePictureFrame(), second);

    ASSERT_TRUE(w->QueryClosePictureFrame(first));
    EXPECT_EQ(browser->itemCount(), 1);
    EXPECT_EQ(browser->itemOf(a), nullptr);
}

// The Window menu's switches and the tool-bar buttons show and hide the panes below the picture
// windows: the picture windows' panel gives each exactly its height, the pane fills its place in
// the main window without a native window of its own (which would turn the main window's panels
// into native windows too), and the choice is recorded in the default session.
TEST_F(MainWindowTest, TheSwitchesShowThePanesBelowThePictureWindows)
{
    auto w = makeWindow(false);
    w->CreateBrowsers();
    ASSERT_TRUE(w->StartDefaultSession());
    w->SetBounds(0, 0, 1000, 760);
    ASSERT_TRUE(pmtest::showActive(*w));
    TPicFrame* frame = w->AddPictureWindow(new PM::Picture(GSize(30, 20)));
    ASSERT_NE(frame, nullptr);
    w->UpdateControlStates(frame, false);
    // After the start the picture browser shows and the effect browser does not.
    EXPECT_TRUE(w->PictureBrowserDock()->isVisible());
    EXPECT_FALSE(w->EffectBrowserDock()->isVisible());

    struct Case {
        Mi::Id item;
        Bt::Id button;
        BrowserDock* dock;
        int control;
        const char* event;
    };
    for (const Case& c : {Case{Mi::PicBrowserTwMI, Bt::PicBrowser, w->PictureBrowserDock(), 38, "PicBrowserOpened"},
                          Case{Mi::EffectBrowserTwMI, Bt::FxBrowser, w->EffectBrowserDock(), 37,
                               "EffectBrowserOpened"}}) {
        SCOPED_TRACE(c.event);
        for (bool byButton : {false, true}) {
            const bool wasShown = c.dock->isVisible();
            const int panelHeight = w->GetFramePanelSize().height;
            const int paneHeight = c.dock->getPreferredSize().height;
            w->UpdateAllMenus();
            if (byButton) {
                GcButton* b = w->button(c.button);
                ASSERT_TRUE(b->isEnabled());
                pmtest::mouseClick(*b->getHost(), TPoint(b->getWidth() / 2, b->getHeight() / 2));
            } else {
                ASSERT_TRUE(w->menuItem(c.item)->Enabled);
                w->menuItem(c.item)->Click();
            }
            QCoreApplication::processEvents();
            ASSERT_NE(c.dock->isVisible(), wasShown);
            EXPECT_EQ(sessions.isControlVisible(PM::ControlID(c.control)), !wasShown);
            EXPECT_EQ(w->GetFramePanelSize().height, panelHeight + (wasShown ? paneHeight : -paneHeight));
            w->menuItem(Mi::WindowsMI)->Click();
            EXPECT_EQ(w->menuItem(c.item)->Checked, !wasShown);
            // A later refresh keeps the choice.
            w->UpdateControlStates(frame, false);
            EXPECT_NE(c.dock->isVisible(), wasShown);
            if (!wasShown) {
                QWidget* pane = c.dock->pane()->Widget();
                EXPECT_TRUE(pane->isVisibleTo(w->Widget()));
                EXPECT_EQ(pane->width(), c.dock->getWidth());
                EXPECT_EQ(pane->height(), paneHeight);
                EXPECT_EQ(pane->internalWinId(), 0u) << "the pane is drawn in the main window's window";
                for (QWindow* window : QGuiApplication::allWindows())
                    EXPECT_EQ(window->parent(), nullptr) << "a native window inside a top-level one";
            }
        }
    }
    EXPECT_EQ(usage.counts["PicBrowserOpened"], 1);
    EXPECT_EQ(usage.counts["EffectBrowserOpened"], 1);
}
