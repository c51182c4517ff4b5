// Pop-up menus with TrackPopupMenu semantics, the font and colour dialogs and the beep, answered
// through their hooks as a user would.
#include "platform/vcl/Application.h"
#include "platform/vcl/CommonDialogs.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/MenuBuild.h"
#include "platform/vcl/NonClient.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/MessageBox.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Answers every menu with the item of that caption (null: dismiss), recording what it was shown.
class MenuAnswer {
public:
    // The constructor installs the hook at once and keeps the hook it replaced, so answers can
    // nest; each menu shown appends one entry to shownAt and one to shownCounts before the answer
    // is searched.
    explicit MenuAnswer(std::string pick) : pick_(std::move(pick))
    {
        // The hook refers to this object, so the object must stay where it is for as long as the
        // hook is installed.
        previous_ = pmvcl::setPopupMenuHook([this](TMenuItem& menu, TPoint at) -> TMenuItem* {
            shownAt.push_back(at);
            shownCounts.push_back(menu.Count());
            return find(menu);
        });
    }
    // Putting the saved hook back on destruction lets each loop iteration install a fresh answer
    // without leaving the last one behind.
    ~MenuAnswer() { pmvcl::setPopupMenuHook(previous_); }
    std::vector<TPoint> shownAt;
    std::vector<int> shownCounts;

private:
    // Depth first: at each level an item whose caption matches is returned before its own
    // sub-items are searched, so the first match in menu order wins, and no match gives null, a
    // dismissal. Picking "Small" in the first test passes "&Open" and "-", then finds it under
    // "View".
    TMenuItem* find(TMenuItem& m)
    {
        for (int i = 0; i < m.Count(); ++i) {
            if (m.Items(i)->Caption == pick_)
                return m.Items(i);
            if (TMenuItem* deeper = find(*m.Items(i)))
                return deeper;
        }
        return nullptr;
    }
    std::string pick_;
    pmvcl::PopupMenuHook previous_;
};

// Builds an item with the caption and appends it to parent; given clicks, its OnClick appends the
// caption, so a test can compare which items ran and in what order. The lambda keeps the vector's
// address, so the vector must outlive any click.
TMenuItem* item(TMenuItem* parent, const std::string& caption, std::vector<std::string>* clicks = nullptr)
{
    auto* i = new TMenuItem;
    i->Caption = caption;
    if (clicks)
        i->OnClick = [clicks](TMenuItem* sender) { clicks->push_back(sender->Caption); };
    parent->Add(i);
    return i;
}

// Records the WPARAM of each WM_COMMAND reaching its window procedure, so a test can see whether
// and when a chosen command arrived.
class CommandWindow : public TCustomControl {
public:
    std::vector<WPARAM> commands;

protected:
    void WndProc(TMessage& m) override
    {
        if (m.Msg == WM_COMMAND)
            commands.push_back(m.WParam);
        // Every message still reaches the base procedure, so the control otherwise behaves as
        // usual.
        TCustomControl::WndProc(m);
    }
};

} // namespace

TEST(Menus, PopupRunsOnPopupShowsAtThePointAndClicksTheChoiceBeforeReturning)
{
    std::vector<std::string> clicks;
    TPopupMenu menu;
    TMenuItem* open = item(menu.Items(), "&Open", &clicks);
    item(menu.Items(), "-");
    TMenuItem* view = item(menu.Items(), "View");
    TMenuItem* large = item(view, "Large", &clicks);
    TMenuItem* small = item(view, "Small", &clicks);
    bool popupRan = false;
    menu.OnPopup = [&](TPopupMenu*) {
        popupRan = true;
        large->Checked = true;
    };

    struct Case {
        const char* pick;
        bool disable;
        std::vector<std::string> clicked;
    };
    // Each case gives the caption the hook answers with, whether Small is disabled first, and the
    // clicks expected. The count of 3 checked below is Open, the separator and View: sub-items are
    // not counted at the top level.
    const Case cases[] = {
        {"&Open", false, {"&Open"}},
        {"Small", false, {"Small"}},   // a sub-item of a sub-menu
        {"Small", true, {}},           // disabled items cannot be chosen
        {"View", false, {}},           // an item with sub-items opens them, it is not chosen
        {"nothing", false, {}},        // dismissed
    };
    for (const Case& c : cases) {
        clicks.clear();
        popupRan = false;
        // Set in every case, since the field keeps its value between iterations; only the third
        // case disables Small.
        small->Enabled = !c.disable;
        // Declared inside the loop so its hook is removed at the end of each case and its vectors
        // start empty.
        MenuAnswer answer(c.pick);
        menu.Popup(120, 80);
        EXPECT_TRUE(popupRan) << c.pick;
        ASSERT_EQ(answer.shownAt.size(), 1u);
        EXPECT_EQ(answer.shownAt[0], TPoint(120, 80));
        EXPECT_EQ(answer.shownCounts[0], 3);
        // Clicks are read as soon as Popup returns, so a chosen item's OnClick must already have
        // run.
        EXPECT_EQ(clicks, c.clicked) << c.pick;
    }
    EXPECT_TRUE(large->Checked);
    (void)open;
}

TEST(Menus, TrackPopupMenuReturnsTheCommandOrPostsIt)
{
    TMenuItem root;
    TMenuItem* copy = item(&root, "Copy");
    CommandWindow owner;
    {
        MenuAnswer answer("Copy");
        // With TPM_RETURNCMD the chosen item's Command() is returned; without it the call returns
        // 1 and the command is queued for the owner instead.
        EXPECT_EQ(TrackPopupMenu(&root, TPM_RETURNCMD, 0, 0, owner.Handle()), copy->Command());
        EXPECT_EQ(TrackPopupMenu(&root, TPM_LEFTALIGN, 0, 0, owner.Handle()), 1u);
        EXPECT_TRUE(owner.commands.empty()) << "posted, not sent";
        // Processing events delivers the queued WM_COMMAND, whose WParam is the item's command
        // number.
        QCoreApplication::processEvents();
        EXPECT_EQ(owner.commands, std::vector<WPARAM>{copy->Command()});
        // FindByCommand maps a number back to its item while the item lives; once deleted, the
        // same number gives null.
        EXPECT_EQ(TMenuItem::FindByCommand(copy->Command()), copy);
    }
    {
        MenuAnswer answer("none");
        // A caption no item has makes the hook return null, so the menu is dismissed and the
        // result is 0.
        EXPECT_EQ(TrackPopupMenu(&root, TPM_RETURNCMD, 0, 0, owner.Handle()), 0u);
    }
    // Headless, without a hook, a menu is dismissed at once instead of waiting for nobody.
    EXPECT_EQ(TrackPopupMenu(&root, TPM_RETURNCMD, 0, 0, owner.Handle()), 0u);
    // The number is read before the delete, since copy cannot be used afterwards.
    const unsigned short gone = copy->Command();
    delete copy;
    EXPECT_EQ(TMenuItem::FindByCommand(gone), nullptr);
    EXPECT_EQ(root.Count(), 0);
}

TEST(Menus, ItemsMoveBetweenParentsAndOwnTheirSubItems)
{
    TMenuItem a, b;
    TMenuItem* x = item(&a, "x");
    TMenuItem* y = item(&a, "y");
    item(y, "y1");
    // Inserting an item that has a parent first takes it out of that parent, so a drops from two
    // items to one.
    b.Insert(0, y);   // moved, as the menu bar moves a menu's items into its pop-up
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(b.Items(0), y);
    EXPECT_EQ(y->Parent(), &b);
    // z is made in b and moved to a's front, which shifts x to index 1.
    a.Insert(0, item(&b, "z"));
    EXPECT_EQ(a.Items(0)->Caption, "z");
    EXPECT_EQ(a.IndexOf(x), 1);
    // Remove only detaches, leaving Parent null, so the test deletes x itself.
    a.Remove(x);
    EXPECT_EQ(x->Parent(), nullptr);
    delete x;
    b.Delete(0);   // y with its sub-item
    EXPECT_EQ(b.Count(), 0);
    // An index past the end gives null instead of failing.
    EXPECT_EQ(b.Items(5), nullptr);
}

TEST(CommonDialogs, HooksAnswerAndHeadlessRunsCancel)
{
    LOGFONT lf;
    std::strcpy(lf.lfFaceName, "Arial");
    lf.lfHeight = -16;
    CHOOSEFONT cf;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_SCALABLEONLY;
    cf.rgbColors = 0x0000FF;
    // Without a hook ChooseFont returns false and leaves the LOGFONT as it was.
    EXPECT_FALSE(ChooseFont(&cf)) << "nobody can answer a headless dialog";
    EXPECT_EQ(lf.lfHeight, -16) << "a cancelled dialog changes nothing";

    // The hook gets the structure by reference: its edits reach lf through lpLogFont and cf
    // through rgbColors, and its return becomes ChooseFont's result. Each set hook call returns
    // the hook it replaced, put back afterwards so later code runs headless again.
    auto oldFont = pmvcl::setChooseFontHook([](CHOOSEFONT& r) {
        EXPECT_STREQ(r.lpLogFont->lfFaceName, "Arial");
        r.lpLogFont->lfHeight = -24;
        r.rgbColors = 0x00FF00;
        return true;
    });
    EXPECT_TRUE(ChooseFont(&cf));
    EXPECT_EQ(lf.lfHeight, -24);
    EXPECT_EQ(cf.rgbColors, 0x00FF00u);
    pmvcl::setChooseFontHook(oldFont);

    COLORREF custom[16] = {};
    CHOOSECOLOR cc;
    cc.rgbResult = 0x123456;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT;
    // The colour dialog follows the same pattern: false and rgbResult kept without a hook, the
    // hook's colour with one.
    EXPECT_FALSE(ChooseColor(&cc));
    EXPECT_EQ(cc.rgbResult, 0x123456u);
    auto oldColor = pmvcl::setChooseColorHook([](CHOOSECOLOR& r) {
        r.rgbResult = 0xABCDEF;
        return true;
    });
    EXPECT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(cc.rgbResult, 0xABCDEFu);
    pmvcl::setChooseColorHook(oldColor);
    // With the hooks put back, a null structure gives false.
    EXPECT_FALSE(ChooseFont(nullptr));
    EXPECT_FALSE(ChooseColor(nullptr));

    std::vector<unsigned> beeps;
    // The beep hook receives each type in call order, and MessageBeep reports true for both.
    auto oldBeep = pmvcl::setMessageBeepHook([&](unsigned t) { beeps.push_back(t); });
    EXPECT_TRUE(MessageBeep(MB_BEEP_OK));
    EXPECT_TRUE(MessageBeep(MB_BEEP_SIMPLE));
    EXPECT_EQ(beeps, (std::vector<unsigned>{MB_BEEP_OK, MB_BEEP_SIMPLE}));
    pmvcl::setMessageBeepHook(oldBeep);
}

TEST(Menus, TheQtMenuShowsTheVisibleItemsAsTheySay)
{
    TMenuItem root;
    item(&root, "&Open");
    item(&root, "-");
    TMenuItem* hidden = item(&root, "Hidden");
    hidden->Visible = false;
    TMenuItem* grey = item(&root, "Grey");
    grey->Enabled = false;
    TMenuItem* fit = item(&root, "Fit");
    fit->RadioItem = true;
    fit->Checked = true;
    TMenuItem* fill = item(&root, "Fill");
    fill->RadioItem = true;
    TMenuItem* sub = item(&root, "More");
    TMenuItem* deep = item(sub, "Deep");
    deep->Checked = true;

    QMenu menu;
    std::map<QAction*, TMenuItem*> actions;
    pmvcl::buildQtMenu(menu, root, actions);
    const QList<QAction*> shown = menu.actions();
    // Six actions: Open, separator, Grey, Fit, Fill, More; leaving Hidden out shifts Grey to index
    // 2.
    ASSERT_EQ(shown.size(), 6) << "the hidden item is left out";
    EXPECT_EQ(shown[0]->text(), "&Open") << "the access key mark is Qt's too";
    EXPECT_TRUE(shown[1]->isSeparator());
    EXPECT_FALSE(shown[2]->isEnabled());
    EXPECT_TRUE(shown[3]->isChecked());
    EXPECT_FALSE(shown[4]->isChecked());
    ASSERT_NE(shown[3]->actionGroup(), nullptr);
    // Fit and Fill are adjacent radio items and share one QActionGroup, so checking one unchecks
    // the other.
    EXPECT_EQ(shown[3]->actionGroup(), shown[4]->actionGroup()) << "radio items exclude each other";
    ASSERT_NE(shown[5]->menu(), nullptr);
    const QAction* deepAction = shown[5]->menu()->actions().value(0);
    ASSERT_NE(deepAction, nullptr);
    EXPECT_TRUE(deepAction->isChecked());
    // The map holds Open, Grey, Fit, Fill and Deep; the disabled Grey is still mapped, Hidden is
    // not shown at all.
    EXPECT_EQ(actions.size(), 5u) << "every entry but the separator and the sub-menu can be chosen";
    EXPECT_EQ(actions[const_cast<QAction*>(deepAction)], deep);
}

TEST(Menus, PopupItemsShowTheImagesOfTheirMenusList)
{
    // An 8 by 8 list: index 0 filled red, index 1 filled blue.
    TImageList images(8, 8);
    for (QRgb colour : {qRgb(255, 0, 0), qRgb(0, 0, 255)}) {
        TBitmap b;
        b.SetPixelFormat(pf32bit);
        b.SetSize(8, 8);
        b.Image()->fill(colour);
        images.Add(&b);
    }
    TPopupMenu popup;
    popup.SetImages(&images);
    TMenuItem* plain = item(popup.Items(), "Plain");
    TMenuItem* blue = item(popup.Items(), "Blue");
    blue->ImageIndex = 1;
    TMenuItem* sub = item(popup.Items(), "More");
    TMenuItem* red = item(sub, "Red");
    red->ImageIndex = 0;
    TMenuItem* missing = item(popup.Items(), "Missing");
    missing->ImageIndex = 2;
    // An item in a sub-menu has no list of its own; Images() finds the one set on the popup.
    EXPECT_EQ(red->Images(), &images) << "items deep in the menu use the root's list";
    // A new item's ImageIndex is -1, which gives its action no icon.
    EXPECT_EQ(plain->ImageIndex, -1);

    QMenu menu;
    std::map<QAction*, TMenuItem*> actions;
    pmvcl::buildQtMenu(menu, *popup.Items(), actions);
    const QList<QAction*> shown = menu.actions();
    ASSERT_EQ(shown.size(), 4);
    // Renders the icon at the list's size and samples its middle pixel, so a fill colour can be
    // compared exactly.
    auto centre = [](const QAction* a) { return a->icon().pixmap(8, 8).toImage().pixel(4, 4); };
    EXPECT_TRUE(shown[0]->icon().isNull());
    ASSERT_FALSE(shown[1]->icon().isNull());
    EXPECT_EQ(centre(shown[1]), qRgb(0, 0, 255));
    ASSERT_NE(shown[2]->menu(), nullptr);
    EXPECT_EQ(centre(shown[2]->menu()->actions().value(0)), qRgb(255, 0, 0));
    EXPECT_TRUE(shown[3]->icon().isNull()) << "an index past the list shows nothing";
}

TEST(Menus, ShortCutTextsAndAccessKeys)
{
    struct KeyCase {
        TShortCut shortCut;
        const char* text;
    };
    // Modifier names come in the order Ctrl, Shift, Alt whichever flags are or'ed; keypad keys are
    // prefixed "Num", and a zero shortcut gives an empty text.
    for (const KeyCase c : {KeyCase{TShortCut('O' | scCtrl), "Ctrl+O"}, {TShortCut('Q' | scCtrl | scShift), "Ctrl+Shift+Q"},
                            {TShortCut('I' | scAlt), "Alt+I"}, {TShortCut(VK_F10), "F10"},
                            {TShortCut(VK_DELETE | scShift), "Shift+Del"}, {TShortCut(VK_NEXT | scCtrl), "Ctrl+PgDown"},
                            {TShortCut('0' | scCtrl | scAlt), "Ctrl+Alt+0"}, {TShortCut(VK_ADD), "Num +"},
                            {TShortCut(VK_SUBTRACT), "Num -"}, {TShortCut(VK_MULTIPLY | scCtrl), "Ctrl+Num *"},
                            {TShortCut(VK_DIVIDE | scCtrl | scShift), "Ctrl+Shift+Num /"}, {0, ""}})
        EXPECT_EQ(ShortCutToText(c.shortCut), c.text) << c.text;

    struct KeysCase {
        std::vector<std::string> in, out;
    };
    // In the first case "Effects" finds E taken by Edit and f taken by File, then f and e again,
    // and takes c; "Enhance" finds E taken and takes n.
    const KeysCase cases[] = {
        // Word starts first; a taken letter moves on to the first free one.
        {{"File", "Edit", "Image", "Effects", "-", "Enhance"}, {"&File", "&Edit", "&Image", "Effe&cts", "-", "E&nhance"}},
        // A caption's own mark stays and reserves its letter, "&&" is text.
        {{"Open", "&Other", "Salt && Pepper", "Paste"}, {"O&pen", "&Other", "&Salt && Pepper", "P&aste"}},
        {{"Zoom in", "Zoom out"}, {"&Zoom in", "Zoom &out"}},
        // Nothing left to take: the caption stays as it is.
        {{"ab", "ba", "a b"}, {"&ab", "&ba", "a b"}},
        // A letter marked twice stays with the first; the later caption takes a free one.
        {{"&File", "&Format", "&Edit", "Salt && &Fish"}, {"&File", "F&ormat", "&Edit", "&Salt && Fish"}},
    };
    for (const KeysCase& c : cases)
        EXPECT_EQ(WithAccessKeys(c.in), c.out) << c.in.front();

    char key = 0;
    // The key comes back upper case though the caption marks a lower-case letter; a caption
    // without a mark gives -1.
    EXPECT_EQ(AccessKeyIndex("Salt && &pepper", &key), 6);
    EXPECT_EQ(key, 'P');
    EXPECT_EQ(AccessKeyIndex("Salt && pepper"), -1);
}

TEST(Menus, TheOpenPopupTellsThePointerAndTheHoveredEntrysHint)
{
    TPopupMenu popup;
    TMenuItem* open = item(popup.Items(), "Open");
    open->Hint = "Open image|Open existing image from disk";
    TMenuItem* more = item(popup.Items(), "More");
    more->Hint = "More";
    item(more, "Deep");
    std::vector<std::string> hints;
    // Each time the application's hint changes, its current text is recorded.
    Application->OnHint = [&] { hints.push_back(Application->Hint()); };
    // Makes Track open a real QMenu even with nobody to use it; the previous setting is returned
    // and put back after Track.
    const bool previous = pmvcl::setRealMenusWithoutUser(true);
    QPoint pointer;
    TPoint seen;
    // A zero timer fires once Track's menu is running: it moves the pointer over each entry in
    // turn, reads GetCursorPos, then presses Escape, closing the menu directly if it is still the
    // active pop-up.
    QTimer::singleShot(0, qApp, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), 2);
        for (QAction* a : actions) {
            pointer = menu->actionGeometry(a).center();
            QTest::mouseMove(menu->windowHandle(), pointer);
        }
        // pointer ends as the centre of the last entry, in global coordinates, for comparing with
        // what GetCursorPos saw.
        pointer = menu->mapToGlobal(pointer);
        GetCursorPos(&seen);
        QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
        if (QApplication::activePopupWidget() == menu)
            menu->close();
    });
    // Escape dismisses the menu, so Track returns null.
    EXPECT_EQ(popup.Track(100, 100), nullptr);
    pmvcl::setRealMenusWithoutUser(previous);
    Application->OnHint = nullptr;
    EXPECT_EQ(seen, TPoint(pointer.x(), pointer.y())) << "the popup's own pointer positions";
    // Open's hint gives only its part after the bar, More's hint has no bar and is given whole,
    // and the last entry is empty.
    EXPECT_EQ(hints, (std::vector<std::string>{"Open existing image from disk", "More", ""}));
}

// A message box with a short text and a long caption is as wide as its title bar needs: the
// caption in bold beside the window's icon and buttons, never cut.
TEST(MessageBoxLook, AShortTextLeavesTheCaptionWhole)
{
    // The first two captions are longer than their texts, so a box sized only by its text would
    // cut them; the third checks that a longer text still sets the width.
    const struct {
        const char* caption;
        const char* text;
        unsigned flags;
    } cases[] = {
        {"TALVEN PictoMender 6 - a caption longer than its text", "No default printer installed!",
         pmwin32::MB_OK | pmwin32::MB_ICONWARNING},
        {"TALVEN PictoMender 6", "Go?", pmwin32::MB_YESNO},
        {"Short", "A text that is longer than its caption, as most are.", pmwin32::MB_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        const std::unique_ptr<QMessageBox> box = pmwin32::makeMessageBox({c.caption, c.text, c.flags});
        ASSERT_NE(box, nullptr);
        // Shown without modality so show() returns and the laid-out width can be read without
        // blocking.
        box->setWindowModality(Qt::NonModal);
        box->show();
        QFont bold = box->font();
        bold.setBold(true);
        EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(QString::fromUtf8(c.caption)) + 96);
        EXPECT_GE(box->width(), QFontMetrics(box->font()).horizontalAdvance(QString::fromUtf8(c.text)));
        box->hide();
    }
}
