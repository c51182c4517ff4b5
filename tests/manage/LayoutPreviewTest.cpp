// The print preview in a window, driven through its top-level window and grabbed: a 600-dpi
// page of 2400 x 3000 pixels shown 396 x 497 at (2, 2) in a 400 x 500 box, six page pixels to
// one preview pixel.
#include "manage/print/LayoutPreview.h"

#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/Forms.h"
#include "tests/manage/PrintLayoutSupport.h"
#include "tests/support/WindowInput.h"
#include "ui/MainWindowServices.h"
#include "ui/controls/FileListView.h"
#include "ui/controls/OpenPictures.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using printtest::page600;

// Fills only the background layer with one ARGB colour and sets 72 dpi, so a 40-pixel picture
// measures 40 * 600 / 72 = 333 page pixels on a 600-dpi page.
std::unique_ptr<PM::Picture> solid(int w, int h, std::uint32_t argb)
{
    auto picture = std::make_unique<PM::Picture>(GSize(w, h));
    picture->background()->pixMap()->fill(argb);
    picture->setResolution(72, 72);
    return picture;
}

TPoint shifted(TPoint p, int dx, int dy)
{
    return TPoint(p.X + dx, p.Y + dy);
}

QImage grabbed(TWinControl& c)
{
    // Queued events run before the grab, so repaints requested through Invalidate can reach the
    // image; RGB32 lets pixels be compared directly with qRgb values.
    QCoreApplication::processEvents();
    return c.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class LayoutPreview : public ::testing::Test {
protected:
    // Each test starts without a printer: the 400 x 500 preview sits at (10, 10) in a 640 x 600
    // form, which is shown active so synthetic mouse input reaches the paint box.
    void SetUp() override
    {
        form.SetBounds(0, 0, 640, 600);
        preview = std::make_unique<TLayoutPreview>(layout);
        preview->SetParent(&form);
        preview->SetBounds(10, 10, 400, 500);
        pmtest::showActive(form);
    }
    // The preview, which was constructed with the fixture's layout, is released here while the
    // form and layout still exist.
    void TearDown() override { preview.reset(); }
    // The fit is 2400 / 396 = 6.06 and 3000 / 497 = 6.04 page pixels per preview pixel. ASSERT
    // stops the test if the geometry differs, since every pixel coordinate below depends on it.
    void withPrinter()
    {
        layout.setPrinter(&page);
        preview->FitPage();
        ASSERT_EQ(preview->PreviewPage(), TRect(0, 0, 396, 497));
        ASSERT_EQ(preview->PreviewOffset(), TPoint(2, 2));
    }
    // The record is placed at the page origin and then given an exact page rectangle, so tests
    // need not depend on where placement would put it.
    PrintImgDef* place(PM::Picture& picture, const TRect& rect)
    {
        PrintImgDef* record = layout.PlaceOpenPicture(&picture, TPoint(0, 0));
        record->rect = rect;
        return record;
    }
    // The centre of a record in paint-box pixels.
    TPoint centreOf(const PrintImgDef& record) const
    {
        const TRect r = preview->PageToClient(record.rect);
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    TPaintBox& box() { return *preview->PaintBox(); }

    // Page and layout are declared before the form and preview, so they are constructed before
    // SetUp hands the layout to the preview.
    TPageImage page = page600(2400, 3000);
    PrintLayout layout;
    TForm form;
    std::unique_ptr<TLayoutPreview> preview;
};

TEST_F(LayoutPreview, WithoutAPrinterNothingIsDrawn)
{
    // With no printer, fitting has no page to show; the grab is sampled every seventh pixel and
    // must be one colour that is not the grey drawn around a page.
    preview->FitPage();
    const QImage shown = grabbed(*preview);
    const QRgb first = shown.pixel(0, 0);
    for (int y = 0; y < shown.height(); y += 7)
        for (int x = 0; x < shown.width(); x += 7) {
            ASSERT_EQ(shown.pixel(x, y), first) << x << "," << y;
            ASSERT_NE(qRed(shown.pixel(x, y)), 128) << "no grey background either";
        }
}

TEST_F(LayoutPreview, ThePageItsPicturesAndTheirPixels)
{
    withPrinter();
    auto red = solid(40, 40, 0xFFFF0000u);
    auto blue = solid(40, 40, 0xFF0000FFu);
    place(*red, TRect(600, 600, 1200, 1200));
    place(*blue, TRect(900, 900, 1500, 1500));   // over the red one's lower right
    // The raster is hidden so its dots cannot land on the sampled pixels.
    layout.RasterShow = false;
    box().Invalidate();
    const QImage shown = grabbed(box());
    EXPECT_EQ(shown.pixel(1, 1), qRgb(128, 128, 128)) << "grey around the page";
    EXPECT_EQ(shown.pixel(200, 450), qRgb(255, 255, 255)) << "white page";
    // The page spans preview columns 2 to 397, so column 398 is the first one beyond it.
    EXPECT_EQ(shown.pixel(2 + 396, 200), qRgb(0, 0, 0)) << "the page's shadow";
    // Preview 110 maps to page 110 * 6.06 = 666, which is inside the red rectangle and left of the
    // blue one's 900.
    EXPECT_EQ(shown.pixel(2 + 110, 2 + 110), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(2 + 200, 2 + 200), qRgb(0, 0, 255)) << "the later picture lies on top";
    // The margin frame: dotted light grey at the left margin's column.
    const int marginX = 2 + int(188 / (2400.0 / 396));
    int frame = 0;
    // A dotted line leaves about half of these 40 rows non-white, hence the bounds of 15 and 25.
    for (int y = 100; y < 140; ++y)
        frame += shown.pixel(marginX, y) != qRgb(255, 255, 255);
    EXPECT_GE(frame, 15);
    EXPECT_LE(frame, 25) << "every other pixel";
}

TEST_F(LayoutPreview, TheUpperPictureIsHitAndAHandleWinsOverAPictureBeneath)
{
    withPrinter();
    auto a = solid(40, 40, 0xFFFF0000u), b = solid(40, 40, 0xFF0000FFu);
    PrintImgDef* lower = place(*a, TRect(600, 600, 1200, 1200));
    PrintImgDef* upper = place(*b, TRect(900, 900, 1500, 1500));
    // The lower rectangle maps to about 101..200, so its centre is near 150. Moving 30 further
    // gives about page 1078, which is inside both rectangles.
    const TPoint overlap = shifted(centreOf(*lower), 30, 30);
    EXPECT_EQ(preview->PictureAt(overlap.X, overlap.Y), upper);
    pmtest::mouseClick(box(), overlap);
    EXPECT_EQ(preview->Selected(), upper);
    // (5, 5) lies in the grey border, outside the page.
    pmtest::mouseClick(box(), TPoint(5, 5));
    EXPECT_EQ(preview->Selected(), nullptr) << "a click beside every picture deselects";

    // The lower picture selected, its bottom right handle lies over the upper picture.
    pmtest::mouseClick(box(), shifted(centreOf(*lower), -20, -20));
    ASSERT_EQ(preview->Selected(), lower);
    const TRect r = preview->PageToClient(lower->rect);
    ASSERT_EQ(preview->HandleAt(r.Right, r.Bottom), 2);
    // The press falls where the lower picture's handle overlaps the upper picture. DragMode 2
    // shows the handle is used, so the lower picture is resized rather than the upper one being
    // selected.
    pmtest::mousePress(box(), TPoint(r.Right, r.Bottom));
    pmtest::mouseMove(box(), TPoint(r.Right + 20, r.Bottom + 10));
    EXPECT_EQ(preview->DragMode(), 2);
    pmtest::mouseRelease(box(), TPoint(r.Right + 20, r.Bottom + 10));
    EXPECT_EQ(preview->Selected(), lower);
    EXPECT_GT(lower->rect.Right, 1200) << "the selected picture was resized";
    EXPECT_EQ(upper->rect, TRect(900, 900, 1500, 1500));
}

TEST_F(LayoutPreview, TheRubberBandDrawnTwiceRestoresThePixels)
{
    withPrinter();
    auto picture = solid(40, 40, 0xFF00FF00u);
    PrintImgDef* record = place(*picture, TRect(600, 600, 1200, 1200));
    const TPoint start = centreOf(*record);
    pmtest::mouseClick(box(), start);
    ASSERT_EQ(preview->Selected(), record);
    // This is the reference grab, with the picture selected but no drag in progress.
    const QImage before = grabbed(box());

    int geometry = 0;
    preview->OnGeometryChanged = [&](TWinControl*) { ++geometry; };
    pmtest::mousePress(box(), start);
    pmtest::mouseMove(box(), shifted(start, 40, 25));
    EXPECT_NE(grabbed(box()), before) << "the band moved with the pointer";
    EXPECT_EQ(record->rect, TRect(600, 600, 1200, 1200)) << "nothing moves before the release";
    // Returning to the start must reproduce the earlier grab exactly, so the band's drawing leaves
    // no trace.
    pmtest::mouseMove(box(), start);
    EXPECT_EQ(grabbed(box()), before) << "back where it started: the pixels as they were";
    pmtest::mouseRelease(box(), start);
    // Releasing at the press point fires no geometry callback, and DragMode returns to -1.
    EXPECT_EQ(geometry, 0) << "a drag that ends where it started changes nothing";
    EXPECT_EQ(preview->DragMode(), -1);

    // A real move: the picture goes by the preview distance in page pixels.
    pmtest::mousePress(box(), start);
    pmtest::mouseMove(box(), shifted(start, 10, 5));
    pmtest::mouseRelease(box(), shifted(start, 10, 5));
    // int(10 * 6.06) = 60 and int(5 * 6.06) = 30, so the expected rectangle is (660, 630, 1260,
    // 1230).
    const int f10 = int(10 * (2400.0 / 396)), f5 = int(5 * (2400.0 / 396));
    EXPECT_EQ(record->rect, TRect(600 + f10, 600 + f5, 1200 + f10, 1200 + f5));
    EXPECT_EQ(geometry, 1);
}

TEST_F(LayoutPreview, DroppedListItemsContinueTheGrid)
{
    withPrinter();
    std::vector<std::unique_ptr<PM::Picture>> pictures;
    for (int i = 0; i < 4; ++i)
        pictures.push_back(solid(100, 100, 0xFF000000u | unsigned(i * 40)));
    MainWindowServices& services = mainWindowServices();
    // allPictures is swapped only while listOpenPictures fills the list from the four test
    // pictures, and the saved services are restored right after.
    const MainWindowServices saved = services;
    services.allPictures = [&] {
        std::vector<PM::Picture*> all;
        for (auto& p : pictures)
            all.push_back(p.get());
        return all;
    };
    TFileListView list;
    list.SetParent(&form);
    list.SetBounds(420, 10, 200, 400);
    listOpenPictures(list);
    services = saved;
    ASSERT_EQ(list.Count(), 4);
    // DropItems takes its items from this list's selected entries.
    preview->DropSource = &list;

    // One item lands where it is dropped and is selected.
    list.Item(0)->SetSelected(true);
    // A single dropped item has its left edge at the page point under the drop position, client
    // (50, 60).
    preview->DropItems(50, 60);
    ASSERT_EQ(layout.Placed().size(), 1u);
    EXPECT_EQ(preview->Selected(), layout.Placed()[0].get());
    EXPECT_EQ(layout.Placed()[0]->rect.Left, preview->ClientToPage(TPoint(50, 60)).X);

    // Three arrange after it in the grid: cells 1, 2 and 3.
    list.Item(0)->SetSelected(false);
    for (int i = 1; i < 4; ++i)
        list.Item(i)->SetSelected(true);
    preview->DropItems(200, 200);
    ASSERT_EQ(layout.Placed().size(), 4u);
    const PrintLayout::Grid grid = layout.ArrangementGrid();
    // Cell 0 is taken by the first drop, so the three later items each have to fit within grid
    // cells 1, 2 and 3.
    for (std::size_t i = 1; i < 4; ++i) {
        const TRect cell = grid.cell(i);
        const TRect& r = layout.Placed()[i]->rect;
        EXPECT_TRUE(r.Left >= cell.Left && r.Right <= cell.Right && r.Top >= cell.Top && r.Bottom <= cell.Bottom)
            << i;
    }
    EXPECT_EQ(preview->Selected(), layout.Placed()[3].get());

    // Only the list's items drop.
    bool accepted = true;
    box().OnDragOver(&box(), &form, 10, 10, accepted);
    EXPECT_FALSE(accepted);
    box().OnDragOver(&box(), &list, 10, 10, accepted);
    EXPECT_TRUE(accepted);
}

TEST_F(LayoutPreview, ZoomStaysWithinItsStepsAndMapsWithoutDividingByNothing)
{
    // A page smaller than the view: at 400 % a page pixel covers many preview pixels.
    TPageImage small = page600(100, 125);
    // A 100 x 125 page is much smaller than the 396 x 497 view.
    layout.setPrinter(&small);
    preview->FitPage();
    for (int i = 0; i < 4; ++i)
        preview->ZoomIn();
    EXPECT_EQ(preview->Zoom(), 400);
    // Past 1000 preview pixels for 100 page pixels, each page pixel covers more than ten preview
    // pixels.
    EXPECT_GT(preview->PreviewPage().Right, 1000);
    const TRect mapped = preview->PageToPreview(TRect(10, 10, 20, 20));
    // Page 10 on a 100-wide page should land at a tenth of the preview width, within one pixel of
    // rounding.
    EXPECT_NEAR(mapped.Left, 10.0 * preview->PreviewPage().Right / 100, 1.0);
    EXPECT_GT(mapped.Bottom, mapped.Top);
    // The preview offset maps back to the page origin, so client-to-page mapping uses the same
    // origin as page-to-client.
    EXPECT_EQ(preview->ClientToPage(TPoint(preview->PreviewOffset().X, preview->PreviewOffset().Y)), TPoint(0, 0));
    // A page larger than the view starts scrolled to its middle.
    EXPECT_GT(preview->HorzPosition(), 0);
    // Six zoom-outs from 400 stop at 25, and the page then fits, so there is no horizontal scroll.
    for (int i = 0; i < 6; ++i)
        preview->ZoomOut();
    EXPECT_EQ(preview->Zoom(), 25);
    EXPECT_EQ(preview->HorzPosition(), 0);
    preview->ZoomPageSize();
    EXPECT_EQ(preview->Zoom(), 100);
}

} // namespace

namespace {

TEST_F(LayoutPreview, AnotherPaperSizeEmptiesALayoutOfSeveralPicturesTheSameKeepsIt)
{
    withPrinter();
    auto a = solid(40, 40, 0xFFFF0000u), b = solid(40, 40, 0xFF0000FFu);
    place(*a, TRect(600, 600, 1200, 1200));
    pmtest::mouseClick(box(), centreOf(*place(*b, TRect(1300, 600, 1900, 1200))));
    ASSERT_NE(preview->Selected(), nullptr);

    TPageImage same = page600(2400, 3000);
    // Paper of the same size keeps both records and the selection.
    preview->PrinterChanged(&same, false);
    EXPECT_EQ(layout.Placed().size(), 2u) << "the same paper keeps the layout";
    EXPECT_NE(preview->Selected(), nullptr);

    TPageImage landscape = page600(3000, 2400);
    // Paper of a different size empties a layout of several pictures, clears the selection and
    // refits the preview, which is now wider than tall.
    preview->PrinterChanged(&landscape, false);
    EXPECT_TRUE(layout.Placed().empty());
    EXPECT_EQ(preview->Selected(), nullptr);
    EXPECT_EQ(layout.PageWidth, 3000);
    EXPECT_GT(preview->PreviewPage().Right, preview->PreviewPage().Bottom) << "fitted anew";

    // A single picture is placed anew at the new picture area's corner.
    PrintImgDef* single = place(*a, TRect(1500, 1500, 1600, 1600));
    // With a single picture, passing true re-places it at the picture area's top-left corner,
    // sized from its own resolution: 40 * 600 / 72 = 333.
    preview->PrinterChanged(&page, true);
    ASSERT_EQ(layout.Placed().size(), 1u);
    const TRect area = layout.PictureArea();
    EXPECT_EQ(single->rect.Left, area.Left);
    EXPECT_EQ(single->rect.Top, area.Top);
    EXPECT_EQ(single->rect.Right - single->rect.Left, 333) << "40 pixels at 72 dpi on 600 dpi";
}

} // namespace

namespace {

// A 0.5 mm raster shown on a page preview six page pixels to one: its 11.8 page pixels would be
// 2 preview pixels, so the dots are doubled to every 4 or more, still through the margins' corner.
TEST_F(LayoutPreview, AFineRasterIsDrawnWithDotsAtLeastFourPixelsApart)
{
    withPrinter();
    // At 600 dpi, 0.5 mm is 11.81 page pixels, or 1.95 preview pixels at 6.06 to one.
    layout.RasterWidth = layout.RasterHeight = 0.5;
    box().Invalidate();
    const QImage shown = grabbed(box());
    // 188 / 6.06 truncates to 31, plus the offset 2 gives 33.
    const int corner = 2 + int(188 / (2400.0 / 396));   // the margins' corner, both ways
    std::vector<int> columns;
    int dotRow = -1;
    // The first black pixel found in rows 73 to 82 fixes the dot row. The loop conditions stop
    // both loops once it is found.
    for (int y = corner + 40; y < corner + 50 && dotRow < 0; ++y)
        for (int x = 2; x < 2 + 396 - 2 && dotRow < 0; ++x)
            if (shown.pixel(x, y) == qRgb(0, 0, 0))
                dotRow = y;
    ASSERT_GE(dotRow, 0) << "a row of dots within 10 pixels";
    // Every black pixel in that row is collected. Pixels of the page shadow and edge are left out
    // by stopping short of column 396.
    for (int x = 2; x < 2 + 396 - 2; ++x)
        if (shown.pixel(x, dotRow) == qRgb(0, 0, 0))
            columns.push_back(x);
    ASSERT_GT(columns.size(), 40u);
    // Neighbouring dots must be at least 4 preview pixels apart.
    for (std::size_t i = 1; i < columns.size(); ++i)
        ASSERT_GE(columns[i] - columns[i - 1], 4) << columns[i];
    // One column of dots passes through the margins' corner (within the truncation).
    bool throughCorner = false;
    for (int x : columns)
        throughCorner = throughCorner || std::abs(x - corner) <= 1;
    EXPECT_TRUE(throughCorner);

    layout.RasterShow = false;
    box().Invalidate();
    const QImage hidden = grabbed(box());
    // With the raster hidden, a column that held a dot is plain white page.
    EXPECT_EQ(hidden.pixel(columns[columns.size() / 2], dotRow), qRgb(255, 255, 255));
}

} // namespace
