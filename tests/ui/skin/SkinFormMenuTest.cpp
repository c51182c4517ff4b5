// The skinned menu bar, the shortcut map and the mouse-cursor table.
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/support/TestClock.h"
#include "tests/ui/skin/SkinFormFixture.h"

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
    MenuWindow w;
    w.form.SetMenu(&w.menu);
    pmtest::showActive(w.form);
    std::vector<std::string> events;
    w.file->OnClick = [&](TMenuItem*) { events.push_back("File click"); };
    w.edit->OnClick = [&](TMenuItem*) { events.push_back("Edit click"); };
    NcButton* fileButton = w.form.GetMenuBarButtons()[0];
    NcButton* editButton = w.form.GetMenuBarButtons()[1];
    int shown = 0;
    auto previous = pmvcl::setPopupMenuHook([&](TMenuItem& menu, TPoint) -> TMenuItem* {
        ++shown;
        events.push_back(menu.Count() && menu.Items(0) == w.open ? "File menu" : "Edit menu");
        if (shown == 1) {
            // The user slides onto "Edit" while "File" is open; within 50 ms the menus switch.
            moveTo(w.form, editButton->x + 3, editButton->y + 3);
            clock.advance(50);
        }
        return nullptr;
    });
    moveTo(w.form, fileButton->x + 3, fileButton->y + 3);
    press(w.form, fileButton->x + 3, fileButton->y + 3);
    release(w.form, fileButton->x + 3, fileButton->y + 3);
    pmvcl::setPopupMenuHook(previous);
    const std::vector<std::string> expected = {"File click", "File menu", "Edit click", "Edit menu"};
    EXPECT_EQ(events, expected);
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
