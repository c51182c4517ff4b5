// Arranging and editing placed pictures on a 600-dpi page of 6000 x 8000 pixels: its 8 mm margins
// are 188 pixels, the empty header and footer 4 each, so the picture area is 188, 192 to 5812,
// 7808; 8 mm of spacing are 188 pixels, 20 mm 472.
#include "manage/print/PrintLayout.h"

#include "model/picture/Picture.h"
#include "model/picture/PictureServices.h"
#include "tests/manage/PrintLayoutSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using printtest::page600;

const TRect kArea(188, 192, 5812, 7808);

// A file picture's record of that size and resolution, not placed.
std::unique_ptr<PrintImgDef> record(int w, int h, bool keepAspect, double resX = 72, double resY = 72)
{
    auto r = std::make_unique<PrintImgDef>();
    r->info.width = w;
    r->info.height = h;
    r->info.resolutionX = resX;
    r->info.resolutionY = resY;
    r->keepAspect = keepAspect;
    return r;
}

struct RecordingProgress : PM::OperationProgress {
    void setCaption(const GString& text) override { caption = text.c_str(); }
    void setMax(int value) override { max = value; }
    void setPosition(int value) override { positions.push_back(value); }
    void show() override { shown = true; }
    std::string caption = "unset";
    int max = -1;
    std::vector<int> positions;
    bool shown = false;
};

class PrintArrangement : public ::testing::Test {
protected:
    void SetUp() override
    {
        layout.setPrinter(&page);
        ASSERT_EQ(layout.PictureArea(), kArea);
    }
    TPageImage page = page600(6000, 8000);
    PrintLayout layout;
};

TEST_F(PrintArrangement, SelectedItemsContinueTheGridAndAnItemNotPlacedTakesNoCell)
{
    std::vector<std::unique_ptr<PM::Picture>> pictures;
    std::vector<PrintLayout::Placer> items;
    for (int i = 0; i < 6; ++i) {
        pictures.push_back(std::make_unique<PM::Picture>(GSize(1000, 1000)));
        pictures.back()->setResolution(72, 72);
        PM::Picture* p = pictures.back().get();
        items.push_back([this, p] { return layout.PlaceOpenPicture(p, TPoint(0, 0)); });
    }
    // The second item is a file that could not be placed.
    items.insert(items.begin() + 1, [] { return static_cast<PrintImgDef*>(nullptr); });
    const std::vector<PrintLayout::Placer> firstFive(items.begin(), items.begin() + 6);

    RecordingProgress progress;
    PrintImgDef* last = layout.ArrangeSelected(firstFive, &progress);
    ASSERT_EQ(layout.Placed().size(), 5u);
    EXPECT_EQ(last, layout.Placed().back().get());
    EXPECT_TRUE(progress.shown);
    EXPECT_EQ(progress.caption, "");
    EXPECT_EQ(progress.max, 6);
    EXPECT_EQ(progress.positions, (std::vector<int>{1, 2, 3, 4, 5, 6}));

    // Cells of 2812 x 3808 less the spacing: 2624 x 3336; a square picture sits 356 down in it.
    const int left0 = 188 + 94, left1 = 188 + 2812 + 94, top0 = 192 + 236 + 356, top1 = top0 + 3808;
    const TRect expected[] = {
        {left0, top0, left0 + 2624, top0 + 2624},
        {left1, top0, left1 + 2624, top0 + 2624},
        {left0, top1, left0 + 2624, top1 + 2624},
        {left1, top1, left1 + 2624, top1 + 2624},
        {left0, top1 + 3808, left0 + 2624, top1 + 3808 + 2624},  // row 2, below the area
    };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(layout.Placed()[i]->rect, expected[i]) << i;
    EXPECT_GT(layout.Placed()[4]->rect.Top, kArea.Bottom);

    // A second arrangement continues after the pictures already placed.
    layout.ArrangeSelected({items.back()}, nullptr);
    ASSERT_EQ(layout.Placed().size(), 6u);
    EXPECT_EQ(layout.Placed()[5]->rect.Left, left1);
    EXPECT_EQ(layout.Placed()[5]->rect.Top, top1 + 3808);

    EXPECT_EQ(layout.ArrangeSelected({}, &progress), nullptr);
    EXPECT_EQ(layout.ArrangeSelected({items[1]}, nullptr), nullptr);
}

TEST_F(PrintArrangement, FittingIntoACell)
{
    struct Case {
        int w, h;
        double resY;
        bool keep;
        TRect cell, expected;
    };
    const Case cases[] = {
        {2000, 1000, 72, true, {0, 0, 1000, 1000}, {0, 250, 1000, 750}},       // wide: 250 down
        {1000, 2000, 72, true, {0, 0, 1000, 1000}, {250, 0, 750, 1000}},       // tall: 250 right
        {100, 100, 36, true, {0, 0, 1000, 1000}, {250, 0, 750, 1000}},         // the physical ratio 0.5
        {2000, 1000, 72, false, {0, 0, 1000, 1000}, {0, 0, 1000, 1000}},       // fills the cell
        {4000, 1, 72, true, {0, 0, 1000, 1000}, {0, 488, 1000, 496}},          // at least 8 high
        {2000, 1000, 72, true, {10, 10, 14, 14}, {8, 2, 16, 10}},              // 8 x 8 centred on 4 x 4
        // Spacing can leave a cell without height: the minimum at its corner.
        {2000, 1000, 72, true, {100, 100, 500, 100}, {100, 100, 108, 108}},
        {2000, 1000, 72, true, {100, 100, 500, 60}, {100, 100, 108, 108}},
        {2000, 1000, 72, false, {100, 100, 500, 40}, {100, 100, 108, 108}},
    };
    for (const Case& c : cases) {
        auto r = record(c.w, c.h, c.keep, 72, c.resY);
        layout.FitIntoCell(*r, c.cell.Left, c.cell.Top, c.cell.Right, c.cell.Bottom);
        EXPECT_EQ(r->rect, c.expected) << c.w << "x" << c.h << " in " << c.cell.Left << "," << c.cell.Top << ","
                                       << c.cell.Right << "," << c.cell.Bottom;
    }
}

TEST_F(PrintArrangement, NewArrangement)
{
    PM::Picture a{GSize(100, 100)}, b{GSize(100, 100)};
    layout.NewArrangement();  // nothing placed: nothing happens
    PrintImgDef* first = layout.PlaceOpenPicture(&a, TPoint(5, 5));
    first->keepAspect = false;
    layout.NewArrangement();
    EXPECT_EQ(first->rect, kArea) << "one picture takes the whole area, without spacing";

    PrintImgDef* second = layout.PlaceOpenPicture(&b, TPoint(5, 5));
    second->keepAspect = false;
    layout.NewArrangement();
    EXPECT_EQ(first->rect, TRect(188 + 94, 192 + 236, 188 + 2812 - 94, 192 + 3808 - 236));
    EXPECT_EQ(second->rect, TRect(188 + 2812 + 94, 192 + 236, 188 + 5624 - 94, 192 + 3808 - 236));

    // Eight lines with 100 mm spacing leave no height in a cell: each picture gets the minimum
    // at its cell's corner instead of a division by nothing.
    layout.OrderLines = 8;
    layout.OrderVert = 100;
    layout.NewArrangement();
    const int top = 192 + 2362 / 2;
    EXPECT_EQ(first->rect, TRect(188 + 94, top, 188 + 94 + 8, top + 8));
    EXPECT_EQ(second->rect, TRect(188 + 2812 + 94, top, 188 + 2812 + 94 + 8, top + 8));
}

TEST_F(PrintArrangement, PlacementCommandsKeepTheSizeAndLeaveRoomForTheCaption)
{
    using P = PrintLayout;
    // A picture of 1000 x 600 without a caption, whose empty caption block is 4 high.
    const int centreX = 188 + (5624 - 1000) / 2, right = 5812 - 1000;
    const int middle = 192 + (7616 - 4 - 600) / 2, bottom = 7808 - 4 - 600;
    const struct {
        P::Placement where;
        int left, top;
    } cases[] = {
        {P::LeftTop, 188, 192},      {P::Top, centreX, 192},      {P::RightTop, right, 192},
        {P::Left, 188, middle},      {P::Center, centreX, middle}, {P::Right, right, middle},
        {P::LeftBottom, 188, bottom}, {P::Bottom, centreX, bottom}, {P::RightBottom, right, bottom},
    };
    auto r = record(1000, 600, true);
    for (const auto& c : cases) {
        r->rect = TRect(1000, 1000, 2000, 1600);
        layout.PlaceInArea(*r, c.where);
        EXPECT_EQ(r->rect, TRect(c.left, c.top, c.left + 1000, c.top + 600)) << c.where;
    }
    // A caption higher than a third of the area: the picture's bottom a third above the area's.
    std::string tall;
    for (int i = 0; i < 60; ++i)
        tall += "line\n";
    r->caption = tall;
    layout.PlaceInArea(*r, P::Bottom);
    EXPECT_EQ(r->rect.Bottom, 7808 - 7616 / 3);
    // A one-line caption raises a centred picture by half its height.
    r->caption = "one line";
    layout.PlaceInArea(*r, P::Center);
    EXPECT_LT(r->rect.Top, middle - 40);
}

TEST_F(PrintArrangement, ToScreenSizeAndKeepingTheAspect)
{
    auto loose = record(2000, 1000, false);
    loose->rect = TRect(1000, 1000, 2000, 1600);
    layout.SizeToArea(*loose);
    EXPECT_EQ(loose->rect, TRect(1000, 1000, 1000 + 5624, 1000 + 7616));

    auto wide = record(2000, 1000, true);
    wide->rect = TRect(1000, 1000, 2000, 1600);
    layout.SizeToArea(*wide);
    EXPECT_EQ(wide->rect, TRect(1000, 1000, 1000 + 5624, 1000 + 2812));
    auto tall = record(1000, 4000, true);
    tall->rect = TRect(1000, 1000, 2000, 1600);
    layout.SizeToArea(*tall);
    EXPECT_EQ(tall->rect, TRect(1000, 1000, 1000 + 1904, 1000 + 7616));

    // Switched on, the picture shrinks to its ratio; switched off, it stays.
    loose->rect = TRect(0, 0, 1000, 1000);
    layout.ToggleKeepAspect(*loose);
    EXPECT_TRUE(loose->keepAspect);
    EXPECT_EQ(loose->rect, TRect(0, 0, 1000, 500));
    layout.ToggleKeepAspect(*loose);
    EXPECT_FALSE(loose->keepAspect);
    EXPECT_EQ(loose->rect, TRect(0, 0, 1000, 500));

    // Without a printer the area has no size: the picture keeps the minimum.
    PrintLayout none;
    auto small = record(1000, 1000, true);
    small->rect = TRect(50, 50, 500, 500);
    none.SizeToArea(*small);
    EXPECT_EQ(small->rect, TRect(50, 50, 58, 58));
}

TEST_F(PrintArrangement, PositionAndSizeFields)
{
    auto r = record(2000, 1000, false);
    r->rect = TRect(0, 0, 599, 1199);
    const PrintLayout::Fields shown = layout.FieldsOf(*r, PrintLayout::Inches);
    EXPECT_DOUBLE_EQ(shown.width, 1.0) << "both edges count";
    EXPECT_DOUBLE_EQ(shown.height, 2.0);
    EXPECT_DOUBLE_EQ(layout.FieldsOf(*r, PrintLayout::Millimetres).height, 50.8);

    enum Field { X, Y, W, H };
    const struct {
        Field field;
        double value;
        int unit;
        bool keep;
        TRect expected;
    } cases[] = {
        {X, 50, PrintLayout::Millimetres, false, {1181, 2000, 1181 + 1000, 2600}},  // moves, width stays
        {Y, 1, PrintLayout::Inches, false, {1000, 600, 2000, 600 + 600}},
        {W, 0.1, PrintLayout::Millimetres, false, {1000, 2000, 1008, 2600}},       // 2 pixels: the minimum
        {W, 2, PrintLayout::Inches, false, {1000, 2000, 2200, 2600}},
        {W, 2, PrintLayout::Inches, true, {1000, 2000, 2200, 2600}},               // the height follows
        {W, 1, PrintLayout::Inches, true, {1000, 2000, 1600, 2300}},
        {H, 1, PrintLayout::Inches, true, {1000, 2000, 2200, 2600}},               // the width follows
        {H, 0, PrintLayout::Inches, true, {1000, 2000, 1016, 2008}},
        {H, 0, PrintLayout::Inches, false, {1000, 2000, 2000, 2008}},
    };
    for (const auto& c : cases) {
        r->keepAspect = c.keep;
        r->rect = TRect(1000, 2000, 2000, 2600);
        switch (c.field) {
        case X: layout.SetXField(*r, c.value, c.unit); break;
        case Y: layout.SetYField(*r, c.value, c.unit); break;
        case W: layout.SetWidthField(*r, c.value, c.unit); break;
        case H: layout.SetHeightField(*r, c.value, c.unit); break;
        }
        EXPECT_EQ(r->rect, c.expected) << c.field << " " << c.value << " " << c.keep;
    }
}

TEST_F(PrintArrangement, MovingSnapsToTheRasterFromTheMargins)
{
    auto r = record(100, 100, true);
    r->rect = TRect(1000, 1000, 1100, 1200);
    // The preview page is 600 pixels wide: one preview pixel is 10 page pixels, both ways.
    EXPECT_EQ(layout.MovedRect(*r, 3, -2, 600), TRect(1030, 980, 1130, 1180));
    EXPECT_EQ(layout.MovedRect(*r, 3, -2, 0), r->rect) << "no preview page";

    // 10 mm raster from the 8 mm margins (188 pixels): 14 mm is 330 pixels, 16 mm 377.
    layout.RasterAlign = true;
    const struct {
        int left;
        int snapped;
    } cases[] = {
        {188 + 330, 188 + 236},   // 14 mm: 10 mm
        {188 + 377, 188 + 472},   // 16 mm: 20 mm
        {188 - 377, 188 - 472},   // -16 mm: -20 mm
        {188, 188},
    };
    for (const auto& c : cases) {
        r->rect = TRect(c.left, 700, c.left + 100, 900);
        EXPECT_EQ(layout.MovedRect(*r, 0, 0, 600), TRect(c.snapped, 188 + 472, c.snapped + 100, 188 + 472 + 200))
            << c.left;
    }
}

TEST_F(PrintArrangement, ResizingByACornerHandle)
{
    const struct {
        bool keep;
        int handle;
        TPoint to;
        TRect expected;
    } cases[] = {
        {false, 0, {3000, 3000}, {1992, 1992, 2000, 2000}},  // past the opposite corner: 8 x 8 there
        {false, 2, {500, 500}, {1000, 1000, 1008, 1008}},
        {false, 1, {1500, 1200}, {1000, 1200, 1500, 2000}},
        {false, 3, {900, 2500}, {900, 1000, 2000, 2500}},
        // At the ratio 2 the other side follows.
        {true, 2, {3000, 3000}, {1000, 1000, 5000, 3000}},
        {true, 0, {0, 1500}, {0, 1000, 2000, 2000}},
        {true, 3, {1500, 3000}, {-2000, 1000, 2000, 3000}},
        {true, 1, {1000, 0}, {1000, 0, 5000, 2000}},  // dragged in past the left edge: the height rules
    };
    auto r = record(2000, 1000, true);
    r->rect = TRect(1000, 1000, 2000, 2000);
    for (const auto& c : cases) {
        r->keepAspect = c.keep;
        EXPECT_EQ(PrintLayout::ResizedRect(*r, c.handle, c.to), c.expected) << c.handle << " " << c.keep;
    }
}

} // namespace
