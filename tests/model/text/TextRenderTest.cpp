// Text layout and rendering: lines and positions, shadow geometry, shadow, flat and bevelled text.
#include "model/text/TextRender.h"

#include "model/text/AttribTag.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/text/TextTag.h"

#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A run list of tags with the given characters and sizes; deleted with the list.
struct TagRun {
    // Head of the singly linked run; null while the run is empty, and the destructor hands
    // whatever is linked to TextTag::deleteList.
    TextTag* head = nullptr;
    ~TagRun() { TextTag::deleteList(head); }
    // Appends at the tail by walking from the head, so each add costs the length of the run. The
    // returned tag stays in the run, and the run frees it.
    TextTag* add(std::uint8_t c, int w, int h)
    {
        auto* t = new TextTag(c);
        t->width = w;
        t->height = h;
        if (!head) {
            head = t;
        } else {
            TextTag* last = head;
            while (last->next)
                last = last->next;
            TextTag::linkAfter(last, t);
        }
        return t;
    }
    // A text in one face and size, each tag measured with the platform's font as the text object
    // measures it; line ends measure as a blank.
    void text(const std::string& s, const char* face, int size)
    {
        // The 1×1 bitmap only supplies a canvas whose TextExtent measures each character.
        TBitmap b;
        b.SetSize(1, 1);
        TFont font;
        bool first = true;
        for (char ch : s) {
            // A newline becomes the kLineEnd tag, which layout treats as the end of a line.
            auto c = std::uint8_t(ch == '\n' ? TextTag::kLineEnd : ch);
            TextTag* t = add(c, 0, 0);
            // Only the first tag gets an attribute block with face and size. The font is set from
            // that block once and reused for every later character.
            if (first) {
                delete t->attributes;
                t->attributes = new AttribTag;
                t->attributes->strings[kTextAttribFace] = face;
                t->attributes->ints[kTextAttribSize] = size;
                TextRender::applyAttributesToFont(*t->attributes, font);
                first = false;
            }
            // The font is assigned to the canvas before each measurement, so every tag is measured
            // in the face and size taken from the first tag's attributes.
            b.Canvas()->Font->Assign(font);
            // A line end is measured as a blank, so it still has a real width and height and can
            // set the line's height.
            TSize e = b.Canvas()->TextExtent(c == TextTag::kLineEnd ? std::string(" ") : std::string(1, ch));
            t->width = e.cx;
            t->height = e.cy;
        }
    }
};

std::uint32_t px(const PixMapARGB32& m, int x, int y)
{
    // Reads the pixel at column x of row y as a packed 32-bit ARGB value, alpha in the top byte.
    // There is no bounds check.
    return m.row(y)[x];
}

TextEffectSettings plain(std::uint32_t colour)
{
    TextEffectSettings s;
    // Alignment 1 is left alignment: in LinesAndPositionsByAlignment it puts the second line at x
    // 0.
    s.alignment = 1;
    s.textColour = colour;
    return s;
}

} // namespace

TEST(TextLayout, LinesAndPositionsByAlignment)
{
    TagRun run;
    TextTag* a = run.add('a', 10, 20);
    TextTag* b = run.add('b', 12, 24);
    TextTag* end1 = run.add(TextTag::kLineEnd, 4, 20);
    TextTag* c = run.add('c', 8, 16);
    run.add(TextTag::kLineEnd, 4, 16);
    struct Case {
        int alignment;
        int cx;
    } cases[] = {{1, 0}, {2, 7}, {3, 14}};   // second line 12 wide in 26
    // Alignment 2 centres the line, (26 - 12) / 2 = 7. Alignment 3 aligns it right, 26 - 12 = 14.
    for (const Case& k : cases) {
        TextRender::LineVector lines;
        int maxWidth = 0, textHeight = 0;
        TextRender::layoutTags(run.head, k.alignment, lines, maxWidth, textHeight);
        // Each entry holds a line's width and height. The text height 40 is the sum 24 + 16 of the
        // line heights.
        EXPECT_EQ(lines, (TextRender::LineVector{{26, 24}, {12, 16}}));
        EXPECT_EQ(maxWidth, 26);
        EXPECT_EQ(textHeight, 40);
        EXPECT_EQ(a->line, 0);
        EXPECT_EQ(c->line, 1);
        EXPECT_EQ(a->x, 0);
        // 'a' is 20 high on a 24-high line, so it starts 24 - 20 = 4 down.
        EXPECT_EQ(a->y, 4) << "characters stand on the line's bottom";
        EXPECT_EQ(b->x, 10);
        EXPECT_EQ(b->y, 0);
        EXPECT_EQ(end1->x, 22);
        EXPECT_EQ(c->x, k.cx) << "alignment " << k.alignment;
        // The second line starts below the first line's 24. 'c' is as tall as its line, so it has
        // no extra offset.
        EXPECT_EQ(c->y, 24);
    }
}

TEST(TextLayout, ShadowGeometryByDirection)
{
    TextEffectSettings s;
    s.shadowOn = 1;
    s.shadowDistance = 10;
    s.shadowBlur = 8;   // margin 6
    struct Case {
        int direction, dx, dy, offX, offY;
    } cases[] = {
        {0, 0, -10, 0, 10},    // above the text: the text moves down
        {90, 10, 0, 0, 0},     // to the right
        {135, 7, 7, 0, 0},     // down right
        {270, -10, 0, 10, 0},  // to the left: the text moves right
    };
    for (const Case& c : cases) {
        s.shadowDirection = c.direction;
        // The text offset is the opposite of any negative shadow offset and does not include the
        // margin. The layer adds |dx| and |dy| plus a margin on each side, here 100 + 0 + 12 by 40
        // + 10 + 12 for direction 0.
        const auto g = TextRender::shadowGeometry(s, 100, 40);
        EXPECT_EQ(g.dx, c.dx) << c.direction;
        EXPECT_EQ(g.dy, c.dy) << c.direction;
        EXPECT_EQ(g.margin, 6);
        EXPECT_EQ(g.textOffsetX, c.offX) << c.direction;
        EXPECT_EQ(g.textOffsetY, c.offY) << c.direction;
        EXPECT_EQ(g.layerSize, GSize(100 + std::abs(c.dx) + 12, 40 + std::abs(c.dy) + 12));
    }
    // With the shadow off, the layer is just the text's own size, with no margin and no offset.
    s.shadowOn = 0;
    const auto g = TextRender::shadowGeometry(s, 100, 40);
    EXPECT_EQ(g.layerSize, GSize(100, 40));
    EXPECT_EQ(g.margin, 0);
    EXPECT_EQ(g.textOffsetY, 0);
}

TEST(TextLayout, StoredShadowSettingsOutOfRangeAreClamped)
{
    // Settings come from picture files: the edge blur keeps to the dialog's 0..100, the distance
    // to 0..4096, so the margin and the layer size stay sane.
    TextEffectSettings s;
    s.shadowOn = 1;
    s.shadowDirection = 0;
    struct Case {
        int distance, blur, margin, dy;
    } cases[] = {
        {10, 2147483647, 75, -10},   // blur 100: margin 75
        {10, -40, 0, -10},
        {-2147483647 - 1, 8, 6, 0},           // a negative distance counts as 0
        {2147483647, 8, 6, -4096},
    };
    for (const Case& c : cases) {
        s.shadowDistance = c.distance;
        s.shadowBlur = c.blur;
        const auto g = TextRender::shadowGeometry(s, 100, 40);
        EXPECT_EQ(g.margin, c.margin) << c.distance << " " << c.blur;
        EXPECT_EQ(g.dx, 0) << c.distance;
        EXPECT_EQ(g.dy, c.dy) << c.distance;
        // Every case points the shadow straight up, so dy is never positive, and -dy adds the
        // shadow's distance to the height.
        EXPECT_EQ(g.layerSize, GSize(100 + 2 * c.margin, 40 - c.dy + 2 * c.margin)) << c.distance;
    }
}

TEST(TextRender, ShadowTakesTheMaskAsScaledAlpha)
{
    PixChannel mask(GSize(3, 1));
    mask.row(0)[0] = 0;
    mask.row(0)[1] = 255;
    mask.row(0)[2] = 100;
    PixMapARGB32 map(GSize(4, 1));
    TextEffectSettings s;
    s.shadowColour = 0x123456;
    s.shadowTransparency = 99;   // factor 256 / 100 = 2
    // The mask is placed one column to the right, so mask column i lands on map column i + 1.
    TextRender::renderShadow(map, mask, 1, 0, s);
    // Column 0 lies left of the mask, yet it is expected to carry the shadow colour at alpha 0.
    EXPECT_EQ(px(map, 0, 0), 0x00123456u);
    EXPECT_EQ(px(map, 1, 0), 0x00123456u);
    EXPECT_EQ(px(map, 2, 0), 0x01123456u) << "255 x 2 >> 8";
    EXPECT_EQ(px(map, 3, 0), 0x00123456u) << "100 x 2 >> 8";
    s.shadowTransparency = 0;
    // Rendering again over the same map with transparency 0 gives alpha equal to the mask value,
    // 255 and 100.
    TextRender::renderShadow(map, mask, 1, 0, s);
    EXPECT_EQ(px(map, 2, 0) >> 24, 255u);
    EXPECT_EQ(px(map, 3, 0) >> 24, 100u);
}

TEST(TextRender, FlatTextMixesByMaskAndAlpha)
{
    PixChannel mask(GSize(3, 1));
    mask.row(0)[0] = 255;
    mask.row(0)[1] = 128;
    mask.row(0)[2] = 128;
    PixMapARGB32 map(GSize(4, 1));
    map.row(0)[0] = 0;            // transparent
    map.row(0)[1] = 0;
    map.row(0)[2] = 0xFF0A0A0A;   // opaque, each colour 10
    map.row(0)[3] = 0x7F010203;   // not under the mask
    TextRender::renderFlat(map, mask, 0, 0, 0xC86432);   // red 200, green 100, blue 50
    // Full mask over a transparent pixel gives the text colour fully opaque.
    EXPECT_EQ(px(map, 0, 0), 0xFFC86432u);
    // Half mask over a transparent pixel keeps the text colour and takes the mask value 128 as
    // alpha, rather than mixing with the empty colour.
    EXPECT_EQ(px(map, 1, 0), 0x80C86432u);
    // (128 x t + 127 x 10) / 255 for t = 200, 100, 50: 105, 55, 30; alpha 128 + 127.
    EXPECT_EQ(px(map, 2, 0), 0xFF69371Eu);
    // The map is one column wider than the mask, so this pixel is outside the mask and keeps its
    // value.
    EXPECT_EQ(px(map, 3, 0), 0x7F010203u);
}

TEST(TextRender, BevelLightsEdgesAndLeavesTheInsideEven)
{
    PixChannel mask(GSize(60, 60));
    mask.fill(0);
    // The text is a solid square inside a 60×60 map, and the rest of the map is empty, so edges
    // and interior can be checked separately.
    mask.fillRect(GRect(10, 10, 50, 50), 255);
    TextEffectSettings s;
    s.bevelOn = 1;
    s.bevelWidth = 4;
    s.depth = 1;
    s.lightDirection = 0;
    s.edgeForm = 0;
    auto render = [&] {
        // Each render starts from a fresh map cleared to 0, so a second call cannot see the first
        // call's pixels.
        auto map = std::make_unique<PixMapARGB32>(GSize(60, 60));
        map->fill(std::uint32_t(0));
        TextRender::renderBevel(*map, mask, 0, 0, 0xC86432, s);
        return map;
    };
    auto map = render();
    // Far inside, the gradient is 0: 255 - 178.5 x 0.525 / 0.7 = 121, 121 x 255 / 129 = 239,
    // so every component is 16 darker than the text colour.
    for (int y = 18; y < 42; ++y)
        for (int x = 18; x < 42; ++x)
            ASSERT_EQ(px(*map, x, y), 0xFFB85422u) << x << "," << y;
    // Light from above: the top edge is brighter than the bottom edge.
    auto brightness = [&](int x, int y) {
        // Brightness is the plain sum of the red, green and blue bytes; alpha is ignored.
        std::uint32_t p = px(*map, x, y);
        return int(p & 0xFF) + int((p >> 8) & 0xFF) + int((p >> 16) & 0xFF);
    };
    // Row 11 lies just inside the top edge and row 48 just inside the bottom edge, in the same
    // column.
    EXPECT_GT(brightness(30, 11), brightness(30, 48));
    // Only the text changes.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (mask.row(y)[x] == 0) {
                ASSERT_EQ(px(*map, x, y), 0u) << x << "," << y;
            }
    // The same settings give the same pixels again.
    auto again = render();
    // Compares 4 bytes per pixel over 60×60 pixels, which assumes data() holds the rows packed
    // with no padding.
    EXPECT_EQ(std::memcmp(map->data(), again->data(), 60 * 60 * 4), 0);
}

TEST(TextRender, WholeTextWithShadowsAndBevel)
{
    TagRun run;
    // "Hi" followed by a line end gives one line, measured with the same font code as render uses.
    run.text("Hi\n", "Arial", 20);
    TBitmap bitmap;
    TFont font;
    TextRender::LineVector lines;
    TextEffectSettings s = plain(0xFF0000);
    // render returns its pixels as a raw pointer, which the caller wraps in unique_ptr to free. It
    // also fills the line list and sets the font from the first tag's face and size.
    auto flat = TextRender::render(run.head, s, bitmap, font, lines);
    std::unique_ptr<PixMapARGB32> flatPixels(flat.pixels);
    ASSERT_EQ(lines.size(), 1u);
    const GSize textSize(lines[0].width, lines[0].height);
    EXPECT_EQ(flatPixels->size(), textSize);
    EXPECT_EQ(font.Name, "Arial");
    EXPECT_EQ(font.Size, 20);
    // The ink's first row and last column, to compare with the shadowed layers.
    int firstRow = -1, lastColumn = -1;
    for (int y = 0; y < textSize.height; ++y)
        for (int x = 0; x < textSize.width; ++x)
            if (px(*flatPixels, x, y) >> 24) {
                if (firstRow < 0)
                    firstRow = y;
                lastColumn = std::max(lastColumn, x);
            }
    ASSERT_GE(firstRow, 0) << "the text has ink";

    s.shadowOn = 1;
    s.shadowDistance = 10;
    s.shadowColour = 0x0000FF;
    s.shadowDirection = 0;
    // The plain settings leave the blur at its default, and the expected size shows that this
    // default adds no margin: only the 10-pixel distance is added to the height.
    auto up = TextRender::render(run.head, s, bitmap, font, lines);
    std::unique_ptr<PixMapARGB32> upPixels(up.pixels);
    EXPECT_EQ(upPixels->size(), GSize(textSize.width, textSize.height + 10));
    EXPECT_EQ(up.textOffsetY, 10);
    // Above the text's first ink row (now 10 lower) only shadow shows, beginning at the old row.
    bool shadowAtFirstRow = false;
    for (int x = 0; x < textSize.width; ++x) {
        for (int y = 0; y < firstRow; ++y)
            EXPECT_EQ(px(*upPixels, x, y) >> 24, 0u);
        // The shadow sits at the old position while the text moved 10 rows down. Ink on the old
        // first row can therefore only be shadow, and the blue shadow tells it apart from the red
        // text.
        std::uint32_t p = px(*upPixels, x, firstRow);
        if (p >> 24) {
            EXPECT_EQ(p & 0xFFFFFF, 0x0000FFu);
            shadowAtFirstRow = true;
        }
    }
    EXPECT_TRUE(shadowAtFirstRow);

    s.shadowDirection = 90;
    // A shadow to the right widens the layer by 10 and leaves the text where it was, so
    // textOffsetX stays 0.
    auto right = TextRender::render(run.head, s, bitmap, font, lines);
    std::unique_ptr<PixMapARGB32> rightPixels(right.pixels);
    EXPECT_EQ(rightPixels->size(), GSize(textSize.width + 10, textSize.height));
    EXPECT_EQ(right.textOffsetX, 0);
    for (int y = 0; y < textSize.height; ++y) {
        // Column lastColumn + 10 is beyond the text's last ink, so any ink there must be shadow.
        std::uint32_t p = px(*rightPixels, lastColumn + 10, y);
        if (p >> 24) {
            EXPECT_EQ(p & 0xFFFFFF, 0x0000FFu) << "the right-most ink is shadow";
        }
    }

    // A bevel changes pixels only where the text is; switched off again it gives the flat text.
    s = plain(0xFF0000);
    s.bevelOn = 1;
    auto bevel = TextRender::render(run.head, s, bitmap, font, lines);
    std::unique_ptr<PixMapARGB32> bevelPixels(bevel.pixels);
    int changed = 0;
    for (int y = 0; y < textSize.height; ++y)
        for (int x = 0; x < textSize.width; ++x) {
            const std::uint32_t f = px(*flatPixels, x, y), b = px(*bevelPixels, x, y);
            if ((f >> 24) == 0)
                EXPECT_EQ(b, f);
            else if (b != f)
                ++changed;
        }
    EXPECT_GT(changed, 0);
    s.bevelOn = 0;
    // The same bitmap and font are reused across all these renders. Matching the first flat render
    // byte for byte shows nothing from the shadow or bevel renders carries over.
    auto flatAgain = TextRender::render(run.head, s, bitmap, font, lines);
    std::unique_ptr<PixMapARGB32> flatAgainPixels(flatAgain.pixels);
    EXPECT_EQ(std::memcmp(flatAgainPixels->data(), flatPixels->data(), std::size_t(textSize.width) * textSize.height * 4), 0);
}

TEST(TextRender, AnEmptyTextIsOneBlankWideWithoutInk)
{
    TagRun run;
    // The text is a single line end, so its only tag is measured as a blank.
    run.text("\n", "Arial", 12);
    TBitmap bitmap;
    TFont font;
    TextRender::LineVector lines;
    auto r = TextRender::render(run.head, plain(0), bitmap, font, lines);
    std::unique_ptr<PixMapARGB32> pixels(r.pixels);
    ASSERT_EQ(lines.size(), 1u);
    // The layer takes the blank's measured size, so the line keeps a height and a nonzero width
    // even without ink.
    EXPECT_EQ(pixels->size(), GSize(run.head->width, run.head->height));
    EXPECT_GT(pixels->width(), 0);
    for (int y = 0; y < pixels->height(); ++y)
        for (int x = 0; x < pixels->width(); ++x)
            ASSERT_EQ(px(*pixels, x, y) >> 24, 0u);
}
