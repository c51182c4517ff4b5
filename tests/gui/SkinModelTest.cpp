// The skin description forms, skins built from a description and a JPEG, and form skins.
#include "libs/GUI/SkinFormSkin.h"
#include "libs/GUI/SkinModel.h"

#include "imageio/loaders/GImageFormat.h"
#include "libs/GCL/GExNoMemory.h"
#include "libs/GCL/GMemStream.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "tests/gui/SkinTestSupport.h"
#include "tests/support/RecordedBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// An exact image for the text forms: pixel (x, y) holds y * 1000 + x.
struct CountingImage {
    // Pixel values stay distinct because x never reaches 1000, so one read names its source
    // position: (37,102) holds 102 * 1000 + 37 = 102037.
    static constexpr int kWidth = 100;
    static constexpr int kHeight = 200;
    std::vector<std::uint32_t> pixels;
    CountingImage() : pixels(std::size_t(kWidth) * kHeight)
    {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels[std::size_t(y) * kWidth + x] = std::uint32_t(y * 1000 + x);
    }
    // The SkinImage is built on pixels.data(), so the CountingImage has to stay alive while that
    // SkinImage is in use.
    SkinImage image() const { return SkinImage{pixels.data(), kWidth, kHeight}; }
};

// Reads row-major with the bitmap's own width as stride; nothing checks x or y, so callers keep
// them inside getSize().
std::uint32_t at(const GBitmap* b, int x, int y)
{
    return b->getBits()[std::size_t(y) * b->getSize().width + x];
}

// With CountingImage as the source, the top-left pixel of a cut part encodes where the part was
// cut.
std::uint32_t origin(const GBitmap* b)
{
    return at(b, 0, 0);
}

// The cases show %d-style reading: a blank after "(" or a comma is skipped, but a blank before a
// comma is rejected. Trailing text after ")" is accepted. A zero width (10,0,10,5) and a right
// edge left of the left (5,5,1,9) are both refused.
TEST(SkinTextForms, SnippetsAreReadAsSscanfReadsThem)
{
    struct Case {
        const char* text;
        bool accepted;
        GRect rect;
    };
    const Case cases[] = {
        {"(117,0,150,33)", true, GRect(117, 0, 150, 33)},
        {"(1,2,3,4)xyz", true, GRect(1, 2, 3, 4)},
        {"( 1, 2, 3, 4)", true, GRect(1, 2, 3, 4)},
        {"(10,0,10,5)", false, {}},
        {"(0,0,5)", false, {}},
        {"(0 ,0,5,5)", false, {}},
        {"(5,5,1,9)", false, {}},
        {"", false, {}},
    };
    // Only accepted cases have a rectangle to compare, so the expected rect of a rejected case is
    // never read.
    for (const Case& c : cases) {
        GRect r;
        EXPECT_EQ(ParseSnippetText(c.text, r), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(r, c.rect) << c.text;
        }
    }
    GRect r;
    EXPECT_FALSE(ParseSnippetText(nullptr, r));
    // A well-formed snippet that leaves the image is not cut (skin files are edited by users).
    const CountingImage counting;
    // This text parses, yet its right edge 110 passes the width 100, so holds is false. The
    // clipped (90,0,100,5) fits because a right edge equal to the width is allowed: right is
    // exclusive.
    ASSERT_TRUE(ParseSnippetText("(90,0,110,5)", r));
    EXPECT_FALSE(counting.image().holds(r));
    EXPECT_TRUE(counting.image().holds(GRect(90, 0, 100, 5)));
}

TEST(SkinTextForms, ButtonPhasesCutEveryPhaseAtItsPosition)
{
    const CountingImage counting;
    const SkinImage image = counting.image();
    struct Case {
        const char* text;
        int w, h;
        int x[5], y[5];
    };
    // Text is "(w,h):" followed by up to five positions. A phase with no position is cut at (0,0),
    // which is why its expected x and y are 0. Example: "(4, 4):(37,82)" gives phase 1 an origin
    // of 82037, and phases 2 to 5 an origin of 0.
    const Case cases[] = {
        {"(4,4):(37,102)(37,102)", 4, 4, {37, 37, 0, 0, 0}, {102, 102, 0, 0, 0}},
        {"(4, 4):(37,82)", 4, 4, {37, 0, 0, 0, 0}, {82, 0, 0, 0, 0}},
        {"(15,15):(28,0)(28,15)(28,30)", 15, 15, {28, 28, 28, 0, 0}, {0, 15, 30, 0, 0}},
        // A sixth position is not read.
        {"(2,3):(1,1)(2,2)(3,3)(4,4)(5,5)(6,6)", 2, 3, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        GButtonPhases* parsed = nullptr;
        ASSERT_TRUE(ParseButtonPhasesText(c.text, image, parsed)) << c.text;
        const std::unique_ptr<GButtonPhases> set(parsed);
        // Every phase must be non-null even when the text names fewer positions. The five-entry
        // arrays supply the expected origin of each one.
        for (int i = 0; i < GButtonPhases::kPhases; ++i) {
            ASSERT_NE(set->phase[i], nullptr);
            EXPECT_EQ(set->phase[i]->getSize(), GSize(c.w, c.h)) << c.text << " phase " << i + 1;
            EXPECT_EQ(origin(set->phase[i]), std::uint32_t(c.y[i] * 1000 + c.x[i])) << c.text << " phase " << i + 1;
        }
        // The far corner proves the whole rectangle is copied with the image's stride. For
        // "(15,15):(28,0)...", phase 1 ends at (42,14), i.e. 14 * 1000 + 42 = 14042.
        EXPECT_EQ(at(set->phase[0], c.w - 1, c.h - 1), std::uint32_t((c.y[0] + c.h - 1) * 1000 + c.x[0] + c.w - 1));
    }
}

TEST(SkinTextForms, MalformedOrOutsideEntriesAreSkipped)
{
    const CountingImage counting;
    const SkinImage image = counting.image();
    // Each failure keeps the out pointer null. Examples: 98 + 4 = 102 passes width 100; 197 + 4 =
    // 201 passes height 200; 2147483647 + 5 overflows int.
    const char* buttonTexts[] = {
        "(4 ,4):(37,82)",      // blank before a separator
        "(4,4):(37)",          // an incomplete position
        "(4,4)",               // no position
        "(0,-4):(1,1)",        // no area
        "(4,4):(98,0)",        // leaves the image on the right
        "(4,4):(0,0)(0,197)",  // the second phase leaves the image at the bottom
        "(4,4):(-1,0)",        // starts left of the image
        "(2147483647,4):(5,0)" // a size that overflows
    };
    // A rejected text must not hand back a partly built set, so the pointer is checked as well as
    // the result.
    for (const char* text : buttonTexts) {
        GButtonPhases* set = nullptr;
        EXPECT_FALSE(ParseButtonPhasesText(text, image, set)) << text;
        EXPECT_EQ(set, nullptr) << text;
    }
    // These are rejected: no position; an incomplete second position "(0)", which is refused
    // rather than ignored; zero width; and a second position whose 97 + 4 = 101 passes width 100.
    const char* borderTexts[] = {"(4,1)", "(4,1):(0,30)(0)x", "(0,1):(0,30)", "(4,1):(0,30)(97,0)"};
    for (const char* text : borderTexts) {
        GBorderPhases* set = nullptr;
        EXPECT_FALSE(ParseBorderPhasesText(text, image, set)) << text;
    }
}

TEST(SkinTextForms, BorderPhasesTakeActiveAndInactive)
{
    const CountingImage counting;
    GBorderPhases* parsed = nullptr;
    // With one position, that position becomes active (row 30 gives 30000), and inactive falls
    // back to (0,0), as a missing button phase does.
    ASSERT_TRUE(ParseBorderPhasesText("(4,1):(0,30)", counting.image(), parsed));
    std::unique_ptr<GBorderPhases> set(parsed);
    EXPECT_EQ(set->active->getSize(), GSize(4, 1));
    EXPECT_EQ(origin(set->active), 30000u);
    EXPECT_EQ(origin(set->inactive), 0u);

    // The same out pointer is reused; reset deletes the first set before owning the second. (3,30)
    // reads as 30003 and (5,91) as 91005.
    ASSERT_TRUE(ParseBorderPhasesText("(4,1):(3,30)(5,91)", counting.image(), parsed));
    set.reset(parsed);
    EXPECT_EQ(origin(set->active), 30003u);
    EXPECT_EQ(origin(set->inactive), 91005u);
}

TEST(SkinPhaseSets, CopyingKeepsNullPhasesNull)
{
    GButtonPhases source;
    source.phase[0] = new GBitmap(2, 1);
    source.phase[0]->getBits()[0] = 7;
    source.phase[1] = new GBitmap(2, 1);
    // clone gives each non-null phase a new bitmap with the same pixels: a different pointer, but
    // still 7. Null phases stay null, and a null source gives null.
    const std::unique_ptr<GButtonPhases> copy(GButtonPhases::clone(&source));
    ASSERT_NE(copy->phase[0], nullptr);
    EXPECT_NE(copy->phase[0], source.phase[0]);
    EXPECT_EQ(copy->phase[0]->getBits()[0], 7u);
    EXPECT_NE(copy->phase[1], nullptr);
    for (int i = 2; i < GButtonPhases::kPhases; ++i)
        EXPECT_EQ(copy->phase[i], nullptr);
    EXPECT_EQ(GButtonPhases::clone(nullptr), nullptr);
}

// ---- Skins from a description and a JPEG ----------------------------------------------------------

class SkinBuild : public ::testing::Test {
protected:
    // The fixture's 96x64 image is read back by the tests with red near 2x and green near 2y at
    // the positions they check. NEAR with 4 allows for JPEG loss.
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;

    // The fixture's loader member must exist before this is called. A skin built with no loader
    // throws std::logic_error, as SkinWithoutLoader shows.
    std::unique_ptr<GSkin> build(const char* description)
    {
        GSkinDescriptor descriptor(description);
        GMemStream stream(jpeg.data(), static_cast<int32_t>(jpeg.size()), 0);
        return std::make_unique<GSkin>(descriptor, stream);
    }
    // The image is taken by value, so callers can pass temporaries such as jpeg.substr(0, 40) or
    // an empty string.
    std::unique_ptr<GFormSkin> buildForm(const char* description, std::string image)
    {
        GSkinDescriptor descriptor(description);
        GMemStream stream(image.data(), static_cast<int32_t>(image.size()), 0);
        return std::make_unique<GFormSkin>(descriptor, stream);
    }

    skintest::LoaderInContext loader;
    // Declared after loader, so the loader is set up before the image is encoded.
    std::string jpeg = skintest::encodeJpeg(skintest::blockImage(kWidth, kHeight), kWidth, kHeight);
};

TEST_F(SkinBuild, MapsHoldWhatTheDescriptionNames)
{
    ASSERT_FALSE(jpeg.empty());
    const auto skin = build(R"(<?xml version="1.0" standalone="no" ?>
<!-- test skin -->
<General><SkinImage>x.jpg</SkinImage></General>
<IntValues><Height>23</Height><Width>abc</Width><Gap> -7px</Gap><Empty/></IntValues>
<Snippets><Logo>(16,8,48,24)</Logo><Bad>(0,0,5)</Bad><Wide>(90,0,110,5)</Wide><Twice>(0,0,1,1)</Twice><Twice>(8,8,9,9)</Twice></Snippets>
<Snippets><Other>(0,0,8,8)</Other></Snippets>
<ButtonPhases><Close>(8,8):(0,0)(8,0)(16,0)</Close></ButtonPhases>
<BorderPhases><Logo>(8,8):(0,8)(8,16)</Logo></BorderPhases>
)");
    // "abc" stores Width as 0 and keeps the key. " -7px" reads -7, skipping the leading blank and
    // ignoring "px". An empty element stores no key, and an unknown name reads 0.
    EXPECT_EQ(skin->getIntValue("Height"), 23);
    EXPECT_EQ(skin->getIntValue("Width"), 0);
    EXPECT_TRUE(skin->intValues.contains("Width"));
    EXPECT_EQ(skin->getIntValue("Gap"), -7);
    EXPECT_FALSE(skin->intValues.contains("Empty"));
    EXPECT_EQ(skin->getIntValue("Nothing"), 0);

    const GBitmap* logo = skin->getSnippet("Logo");
    ASSERT_NE(logo, nullptr);
    // Logo (16,8,48,24) is 48 - 16 by 24 - 8, i.e. 32x16. Its origin (16,8) reads red about 32 and
    // green about 16.
    EXPECT_EQ(logo->getSize(), GSize(32, 16));
    EXPECT_NEAR(skintest::red(origin(logo)), 32, 4);
    EXPECT_NEAR(skintest::green(origin(logo)), 16, 4);
    // Bad is malformed and Wide passes the 96-pixel width, so neither is stored. The checks below
    // also show that Other, in a second Snippets section, is dropped, and that for Twice the later
    // (8,8,9,9) replaces (0,0,1,1).
    EXPECT_EQ(skin->getSnippet("Bad"), nullptr);
    EXPECT_EQ(skin->getSnippet("Wide"), nullptr);
    EXPECT_EQ(skin->getSnippet("Other"), nullptr) << "a second Snippets section is ignored";
    ASSERT_NE(skin->getSnippet("Twice"), nullptr);
    EXPECT_NEAR(skintest::green(origin(skin->getSnippet("Twice"))), 16, 4) << "the later entry wins";
    EXPECT_EQ(skin->getSnippet("logo"), nullptr) << "names are case-sensitive";

    const GButtonPhases* close = skin->getButtonPhases("Close");
    ASSERT_NE(close, nullptr);
    // Close phases 2 and 3 start at x 8 and 16, hence red about 16 and 32.
    EXPECT_NEAR(skintest::red(origin(close->phase[1])), 16, 4);
    EXPECT_NEAR(skintest::red(origin(close->phase[2])), 32, 4);
    // The border map has its own Logo, independent of the snippet of the same name.
    const GBorderPhases* border = skin->getBorderPhases("Logo");
    ASSERT_NE(border, nullptr) << "sections do not collide";
    EXPECT_NEAR(skintest::green(origin(border->active)), 16, 4);
    EXPECT_NEAR(skintest::green(origin(border->inactive)), 32, 4);
    EXPECT_EQ(skin->getBorderPhases("Close"), nullptr);
}

// Attribute text is read loosely, as the next test shows. "yes" is not true while "TRUE" and
// "True" are; "12px" reads 12; and "0x3f3f3f" reads 0.
constexpr const char* kFormDescription = R"(<?xml version="1.0" standalone="no" ?>
<BorderSize Left="5" Top="2" Right="6" Bottom="3"/>
<TitleBar Height="26" ButtonGap="5" ButtonOffsetTop="7" ButtonOffsetRight="4" IconOffsetY="3">
  <Caption Show="yes" OffsetY="6"><Font Family="Sans" Height="13" Color="0x3f3f3f"/></Caption>
  <Logo Show="TRUE" Center="True" OffsetY="12px"/>
</TitleBar>
<MenuBar Height="23"/>
<ButtonPhases>
  <ArrowLeft>(19,11):(0,0)(19,0)(38,0)(57,0)(0,11)</ArrowLeft>
  <Close>(15,14):(0,16)(15,16)(30,16)</Close>
</ButtonPhases>
<Snippets><ScrollBarLeft>(0,32,1,47)</ScrollBarLeft><MenuBarGradient>(0,40,1,63)</MenuBarGradient></Snippets>
<BorderPhases><TopLeft>(6,24):(40,0)(40,24)</TopLeft></BorderPhases>
)";

TEST_F(SkinBuild, FormSkinReadsFrameValuesAndTurnsScrollBarParts)
{
    const auto form = buildForm(kFormDescription, jpeg);
    EXPECT_EQ(form->borderLeft, 5);
    EXPECT_EQ(form->borderTop, 2);
    EXPECT_EQ(form->borderRight, 6);
    EXPECT_EQ(form->borderBottom, 3);
    EXPECT_EQ(form->titleBarHeight, 26);
    EXPECT_EQ(form->titleBarButtonGap, 5);
    EXPECT_EQ(form->titleBarButtonOffsetTop, 7);
    EXPECT_EQ(form->iconOffsetY, 3);
    EXPECT_FALSE(form->captionShow) << "\"yes\" is not true";
    EXPECT_EQ(form->captionOffsetY, 6);
    EXPECT_EQ(form->captionFontFamily, "Sans");
    EXPECT_EQ(form->captionFontHeight, 13);
    EXPECT_EQ(form->captionFontColor, 0) << "0x3f3f3f reads as 0";
    EXPECT_TRUE(form->logoShow);
    EXPECT_TRUE(form->logoCenter);
    EXPECT_EQ(form->logoOffsetY, 12);
    EXPECT_FALSE(form->rightLogoShow);
    EXPECT_EQ(form->menuBarHeight, 23);
    // scrollBarSize equals the 15-row height of ScrollBarLeft (0,32,1,47). scrollBarButtonWidth
    // equals ArrowLeft's width of 19.
    EXPECT_EQ(form->scrollBarSize, 15);
    EXPECT_EQ(form->scrollBarButtonWidth, 19);

    EXPECT_EQ(form->close, form->getButtonPhases("Close"));
    EXPECT_EQ(form->getCloseButtonWidth(), 15);
    EXPECT_EQ(form->topLeft, form->getBorderPhases("TopLeft"));
    EXPECT_EQ(form->menuBarGradient, form->getSnippet("MenuBarGradient"));
    EXPECT_EQ(form->minimize, nullptr);
    EXPECT_EQ(form->arrowDown, nullptr) << "no ArrowRight, no turned part";
    EXPECT_EQ(form->scrollBarGradientVert, nullptr);

    // arrowUp holds ArrowLeft's 19x11 phases turned to 11x19. Only the first three phases are
    // turned; phases 4 and 5 stay null even though ArrowLeft names five positions.
    ASSERT_NE(form->arrowUp, nullptr);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(form->arrowUp->phase[i], nullptr);
        EXPECT_EQ(form->arrowUp->phase[i]->getSize(), GSize(11, 19));
    }
    EXPECT_EQ(form->arrowUp->phase[3], nullptr);
    EXPECT_EQ(form->arrowUp->phase[4], nullptr);
    // Source (0,0) of the left arrow lands at (10,0) of the up arrow: the top-right corner.
    const GBitmap* source = form->arrowLeft->phase[0];
    // The turned pixel at (10 - y, x) holds the source pixel (x, y). For example, source (18,10)
    // lands at (0,18), as the next check shows.
    const GBitmap* turned = form->arrowUp->phase[0];
    EXPECT_EQ(at(turned, 10, 0), origin(source));
    EXPECT_EQ(at(turned, 0, 18), at(source, 18, 10));
    ASSERT_NE(form->scrollBarTop, nullptr);
    // scrollBarTop is the 1x15 ScrollBarLeft snippet turned to 15x1.
    EXPECT_EQ(form->scrollBarTop->getSize(), GSize(15, 1));
}

TEST_F(SkinBuild, TitleBarDefaultsWhenItIsMissing)
{
    // Only Left is given, so every other frame value takes the default checked below.
    const auto form = buildForm("<BorderSize Left=\"2\"/>", jpeg);
    EXPECT_EQ(form->borderLeft, 2);
    EXPECT_EQ(form->borderTop, 4);
    EXPECT_EQ(form->titleBarHeight, 18);
    EXPECT_EQ(form->titleBarButtonGap, 4);
    EXPECT_EQ(form->titleBarButtonOffsetTop, 8);
    EXPECT_EQ(form->titleBarButtonOffsetRight, 4);
    EXPECT_EQ(form->captionFontFamily, "Arial");
    EXPECT_EQ(form->captionFontHeight, 11);
    EXPECT_TRUE(form->captionShow);
    EXPECT_TRUE(form->logoShow);
    EXPECT_FALSE(form->logoCenter);
    EXPECT_EQ(form->iconOffsetY, 4);
    EXPECT_EQ(form->menuBarHeight, 16);
}

TEST_F(SkinBuild, AnImageThatIsNoJpegLeavesAnEmptySkinButKeepsFrameValues)
{
    // The three images are plain text, an empty string, and the first 40 bytes of a real JPEG.
    // None of them decodes.
    for (const std::string& image : {std::string("not a jpeg at all"), std::string(), jpeg.substr(0, 40)}) {
        const auto form = buildForm(kFormDescription, image);
        // The frame values come from the description alone, so they survive a failed image. Every
        // map is empty, every named part is null, and the close button width reads 0.
        EXPECT_TRUE(form->intValues.empty());
        EXPECT_TRUE(form->snippets.empty());
        EXPECT_TRUE(form->buttonPhases.empty());
        EXPECT_TRUE(form->borderPhases.empty());
        EXPECT_EQ(form->getButtonPhases("Close"), nullptr);
        EXPECT_EQ(form->close, nullptr);
        EXPECT_EQ(form->arrowUp, nullptr);
        EXPECT_EQ(form->getCloseButtonWidth(), 0);
        EXPECT_EQ(form->borderLeft, 5);
        EXPECT_EQ(form->titleBarHeight, 26);
    }
}

// Skins cut their parts while the image is decoded, partly straight into parts that span whole
// rows; every part must still hold exactly what the loader decodes for its rectangle.
TEST_F(SkinBuild, EveryPartHoldsTheLoadersPixelsOfItsRectangle)
{
    constexpr int w = 40, h = 70; // more rows than one decode band, and not a multiple of it
    // Each channel mixes x and y differently, so neighbouring pixels differ and any misplaced row
    // or column shows up.
    std::vector<std::uint32_t> pattern(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pattern[std::size_t(y) * w + x] = std::uint32_t((x * 37 + y * 11) % 256) << 16 |
                                              std::uint32_t((x * 5 + y * 29) % 256) << 8 | std::uint32_t((x ^ y) * 7 % 256);
    std::string grey;
    {
        std::vector<unsigned char> g(std::size_t(w) * h);
        for (std::size_t i = 0; i < g.size(); ++i)
            g[i] = static_cast<unsigned char>(i * 13 % 251);
        // A grey JPEG compressed with TurboJPEG at quality 90 and row pitch w. The buffer that
        // tjCompress2 allocates is released with tjFree.
        tjhandle handle = tjInitCompress();
        unsigned char* out = nullptr;
        unsigned long size = 0;
        ASSERT_EQ(tjCompress2(handle, g.data(), w, w, h, TJPF_GRAY, &out, &size, TJSAMP_GRAY, 90, 0), 0);
        grey.assign(reinterpret_cast<const char*>(out), size);
        tjFree(out);
        tjDestroy(handle);
    }

    // Where each named part comes from; phase -1 is a snippet, 0-4 a button phase, 5-6 a border
    // phase (active, inactive).
    struct Part {
        const char* name;
        int phase;
        GRect rect;
    };
    struct Layout {
        const char* description;
        std::vector<Part> parts;
    };
    // In layout 1, B names three positions, so phases 4 and 5 fall back to (0,0), and C's inactive
    // phase does too. Corner and B phase 2 (33,61) reach the right edge 40 and the bottom 70
    // exactly.
    const Layout layouts[] = {
        {"<Snippets><A>(3,5,20,40)</A><Corner>(39,69,40,70)</Corner></Snippets>"
         "<ButtonPhases><B>(7,9):(0,0)(33,61)(10,17)</B></ButtonPhases>"
         "<BorderPhases><C>(5,30):(35,40)</C></BorderPhases>",
         {{"A", -1, GRect(3, 5, 20, 40)},
          {"Corner", -1, GRect(39, 69, 40, 70)},
          {"B", 0, GRect(0, 0, 7, 9)},
          {"B", 1, GRect(33, 61, 40, 70)},
          {"B", 2, GRect(10, 17, 17, 26)},
          {"B", 3, GRect(0, 0, 7, 9)},
          {"B", 4, GRect(0, 0, 7, 9)},
          {"C", 5, GRect(35, 40, 40, 70)},
          {"C", 6, GRect(0, 0, 5, 30)}}},
        // Whole-row parts that overlap each other and parts that cross them.
        {"<Snippets><Rows>(0,10,40,30)</Rows><Cross>(5,2,15,50)</Cross><Rows2>(0,25,40,35)</Rows2>"
         "<Rows2>(0,20,40,45)</Rows2></Snippets>"
         "<BorderPhases><D>(40,3):(0,28)(0,67)</D></BorderPhases>",
         {{"Rows", -1, GRect(0, 10, 40, 30)},
          {"Cross", -1, GRect(5, 2, 15, 50)},
          {"Rows2", -1, GRect(0, 20, 40, 45)},
          {"D", 5, GRect(0, 28, 40, 31)},
          {"D", 6, GRect(0, 67, 40, 70)}}},
        {"<Snippets><All>(0,0,40,70)</All><Dot>(20,33,21,34)</Dot></Snippets>",
         {{"All", -1, GRect(0, 0, 40, 70)}, {"Dot", -1, GRect(20, 33, 21, 34)}}},
    };

    // The reference pixels come from loading the same bytes through the loader directly, so parts
    // are compared exactly rather than with NEAR.
    for (const std::string& image : {skintest::encodeJpeg(pattern, w, h), grey}) {
        ASSERT_FALSE(image.empty());
        PM::Picture* loaded = nullptr;
        GMemStream in(const_cast<char*>(image.data()), static_cast<int32_t>(image.size()), 0);
        ASSERT_EQ(loader.loader.loadFromStream(in, GFormat::JPG, loaded), kLoadDone);
        const std::unique_ptr<PM::Picture> picture(loaded);
        const PixMapARGB32* map = picture->layer(0)->pixMap(false);
        ASSERT_EQ(map->width(), w);

        for (const Layout& layout : layouts) {
            GSkinDescriptor descriptor(layout.description);
            GMemStream stream(const_cast<char*>(image.data()), static_cast<int32_t>(image.size()), 0);
            const GSkin skin(descriptor, stream);
            for (const Part& part : layout.parts) {
                SCOPED_TRACE(testing::Message() << layout.description << " " << part.name << " " << part.phase);
                // Maps the phase code onto the accessors: below 0 a snippet, 0 to 4 a button
                // phase, 5 active and 6 inactive.
                const GBitmap* b = part.phase < 0   ? skin.getSnippet(part.name)
                                   : part.phase < 5 ? skin.getButtonPhases(part.name)->phase[part.phase]
                                   : part.phase == 5 ? skin.getBorderPhases(part.name)->active
                                                     : skin.getBorderPhases(part.name)->inactive;
                ASSERT_NE(b, nullptr);
                const GRect& r = part.rect;
                ASSERT_EQ(b->getSize(), GSize(r.right - r.left, r.bottom - r.top));
                int wrong = 0;
                // Mismatches are counted rather than stopping at the first, so one EXPECT reports
                // the total for the part.
                for (int y = r.top; y < r.bottom; ++y)
                    for (int x = r.left; x < r.right; ++x)
                        wrong += at(b, x - r.left, y - r.top) != map->row(y)[x];
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}

// Skins of one service cut their parts from one store: a skin built later, or one whose image
// failed, must not take memory that an earlier skin's parts stand on.
TEST_F(SkinBuild, SkinsSharingAStoreKeepTheirOwnPixels)
{
    const char* description = "<Snippets><All>(0,0,96,64)</All><Dot>(33,9,35,11)</Dot></Snippets>"
                              "<ButtonPhases><B>(8,8):(8,8)(16,16)</B></ButtonPhases>";
    // All three skins cut their parts from this one store, which is held by the lambda's capture
    // as well.
    auto store = std::make_shared<SkinPartStore>(1 << 20);
    auto build = [&](const std::string& image) {
        GSkinDescriptor descriptor(description);
        GMemStream stream(const_cast<char*>(image.data()), static_cast<int32_t>(image.size()), 0);
        return std::make_unique<GSkin>(descriptor, stream, store);
    };
    auto first = build(jpeg);
    const GBitmap* all = first->getSnippet("All");
    ASSERT_NE(all, nullptr);
    // A copy of the first skin's 96 * 64 pixels, compared after the later builds.
    const std::vector<std::uint32_t> kept(all->getBits(), all->getBits() + 96 * 64);
    // A failed image leaves the skin with no snippets, and must not disturb the parts the first
    // skin already cut from the store.
    auto broken = build("not a jpeg");
    EXPECT_TRUE(broken->snippets.empty());

    // The other image in the same place: every pixel differs in its blue byte.
    std::vector<std::uint32_t> other = skintest::blockImage(kWidth, kHeight);
    for (std::uint32_t& p : other)
        p = (p & 0xFFFFFF00u) | 40u;
    auto second = build(skintest::encodeJpeg(other, kWidth, kHeight));
    ASSERT_NE(second->getSnippet("All"), nullptr);
    EXPECT_NEAR(int(origin(second->getSnippet("All")) & 0xFF), 40, 4);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), all->getBits())) << "the second skin wrote over the first";
    // B phase 2 at (16,16) reads red about 32 in the second skin. Phase 1 at (8,8) reads red about
    // 16 in the first skin, which must still be intact.
    EXPECT_NEAR(skintest::red(origin(second->getButtonPhases("B")->phase[1])), 32, 4);
    EXPECT_NEAR(skintest::red(origin(first->getButtonPhases("B")->phase[0])), 16, 4);

    // The store may go first: each skin keeps it while it lives.
    store.reset();
    // With both the fixture's handle and the first skin gone, the second skin's parts must still
    // read back.
    first.reset();
    EXPECT_NEAR(skintest::green(origin(second->getSnippet("Dot"))), 16, 4);
}

TEST(SkinPartStore, TakesAreAlignedApartAndOnlyTheLastGoesBack)
{
    // The store is created with a size of 4096, which the take of 4096 below checks against.
    SkinPartStore store(4096);
    std::uint32_t* a = store.take(5);
    std::uint32_t* b = store.take(3);
    // Both takes are 16-byte aligned, and b starts no earlier than the end of a's five words.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 16, 0u);
    EXPECT_GE(b, a + 5);
    store.giveBack(a, 5); // not the last: a stays taken
    std::uint32_t* c = store.take(3);
    EXPECT_GE(c, b + 3);
    // c is the most recent take, so giving it back lets the next take of the same size reuse c.
    store.giveBack(c, 3);
    EXPECT_EQ(store.take(3), c);
    // A take larger than the rest of a block gets a block of its own size.
    std::uint32_t* big = store.take(4096);
    big[0] = 1;
    big[4095] = 2;
    // The big block must not overlap the range from a to c + 3 used by the earlier takes.
    EXPECT_TRUE(big + 4096 <= a || big >= c + 3);
    // A negative count throws GExNoMemory.
    EXPECT_THROW(store.take(-1), GExNoMemory);
}

TEST(SkinWithoutLoader, IsAProgrammingError)
{
    const GSkinDescriptor descriptor("<Snippets/>");
    // An empty stream over null with length 0. This test has no loader fixture, so construction
    // throws std::logic_error.
    GMemStream stream(nullptr, 0, 0);
    EXPECT_THROW(GSkin(descriptor, stream), std::logic_error);
}

TEST(SkinDescriptor, MalformedTextThrowsAfterADebugMessage)
{
    pmtest::RecordedBoxes boxes;
    // The unclosed A element makes the description throw ExPathAccessXmlDoc. RecordedBoxes
    // captures exactly one box, captioned "Debug message", shown before the throw.
    EXPECT_THROW(GSkinDescriptor("<Snippets><A>(0,0,1,1)</Snippets>"), ExPathAccessXmlDoc);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Debug message");
}

} // namespace
