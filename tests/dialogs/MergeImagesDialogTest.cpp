// The panorama dialog driven through its window: pictures put into the row from the list, the
// pair controls, the remove menu, zoom and dragging of the preview, files from disk, and the
// limits that keep it sound (one dialog, closing pictures, wide previews, huge headers).
#include "dialogs/picture/TMergeImagesDialog.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/NumberEdit.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/RealMenus.h"
#include "tests/support/TestSupport.h"
#include "ui/GammaTables.h"
#include "ui/MainWindowServices.h"
#include "ui/controls/CallbackPreview.h"
#include "ui/controls/FileListView.h"

#include <QImage>

#include <zlib.h>

#include <cstdio>
#include <string>

namespace {

using Dialog = TMergeImagesDialog;

// Builds a picture of the given size and fills its background pixel map with one ARGB colour, so a
// test can tell pictures apart by colour alone; the caller owns the result, and the fixture's
// `open` list keeps it alive while the dialog points at it.
std::unique_ptr<PM::Picture> solid(int w, int h, std::uint32_t argb)
{
    auto picture = std::make_unique<PM::Picture>(GSize(w, h));
    picture->background()->pixMap()->fill(argb);
    return picture;
}

class MergeImagesDialogTest : public dialogtest::DialogTest {
protected:
    // Swaps the main window's picture source for one that reads `open` when it is called, so a
    // test can fill `open` before `shown()` and the dialog lists exactly those pictures.
    void SetUp() override
    {
        // The whole services object is copied so that TearDown can put it back and the replaced
        // `allPictures` never reaches another test.
        saved = mainWindowServices();
        mainWindowServices().allPictures = [this] {
            std::vector<PM::Picture*> all;
            for (auto& p : open)
                all.push_back(p.get());
            return all;
        };
    }
    void TearDown() override { mainWindowServices() = saved; }

    // The dialog, shown (it lists the open pictures then).
    std::unique_ptr<Dialog> shown()
    {
        // Create gives null while another dialog is alive (see OneDialogAtATime), so every caller
        // asserts on the result before using it.
        std::unique_ptr<Dialog> d = Dialog::Create(nullptr);
        if (d) {
            EXPECT_TRUE(pmtest::showActive(*d));
        }
        return d;
    }
    // A double click on the list's item: it is selected and put into the row.
    static void addItem(Dialog& d, int index)
    {
        TFileListView& list = *d.ImgList();
        // Aims at the middle of the item's icon rectangle so the double click lands on the item
        // whatever its size.
        const TRect r = list.ItemRect(index, drIcon);
        pmtest::mouseDoubleClick(list, TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    }
    static const PM::MergeElem& elem(int index) { return *Dialog::GetImageList().at(std::size_t(index)); }
    // What the preview shows at the point, through the window system.
    static QRgb shownAt(Dialog& d, int x, int y)
    {
        // The alpha byte is masked off, so the expected values are plain 0xRRGGBB.
        return d.Preview()->Widget()->grab().toImage().pixel(x, y) & 0xFFFFFFu;
    }
    static void clickZoom(Dialog& d, bool in, int times)
    {
        // Each click is one zoom step; the dialog clamps the zoom itself, so extra clicks past a
        // limit do nothing (see ZoomStepsStopAtEightEachWay).
        for (int i = 0; i < times; ++i)
            click(in ? *d.ZoomInButton() : *d.ZoomOutButton());
    }
    static void drag(Dialog& d, TPoint from, TPoint to)
    {
        TCallbackPreview& preview = *d.Preview();
        // The first move only marks where the drag starts (a move to the pressed point itself
        // is no move to the window system); the panoramas here are lower than the preview, so
        // the row below is the same.
        pmtest::mousePress(preview, from);
        // The Y stays one row below the press, so `to.X - from.X` alone decides the horizontal
        // scroll.
        pmtest::mouseMove(preview, TPoint(from.X, from.Y + 1));
        pmtest::mouseMove(preview, TPoint(to.X, to.Y + 1));
        pmtest::mouseRelease(preview, TPoint(to.X, to.Y + 1));
    }

    MainWindowServices saved;
    std::vector<std::unique_ptr<PM::Picture>> open;
    pmtest::ScratchDir dir;
};

TEST_F(MergeImagesDialogTest, ThePairControlsFollowTheRowAsPicturesAreAdded)
{
    // The three sizes differ so that the ranges of pair 1 depend on both its pictures: 300x200
    // first, 250x120 second.
    open.push_back(solid(300, 200, 0xFFFF0000u));
    open.push_back(solid(250, 120, 0xFF00FF00u));
    open.push_back(solid(400, 220, 0xFF0000FFu));
    auto d = shown();
    ASSERT_TRUE(d);
    ASSERT_EQ(d->ImgList()->Count(), 3);
    // With the row still empty, the remove button starts off.
    EXPECT_FALSE(d->ButtonOf(Dialog::RemovePictureButton)->isEnabled());

    addItem(*d, 0);
    ASSERT_EQ(Dialog::GetImageList().size(), 1u);
    EXPECT_TRUE(elem(0).fromPicture);
    EXPECT_EQ(elem(0).picture, open[0].get());
    // A single element has no pair: SelectedPair is 0, the link box is off and all fields sit
    // disabled at 0.
    EXPECT_EQ(d->SelectedPair(), 0);
    EXPECT_FALSE(d->LinkBox()->Enabled());
    for (int f = 0; f < Dialog::FieldCount; ++f) {
        EXPECT_FALSE(d->BarOf(Dialog::Field(f))->Enabled()) << f;
        EXPECT_EQ(d->BarOf(Dialog::Field(f))->Position(), 0) << f;
        EXPECT_EQ(d->EditOf(Dialog::Field(f))->Position(), 0) << f;
    }
    EXPECT_TRUE(d->ButtonOf(Dialog::RemovePictureButton)->isEnabled());

    addItem(*d, 1);
    addItem(*d, 2);
    ASSERT_EQ(Dialog::GetImageList().size(), 3u);
    ASSERT_EQ(d->LinkBox()->Items().Count(), 2);
    EXPECT_EQ(d->LinkBox()->Items()[0], "[1]<->[2]");
    EXPECT_EQ(d->LinkBox()->Items()[1], "[2]<->[3]");
    EXPECT_EQ(d->LinkBox()->ItemIndex(), 0);
    // Link box entry 0 ("[1]<->[2]") maps to SelectedPair 1, so SelectedPair is the index of the
    // pair's second element, and that element holds the values being edited.
    EXPECT_EQ(d->SelectedPair(), 1);
    // Pair 1: the overlap up to the narrower width, the offset from minus the second's height to
    // the first's height; a new element fades over its whole overlap.
    EXPECT_EQ(d->BarOf(Dialog::Overlap)->Max(), 250);
    EXPECT_EQ(d->BarOf(Dialog::VerticalOffset)->Min(), -120);
    EXPECT_EQ(d->BarOf(Dialog::VerticalOffset)->Max(), 200);
    EXPECT_EQ(d->UpDownOf(Dialog::VerticalOffset)->Min, -120);
    EXPECT_EQ(d->BarOf(Dialog::FadeWidth)->Position(), 100);
    EXPECT_FALSE(d->BarOf(Dialog::FadePosition)->Enabled());
    EXPECT_FALSE(d->EditOf(Dialog::FadePosition)->Enabled());
}

TEST_F(MergeImagesDialogTest, ValuesTypedOrSteppedReachTheSelectedPairsSecondPicture)
{
    // Equal 200x100 pictures keep the numbers simple: the offset range is -100..100 and a full
    // overlap is 200.
    for (int i = 0; i < 3; ++i)
        open.push_back(solid(200, 100, 0xFF808080u));
    auto d = shown();
    ASSERT_TRUE(d);
    for (int i = 0; i < 3; ++i)
        addItem(*d, i);
    ASSERT_EQ(Dialog::GetImageList().size(), 3u);

    pmtest::typeAndLeave(*d->EditOf(Dialog::Overlap), "30");
    EXPECT_EQ(elem(1).overlap, 30);
    EXPECT_EQ(d->BarOf(Dialog::Overlap)->Position(), 30);
    // The layout follows: the second picture starts 30 columns before the first one's end.
    EXPECT_EQ(elem(1).x, 170);

    // A typed number beyond the pair's range is held to it.
    pmtest::typeAndLeave(*d->EditOf(Dialog::VerticalOffset), "500");
    // 500 lies past the pair's upper bound, the first picture's height of 100, so it is clamped to
    // 100.
    EXPECT_EQ(elem(1).vOffset, 100);

    // The up-down steps the overlap.
    TUpDown& up = *d->UpDownOf(Dialog::Overlap);
    // Clicking near the top of the up-down hits its up arrow: 30 steps to 31, and the edit follows
    // the stored value.
    pmtest::mouseClick(up, TPoint(up.Width() / 2, 2));
    EXPECT_EQ(elem(1).overlap, 31);
    EXPECT_EQ(d->EditOf(Dialog::Overlap)->Position(), 31);

    // A fade below 100 frees its position; at 100 the position controls are off again.
    pmtest::typeAndLeave(*d->EditOf(Dialog::FadeWidth), "40");
    EXPECT_EQ(elem(1).blendWidth, 40);
    EXPECT_TRUE(d->BarOf(Dialog::FadePosition)->Enabled());
    pmtest::typeAndLeave(*d->EditOf(Dialog::FadePosition), "25");
    EXPECT_EQ(elem(1).blendPos, 25);
    pmtest::typeAndLeave(*d->EditOf(Dialog::FadeWidth), "100");
    EXPECT_FALSE(d->BarOf(Dialog::FadePosition)->Enabled());
    EXPECT_FALSE(d->EditOf(Dialog::FadePosition)->Enabled());

    // The second pair shows and edits the third picture; the first pair's values stay.
    TComboBox& pairs = *d->LinkBox();
    pairs.SetFocus();
    // Down arrow moves the link box from entry 0 to entry 1, so SelectedPair goes from 1 to 2 and
    // the fields reload from element 2, whose overlap is still 0.
    pmtest::keyClick(pairs, Qt::Key_Down);
    EXPECT_EQ(d->SelectedPair(), 2);
    EXPECT_EQ(d->EditOf(Dialog::Overlap)->Position(), 0);
    pmtest::typeAndLeave(*d->EditOf(Dialog::Overlap), "12");
    EXPECT_EQ(elem(2).overlap, 12);
    EXPECT_EQ(elem(1).overlap, 31);
    EXPECT_EQ(elem(1).vOffset, 100);
}

TEST_F(MergeImagesDialogTest, RemovingTheFirstOfThreeMakesTheNextAFreshStart)
{
    for (int i = 0; i < 3; ++i)
        open.push_back(solid(200, 100, 0xFF000000u | unsigned(60 * i)));
    auto d = shown();
    ASSERT_TRUE(d);
    for (int i = 0; i < 3; ++i)
        addItem(*d, i);
    ASSERT_EQ(Dialog::GetImageList().size(), 3u);
    // Every field of pair 1 is set away from its default, so the checks after removal show the new
    // first element starting over: overlap 0, offset 0, fade 100, position 0.
    pmtest::typeAndLeave(*d->EditOf(Dialog::Overlap), "20");
    pmtest::typeAndLeave(*d->EditOf(Dialog::VerticalOffset), "7");
    pmtest::typeAndLeave(*d->EditOf(Dialog::FadeWidth), "50");
    pmtest::typeAndLeave(*d->EditOf(Dialog::FadePosition), "10");
    ASSERT_EQ(elem(1).blendPos, 10);

    pmtest::RealMenus menus;
    // Queued before the click: when the remove menu pops up, its first action is clicked with the
    // real mouse, and the menu's item texts are recorded in `menus.seen`.
    menus.then([](QMenu& m) {
        QAction* first = m.actions().value(0);
        ASSERT_NE(first, nullptr);
        QTest::mouseClick(m.windowHandle(), Qt::LeftButton, Qt::NoModifier, m.actionGeometry(first).center());
    });
    click(d->ButtonOf(Dialog::RemovePictureButton));
    EXPECT_FALSE(menus.timedOut);
    ASSERT_EQ(menus.seen.size(), 1u);
    // Ampersands are accelerator marks in Qt action texts, so they are stripped before the labels
    // are compared.
    std::vector<QString> shown = menus.seen[0];
    for (QString& t : shown)
        t.remove('&');
    EXPECT_EQ(shown, (std::vector<QString>{"Image 1", "Image 2", "Image 3"}));

    ASSERT_EQ(Dialog::GetImageList().size(), 2u);
    // Element 1 of the row moves to the front and takes over the first picture's place; its old
    // pair values are cleared because a row's first element has nothing to overlap.
    EXPECT_EQ(elem(0).picture, open[1].get());
    EXPECT_EQ(elem(0).overlap, 0);
    EXPECT_EQ(elem(0).vOffset, 0);
    EXPECT_EQ(elem(0).blendWidth, 100);
    EXPECT_EQ(elem(0).blendPos, 0);
    EXPECT_EQ(d->LinkBox()->Items().Count(), 1);
    EXPECT_EQ(d->LinkBox()->Items()[0], "[1]<->[2]");
    // The remove menu is rebuilt to the shorter row, one item per element.
    EXPECT_EQ(d->RemoveMenu().Items()->Count(), 2);
}

TEST_F(MergeImagesDialogTest, ZoomStepsStopAtEightEachWay)
{
    auto d = shown();
    ASSERT_TRUE(d);
    // Opens at -4, which ThePreviewShowsTheRowAtTheZoomAndScroll shows as 1:8; 12 steps in would
    // reach exactly 8, and 20 steps back out would reach -12 and are held at -8.
    EXPECT_EQ(d->Zoom(), -4);
    clickZoom(*d, true, 12);
    EXPECT_EQ(d->Zoom(), 8);
    clickZoom(*d, false, 20);
    EXPECT_EQ(d->Zoom(), -8);
}

TEST_F(MergeImagesDialogTest, DraggingScrollsWithinTheZoomedPanorama)
{
    struct Case {
        const char* what;
        int pictures, width, zoomSteps;
        int dx;
        int expected;   // -1: the zoomed width less the preview's
    } cases[] = {
        {"a short drag to the left scrolls by its length", 2, 600, 4, -200, 200},
        {"a long drag stops at the right edge", 2, 600, 4, -2000, -1},
        {"a drag to the right stops at 0", 2, 600, 4, 300, 0},
        {"a narrower panorama never scrolls", 1, 100, 4, -300, 0},
        {"zoomed in twice the panorama is wider", 2, 600, 5, -2000, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own pictures and dialog; the earlier dialog is destroyed at the end
        // of its loop pass, so Create succeeds again.
        open.clear();
        for (int i = 0; i < c.pictures; ++i)
            open.push_back(solid(c.width, 100, 0xFF4080C0u));
        auto d = shown();
        ASSERT_TRUE(d);
        for (int i = 0; i < c.pictures; ++i)
            addItem(*d, i);
        // Four steps from -4 reach 1:1, and a fifth step reaches 2:1 (see
        // APreviewWiderThanTenThousandPixelsIsComposedWhole), so case 1 scrolls over a 1200-pixel
        // panorama and "zoomed in twice" over 2400.
        clickZoom(*d, true, c.zoomSteps);
        const int pw = d->Preview()->Width();
        // A preview wider than 200 keeps the first case below the right edge: 1200 - pw is less
        // than 1000, yet still more than the 200 scrolled.
        ASSERT_GT(pw, 200);
        drag(*d, TPoint(pw / 2, 20), TPoint(pw / 2 + c.dx, 20));
        int expected = c.expected;
        // Example: with pw = 700, a long drag on two 600-wide pictures stops at 1200 - 700 = 500,
        // and at 2:1 it stops at 2400 - 700 = 1700.
        if (expected == -1)
            expected = c.pictures * c.width - pw;
        if (expected == -2)
            expected = c.pictures * c.width * 2 - pw;
        EXPECT_EQ(d->ScrollX(), expected);
        EXPECT_EQ(d->ScrollY(), 0);
    }
}

TEST_F(MergeImagesDialogTest, ThePreviewShowsTheRowAtTheZoomAndScroll)
{
    open.push_back(solid(400, 40, 0xFFFF0000u));
    open.push_back(solid(400, 40, 0xFF0000FFu));
    auto d = shown();
    ASSERT_TRUE(d);
    addItem(*d, 0);
    // One picture: at 1:8 it covers 50 x 5 preview pixels, white beyond.
    EXPECT_EQ(shownAt(*d, 40, 2), 0xFF0000u);
    // At 1:8 the 400x40 picture covers columns 0..49 and rows 0..4, so (55, 2) and (40, 6) both
    // lie outside it.
    EXPECT_EQ(shownAt(*d, 55, 2), 0xFFFFFFu);
    EXPECT_EQ(shownAt(*d, 40, 6), 0xFFFFFFu);
    addItem(*d, 1);
    // At 1:1 the seam between the two 400-wide pictures sits at column 400, so 390 is red and 410
    // blue.
    clickZoom(*d, true, 4);
    EXPECT_EQ(shownAt(*d, 390, 20), 0xFF0000u);
    EXPECT_EQ(shownAt(*d, 410, 20), 0x0000FFu);
    // Dragged 30 pixels to the left, the seam moves with it.
    drag(*d, TPoint(300, 20), TPoint(270, 20));
    // A leftward drag of 30 scrolls by 30, which moves the seam to preview column 370.
    EXPECT_EQ(d->ScrollX(), 30);
    EXPECT_EQ(shownAt(*d, 365, 20), 0xFF0000u);
    EXPECT_EQ(shownAt(*d, 375, 20), 0x0000FFu);
}

TEST_F(MergeImagesDialogTest, ThePreviewGoesThroughTheDisplayGammaTables)
{
    open.push_back(solid(400, 40, 0xFF808080u));
    auto d = shown();
    ASSERT_TRUE(d);
    addItem(*d, 0);
    clickZoom(*d, true, 4);
    EXPECT_EQ(shownAt(*d, 10, 10), 0x808080u);
    // Red at gamma 2: trunc(255 * (128 / 255) ^ 0.5) = 180.
    buildGammaTables(displayGammaTables(), true, 2.0, 1.0, 1.0);
    // The gamma tables are read when the preview renders, so it is rendered again before grabbing.
    d->Preview()->Render();
    const QRgb mapped = shownAt(*d, 10, 10);
    // The tables are shared display state, so they go back to identity before the check can fail;
    // otherwise later tests would see the gamma.
    buildGammaTables(displayGammaTables(), false, 1.0, 1.0, 1.0);
    EXPECT_EQ(mapped, 0xB48080u);
}

TEST_F(MergeImagesDialogTest, FilesEnterTheRowWithTheirPixelsAndBadOnesAddNothing)
{
    QImage green(30, 20, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    const std::string good = dir.file("green.png");
    ASSERT_TRUE(green.save(QString::fromStdString(good)));
    const std::string gone = dir.file("gone.png");
    // `gone` is a real image when the list adds it and is deleted only afterwards, so the load
    // failure happens when the item is put into the row.
    ASSERT_TRUE(green.save(QString::fromStdString(gone)));
    // A PNG whose header claims 100000 x 100000 pixels and that holds none.
    std::string ihdr("IHDR");
    // PNG stores numbers big-endian, so each 4-byte value is written high byte first.
    for (std::uint32_t v : {100000u, 100000u})
        for (int i = 3; i >= 0; --i)
            ihdr += char((v >> (8 * i)) & 0xFF);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    // A PNG chunk's CRC covers its type and data but not its length, which is why it is computed
    // over `ihdr` alone.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), uInt(ihdr.size()));
    // The signature, followed by the IHDR length of 13: two 4-byte sizes plus five bytes. The file
    // ends after the CRC, so the header promises pixels that are never given.
    std::string png("\x89PNG\r\n\x1a\n\x00\x00\x00\x0d", 12);
    png += ihdr;
    for (int i = 3; i >= 0; --i)
        png += char((crc >> (8 * i)) & 0xFF);
    const std::string huge = dir.write("huge.png", png);
    auto d = shown();
    ASSERT_TRUE(d);
    TFileListView& list = *d->ImgList();
    for (const std::string& path : {good, gone, huge})
        list.AddFile(path);
    ASSERT_EQ(list.Count(), 3);
    // Looks items up by path because the list may order them differently from the order they were
    // added.
    auto indexOf = [&](const std::string& path) {
        for (int i = 0; i < list.Count(); ++i)
            if (list.DescOf(list.Item(i))->fullPath() == path)
                return i;
        return -1;
    };
    ASSERT_EQ(std::remove(gone.c_str()), 0);

    addItem(*d, indexOf(gone));
    addItem(*d, indexOf(huge));
    // Neither the missing file nor the huge header adds an element or a remove-menu item.
    EXPECT_TRUE(Dialog::GetImageList().empty());
    EXPECT_EQ(d->RemoveMenu().Items()->Count(), 0);

    addItem(*d, indexOf(good));
    ASSERT_EQ(Dialog::GetImageList().size(), 1u);
    const PM::MergeElem& e = elem(0);
    // A file enters the row as its own copy of the pixels, with width, height and a pixel pointer,
    // not as an open picture.
    EXPECT_FALSE(e.fromPicture);
    ASSERT_EQ(e.width, 30);
    ASSERT_EQ(e.height, 20);
    ASSERT_NE(e.pixels, nullptr);
    EXPECT_EQ(e.pixels[0] & 0xFFFFFFu, 0x00FF00u);
    // Index 30 * 20 - 1 = 599 is the last pixel, so both ends of the buffer are checked.
    EXPECT_EQ(e.pixels[30 * 20 - 1] & 0xFFFFFFu, 0x00FF00u);
}

TEST_F(MergeImagesDialogTest, OneDialogAtATime)
{
    auto first = Dialog::Create(nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(Dialog::current(), first.get());
    // A second Create while the first lives gives null, and `current()` keeps pointing at the
    // first dialog.
    EXPECT_EQ(Dialog::Create(nullptr), nullptr);
    first.reset();
    EXPECT_EQ(Dialog::current(), nullptr);
    // Destroying the dialog clears the static image list as well, so no row carries over into the
    // next dialog.
    EXPECT_TRUE(Dialog::GetImageList().empty());
    EXPECT_TRUE(Dialog::Create(nullptr));
}

TEST_F(MergeImagesDialogTest, AClosingPictureLeavesTheRowAndTheList)
{
    for (int i = 0; i < 3; ++i)
        open.push_back(solid(100, 50, 0xFF000000u | unsigned(70 * i)));
    auto d = shown();
    ASSERT_TRUE(d);
    for (int i = 0; i < 3; ++i)
        addItem(*d, i);
    // Picture 1 is added a second time, so the row holds 0, 1, 2, 1; duplicates are allowed.
    addItem(*d, 1);
    ASSERT_EQ(Dialog::GetImageList().size(), 4u);
    pmtest::typeAndLeave(*d->EditOf(Dialog::Overlap), "10");

    // Closing picture 0 removes its one element, the next element becomes first, and its overlap
    // of 10 is cleared; the file list drops the picture too.
    Dialog::PictureClosing(open[0].get());
    open.erase(open.begin());
    ASSERT_EQ(Dialog::GetImageList().size(), 3u);
    EXPECT_EQ(elem(0).picture, open[0].get());
    EXPECT_EQ(elem(0).overlap, 0);
    EXPECT_EQ(d->ImgList()->Count(), 2);

    // The first remaining picture is the original picture 1, which sits in the row twice, so both
    // of its elements go and only the original picture 2 is left.
    Dialog::PictureClosing(open[0].get());
    open.erase(open.begin());
    ASSERT_EQ(Dialog::GetImageList().size(), 1u);
    EXPECT_EQ(elem(0).picture, open[0].get());
    EXPECT_EQ(d->ImgList()->Count(), 1);
    EXPECT_EQ(d->RemoveMenu().Items()->Count(), 1);
    // What is left still renders.
    clickZoom(*d, true, 4);
    // The remaining picture was filled with blue 70 * 2 = 140 = 0x8C.
    EXPECT_EQ(shownAt(*d, 5, 5), 0x00008Cu);
}

TEST_F(MergeImagesDialogTest, APreviewWiderThanTenThousandPixelsIsComposedWhole)
{
    open.push_back(solid(3000, 20, 0xFF00FFFFu));
    open.push_back(solid(3000, 20, 0xFFFFFF00u));
    auto d = shown();
    ASSERT_TRUE(d);
    addItem(*d, 0);
    addItem(*d, 1);
    clickZoom(*d, true, 5);   // 2:1, 12000 preview pixels wide
    TCallbackPreview& preview = *d->Preview();
    // Widens the preview past ten thousand pixels by hand; at 2:1 the first picture covers columns
    // 0..5999 and the second 6000..11999.
    preview.SetBounds(preview.Left(), preview.Top(), 11000, 30);
    preview.Render();
    // The working row buffer must hold at least the whole 11000-pixel line.
    EXPECT_GE(d->WorkRowPixels(), 11000u);
    const auto* row = static_cast<const std::uint32_t*>(preview.Bitmap()->ScanLine(5));
    EXPECT_EQ(row[5000] & 0xFFFFFFu, 0x00FFFFu);
    EXPECT_EQ(row[10999] & 0xFFFFFFu, 0xFFFF00u);
}

TEST_F(MergeImagesDialogTest, OkAndCancelEndTheModalRunAndDockingHidesThem)
{
    struct Case {
        Dialog::Button button;
        TModalResult result;
    } cases[] = {{Dialog::OkButton, mrOk}, {Dialog::CancelButton, mrCancel}};
    for (const Case& c : cases) {
        auto d = Dialog::Create(nullptr);
        ASSERT_TRUE(d);
        Dialog* raw = d.get();
        whenModal([raw, &c] { click(raw->ButtonOf(c.button)); },
                  [raw] {
                      // Cancels if the dialog is still running and reports whether it had to; this
                      // closes a dialog the click failed to end.
                      const bool open = raw->ModalResult() == mrNone;
                      if (open)
                          raw->Cancel();
                      return open;
                  });
        EXPECT_EQ(d->ShowModal(), c.result);
    }
    auto d = Dialog::Create(nullptr);
    ASSERT_TRUE(d);
    // The crop box starts checked.
    EXPECT_TRUE(d->CropBox()->Checked());
    // Docked, the Ok and Cancel buttons are hidden, yet the Ok() and Cancel() calls still set the
    // modal result.
    d->PrepareDocked();
    EXPECT_FALSE(d->ButtonOf(Dialog::OkButton)->isVisible());
    EXPECT_FALSE(d->ButtonOf(Dialog::CancelButton)->isVisible());
    d->Ok();
    EXPECT_EQ(d->ModalResult(), mrOk);
    d->Cancel();
    EXPECT_EQ(d->ModalResult(), mrCancel);
}

} // namespace
