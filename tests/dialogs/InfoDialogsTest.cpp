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

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The histogram dialog remembers its curve switches from one dialog to the next, so that memory is
// reset before and after each test.
class InfoDialogsTest : public dialogtest::DialogTest {
protected:
    void SetUp() override { THistogrammDialog::ResetRemembered(); }
    void TearDown() override { THistogrammDialog::ResetRemembered(); }
    // Toggles a check box with a click 6 px from its left edge, half way down.
    static void tick(TWinControl& box) { pmtest::mouseClick(box, TPoint(6, box.Height() / 2)); }
};

} // namespace

TEST_F(InfoDialogsTest, PathsAreShortenedToTheLimit)
{
    const std::string dir30 = "/home/user/pictures/abcd/x.jpg";   // 30 characters
    ASSERT_EQ(dir30.size(), 30u);
    // One character over the limit of 30.
    const std::string path31 = "/home/user/pictures/abcde/x.jpg";
    ASSERT_EQ(path31.size(), 31u);
    struct Case {
        std::string path, shown;
    };
    const std::string name28(28, 'n');
    // A 31-character path keeps "/ho" and its last 24 characters around "...": 3 + 3 + 24 = 30. A
    // 28-character file name alone drops its directory, and three dots replace the name's first
    // character: 3 + 27 = 30. Paths of 30 characters or fewer stay as they are.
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
    // The umlaut path has 3 + 10 + 3 + 14 + 4 = 34 characters; shortened, it keeps 6 a's: 3 + 6 +
    // 3 + 14 + 4 = 30, with each multi-byte letter whole.
    for (const Case& c : cases) {
        const std::string shown = shortenPath(c.path.c_str(), 30).c_str();
        EXPECT_EQ(shown, c.shown) << c.path;
    }
    // The shortened ASCII path fills the limit exactly, 30 bytes.
    EXPECT_EQ(std::string(shortenPath(path31.c_str(), 30).c_str()).size(), 30u);
}

TEST_F(InfoDialogsTest, InformationOfANewAndOfASavedPicture)
{
    {
        // A picture never saved: no file type, 72 dpi by default, no mask and no Exif page.
        PM::Picture picture(GSize(640, 480));
        TPicInfoDialog dialog(nullptr, &picture);
        EXPECT_EQ(std::string(dialog.GetCaption().c_str()), "Image information");
        EXPECT_EQ(dialog.Text(TPicInfoDialog::DataType), "unknown");
        EXPECT_EQ(dialog.Text(TPicInfoDialog::Size), "640 x 480");
        EXPECT_EQ(dialog.Text(TPicInfoDialog::Objects), "0");
        EXPECT_EQ(dialog.Text(TPicInfoDialog::Resolution), "72.00 dpi horizontal\n72.00 dpi vertical");
        EXPECT_EQ(dialog.Text(TPicInfoDialog::Mask), "no");
        EXPECT_EQ(dialog.PageControl()->PageCount(), 1) << "no Exif page";
        // OK is clicked once the modal loop runs, ending it with mrOk.
        whenModal([&] { click(dialog.OkButton()); });
        EXPECT_EQ(dialog.ShowModal(), mrOk);
    }
    PM::Picture picture(GSize(30, 20));
    picture.setFileName("/photos/holiday/beach.jpg");
    picture.setFormat(5);
    picture.setResolution(300, 150.5);
    // A session and a rectangle selection let createObjectFromSelection make the one object
    // counted below.
    ASSERT_TRUE(picture.startDefaultSession());
    ASSERT_TRUE(picture.selectRectangle(0, ClipRect(1, 1, 5, 5), 0));
    ASSERT_TRUE(picture.createObjectFromSelection());
    auto* exif = new ExifTags;
    // The tags are set with 0x0110 before 0x010F; the grid lists them by tag number, so Make comes
    // first.
    exif->setTag(0x0110, "Model", "Camera with a rather long model name");
    exif->setTag(0x010F, "Make", "Maker");
    picture.setExif(exif);
    // Cleared so the Saved row reads "yes".
    picture.setModified(false);
    TPicInfoDialog dialog(nullptr, &picture);
    EXPECT_EQ(dialog.Text(TPicInfoDialog::FileName), "/photos/holiday/beach.jpg");
    // Only a substring is checked; the full text is printed on failure.
    EXPECT_NE(dialog.Text(TPicInfoDialog::DataType).find("JP"), std::string::npos) << dialog.Text(TPicInfoDialog::DataType);
    EXPECT_EQ(dialog.Text(TPicInfoDialog::Resolution), "300.00 dpi horizontal\n150.50 dpi vertical");
    EXPECT_EQ(dialog.Text(TPicInfoDialog::Saved), "yes");
    EXPECT_EQ(dialog.Text(TPicInfoDialog::Objects), "1");
    EXPECT_EQ(dialog.PageControl()->PageCount(), 2);
    TStringGrid& grid = *dialog.ExifGrid();
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 0), "Make") << "in tag order";
    EXPECT_EQ(grid.Cell(1, 1), "Camera with a rather long model name");
    // 136 px is less than the long model name needs.
    EXPECT_GT(grid.ColWidth(1), 136) << "as wide as its widest value";
}

namespace {

// The width and height a label's text takes at the label's font, line by line.
QSize textSize(TLabel& label)
{
    // The label wraps a QLabel, whose font is the one the text is drawn in.
    auto* inner = static_cast<QLabel*>(label.InnerWidget());
    const QFontMetrics metrics(inner->font());
    std::istringstream lines(label.Caption());
    int width = 0, count = 0;
    // Each line's width is the larger of its advance and its ink's right edge plus 1, so glyphs
    // that overhang their advance still count; the height is lines times line spacing, and an
    // empty caption gives 0 x 0.
    for (std::string line; std::getline(lines, line); ++count)
        width = std::max({width, metrics.horizontalAdvance(QString::fromStdString(line)),
                          metrics.boundingRect(QString::fromStdString(line)).right() + 1});
    return QSize(width, count * metrics.lineSpacing());
}

// Whether c lies within a width by height area from 0,0; touching the border counts as inside.
bool inside(const TWinControl& c, int width, int height)
{
    return c.Left() >= 0 && c.Top() >= 0 && c.Left() + c.Width() <= width && c.Top() + c.Height() <= height;
}

// True when the two rectangles are separated left to right or top to bottom; a shared edge counts
// as apart.
bool apart(const TWinControl& a, const TWinControl& b)
{
    return a.Left() + a.Width() <= b.Left() || b.Left() + b.Width() <= a.Left() || a.Top() + a.Height() <= b.Top() ||
           b.Top() + b.Height() <= a.Top();
}

// Every caption and value shows whole: its text fits its label, the label lies inside its
// group's frame and clear of the other labels, the groups inside the page, and the page and
// the button inside the dialog.
void expectShownWhole(TPicInfoDialog& d, const std::string& what)
{
    // Margin for the group's frame: labels must end at least 2 px before its right and bottom
    // edges.
    constexpr int kFrame = 2;
    std::vector<TLabel*> labels;
    // Runs over every field, checking its caption label and its value label.
    for (int f = 0; f < TPicInfoDialog::FieldCount; ++f) {
        const auto field = TPicInfoDialog::Field(f);
        TGroupBox& box = *d.GroupOf(field);
        for (TLabel* label : {d.CaptionLabel(field), d.ValueLabel(field)}) {
            const QSize text = textSize(*label);
            EXPECT_LE(text.width(), label->Width()) << what << ": \"" << label->Caption() << "\" cut at the right";
            EXPECT_LE(text.height(), label->Height()) << what << ": \"" << label->Caption() << "\" cut below";
            EXPECT_EQ(label->Parent(), &box) << what;
            EXPECT_TRUE(inside(*label, box.Width() - kFrame, box.Height() - kFrame))
                << what << ": \"" << label->Caption() << "\" at " << label->Left() << "," << label->Top() << " "
                << label->Width() << "x" << label->Height() << " in a group of " << box.Width() << "x" << box.Height();
            // Each label is compared with the earlier labels that share its group, so every pair
            // in a group is tested once.
            for (TLabel* other : labels)
                if (other->Parent() == &box) {
                    EXPECT_TRUE(apart(*label, *other))
                        << what << ": \"" << label->Caption() << "\" over \"" << other->Caption() << "\"";
                }
            labels.push_back(label);
        }
    }
    // All groups are measured against the page holding FileName's group.
    TWinControl& sheet = *d.GroupOf(TPicInfoDialog::FileName)->Parent();
    std::vector<TGroupBox*> boxes;
    // The three groups, each named by one field it holds.
    for (auto field : {TPicInfoDialog::FileName, TPicInfoDialog::Size, TPicInfoDialog::Saved}) {
        TGroupBox* box = d.GroupOf(field);
        EXPECT_TRUE(inside(*box, sheet.Width(), sheet.Height())) << what << ": a group runs off its page";
        for (TGroupBox* other : boxes)
            EXPECT_TRUE(apart(*box, *other)) << what << ": two groups overlap";
        boxes.push_back(box);
    }
    TPageControl& pages = *d.PageControl();
    EXPECT_TRUE(inside(sheet, pages.Width(), pages.Height())) << what;
    EXPECT_TRUE(inside(pages, d.GetSkinClientWidth(), d.GetSkinClientHeight())) << what << ": the pages run off";
    const GRect ok = d.OkButton()->getBoundsRect();
    // The OK button lies wholly below the page control and inside the client area.
    EXPECT_GE(ok.top, pages.Top() + pages.Height()) << what;
    EXPECT_LE(ok.right, d.GetSkinClientWidth()) << what;
    EXPECT_LE(ok.bottom, d.GetSkinClientHeight()) << what;
}

} // namespace

// Long values, the widest file name the shortening leaves, large sizes, resolutions with
// decimals and every file type's name show whole.
TEST_F(InfoDialogsTest, EveryValueShowsWholeAtTheDialogsFont)
{
    struct Case {
        const char* what;
        GSize size;
        std::string file;
        double dpiX, dpiY;
        bool modified, mask;
    };
    // Extremes: very wide and very tall sizes, fractional and six-digit resolutions, a path of
    // wide letters at the shortening limit, and a name with non-ASCII letters.
    const Case cases[] = {
        {"new", {640, 480}, "", 72, 72, true, false},
        {"wide", {20000, 2}, "/home/user/pictures/pan.png", 10000.25, 9999.75, false, true},
        {"tall", {2, 15000}, "/photos/" + std::string(26, 'W') + ".tif", 300, 150.5, true, true},
        {"path", {800, 600}, "/MMMMMMMM/WWWWWWWW/MMMMMMMM/WWWWWWWW/x.jpg", 2540.5, 2540.5, false, false},
        {"umlauts", {80, 60}, "/\xC3\x9C/" + std::string(12, 'M') + "\xC3\x84\xC3\x96\xC3\x9C" + std::string(20, 'W'), 0.01,
         123456.78, true, false},
    };
    for (const Case& c : cases) {
        PM::Picture picture(c.size);
        picture.setFileName(c.file.c_str());
        picture.setResolution(c.dpiX, c.dpiY);
        // A selection gives the picture a mask, so the Mask row shows its other value.
        if (c.mask) {
            ASSERT_TRUE(picture.startDefaultSession());
            ASSERT_TRUE(picture.selectRectangle(0, ClipRect(0, 0, 1, 1), 0));
        }
        picture.setModified(c.modified);
        TPicInfoDialog dialog(nullptr, &picture);
        pmtest::showActive(dialog);
        expectShownWhole(dialog, c.what);
        // Hidden before the next case's dialog is shown.
        dialog.Hide();
    }
    // Every file type's name.
    PM::Picture picture(GSize(20, 20));
    // Every format the loader service lists, so each file type's name is fitted as a value.
    for (GImageFormat format : loaderSrv().formats()) {
        picture.setFormat(format);
        TPicInfoDialog dialog(nullptr, &picture);
        pmtest::showActive(dialog);
        // The type name itself labels any failure.
        expectShownWhole(dialog, dialog.Text(TPicInfoDialog::DataType));
        dialog.Hide();
    }
}

TEST_F(InfoDialogsTest, HistogramCountsTheCurrentLayerAndKeepsTheCurvesSwitchedOff)
{
    // Eight pixels, 4 wide and 2 high.
    PM::Picture picture(GSize(4, 2));
    picture.background()->pixMap(false)->fill(0xFF102030u);
    // row(1)[3] is the last pixel: red 0xFF, green and blue 0.
    picture.background()->pixMap(false)->row(1)[3] = 0x00FF0000u;   // transparent, counted all the same
    {
        THistogrammDialog dialog(nullptr, &picture);
        // Red counts sit at 0 to 255, green from 256, blue from 512: red 0x10 seven times and 0xFF
        // once; green 0x20 and blue 0x30 seven times each, blue 0 once.
        EXPECT_EQ(dialog.Histogram()->FHistogram[0x10], 7);
        EXPECT_EQ(dialog.Histogram()->FHistogram[0xFF], 1);
        EXPECT_EQ(dialog.Histogram()->FHistogram[256 + 0x20], 7);
        EXPECT_EQ(dialog.Histogram()->FHistogram[512 + 0x30], 7);
        EXPECT_EQ(dialog.Histogram()->FHistogram[512 + 0x00], 1);
        whenModal([&] {
            // Box(0) switches the red curve; it is unticked before Close ends the dialog.
            tick(*dialog.Box(0));
            EXPECT_FALSE(dialog.Histogram()->Red());
            click(dialog.CloseButton());
        });
        dialog.ShowModal();
    }
    {
        // A new dialog on the same picture picks up the remembered switches: red still off, box 3
        // still on.
        THistogrammDialog dialog(nullptr, &picture);
        EXPECT_FALSE(dialog.Histogram()->Red()) << "red stays off";
        EXPECT_FALSE(dialog.Box(0)->Checked());
        EXPECT_TRUE(dialog.Box(3)->Checked());
    }
    // Without a picture every curve shows even though red was switched off above, and every count
    // is zero.
    THistogrammDialog empty(nullptr, nullptr);
    EXPECT_TRUE(empty.Histogram()->Red()) << "no picture: every curve";
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(empty.Box(c)->Checked()) << c;
    EXPECT_EQ(empty.Histogram()->FHistogram[0x10], 0);
}
