// The thumbnail panes offscreen: the effect samples, the layout of the rows, the picture items'
// thumbnails, marks and drops.
#include "app/browser/ThumbBrowser.h"
#include "tests/support/BuildPaths.h"

#include "effects/BrowserSamples.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GCanvas.h"
#include "model/picture/Picture.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/skin/SkinFormFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

// After the skin form setup, the fixture loads the program's string table once for the whole
// suite.
class ThumbBrowsers : public skinformtest::SkinForms {
protected:
    static void SetUpTestSuite()
    {
        skinformtest::SkinForms::SetUpTestSuite();
        ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()));
    }
    void TearDown() override
    {
        // Resetting browserHooks drops each test's capturing lambdas, which refer to that test's
        // locals, before the locals are gone.
        browserHooks() = BrowserHooks();
        skinformtest::SkinForms::TearDown();
    }
};

QImage grabItem(GcComponent& item)
{
    // Renders the item's host widget offscreen into an image, so pixels can be checked without a
    // screen.
    return item.getHost()->Widget()->grab().toImage();
}

// Writes sample i of the effect browser as a small JPEG of one colour.
void writeSample(const pmtest::ScratchDir& dir, int i, QRgb colour)
{
    // The sample is 40 x 30, so pixel (20, 15), which later checks read, lies inside the sample
    // drawn at its own size.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    char name[64];
    // Sample files are named by their zero-padded three-digit id; for example, sample 13 is
    // 013.jpg.
    std::snprintf(name, sizeof name, "/Media/EffectThumbs/%03d.jpg", i);
    ASSERT_TRUE(image.save(QString::fromStdString(dir.path() + name), "JPG"));
}

TEST_F(ThumbBrowsers, EffectBrowserShowsTheSamplesThereAreAndStartsTheirEffects)
{
    pmtest::ScratchDir dir;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.path() + "/Media/EffectThumbs")));
    // The ids leave gaps, and 005 is not a picture, so the count of 4 shows that gaps are skipped
    // and unreadable samples are left out.
    for (int i : {0, 1, 13, 67})
        writeSample(dir, i, qRgb(200, 30, 40));
    dir.write("Media/EffectThumbs/005.jpg", "not a picture");
    LoaderSrv loader;
    FXBrowser browser(nullptr, loader, GString(dir.path().c_str()));
    ASSERT_EQ(browser.itemCount(), 4);
    const std::vector<std::pair<int, std::string>> expected = {
        {0, "Original"}, {1, "Chromatic Aberration"}, {13, "Hue/Saturation/Brightness (2)"}, {67, "Soft-focus effect"}};
    for (int i = 0; i < 4; ++i) {
        auto* item = static_cast<ThumbBrowserItem*>(browser.item(i));
        EXPECT_EQ(item->id(), expected[size_t(i)].first);
        EXPECT_STREQ(item->caption().c_str(), expected[size_t(i)].second.c_str());
        EXPECT_STREQ(item->getHint().c_str(), expected[size_t(i)].second.c_str());
        EXPECT_EQ(item->cursor(), i == 0 ? -7 : -4) << "the no cursor on the original only";
        // Every item has the same 134 x 146 size, whatever its sample.
        EXPECT_EQ(item->getSize(), GSize(134, 146));
    }

    std::vector<int> started;
    browserHooks().startBrowserEffect = [&](int item) { started.push_back(item); };
    // The pane is sized to one row of 146-high items plus its non-client height.
    browser.SetFormSize(GSize(700, 146 + browser.GetNcHeight(false)));
    browser.Show();
    for (int i : {0, 2})
        pmtest::mouseClick(*browser.item(i)->getHost(), TPoint(60, 60));
    EXPECT_EQ(started, std::vector<int>{13}) << "item 0 starts nothing";

    // The sample at its own size from the item's corner, the caption centred below.
    const QImage shown = grabItem(*browser.item(1));
    // The check reads a pixel inside the sample and allows 8 either way for JPEG loss.
    const QRgb inside = shown.pixel(20, 15);
    EXPECT_NEAR(qRed(inside), 200, 8);
    EXPECT_NEAR(qGreen(inside), 30, 8);
}

// The samples are read when the pane first needs them, not when it is made: a start whose pane
// stays hidden (even when laid out) reads none. What the folder holds at that first need is what
// the pane shows.
TEST_F(ThumbBrowsers, EffectSamplesAreReadWhenThePaneFirstNeedsThem)
{
    pmtest::ScratchDir dir;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.path() + "/Media/EffectThumbs")));
    for (int i : {0, 1})
        writeSample(dir, i, qRgb(200, 30, 40));
    LoaderSrv loader;
    FXBrowser browser(nullptr, loader, GString(dir.path().c_str()));
    // Sizing and laying out the still-hidden pane must not read the folder. The folder changes
    // below therefore decide what the pane shows.
    browser.SetFormSize(GSize(700, 146 + browser.GetNcHeight(false)));
    browser.layoutItems();
    // Sample 0 goes, sample 1 turns green and sample 2 appears blue.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(dir.path() + "/Media/EffectThumbs/000.jpg")));
    writeSample(dir, 1, qRgb(30, 200, 40));
    writeSample(dir, 2, qRgb(30, 40, 200));

    // Showing the pane and laying it out is the first need, so the samples are read only at this
    // point.
    browser.Show();
    browser.layoutItems();
    ASSERT_EQ(browser.itemCount(), 2);
    const int ids[] = {1, 2};
    const QRgb colours[] = {qRgb(30, 200, 40), qRgb(30, 40, 200)};
    for (int i = 0; i < 2; ++i) {
        auto* item = static_cast<ThumbBrowserItem*>(browser.item(i));
        EXPECT_EQ(item->id(), ids[i]);
        const QRgb inside = grabItem(*item).pixel(20, 15);
        EXPECT_NEAR(qRed(inside), qRed(colours[i]), 8) << i;
        EXPECT_NEAR(qGreen(inside), qGreen(colours[i]), 8) << i;
        EXPECT_NEAR(qBlue(inside), qBlue(colours[i]), 8) << i;
    }
    EXPECT_EQ(browser.item(0)->getPosition(), GPoint(0, 0)) << "laid out once read";
    // The items sit side by side, 134 apart, which is their width.
    EXPECT_EQ(browser.item(1)->getPosition(), GPoint(134, 0));
}

TEST_F(ThumbBrowsers, RowsWrapWithTheWidthAndTheFirstRowOfANarrowPaneStaysEmpty)
{
    struct Case {
        int clientWidth;
        std::vector<GPoint> places;
        bool scrollBar;
    };
    // At width 300, the items take 130 across each from x = 5, so the third wraps to the next row,
    // 100 lower. Only at width 500 do all three fit in the 100-high pane without the scroll bar.
    const Case cases[] = {
        // 5 + 120 + 15 = 140 is the least width of a row: narrower, every item wraps first.
        {120, {GPoint(5, 105), GPoint(5, 205), GPoint(5, 305)}, true},
        {300, {GPoint(5, 5), GPoint(135, 5), GPoint(5, 105)}, true},
        {500, {GPoint(5, 5), GPoint(135, 5), GPoint(265, 5)}, false},
    };
    std::vector<std::unique_ptr<PM::Picture>> pictures;
    for (int i = 0; i < 3; ++i)
        pictures.push_back(std::make_unique<PM::Picture>(GSize(40, 30)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clientWidth);
        PicBrowser browser(nullptr);
        // Adding the non-client width makes the layout see exactly clientWidth.
        browser.SetFormSize(GSize(c.clientWidth + browser.GetNcWidth(false), 100));
        for (auto& p : pictures)
            browser.AddPicture(p.get());
        browser.layoutItems();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(browser.item(i)->getPosition(), c.places[size_t(i)]) << i;
        EXPECT_EQ(browser.GetVertScrollBar()->enabled, c.scrollBar);
    }
}

TEST_F(ThumbBrowsers, PictureItemsFitTheirThumbnailIntoTheFrame)
{
    struct Case {
        GSize picture;
        GRect thumbnail;  // in the 120 x 90 item: area 108 x 63 from (6, 6)
    };
    // For 100 x 400, a height of 63 gives 15 across, centred in 108 at left 6 + 46 = 52. For 400 x
    // 100, a width of 108 gives 27 high, with top 6 + 18 = 24.
    const Case cases[] = {
        {GSize(108, 63), GRect(6, 6, 114, 69)},
        {GSize(400, 100), GRect(6, 24, 114, 51)},    // 108 x 27, centred vertically
        {GSize(100, 400), GRect(52, 6, 67, 69)},     // 15 x 63, centred horizontally
        {GSize(10000, 1), GRect(6, 37, 114, 38)},    // still one pixel high
        {GSize(1, 10000), GRect(59, 6, 60, 69)},     // and one pixel wide
    };
    // One browser serves every case. Each picture is removed at the end of its pass, before it
    // goes out of scope, so it is the only item while it is checked.
    PicBrowser browser(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.picture.width) + "x" + ::testing::PrintToString(c.picture.height));
        PM::Picture picture(c.picture);
        browser.AddPicture(&picture);
        auto* item = browser.itemOf(&picture);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->thumbnailRect(), c.thumbnail);
        browser.RemovePicture(&picture);
    }
}

TEST_F(ThumbBrowsers, PictureBrowserMarksTheCurrentPictureAndHandsOnClicksAndDrops)
{
    PM::Picture first(GSize(80, 60)), second(GSize(80, 60));
    first.setFileName("/home/someone/pictures/a rather long name for a holiday picture.jpg");
    second.setFileName("/tmp/b.png");
    PicBrowser browser(nullptr);
    browser.SetFormSize(GSize(400, 100));
    browser.AddPicture(&first);
    browser.AddPicture(&second);
    // The last picture added becomes current. Its caption is the file name without the folder.
    EXPECT_EQ(browser.currentItem(), browser.itemOf(&second)) << "the added picture is current";
    EXPECT_STREQ(browser.itemOf(&second)->caption().c_str(), "b.png");
    // Selecting first marks it and unmarks second.
    browser.SelectPicture(&first);
    EXPECT_TRUE(browser.itemOf(&first)->isSelected());
    EXPECT_FALSE(browser.itemOf(&second)->isSelected());

    std::vector<PM::Picture*> activated;
    struct Drop {
        PM::Picture* picture;
        GClipboardFormat format;
        std::string data;
    };
    std::vector<Drop> drops;
    browserHooks().activatePictureWindow = [&](PM::Picture* p) { activated.push_back(p); };
    browserHooks().dropOnPicture = [&](PM::Picture* p, GClipboardFormat f, const void* data, std::size_t size) {
        drops.push_back({p, f, std::string(static_cast<const char*>(data), size)});
    };
    browser.Show();
    // A click hands the item's own picture to activatePictureWindow.
    pmtest::mouseClick(*browser.itemOf(&second)->getHost(), TPoint(50, 40));
    EXPECT_EQ(activated, std::vector<PM::Picture*>{&second});

    // The marked item: the selection colour around the white mat.
    const QImage shown = grabItem(*browser.itemOf(&first));
    const GRect t = browser.itemOf(&first)->thumbnailRect();
    // Masking with 0xffffff drops alpha. Five pixels outside the thumbnail is the selection
    // colour, two pixels outside is the white mat, and (1, 1) is the item background.
    EXPECT_EQ(shown.pixel(t.left - 5, t.top - 5) & 0xffffff, qRgb(67, 119, 251) & 0xffffff);
    EXPECT_EQ(shown.pixel(t.left - 2, t.top - 2) & 0xffffff, 0xffffffu);
    EXPECT_EQ(shown.pixel(1, 1) & 0xffffff, qRgb(218, 219, 224) & 0xffffff);

    // Drops: layers first, then bitmaps, each into the item's own picture.
    const auto& handlers = browser.itemOf(&first)->getHandlers();
    // The order of the handlers matters, so layers are tried before bitmaps.
    ASSERT_EQ(handlers.size(), 2u);
    EXPECT_EQ(handlers[0]->format(), 1);
    EXPECT_EQ(handlers[1]->format(), GCF_DIB);
    // The drop must reach the hook with the item's picture, and with the bytes and size unchanged.
    handlers[0]->drop("layer", 5, GPoint(0, 0));
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].picture, &first);
    EXPECT_EQ(drops[0].data, "layer");

    browser.RemovePicture(&first);
    // first was made current by SelectPicture. Once it is removed, no item is current, and second
    // stays unselected.
    EXPECT_EQ(browser.currentItem(), nullptr) << "no item is marked after the current one went";
    EXPECT_FALSE(browser.itemOf(&second)->isSelected());
    EXPECT_EQ(browser.itemCount(), 1);
}

TEST_F(ThumbBrowsers, LongCaptionsEndInDotsInsideTheItem)
{
    PicBrowser browser(nullptr);
    PM::Picture picture(GSize(10, 10));
    browser.AddPicture(&picture);
    GCanvas* canvas = browser.item(0)->getCanvas();
    ASSERT_NE(canvas, nullptr);
    for (const char* text : {"short.jpg", "a rather long name for a holiday picture.jpg", "WWWWWWWWWWWWWWWWWWWWWWWWWWWW"}) {
        SCOPED_TRACE(text);
        // The caption is shortened to a width bound of 120 pixels.
        const GString shown = shortenedCaption(*canvas, text, 120);
        EXPECT_LE(canvas->textWidth(shown), 120);
        // Texts that already fit come back unchanged.
        if (canvas->textWidth(text) <= 120) {
            EXPECT_STREQ(shown.c_str(), text);
            continue;
        }
        ASSERT_GE(shown.length(), 3);
        EXPECT_STREQ(shown.right(3).c_str(), "...");
        // The longest start that fits: one more character would not.
        GString longer = GString(text).left(shown.length() - 3 + 1);
        longer += "...";
        EXPECT_GT(canvas->textWidth(longer), 120);
    }
}

} // namespace
