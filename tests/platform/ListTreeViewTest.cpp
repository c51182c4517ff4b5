// The tree and list views driven through the top-level window: lazy children and the arrow keys,
// multi-selection with Ctrl and Shift, editing a label in place, the sort with its parameter, and
// scrolling sideways to columns beyond the view.
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/TreeView.h"
#include "tests/support/WindowInput.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shows a 400 x 300 form. place parents a control on it, sizes the control to fill the form and
// processes events, so the control is laid out before a test clicks or measures.
struct Host {
    TForm form;
    Host()
    {
        form.SetBounds(0, 0, 400, 300);
        form.Show();
    }
    void place(TWinControl& c)
    {
        c.SetParent(&form);
        c.SetBounds(0, 0, 400, 300);
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(TreeView, ChildrenComeOnExpandingAndArrowKeysWalkTheTree)
{
    Host host;
    TCustomTreeView tree;
    host.place(tree);
    int expansions = 0;
    // Children are made only when a node says it has children but holds none. They are added b
    // then a and then sorted, so they end up as r.a, r.b.
    tree.OnExpanding = [&](TWinControl*, TTreeNode* node, bool& allow) {
        allow = true;
        if (node->Count() == 0 && node->HasChildren) {
            ++expansions;
            tree.AddChild(node, node->Text + ".b");
            tree.AddChild(node, node->Text + ".a");
            node->AlphaSort();
        }
    };
    std::vector<std::string> deleted;
    tree.OnDeletion = [&](TWinControl*, TTreeNode* node) { deleted.push_back(node->Text); };
    TTreeNode* root = tree.AddChild(nullptr, "r");
    root->HasChildren = true;
    tree.AddChild(nullptr, "s");
    // The point 25 pixels in, halfway down the first row, hits root.
    pmtest::mouseClick(tree, TPoint{25, TCustomTreeView::RowHeight / 2});
    ASSERT_EQ(tree.Selected(), root);
    // Right on a closed node expands it; Right again on the open node moves to its first child,
    // r.a.
    pmtest::keyClick(tree, Qt::Key_Right);
    EXPECT_TRUE(root->Expanded());
    EXPECT_EQ(expansions, 1);
    pmtest::keyClick(tree, Qt::Key_Right);
    EXPECT_EQ(tree.Selected()->Text, "r.a");
    // Down goes from r.a to r.b, then to s, the next top-level node.
    pmtest::keyClick(tree, Qt::Key_Down);
    pmtest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(tree.Selected()->Text, "s");
    // Up returns to r.b, and Left on r.b, which has no children, moves to its parent. Left on the
    // open root then closes it.
    pmtest::keyClick(tree, Qt::Key_Up);
    pmtest::keyClick(tree, Qt::Key_Left);
    EXPECT_EQ(tree.Selected(), root);
    pmtest::keyClick(tree, Qt::Key_Left);
    EXPECT_FALSE(root->Expanded());
    // A second expansion finds the children made; deleting a node reports its children first.
    root->Expand(false);
    EXPECT_EQ(expansions, 1);
    root->Delete();
    // Deletion reports the children last first, r.b then r.a, then the node itself. Removing the
    // selected root leaves nothing selected.
    EXPECT_EQ(deleted, (std::vector<std::string>{"r.b", "r.a", "r"}));
    EXPECT_EQ(tree.Selected(), nullptr);
}

TEST(ListView, CtrlAndShiftClicksSelectSeveralItems)
{
    Host host;
    TCustomListView list;
    host.place(list);
    list.SetViewStyle(vsReport);
    list.InsertColumn(0, TListColumn{"Name", taLeftJustify, 150});
    for (int i = 0; i < 6; ++i)
        list.Add()->Caption = "i" + std::to_string(i);
    // Clicks 4 pixels into the item's label, halfway down.
    auto click = [&](int index, Qt::KeyboardModifiers mods) {
        const TRect r = list.ItemRect(index, drLabel);
        pmtest::mouseClick(list, TPoint{r.Left + 4, (r.Top + r.Bottom) / 2}, Qt::LeftButton, mods);
    };
    auto selected = [&] {
        std::vector<int> out;
        for (int i = 0; i < list.Count(); ++i)
            if (list.Item(i)->Selected())
                out.push_back(i);
        return out;
    };
    click(1, Qt::NoModifier);
    click(3, Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::vector<int>{1, 3}));
    click(5, Qt::ShiftModifier);
    // Shift selects the range from 3, the last clicked, to 5 and drops 1. Unlike in the list box,
    // the range replaces the selection.
    EXPECT_EQ(selected(), (std::vector<int>{3, 4, 5}));
    click(4, Qt::ControlModifier);
    // A Ctrl click toggles 4 off again.
    EXPECT_EQ(selected(), (std::vector<int>{3, 5}));
    click(0, Qt::NoModifier);
    EXPECT_EQ(selected(), std::vector<int>{0});
    EXPECT_EQ(list.ItemFocused(), list.Item(0));
    pmtest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    // Shift+Down from the focused item 0 selects 0 and 1.
    EXPECT_EQ(selected(), (std::vector<int>{0, 1}));
}

TEST(ListView, LabelsAreEditedInPlaceAndItemsSortedByTheirData)
{
    Host host;
    TCustomListView list;
    host.place(list);
    list.SetViewStyle(vsList);
    // Each item's Data points at its int, and the sort compares through those pointers.
    static int values[] = {30, 10, 20};
    for (int& v : values) {
        TListItem* item = list.Add();
        item->Caption = std::to_string(v);
        item->Data = &v;
    }
    // The parameter reaches the comparison: 1 ascending, -1 descending.
    list.CustomSort([](void* a, void* b, std::int32_t dir) { return (*static_cast<int*>(a) - *static_cast<int*>(b)) * dir; }, -1);
    EXPECT_EQ(list.Item(0)->Caption, "30");
    list.CustomSort([](void* a, void* b, std::int32_t dir) { return (*static_cast<int*>(a) - *static_cast<int*>(b)) * dir; }, 1);
    EXPECT_EQ(list.Item(0)->Caption, "10");

    bool allow = false;
    std::string edited;
    // F2 opens the editor only while OnEditing sets allow, and the first F2 comes while allow is
    // false.
    list.OnEditing = [&](TWinControl*, TListItem*, bool& a) { a = allow; };
    list.OnEdited = [&](TWinControl*, TListItem*, std::string& text) { edited = text; };
    const TRect r = list.ItemRect(1, drLabel);
    pmtest::mouseClick(list, TPoint{r.Left + 4, (r.Top + r.Bottom) / 2});
    pmtest::keyClick(list, Qt::Key_F2);
    EXPECT_FALSE(list.IsEditing());
    allow = true;
    pmtest::keyClick(list, Qt::Key_F2);
    ASSERT_TRUE(list.IsEditing());
    list.Editor().Edit()->SetText("twenty");
    // Escape drops the typed text: the caption stays "20" and OnEdited is not called.
    pmtest::keyClick(*list.Editor().Edit(), Qt::Key_Escape);
    EXPECT_EQ(list.Item(1)->Caption, "20");
    EXPECT_TRUE(edited.empty());
    pmtest::keyClick(list, Qt::Key_F2);
    list.Editor().Edit()->SetText("twenty");
    // Return commits: OnEdited receives the new text and the caption takes it.
    pmtest::keyClick(*list.Editor().Edit(), Qt::Key_Return);
    EXPECT_EQ(edited, "twenty");
    EXPECT_EQ(list.Item(1)->Caption, "twenty");
}

TEST(ListView, ReportColumnsWiderThanTheViewScrollSideways)
{
    Host host;   // 400 x 300
    TCustomListView list;
    host.place(list);
    list.SetViewStyle(vsReport);
    for (int width : {150, 200, 300})
        list.InsertColumn(list.ColumnCount(), TListColumn{"c" + std::to_string(width), taLeftJustify, width});
    for (int i = 0; i < 3; ++i) {
        TListItem* item = list.Add();
        item->Caption = "i" + std::to_string(i);
        item->SubItems = {"size", "description"};
    }
    QCoreApplication::processEvents();
    TScrollBar* bar = list.HorzScrollBar();
    ASSERT_TRUE(bar->Visible()) << "650 pixels of columns in a view of 400";
    // The bar lies along the bottom of the 300-high view and spans its full width.
    EXPECT_EQ(bar->Top() + bar->Height(), 300);
    EXPECT_EQ(bar->Width(), 400);
    // The first header item's Left is the negative of the sideways scroll offset.
    auto left = [&] { return -list.HeaderItemRect(0).Left; };
    // The furthest scroll is 650 - 400 = 250.
    const int end = 650 - 400;

    // The bar's right arrow, then the track beyond the thumb.
    pmtest::mouseClick(*bar, TPoint(bar->Width() - 5, 8));
    EXPECT_GT(left(), 0);
    EXPECT_EQ(list.ItemRect(0, drBounds).Left, -left()) << "rows move with the header";
    // A click in the track right of the thumb pages. Here one page reaches 250, so the last column
    // ends at 400, the view's right edge.
    pmtest::mouseClick(*bar, TPoint(bar->Width() - 25, 8));
    EXPECT_EQ(left(), end) << "a page reaches the last column's end";
    EXPECT_EQ(list.HeaderItemRect(2).Right, 400);

    // Keys: Left and Right scroll the report.
    list.SetFocus();
    // Forty Left presses are expected to bring the offset from 250 back to 0.
    for (int i = 0; i < 40; ++i)
        pmtest::keyClick(list, Qt::Key_Left);
    EXPECT_EQ(left(), 0);
    pmtest::keyClick(list, Qt::Key_Right);
    // One Right press scrolls by one step, and the bar's position matches it.
    const int step = left();
    EXPECT_GT(step, 0);
    EXPECT_EQ(bar->Position(), step) << "the bar follows the keys";

    // The wheel: tilted, or turned with Shift.
    const TPoint middle{200, 100};
    // Tilting right scrolls further. A Shift turn of 120 scrolls back exactly one step, and a turn
    // of -2400 stops at 250.
    pmtest::wheel(list, middle, 0, -120);   // tilted to the right
    EXPECT_GT(left(), step);
    pmtest::wheel(list, middle, 120, 0, Qt::ShiftModifier);
    EXPECT_EQ(left(), step);
    pmtest::wheel(list, middle, -2400, 0, Qt::ShiftModifier);
    EXPECT_EQ(left(), end);

    // A click on a scrolled row finds that row; a wider view takes the scroll back; columns that
    // fit hide the bar.
    const TRect row = list.ItemRect(1, drBounds);
    // The view is scrolled to 250, yet the click focuses row 1, the row drawn under it.
    pmtest::mouseClick(list, TPoint{200, (row.Top + row.Bottom) / 2});
    EXPECT_EQ(list.ItemFocused(), list.Item(1));
    // At 600 wide, the furthest scroll shrinks to 650 - 600 = 50, so the offset of 250 is cut back
    // to 50.
    list.SetBounds(0, 0, 600, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(left(), 50);
    // Column 2 at 200 makes 550, which fits in 600: the bar hides and the offset returns to 0.
    list.SetColumnWidth(2, 200);
    EXPECT_FALSE(bar->Visible());
    EXPECT_EQ(left(), 0);
}

TEST(ListView, ScrollMovesTheViewWithinWhatThereIsToShow)
{
    Host host;   // 400 x 300
    TCustomListView list;
    host.place(list);
    list.SetViewStyle(vsReport);
    for (int width : {150, 200, 300})
        list.InsertColumn(list.ColumnCount(), TListColumn{"c" + std::to_string(width), taLeftJustify, width});
    for (int i = 0; i < 3; ++i)
        list.Add()->Caption = "i" + std::to_string(i);
    QCoreApplication::processEvents();
    struct Step {
        int dx, dy;
        int x;   // where the view stands sideways after it: 650 pixels of columns in 400
    };
    // Each step moves by dx and stays within 0 to 250: 16, then 32, then 32 + 1000 stops at 250,
    // 250 - 40 = 210, and 210 - 1000 stops at 0. A dy of 50 changes nothing, because three rows
    // fit.
    for (const Step s : {Step{16, 0, 16}, Step{16, 0, 32}, Step{1000, 0, 250}, Step{-40, 0, 210}, Step{-1000, 0, 0},
                         Step{0, 50, 0}}) {
        list.Scroll(s.dx, s.dy);
        EXPECT_EQ(list.ScrollPos().X, s.x) << s.dx;
        EXPECT_EQ(list.HeaderItemRect(0).Left, -s.x) << "the header moves along";
        EXPECT_EQ(list.ScrollPos().Y, 0) << "three rows fit: nothing to scroll down to";
    }
    // After scrolling 16 from offset 0, the bar's position is 16 as well.
    list.Scroll(16, 0);
    EXPECT_EQ(list.HorzScrollBar()->Position(), 16) << "the bar follows";

    // Rows of icons that fit the width have nothing to show sideways.
    list.SetViewStyle(vsIcon);
    // In icon view the rows fit the width, so a sideways scroll stays at 0.
    list.Scroll(16, 0);
    EXPECT_EQ(list.ScrollPos().X, 0);
}

TEST(ListView, ListColumnsBeyondTheViewScrollSideways)
{
    Host host;   // 400 x 300
    TCustomListView list;
    host.place(list);
    list.SetViewStyle(vsList);
    for (int i = 0; i < 100; ++i)
        list.Add()->Caption = "item " + std::to_string(i);
    QCoreApplication::processEvents();
    TScrollBar* bar = list.HorzScrollBar();
    ASSERT_TRUE(bar->Visible());
    // Rows stop above the bar.
    const TRect first = list.ItemRect(0, drBounds);
    // Rows per column are the height above the bar divided by one item's height. Item rows opens
    // the second column, so its Left is where the first column ends.
    const int rows = (300 - bar->Height()) / first.Height();
    EXPECT_EQ(list.ItemRect(rows, drBounds).Left, first.Right);
    // The column count rounds up: with 14 rows, (100 + 13) / 14 gives 8.
    const int columns = (100 + rows - 1) / rows;
    // The content must be wider than the view by more than two columns, so that scrolling is
    // needed.
    ASSERT_GT(columns * first.Width(), 400 + 2 * first.Width());
    // True when the item's whole box lies between x 0 and 400.
    auto visible = [&](int index) {
        const TRect r = list.ItemRect(index, drBounds);
        return r.Left >= 0 && r.Right <= 400;
    };

    // End walks to the last item and brings its column into view; Home back to the first.
    pmtest::mouseClick(list, TPoint{20, first.Top + 5});
    pmtest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list.ItemFocused(), list.Item(99));
    EXPECT_TRUE(visible(99));
    // The bar's position equals the scroll offset, read as the negative of item 0's Left.
    EXPECT_EQ(bar->Position(), -list.ItemRect(0, drBounds).Left) << "the bar follows";
    pmtest::keyClick(list, Qt::Key_Home);
    EXPECT_TRUE(visible(0));
    EXPECT_EQ(list.ItemRect(0, drBounds).Left, 0);
    // Right moves a column at a time.
    for (int i = 0; i < columns; ++i)
        pmtest::keyClick(list, Qt::Key_Right);
    EXPECT_TRUE(visible(list.ItemFocused()->Index()));
    // Each Right press moves one column, so after as many presses as there are columns the focused
    // index exceeds rows × (columns - 2). That puts it in one of the last two columns, and its
    // column is in view.
    EXPECT_GT(list.ItemFocused()->Index(), rows * (columns - 2));

    // The wheel turned towards the user scrolls right, away from the user left.
    pmtest::keyClick(list, Qt::Key_Home);
    pmtest::wheel(list, TPoint{200, 100}, -120);
    // One wheel notch scrolls one column, moving item 0 left by one column width. The opposite
    // notch brings it back to 0.
    EXPECT_EQ(list.ItemRect(0, drBounds).Left, -first.Width());
    pmtest::wheel(list, TPoint{200, 100}, 120);
    EXPECT_EQ(list.ItemRect(0, drBounds).Left, 0);
    // The bar's arrow scrolls as well; the item under a click is the one drawn there.
    pmtest::mouseClick(*bar, TPoint(bar->Width() - 5, 8));
    const int shift = -list.ItemRect(0, drBounds).Left;
    EXPECT_GT(shift, 0);
    // Item rows + 1 is the second item of the second column, clicked where it is drawn after the
    // arrow's shift.
    const TRect target = list.ItemRect(rows + 1, drLabel);
    pmtest::mouseClick(list, TPoint{target.Left + 4, (target.Top + target.Bottom) / 2});
    EXPECT_EQ(list.ItemFocused(), list.Item(rows + 1));
}

// PgDn and PgUp move the selection a page of items at a time: as many whole rows as the view
// shows, in the same column of the icons; at the ends they stop at the first and last item.
TEST(ListView, PageKeysMoveTheSelectionByAPage)
{
    Host host;
    TCustomListView list;
    host.place(list);
    list.SetViewStyle(vsIcon);
    for (int i = 0; i < 200; ++i)
        list.Add()->Caption = "i" + std::to_string(i);
    const TRect first = list.ItemRect(0, drBounds);
    // perRow counts the items that share the first item's top, which is one row of icons.
    int perRow = 1;
    while (perRow < list.Count() && list.ItemRect(perRow, drBounds).Top == first.Top)
        ++perRow;
    // The row height is the distance from the first row's top to item perRow, the first of the
    // second row.
    const int rowHeight = list.ItemRect(perRow, drBounds).Top - first.Top;
    ASSERT_GT(rowHeight, 0);
    // rowsShown counts the whole rows between the first row's top and the bottom of the client
    // area.
    const int rowsShown = (list.ClientRect().Height() - first.Top) / rowHeight;
    ASSERT_GT(rowsShown, 0);
    ASSERT_LT(rowsShown * perRow * 2, list.Count()) << "the test needs more than two pages of items";
    const TRect r = list.ItemRect(1, drLabel);
    pmtest::mouseClick(list, TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    ASSERT_EQ(list.Selected(), list.Item(1));
    // A page is every item on the shown rows. With 5 per row and 3 rows shown it is 15, so PgDn
    // from item 1 reaches 16 and then 31.
    const int page = rowsShown * perRow;
    pmtest::keyClick(list, Qt::Key_PageDown);
    EXPECT_EQ(list.IndexOf(list.Selected()), 1 + page);
    EXPECT_EQ(list.ItemFocused(), list.Selected());
    pmtest::keyClick(list, Qt::Key_PageDown);
    EXPECT_EQ(list.IndexOf(list.Selected()), 1 + 2 * page);
    const TRect shown = list.ItemRect(1 + 2 * page, drBounds);
    EXPECT_TRUE(shown.Top >= 0 && shown.Bottom <= list.ClientRect().Height()) << "the selected item is scrolled into view";
    pmtest::keyClick(list, Qt::Key_PageUp);
    EXPECT_EQ(list.IndexOf(list.Selected()), 1 + page);
    pmtest::keyClick(list, Qt::Key_PageUp);
    pmtest::keyClick(list, Qt::Key_PageUp);
    // From 1 + page, the first PgUp reaches 1. The second would go below 0 and stops at item 0.
    EXPECT_EQ(list.IndexOf(list.Selected()), 0);
    pmtest::keyClick(list, Qt::Key_End);
    pmtest::keyClick(list, Qt::Key_PageDown);
    // PgDn on the last item stays there.
    EXPECT_EQ(list.IndexOf(list.Selected()), list.Count() - 1);
    int selectedCount = 0;
    for (int i = 0; i < list.Count(); ++i)
        selectedCount += list.Item(i)->Selected();
    // Page keys move a single selection and leave no range selected.
    EXPECT_EQ(selectedCount, 1);
}

// While a label is edited in place, the field keeps every key: Ctrl+A selects the label's text,
// not the view's items; the arrows and Delete work in the text and move no selection; only
// Return and Escape end the edit.
TEST(ListView, AnOpenLabelEditKeepsItsKeys)
{
    Host host;
    TCustomListView list;
    host.place(list);
    list.SetViewStyle(vsReport);
    list.MultiSelect = true;
    list.InsertColumn(0, TListColumn{"Name", taLeftJustify, 150});
    for (int i = 0; i < 4; ++i)
        list.Add()->Caption = "item" + std::to_string(i);
    list.OnEditing = [](TWinControl*, TListItem*, bool& allow) { allow = true; };
    std::vector<std::uint16_t> listKeys;
    // Records every key the view itself receives; the edit should pass it none.
    list.OnKeyDown = [&](TWinControl*, std::uint16_t& key, TShiftState) { listKeys.push_back(key); };
    const TRect r = list.ItemRect(1, drLabel);
    pmtest::mouseClick(list, TPoint{r.Left + 4, (r.Top + r.Bottom) / 2});
    pmtest::keyClick(list, Qt::Key_F2);
    ASSERT_TRUE(list.IsEditing());
    TCustomEdit& edit = *list.Editor().Edit();
    listKeys.clear();
    pmtest::keyClick(edit, Qt::Key_End);
    pmtest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit.SelStart(), 0);
    // The label "item1" has 5 characters, and Ctrl+A selects all of them from 0.
    EXPECT_EQ(edit.SelLength(), 5) << "Ctrl+A selects the label's text";
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.Item(i)->Selected(), i == 1) << "item " << i;
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End})
        pmtest::keyClick(edit, k);
    // The edit keeps the navigation keys, so item 1 stays both selected and focused.
    EXPECT_EQ(list.Selected(), list.Item(1));
    EXPECT_EQ(list.ItemFocused(), list.Item(1));
    pmtest::keyClick(edit, Qt::Key_Left);
    pmtest::keyClick(edit, Qt::Key_Delete);
    // End put the caret after "item1". Left moves it before the 1 and Delete removes the 1,
    // leaving "item".
    EXPECT_EQ(edit.Text(), "item");
    EXPECT_TRUE(list.IsEditing());
    EXPECT_TRUE(listKeys.empty()) << "the view saw keys of the edit";
    pmtest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(list.IsEditing());
    // Return commits the edit, and the caption becomes "item".
    EXPECT_EQ(list.Item(1)->Caption, "item");
}

TEST(TreeView, AnOpenLabelEditKeepsItsKeys)
{
    Host host;
    TCustomTreeView tree;
    host.place(tree);
    tree.OnEditing = [](TWinControl*, TTreeNode*, bool& allow) { allow = true; };
    TTreeNode* first = tree.AddChild(nullptr, "first");
    tree.AddChild(nullptr, "second");
    pmtest::mouseClick(tree, TPoint{25, TCustomTreeView::RowHeight / 2});
    ASSERT_EQ(tree.Selected(), first);
    // EditText opens the editor on the node at once, since OnEditing allows it.
    ASSERT_TRUE(first->EditText());
    ASSERT_TRUE(tree.IsEditing());
    TCustomEdit& edit = *tree.Editor().Edit();
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_End})
        pmtest::keyClick(edit, k);
    // Down and End typed in the edit leave the tree's selection on first.
    EXPECT_EQ(tree.Selected(), first) << "the arrows moved the tree's selection under the edit";
    EXPECT_TRUE(tree.IsEditing());
    pmtest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(tree.IsEditing());
    // Escape closed the editor without a change, so the text stays "first".
    EXPECT_EQ(first->Text, "first");
}
