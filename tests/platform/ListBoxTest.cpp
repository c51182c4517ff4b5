// The list box through its window: clicks and keys select one item, or with MultiSelect several
// (Ctrl and Shift clicks); the user's changes are reported, code's are not; removing the selected
// item leaves no selection.
#include "platform/vcl/ListBox.h"

#include "platform/vcl/Forms.h"
#include "tests/support/WindowInput.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace {

class ListBoxTest : public ::testing::Test {
protected:
    ListBoxTest()
    {
        form.SetBounds(0, 0, 300, 200);
        list.SetParent(&form);
        list.SetBounds(10, 10, 200, 150);
        for (const char* text : {"alpha", "beta", "gamma", "delta"})
            list.Items().Add(text);
        list.OnClick = [this](TWinControl*) { ++clicks; };
        pmtest::showActive(form);
    }
    // Clicks the centre of item index. The item rectangle is in viewport coordinates, so it is
    // mapped to the list widget's coordinates before being passed to mouseClick.
    void clickItem(int index, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QListWidget* w = list.ListWidget();
        const QPoint at = w->viewport()->mapTo(w, w->visualItemRect(w->item(index)).center());
        pmtest::mouseClick(list, TPoint(at.x(), at.y()), Qt::LeftButton, mods);
    }
    // Collects the indices whose Selected is true, in ascending order.
    std::vector<int> selected()
    {
        std::vector<int> rows;
        for (int i = 0; i < list.Items().Count(); ++i)
            if (list.Selected(i))
                rows.push_back(i);
        return rows;
    }
    TForm form;
    TListBox list;
    // Incremented on each OnClick.
    int clicks = 0;
};

} // namespace

TEST_F(ListBoxTest, OneItemIsSelectedByClickOrArrowKey)
{
    EXPECT_EQ(list.ItemIndex(), -1);
    clickItem(1);
    EXPECT_EQ(list.ItemIndex(), 1);
    // Without MultiSelect, a Ctrl click still replaces the selection.
    clickItem(3, Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::vector<int>{3})) << "one at a time";
    pmtest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list.ItemIndex(), 2);
    // Two clicks and one arrow key each fire OnClick, so the count is at least 3.
    EXPECT_GE(clicks, 3);
    const int before = clicks;
    // Setting ItemIndex from code selects item 0 but fires no OnClick.
    list.SetItemIndex(0);
    EXPECT_EQ(selected(), (std::vector<int>{0}));
    EXPECT_EQ(clicks, before) << "code's changes are not the user's";
    // Deleting the selected item leaves nothing selected and moves "beta" to index 0.
    list.Items().Delete(0);
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.SelCount(), 0);
    EXPECT_EQ(list.Items()[0], "beta");
}

TEST_F(ListBoxTest, SeveralItemsAreSelectedWithCtrlAndShift)
{
    list.SetMultiSelect(true);
    clickItem(0);
    clickItem(2, Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::vector<int>{0, 2}));
    // Shift extends from item 2, the last clicked, to item 3 and keeps 0, giving {0, 2, 3}.
    clickItem(3, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<int>{0, 2, 3})) << "the range from the last clicked joins the selection";
    EXPECT_EQ(list.SelCount(), 3);
    list.SetSelected(1, true);
    EXPECT_EQ(list.SelCount(), 4);
    // A plain click drops every other selection.
    clickItem(1);
    EXPECT_EQ(selected(), (std::vector<int>{1}));
}
