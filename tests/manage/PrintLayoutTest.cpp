// The print layout model: its stored settings, lengths on a 600-dpi page, page areas, text
// blocks, captions and the placing of file and open pictures.
#include "manage/print/PrintLayout.h"

#include "tests/support/BuildPaths.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GStringTable.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "tests/manage/PrintLayoutSupport.h"
#include "tests/support/TestInChild.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using printtest::page600;

// Every character 10 units wide, lines 20 high.
class FixedMeasure : public TextMeasure {
public:
    // Counts how many leading characters fit within maxExtent at 10 units each and, when ends is
    // given, records each counted character's right edge. For example, a maxExtent of 39 gives 3
    // characters with ends {10, 20, 30}.
    int fit(const std::u16string& line, int maxExtent, std::vector<int>* ends) const override
    {
        // Cleared first, so ends holds only this call's edges even when the caller reuses the
        // vector.
        if (ends)
            ends->clear();
        int n = 0;
        // A character counts only if its whole width fits. With maxExtent 5, not even the first
        // one fits and n stays 0, which the "abc" case below depends on.
        while (n < int(line.size()) && (n + 1) * 10 <= maxExtent) {
            if (ends)
                ends->push_back((n + 1) * 10);
            ++n;
        }
        return n;
    }
    int lineHeight() const override { return 20; }
};

class PrintLayoutTest : public ::testing::Test {
protected:
    // The layout's captions and texts come from the string table, which is loaded once for the
    // whole suite rather than before each test.
    static void SetUpTestSuite() { ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str())); }

    // Every call writes to the same user.ini in the scratch folder, so a later call replaces the
    // content of an earlier one.
    GIniFile ini(const std::string& content) { return GIniFile(GFileName(dir.write("user.ini", content).c_str())); }

    // Saves a blank picture of w x h pixels with the given resolution and returns its path. The
    // resolution is stored as the file format keeps it, so only whole dpi values come back.
    std::string saved(const char* name, int w, int h, double dpiX, double dpiY)
    {
        PM::Picture picture{GSize(w, h)};
        picture.setResolution(dpiX, dpiY);
        const std::string path = dir.file(name);
        // EXPECT rather than ASSERT, so the path is still returned and the test's own checks
        // report what follows.
        EXPECT_EQ(loader.save(path.c_str(), picture, 5, nullptr), kLoadDone);  // JPEG: whole dpi
        return path;
    }

    pmtest::ScratchDir dir;
    LoaderSrv loader;
};

TEST_F(PrintLayoutTest, SettingsWithoutASectionTakeTheirDefaults)
{
    PrintLayout layout;
    // Set before reading, so the check below shows that reading resets a field the file lacks,
    // rather than keeping its old value.
    layout.OrderLines = 7;
    // The value lies under [Other], not [Print], so it is ignored.
    layout.readSettings(ini("[Other]\nOrderLines=5\n"));
    EXPECT_EQ(layout.RasterWidth, 10.0);
    EXPECT_EQ(layout.RasterHeight, 10.0);
    EXPECT_EQ(layout.RasterUnit, 0);
    EXPECT_TRUE(layout.RasterShow);
    EXPECT_FALSE(layout.RasterAlign);
    for (double margin : {layout.BorderLeft, layout.BorderTop, layout.BorderRight, layout.BorderBottom})
        EXPECT_EQ(margin, 8.0);
    EXPECT_EQ(layout.OrderLines, 2);
    EXPECT_EQ(layout.OrderColumns, 2);
    EXPECT_EQ(layout.OrderHorz, 8.0);
    EXPECT_EQ(layout.OrderVert, 20.0);
    // Style holds references, so the loop checks the layout's own fields rather than copies of
    // them.
    struct Style { const LOGFONT& font; int align; std::uint32_t color; int height; };
    for (const Style& s : {Style{layout.SubLogFont, layout.SubAlign, layout.SubColor, -12},
                           Style{layout.HeaderLogFont, layout.HeaderAlign, layout.HeaderColor, -18},
                           Style{layout.FooterLogFont, layout.FooterAlign, layout.FooterColor, -18}}) {
        EXPECT_STREQ(s.font.lfFaceName, "Arial");
        EXPECT_EQ(s.font.lfHeight, s.height);
        EXPECT_EQ(s.font.lfWeight, 400);
        // The caption style, recognised by its height of -12, aligns with 0; header and footer
        // align with 1.
        EXPECT_EQ(s.align, s.height == -12 ? 0 : 1);
        EXPECT_EQ(s.color, 0u);
    }
    EXPECT_EQ(layout.SubLogFont.lfCharSet, 1);
    EXPECT_EQ(layout.HeaderLogFont.lfCharSet, 0);
}

TEST_F(PrintLayoutTest, StoredValuesAreBroughtIntoTheirRanges)
{
    // Exactly one of real and whole is set per case. The table shows that limits depend on the
    // unit: BorderTop stops at 1000 in unit 0 but at 40 in unit 1, and RasterWidth stops at 1 or
    // 0.04. Text that does not parse goes to the lower limit, inf to the upper.
    struct Case { const char* text; double PrintLayout::*real; int PrintLayout::*whole; double expected; };
    const Case cases[] = {
        {"OrderLines=0", nullptr, &PrintLayout::OrderLines, 1},
        {"OrderLines=12", nullptr, &PrintLayout::OrderLines, 8},
        {"OrderColumns=-4", nullptr, &PrintLayout::OrderColumns, 1},
        {"RasterUnit=5", nullptr, &PrintLayout::RasterUnit, 0},
        {"BorderLeft=-3", &PrintLayout::BorderLeft, nullptr, 0},
        {"BorderLeft=nan", &PrintLayout::BorderLeft, nullptr, 0},
        {"BorderTop=5000", &PrintLayout::BorderTop, nullptr, 1000},
        {"BorderUnit=1\nBorderTop=50", &PrintLayout::BorderTop, nullptr, 40},
        {"RasterUnit=1\nRasterWidth=0.5", &PrintLayout::RasterWidth, nullptr, 0.5},
        {"RasterUnit=1\nRasterWidth=0.01", &PrintLayout::RasterWidth, nullptr, 0.04},
        {"RasterWidth=0.5", &PrintLayout::RasterWidth, nullptr, 1},
        {"RasterHeight=abc", &PrintLayout::RasterHeight, nullptr, 1},
        {"RasterHeight=inf", &PrintLayout::RasterHeight, nullptr, 100},
        {"OrderHorz=-1", &PrintLayout::OrderHorz, nullptr, 0},
        {"OrderUnit=1\nOrderVert=20", &PrintLayout::OrderVert, nullptr, 4},
        {"SubAlign=-1", nullptr, &PrintLayout::SubAlign, 0},
        {"FooterAlign=9", nullptr, &PrintLayout::FooterAlign, 2},
    };
    for (const Case& c : cases) {
        PrintLayout layout;
        // A fresh layout and file for each case, so no value read in one case leaks into the next.
        layout.readSettings(ini(std::string("[Print]\n") + c.text + "\n"));
        if (c.real)
            EXPECT_EQ(layout.*c.real, c.expected) << c.text;
        else
            EXPECT_EQ(layout.*c.whole, c.expected) << c.text;
    }
}

TEST_F(PrintLayoutTest, FontAttributesPackAndUnpack)
{
    LOGFONT font;
    // -785408 is -12 * 65536 + (4 << 8): height -12 in the upper half, weight 400 counted in
    // hundreds, and no flag bits.
    PrintLayout::unpackFontAttr(-785408, font);
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.lfItalic | font.lfUnderline | font.lfStrikeOut, 0);

    LOGFONT bold;
    bold.lfHeight = -14;
    bold.lfWeight = 700;
    bold.lfItalic = 1;
    // The same layout packed: height times 65536, weight / 100 shifted by 8, and italic as the
    // flag of value 2.
    EXPECT_EQ(PrintLayout::packFontAttr(bold), (-14 * 65536) + (7 << 8) + 2);

    // Weights lose their tens; every flag survives the way through the file.
    PrintLayout layout;
    layout.SubLogFont.lfHeight = -30;
    // 550 is stored as 5 hundreds and comes back as 500.
    layout.SubLogFont.lfWeight = 550;
    layout.SubLogFont.lfUnderline = 1;
    layout.SubLogFont.lfStrikeOut = 1;
    // A 31-character name, the longest the next test lets through, must come back whole.
    std::strcpy(layout.HeaderLogFont.lfFaceName, "0123456789012345678901234567890");
    layout.RasterUnit = 1;
    layout.RasterWidth = 0.5;
    layout.DefaultText = "<name>, <size>";
    // Header text is not written to the file, so it reads back empty.
    layout.HeaderText = "not kept";
    GIniFile file = ini("");
    layout.writeSettings(file);
    PrintLayout back;
    back.readSettings(file);
    EXPECT_EQ(back.SubLogFont.lfHeight, -30);
    EXPECT_EQ(back.SubLogFont.lfWeight, 500);
    EXPECT_FALSE(back.SubLogFont.lfItalic);
    EXPECT_TRUE(back.SubLogFont.lfUnderline);
    EXPECT_TRUE(back.SubLogFont.lfStrikeOut);
    EXPECT_STREQ(back.HeaderLogFont.lfFaceName, layout.HeaderLogFont.lfFaceName);
    EXPECT_EQ(back.RasterUnit, 1);
    EXPECT_EQ(back.RasterWidth, 0.5);
    EXPECT_EQ(back.DefaultText, "<name>, <size>");
    EXPECT_EQ(back.HeaderText, "");
    // The raw stored string shows that reals are written with six decimals.
    EXPECT_EQ(file.readString("Print", "RasterWidth", ""), GString("0.500000"));
}

TEST_F(PrintLayoutTest, FaceNamesAreCutTo31Bytes)
{
    PrintLayout layout;
    // The header name is 30 bytes of 'a' followed by a two-byte UTF-8 character. Only one byte of
    // room is left before the 31-byte limit, so that character and everything after it are
    // dropped.
    layout.readSettings(ini("[Print]\nSubFont=" + std::string(40, 'F') + "\nHeaderFont=" + std::string(30, 'a') +
                            "\xC3\xA9xyz\n"));
    EXPECT_EQ(std::string(layout.SubLogFont.lfFaceName), std::string(31, 'F'));
    // A character that does not fit whole is left out.
    EXPECT_EQ(std::string(layout.HeaderLogFont.lfFaceName), std::string(30, 'a'));
}

TEST_F(PrintLayoutTest, LengthsFollowThePrinter)
{
    TPageImage page = page600(4000, 6000);
    PrintLayout layout;
    // Without a printer there is no resolution, so every conversion gives 0.
    EXPECT_EQ(layout.MmToPixels(25.4, PrintLayout::Horizontal), 0) << "no printer";
    EXPECT_EQ(layout.PixelsToMm(600, PrintLayout::Vertical), 0);
    layout.setPrinter(&page);
    EXPECT_EQ(layout.PageWidth, 4000);
    EXPECT_EQ(layout.PageHeight, 6000);
    // 25.4 mm is one inch, which is 600 pixels at the page's 600 dpi.
    EXPECT_NEAR(layout.MmToPixels(25.4, PrintLayout::Horizontal), 600, 1e-9);
    EXPECT_EQ(layout.InchToPixels(2, PrintLayout::Vertical), 1200);
    EXPECT_NEAR(layout.PixelsToMm(600, PrintLayout::Vertical), 25.4, 1e-9);
    EXPECT_EQ(layout.PixelsToInch(300, PrintLayout::Horizontal), 0.5);
    // 8 mm margins: 188.97 pixels, truncated.
    EXPECT_EQ(layout.MarginRect(), TRect(188, 188, 4000 - 188, 6000 - 188));
}

// A typed position lands on the page pixel it names: a length that is a whole number of pixels
// stays that number (25.4 mm at 600 dpi is 600, not 599), any other is truncated toward zero.
TEST_F(PrintLayoutTest, TypedPositionsLandOnThePixelTheyName)
{
    // Each case gives the pixel expected at 300 and at 600 dpi. For example, 0.005 in is 1.5
    // pixels at 300 dpi, giving 1, and 3 pixels at 600 dpi, giving 3. Negative values truncate
    // toward zero, so -30 mm gives -354, not -355.
    const int mm = PrintLayout::Millimetres, in = PrintLayout::Inches;
    const struct {
        double value;
        int unit;
        int at300, at600;
    } cases[] = {
        {25.4, mm, 300, 600},      {12.7, mm, 150, 300},    {19.05, mm, 225, 450}, {203.2, mm, 2400, 4800},
        {30, mm, 354, 708},        // 354.33, 708.66
        {8.47, mm, 100, 200},      // 100.04, 200.08
        {-25.4, mm, -300, -600},   {-30, mm, -354, -708},   {0.57, in, 171, 342},  {2.01, in, 603, 1206},
        {1.13, in, 339, 678},      {0.005, in, 1, 3},
    };
    for (const int dpi : {300, 600}) {
        TPageImage page(6000, 8000, dpi);
        PrintLayout layout;
        layout.setPrinter(&page);
        PrintImgDef r;
        for (const auto& c : cases) {
            const int expected = dpi == 300 ? c.at300 : c.at600;
            // Reset before each case, so only the position moves and the 100 x 50 size can be
            // checked as kept.
            r.rect = TRect(1000, 2000, 1100, 2050);
            layout.SetXField(r, c.value, c.unit);
            layout.SetYField(r, c.value, c.unit);
            // Collected into vectors, so a failure shows both coordinates together.
            const std::vector<int> corner{r.rect.Left, r.rect.Top}, size{r.rect.Width(), r.rect.Height()};
            EXPECT_EQ(corner, (std::vector<int>{expected, expected}))
                << c.value << (c.unit == mm ? " mm at " : " in at ") << dpi << " dpi";
            EXPECT_EQ(size, (std::vector<int>{100, 50})) << "the size stays";
        }
    }
}

// What the fields show of a position, typed back, is the same pixel; a margin of that length
// starts there too. In both units, both axes, at two resolutions.
TEST_F(PrintLayoutTest, ShownPositionsComeBackToTheirPixel)
{
    for (const int dpi : {300, 600}) {
        TPageImage page(9000, 9000, dpi);
        PrintLayout layout;
        layout.setPrinter(&page);
        for (const int unit : {PrintLayout::Millimetres, PrintLayout::Inches}) {
            layout.BorderUnit = unit;
            std::vector<int> misses;
            // The range covers negative positions and more than a page's width of positive ones.
            for (int p = -100; p <= 3000; ++p) {
                PrintImgDef r;
                r.rect = TRect(p, p, p + 10, p + 10);
                const PrintLayout::Fields shown = layout.FieldsOf(r, unit);
                // Moved back to the origin, so only the typed fields can bring the rectangle to p.
                r.rect = TRect(0, 0, 10, 10);
                layout.SetXField(r, shown.x, unit);
                layout.SetYField(r, shown.y, unit);
                bool same = r.rect == TRect(p, p, p + 10, p + 10);
                // Margins cannot be negative, so MarginRect is checked only for p of 0 or more.
                if (p >= 0) {
                    layout.BorderLeft = shown.x;
                    layout.BorderTop = shown.y;
                    const TRect margins = layout.MarginRect();
                    same = same && margins.Left == p && margins.Top == p;
                }
                if (!same)
                    misses.push_back(p);
            }
            // gtest evaluates this message only on failure, so misses.front() is reached only when
            // misses holds an entry.
            EXPECT_TRUE(misses.empty()) << misses.size() << " pixels do not come back at " << dpi
                                        << " dpi in unit " << unit << ", the first " << misses.front();
        }
    }
}

TEST_F(PrintLayoutTest, MarginsAreKeptWithinAThirdOfThePage)
{
    TPageImage page = page600(3000, 6000);
    PrintLayout layout;
    layout.BorderLeft = 500;
    // ClampMargins returns false when nothing changed; without a printer it leaves every margin as
    // it was.
    EXPECT_FALSE(layout.ClampMargins()) << "nothing happens without a printer";
    EXPECT_EQ(layout.BorderLeft, 500);
    // The page is 3000 x 6000, so a third is 1000 pixels across and 2000 pixels down. Each margin
    // is measured against a third of its own axis.
    layout.setPrinter(&page);
    layout.BorderUnit = 1;
    layout.BorderLeft = 2;      // 1200 pixels > 1000
    layout.BorderTop = 3;       // 1800 pixels < 2000
    layout.BorderBottom = 4;    // 2400 pixels > 2000
    layout.BorderRight = 1;
    EXPECT_TRUE(layout.ClampMargins());
    // Clamped to exactly a third, expressed in the margin's unit: 1000 pixels at 600 dpi is 1000 /
    // 600 inches.
    EXPECT_NEAR(layout.BorderLeft, 1000.0 / 600, 1e-12);
    EXPECT_EQ(layout.BorderTop, 3);
    EXPECT_NEAR(layout.BorderBottom, 2000.0 / 600, 1e-12);
    EXPECT_EQ(layout.BorderRight, 1);
}

TEST_F(PrintLayoutTest, HeaderAndFooterBandsBoundThePictureArea)
{
    TPageImage page = page600(3000, 3000);
    PrintLayout layout;
    layout.setPrinter(&page);
    const TRect m = layout.MarginRect();
    EXPECT_EQ(layout.HeaderBand(), 4) << "an empty header still takes 4 pixels";
    // The picture area is the margin rectangle less the header band at the top and the footer band
    // at the bottom.
    EXPECT_EQ(layout.PictureArea(), TRect(m.Left, m.Top + 4, m.Right, m.Bottom - 4));

    layout.HeaderText = "Holiday";
    const int oneLine = layout.HeaderBand();
    EXPECT_GT(oneLine, 4 + 100) << "18 points at 600 dpi are 150 pixels";
    layout.FooterText = "a\nb\nc";
    EXPECT_GT(layout.FooterBand(), oneLine);

    // A header longer than a third of the margin height is cut at that third.
    layout.HeaderText = std::string(60, '\n');
    // With 8 mm margins of 188 pixels, the margin height is 3000 - 376 = 2624, so the band is cut
    // to 874.
    EXPECT_EQ(layout.HeaderBand(), (m.Bottom - m.Top) / 3);
}

TEST_F(PrintLayoutTest, TextBlocksBreakLines)
{
    const FixedMeasure measure;
    struct Case { const char* text; int right; std::vector<const char*> lines; };
    // Limits 0..right: right + 1 units, ten a character.
    const Case cases[] = {
        {"abc def ghi", 79, {"abc def", "ghi"}},
        {"abcdefghij", 49, {"abcde", "fghij"}},
        {"ab   cd", 39, {"ab  ", "cd"}},  // ends before the blank that did not fit
        {"abc", 5, {"a", "b", "c"}},
        {"ab\n\ncd", 99, {"ab", "cd"}},
        {"ab\r\ncd\n", 99, {"ab", "cd"}},
        {"ab\n\rcd", 99, {"ab", "cd"}},
        {" x yyyy", 39, {" x", "yyyy"}},
    };
    for (const Case& c : cases) {
        double height = 0;
        // The lines list holds only lines with text. "ab\n\ncd" yields two entries here, yet its
        // measured height below counts the empty line between the two breaks.
        const auto lines = PrintLayout::LayoutTextBlock(Utf16Of(c.text), measure, 1, 1, 0, c.right, 0, true, &height);
        ASSERT_EQ(lines.size(), c.lines.size()) << c.text;
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].text, Utf16Of(c.lines[i])) << c.text;
    }
    // Two breaks in a row give an empty line; a final break none.
    auto heightOf = [&](const char* text) {
        // The height is 4 plus 20 for each line. "" gives 4, "ab" and "ab\n" give 24, and
        // "ab\n\ncd" gives 64 for three lines.
        return PrintLayout::MeasureTextBlock(Utf16Of(text), measure, 1, 1, 0, 99, 0, 10).Height();
    };
    EXPECT_EQ(heightOf(""), 4);
    EXPECT_EQ(heightOf("ab"), 24);
    EXPECT_EQ(heightOf("ab\n"), 24);
    EXPECT_EQ(heightOf("ab\n\ncd"), 64);
    EXPECT_EQ(heightOf("\n"), 24);

    // A character without room advances nothing; drawing at half scale halves the rest.
    const auto narrow = PrintLayout::LayoutTextBlock(u"abc", measure, 1, 1, 0, 5, 3, true);
    EXPECT_EQ(narrow[0].advances, std::vector<int>{0});
    // The second line lies 20 units, one line height, below the first.
    EXPECT_EQ(narrow[1].y, 23);
    const auto scaled = PrintLayout::LayoutTextBlock(u"abc", measure, 4, 4, 0, 99, 0.5, true);
    EXPECT_EQ(scaled[0].advances, (std::vector<int>{3, 3, 3}));
}

TEST_F(PrintLayoutTest, ReplaceTextDoesNotSearchItsReplacements)
{
    // After a match is replaced, the search goes on after it. "aaa" has one match of "aa", so "a"
    // + "a" gives "aa".
    EXPECT_EQ(PrintLayout::ReplaceText("aaa", "aa", "a"), "aa");
    EXPECT_EQ(PrintLayout::ReplaceText("<x><x>", "<x>", "<x><x>"), "<x><x><x><x>");
    // An empty pattern leaves the text unchanged.
    EXPECT_EQ(PrintLayout::ReplaceText("abc", "", "z"), "abc");
}

TEST_F(PrintLayoutTest, FilePicturesArePlacedAtTheirPrintedSize)
{
    TPageImage page = page600(8000, 8000);
    PrintLayout layout;
    layout.setPrinter(&page);
    layout.DefaultText = "<name>, <size>, <colordepth>\t<description><resolution>";
    const std::string a = saved("a.jpg", 640, 480, 300, 300);
    // The given text is put in at <description> and is not searched for tokens, so its "<name>"
    // stays as written. Every tab, in the default text or the given one, becomes eight spaces, and
    // <resolution> starts a new line.
    PrintImgDef* placed = layout.PlaceFilePicture(PrintLayout::readerOf(loader), a, "said <name>\t", TPoint(100, 200), false);
    ASSERT_NE(placed, nullptr);
    EXPECT_FALSE(placed->isOpenPicture);
    EXPECT_TRUE(placed->keepAspect);
    EXPECT_EQ(placed->caption, "a.jpg, 640x480, 16M        said <name>        \n300.00; 300.00 dpi");
    // 640 x 480 pixels at 300 dpi is 2.13 x 1.6 inches, which is 1280 x 960 page pixels at 600
    // dpi.
    EXPECT_EQ(placed->rect, TRect(100, 200, 100 + 1280, 200 + 960));
    ASSERT_NE(placed->pixels, nullptr);
    EXPECT_EQ(layout.Placed().size(), 1u);

    // Missing, unreadable and empty files are not placed.
    EXPECT_EQ(layout.PlaceFilePicture(PrintLayout::readerOf(loader), dir.file("none.jpg"), "", TPoint(), false), nullptr);
    EXPECT_EQ(layout.PlaceFilePicture(PrintLayout::readerOf(loader), dir.write("bad.jpg", "not a picture"), "", TPoint(), false), nullptr);
    EXPECT_EQ(layout.Placed().size(), 1u);

    // A null picture is ignored; removing the one placed picture empties the list.
    layout.RemovePicture(nullptr);
    layout.RemovePicture(placed);
    EXPECT_TRUE(layout.Placed().empty());
}

TEST_F(PrintLayoutTest, ResolutionsWithoutSenseAreTakenAt72Dpi)
{
    TPageImage page = page600(8000, 8000);
    PrintLayout layout;
    layout.setPrinter(&page);
    layout.DefaultText = "<resolution>";
    PrintImgDef* wide = layout.PlaceFilePicture(PrintLayout::readerOf(loader), saved("wide.jpg", 72, 72, 300, 10), "", TPoint(), false);
    ASSERT_NE(wide, nullptr);
    // A horizontal resolution of 300 with a vertical one of 10 is not taken as a ratio, so both
    // axes are sized at 72 dpi.
    EXPECT_EQ(wide->info.resolutionX, 72.0);
    EXPECT_EQ(wide->info.resolutionY, 72.0);
    EXPECT_EQ(wide->caption, "\n300.00; 10.00 dpi") << "the caption shows the file's own values";
    // 72 pixels at 72 dpi: one inch, 600 page pixels whole.
    EXPECT_EQ(wide->rect, TRect(0, 0, 600, 600));
}

// A sidecar that crops or turns gives the placement a new block of pixels; the block read from the
// file must go. The child runs without an application object, so that whatever leak detection
// finds there is the layout's own.
TEST_F(PrintLayoutTest, DISABLED_SidecarsCropAndTurnThePlacedPixels)
{
    TPageImage page = page600(8000, 8000);
    PrintLayout layout;
    layout.setPrinter(&page);
    // From a 40 x 30 picture: narrower, turned, both; the corrections alone keep the size.
    struct Case {
        const char* name;
        const char* sidecar;
        bool narrower, turned;
    } cases[] = {
        {"cropped", "[Detail]\nLeft=0.5\n", true, false},
        {"turned", "[Detail]\nRotation=90\n", false, true},
        {"both", "[Detail]\nLeft=0.5\nRotation=-90\n", true, true},
        {"corrected only", "[ColorPalette]\nbUseColorPalette=1\nColorPalette=BlackWhite\n", false, false},
    };
    for (const Case& c : cases) {
        const std::string path = saved((std::string(c.name) + ".jpg").c_str(), 40, 30, 72, 72);
        // The sidecar shares the picture's name, with the .jpx extension, and sits in the same
        // folder.
        dir.write(std::string(c.name) + ".jpx", c.sidecar);
        PrintImgDef* placed = layout.PlaceFilePicture(PrintLayout::readerOf(loader), path, "", TPoint(), true);
        ASSERT_NE(placed, nullptr) << c.name;
        // Turned cases swap width and height, so across and down are read back in the saved
        // picture's own orientation, where 30 rows always stay.
        const int across = c.turned ? placed->info.height : placed->info.width;
        const int down = c.turned ? placed->info.width : placed->info.height;
        EXPECT_EQ(across < 40, c.narrower) << c.name;
        EXPECT_GT(across, 0) << c.name;
        EXPECT_EQ(down, 30) << c.name;
        ASSERT_NE(placed->pixels, nullptr) << c.name;
    }
}

TEST(PrintLayoutLeaks, ASidecarLeavesNoPixelsBehind)
{
#if defined(__SANITIZE_ADDRESS__)
    // Runs the disabled test in a child process with leak detection on; the child leaves out the
    // application object.
    const pmtest::ChildRun run = pmtest::runTestInChild(
        "PrintLayoutTest.DISABLED_SidecarsCropAndTurnThePlacedPixels",
        {std::string(pmtest::kWithoutApplication) + "=1", "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1",
         "LSAN_OPTIONS=suppressions=" + pmtest::sourcePath("/tools/lsan.supp") + ":print_suppressions=0"});
    EXPECT_TRUE(run.passed()) << run.output;
    // Any leak report fails the test, even when the child's test itself passed.
    EXPECT_EQ(run.output.find("LeakSanitizer"), std::string::npos) << run.output;
#else
    GTEST_SKIP() << "leaks are found only in the AddressSanitizer build";
#endif
}

TEST_F(PrintLayoutTest, FirstGeometry)
{
    TPageImage page = page600(8000, 8000);
    PrintLayout layout;
    layout.setPrinter(&page);
    const TRect area = layout.PictureArea();
    struct Case { int w, h; double resX, resY; bool keep; int expectW, expectH; };
    const Case cases[] = {
        {700, 500, 72, 72, false, 5833, 4166},   // natural size at 600 dpi
        {700, 500, 0, 0, false, 5833, 4166},     // no resolution: 72 dpi
        {700, 500, 72, 0, false, 5833, 4166},    // no vertical resolution: the horizontal one
        {2000, 1000, 72, 72, true, area.Width(), area.Width() / 2},  // limited to the area
        {1, 1, 6000, 6000, false, 8, 8},         // never below 8 x 8
        {100, 100, 72, 36, true, 833, 1666},     // the physical ratio
        {4000, 1, 72, 72, true, area.Width(), 8},
    };
    for (const Case& c : cases) {
        PrintImgDef record;
        record.info.width = c.w;
        record.info.height = c.h;
        record.info.resolutionX = c.resX;
        record.info.resolutionY = c.resY;
        record.keepAspect = c.keep;
        // The corner may be negative; the rectangle starts exactly at the point given.
        layout.SetInitialGeometry(record, TPoint(-10, 20));
        EXPECT_EQ(record.rect, TRect(-10, 20, -10 + c.expectW, 20 + c.expectH)) << c.w << "x" << c.h << " " << c.resX;
    }
    // Without a printer every picture is 8 x 8.
    PrintLayout none;
    PrintImgDef record;
    record.info.width = 700;
    record.info.height = 500;
    record.info.resolutionX = record.info.resolutionY = 72;
    none.SetInitialGeometry(record, TPoint(5, 5));
    // With no printer, every picture gets the 8 x 8 minimum.
    EXPECT_EQ(record.rect, TRect(5, 5, 13, 13));
}

TEST_F(PrintLayoutTest, OpenPictures)
{
    TPageImage page = page600(8000, 8000);
    PrintLayout layout;
    layout.setPrinter(&page);
    layout.DefaultText = "<name>|<path>|<size>|<colordepth>|<description>|<resolution>";
    PM::Picture picture{GSize(720, 360)};
    picture.setFileName("/some/folder/b.jpg");
    picture.setResolution(0, 0);
    // A null picture places nothing.
    EXPECT_EQ(layout.PlaceOpenPicture(nullptr, TPoint()), nullptr);
    PrintImgDef* open = layout.PlaceOpenPicture(&picture, TPoint(1, 2));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isOpenPicture);
    // An open picture is placed without a block of pixels of its own.
    EXPECT_EQ(open->pixels, nullptr);
    // A zero resolution shows as "-; -", and no description gives an empty field.
    EXPECT_EQ(open->caption, "b.jpg|/some/folder/b.jpg|720x360|24||-; -");
    // 720 x 360 pixels at 72 dpi is 10 x 5 inches, which is 6000 x 3000 page pixels.
    EXPECT_EQ(open->rect, TRect(1, 2, 1 + 6000, 2 + 3000)) << "0 dpi is sized at 72 dpi";
    EXPECT_EQ(picture.resolutionX(), 0) << "a picture from the list keeps its resolution";

    // The single picture goes to the picture area's corner and gets 72 dpi when it had none.
    PrintImgDef* pending = layout.PlacePendingPicture(&picture);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->caption, open->caption) << "the caption shows the values before";
    EXPECT_EQ(picture.resolutionX(), 72);
    const TRect area = layout.PictureArea();
    EXPECT_EQ(pending->rect.Left, area.Left);
    EXPECT_EQ(pending->rect.Top, area.Top);
    EXPECT_EQ(layout.Placed().size(), 2u);
    // The pending picture is appended after the earlier placement.
    EXPECT_EQ(layout.Placed().back().get(), pending);
}

TEST(PrintLayoutNames, ColourDepths)
{
    const std::pair<int, const char*> cases[] = {{1, "2"},  {2, "4"},   {4, "16"},  {8, "256"}, {15, "32k"},
                                                 {16, "64k"}, {24, "16M"}, {32, "16M"}, {0, "?"},  {12, "?"}};
    for (const auto& [bits, name] : cases)
        EXPECT_EQ(PrintLayout::ColorDepthName(bits), name) << bits;
}

} // namespace

namespace {

TEST_F(PrintLayoutTest, FilesThatCannotDeliverTheirPixelsAreNotPlaced)
{
    TPageImage page = page600(8000, 8000);
    PrintLayout layout;
    layout.setPrinter(&page);
    const std::string path = dir.write("any.jpg", "x");
    struct Case { const char* what; int w, h; bool pixelsRead; int pixelsW; };
    // 30000 x 30000 pixels at 4 bytes each is 3.6 GB, and 65536 x 65536 is 2^32 pixels. The last
    // case is the only one whose reader delivers a well-formed 16 x 16 picture, so it alone is
    // placed, as the count of 1 at the end confirms.
    const Case cases[] = {
        {"a header asking for 3.6 GB", 30000, 30000, true, 30000},
        {"a header whose size overflows 32 bits", 65536, 65536, true, 65536},
        {"no height", 16, 0, true, 16},
        {"pixels that fail to read", 16, 16, false, 16},
        {"pixels of another size", 16, 16, true, 8},
        {"a sound file", 16, 16, true, 16},
    };
    for (const Case& c : cases) {
        int calls = 0;
        const auto reader = [&](const GString&, Thumbnail& info, bool withPixels, GSize size, std::uint32_t* pixels) {
            ++calls;
            info.width = c.w;
            info.height = c.h;
            info.resolutionX = info.resolutionY = 72;
            // A call without pixels reads only the header; the pixels come in a later call.
            if (!withPixels)
                return true;
            EXPECT_NE(pixels, nullptr);
            // The pixels must be asked for at the size the header gave.
            EXPECT_EQ(size, GSize(c.w, c.h));
            // previewWidth reports how much was actually read, so 8 against a header width of 16
            // must cause the file to be refused.
            info.previewWidth = c.pixelsW;
            info.previewHeight = c.h;
            return c.pixelsRead;
        };
        const bool sound = std::string(c.what) == "a sound file";
        EXPECT_EQ(layout.PlaceFilePicture(reader, path, "", TPoint(), false) != nullptr, sound) << c.what;
        // At least the header call must happen, even for headers that are refused.
        EXPECT_GE(calls, 1) << c.what;
    }
    EXPECT_EQ(layout.Placed().size(), 1u);
}

} // namespace

namespace {

// The columns of a drawn block that hold ink.
std::pair<int, int> inkColumns(const QImage& image)
{
    // first starts past the last column and last starts before the first, so an image without ink
    // gives first > last, which the check below catches.
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST(PrintLayoutDrawing, LinesAreAlignedAtTheirX)
{
    LOGFONT font;
    std::strcpy(font.lfFaceName, "Arial");
    font.lfHeight = -20;
    font.lfWeight = 400;
    struct Case { int align; const char* what; };
    for (const Case& c : {Case{0, "left"}, Case{1, "centred"}, Case{2, "right"}}) {
        TPageImage image(400, 100, 96, true);
        const std::unique_ptr<TextMeasure> measure = measureFont(font, image);
        {
            // The painter lives in its own scope, so it is destroyed and the drawing finished
            // before the image is read.
            TPagePainter painter(image);
            ASSERT_TRUE(painter.Active());
            painter.SetFont(TPageFont(font, image));
            painter.SetTextColor(0);
            PrintLayout::DrawTextBlock(painter, u"MMMM", *measure, 1, 1, 0, 399, 200, 10, c.align);
        }
        // For each alignment, the left edge, the middle or the right edge of the ink must lie
        // within 4 pixels of x = 200.
        const auto [first, last] = inkColumns(image.Image());
        ASSERT_LE(first, last) << c.what << ": nothing drawn";
        const int width = last - first;
        if (c.align == 0)
            EXPECT_NEAR(first, 200, 4) << c.what;
        else if (c.align == 1)
            EXPECT_NEAR(first + width / 2, 200, 4) << c.what;
        else
            EXPECT_NEAR(last, 200, 4) << c.what;
    }
}

} // namespace
