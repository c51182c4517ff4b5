// The main window: construction from a fresh settings file, the menus "Install.cfg" adds, control
// states without a picture, the tool buttons and the zoom bar.
#include "app/mainform/ZoomMath.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcStatusBar.h"
#include "libs/GUI/GcToolBar.h"
#include "libs/GUI/GcTrackBar.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/NonClient.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/RealMenus.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionComboBox>
#include "ui/Config.h"
#include "ui/Gradients.h"
#include "libs/GUI/GcGradientPicker.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

using namespace mainwintest;

namespace {

std::string caption(TMenuItem* item) { return item->Caption; }

// What the main window's status bar shows.
std::string statusText(TMainForm& w) { return w.getStatusBar()->getStatusBar()->SimpleText(); }

} // namespace

TEST_F(MainWindowTest, FreshSettingsFileGivesTheDefaultWindow)
{
    writeSettings("");
    auto w = makeWindow();
    EXPECT_TRUE(w->IsMaximized());
    // The stored rectangle, kept within the screen the tests run on.
    const TRect work = GetWorkArea();
    EXPECT_EQ(w->GetSavedBounds(), GRect(0, 0, std::min(1024, int(work.Width())), std::min(768, int(work.Height()))));
    EXPECT_TRUE(w->getStatusBar()->isVisible());
    ASSERT_NE(toolModes.current(false), nullptr);
    EXPECT_EQ(toolModes.current(false)->id(), tmZoom);
    EXPECT_TRUE(w->button(Bt::Zoom)->isDown());
    EXPECT_TRUE(w->isMainWindowReady());
}

TEST_F(MainWindowTest, WithoutPictureSaveCutZoomInAndRepeatEffectAreDisabled)
{
    auto w = makeWindow();
    w->UpdateControlStates(nullptr, false);
    EXPECT_FALSE(w->button(Bt::Save)->isEnabled());
    EXPECT_FALSE(w->button(Bt::Print)->isEnabled());
    EXPECT_TRUE(w->button(Bt::New)->isEnabled());
    EXPECT_TRUE(w->button(Bt::Open)->isEnabled());
    EXPECT_FALSE(w->menuItem(Mi::FileSaveItem)->Enabled);
    EXPECT_FALSE(w->menuItem(Mi::CutItem)->Enabled);
    EXPECT_FALSE(w->menuItem(Mi::ZoomInItem)->Enabled);
    EXPECT_FALSE(w->menuItem(Mi::RepeatEffectMI)->Enabled);
    EXPECT_EQ(caption(w->menuItem(Mi::RepeatEffectMI)), "Previous effect");
    EXPECT_TRUE(w->menuItem(Mi::FileNewItem)->Enabled);
    EXPECT_TRUE(w->menuItem(Mi::Hilfethemen1)->Enabled);
    EXPECT_TRUE(w->menuItem(Mi::FileExitItem)->Enabled);
}

// Every menu, as the menu bar opens it, disables the items that have no command behind them: the
// task assistant, help, About and the services overview among them.
TEST_F(MainWindowTest, EveryMenuDisablesItemsWithoutACommand)
{
    writeInstall("[MoreOptionsMenu]\nMenuName=More\nLink1Name=Site\n[Upgrade]\nMenuItemName=Upgrade now\n");
    auto w = makeWindow();
    std::function<bool(TMenuItem*)> usable = [&](TMenuItem* item) {
        if (item->OnClick)
            return true;
        for (int i = 0; i < item->Count(); ++i)
            if (usable(item->Items(i)))
                return true;
        return false;
    };
    const Mi::Id bar[] = {Mi::FileMI, Mi::EditMI,    Mi::PictureMI,  Mi::LayerMI,  Mi::SelectionMI, Mi::EffectsMI,
                          Mi::ViewMI, Mi::WindowsMI, Mi::ServicesMI, Mi::TasksMI, Mi::HelpMI};
    ASSERT_EQ(w->GetMenuBarButtons().size(), std::size(bar));
    int enabled = 0, disabled = 0;
    std::function<void(TMenuItem*)> walk = [&](TMenuItem* list) {
        for (int i = 0; i < list->Count(); ++i) {
            TMenuItem* item = list->Items(i);
            if (item->IsLine() || !item->Visible || item == w->menuItem(Mi::PicWinsMI))
                continue;
            if (!usable(item)) {
                EXPECT_FALSE(item->Enabled) << item->Caption;
            }
            (item->Enabled ? enabled : disabled) += 1;
            walk(item);
        }
    };
    for (size_t i = 0; i < std::size(bar); ++i) {
        // What the menu bar runs before it shows the menu.
        w->menuItem(bar[i])->Click();
        walk(w->GetMenuBarItems(int(i)));
    }
    EXPECT_GT(enabled, 0) << "New, Open and Exit are there";
    EXPECT_GT(disabled, 0);
    EXPECT_TRUE(w->menuItem(Mi::HelpAboutItem)->Enabled) << "the about box is there";
    for (Mi::Id id : {Mi::ManualDownloadMI, Mi::ServicesOverviewMI})
        EXPECT_FALSE(w->menuItem(id)->Enabled) << caption(w->menuItem(id));
    EXPECT_TRUE(w->menuItem(Mi::UpNoticeMI)->Visible);
    EXPECT_TRUE(w->menuItem(Mi::FileNewItem)->Enabled);

    // The control states refresh every menu, the ones not opened yet included.
    auto fresh = makeWindow();
    fresh->UpdateControlStates(nullptr, false);
    EXPECT_FALSE(fresh->menuItem(Mi::ServicesOverviewMI)->Enabled);
    EXPECT_FALSE(fresh->menuItem(Mi::ManualDownloadMI)->Enabled);
}

TEST_F(MainWindowTest, ControlStatesWaitForTheDefaultSession)
{
    auto w = makeWindow(false);
    // Before the session starts the constructor's states stand: the save button as made.
    const bool before = w->button(Bt::Save)->isEnabled();
    w->UpdateControlStates(nullptr, false);
    EXPECT_EQ(w->button(Bt::Save)->isEnabled(), before);
    EXPECT_FALSE(w->isMainWindowReady());
}

TEST_F(MainWindowTest, InstallConfigBuildsTheMoreOptionsAndUpgradeItems)
{
    struct Case {
        const char* install;
        bool moreVisible;
        std::vector<std::string> links;
        bool upgradeVisible;
    };
    const Case cases[] = {
        {"[MoreOptionsMenu]\nMenuName=Extras\nLink1Name=A\nLink2Name=B\nLink4Name=D\n[Upgrade]\nMenuItemName=\n", true,
         {"A", "B"}, false},
        {"[MoreOptionsMenu]\nMenuName=\nLink1Name=A\n[Upgrade]\nMenuItemName=Get more\n", false, {}, true},
        {"", false, {}, false},
    };
    for (const Case& c : cases) {
        writeInstall(c.install);
        auto w = makeWindow(false);
        TMenuItem* more = w->menuItem(Mi::MoreOptionsMI);
        EXPECT_EQ(more->Visible, c.moreVisible) << c.install;
        ASSERT_EQ(more->Count(), int(c.links.size())) << c.install;
        for (int i = 0; i < more->Count(); ++i) {
            EXPECT_EQ(more->Items(i)->Caption, c.links[std::size_t(i)]);
            EXPECT_EQ(more->Items(i)->Tag, i + 1);
        }
        if (c.moreVisible) {
            EXPECT_EQ(caption(more), "Extras");
        }
        EXPECT_EQ(w->menuItem(Mi::UpNoticeMI)->Visible, c.upgradeVisible) << c.install;
        if (c.upgradeVisible) {
            EXPECT_EQ(caption(w->menuItem(Mi::UpNoticeMI)), "Get more");
        }
    }
}

TEST_F(MainWindowTest, MenuBarShowsTheVisibleTopLevelMenusInOrder)
{
    auto w = makeWindow(false);
    const NcButtonVector& bar = w->GetMenuBarButtons();
    ASSERT_EQ(bar.size(), 11u);
    // The Help menu holds its items behind the bar, with the About item last.
    TMenuItem* help = w->GetMenuBarItems(10);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->Items(help->Count() - 1), w->menuItem(Mi::HelpAboutItem));
    EXPECT_EQ(caption(w->menuItem(Mi::HelpAboutItem)).rfind("About ", 0), 0u);
    EXPECT_EQ(w->menuItem(Mi::FileSaveItem)->ShortCut, TShortCut('S' | scCtrl));
    EXPECT_EQ(w->menuItem(Mi::ZoomInItem)->ShortCut, TShortCut(VK_ADD));
    EXPECT_EQ(w->menuItem(Mi::Tutor0101MI)->Tag, 1);
    EXPECT_EQ(w->menuItem(Mi::Tutor0405MI)->Tag, 19);
}

TEST(ZoomBar, TrackPositionsPercentagesAndTexts)
{
    EXPECT_NEAR(zoombar::zoomAtPosition(25, 0, 100), 0.316, 0.001);
    EXPECT_NEAR(zoombar::zoomAtPosition(75, 0, 100), 3.16, 0.01);
    EXPECT_DOUBLE_EQ(zoombar::zoomAtPosition(50, 0, 100), 1.0);
    EXPECT_EQ(zoombar::positionOfZoom(1.5, 0, 100), 59);
    EXPECT_EQ(zoombar::positionOfZoom(0.4, 0, 100), 30);
    EXPECT_EQ(zoombar::positionOfZoom(50.0, 0, 100), 100);
    EXPECT_EQ(zoombar::entryOfZoom(1.5), 7);
    EXPECT_EQ(zoombar::entryOfZoom(0.4), -1);
    EXPECT_NEAR(*zoombar::zoomOfText("33%"), 0.33, 1e-9);
    EXPECT_FALSE(zoombar::zoomOfText("zoom").has_value());
    EXPECT_FALSE(zoombar::zoomOfText("").has_value());
}

// Every percentage the zoom box lists or shows fits its text field whole, "%" included, at the
// font the box has (the field's own margins of two pixels a side left free).
TEST_F(MainWindowTest, ZoomBoxShowsItsPercentagesWhole)
{
    auto w = makeWindow();
    QComboBox* box = w->getZoomComboBox()->getBox()->ComboBox();
    ASSERT_NE(box, nullptr);
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = true;
    option.rect = box->rect();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    QStringList texts = {QStringLiteral("88.88%"), QStringLiteral("888.8%")};
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    for (const QString& text : texts)
        EXPECT_LE(box->fontMetrics().horizontalAdvance(text) + 4, field.width()) << text.toStdString();
}

TEST_F(MainWindowTest, ZoomControlsFollowTheWindowsZoom)
{
    auto w = makeWindow();
    GcComboBox* box = w->getZoomComboBox();
    ASSERT_EQ(box->itemCount(), 20);
    w->SyncZoomControls(1.5, "150.0%");
    EXPECT_EQ(box->getItemIndex(), 7);
    EXPECT_EQ(std::string(box->getText().c_str()), "150%");
    EXPECT_EQ(w->getZoomTrackBar()->getPosition(), 59);
    w->SyncZoomControls(0.4, "40.00%");
    EXPECT_EQ(box->itemCount(), 21);
    EXPECT_EQ(box->getItemIndex(), 20);
    EXPECT_EQ(std::string(box->getText().c_str()), "40.00%");
    EXPECT_EQ(w->getZoomTrackBar()->getPosition(), 30);
    // The extra entry goes again when a listed zoom comes back.
    w->SyncZoomControls(1.0, " 100%");
    EXPECT_EQ(box->itemCount(), 20);
    EXPECT_EQ(box->getItemIndex(), 6);
    EXPECT_EQ(w->getZoomTrackBar()->getPosition(), 50);
}

TEST_F(MainWindowTest, HintsShowTheirTipOnTheControlAndTheirLongPartInTheStatusBar)
{
    auto w = makeWindow();
    ASSERT_TRUE(pmtest::showActive(*w));
    TWinControl& open = *w->button(Bt::Open)->getHost();
    EXPECT_EQ(open.Widget()->toolTip(), "Open image");
    pmtest::mouseMove(open, TPoint(3, 3));
    EXPECT_EQ(statusText(*w), "Open existing image from disk");
    // Over the title bar, which has no hint, the status bar is empty.
    pmtest::mouseMove(*w, TPoint(300, -10));
    EXPECT_EQ(statusText(*w), "");

    // In the real File menu (opened with Alt+F): short-cuts beside the texts, access keys, and
    // the hovered item's long hint in the status bar while the menu is open.
    std::string whileHovered;
    pmtest::RealMenus menus;
    menus.then([&](QMenu& m) {
        for (QAction* a : m.actions())
            if (QString(a->text()).remove('&') == "Exit") {
                QTest::mouseMove(m.windowHandle(), m.actionGeometry(a).center());
                whileHovered = statusText(*w);
            }
        QTest::keyClick(m.windowHandle(), Qt::Key_Escape);
    });
    pmtest::keyClick(*w, Qt::Key_F, Qt::AltModifier);
    EXPECT_FALSE(menus.timedOut);
    ASSERT_EQ(menus.seen.size(), 1u);
    const std::vector<QString>& file = menus.seen[0];
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file[0], "&New\tCtrl+N");
    EXPECT_EQ(file[1], "&Open...\tCtrl+O");
    EXPECT_NE(std::find_if(file.begin(), file.end(), [](QString t) { return t.remove('&') == "Print...\tCtrl+P"; }),
              file.end());
    const std::string exitHint = w->menuHint(Mi::FileExitItem).c_str();
    EXPECT_EQ(whileHovered, exitHint.substr(exitHint.find('|') + 1));
    EXPECT_EQ(whileHovered.rfind("Close ", 0), 0u) << "the long part, \"Close\" and the title";
    EXPECT_EQ(statusText(*w), "") << "the menu closed";
    for (NcButton* b : w->GetMenuBarButtons())
        EXPECT_EQ(b->state, 0);
}

TEST_F(MainWindowTest, TheMenuBarsKeysOpenItsMenusWithTheFirstEntryHighlighted)
{
    auto w = makeWindow();
    ASSERT_TRUE(pmtest::showActive(*w));
    // Alt+I is the Image menu's access key, though "Save for Internet" was designed with it too;
    // F10 opens the first menu though "Entire image" was designed with it.
    EXPECT_EQ(w->menuItem(Mi::JPEGWizardItem)->ShortCut, 0);
    EXPECT_EQ(w->menuItem(Mi::ViewAllItem)->ShortCut, 0);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        TMenuItem* menu;   // the menu that must open
    };
    const Case cases[] = {
        {Qt::Key_I, Qt::AltModifier, w->GetMenuBarItems(2)},
        {Qt::Key_F10, Qt::NoModifier, w->GetMenuBarItems(0)},
        {Qt::Key_V, Qt::AltModifier, w->GetMenuBarItems(6)},
    };
    for (const Case& c : cases) {
        QString highlighted;
        pmtest::RealMenus menus;
        menus.then([&highlighted](QMenu& m) {
            highlighted = m.activeAction() ? m.activeAction()->text() : QString();
            QTest::keyClick(m.windowHandle(), Qt::Key_Escape);
        });
        pmtest::keyClick(*w, c.key, c.mods);
        EXPECT_FALSE(menus.timedOut);
        ASSERT_EQ(menus.seen.size(), 1u) << c.key;
        auto plain = [](QString text) { return text.remove('&').section('\t', 0, 0).toStdString(); };
        // The menu that opened is the one asked for, and the first entry it shows enabled is the
        // one highlighted (none while, without a picture, all its entries are disabled).
        std::string firstShown, firstEnabled;
        for (int i = 0; i < c.menu->Count(); ++i) {
            TMenuItem* item = c.menu->Items(i);
            if (!item->Visible || item->IsLine())
                continue;
            if (firstShown.empty())
                firstShown = plain(QString::fromStdString(item->Caption));
            if (item->Enabled && firstEnabled.empty())
                firstEnabled = plain(QString::fromStdString(item->Caption));
        }
        ASSERT_FALSE(firstShown.empty());
        bool opened = false;
        for (const QString& text : menus.seen[0])
            opened = opened || plain(text) == firstShown;
        EXPECT_TRUE(opened) << c.key;
        EXPECT_EQ(plain(highlighted), firstEnabled) << c.key;
    }
}

TEST_F(MainWindowTest, TheGradientLibraryLivesWithTheWindowAndKeepsItsIndex)
{
    writeSettings("[Gradients]\nGradient=40\n");
    {
        auto w = makeWindow();
        ASSERT_NE(theConfig.theGradients, nullptr);
        ASSERT_GE(theConfig.theGradients->count(), 1);
        EXPECT_EQ(theConfig.theCurrentGradient, theConfig.theGradients->at(0)) << "an index past the end gives the first";
        // Effects pick colours and gradients through the window's dialogs while it lives.
        EXPECT_TRUE(static_cast<bool>(colorPickerHook()));
        EXPECT_TRUE(static_cast<bool>(gradientPickerHooks().chooseCurrent));
    }
    EXPECT_FALSE(static_cast<bool>(colorPickerHook()));
    EXPECT_EQ(theConfig.theGradients, nullptr);
    EXPECT_EQ(theConfig.theCurrentGradient, nullptr);
    EXPECT_EQ(settings().readInt("Gradients", "Gradient", -1), 0);
}
