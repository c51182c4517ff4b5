// Processing sidecars: reading the ini form, the crop and rotation rules and the pixel corrections.
#include "imageio/service/Bitmap24.h"
#include "imageio/service/JPX.h"
#include "model/picture/Layer.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/picture/Picture.h"
#include "platform/win32/QtApplication.h"

#include "tests/support/TestSupport.h"

#include "libs/GCL/GStringTable.h"

#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A sidecar beside "holiday.jpg" in a scratch folder; answers the picture's path.
std::string sidecar(const pmtest::ScratchDir &dir, const std::string &ini)
{
    dir.write("holiday.jpx", ini);
    return dir.file("holiday.jpg");
}

struct Bgr {
    int b, g, r;
    bool operator==(const Bgr &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Bgr &c)
{
    return os << "(b " << c.b << ", g " << c.g << ", r " << c.r << ")";
}

// Runs the sidecar's corrections on one pixel.
Bgr correct(const JPX &jpx, Bgr in)
{
    uint8_t px[4] = {uint8_t(in.b), uint8_t(in.g), uint8_t(in.r), 255};
    Bitmap24 bitmap(1, 1, px);
    // The corrections run on a 1 x 1 working bitmap. The corrected bytes are copied back into px.
    jpx.applyCorrections(bitmap);
    bitmap.writeToPixels(px);
    return {px[0], px[1], px[2]};
}

} // namespace

TEST(JPXTest, MissingSidecarReadsFalseAndKeepsDefaults)
{
    pmtest::ScratchDir dir;
    JPX jpx(dir.file("holiday.jpg").c_str());
    // The sidecar name is the picture path with its extension replaced by .jpx.
    EXPECT_EQ(std::string(jpx.fileName().c_str()), dir.file("holiday.jpx"));
    // read returns false when there is no sidecar file, and every field keeps its default.
    EXPECT_FALSE(jpx.read());
    EXPECT_EQ(jpx.right, 1.0);
    EXPECT_EQ(jpx.font, "Comic Sans MS");
    EXPECT_EQ(jpx.fontSize, 160);
    // "28a0ff": red 255, green 160, blue 40.
    EXPECT_EQ(jpx.colour, 0x28a0ffu);
    EXPECT_EQ(jpx.targetColour, 0xffffffu);
}

TEST(JPXTest, ReadsEveryKindOfValue)
{
    pmtest::ScratchDir dir;
    // Top=-3 and Right=7 fall outside 0..1. RE_Rect1 is not four integers. RE_Rect2 uses
    // hexadecimal. RE_Rect3 is missing, so RE_Rect4 is never read. The three colours are not
    // hexadecimal.
    JPX jpx(sidecar(dir, "[BrightnessTrafos]\nGamma=1\nContrast=-300\nBrightness=16384\n"
                         "[Detail]\nLeft=0.25\nTop=-3\nRight=7\nBottom=0.5\nRotation=-90\n"
                         "[RedEyeProcessing]\nRE_Rect0=1,2,3,4\nRE_Rect1=nonsense\nRE_Rect2=0x10,5,20,9\nRE_Rect4=9,9,9,9\n"
                         "[Description]\nComment=Sunset\nColor=zz\nShadowColor=q\nUseShadow=1\nPosY=1\n"
                         "[ColorPalette]\nbUseColorPalette=1\nColorPalette=Sepia\n"
                         "[WhiteBalance]\nbDoWhiteBalance=1\nTargetClr=nope\n"
                         "[AutoLevel]\nalRMin=50\nalRMax=200\n").c_str());
    ASSERT_TRUE(jpx.read());
    EXPECT_EQ(jpx.gamma, 1);
    EXPECT_EQ(jpx.contrast, -300);
    EXPECT_EQ(jpx.brightness, 16384);
    EXPECT_DOUBLE_EQ(jpx.left, 0.25);
    EXPECT_EQ(jpx.top, 0.0) << "clamped to 0..1";
    EXPECT_EQ(jpx.right, 1.0) << "clamped to 0..1";
    // The rotation is kept as written. It is only brought into one turn by normalizedRotation.
    EXPECT_EQ(jpx.rotation, -90.0);
    // Read until the first missing key; a value without four integers is skipped.
    ASSERT_EQ(jpx.redEyeRects.size(), 2u);
    EXPECT_EQ(jpx.redEyeRects[0], GRect(1, 2, 3, 4));
    // "0x10" is read as 16.
    EXPECT_EQ(jpx.redEyeRects[1], GRect(16, 5, 20, 9));
    EXPECT_EQ(jpx.comment, "Sunset");
    EXPECT_EQ(jpx.colour, 0xffffffu) << "a colour that is not hexadecimal gives white";
    EXPECT_EQ(jpx.shadowColour, 0u) << "and black for the shadow";
    EXPECT_EQ(jpx.targetColour, 0xffffffu);
    EXPECT_TRUE(jpx.useShadow);
    EXPECT_EQ(jpx.posY, 1.0);
    EXPECT_EQ(jpx.palette, JPX::kPaletteSepia);
    EXPECT_TRUE(jpx.doWhiteBalance);
    EXPECT_EQ(jpx.redMin, 50);
    // Keys that are absent keep their defaults. The blue maximum stays 255 because only the red
    // range is given.
    EXPECT_EQ(jpx.blueMax, 255);
}

TEST(JPXTest, RedEyeListStopsAtTheFirstMissingNumber)
{
    pmtest::ScratchDir dir;
    JPX jpx(sidecar(dir, "[RedEyeProcessing]\nRE_Rect1=1,2,3,4\n").c_str());
    ASSERT_TRUE(jpx.read());
    // RE_Rect0 is missing, so the list stays empty even though RE_Rect1 is present.
    EXPECT_TRUE(jpx.redEyeRects.empty());
}

TEST(JPXTest, PaletteNamesAreExact)
{
    const struct {
        const char *name;
        int palette;
    } rows[] = {{"Sepia", JPX::kPaletteSepia}, {"BlackWhite", JPX::kPaletteBlackWhite},
                {"sepia", JPX::kPaletteNone}, {"Other", JPX::kPaletteNone}};
    for (const auto &row : rows) {
        pmtest::ScratchDir dir;
        JPX jpx(sidecar(dir, std::string("[ColorPalette]\nColorPalette=") + row.name + "\n").c_str());
        ASSERT_TRUE(jpx.read());
        EXPECT_EQ(jpx.palette, row.palette) << row.name;
    }
}

TEST(JPXTest, CropRectangleRules)
{
    JPX jpx("a.jpg");
    // 401 columns: (400 x 0.25, 400 x 0.75) keeps the columns 100 to 300.
    jpx.left = 0.25;
    jpx.right = 0.75;
    EXPECT_EQ(jpx.cropRect(401, 10), GRect(100, 0, 300, 9));
    // Swapped edges are normalised to the full width, which is not cropped.
    jpx.left = 1.0;
    jpx.right = 0.0;
    EXPECT_TRUE(jpx.cropRect(401, 10).isEmpty());
    // A rectangle without extent is ignored.
    jpx.left = 0.5;
    jpx.right = 0.5;
    EXPECT_TRUE(jpx.cropRect(401, 10).isEmpty());
}

TEST(JPXTest, RotationIsBroughtIntoOneTurn)
{
    const struct {
        double in, out;
        bool allow360;
    } rows[] = {{450, 90, false}, {-90, 270, false}, {360, 0, false}, {720.5, 0.5, false},
                {360, 360, true},  {720, 360, true}, {-360, 0, true},  {HUGE_VAL, 0, false}};
    for (const auto &row : rows)
        EXPECT_DOUBLE_EQ(JPX::normalizedRotation(row.in, row.allow360), row.out) << row.in;
}

TEST(JPXTest, CaptionShadowFromTheOffsets)
{
    const struct {
        int h, v, distance, direction;
    } rows[] = {{3, 0, 6, 90}, {1, 1, 2, 135}, {0, 2, 4, 180}, {0, -2, 4, 0}, {-1, -1, 2, 315}, {-2, 0, 4, 270}};
    for (const auto &row : rows) {
        EXPECT_EQ(JPX::captionShadowDistance(row.h, row.v), row.distance) << row.h << "," << row.v;
        EXPECT_EQ(JPX::captionShadowDirection(row.h, row.v), row.direction) << row.h << "," << row.v;
    }
}

TEST(JPXTest, CorrectionsFollowTheSidecar)
{
    const struct {
        const char *ini;
        Bgr in, out;
    } rows[] = {
        {"[ColorPalette]\nbUseColorPalette=1\nColorPalette=BlackWhite\n", {0, 0, 255}, {76, 76, 76}},
        {"[ColorPalette]\nbUseColorPalette=1\nColorPalette=BlackWhite\n", {255, 0, 0}, {28, 28, 28}},
        {"[ColorPalette]\nbUseColorPalette=0\nColorPalette=BlackWhite\n", {255, 0, 0}, {255, 0, 0}},
        {"[ColorPalette]\nbUseColorPalette=1\nColorPalette=Sepia\n", {0, 0, 0}, {0, 14, 34}},
        {"[BrightnessTrafos]\nGamma=0\nContrast=0\n", {10, 128, 250}, {10, 128, 250}},
        {"[BrightnessTrafos]\nBrightness=16384\n", {0, 255, 100}, {128, 255, 178}},
        {"[AutoLevel]\nUseAutoLevel=1\nalRMin=50\nalRMax=200\n", {125, 125, 125}, {125, 125, 127}},
        {"[AutoLevel]\nUseAutoLevel=1\nalRMin=50\nalRMax=200\n", {50, 200, 200}, {50, 200, 255}},
        // Auto contrast alone uses the blue range for all three bytes.
        {"[AutoLevel]\nUseAutoKontrast=1\nalBMin=50\nalBMax=200\n", {125, 50, 200}, {127, 0, 255}},
        {"[AutoLevel]\nUseAutoKontrast=1\nalBMin=0\nalBMax=255\n", {125, 50, 200}, {125, 50, 200}},
        {"[WhiteBalance]\nbDoWhiteBalance=1\nTargetClr=ffffff\n", {1, 128, 255}, {1, 128, 255}},
        {"[Blur_Sharp]\nbDoBlurSharp=1\nParameter=0\n", {1, 128, 255}, {1, 128, 255}},
    };
    for (const auto &row : rows) {
        // Each row gets a fresh folder, so the previous row's sidecar cannot leak into it.
        pmtest::ScratchDir dir;
        JPX jpx(sidecar(dir, row.ini).c_str());
        ASSERT_TRUE(jpx.read());
        EXPECT_EQ(correct(jpx, row.in), row.out) << row.ini;
    }
}

namespace {

// A w x h picture whose pixel (x, y) holds x in its red and y in its green byte.
std::unique_ptr<PM::Picture> coordinates(int w, int h)
{
    auto p = std::make_unique<PM::Picture>(GSize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p->background()->pixMap()->row(y)[x] = 0xFF000000u | uint32_t(x & 0xff) << 16 | uint32_t(y & 0xff) << 8;
    return p;
}

uint32_t at(const PM::Picture &p, int x, int y)
{
    // Only the red and green bytes are compared, which is the coordinate pair.
    return p.background()->pixMap()->row(y)[x] & 0x00FFFF00u;
}

uint32_t xy(int x, int y)
{
    return uint32_t(x) << 16 | uint32_t(y) << 8;
}

} // namespace

TEST(JPXPictureTest, CropKeepsTheInclusiveColumns)
{
    pmtest::ScratchDir dir;
    JPX jpx(sidecar(dir, "[Detail]\nLeft=0.25\nRight=0.75\n").c_str());
    ASSERT_TRUE(jpx.read());
    auto p = coordinates(401, 3);
    // The false argument leaves out the caption.
    ASSERT_TRUE(jpx.applyToPicture(*p, false));
    // Columns 100 to 300 inclusive give 201 columns. The rows are not cropped.
    EXPECT_EQ(p->size(), GSize(201, 3));
    EXPECT_EQ(at(*p, 0, 0), xy(100, 0));
    // The last column is source column 300, whose red byte holds 300 & 0xff.
    EXPECT_EQ(at(*p, 200, 2), xy(300 & 0xff, 2));
}

TEST(JPXPictureTest, RotationTurnsClockwise)
{
    const struct {
        const char *value;
        GSize size;
        GPoint sourceOfTopLeft; // which source pixel lands at (0, 0)
    } rows[] = {{"90", {3, 4}, {0, 2}}, {"450", {3, 4}, {0, 2}}, {"-90", {3, 4}, {3, 0}},
                {"180", {4, 3}, {3, 2}}, {"0", {4, 3}, {0, 0}}};
    for (const auto &row : rows) {
        pmtest::ScratchDir dir;
        JPX jpx(sidecar(dir, std::string("[Detail]\nRotation=") + row.value + "\n").c_str());
        ASSERT_TRUE(jpx.read());
        auto p = coordinates(4, 3);
        ASSERT_TRUE(jpx.applyToPicture(*p, false));
        EXPECT_EQ(p->size(), row.size) << row.value;
        EXPECT_EQ(at(*p, 0, 0), xy(row.sourceOfTopLeft.x, row.sourceOfTopLeft.y)) << row.value;
        EXPECT_EQ(p->background()->pixMap()->row(0)[0] >> 24, 255u) << "the background stays opaque";
    }
}

TEST(JPXPictureTest, BuffersAreCroppedTurnedAndCorrected)
{
    pmtest::ScratchDir dir;
    JPX jpx(sidecar(dir, "[Detail]\nLeft=0.5\nRotation=90\n[ColorPalette]\nbUseColorPalette=1\nColorPalette=BlackWhite\n")
                .c_str());
    ASSERT_TRUE(jpx.read());
    // 5 x 2, every pixel pure red.
    std::vector<uint8_t> original(5 * 2 * 4);
    for (std::size_t i = 0; i < original.size(); i += 4) {
        original[i + 2] = 255;
        original[i + 3] = 255;
    }
    // applyToPixels updates size in place and may swap the pixel pointer for a new block.
    GSize size(5, 2);
    uint8_t *pixels = original.data();
    ASSERT_TRUE(jpx.applyToPixels(size, pixels));
    ASSERT_NE(pixels, original.data()) << "cropping and turning give a new block";
    // The test takes over the returned block and frees it with delete[].
    std::unique_ptr<uint8_t[]> owned(pixels);
    // Columns 2..4 of both rows, turned a quarter: 2 x 3.
    EXPECT_EQ(size, GSize(2, 3));
    // Pure red through the black-and-white palette gives 77 x 255 >> 8 = 76 in each channel.
    EXPECT_EQ(pixels[0], 76);
    EXPECT_EQ(pixels[2], 76);
    EXPECT_EQ(pixels[3], 0) << "buffers get 0 in their fourth bytes";
}

TEST(JPXPictureTest, CaptionBecomesATextObjectAtItsPlace)
{
    ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()));
    // The string table and the Qt application are set up before any caption layer is built.
    ensureQtApplication();
    const struct {
        const char *posY;
        bool atBottom;
    } rows[] = {{"0.0", true}, {"1", false}};
    for (const auto &row : rows) {
        pmtest::ScratchDir dir;
        JPX jpx(sidecar(dir, std::string("[Description]\nComment=Hello\nFont=Liberation Sans\nFontsize=600\n"
                                         "PosX=0.5\nPosY=") +
                                 row.posY + "\n")
                    .c_str());
        ASSERT_TRUE(jpx.read());
        auto p = coordinates(400, 300);
        // true adds the caption as a new layer above the background.
        ASSERT_TRUE(jpx.applyToPicture(*p, true));
        ASSERT_EQ(p->layerCount(), 2) << row.posY;
        PM::Layer *caption = p->layer(1);
        EXPECT_EQ(caption->kind(), 100);
        EXPECT_EQ(caption->name(), "Hello");
        // The background stays the current layer after the caption is added.
        EXPECT_EQ(p->currentLayerIndex(), 0);
        const int w = caption->width();
        const int h = caption->height();
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        // PosX 0.5 of the 400-pixel width is 200. The caption's centre may be one pixel off
        // because w / 2 truncates.
        EXPECT_NEAR(caption->position().x + w / 2, 200, 1) << "centred";
        if (row.atBottom)
            EXPECT_EQ(caption->position().y, 300 - h) << "clamped to the bottom edge";
        else
            EXPECT_EQ(caption->position().y, 0) << "clamped to the top edge";
    }

    // Without a comment, or with the setting off, no layer is added.
    pmtest::ScratchDir dir;
    // An empty Comment adds no layer, even with captions turned on.
    JPX empty(sidecar(dir, "[Description]\nComment=\n").c_str());
    ASSERT_TRUE(empty.read());
    auto p = coordinates(40, 30);
    ASSERT_TRUE(empty.applyToPicture(*p, true));
    EXPECT_EQ(p->layerCount(), 1);
    // The same folder is reused, so this sidecar replaces the previous one. The same picture,
    // still with one layer, is passed in.
    JPX off(sidecar(dir, "[Description]\nComment=Hi\n").c_str());
    ASSERT_TRUE(off.read());
    ASSERT_TRUE(off.applyToPicture(*p, false));
    EXPECT_EQ(p->layerCount(), 1);
}
