// Printing a layout's page: the rows sent for a picture (its objects flattened on the way), the
// bands, and whole pages printed into a 600-dpi A4 PDF file and rasterised at 100 dpi.
#include "manage/print/PrintLayout.h"

#include "tests/support/BuildPaths.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GUsageLog.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/picture/PictureServices.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/Printers.h"
#include "tests/manage/PrintLayoutSupport.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<PM::Picture> solid(int w, int h, std::uint32_t argb)
{
    auto picture = std::make_unique<PM::Picture>(GSize(w, h));
    picture->background()->pixMap()->fill(argb);
    picture->setResolution(72, 72);
    return picture;
}

// An object of that size and colour at (x, y) on top of the picture.
PM::Object* addObject(PM::Picture& picture, int x, int y, int w, int h, std::uint32_t argb, bool visible = true)
{
    auto* object = new PM::Object(GPoint(x, y), GSize(w, h), &picture);
    object->pixMap()->fill(argb);
    object->setVisible(visible ? 1 : 0);
    EXPECT_TRUE(picture.insertLayer(object, picture.layerCount()));
    return object;
}

struct Usage : GUsageLog {
    void count(const GString& name) override { ++counted[name.c_str()]; }
    std::map<std::string, int> counted;
};

struct RecordingProgress : PM::OperationProgress {
    void setCaption(const GString& text) override { caption = text.c_str(); }
    void setMax(int value) override { max = value; }
    void setPosition(int value) override { positions.push_back(value); }
    void show() override { shown = true; }
    std::string caption;
    int max = -1;
    std::vector<int> positions;
    bool shown = false;
};

TEST(PrintRows, OpenPicturesAreFlattenedRowByRow)
{
    auto picture = solid(10, 4, 0xFF808080u);
    addObject(*picture, -3, 1, 6, 2, 0xFFFF0000u);                  // reaches past the left edge
    addObject(*picture, 8, 1, 5, 1, 0xFF0000FFu);                   // and past the right one
    addObject(*picture, 0, 0, 10, 4, 0xFF00FF00u, false);           // hidden: not printed
    addObject(*picture, 4, 2, 2, 1, 0x00FFFF00u);                   // fully transparent pixels
    PrintImgDef record;
    record.isOpenPicture = true;
    record.picture = picture.get();

    const std::uint32_t kept = 0xAB000000u;
    struct Case { int row; std::vector<std::uint32_t> expected; };
    const std::uint32_t g = 0x808080, r = 0xFF0000, b = 0x0000FF, o = 0x11223344;
    const Case cases[] = {
        {0, {g, g, g, g, g, g, g, g, g, g}},
        {1, {r, r, r, g, g, g, g, g, b, b}},
        {2, {r, r, r, g, g, g, g, g, g, g}},
        {-1, std::vector<std::uint32_t>(10, o)},   // outside the picture: untouched
        {4, std::vector<std::uint32_t>(10, o)},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> row(10, c.row < 0 || c.row >= 4 ? o : kept);
        readPictureRow(record, c.row, row.data());
        for (int i = 0; i < 10; ++i) {
            const std::uint32_t want = c.row < 0 || c.row >= 4 ? o : (kept | c.expected[i]);
            EXPECT_EQ(row[i], want) << "row " << c.row << " column " << i;
        }
    }
    // The picture itself is not changed.
    EXPECT_EQ(picture->background()->pixMap()->row(1)[0], 0xFF808080u);

    // A file picture's row comes from its buffer, the fourth byte of the destination kept.
    PrintImgDef file;
    file.info.width = 2;
    file.info.height = 1;
    file.pixels.reset(new std::uint8_t[8]{1, 2, 3, 4, 5, 6, 7, 8});
    std::uint32_t two[2] = {0xFF000000u, 0};
    readPictureRow(file, 0, two);
    EXPECT_EQ(two[0], 0xFF030201u);
    EXPECT_EQ(two[1], 0x00070605u);
}

TEST(PrintRows, BandsHoldAtMost4MiB)
{
    EXPECT_EQ(PrintLayout::BandRows(2000), 524);
    EXPECT_EQ(PrintLayout::BandRows(12000), 87);
    EXPECT_EQ(PrintLayout::BandRows(2000000), 1) << "a row at least";
    EXPECT_EQ(PrintLayout::BandRows(0), 1);
}

class PrintPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str())); }
    void SetUp() override
    {
        printer.SetOutputFile(pdf);
        printer.SetResolution(600);
        printer.SetPaperSize(210, 297);
        layout.setPrinter(&printer.Page());
    }

    // The one page of the printed file at 100 dpi without smoothing; null unless there is exactly one.
    QImage page() { return printtest::rasterisedPage(pdf, dir.path()); }
    // A page pixel of the layout on the rasterised page.
    QRgb at(const QImage& image, int x, int y) const
    {
        return printtest::pagePixel(image, layout.PageWidth, layout.PageHeight, x, y);
    }
    static bool near(QRgb p, QRgb want)
    {
        return std::abs(qRed(p) - qRed(want)) <= 8 && std::abs(qGreen(p) - qGreen(want)) <= 8 &&
               std::abs(qBlue(p) - qBlue(want)) <= 8;
    }
    // Whether any pixel of the page rows from top to bottom (layout pixels) is dark.
    bool inked(const QImage& image, int top, int bottom) const
    {
        for (int y = top; y < bottom; y += 6)
            for (int x = 0; x < layout.PageWidth; x += 6)
                if (qGray(at(image, x, y)) < 128)
                    return true;
        return false;
    }

    pmtest::ScratchDir dir;
    std::string pdf = dir.file("layout.pdf");
    TPrinter printer;
    PrintLayout layout;
    Usage usage;
    RecordingProgress progress;
};

TEST_F(PrintPages, PicturesHeaderAndFooterLandWhereTheLayoutPutsThem)
{
    ASSERT_GT(layout.PageWidth, 4500);
    auto red = solid(300, 200, 0xFFFF0000u);
    auto green = solid(12000, 300, 0xFF00FF00u);   // four bands of 87 rows, stretched over 1537 rows
    auto blue = solid(120, 90, 0xFF0000FFu);
    addObject(*blue, 60, 45, 200, 200, 0xFFFFFF00u);   // yellow quarter, cut at the picture's edge
    addObject(*blue, 0, 0, 120, 90, 0xFF000000u, false);
    struct Placed { PM::Picture* picture; TRect rect; };
    const Placed placed[] = {
        {red.get(), {600, 900, 1800, 1700}},
        {green.get(), {2400, 900, 4200, 2436}},
        {blue.get(), {600, 3000, 1799, 3899}},
    };
    for (const Placed& p : placed) {
        PrintImgDef* record = layout.PlaceOpenPicture(p.picture, TPoint(0, 0));
        ASSERT_NE(record, nullptr);
        record->rect = p.rect;
    }
    layout.HeaderText = "HEADER\tline";
    layout.FooterText = "FOOTER";
    ASSERT_EQ(layout.PrintPage(&printer, "Layout", &progress, &usage, false), PrintLayout::PrintResult::Printed);
    EXPECT_EQ(usage.counted, (std::map<std::string, int>{{"PrintedMultiPicPages", 1}}));
    EXPECT_TRUE(progress.shown);
    EXPECT_EQ(progress.caption, "Print...");
    EXPECT_EQ(progress.max, 300);
    ASSERT_FALSE(progress.positions.empty());
    EXPECT_EQ(progress.positions.back(), 300);
    EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));

    const QImage image = page();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(near(at(image, 1200, 1300), qRgb(255, 0, 0)));
    EXPECT_TRUE(near(at(image, 3300, 1668), qRgb(0, 255, 0)));
    EXPECT_TRUE(near(at(image, 900, 3225), qRgb(0, 0, 255))) << "the hidden black object is not printed";
    EXPECT_TRUE(near(at(image, 1500, 3675), qRgb(255, 255, 0)));
    // White around the pictures, and below the blue one where its object reached on.
    for (const TPoint p : {TPoint(2100, 1300), TPoint(1200, 2200), TPoint(4400, 1668), TPoint(1500, 4100),
                           TPoint(2000, 3675)})
        EXPECT_TRUE(near(at(image, p.X, p.Y), qRgb(255, 255, 255))) << p.X << "," << p.Y;
    // The green bands meet without a white row between them.
    for (int y = 912; y < 2424; y += 6)
        ASSERT_TRUE(near(at(image, 3300, y), qRgb(0, 255, 0))) << y;
    // Header and footer ink their bands and nothing between them and the pictures.
    const TRect m = layout.MarginRect();
    EXPECT_TRUE(inked(image, m.Top, m.Top + layout.HeaderBand()));
    EXPECT_TRUE(inked(image, m.Bottom - layout.FooterBand(), m.Bottom));
    EXPECT_FALSE(inked(image, m.Top + layout.HeaderBand() + 12, 880));
}

// The layout's page is the whole sheet: a picture's corner lands where the layout puts it, within
// 0.1 mm, on a PDF file (whose page has margins of its own by default) and on a printer whose page
// has margins (its unprintable edges).
TEST(PrintPlaces, APictureCornerLandsWhereTheLayoutPutsIt)
{
    ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()));
    const struct {
        const char* what;
        bool margins;
    } printers[] = {{"a PDF file", false}, {"a printer with margins of 4.2, 6.5, 5 and 12 mm", true}};
    for (const auto& kind : printers) {
        SCOPED_TRACE(kind.what);
        pmtest::ScratchDir dir;
        const std::string pdf = dir.file("corner.pdf");
        TPrinter printer;
        printer.SetOutputFile(pdf);
        printer.SetResolution(600);
        printer.SetPaperSize(210, 297);
        if (kind.margins) {
            auto* device = dynamic_cast<QPrinter*>(printer.Device());
            ASSERT_NE(device, nullptr);
            device->setPageMargins(QMarginsF(4.2, 6.5, 5, 12), QPageLayout::Millimeter);
        }
        PrintLayout layout;
        layout.setPrinter(&printer.Page());
        // A4 as the PDF page holds it, in whole points (595 x 842).
        EXPECT_NEAR(layout.PixelsToMm(layout.PageWidth, PrintLayout::Horizontal), 210, 0.5);
        EXPECT_NEAR(layout.PixelsToMm(layout.PageHeight, PrintLayout::Vertical), 297, 0.5);
        EXPECT_EQ(printer.PageRect(), TRect(0, 0, layout.PageWidth, layout.PageHeight));

        auto red = solid(60, 40, 0xFFFF0000u);
        PrintImgDef* record = layout.PlaceOpenPicture(red.get(), TPoint(0, 0));
        ASSERT_NE(record, nullptr);
        // From 50 mm, 75 mm (1181.1 and 1771.65 pixels at 600 dpi).
        record->rect = TRect(1181, 1772, 2362, 2559);
        ASSERT_EQ(layout.PrintPage(&printer, "Corner", nullptr, nullptr, true), PrintLayout::PrintResult::Printed);

        // 1200 dpi around the corner: 0.1 mm is 4.7 pixels.
        constexpr int kDpi = 1200, kArea = 400;
        const double wantX = 1181.0 / 600 * 25.4, wantY = 1772.0 / 600 * 25.4;
        const int areaX = int(wantX / 25.4 * kDpi) - kArea / 2, areaY = int(wantY / 25.4 * kDpi) - kArea / 2;
        const QImage area = printtest::rasterisedArea(pdf, dir.path(), kDpi, areaX, areaY, kArea, kArea);
        ASSERT_EQ(area.size(), QSize(kArea, kArea));
        auto isRed = [&](int x, int y) { return qRed(area.pixel(x, y)) > 200 && qGreen(area.pixel(x, y)) < 60; };
        int left = -1, top = -1;
        for (int x = 0; x < kArea && left < 0; ++x)
            if (isRed(x, kArea - 20))
                left = x;
        for (int y = 0; y < kArea && top < 0; ++y)
            if (isRed(kArea - 20, y))
                top = y;
        ASSERT_GE(left, 0) << "no picture in the area";
        ASSERT_GE(top, 0) << "no picture in the area";
        EXPECT_NEAR((areaX + left) * 25.4 / kDpi, wantX, 0.1);
        EXPECT_NEAR((areaY + top) * 25.4 / kDpi, wantY, 0.1);
    }
}

TEST_F(PrintPages, CaptionsPrintBelowTheirPicturesInTheirColour)
{
    auto picture = solid(100, 100, 0xFFFFFFFFu);
    layout.DefaultText = "WWWWWW";
    layout.SubColor = 0x0000FF;   // red as a COLORREF
    layout.SubLogFont.lfHeight = -36;
    PrintImgDef* record = layout.PlaceOpenPicture(picture.get(), TPoint(0, 0));
    ASSERT_NE(record, nullptr);
    record->rect = TRect(1000, 1000, 3000, 1200);
    ASSERT_EQ(layout.PrintPage(&printer, "Layout", nullptr, nullptr, true), PrintLayout::PrintResult::Printed);
    const QImage image = page();
    ASSERT_FALSE(image.isNull());
    bool red = false, other = false;
    for (int y = 1000; y < 2000; y += 3)
        for (int x = 900; x < 3100; x += 3) {
            const QRgb p = at(image, x, y);
            if (qGray(p) > 240)
                continue;
            (y > 1200 && qRed(p) > 200 && qGreen(p) < 60 ? red : other) = true;
        }
    EXPECT_TRUE(red) << "red text below the picture";
    EXPECT_FALSE(other) << "nothing else inked";
}

TEST_F(PrintPages, WithoutPicturesHeaderAndFooterPrintWithAnEmptyBar)
{
    layout.HeaderText = "HEADER";
    layout.FooterText = "FOOTER";
    ASSERT_EQ(layout.PrintPage(&printer, "Layout", &progress, &usage, true), PrintLayout::PrintResult::Printed);
    EXPECT_EQ(progress.max, 0);
    EXPECT_TRUE(progress.positions.empty());
    EXPECT_EQ(usage.counted, (std::map<std::string, int>{{"PrintedSinglePicPages", 1}}));
    const QImage image = page();
    ASSERT_FALSE(image.isNull());
    const TRect m = layout.MarginRect();
    EXPECT_TRUE(inked(image, m.Top, m.Top + layout.HeaderBand()));
    EXPECT_TRUE(inked(image, m.Bottom - layout.FooterBand(), m.Bottom));
}

TEST_F(PrintPages, AFailedJobIsReportedAndNotCounted)
{
    // A file the printer cannot create: the document does not start.
    printer.SetOutputFile(dir.file("missing/folder/layout.pdf"));
    EXPECT_EQ(layout.PrintPage(&printer, "Layout", &progress, &usage, false),
              PrintLayout::PrintResult::StartDocFailed);
    EXPECT_STREQ(PrintLayout::FailureText(PrintLayout::PrintResult::StartDocFailed), "failed StartDoc");
    EXPECT_FALSE(progress.shown);
    // No printer, or one that is not the layout's.
    EXPECT_EQ(layout.PrintPage(nullptr, "Layout", &progress, &usage, false), PrintLayout::PrintResult::NoPrinter);
    TPrinter other;
    EXPECT_EQ(layout.PrintPage(&other, "Layout", &progress, &usage, false), PrintLayout::PrintResult::NoPrinter);
    EXPECT_TRUE(usage.counted.empty());
    EXPECT_FALSE(printer.Printing());
}

} // namespace

namespace {

// Tests put a provider in place of the system's printers: a PDF file at 600 dpi on A4, or none.
TEST(PrinterProviders, APdfPrinterOrNone)
{
    pmtest::ScratchDir dir;
    const std::string pdf = dir.file("provided.pdf");
    const pmvcl::PrinterProvider before = pmvcl::setPrinterProvider(pmvcl::pdfPrinterProvider(pdf));
    EXPECT_EQ(TPrinter::Printers(), std::vector<std::string>{"PDF"});
    {
        TPrinter printer;
        EXPECT_EQ(printer.DpiX(), 600);
        // A4 less the printer's margins, in 600-dpi pixels.
        EXPECT_GT(printer.PageRect().Width(), 4400);
        EXPECT_LT(printer.PageRect().Width(), 4961);
        PrintLayout layout;
        layout.setPrinter(&printer.Page());
        EXPECT_EQ(layout.PrintPage(&printer, "Layout", nullptr, nullptr, false), PrintLayout::PrintResult::Printed);
        EXPECT_TRUE(std::filesystem::exists(pdf));
    }
    pmvcl::setPrinterProvider(pmvcl::noPrinterProvider());
    EXPECT_TRUE(TPrinter::Printers().empty());
    pmvcl::setPrinterProvider(before);
}

} // namespace
