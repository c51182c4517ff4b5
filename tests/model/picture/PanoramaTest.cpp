// Tests of panoramas: placement, seams, zoomed rows, cropping, the banded merge and its progress.
#include "model/picture/Panorama.h"

#include "model/picture/Layer.h"
#include "model/picture/PictureServices.h"
#include "model/pixels/PixMapARGB32.h"

#include "libs/GCL/GStringTable.h"

#include "tests/model/PictureTestSupport.h"

#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace pmtest;

namespace {

// A file element of one colour (0x00RRGGBB), or with its pixels telling their place.
struct FileElem {
    // Fills a w by h buffer with the opaque colour 0xFF000000 | rgb and points the merge element
    // at that buffer, so the element is usable only while this object and its vector live. Overlap
    // and vOffset go into the element as given, and its place (x, y) is left for panoramaSize to
    // work out.
    FileElem(int w, int h, uint32_t rgb, int overlap = 0, int vOffset = 0) : pixels(size_t(w) * h, 0xFF000000u | rgb)
    {
        e.width = w;
        e.height = h;
        e.pixels = pixels.data();
        e.overlap = overlap;
        e.vOffset = vOffset;
    }
    // Overwrites every pixel with tag << 20 | y << 10 | x under full alpha, so x and y below 1024
    // and tags below 16 stay apart. For tag 2 at x 5, y 3 the pixel is 0xFF000000 | 0x200000 |
    // 0xC00 | 5 = 0xFF200C05.
    void paintPlaces(uint32_t tag)
    {
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x)
                pixels[size_t(y) * e.width + x] = 0xFF000000u | tag << 20 | uint32_t(y) << 10 | uint32_t(x);
    }
    std::vector<uint32_t> pixels;
    PM::MergeElem e;
};

// The list holds pointers to the elements inside the given FileElems and owns nothing, so those
// objects must outlive it. The argument order is the order in which the elements are placed.
PM::MergeElemList listOf(std::initializer_list<FileElem*> elems)
{
    PM::MergeElemList list;
    for (FileElem* f : elems)
        list.push_back(&f->e);
    return list;
}

// Blends one panorama row through the same call the merge uses. buffer is the scratch row handed
// in the context, firstColumn scrolls the view, zoom scales it, and out receives length view
// pixels. The elements must already be placed, which callers do first through panoramaSize or
// mergePanorama.
std::vector<uint32_t> composeRow(const PM::MergeElemList& list, int row, int length, int zoom = 0, int firstColumn = 0)
{
    std::vector<uint32_t> buffer(static_cast<size_t>(length)), out(static_cast<size_t>(length));
    PM::PanoramaRowContext context{buffer.data(), firstColumn, 0, zoom};
    PM::Picture::blendPanoramaRows(list, row, context, out.data(), length);
    return out;
}

void fillLayer(PM::Layer& layer, uint32_t argb)
{
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x)
            setPixel(layer, x, y, argb);
}

// The low byte of an ARGB32 pixel; on the black-to-white ramps below it equals the other two
// colour channels.
int blueOf(uint32_t pixel)
{
    return int(pixel & 0xFF);
}

// Each override writes into a Log owned by the test, so what the merge reported can still be read
// after the progress object made through the services has been destroyed.
struct RecordingProgress : PM::OperationProgress {
    struct Log {
        GString caption;
        int max = -1;
        std::vector<int> positions;
        bool shown = false;
    };
    explicit RecordingProgress(Log& log) : log(log) {}
    void setCaption(const GString& caption) override { log.caption = caption; }
    void setMax(int max) override { log.max = max; }
    void setPosition(int position) override { log.positions.push_back(position); }
    void show() override { log.shown = true; }
    Log& log;
};

// Installs a recording progress window and a fixed picture number for one test.
struct ServicesScope {
    // Progress windows made through the services record into log, which is captured by reference
    // and must outlive any merge run while this scope exists. The fixed number 7 is why merged
    // pictures below are named Panorama7.
    explicit ServicesScope(RecordingProgress::Log& log)
    {
        PM::pictureServices().makeProgress = [&log] { return std::make_unique<RecordingProgress>(log); };
        PM::pictureServices().nextUnnamedNumber = [] { return 7; };
    }
    // Assigns a default-constructed service set, so later tests do not record into a log that no
    // longer exists.
    ~ServicesScope() { PM::pictureServices() = PM::PictureServices(); }
};

} // namespace

TEST(Panorama, PlacementAndSize)
{
    FileElem a(100, 50, 0), b(100, 50, 0, 20);
    PM::MergeElemList list = listOf({&a, &b});
    // b starts 20 columns before a ends, at x = 100 - 20 = 80, and the width is 80 + 100 = 180.
    EXPECT_EQ(PM::Picture::panoramaSize(list), GSize(180, 50));
    EXPECT_EQ(b.e.x, 80);
    EXPECT_EQ(b.e.y, 0);

    // Moving the second one up moves the first one down instead.
    b.e.vOffset = -10;
    // A vOffset of -10 would put b at y -10. Instead everything shifts down so the topmost element
    // sits at 0, giving a's y as 10 and the height as 10 + 50 = 60.
    EXPECT_EQ(PM::Picture::panoramaSize(list), GSize(180, 60));
    EXPECT_EQ(a.e.y, 10);
    EXPECT_EQ(b.e.y, 0);

    // A third one placed from the moved second one; a taller one sets the height.
    FileElem c(30, 80, 0, 5, 4);
    list.push_back(&c.e);
    // c.x = 80 + 100 - 5 = 175, so the width is 175 + 30 = 205. c.y = b.y + 4 = 4, and c's bottom
    // at 4 + 80 = 84 outgrows a's bottom at 60.
    EXPECT_EQ(PM::Picture::panoramaSize(list), GSize(205, 84));
    EXPECT_EQ(c.e.x, 175);
    EXPECT_EQ(c.e.y, 4);

    // An empty list places nothing and measures 0 by 0.
    EXPECT_EQ(PM::Picture::panoramaSize({}), GSize(0, 0));
}

TEST(Panorama, ZoomMappingTruncatesTowardZero)
{
    struct Case {
        int v, zoom, source, view;
    };
    // Positive zoom magnifies by 2^zoom and negative zoom shrinks by 2^-zoom. Whichever direction
    // divides truncates toward zero: 7 at zoom 1 maps to source 3 and -7 maps to -3 rather than
    // -4, and 9 at zoom -2 shows at view 9 / 4 = 2.
    const Case cases[] = {
        {7, 0, 7, 7},   {7, 1, 3, 14},   {7, 2, 1, 28},  {-7, 1, -3, -14},
        {7, -1, 14, 3}, {-7, -1, -14, -3}, {9, -2, 36, 2}, {-9, -2, -36, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "v " << c.v << " zoom " << c.zoom);
        EXPECT_EQ(PM::Picture::panoramaViewToSource(c.v, c.zoom), c.source);
        EXPECT_EQ(PM::Picture::panoramaSourceToView(c.v, c.zoom), c.view);
    }
}

TEST(Panorama, SeamRampsAndHardSeams)
{
    FileElem a(100, 10, 0x000000), b(100, 10, 0xFFFFFF, 20);
    PM::MergeElemList list = listOf({&a, &b});
    PM::Picture::panoramaSize(list);

    // A full ramp: weight 0 at the second picture's first column, 243/256 at its twentieth, whole after.
    std::vector<uint32_t> row = composeRow(list, 3, 180);
    EXPECT_EQ(row[79], 0xFF000000u);
    EXPECT_EQ(row[80], 0xFF000000u);
    // Column 81 is one column into the overlap and column 99 is nineteen in. Their weights 12 and
    // 243 fit k * 256 / 20 truncated, so blue comes out as 255 * 12 >> 8 = 11 at column 81.
    EXPECT_EQ(blueOf(row[81]), 255 * 12 >> 8);
    EXPECT_EQ(blueOf(row[99]), 255 * 243 >> 8);
    EXPECT_EQ(row[100], 0xFFFFFFFFu);
    EXPECT_EQ(row[179], 0xFFFFFFFFu);

    // No ramp, starting half-way: a hard seam ten columns in. Values outside 0..100 are stored clamped.
    b.e.blendWidth = 0;
    // With blendPos 50 the seam sits half-way through the 20 overlap columns, at 80 + 10 = 90:
    // black up to 89 and pure white from 90.
    b.e.blendPos = 50;
    row = composeRow(list, 3, 180);
    EXPECT_EQ(row[89], 0xFF000000u);
    EXPECT_EQ(row[90], 0xFFFFFFFFu);

    b.e.blendWidth = 150;
    b.e.blendPos = -5;
    row = composeRow(list, 3, 180);
    // Reading the fields back after the blend shows them clamped in place, 150 to 100 and -5 to 0.
    // This blends like the untouched element of the first case, so column 99 matches it.
    EXPECT_EQ(b.e.blendWidth, 100);
    EXPECT_EQ(b.e.blendPos, 0);
    EXPECT_EQ(blueOf(row[99]), 255 * 243 >> 8);
}

TEST(Panorama, UncoveredPlacesStayOpaqueWhite)
{
    FileElem a(40, 20, 0x102030), b(40, 10, 0x405060, 0, 5);
    PM::MergeElemList list = listOf({&a, &b});
    // b has no overlap, so it starts at x 40. vOffset 5 puts it on rows 5..14, inside a's 20 rows,
    // so the height stays 20.
    EXPECT_EQ(PM::Picture::panoramaSize(list), GSize(80, 20));
    const std::vector<uint32_t> top = composeRow(list, 2, 80);
    EXPECT_EQ(top[39], 0xFF102030u);
    // Row 2 at column 40 lies above b, where no element covers the panorama.
    EXPECT_EQ(top[40], 0xFFFFFFFFu);
    const std::vector<uint32_t> middle = composeRow(list, 6, 80);
    EXPECT_EQ(middle[40], 0xFF405060u);
    // Past the end of the buffer's elements.
    const std::vector<uint32_t> wide = composeRow(list, 6, 90);
    EXPECT_EQ(wide[85], 0xFFFFFFFFu);
    // Rows above and below every element.
    for (uint32_t p : composeRow(list, 25, 80))
        ASSERT_EQ(p, 0xFFFFFFFFu);
}

TEST(Panorama, ZoomedRowsAndScrolledColumns)
{
    // b starts at x 40. With blendWidth 0 each view pixel is one unblended source pixel, whose tag
    // and place can be read back with place().
    FileElem a(50, 20, 0), b(50, 20, 0, 10);
    a.paintPlaces(1);
    b.paintPlaces(2);
    b.e.blendWidth = 0; // hard seam at the second picture's left edge
    PM::MergeElemList list = listOf({&a, &b});
    PM::Picture::panoramaSize(list);
    auto place = [](uint32_t tag, int x, int y) { return 0xFF000000u | tag << 20 | uint32_t(y) << 10 | uint32_t(x); };

    // Magnified twice: every pixel twice, rows too; the second picture starts at view column 80.
    std::vector<uint32_t> row = composeRow(list, 7, 200, 1);
    EXPECT_EQ(row[0], place(1, 0, 3));
    EXPECT_EQ(row[1], place(1, 0, 3));
    EXPECT_EQ(row[79], place(1, 39, 3));
    EXPECT_EQ(row[80], place(2, 0, 3));
    EXPECT_EQ(row[179], place(2, 49, 3));
    EXPECT_EQ(row[180], 0xFFFFFFFFu);

    // Halved: every second pixel of every second row.
    row = composeRow(list, 4, 50, -1);
    EXPECT_EQ(row[3], place(1, 6, 8));
    EXPECT_EQ(row[20], place(2, 0, 8));
    EXPECT_EQ(row[44], place(2, 48, 8));
    EXPECT_EQ(row[45], 0xFFFFFFFFu);

    // Scrolled by 35 columns at zoom 0.
    row = composeRow(list, 2, 20, 0, 35);
    EXPECT_EQ(row[0], place(1, 35, 2));
    EXPECT_EQ(row[5], place(2, 0, 2));
}

TEST(Panorama, ObjectsOfOpenPicturesAreComposed)
{
    PM::Picture picture(GSize(60, 30));
    fillLayer(*picture.background(), 0xFF202020u);
    auto* object = new PM::Object(GPoint(10, 5), GSize(4, 4), &picture);
    fillLayer(*object, 0xFFC0C0C0u);
    setPixel(*object, 1, 1, 0x00FF0000u); // transparent: the background shows
    ASSERT_TRUE(picture.insertLayer(object, -1));
    auto* hidden = new PM::Object(GPoint(0, 0), GSize(60, 30), &picture);
    fillLayer(*hidden, 0xFF0000FFu);
    hidden->setVisible(0);
    ASSERT_TRUE(picture.insertLayer(hidden, -1));

    // With fromPicture set the element reads the open picture rather than a pixel buffer: its size
    // comes from the picture and its rows are the background with the visible objects. No blue
    // appears, so the hidden full-cover object is left out.
    PM::MergeElem e;
    e.picture = &picture;
    e.fromPicture = true;
    PM::MergeElemList list{&e};
    EXPECT_EQ(PM::Picture::panoramaSize(list), GSize(60, 30));
    // Row 6 is object row 1. Columns 10..13 are the object, its column 1 (picture 11) is the
    // transparent pixel, and column 14 is past its right edge.
    const std::vector<uint32_t> row = composeRow(list, 6, 60);
    EXPECT_EQ(row[9], 0xFF202020u);
    EXPECT_EQ(row[10], 0xFFC0C0C0u);
    EXPECT_EQ(row[11], 0xFF202020u);
    EXPECT_EQ(row[14], 0xFF202020u);
}

TEST(Panorama, MergeCropsToCommonRowsAndNamesThePicture)
{
    ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()));
    RecordingProgress::Log log;
    ServicesScope scope(log);
    FileElem a(100, 50, 0), b(100, 50, 0, 20, -10);
    a.paintPlaces(1);
    b.paintPlaces(2);
    PM::MergeElemList list = listOf({&a, &b});

    // With vOffset -10 the two elements are placed as in PlacementAndSize, 180 x 60. Progress gets
    // one step per output row, 60 in all, ending at 60.
    std::unique_ptr<PM::Picture> full(PM::Picture::mergePanorama(list, false));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), GSize(180, 60));
    EXPECT_TRUE(full->isModified());
    EXPECT_EQ(GString(full->fileName()), "Panorama7");
    EXPECT_TRUE(log.shown);
    EXPECT_EQ(log.caption, "Merging pictures");
    EXPECT_EQ(log.max, 60);
    ASSERT_EQ(log.positions.size(), 60u);
    EXPECT_EQ(log.positions.back(), 60);

    // a covers rows 10..59 and b covers rows 0..49, so only rows 10..49 hold both. The crop keeps
    // those 40 rows, and cropped row y equals full row y + 10 at every column checked.
    std::unique_ptr<PM::Picture> cropped(PM::Picture::mergePanorama(list, true));
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->size(), GSize(180, 40));
    for (int y : {0, 39})
        for (int x : {0, 79, 99, 100, 179})
            EXPECT_EQ(pixelAt(*cropped->background(), x, y), pixelAt(*full->background(), x, y + 10)) << x << "," << y;

    // Nine common rows are too few to crop to.
    b.e.vOffset = -41;
    std::unique_ptr<PM::Picture> tall(PM::Picture::mergePanorama(list, true));
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->size(), GSize(180, 91));

    // An empty list and an element of zero size both give no picture at all, rather than an empty
    // one.
    EXPECT_EQ(PM::Picture::mergePanorama({}, false), nullptr);
    FileElem empty(0, 0, 0);
    EXPECT_EQ(PM::Picture::mergePanorama(listOf({&empty}), false), nullptr);
}

TEST(Panorama, WideRowsOfFourGoInBandsWithTheSamePixels)
{
    ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()));
    struct Case {
        int lastWidth;
        int bands;
    };
    // Four 260-wide elements overlapping by 10 sit at x 0, 250, 500 and 750, so the width is 750 +
    // lastWidth. At 1000 columns the merge makes one pass; at 1001 it works in four bands, which
    // shows as a progress max of height times bands.
    for (const Case& c : {Case{250, 1}, Case{251, 4}}) {
        SCOPED_TRACE(c.lastWidth);
        RecordingProgress::Log log;
        ServicesScope scope(log);
        FileElem a(260, 12, 0, 0), b(260, 12, 0, 10, 1), d(260, 12, 0, 10, -2), e(c.lastWidth, 12, 0, 10, 1);
        a.paintPlaces(1);
        b.paintPlaces(2);
        d.paintPlaces(3);
        e.paintPlaces(4);
        // b gets blendWidth 50 and d gets blendPos 30, so the three seams are not all blended the
        // same way.
        b.e.blendWidth = 50;
        d.e.blendPos = 30;
        PM::MergeElemList list = listOf({&a, &b, &d, &e});
        std::unique_ptr<PM::Picture> merged(PM::Picture::mergePanorama(list, false));
        ASSERT_TRUE(merged);
        const int width = 750 + c.lastWidth;
        ASSERT_EQ(merged->width(), width);
        EXPECT_EQ(log.max, merged->height() * c.bands);
        EXPECT_EQ(int(log.positions.size()), log.max);
        // Every pixel of the banded result must equal the single-pass row that composeRow builds
        // from the same placed elements. The first mismatch stops the test and reports its place.
        for (int y = 0; y < merged->height(); ++y) {
            const std::vector<uint32_t> onePass = composeRow(list, y, width);
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(pixelAt(*merged->background(), x, y), onePass[size_t(x)]) << x << "," << y;
        }
    }
}
