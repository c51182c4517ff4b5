// The panorama command of the main window: the dialog comes up from the File menu, and after OK
// the row it built becomes a new picture window; Cancel leaves everything as it was.
#include "dialogs/picture/TMergeImagesDialog.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/NumberEdit.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/app/DialogAnswers.h"
#include "tests/app/MainWindowFixture.h"
#include "ui/controls/FileListView.h"

using namespace mainwintest;

namespace {

class PanoramaCommandTest : public MainWindowTest {
protected:
    PM::Picture* addPicture(TMainForm& w, int width, int height, std::uint32_t argb)
    {
        auto* picture = new PM::Picture(GSize(width, height));
        picture->background()->pixMap(false)->fill(argb);
        EXPECT_NE(w.AddPictureWindow(picture), nullptr);
        return picture;
    }
};

void doubleClickItem(TFileListView& list, int index)
{
    const TRect r = list.ItemRect(index, drIcon);
    pmtest::mouseDoubleClick(list, TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
}

void clickButton(GcButton* b)
{
    pmtest::mouseClick(*b->getHost(), TPoint(b->getWidth() / 2, b->getHeight() / 2));
}

TEST_F(PanoramaCommandTest, OkMergesTheRowIntoANewPictureWindowAndCancelChangesNothing)
{
    auto w = makeWindow();
    addPicture(*w, 60, 40, 0xFFFF0000u);
    addPicture(*w, 50, 30, 0xFF0000FFu);
    w->MenuOpened(Mi::FileMI);
    ASSERT_TRUE(w->menuItem(Mi::PicMergeItem)->Enabled);

    // Cancel: no picture, no count, and the dialog is gone.
    int listed = 0;
    {
        ModalScript script({[&listed](TForm& f) {
            auto* d = dynamic_cast<TMergeImagesDialog*>(&f);
            ASSERT_NE(d, nullptr);
            listed = d->ImgList()->Count();
            doubleClickItem(*d->ImgList(), 0);
            clickButton(d->ButtonOf(TMergeImagesDialog::CancelButton));
        }});
        w->menuItem(Mi::PicMergeItem)->Click();
        EXPECT_EQ(script.ran(), 1);
    }
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(w->PictureWindowCount(), 2);
    EXPECT_EQ(usage.counts["PanoramasCreated"], 0);
    EXPECT_EQ(TMergeImagesDialog::current(), nullptr);

    // OK with both pictures, the second overlapping the first by 10 columns and 4 rows lower,
    // auto-cut on: the rows both cover.
    {
        ModalScript script({[](TForm& f) {
            auto* d = dynamic_cast<TMergeImagesDialog*>(&f);
            ASSERT_NE(d, nullptr);
            doubleClickItem(*d->ImgList(), 0);
            doubleClickItem(*d->ImgList(), 1);
            pmtest::typeAndLeave(*d->EditOf(TMergeImagesDialog::Overlap), "10");
            pmtest::typeAndLeave(*d->EditOf(TMergeImagesDialog::VerticalOffset), "4");
            clickButton(d->ButtonOf(TMergeImagesDialog::OkButton));
        }});
        w->menuItem(Mi::PicMergeItem)->Click();
        EXPECT_EQ(script.ran(), 1);
    }
    ASSERT_EQ(w->PictureWindowCount(), 3);
    PM::Picture* merged = w->ActivePicture();
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(std::string(merged->title().c_str()).rfind("Panorama", 0), 0u) << merged->title().c_str();
    EXPECT_EQ(merged->width(), 100);
    EXPECT_EQ(merged->height(), 30);
    const PixMapARGB32& pixels = *merged->background()->pixMap(false);
    EXPECT_EQ(pixels.row(0)[0] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(pixels.row(29)[99] & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(usage.counts["PanoramasCreated"], 1);
}

} // namespace
