// The histogram and picture information dialogs: paths shortened for display, what the
// information shows of a new and of a saved picture with Exif entries, and the histogram's
// counts and curve switches kept for the next dialog.
#include "dialogs/picture/TInfoDialogs.h"
#include "imageio/exif/ExifTags.h"
#include "libs/GUI/GcButton.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Grids.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "ui/controls/Histogram.h"

#include <memory>
#include <string>

namespace {

class InfoDialogsTest : public dialogtest::DialogTest {
protected:
    void SetUp() override { THistogrammDialog::ResetRemembered(); }
    void TearDown() override { THistogrammDialog::ResetRemembered(); }
    static void tick(TWinControl& box) { pmtest::mouseClick(box, TPoint(6, box.Height() / 2)); }
};

} // namespace

TEST_F(InfoDialogsTest, PathsAreShortenedToTheLimit)
{
    const std::string dir30 = "/home/user/pictures/abcd/x.jpg";   // 30 characters
    ASSERT_EQ(dir30.size(), 30u);
    const std::string path31 = "/home/user/pictures/abcde/x.jpg";
    ASSERT_EQ(path31.size(), 31u);
    struct Case {
        std::string path, shown;
    };
    const std::string name28(28, 'n');
    const Case cases[] = {
        {dir30, dir30},
        {path31, "/ho..." + path31.substr(31 - 24)},
        {"/a/" + name28, "..." + name28.substr(1)},
        {"/a/" + std::string(27, 'n'), "/a/" + std::string(27, 'n')},
        {"short.png", "short.png"},
        // Characters count, not bytes: 29 umlauts and ".jpg" keep whole letters.
        {"/x/" + std::string(10, 'a') + "\xC3\xA4\xC3\xA4\xC3\xA4" + std::string(14, 'b') + ".jpg",
         "..." + std::string(6, 'a') + "\xC3\xA4\xC3\xA4\xC3\xA4" + std::string(14, 'b') + ".jpg"},
    };
    for (const Case& c : cases) {
        const std::string shown = shortenPath(c.path.c_str(), 30).c_str();
        EXPECT_EQ(shown, c.shown) << c.path;
    }
    EXPECT_EQ(std::string(shortenPath(path31.c_str(), 30).c_str()).size(), 30u);
}

TEST_F(InfoDialogsTest, InformationOfANewAndOfASavedPicture)
{
    {
        PM::Picture picture(GSize(640, 480));
        TPicInfoDialog dialog(nullptr, &picture);
        EXPECT_EQ(std::string(dialog.GetCaption().c_str()), "Image information");
        EXPECT_EQ(dialog.Text(TPicInfoDialog::DataType), "unknown");
        EXPECT_EQ(dialog.Text(TPicInfoDialog::Size), "640 x 480");
        EXPECT_EQ(dialog.Text(TPicInfoDialog::Objects), "0");
        EXPECT_EQ(dialog.Text(TPicInfoDialog::Resolution), "72.00 dpi horizontal\n72.00 dpi vertical");
        EXPECT_EQ(dialog.Text(TPicInfoDialog::Mask), "no");
        EXPECT_EQ(dialog.PageControl()->PageCount(), 1) << "no Exif page";
        whenModal([&] { click(dialog.OkButton()); });
        EXPECT_EQ(dialog.ShowModal(), mrOk);
    }
    PM::Picture picture(GSize(30, 20));
    picture.setFileName("/photos/holiday/beach.jpg");
    picture.setFormat(5);
    picture.setResolution(300, 150.5);
    ASSERT_TRUE(picture.startDefaultSession());
    ASSERT_TRUE(picture.selectRectangle(0, ClipRect(1, 1, 5, 5), 0));
    ASSERT_TRUE(picture.createObjectFromSelection());
    auto* exif = new ExifTags;
    exif->setTag(0x0110, "Model", "Camera with a rather long model name");
    exif->setTag(0x010F, "Make", "Maker");
    picture.setExif(exif);
    picture.setModified(false);
    TPicInfoDialog dialog(nullptr, &picture);
    EXPECT_EQ(dialog.Text(TPicInfoDialog::FileName), "/photos/holiday/beach.jpg");
    EXPECT_NE(dialog.Text(TPicInfoDialog::DataType).find("JP"), std::string::npos) << dialog.Text(TPicInfoDialog::DataType);
    EXPECT_EQ(dialog.Text(TPicInfoDialog::Resolution), "300.00 dpi horizontal\n150.50 dpi vertical");
    EXPECT_EQ(dialog.Text(TPicInfoDialog::Saved), "yes");
    EXPECT_EQ(dialog.Text(TPicInfoDialog::Objects), "1");
    EXPECT_EQ(dialog.PageControl()->PageCount(), 2);
    TStringGrid& grid = *dialog.ExifGrid();
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 0), "Make") << "in tag order";
    EXPECT_EQ(grid.Cell(1, 1), "Camera with a rather long model name");
    EXPECT_GT(grid.ColWidth(1), 136) << "as wide as its widest value";
}

TEST_F(InfoDialogsTest, HistogramCountsTheCurrentLayerAndKeepsTheCurvesSwitchedOff)
{
    PM::Picture picture(GSize(4, 2));
    picture.background()->pixMap(false)->fill(0xFF102030u);
    picture.background()->pixMap(false)->row(1)[3] = 0x00FF0000u;   // transparent, counted all the same
    {
        THistogrammDialog dialog(nullptr, &picture);
        EXPECT_EQ(dialog.Histogram()->FHistogram[0x10], 7);
        EXPECT_EQ(dialog.Histogram()->FHistogram[0xFF], 1);
        EXPECT_EQ(dialog.Histogram()->FHistogram[256 + 0x20], 7);
        EXPECT_EQ(dialog.Histogram()->FHistogram[512 + 0x30], 7);
        EXPECT_EQ(dialog.Histogram()->FHistogram[512 + 0x00], 1);
        whenModal([&] {
            tick(*dialog.Box(0));
            EXPECT_FALSE(dialog.Histogram()->Red());
            click(dialog.CloseButton());
        });
        dialog.ShowModal();
    }
    {
        THistogrammDialog dialog(nullptr, &picture);
        EXPECT_FALSE(dialog.Histogram()->Red()) << "red stays off";
        EXPECT_FALSE(dialog.Box(0)->Checked());
        EXPECT_TRUE(dialog.Box(3)->Checked());
    }
    THistogrammDialog empty(nullptr, nullptr);
    EXPECT_TRUE(empty.Histogram()->Red()) << "no picture: every curve";
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(empty.Box(c)->Checked()) << c;
    EXPECT_EQ(empty.Histogram()->FHistogram[0x10], 0);
}
