// Printing one picture: the page chosen in the print dialog gets the picture fitted and centred;
// a PDF file stands for the printer and is rasterised to check what the page holds.
#include "manage/print/TLayoutPrint.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "tests/support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <memory>

namespace {

// A picture whose left half is red and right half blue.
std::unique_ptr<PM::Picture> halves(int w, int h)
{
    auto picture = std::make_unique<PM::Picture>(GSize(w, h));
    PixMapARGB32* map = picture->background()->pixMap();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            map->row(y)[x] = x < w / 2 ? 0xFFFF0000u : 0xFF0000FFu;
    picture->setFileName("halves.png");
    return picture;
}

// Installs a print dialog answer for the test's lifetime.
struct PrintAnswer {
    explicit PrintAnswer(pmvcl::PrintDialogHook hook) { old = pmvcl::setPrintDialogHook(std::move(hook)); }
    ~PrintAnswer() { pmvcl::setPrintDialogHook(std::move(old)); }
    pmvcl::PrintDialogHook old;
};

bool near(QRgb p, int r, int g, int b)
{
    return std::abs(qRed(p) - r) <= 24 && std::abs(qGreen(p) - g) <= 24 && std::abs(qBlue(p) - b) <= 24;
}

// Prints the picture into a PDF file chosen in the print dialog and answers its one page
// rasterised; a null image when the job or the rasterising failed or gave other than one page.
QImage printedPage(PM::Picture& picture, const pmtest::ScratchDir& dir)
{
    const std::string pdf = dir.file("page.pdf");
    PrintAnswer answer([&](TPrinter& printer) {
        printer.SetOutputFile(pdf);
        return true;
    });
    TLayoutPrint print(nullptr);
    print.SetSinglePictureMode(true);
    print.SetPicture(&picture);
    EXPECT_EQ(print.ShowModal(), mrOk);
    const std::string prefix = dir.file("page");
    const std::string command = "pdftoppm -r 40 -png '" + pdf + "' '" + prefix + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    int pages = 0;
    std::string first;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().extension() == ".png") {
            ++pages;
            first = entry.path().string();
        }
    EXPECT_EQ(pages, 1) << "one page";
    return pages == 1 ? QImage(QString::fromStdString(first)) : QImage();
}

TEST(TLayoutPrint, APicturePrintedIntoAPdfFillsOnePageCentredWithItsColours)
{
    pmtest::ScratchDir dir;
    auto picture = halves(300, 200);
    const QImage page = printedPage(*picture, dir);
    ASSERT_FALSE(page.isNull());
    const int w = page.width(), h = page.height();
    ASSERT_GT(h, w) << "a portrait page";
    // Wider than high: the picture spans the printable width, centred from top to bottom.
    EXPECT_TRUE(near(page.pixel(w / 2 - w / 5, h / 2), 255, 0, 0)) << std::hex << page.pixel(w / 2 - w / 5, h / 2);
    EXPECT_TRUE(near(page.pixel(w / 2 + w / 5, h / 2), 0, 0, 255)) << std::hex << page.pixel(w / 2 + w / 5, h / 2);
    const int pictureHeight = (w * 2) / 3;
    EXPECT_TRUE(near(page.pixel(w / 2, h / 2 - pictureHeight / 2 - 12), 255, 255, 255)) << "white above";
    EXPECT_TRUE(near(page.pixel(w / 2, h / 2 + pictureHeight / 2 + 12), 255, 255, 255)) << "white below";
    EXPECT_TRUE(near(page.pixel(2, 2), 255, 255, 255));
}

TEST(TLayoutPrint, ObjectsPrintOverTheBackgroundAndStayObjects)
{
    pmtest::ScratchDir dir;
    auto picture = halves(300, 200);
    auto* object = new PM::Object(GPoint(150, 0), GSize(150, 100), picture.get());
    std::fill(object->pixMap()->data(), object->pixMap()->data() + 150 * 100, 0xFF00FF00u);
    ASSERT_TRUE(picture->insertLayer(object, -1));
    const QImage page = printedPage(*picture, dir);
    ASSERT_FALSE(page.isNull());
    const int w = page.width(), h = page.height(), pictureHeight = (w * 2) / 3;
    EXPECT_TRUE(near(page.pixel(w / 2 + w / 5, h / 2 - pictureHeight / 4), 0, 255, 0)) << "the object, top right";
    EXPECT_TRUE(near(page.pixel(w / 2 + w / 5, h / 2 + pictureHeight / 4), 0, 0, 255)) << "the background below it";
    EXPECT_EQ(picture->layerCount(), 2) << "the picture keeps its object";
}

TEST(TLayoutPrint, ACancelledPrintDialogPrintsNothing)
{
    pmtest::ScratchDir dir;
    auto picture = halves(4, 4);
    PrintAnswer answer([&](TPrinter& printer) {
        printer.SetOutputFile(dir.file("never.pdf"));
        return false;
    });
    TLayoutPrint print(nullptr);
    print.SetSinglePictureMode(true);
    print.SetPicture(picture.get());
    EXPECT_EQ(print.ShowModal(), mrCancel);
    EXPECT_FALSE(std::filesystem::exists(dir.file("never.pdf")));
}

TEST(TLayoutPrint, FitKeepsTheProportionsAndCentres)
{
    const struct {
        GSize picture;
        TRect page, expected;
    } cases[] = {
        {GSize(300, 200), TRect(0, 0, 600, 1000), TRect(0, 300, 600, 700)},
        {GSize(200, 400), TRect(0, 0, 600, 400), TRect(200, 0, 400, 400)},
        {GSize(10, 10), TRect(0, 0, 100, 100), TRect(0, 0, 100, 100)},
        {GSize(1, 1000), TRect(0, 0, 100, 100), TRect(49, 0, 50, 100)},
        {GSize(0, 10), TRect(0, 0, 100, 100), TRect(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        const TRect r = TLayoutPrint::FitCentred(c.picture, c.page);
        EXPECT_EQ(r.Left, c.expected.Left);
        EXPECT_EQ(r.Top, c.expected.Top);
        EXPECT_EQ(r.Right, c.expected.Right);
        EXPECT_EQ(r.Bottom, c.expected.Bottom);
    }
}

} // namespace
