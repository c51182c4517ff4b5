// The skinned menu bar, the shortcut map and the mouse-cursor table.
#include "platform/vcl/Menus.h"
#include "platform/vcl/PaintState.h"
#include "platform/vcl/ProcessWindows.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/support/RealMenus.h"
#include "tests/support/TestClock.h"
#include "tests/ui/skin/SkinFormFixture.h"

#include <QCoreApplication>
#include <QMenu>
#include <QScreen>
#include <QWindow>

#include <stdexcept>
#include <vector>

using namespace skinformtest;

namespace {

TMenuItem* item(TMenuItem* parent, const char* caption, TShortCut shortCut = 0)
{
    auto* i = new TMenuItem;
    i->Caption = caption;
    i->ShortCut = shortCut;
    parent->Add(i);
    return i;
}

// An edit field as far as forms can tell: it answers that it edits a selection.
class EditLike : public TCustomControl {
protected:
    void WndProc(TMessage& m) override
    {
        if (m.Msg == WM_GETDLGCODE) {
            m.Result = DLGC_HASSETSEL | DLGC_WANTCHARS;
            return;
        }
        TCustomControl::WndProc(m);
    }
};

// The pointer is the process's: a test that drives the menus by keys first puts it where an earlier
// test's pointer slide cannot have left it, over the client and away from the titles.
void restThePointerInTheClient(SkinForm& form)
{
    moveTo(form, form.Width() / 2, form.Height() / 2);
}

struct MenuWindow {
    MenuWindow()
    {
        form.ApplySkin(guiContext().skinSrv->mainSkin);
        form.SetBounds(0, 0, 500, 300);
        file = item(menu.Items(), "&File");
        open = item(file, "&Open", ShortCut('O', ssCtrl));
        edit = item(menu.Items(), "&Edit");
        copy = item(edit, "&Copy", ShortCut('C', ssCtrl));
        hidden = item(menu.Items(), "Hidden");
        hidden->Visible = false;
        item(menu.Items(), "Salt && &Pepper");
    }
    MainSkinForm form{nullptr, true};
    TMainMenu menu;
    TMenuItem *file, *open, *edit, *copy, *hidden;
};

// The menu window shown, its File and Edit titles recording their OnClick.
struct ShownMenuWindow : MenuWindow {
    ShownMenuWindow()
    {
        form.SetMenu(&menu);
        pmtest::showActive(form);
        file->OnClick = [this](TMenuItem*) { events.push_back("File click"); };
        edit->OnClick = [this](TMenuItem*) { events.push_back("Edit click"); };
        fileButton = form.GetMenuBarButtons()[0];
        editButton = form.GetMenuBarButtons()[1];
    }
    void clickFile()
    {
        moveTo(form, fileButton->x + 3, fileButton->y + 3);
        press(form, fileButton->x + 3, fileButton->y + 3);
        release(form, fileButton->x + 3, fileButton->y + 3);
    }
    std::vector<std::string> events;
    NcButton* fileButton;
    NcButton* editButton;
};

} // namespace

TEST_F(SkinForms, MenuBarShowsCaptionsWithoutAmpersandsSideBySide)
{
    MenuWindow w;
    EXPECT_TRUE(w.form.SetMenu(&w.menu));
    const NcButtonVector& buttons = w.form.GetMenuBarButtons();
    ASSERT_EQ(buttons.size(), 3u) << "no button for an invisible item";
    const char* texts[] = {"File", "Edit", "Salt  Pepper"};
    int x = mainSkin()->borderLeft;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* b = static_cast<NcTextButton*>(buttons[i]);
        EXPECT_STREQ(b->text.c_str(), texts[i]);
        EXPECT_EQ(b->x, x);
        EXPECT_EQ(b->y, mainSkin()->borderTop + mainSkin()->titleBarHeight + 3);
        x += b->width;
    }
    // The sub-items moved into the popups, linked both ways.
    TMenuItem* fileItems = w.form.GetMenuBarItems(0);
    ASSERT_EQ(fileItems->Count(), 1);
    EXPECT_EQ(fileItems->Items(0), w.open);
    EXPECT_EQ(w.file->Count(), 0);
    EXPECT_EQ(reinterpret_cast<TMenuItem*>(w.file->Tag), fileItems);
    EXPECT_THROW(w.form.GetMenuBarItems(3), std::out_of_range);
}

TEST_F(SkinForms, TextButtonIsAsWideAsItsTextPlusMargins)
{
    NcTextButton b("File");
    TBitmap probe;
    probe.Canvas()->Font->Name = "Arial";
    probe.Canvas()->Font->Size = -12;
    const TSize text = probe.Canvas()->TextExtent("File");
    EXPECT_EQ(b.width, text.cx + 12);
    EXPECT_EQ(b.height, text.cy);
}

TEST_F(SkinForms, ShortcutsReachEnabledItemsButNotWhileAnEditHasTheFocus)
{
    MenuWindow w;
    w.form.SetMenu(&w.menu);
    int opened = 0, copied = 0;
    w.open->OnClick = [&](TMenuItem*) { ++opened; };
    w.copy->OnClick = [&](TMenuItem*) { ++copied; };
    TCustomControl plain;
    plain.SetBounds(0, 0, 50, 20);
    plain.SetParent(&w.form);
    plain.SetTabStop(true);
    EditLike edit;
    edit.SetBounds(0, 30, 50, 20);
    edit.SetParent(&w.form);
    edit.SetTabStop(true);
    pmtest::showActive(w.form);
    plain.SetFocus();
    pmtest::keyClick(plain, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(opened, 1);

    w.copy->Enabled = false;
    pmtest::keyClick(plain, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copied, 0) << "a disabled item's shortcut is not consumed";
    w.copy->Enabled = true;

    edit.SetFocus();
    pmtest::keyClick(edit, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(opened, 1) << "the edit keeps its keys";

    TEdit realEdit;
    realEdit.SetBounds(0, 60, 80, 20);
    realEdit.SetParent(&w.form);
    realEdit.SetFocus();
    ASSERT_EQ(GetFocus(), realEdit.Handle());
    pmtest::keyClick(realEdit, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(opened, 1) << "a TEdit keeps its keys";

    w.form.SetShortcutsEnabled(false);
    plain.SetFocus();
    pmtest::keyClick(plain, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(opened, 1);
}

TEST_F(SkinForms, SlidingAlongTheBarOpensTheNeighboursMenuAfterItsOnClick)
{
    pmtest::TestClock clock;
    ShownMenuWindow w;
    int shown = 0;
    auto previous = pmvcl::setPopupMenuHook([&](TMenuItem& menu, TPoint) -> TMenuItem* {
        ++shown;
        w.events.push_back(menu.Count() && menu.Items(0) == w.open ? "File menu" : "Edit menu");
        if (shown == 1) {
            // The user slides onto "Edit" while "File" is open; within 50 ms the menus switch.
            moveTo(w.form, w.editButton->x + 3, w.editButton->y + 3);
            clock.advance(50);
        }
        return nullptr;
    });
    w.clickFile();
    pmvcl::setPopupMenuHook(previous);
    const std::vector<std::string> expected = {"File click", "File menu", "Edit click", "Edit menu"};
    EXPECT_EQ(w.events, expected);
}

TEST_F(SkinForms, CursorTableKeepsFirstNamesAndRefusesUnknownIds)
{
    EXPECT_TRUE(SkinForm::RegisterMouseCursor(1, "CUR_MAGNIFY"));
    EXPECT_FALSE(SkinForm::RegisterMouseCursor(1, "CUR_CROP")) << "registered already";
    EXPECT_FALSE(SkinForm::RegisterMouseCursor(-3, "CUR_CROP"));
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EXPECT_TRUE(SkinForm::SetMouseCursor(1));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, "CUR_MAGNIFY")) << "the first name stays";
    EXPECT_FALSE(SkinForm::SetMouseCursor(2)) << "id 2 is not registered";
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, "CUR_MAGNIFY"));
    EXPECT_FALSE(SkinForm::SetMouseCursor(-15)) << "below the system table";
    EXPECT_FALSE(SkinForm::SetMouseCursor(-128));
    struct SystemCase {
        GMouseCursorIcon id;
        unsigned cursor;
    };
    for (const SystemCase c : {SystemCase{0, IDC_ARROW}, {-1, IDC_APPSTARTING}, {-4, IDC_HAND}, {-14, IDC_WAIT}}) {
        EXPECT_TRUE(SkinForm::SetMouseCursor(c.id));
        EXPECT_EQ(CursorId(GetCursor()), c.cursor) << int(c.id);
    }
}

TEST_F(SkinForms, RealMenuSlidesToTheNeighbourFollowingThePopupsOwnPointer)
{
    pmtest::TestClock clock;
    ShownMenuWindow w;
    pmtest::RealMenus menus;
    menus.then([&](QMenu& m) {
        // The open popup holds the pointer: the move over "Edit" reaches only the popup.
        QTest::mouseMove(m.windowHandle(),
                         pmtest::RealMenus::inMenu(m, w.form, w.editButton->x + 3, w.editButton->y + 3));
        clock.advance(50);
    });
    menus.then([](QMenu& m) { QTest::keyClick(m.windowHandle(), Qt::Key_Escape); });
    w.clickFile();
    EXPECT_FALSE(menus.timedOut);
    EXPECT_EQ(w.events, (std::vector<std::string>{"File click", "Edit click"}));
    ASSERT_EQ(menus.seen.size(), 2u);
    EXPECT_EQ(menus.seen[0].front(), "&Open\tCtrl+O");
    EXPECT_EQ(menus.seen[1].front(), "&Copy\tCtrl+C");
}

TEST_F(SkinForms, KeysOpenTheMenusStepAlongTheBarAndChooseByLetter)
{
    MenuWindow w;
    TMenuItem* close = item(w.file, "Close");
    item(w.menu.Items()->Items(3), "Salt");
    w.form.SetMenu(&w.menu);
    pmtest::showActive(w.form);
    restThePointerInTheClient(w.form);
    int opened = 0, closed = 0;
    w.open->OnClick = [&](TMenuItem*) { ++opened; };
    close->OnClick = [&](TMenuItem*) { ++closed; };
    {
        // Alt+F opens File; Right goes on to Edit, Right again to the last title, Left back to
        // Edit, Left again to File, where the letter of "Close" chooses it.
        pmtest::RealMenus menus;
        for (int i = 0; i < 4; ++i)
            menus.then([i](QMenu& m) { QTest::keyClick(m.windowHandle(), i < 2 ? Qt::Key_Right : Qt::Key_Left); });
        menus.then([](QMenu& m) { QTest::keyClick(m.windowHandle(), Qt::Key_C); });
        pmtest::keyClick(w.form, Qt::Key_F, Qt::AltModifier);
        EXPECT_FALSE(menus.timedOut);
        ASSERT_EQ(menus.seen.size(), 5u);
        const char* firsts[] = {"&Open\tCtrl+O", "&Copy\tCtrl+C", "&Salt", "&Copy\tCtrl+C", "&Open\tCtrl+O"};
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(menus.seen[i].front(), QString(firsts[i])) << i;
        EXPECT_EQ(menus.seen[0].back(), "&Close") << "an item without a marked letter gets a free one";
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(opened, 0);
    }
    {
        // F10 opens the first menu; Alt+E opens Edit; Escape closes each.
        pmtest::RealMenus menus;
        menus.then([](QMenu& m) { QTest::keyClick(m.windowHandle(), Qt::Key_Escape); });
        pmtest::keyClick(w.form, Qt::Key_F10);
        menus.then([](QMenu& m) { QTest::keyClick(m.windowHandle(), Qt::Key_Escape); });
        pmtest::keyClick(w.form, Qt::Key_E, Qt::AltModifier);
        EXPECT_FALSE(menus.timedOut);
        ASSERT_EQ(menus.seen.size(), 2u);
        EXPECT_EQ(menus.seen[0].front(), "&Open\tCtrl+O");
        EXPECT_EQ(menus.seen[1].front(), "&Copy\tCtrl+C");
    }
    for (NcButton* b : w.form.GetMenuBarButtons())
        EXPECT_EQ(b->state, 0) << "no title stays lit";
}

TEST_F(SkinForms, TheChosenCommandRunsAfterTheTrackingEnded)
{
    // A slow command that pumps messages while the pointer crosses another title: that title's
    // menu must not open when the command ends, and no title is lit while it runs.
    pmtest::TestClock clock;
    ShownMenuWindow w;
    int shown = 0;
    std::vector<int> statesDuringCommand;
    auto previous = pmvcl::setPopupMenuHook([&](TMenuItem&, TPoint) -> TMenuItem* {
        ++shown;
        return shown == 1 ? w.open : nullptr;
    });
    w.open->OnClick = [&](TMenuItem*) {
        for (NcButton* b : w.form.GetMenuBarButtons())
            statesDuringCommand.push_back(b->state);
        moveTo(w.form, w.editButton->x + 3, w.editButton->y + 3);
        clock.advance(200);
        QCoreApplication::processEvents();
    };
    w.clickFile();
    pmvcl::setPopupMenuHook(previous);
    EXPECT_EQ(shown, 1) << "no menu opened by itself";
    EXPECT_EQ(statesDuringCommand, (std::vector<int>{0, 0, 0}));
}

TEST_F(SkinForms, TheTitlesAccessKeyIsUnderlined)
{
    // The same title drawn with and without its key: they differ only in one row under the
    // key's letter.
    NcTextButton plain("File"), keyed("File");
    keyed.accessIndex = 0;
    TBitmap a, b;
    a.SetSize(plain.width, plain.height);
    b.SetSize(keyed.width, keyed.height);
    plain.Draw(a.Canvas(), true, GPoint(0, 0));
    keyed.Draw(b.Canvas(), true, GPoint(0, 0));
    TBitmap probe;
    probe.Canvas()->Font->Name = "Arial";
    probe.Canvas()->Font->Size = -12;
    const int letterEnd = plain.textMarginX + probe.Canvas()->TextWidth("F");
    int rowOfChange = -1, changed = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x)
            if (a.Canvas()->Pixel(x, y) != b.Canvas()->Pixel(x, y)) {
                ++changed;
                EXPECT_TRUE(rowOfChange < 0 || rowOfChange == y) << "one row";
                rowOfChange = y;
                EXPECT_GE(x, plain.textMarginX);
                EXPECT_LT(x, letterEnd);
            }
    EXPECT_GE(changed, 3) << "the letter is underlined";
    EXPECT_GT(rowOfChange, plain.height / 2);
}

TEST_F(SkinForms, TitlesGetTheirOwnOrAFreeAccessKey)
{
    MenuWindow w;
    item(w.menu.Items(), "Effects");
    w.form.SetMenu(&w.menu);
    std::vector<int> indexes;
    std::vector<char> keys;
    for (NcButton* b : w.form.GetMenuBarButtons()) {
        auto* t = static_cast<NcTextButton*>(b);
        indexes.push_back(t->accessIndex);
        keys.push_back(t->accessKey);
    }
    // "&File", "&Edit", "Salt && &Pepper" keep their letters; "Effects" the first letter nobody has.
    EXPECT_EQ(indexes, (std::vector<int>{0, 0, 6, 4}));
    EXPECT_EQ(keys, (std::vector<char>{'F', 'E', 'P', 'C'}));
}

TEST_F(SkinForms, MenusOpenedByKeyHighlightTheirFirstEntryAndTheBarsKeysWin)
{
    // File holds a disabled first entry, then Open, Close and an entry whose own short-cuts are
    // F10 and Alt+I; Image's access key is I, and its first entry is a sub-menu.
    MenuWindow w;
    TMenuItem* off = item(w.file, "Off");
    off->Enabled = false;
    w.file->Remove(off);
    w.file->Insert(0, off);
    TMenuItem* close = item(w.file, "Close");
    TMenuItem* web = item(w.file, "Save for web", ShortCut('I', ssAlt));
    TMenuItem* whole = item(w.file, "Whole picture", VK_F10);
    TMenuItem* image = item(w.menu.Items(), "&Image");
    TMenuItem* turn = item(image, "&Turn");
    TMenuItem* turnLeft = item(turn, "&Left");
    TMenuItem* turnRight = item(turn, "Ri&ght");
    TMenuItem* rotate = item(image, "Rotate");
    w.form.SetMenu(&w.menu);
    pmtest::showActive(w.form);
    restThePointerInTheClient(w.form);
    std::vector<std::string> ran;
    for (TMenuItem* i : {w.open, close, web, whole, w.copy, rotate, turnLeft, turnRight})
        i->OnClick = [&ran](TMenuItem* sender) { ran.push_back(sender->Caption); };

    struct Case {
        const char* what;
        pmtest::RealMenus::ByKeys keys;
        std::vector<std::string> ran;
    };
    const Qt::Key Down = Qt::Key_Down, Enter = Qt::Key_Return, Left = Qt::Key_Left, Right = Qt::Key_Right;
    const Case cases[] = {
        {"Alt+F, Enter runs the first enabled entry", {Qt::Key_F, Qt::AltModifier, {{Enter}}}, {"&Open"}},
        {"Alt+F, Down, Enter runs the next", {Qt::Key_F, Qt::AltModifier, {{Down, Enter}}}, {"Close"}},
        {"F10 opens the first menu", {Qt::Key_F10, Qt::NoModifier, {{Enter}}}, {"&Open"}},
        {"F10 and Right: Edit, its first entry highlighted", {Qt::Key_F10, Qt::NoModifier, {{Right}, {Enter}}},
         {"&Copy"}},
        {"Alt+I opens the Image menu, not the entry that names Alt+I; Enter opens the highlighted sub-menu",
         {Qt::Key_I, Qt::AltModifier, {{Enter}, {Enter}}}, {"&Left"}},
        {"Alt+I, Down, Enter runs Image's second entry: the first one's sub-menu stays shut",
         {Qt::Key_I, Qt::AltModifier, {{Down, Enter}}}, {"Rotate"}},
        {"Alt+I, Right opens the sub-menu on its first entry", {Qt::Key_I, Qt::AltModifier, {{Right}, {Down, Enter}}},
         {"Ri&ght"}},
        {"F10, Left steps round to Image, whose sub-menu stays shut",
         {Qt::Key_F10, Qt::NoModifier, {{Left}, {Down, Enter}}}, {"Rotate"}},
        {"Alt+E, Right passes the empty title to Image, whose sub-menu stays shut",
         {Qt::Key_E, Qt::AltModifier, {{Right}, {Down, Enter}}}, {"Rotate"}},
        {"Escape runs nothing", {Qt::Key_E, Qt::AltModifier, {{Qt::Key_Escape}}}, {}},
    };
    for (const Case& c : cases) {
        ran.clear();
        pmtest::RealMenus menus;
        menus.type(w.form, c.keys);
        EXPECT_FALSE(menus.timedOut) << c.what;
        EXPECT_EQ(ran, c.ran) << c.what;
        // Every menu that opened was one the keys asked for: none opened by itself.
        EXPECT_EQ(menus.seen.size(), c.keys.inMenus.size()) << c.what;
    }
    // The keys the bar keeps show beside no entry: they would never run it.
    EXPECT_EQ(web->ShortCut, 0);
    EXPECT_EQ(whole->ShortCut, 0);
    EXPECT_EQ(w.open->ShortCut, ShortCut('O', ssCtrl));
    for (NcButton* b : w.form.GetMenuBarButtons())
        EXPECT_EQ(b->state, 0) << "no title stays lit";
}

TEST_F(SkinForms, NoTwoTitlesShareAnAccessKey)
{
    TMainMenu menu;
    for (const char* caption : {"&File", "&Format", "&Edit", "E&xtras"})
        item(menu.Items(), caption);
    MainSkinForm form{nullptr, true};
    form.ApplySkin(guiContext().skinSrv->mainSkin);
    form.SetMenu(&menu);
    std::vector<char> keys;
    for (NcButton* b : form.GetMenuBarButtons())
        keys.push_back(static_cast<NcTextButton*>(b)->accessKey);
    // The second "F" goes to the first free letter of its caption.
    EXPECT_EQ(keys, (std::vector<char>{'F', 'O', 'E', 'X'}));
}

TEST_F(SkinForms, AMenuBarSetWhileTheFormIsHiddenIsPaintedOnTheScreenOnTheFirstExpose)
{
    // The main window gets its menu while it is built, hidden. Nothing of its frame can be seen
    // before the window system first exposes it, and that expose paints the whole frame with the
    // menu bar: no back buffer is made (and filled) for the hidden form beforehand. The screen
    // then shows what a form painted through its back buffer at once (Repaint right after Show)
    // shows.
    auto build = [](MenuWindow& w, TCustomControl& inside) {
        inside.SetBounds(10, 10, 120, 60);
        inside.SetParent(&w.form);
        w.form.SetMenu(&w.menu);
    };
    auto onScreen = [](MenuWindow& w) {
        QWindow* window = pmtest::windowOf(w.form);
        for (int i = 0; i < 20 && !window->isExposed(); ++i)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->isExposed());
        return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };

    MenuWindow late;
    TCustomControl lateInside;
    build(late, lateInside);
    EXPECT_EQ(late.form.PaintState().buffersMade, 0u) << "no back buffer while hidden";
    late.form.Show();
    SetForegroundWindow(late.form.Handle());
    EXPECT_EQ(late.form.PaintState().buffersMade, 0u) << "nor once shown, before the window system shows it";
    const QImage lateScreen = onScreen(late);
    EXPECT_EQ(late.form.PaintState().directPaints, 1u) << "painted once, onto the screen";
    EXPECT_EQ(late.form.PaintState().buffersMade, 0u);
    // The frame drawn anew for a change of activation goes onto the screen the same way.
    late.form.SetActive(false);
    const QImage lateInactive = onScreen(late);
    EXPECT_EQ(late.form.PaintState().buffersMade, 0u) << "the frame of another look is not painted into a new back buffer";
    EXPECT_NE(lateInactive, lateScreen) << "the frame shows the window inactive";

    MenuWindow atOnce;
    TCustomControl atOnceInside;
    build(atOnce, atOnceInside);
    atOnce.form.Show();
    SetForegroundWindow(atOnce.form.Handle());
    atOnce.form.Repaint();
    EXPECT_EQ(atOnce.form.PaintState().buffersMade, 1u);
    const QImage atOnceScreen = onScreen(atOnce);
    atOnce.form.SetActive(false);
    const QImage atOnceInactive = onScreen(atOnce);

    ASSERT_EQ(lateScreen.size(), QSize(500, 300));
    EXPECT_EQ(lateScreen, atOnceScreen);
    EXPECT_EQ(lateInactive, atOnceInactive);
    // The menu bar is there: its strip differs from the title above it.
    const int barY = mainSkin()->borderTop + mainSkin()->titleBarHeight + 2;
    EXPECT_NE(lateScreen.copy(0, barY, 500, 1), lateScreen.copy(0, mainSkin()->borderTop + 2, 500, 1));
}

TEST_F(SkinForms, AMenuBarSetWhileTheFormIsHiddenShowsAsOneSetOnTheShownForm)
{
    // Given while hidden, the menu bar is drawn when the form shows, as one given to the shown
    // form is drawn at once.
    MenuWindow hidden;
    EXPECT_TRUE(hidden.form.SetMenu(&hidden.menu));
    pmtest::showActive(hidden.form);
    QCoreApplication::processEvents();
    const QImage first = grab(hidden.form);

    MenuWindow shown;
    pmtest::showActive(shown.form);
    QCoreApplication::processEvents();
    const QImage bare = grab(shown.form);
    EXPECT_TRUE(shown.form.SetMenu(&shown.menu));
    QCoreApplication::processEvents();
    const QImage given = grab(shown.form);
    EXPECT_NE(given, bare) << "the titles are drawn";
    EXPECT_EQ(first, given);
}
