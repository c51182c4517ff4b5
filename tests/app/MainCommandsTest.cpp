// The main window's Effects menu, view and window commands, settings kept between runs, recent
// files and undo, in the real main window over settings files the tests write.
#include "app/mainform/ZoomMath.h"
#include "tests/support/BuildPaths.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/session/SessionSrv.h"
#include "app/bridge/GcNFC.h"
#include "dialogs/settings/TPluginPrefs.h"
#include "effects/EffectSrv.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcStatusBar.h"
#include "libs/GUI/GcToolBar.h"
#include "model/picture/Effect.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/LinkOpener.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Wallpaper.h"
#include "platform/vcl/MenuBuild.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ShellFolders.h"
#include "tests/app/DialogAnswers.h"
#include "tests/effects/PluginTestSupport.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/dialogs/FileDialogTestSupport.h"
#include "platform/vcl/FileDialog.h"
#include "ui/Config.h"
#include "ui/GammaTables.h"
#include "ui/controls/CtColorChooser.h"
#include "libs/GUI/GBitmap.h"
#include "libs/GUI/SkinModel.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace mainwintest;

namespace {

constexpr int kEffectsMenu = 5;   // the Effects menu's place on the menu bar

// Returns the captions of the list's direct children, in order, without descending. Separators
// appear as "-".
std::vector<std::string> captions(TMenuItem* list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list->Count(); ++i)
        out.push_back(list->Items(i)->Caption);
    return out;
}

// Returns the first direct child with exactly this caption, or null. A null list also gives null,
// so calls can be chained and a missing level ends as null for the assertion that follows.
TMenuItem* child(TMenuItem* list, const std::string& caption)
{
    for (int i = 0; list && i < list->Count(); ++i)
        if (list->Items(i)->Caption == caption)
            return list->Items(i);
    return nullptr;
}

// Every item below the list, depth first.
void forEachItem(TMenuItem* list, const std::function<void(TMenuItem*)>& visit)
{
    // Each item is visited before its own children, which makes the walk depth first.
    for (int i = 0; i < list->Count(); ++i) {
        visit(list->Items(i));
        forEachItem(list->Items(i), visit);
    }
}

// The main window with the real effect list; effect starts are recorded, not run.
class MainCommandsTest : public MainWindowTest {
protected:
    // One recorded effect start. The defaulted equality lets whole starts be compared in a single
    // assertion.
    struct Start {
        int mode, id, preset;
        bool operator==(const Start&) const = default;
    };
    // Builds the real main window over the fixture's services, with these changes: the effect list
    // is this test's, effect starts are recorded and reported as successful, and lastEffectId
    // answers lastEffect, so a test chooses what the repeat item names. The scratch folder serves
    // as the program folder.
    std::unique_ptr<TMainForm> makeCommandWindow()
    {
        MainServices s = services();
        s.effects = &effects;
        s.startEffect = [this](ToolModeID mode, int id, int preset) {
            starts.push_back({int(mode), id, preset});
            return true;
        };
        s.lastEffectId = [this] { return lastEffect; };
        s.programFolder = (dir.path() + "/").c_str();
        auto w = std::make_unique<TMainForm>(nullptr, s);
        EXPECT_TRUE(w->StartDefaultSession());
        return w;
    }
    // Opens a 64 by 48 picture whose background is filled with 0xFF406080. Pixel checks later
    // start from that known colour.
    PM::Picture* openPicture(TMainForm& w)
    {
        auto* picture = new PM::Picture(GSize(64, 48));
        picture->background()->pixMap(false)->fill(0xFF406080u);
        EXPECT_NE(w.AddPictureWindow(picture), nullptr);
        return picture;
    }
    // A click on a tool-bar button through the window that hosts it.
    static void click(GcComponent* c)
    {
        // Clicks the centre of the component through the window that hosts it, so the click goes
        // through normal event dispatch. settle then runs whatever the click queued.
        pmtest::mouseClick(*c->getHost(), TPoint(c->getWidth() / 2, c->getHeight() / 2));
        settle();
    }
    static void settle()
    {
        // Three passes let events that were posted while handling earlier ones run as well.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    EffectSrv effects;
    std::vector<Start> starts;
    int lastEffect = 100;
};

} // namespace

// The Effects menu holds the repeat item, Paint, the effect groups and the plug-in submenu, with
// separators between them. The test also checks a nested Channels submenu of five items under the
// colour group.
TEST_F(MainCommandsTest, TheEffectsMenuListsTheOfferedEffectsByGroupWithoutTheBrushOnlyOnes)
{
    auto w = makeCommandWindow();
    TMenuItem* menu = w->GetMenuBarItems(kEffectsMenu);
    const std::vector<std::string> expected = {
        "Previous effect", "-", "Paint", "-", "Art filter", "Coarsening filter", "Color filter", "Deformation filter",
        "Distortion filter", "Other filters", "Sharpen filter", "Soften filter", "Stylization filter", "Video filter",
        "-",               "Plug-in filter"};
    EXPECT_EQ(captions(menu), expected);
    TMenuItem* colour = child(menu, "Color filter");
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(child(colour, "Channels"), nullptr);
    EXPECT_EQ(child(colour, "Channels")->Count(), 5);
    TMenuItem* stylize = child(menu, "Stylization filter");
    ASSERT_NE(stylize, nullptr) << "capitalised as the other groups";
    EXPECT_EQ(captions(stylize), (std::vector<std::string>{"Bumpmap", "Emboss", "Find edges", "Relief"}));
    // Brush-only effects have no item; only three effects have short-cuts.
    std::vector<std::pair<int, TShortCut>> shortcuts;
    // Walks every item at every depth. It checks that the brush-only effects have no item and
    // collects each short-cut together with its item's tag.
    forEachItem(menu, [&](TMenuItem* item) {
        EXPECT_NE(item->Caption, "Remove red eyes");
        EXPECT_NE(item->Caption, "Clone");
        if (item->ShortCut)
            shortcuts.emplace_back(int(item->Tag), item->ShortCut);
    });
    // VK_F1 + 4 is F5, + 5 is F6 and + 6 is F7. Each pair is an item tag and its key.
    // is_permutation is used because the order of the walk is not part of the check.
    const std::vector<std::pair<int, TShortCut>> f5f6f7 = {{6, VK_F1 + 4}, {9, VK_F1 + 5}, {7, VK_F1 + 6}};
    EXPECT_TRUE(std::is_permutation(shortcuts.begin(), shortcuts.end(), f5f6f7.begin(), f5f6f7.end()));
}

TEST_F(MainCommandsTest, TheMenusShowTheBidirectionalSharpenAndTheNumberPadKeys)
{
    auto w = makeCommandWindow();
    TMenuItem* sharpen = child(w->GetMenuBarItems(kEffectsMenu), "Sharpen filter");
    ASSERT_NE(sharpen, nullptr);
    // Tag 57 is the effect the click starts, as the next lines check.
    TMenuItem* twoWay = child(sharpen, "Bidirectional sharpen");
    ASSERT_NE(twoWay, nullptr) << "offered under its own name";
    EXPECT_EQ(twoWay->Tag, 57);
    openPicture(*w);
    twoWay->Click();
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.back().id, 57);

    // The View menu as it shows: the zoom keys read as the number pad's.
    QMenu view;
    std::map<QAction*, TMenuItem*> actions;
    // buildQtMenu builds a Qt menu from the View menu (the seventh bar entry, counting from zero)
    // and maps each QAction to its menu item. The texts the user sees can then be looked up by
    // item.
    pmvcl::buildQtMenu(view, *w->GetMenuBarItems(6), actions);
    std::map<TMenuItem*, QString> shown;
    for (const auto& [action, item] : actions)
        shown[item] = action->text();
    // Qt shows a short-cut after a tab in the action's text, so the key name is read from the
    // text's end.
    EXPECT_TRUE(shown[w->menuItem(Mi::ZoomInItem)].endsWith("\tNum +")) << shown[w->menuItem(Mi::ZoomInItem)].toStdString();
    EXPECT_TRUE(shown[w->menuItem(Mi::ZoomOutItem)].endsWith("\tNum -")) << shown[w->menuItem(Mi::ZoomOutItem)].toStdString();
}

TEST_F(MainCommandsTest, EffectItemsStartInTheirToolModeAndCountTheirEvent)
{
    auto w = makeCommandWindow();
    TMenuItem* menu = w->GetMenuBarItems(kEffectsMenu);
    TMenuItem* motion = child(child(menu, "Soften filter"), "Motion blur");
    TMenuItem* paint = child(menu, "Paint");
    ASSERT_TRUE(motion && paint);

    // Without a picture nothing starts and nothing is counted.
    motion->Click();
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(usage.counts.count("FxCalled016"), 0u);

    openPicture(*w);
    struct Case {
        ToolModeID tool;
        TMenuItem* item;
        Start expected;
    };
    // Starts keep the lasso or magic wand mode. Under the hand or zoom tool they switch to the
    // rectangle selection (tmSelForm). Paint starts in tmPaint whatever the tool.
    const Case cases[] = {
        {tmSelLasso, motion, {tmSelLasso, 16, -1}},
        {tmMagicWand, motion, {tmMagicWand, 16, -1}},
        {tmHand, motion, {tmSelForm, 16, -1}},
        {tmZoom, motion, {tmSelForm, 16, -1}},
        {tmSelLasso, paint, {tmPaint, int(paint->Tag), -1}},
    };
    for (const Case& c : cases) {
        toolModes.setMode(c.tool);
        starts.clear();
        c.item->Click();
        ASSERT_EQ(starts.size(), 1u) << c.item->Caption;
        EXPECT_EQ(starts.back(), c.expected) << c.item->Caption << " under tool " << int(c.tool);
    }
    // Four is the four Motion blur clicks. The Paint case counts under its own event.
    EXPECT_EQ(usage.counts["FxCalled016"], 4);

    // F5, F6 and F7 reach the items through the window's keys.
    toolModes.setMode(tmZoom);
    pmtest::showActive(*w);
    for (auto [key, id] : {std::pair{Qt::Key_F5, 6}, {Qt::Key_F6, 9}, {Qt::Key_F7, 7}}) {
        starts.clear();
        pmtest::keyClick(*w, key);
        settle();
        ASSERT_EQ(starts.size(), 1u) << id;
        EXPECT_EQ(starts.back(), (Start{tmSelForm, id, -1}));
    }
}

TEST_F(MainCommandsTest, BrowserItemsAndEffectButtonsStartTheirEffectAndPreset)
{
    auto w = makeCommandWindow();
    openPicture(*w);
    toolModes.setMode(tmZoom);
    // Each browser item number maps to a start mode, an effect id and a preset. A preset of -1
    // means none, as with menu starts.
    const std::tuple<int, int, int, int> cases[] = {
        // item, mode, effect, preset
        {20, tmSelForm, 47, 6}, {14, tmSelForm, 47, 0}, {39, tmSelForm, 47, 25}, {1, tmSelForm, 56, 0},
        {13, tmSelForm, 8, 0},  {47, tmPaint, 22, -1},  {67, tmSelForm, 15, 0},
    };
    for (auto [item, mode, id, preset] : cases) {
        starts.clear();
        w->StartBrowserEffect(item);
        ASSERT_EQ(starts.size(), 1u) << item;
        EXPECT_EQ(starts.back(), (Start{mode, id, preset})) << item;
    }
    starts.clear();
    // Numbers just below and above the table, and a negative one, start nothing.
    for (int item : {0, 68, -1})
        w->StartBrowserEffect(item);
    EXPECT_TRUE(starts.empty());

    // The Effects bar's buttons start in the rectangle selection and count their event.
    toolModes.setMode(tmSelLasso);
    const std::tuple<Bt::Id, int, const char*> buttons[] = {{Bt::FxBrCtr, 6, "FxIconBrightContrast"},
                                                            {Bt::FxGamma, 9, "FxIconGamma"},
                                                            {Bt::FxRGB, 7, "FxIconRGB"},
                                                            {Bt::WhiteBalance, 39, "FxIconWhiteBalance"},
                                                            {Bt::Penvara, 47, "FxIconPenvara"}};
    pmtest::showActive(*w);
    for (auto [button, id, event] : buttons) {
        starts.clear();
        GcButton* b = w->button(button);
        ASSERT_TRUE(b->isEnabled()) << event;
        click(b);
        ASSERT_EQ(starts.size(), 1u) << event;
        EXPECT_EQ(starts.back(), (Start{tmSelForm, id, -1}));
        EXPECT_EQ(usage.counts[event], 1) << event;
    }
}

TEST_F(MainCommandsTest, TheRepeatItemNamesTheLastEffectAndTheLayersEffectIsChecked)
{
    auto w = makeCommandWindow();
    PM::Picture* picture = openPicture(*w);
    // Opening the Effects menu refreshes the repeat item. With the starting lastEffect value it
    // keeps its plain caption and stays off.
    w->menuItem(Mi::EffectsMI)->Click();
    EXPECT_EQ(w->menuItem(Mi::RepeatEffectMI)->Caption, "Previous effect");
    EXPECT_FALSE(w->menuItem(Mi::RepeatEffectMI)->Enabled);

    lastEffect = 16;
    // Effect 30 is attached to the background layer. The check mark follows the attached effect,
    // so it is compared with that effect's display name.
    ASSERT_TRUE(picture->background()->attachEffect(effects.createEffect(30, -1), false));
    w->menuItem(Mi::EffectsMI)->Click();
    EXPECT_EQ(w->menuItem(Mi::RepeatEffectMI)->Caption, "Motion blur");
    EXPECT_TRUE(w->menuItem(Mi::RepeatEffectMI)->Enabled);
    std::vector<std::string> checked;
    forEachItem(w->GetMenuBarItems(kEffectsMenu), [&](TMenuItem* item) {
        if (item->Checked)
            checked.push_back(item->Caption);
    });
    std::unique_ptr<PM::Effect> attached(effects.createEffect(30, -1));
    EXPECT_EQ(checked, std::vector<std::string>{attached->displayName().c_str()});

    toolModes.setMode(tmMagicWand);
    starts.clear();
    // The repeat item starts the last effect, 16, in the current magic wand mode.
    w->menuItem(Mi::RepeatEffectMI)->Click();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts.back(), (Start{tmMagicWand, 16, -1}));
    picture->background()->detachEffect(false, false, true);
}

TEST_F(MainCommandsTest, ThePlugInSubmenuListsTheFiltersOfTheConfiguredFolders)
{
    std::filesystem::create_directories(dir.file("plugins"));
    dir.write("plugins/Sharp.8bf", plugtest::module({plugtest::filter("Crisp", "Acme")}));
    dir.write("plugins/notes.txt", "not a module");
    // Dirs names the folder to scan. The scan keeps the module and skips the text file.
    writeSettings("[FilterPlugins]\nDirs=" + dir.file("plugins") + "\nType=1\n");
    auto w = makeCommandWindow();
    TMenuItem* plugins = child(w->GetMenuBarItems(kEffectsMenu), "Plug-in filter");
    ASSERT_NE(plugins, nullptr);
    // Below the settings item and a separator, each category gets a submenu holding its filters.
    EXPECT_EQ(captions(plugins), (std::vector<std::string>{"Settings...", "-", "Acme"}));
    EXPECT_EQ(captions(child(plugins, "Acme")), std::vector<std::string>{"Crisp"});
    EXPECT_TRUE(plugins->Items(0)->Enabled) << "the folder settings";
    openPicture(*w);
    w->menuItem(Mi::EffectsMI)->Click();
    EXPECT_TRUE(plugins->Enabled);
    child(child(plugins, "Acme"), "Crisp")->Click();
    EXPECT_EQ(usage.counts["PSFilterCalls"], 1);

    // Without folders the submenu holds nothing to run and is off.
    writeSettings("");
    auto bare = makeCommandWindow();
    bare->menuItem(Mi::EffectsMI)->Click();
    TMenuItem* none = child(bare->GetMenuBarItems(kEffectsMenu), "Plug-in filter");
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->Enabled);
}

TEST_F(MainCommandsTest, ThePlugInSettingsScanTheFoldersAgainAfterOkOnly)
{
    std::filesystem::create_directories(dir.file("plugins"));
    dir.write("plugins/Sharp.8bf", plugtest::module({plugtest::filter("Crisp", "Acme")}));
    writeSettings("[FilterPlugins]\nType=1\n");
    auto w = makeCommandWindow();
    TMenuItem* plugins = child(w->GetMenuBarItems(kEffectsMenu), "Plug-in filter");
    ASSERT_NE(plugins, nullptr);
    ASSERT_EQ(plugins->Count(), 3);
    // With no folder configured, the third item is whatever placeholder the empty scan shows. Its
    // caption is kept to check that Cancel leaves it in place.
    const std::string emptyText = plugins->Items(2)->Caption;
    EXPECT_EQ(child(plugins, "Acme"), nullptr);

    // The folder the user picks in the folder dialog.
    const std::string folder = dir.file("plugins");
    const pmwin32::FolderChooserHook previous =
        pmwin32::setFolderChooserHook([&folder](const pmwin32::BROWSEINFOA&) -> std::optional<std::string> { return folder; });
    // Builds one dialog script step: click Add, which the folder chooser hook answers with the
    // plug-in folder, then click OK or Cancel.
    const auto addFolderAnd = [](bool ok) {
        return [ok](TForm& f) {
            auto* d = dynamic_cast<TPluginPrefs*>(&f);
            ASSERT_NE(d, nullptr);
            GcButton* add = d->AddButton();
            pmtest::mouseClick(*add->getHost(), TPoint(add->getWidth() / 2, add->getHeight() / 2));
            GcButton* end = ok ? d->OkButton() : d->CancelButton();
            pmtest::mouseClick(*end->getHost(), TPoint(end->getWidth() / 2, end->getHeight() / 2));
        };
    };
    {
        ModalScript script({addFolderAnd(false)});
        plugins->Items(0)->Click();
        ASSERT_EQ(script.ran(), 1);
    }
    // Cancel keeps both the configured folders and the submenu as they were.
    EXPECT_EQ(std::string(theConfig.filterPluginDirs.c_str()), "");
    EXPECT_EQ(captions(plugins), (std::vector<std::string>{"Settings...", "-", emptyText}));
    {
        ModalScript script({addFolderAnd(true)});
        plugins->Items(0)->Click();
        ASSERT_EQ(script.ran(), 1);
    }
    pmwin32::setFolderChooserHook(previous);
    // After OK, the folder is stored with a trailing slash, and the submenu is rebuilt from a new
    // scan.
    EXPECT_EQ(std::string(theConfig.filterPluginDirs.c_str()), folder + "/");
    EXPECT_EQ(captions(plugins), (std::vector<std::string>{"Settings...", "-", "Acme"}));
    EXPECT_EQ(captions(child(plugins, "Acme")), std::vector<std::string>{"Crisp"});
    // The settings item stays and works after the scan.
    EXPECT_TRUE(plugins->Items(0)->Enabled);
    // The rebuild keeps the settings item's click handler.
    EXPECT_TRUE(static_cast<bool>(plugins->Items(0)->OnClick));
}

// A plug-in run pumps events (its progress, Escape). What arrives meanwhile neither closes the
// picture the plug-in works on nor reaches the windows; once it has returned, they work again.
TEST_F(MainCommandsTest, APictureStaysOpenWhileAPlugInRunsOnIt)
{
    // The build's plug-in folder provides the Samples category, with its Invert filter.
    writeSettings("[FilterPlugins]\nDirs=" + pmtest::binPath("/plugins") + "\nType=1\n");
    // Should a close get through, its question is answered No (nothing saved).
    const pmwin32::MessageBoxHook previous =
        pmwin32::setMessageBoxHook([](const pmwin32::MessageBoxRequest&) { return int(pmwin32::IDNO); });
    // Restores the message box hook when the test ends, including when an assertion returns early.
    struct Restore {
        pmwin32::MessageBoxHook hook;
        ~Restore() { pmwin32::setMessageBoxHook(hook); }
    } restore{previous};
    auto w = makeCommandWindow();
    w->SetBounds(0, 0, 900, 700);
    ASSERT_TRUE(pmtest::showActive(*w));
    PM::Picture* picture = openPicture(*w);
    TPicFrame* frame = w->ActivePictureFrame();
    TMenuItem* invert = child(child(child(w->GetMenuBarItems(kEffectsMenu), "Plug-in filter"), "Samples"), "Invert");
    ASSERT_NE(invert, nullptr);
    bool duringRun = false, closeRefused = false;
    // A zero-delay timer fires only when events are pumped, which here happens while the plug-in
    // runs inside invert->Click(). duringRun shows that it fired.
    QTimer::singleShot(0, [&] {
        duringRun = true;
        pmtest::keyClick(*w, Qt::Key_F4, Qt::ControlModifier);   // close the active picture window
        pmtest::keyClick(*w, Qt::Key_Z, Qt::ControlModifier);    // undo
        pmtest::windowOf(*w)->close();                            // the desktop's close
        closeRefused = !w->QueryClosePictureFrame(frame);
    });
    invert->Click();
    ASSERT_TRUE(duringRun) << "the plug-in pumped no events";
    EXPECT_TRUE(closeRefused);
    ASSERT_EQ(w->PictureWindowCount(), 1);
    EXPECT_EQ(w->ActivePictureFrame(), frame);
    // Inversion subtracts each colour channel from 255: 0x40 becomes 0xBF, 0x60 becomes 0x9F and
    // 0x80 becomes 0x7F, with alpha kept. This shows the Ctrl+Z sent during the run did not undo
    // it.
    EXPECT_EQ(picture->background()->pixMap(false)->data()[0], 0xFFBF9F7Fu) << "inverted, not undone";
    EXPECT_EQ(usage.counts["PSFilterApplied"], 1);

    // Once the plug-in returns the window is enabled again, and the same Ctrl+F4 now closes the
    // picture.
    EXPECT_TRUE(w->TWinControl::Enabled()) << "the hold ends with the run";
    pmtest::keyClick(*w, Qt::Key_F4, Qt::ControlModifier);
    settle();
    EXPECT_EQ(w->PictureWindowCount(), 0);
}

TEST(ZoomSteps, InAndOutFollowTheirLadders)
{
    // Zooming in goes to the next rung above: 0.33 to 0.5, 0.99 to 1.0, 2.5 to 3.0.
    const std::pair<double, double> in[] = {{0.05, 0.1}, {0.1, 0.25}, {0.33, 0.5}, {0.5, 1.0}, {0.99, 1.0},
                                            {1.0, 2.0},  {2.5, 3.0},  {7.0, 8.0}};
    for (auto [from, to] : in)
        EXPECT_DOUBLE_EQ(zoombar::zoomInStep(from), to) << from;
    // Zooming out goes to a lower rung: 0.3 to 0.25, 1.0 to 0.5. It stops at 0.1, so 0.1 stays,
    // and 0.05, already below that, stays too.
    const std::pair<double, double> out[] = {{0.05, 0.05}, {0.1, 0.1}, {0.2, 0.1}, {0.3, 0.25}, {0.5, 0.25},
                                             {1.0, 0.5},   {2.0, 1.0}, {2.5, 1.0}, {3.0, 2.0},  {7.5, 6.0}};
    for (auto [from, to] : out)
        EXPECT_DOUBLE_EQ(zoombar::zoomOutStep(from), to) << from;
}

TEST_F(MainCommandsTest, ViewCommandsZoomTheActiveWindowAndFullScreenEndsByItsKeys)
{
    auto w = makeCommandWindow();
    // Without a picture the numeric pad's plus is left alone.
    EXPECT_FALSE(w->FormShortCut(VK_ADD, TShiftState()));
    openPicture(*w);
    TPicFrame* frame = w->ActivePictureFrame();
    frame->SetZoom(0.33, false);
    // From 0.33 the zoom in item gives 0.5. From 2.5 the zoom out item gives 1.0. Then the pad's
    // minus takes 1.0 to 0.5, so three zoom steps are counted.
    w->menuItem(Mi::ZoomInItem)->Click();
    EXPECT_DOUBLE_EQ(frame->GetZoom(), 0.5);
    frame->SetZoom(2.5, false);
    w->menuItem(Mi::ZoomOutItem)->Click();
    EXPECT_DOUBLE_EQ(frame->GetZoom(), 1.0);
    EXPECT_TRUE(w->FormShortCut(VK_SUBTRACT, TShiftState()));
    EXPECT_DOUBLE_EQ(frame->GetZoom(), 0.5);
    EXPECT_EQ(usage.counts["ViewZoom"], 3);

    // Full screen is a session: the item twice ends it, and so do Escape and F9 through the window.
    pmtest::showActive(*w);
    // Full screen is session 2 in the session service, and it also maximises the window.
    w->menuItem(Mi::FullScreenItem)->Click();
    EXPECT_TRUE(sessions.hasSession(2));
    EXPECT_TRUE(w->IsMaximized());
    w->menuItem(Mi::FullScreenItem)->Click();
    EXPECT_FALSE(sessions.hasSession(2));
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_F9}) {
        w->menuItem(Mi::FullScreenItem)->Click();
        ASSERT_TRUE(sessions.hasSession(2));
        pmtest::keyClick(*w, key);
        settle();
        EXPECT_FALSE(sessions.hasSession(2)) << key;
    }
    // The three full-screen runs are counted as three.
    EXPECT_EQ(usage.counts["ViewFullScreen"], 3);
    // Escape outside full screen is not the window's.
    EXPECT_FALSE(w->FormShortCut(VK_ESCAPE, TShiftState()));
}

TEST_F(MainCommandsTest, ToolButtonsCountTheirToolAndTheHandReleasesThemAll)
{
    auto w = makeCommandWindow();
    openPicture(*w);
    pmtest::showActive(*w);
    ASSERT_TRUE(w->button(Bt::Crop)->isEnabled());
    click(w->button(Bt::Crop));
    EXPECT_EQ(toolModes.current(false)->id(), tmCrop);
    EXPECT_EQ(usage.counts["ToolCrop"], 1);
    click(w->button(Bt::Paint));
    EXPECT_EQ(toolModes.current(false)->id(), tmPaint);
    // With the hand chosen, none of the five tool buttons is down. Choosing the zoom tool puts its
    // own button down again.
    w->PressToolButton(tmHand);
    for (Bt::Id id : {Bt::Mover, Bt::Zoom, Bt::Crop, Bt::Paint, Bt::Pipette})
        EXPECT_FALSE(w->button(id)->isDown()) << int(id);
    w->PressToolButton(tmZoom);
    EXPECT_TRUE(w->button(Bt::Zoom)->isDown());
}

TEST_F(MainCommandsTest, TheToolBarSwitchesAreKeptByTheDefaultSession)
{
    auto w = makeCommandWindow();
    w->UpdateControlStates(nullptr, false);
    ASSERT_TRUE(w->getZoomBar()->isVisible());
    w->menuItem(Mi::ZoomToolBarMI)->Click();
    EXPECT_FALSE(w->getZoomBar()->isVisible());
    // A later refresh keeps the user's choice.
    w->UpdateControlStates(nullptr, false);
    EXPECT_FALSE(w->getZoomBar()->isVisible());
    // Opening the Windows menu refreshes its check marks from the bars' state.
    w->menuItem(Mi::WindowsMI)->Click();
    EXPECT_FALSE(w->menuItem(Mi::ZoomToolBarMI)->Checked);
    w->menuItem(Mi::StatusBarMI)->Click();
    w->UpdateControlStates(nullptr, false);
    EXPECT_FALSE(w->getStatusBar()->isVisible());
    // The one-click bar's switch, likewise.
    GcComponent* oneClick = w->button(Bt::OneClick)->getParent();
    ASSERT_TRUE(oneClick->isVisible());
    w->menuItem(Mi::OneClickToolBarMI)->Click();
    EXPECT_FALSE(oneClick->isVisible());
    EXPECT_FALSE(sessions.isControlVisible(30));
    w->menuItem(Mi::WindowsMI)->Click();
    EXPECT_FALSE(w->menuItem(Mi::OneClickToolBarMI)->Checked);
    w->menuItem(Mi::OneClickToolBarMI)->Click();
    EXPECT_TRUE(oneClick->isVisible());
    EXPECT_TRUE(sessions.isControlVisible(30));
}

TEST_F(MainCommandsTest, TheServicesOverviewIsTheBridges)
{
    int shown = 0;
    MainServices s = services();
    // The item is enabled only when a services overview callback is given. The fixture's services
    // used by makeCommandWindow leave it unset.
    s.showServicesOverview = [&shown] { ++shown; };
    auto w = std::make_unique<TMainForm>(nullptr, s);
    ASSERT_TRUE(w->StartDefaultSession());
    w->UpdateAllMenus();
    ASSERT_TRUE(w->menuItem(Mi::ServicesOverviewMI)->Enabled);
    w->menuItem(Mi::ServicesOverviewMI)->Click();
    EXPECT_EQ(shown, 1);
    // Without a bridge there is nothing to show: the item is off.
    auto bare = makeCommandWindow();
    bare->UpdateAllMenus();
    EXPECT_FALSE(bare->menuItem(Mi::ServicesOverviewMI)->Enabled);
}

TEST_F(MainCommandsTest, UndoAndRedoFollowThePicturesListWithTheirHints)
{
    auto w = makeCommandWindow();
    w->UpdateControlStates(nullptr, false);
    EXPECT_FALSE(w->button(Bt::Undo)->isEnabled());
    // With nothing to undo, the hint is the bare word.
    EXPECT_EQ(w->button(Bt::Undo)->getHint(), "Undo");
    PM::Picture* picture = openPicture(*w);
    const uint32_t before = picture->background()->pixMap(false)->data()[0];
    // The first pixel is set to black before the flip. After undo it is black again; after redo
    // the flip has moved another pixel into its place.
    picture->background()->pixMap(false)->data()[0] = 0xFF000000u;
    ASSERT_TRUE(picture->flipHorizontal());
    w->UpdateControlStates(w->ActivePictureFrame(), false);
    const std::string name = picture->undoActionName().c_str();
    ASSERT_FALSE(name.empty());
    std::string lower = name;
    // Each byte goes through unsigned char, because tolower is undefined for negative char values.
    for (char& ch : lower)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(w->button(Bt::Undo)->isEnabled());
    // Once the picture has an undo step, the hint and the Edit menu caption add the action's name
    // in lower case.
    EXPECT_EQ(w->button(Bt::Undo)->getHint(), ("Undo: " + lower).c_str());
    w->menuItem(Mi::EditMI)->Click();
    EXPECT_EQ(w->menuItem(Mi::UndoItem)->Caption, "Undo: " + lower);
    EXPECT_EQ(w->menuItem(Mi::RedoItem)->Caption, "Redo");

    pmtest::showActive(*w);
    click(w->button(Bt::Undo));
    EXPECT_EQ(picture->background()->pixMap(false)->data()[0], 0xFF000000u);
    EXPECT_FALSE(picture->canUndo());
    EXPECT_FALSE(w->button(Bt::Undo)->isEnabled());
    EXPECT_TRUE(w->button(Bt::Redo)->isEnabled());
    EXPECT_EQ(w->button(Bt::Redo)->getHint(), ("Redo: " + lower).c_str());
    EXPECT_EQ(usage.counts["EditUndos"], 1);
    // An empty list: nothing happens, nothing is counted.
    w->UndoItemClick();
    EXPECT_EQ(usage.counts["EditUndos"], 1);
    w->RedoItemClick();
    EXPECT_EQ(usage.counts["EditRedos"], 1);
    EXPECT_NE(picture->background()->pixMap(false)->data()[0], 0xFF000000u);
    (void)before;
}

// ---- Settings -----------------------------------------------------------------------------------

TEST_F(MainCommandsTest, StoredSettingsAreHeldToTheirRangesAndWrittenBackSo)
{
    struct Case {
        const char* file;
        int interval, maxSteps, maxMB;
        double red;
        bool identity;
    };
    // Out-of-range values are held to their limits: interval 0 becomes 1 and 500 becomes 180,
    // maxSteps -5 becomes 0 and 20000 becomes 10000, maxMB 5000 becomes 2000 and -1 becomes 0, red
    // gamma 10 becomes 7.0 and 0.1 becomes 0.25.
    const Case cases[] = {
        {"[Slideshow]\nInterval=0\n[Undo]\nmaxSteps=-5\nmaxMB=5000\n[MonitorGamma]\nEnabled=0\nRed=10\nGreen=2\n", 1, 0,
         2000, 7.0, true},
        {"[Slideshow]\nInterval=500\n[Undo]\nmaxSteps=20000\nmaxMB=-1\n[MonitorGamma]\nEnabled=1\nRed=0.1\n", 180, 10000,
         0, 0.25, false},
    };
    for (const Case& c : cases) {
        writeSettings(c.file);
        auto w = makeCommandWindow();
        EXPECT_EQ(theConfig.slideshowInterval, c.interval);
        EXPECT_EQ(theConfig.maxSteps, c.maxSteps);
        EXPECT_EQ(theConfig.maxMB, c.maxMB);
        EXPECT_DOUBLE_EQ(theConfig.gammaRed, c.red);
        const GammaTables& t = displayGammaTables();
        bool identity = true;
        // With Enabled=0 the tables map every value to itself, whatever gammas are stored. Enabled
        // with a red of 0.25, they do not.
        for (int i = 0; i < 256; ++i)
            identity = identity && t.red[i] == i && t.green[i] == i && t.blue[i] == i;
        EXPECT_EQ(identity, c.identity) << c.file;
        TCloseAction action = caNone;
        // Closing the window writes the settings back with the values as limited, not as they were
        // read.
        w->FormClose(action);
        GIniFile ini = settings();
        EXPECT_EQ(ini.readInt("Slideshow", "Interval", -1), c.interval);
        EXPECT_EQ(ini.readInt("Undo", "maxMB", -1), c.maxMB);
    }
}

TEST_F(MainCommandsTest, GammaTwoMapsMidGreyTo180AndTheColourIsStoredAsRgb)
{
    // Color1=255 is read so that it fills the lowest byte of the ARGB colour, giving 0x0000FF.
    writeSettings("[MonitorGamma]\nEnabled=1\nRed=2.0\nGreen=2.0\nBlue=2.0\n[Colors]\nColor1=255\n");
    auto w = makeCommandWindow();
    EXPECT_EQ(displayGammaTables().red[128], 180);
    EXPECT_EQ(theConfig.paintColor.toARGB() & 0xFFFFFFu, 0x0000FFu);
    theConfig.paintColor.setARGB(0xFFFF0000u);
    TCloseAction action = caNone;
    w->FormClose(action);
    // Stored the same way, ARGB 0xFFFF0000 drops its alpha and is written as 16711680, which is
    // 0xFF0000.
    EXPECT_EQ(settings().readString("Colors", "Color1", "").c_str(), std::string("16711680"));
}

TEST_F(MainCommandsTest, TheColourButtonShowsThroughGammaButKeepsThePaintingColour)
{
    writeSettings("[MonitorGamma]\nEnabled=1\nRed=2.0\nGreen=2.0\nBlue=2.0\n");
    auto w = makeCommandWindow();
    theConfig.paintColor.setARGB(0x00806040u);
    w->UpdateColorButton();
    CtColorChooser* chooser = w->getColorChooser();
    // What the button shows is the mapped colour; what it holds and hands back is not.
    ASSERT_NE(chooser->ownPhases, nullptr);
    GBitmap* phase = chooser->ownPhases->phase[0];
    ASSERT_NE(phase, nullptr);
    // The pixel at column 10 of row 10, found as row times width plus column. The sizes are
    // multiplied as size_t.
    const uint32_t shown = phase->getBits()[std::size_t(10) * std::size_t(phase->getSize().width) + 10] & 0xFFFFFFu;
    EXPECT_EQ(shown, applyGammaTables(0x806040u, displayGammaTables()));
    // The shown colour must differ from the held one, or the check above would pass without any
    // mapping.
    EXPECT_NE(shown, 0x806040u);
    // Ten uses of the chooser that end without a new colour.
    for (int i = 0; i < 10; ++i) {
        w->OnColorChooserChanged(chooser);
        w->UpdateColorButton();
    }
    EXPECT_EQ(theConfig.paintColor.toARGB() & 0xFFFFFFu, 0x806040u);
}

TEST_F(MainCommandsTest, TheWindowsPlaceIsKeptOnlyWhenNotMaximisedAndTheRealToolIsStored)
{
    writeSettings("[Form]\nLeft=11\nTop=12\nWidth=900\nHeight=700\nInitMax=1\n[Misc]\nStartupTool=8\n");
    {
        auto w = makeCommandWindow();
        EXPECT_TRUE(w->IsMaximized());
        // The stored StartupTool 8 starts the crop tool.
        EXPECT_EQ(toolModes.current(false)->id(), tmCrop);
        // The space bar's hand is temporary: the real tool is stored.
        toolModes.setTemporaryMode(tmHand);
        TCloseAction action = caNone;
        w->FormClose(action);
        toolModes.clearTemporaryMode();
    }
    GIniFile ini = settings();
    // Maximised, the window writes back the place it was given (11 and 900), not its maximised
    // size.
    EXPECT_EQ(ini.readInt("Form", "InitMax", -1), 1);
    EXPECT_EQ(ini.readInt("Form", "Left", -1), 11);
    EXPECT_EQ(ini.readInt("Form", "Width", -1), 900);
    EXPECT_EQ(ini.readInt("Misc", "StartupTool", -1), tmCrop);

    writeSettings("[Form]\nLeft=20\nTop=30\nWidth=850\nHeight=640\nInitMax=0\n[Misc]\nStartupTool=250\n");
    auto w = makeCommandWindow();
    EXPECT_FALSE(w->IsMaximized());
    // A stored id that names no tool falls back to the zoom tool.
    EXPECT_EQ(toolModes.current(false)->id(), tmZoom) << "an id no tool has starts the zoom tool";
    TCloseAction action = caNone;
    w->FormClose(action);
    GIniFile after = settings();
    EXPECT_EQ(after.readInt("Form", "InitMax", -1), 0);
    // Not maximised, the window writes its actual place and size.
    EXPECT_EQ(after.readInt("Form", "Width", -1), w->Width());
    EXPECT_EQ(after.readInt("Form", "Left", -1), w->Left());
}

// ---- Recent files -------------------------------------------------------------------------------

TEST_F(MainCommandsTest, RecentFilesMoveToTheTopAndTheMenuShowsThemNumbered)
{
    writeSettings("");
    auto w = makeCommandWindow();
    TMenuItem* menu = w->menuItem(Mi::MRUFilesMI);
    // With no recent files, the menu is hidden.
    EXPECT_FALSE(menu->Visible);
    for (const char* path : {"/p/A.jpg", "/p/B.jpg", "/p/C.jpg"})
        w->RememberRecentFile(path, false);
    // The newest file comes first. Captions are numbered from &1, so the number is an accelerator
    // key.
    EXPECT_EQ(captions(menu), (std::vector<std::string>{"&1 /p/C.jpg", "&2 /p/B.jpg", "&3 /p/A.jpg"}));
    EXPECT_TRUE(menu->Visible);
    w->RememberRecentFile("/p/B.jpg", false);
    EXPECT_EQ(captions(menu), (std::vector<std::string>{"&1 /p/B.jpg", "&2 /p/C.jpg", "&3 /p/A.jpg"}));
    // Already first: the file is not touched.
    const std::uint64_t rewrites = GIniFile::fileRewrites();
    // Remembering the file already at the top leaves the settings file unwritten, as the unchanged
    // rewrite count shows.
    w->RememberRecentFile("/p/B.jpg", false);
    EXPECT_EQ(GIniFile::fileRewrites(), rewrites);
    // Letter case counts.
    w->RememberRecentFile("/p/b.jpg", false);
    EXPECT_EQ(menu->Count(), 4);
    // A true second argument removes the path from the list instead of adding it.
    w->RememberRecentFile("/p/B.jpg", true);
    EXPECT_EQ(captions(menu), (std::vector<std::string>{"&1 /p/b.jpg", "&2 /p/C.jpg", "&3 /p/A.jpg"}));
}

TEST_F(MainCommandsTest, AFullListDropsItsLastAndAShorterListDeletesTheKeysBeyondIt)
{
    writeSettings("[RecentFiles]\nRecentFilesNumber=3\nFile1=/a\nFile2=/b\nFile3=/c\n");
    auto w = makeCommandWindow();
    // The list is full at three, so "/d" goes to the top, "/c" drops off, and File3 becomes "/b".
    w->RememberRecentFile("/d", false);
    GIniFile ini = settings();
    EXPECT_EQ(ini.readString("RecentFiles", "File1", "").c_str(), std::string("/d"));
    EXPECT_EQ(ini.readString("RecentFiles", "File3", "").c_str(), std::string("/b"));

    writeSettings("[RecentFiles]\nRecentFilesNumber=10\nFile1=/1\nFile2=\nFile3=/3\nFile5=/5\nFile10=/10\n");
    auto v = makeCommandWindow();
    // The empty File2 and the missing keys are skipped. Captions keep their key's number, so the
    // second entry reads "&3".
    const std::vector<std::string> shown = captions(v->menuItem(Mi::MRUFilesMI));
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].substr(0, 3), "&1 ");
    EXPECT_EQ(shown[1].substr(0, 3), "&3 ");
    // Shrinking the list to four deletes the keys from File5 through File10. Only /1 and /3 remain
    // in the menu.
    EXPECT_EQ(v->updateRecentFiles(4, 10), 4);
    GIniFile after = settings();
    EXPECT_EQ(after.readString("RecentFiles", "File5", "gone").c_str(), std::string("gone"));
    EXPECT_EQ(after.readString("RecentFiles", "File10", "gone").c_str(), std::string("gone"));
    EXPECT_EQ(after.readString("RecentFiles", "File3", "").c_str(), std::string("/3"));
    EXPECT_EQ(v->menuItem(Mi::MRUFilesMI)->Count(), 2);
    // The answer is the new count held to the range 0 to 30: 99 gives 30 and -3 gives 0.
    EXPECT_EQ(v->updateRecentFiles(10, 4), 10);
    EXPECT_EQ(v->updateRecentFiles(99, 10), 30);
    EXPECT_EQ(v->updateRecentFiles(-3, 30), 0);
}

TEST_F(MainCommandsTest, ANameWithAnAmpersandShowsItDoubledAndOpensByItsRealName)
{
    writeSettings("");
    const std::string path = dir.file("Tom & Jerry.jpg");
    auto w = makeCommandWindow();
    w->RememberRecentFile(path.c_str(), false);
    TMenuItem* item = w->menuItem(Mi::MRUFilesMI)->Items(0);
    ASSERT_NE(item, nullptr);
    // The ampersand is doubled in the caption so it is not read as an accelerator marker.
    EXPECT_NE(item->Caption.find("Tom && Jerry.jpg"), std::string::npos);
    // The file does not exist: opening it by its real name says so and takes it off the list.
    ModalScript answer({[](TForm& box) { box.SetModalResult(mrOk); }});
    item->Click();
    settle();
    EXPECT_EQ(settings().readString("RecentFiles", "File1", "").c_str(), std::string());
    EXPECT_FALSE(w->menuItem(Mi::MRUFilesMI)->Visible);
}

// ---- Links ---------------------------------------------------------------------------------------

TEST_F(MainCommandsTest, LinksOpenOnlyTheWebAndMailAddressesInstallCfgGives)
{
    // Only web and mail addresses taken from the install settings are opened. A file address is
    // refused, a missing key opens nothing, and an empty link opens nothing.
    writeInstall("[Web]\nOrderPrintsLink=https://prints.example/\nShareOnlineLink=file:///etc/passwd\n"
                 "OnlineWorkshops=mailto:ws@example.org\n[MoreOptionsMenu]\nMenuName=More\nLink1Name=Site\n"
                 "Link1Link=http://more.example/\nLink2Name=Empty\n");
    auto w = makeCommandWindow();
    std::vector<std::string> opened;
    const auto previous = pmvcl::setOpenLinkHook([&](const std::string& a) {
        opened.push_back(a);
        return true;
    });
    w->menuItem(Mi::Service2MI)->Click();
    w->menuItem(Mi::Service1MI)->Click();   // not a web address: refused
    w->menuItem(Mi::Service3MI)->Click();   // no key, no address of our own
    w->menuItem(Mi::OnlineWorkshopsMI)->Click();
    TMenuItem* more = w->menuItem(Mi::MoreOptionsMI);
    ASSERT_GE(more->Count(), 2);
    more->Items(0)->Click();
    more->Items(1)->Click();   // its Link2Link is empty: nothing
    pmvcl::setOpenLinkHook(previous);
    // The opened addresses appear in click order, with every refused or empty link left out.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://prints.example/", "mailto:ws@example.org",
                                                "http://more.example/"}));
}

// ---- Mask files ----------------------------------------------------------------------------------

TEST_F(MainCommandsTest, AMaskSavedAsBmpIsWrittenAsPamAndLoadsBackAsTheSelection)
{
    auto w = makeCommandWindow();
    PM::Picture* picture = openPicture(*w);
    ASSERT_TRUE(picture->selectRectangleNoUndo(0, ClipRect(2, 3, 12, 9), 0));
    pmtest::showActive(*w);
    {
        ModalScript save({[&](TForm& f) {
            auto* d = dynamic_cast<TFileDialog*>(&f);
            ASSERT_NE(d, nullptr);
            // The save dialog proposes the PAM pattern.
            EXPECT_EQ(d->FileNameText(), "*.pam");
            d->SetFolder(dir.path());
            // Typing a name ending in .bmp still writes a .pam file, and no .bmp is created.
            dialogtest::typeFileName(*d, "a.bmp");
            dialogtest::clickStandardButton(*d, QDialogButtonBox::Save);
        }});
        w->MaskSaveItemClick();
        EXPECT_EQ(save.ran(), 1);
    }
    EXPECT_TRUE(std::filesystem::exists(dir.file("a.pam")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.bmp")));
    // The save folder is remembered for the next mask save.
    EXPECT_TRUE(std::filesystem::equivalent(theConfig.maskSaveDir.c_str(), dir.path()));
    EXPECT_EQ(usage.counts["SelSave"], 1);

    ASSERT_TRUE(picture->clearSelectionNoUndo());
    ASSERT_FALSE(picture->hasSelection());
    {
        ModalScript load({[&](TForm& f) {
            auto* d = dynamic_cast<TFileDialog*>(&f);
            ASSERT_NE(d, nullptr);
            dialogtest::typeFileName(*d, dir.file("a.pam"));
            dialogtest::clickStandardButton(*d, QDialogButtonBox::Open);
        }});
        w->MaskLoadItemClick();
        EXPECT_EQ(load.ran(), 1);
    }
    ASSERT_TRUE(picture->hasSelection());
    // Loading the file restores the selection with the same bounds it had when saved.
    EXPECT_EQ(picture->selection()->bounds(), ClipRect(2, 3, 12, 9));
    EXPECT_EQ(usage.counts["SelLoad"], 1);
}

// ---- Wallpaper -----------------------------------------------------------------------------------

TEST_F(MainCommandsTest, TheWallpaperIsTheSavedBitmapWithTheChosenPictureOption)
{
    auto w = makeCommandWindow();
    openPicture(*w);
    std::vector<std::vector<std::string>> runs;
    int exitCode = 0;
    const auto previous = pmwin32::setWallpaperRunner([&](const std::vector<std::string>& args) {
        runs.push_back(args);
        return exitCode;
    });
    struct Case {
        Mi::Id item;
        const char* desktop;
        const char* option;
    };
    // Each item sets the picture option its name implies. Tile maps to "wallpaper". Desktop names
    // with a prefix before the colon are accepted.
    const Case cases[] = {{Mi::PicWallpaperCenter, "ubuntu:GNOME", "centered"},
                          {Mi::PicWallpaperTile, "GNOME", "wallpaper"},
                          {Mi::PicWallpaperStretch, "X-Cinnamon", "stretched"}};
    int counted = 0;
    for (const Case& c : cases) {
        pmtest::ScopedEnv desktop{"XDG_CURRENT_DESKTOP", c.desktop};
        runs.clear();
        w->menuItem(c.item)->Click();
        // The first run sets the picture option and the second sets the picture address as a file
        // address. Each successful item adds one to the count.
        ASSERT_GE(runs.size(), 2u) << c.desktop;
        EXPECT_EQ(runs[0][0], "gsettings");
        EXPECT_EQ(runs[0][3], "picture-options");
        EXPECT_EQ(runs[0][4], c.option);
        EXPECT_EQ(runs[1][3], "picture-uri");
        EXPECT_EQ(runs[1][4].substr(0, 8), "file:///");
        EXPECT_EQ(usage.counts["PicSaveAsDesktop"], ++counted);
    }
    // The bitmap is in the data folder, named after the product.
    bool found = false;
    // The saved bitmap is looked for only by its extension.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        found = found || entry.path().extension() == ".bmp";
    EXPECT_TRUE(found);

    // A desktop whose setting is unknown, or a setting that fails: nothing is counted.
    {
        pmtest::ScopedEnv desktop{"XDG_CURRENT_DESKTOP", "KDE"};
        runs.clear();
        w->menuItem(Mi::PicWallpaperCenter)->Click();
        // For a desktop whose setting is unknown, nothing is run.
        EXPECT_TRUE(runs.empty());
    }
    {
        pmtest::ScopedEnv desktop{"XDG_CURRENT_DESKTOP", "GNOME"};
        // An exit code of 1 reports failure, and the count stays where it was.
        exitCode = 1;
        w->menuItem(Mi::PicWallpaperCenter)->Click();
    }
    EXPECT_EQ(usage.counts["PicSaveAsDesktop"], counted);
    pmwin32::setWallpaperRunner(previous);
}

// ---- News panel ----------------------------------------------------------------------------------

TEST_F(MainCommandsTest, TheNewsPanelComesWithTheNewsCentreAndKeepsItsItemStates)
{
    struct Case {
        const char* install;
        const char* settings;
        bool made;
    };
    // With a feed address in the install settings, the panel is made unless the user's settings
    // hide the news centre.
    const Case cases[] = {
        {"[Web]\nNewsFeedURL=https://feed.example/\n", "", true},
        {"[Web]\nNewsFeedURL=https://feed.example/\n", "[Misc]\nShowNewsCenter=0\n", false},
    };
    for (const Case& c : cases) {
        writeInstall(c.install);
        writeSettings(c.settings);
        auto w = makeCommandWindow();
        EXPECT_EQ(w->getNewsPanel() != nullptr, c.made) << c.settings;
        TCloseAction action = caNone;
        w->FormClose(action);
        // The "none" default reveals a missing key. ItemStates is written on close only when a
        // panel existed.
        EXPECT_EQ(settings().readString("NFC", "ItemStates", "none").c_str() != std::string("none"), c.made)
            << "the item states are kept only while a panel exists";
    }
}
