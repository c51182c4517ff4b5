// The layer clipboard: layers through the desktop clipboard in the program's own format and as
// bitmaps, packed bitmaps of other programs, and blocks whose sizes do not match what they hold.
#include "canvas/clipboard/Clipboard.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"
#include "platform/win32/QtApplication.h"
#include "tests/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>
#include <memory>
#include <vector>

using canvastest::samePixels;

namespace {

// Gives an opaque colour that changes with both x and y, each channel wrapping at 256; for
// example, (3, 2) gives 0xFF150A05.
uint32_t patternPixel(int x, int y)
{
    return 0xFF000000u | uint32_t(x * 7 % 256) << 16 | uint32_t(y * 5 % 256) << 8 | uint32_t((x + y) % 256);
}

// Keeps the pattern's colour and replaces only the alpha byte, so layers can differ in
// transparency alone.
void paint(PixMapARGB32& map, uint32_t alpha = 0xFF)
{
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x)
            map.row(y)[x] = (patternPixel(x, y) & 0x00FFFFFFu) | alpha << 24;
}

// Copies the whole global block and then frees it, so the handle passed in must not be used again.
std::vector<unsigned char> bytesOf(HGLOBAL block)
{
    auto* p = static_cast<unsigned char*>(GlobalLock(block));
    std::vector<unsigned char> v(p, p + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return v;
}

// Writes the value little-endian, lowest byte first, matching the byte order of the blocks'
// headers.
void put32(std::vector<unsigned char>& v, std::size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        v[at + i] = uint8_t(value >> (8 * i));
}

int32_t get32(const std::vector<unsigned char>& v, std::size_t at)
{
    return int32_t(uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 | uint32_t(v[at + 3]) << 24);
}


class LayerClipboard : public ::testing::Test {
protected:
    // The 120 by 80 background carries the pattern, and the clipboard is cleared here and in the
    // destructor so one test never sees another's content.
    LayerClipboard() : picture(GSize(120, 80))
    {
        EXPECT_TRUE(ensureQtApplication());
        EXPECT_TRUE(picture.startDefaultSession());
        paint(*picture.background()->pixMap());
        QGuiApplication::clipboard()->clear();
    }
    ~LayerClipboard() override { QGuiApplication::clipboard()->clear(); }
    // An object of the size at the place, current, its pixels the pattern with the alpha.
    PM::Object* addObject(GRect r, uint32_t alpha = 0xFF)
    {
        // The object is built at the origin and then placed at r's top-left corner by addLayer,
        // which also makes it current.
        auto* o = new PM::Object(GPoint(0, 0), GSize(r.right - r.left, r.bottom - r.top), &picture);
        paint(*o->pixMap(), alpha);
        EXPECT_TRUE(picture.addLayer(o, false, r.left, r.top, -1));
        EXPECT_TRUE(picture.setCurrentLayer(picture.layerCount() - 1));
        return picture.currentObject();
    }
    Clipboard clipboard;
    PM::Picture picture;
};

} // namespace

TEST_F(LayerClipboard, ObjectKeepsPixelsTransparencyAndBlendMode)
{
    PM::Object* o = addObject(GRect(10, 5, 40, 25), 0x80);
    o->setTransparency(40);
    o->setMixOp(5);
    ASSERT_TRUE(clipboard.copy(&picture));
    EXPECT_FALSE(clipboard.isEmpty());
    // The size comes from the rectangle: 40 - 10 by 25 - 5 gives 30 by 20.
    EXPECT_EQ(clipboard.contentSize(), GSize(30, 20));
    std::unique_ptr<PM::Object> pasted(clipboard.paste(&picture));
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->transparency(), 40);
    EXPECT_EQ(pasted->mixOp(), 5);
    // The pasted object starts at the origin, not at the copied layer's place of 10, 5.
    EXPECT_EQ(pasted->position(), GPoint(0, 0));
    EXPECT_TRUE(samePixels(*pasted->pixMap(), *o->pixMap())) << "alpha 0x80 kept";
    EXPECT_NE(pasted->name(), GString()) << "named by the picture";

    // Other programs find an image: the layer with its alpha.
    const QImage image = qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(30, 20));
    EXPECT_EQ(qAlpha(image.pixel(3, 3)), 0x80);
}

TEST_F(LayerClipboard, BackgroundWithSelectionGivesMaskedRectangleAndWholeBitmap)
{
    ASSERT_TRUE(picture.selectEllipse(0, ClipRect(20, 10, 60, 50), 0));
    const ClipRect b = picture.selection()->bounds();
    ASSERT_TRUE(picture.setCurrentLayer(0));
    // In the layer block, the width sits at byte 0 and the height at byte 4, and the pixels start
    // at byte 160, four bytes each.
    const std::vector<unsigned char> block = bytesOf(clipboard.makeLayerBlock(&picture));
    ASSERT_EQ(get32(block, 0), b.width());
    ASSERT_EQ(get32(block, 4), b.height());
    ASSERT_EQ(block.size(), 160u + 4u * b.width() * b.height());
    int outside = 0, opaque = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const uint32_t px = uint32_t(get32(block, 160 + 4 * (std::size_t(y) * b.width() + x)));
            const uint8_t s = picture.selection()->row(b.top + y)[b.left + x];
            // Every pixel keeps its background colour; only the alpha follows the selection, as 0
            // where unselected and 255 where fully selected.
            EXPECT_EQ(px & 0x00FFFFFFu, patternPixel(b.left + x, b.top + y) & 0x00FFFFFFu);
            if (s == 0) {
                EXPECT_EQ(px >> 24, 0u);
                ++outside;
            }
            if (s == 255) {
                EXPECT_EQ(px >> 24, 255u) << "a fully selected opaque pixel stays opaque";
                ++opaque;
            }
        }
    EXPECT_GT(outside, 0);
    EXPECT_GT(opaque, 0);

    ASSERT_TRUE(clipboard.copy(&picture));
    const QImage image = qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
    // The bitmap holds the whole background, while the content size reports only the selection's
    // bounds.
    EXPECT_EQ(image.size(), QSize(120, 80)) << "the bitmap holds the whole background";
    EXPECT_EQ(clipboard.contentSize(), GSize(b.width(), b.height()));
}

TEST_F(LayerClipboard, DeformedObjectKeepsUntransformedPixelsAndCorners)
{
    PM::Object* o = addObject(GRect(30, 20, 50, 30));
    const PixMapARGB32 untransformed(*o->pixMap());
    LayerDeformation after = o->deformation();
    // Moving corners 1 and 2 makes a valid deformation, after which the object keeps its
    // untransformed pixels as the deformation base.
    after.setCorner(1, P2D(55, 14));
    after.setCorner(2, P2D(60, 36));
    ASSERT_TRUE(after.isValid());
    ASSERT_TRUE(picture.deformObjectNoUndo(o->index(), o->deformation(), after));
    ASSERT_TRUE(o->deformationBase());
    o->setName(GString(std::string(70, 'n').c_str()));
    ASSERT_TRUE(clipboard.copy(&picture));
    std::unique_ptr<PM::Object> pasted(clipboard.paste(&picture));
    ASSERT_TRUE(pasted && pasted->deformationBase());
    EXPECT_TRUE(samePixels(*pasted->deformationBase(), untransformed));
    EXPECT_TRUE(samePixels(*pasted->pixMap(), *o->pixMap()));
    for (int i = 0; i < 4; ++i) {
        // The pasted corners are the original corners made relative to the object's position,
        // because the paste sits at the origin.
        const P2D c = o->deformation().corner(i) - P2D(o->position().x, o->position().y);
        EXPECT_EQ(pasted->deformation().corner(i), c) << i;
    }
    EXPECT_NE(pasted->name(), o->name()) << "the block's name is not read";
}

TEST_F(LayerClipboard, BitmapsOfOtherProgramsGiveOpaqueObjects)
{
    // Only a bitmap on the clipboard: an opaque object of its size.
    QImage image(13, 7, QImage::Format_ARGB32);
    // Whatever alpha the image carries, the pasted object is opaque: rgb 10, 20, 30 becomes
    // 0xFF0A141E.
    image.fill(qRgba(10, 20, 30, 0x40));
    QGuiApplication::clipboard()->setImage(image);
    EXPECT_EQ(clipboard.contentSize(), GSize(13, 7));
    std::unique_ptr<PM::Object> o(clipboard.paste(&picture));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->size(), GSize(13, 7));
    EXPECT_EQ(o->pixMap()->row(6)[12], 0xFF0A141Eu);

    // Text alone gives no object, and the clipboard then reports itself empty.
    QGuiApplication::clipboard()->setText("no picture");
    EXPECT_EQ(clipboard.paste(&picture), nullptr);
    EXPECT_TRUE(clipboard.isEmpty());
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(clipboard.isEmpty());

    // An 8-bit bitmap, bottom row first, reads its colour table.
    std::vector<unsigned char> dib(40 + 4 * 3 + 4 * 2, 0);
    put32(dib, 0, 40);
    // Width 3 at byte 4 and a positive height of 2 at byte 8, so the rows are stored bottom row
    // first.
    put32(dib, 4, 3);
    put32(dib, 8, 2);
    dib[12] = 1;
    // Planes 1 at byte 12, 8 bits per pixel at byte 14, and 3 used colours at byte 32.
    dib[14] = 8;
    put32(dib, 32, 3);
    put32(dib, 40, 0x00112233);
    put32(dib, 44, 0x00445566);
    put32(dib, 48, 0x00778899);
    const unsigned char rows[8] = {2, 1, 0, 0, 0, 0, 1, 0};   // bottom row, then top row
    std::memcpy(dib.data() + 52, rows, 8);
    std::unique_ptr<PM::Object> eight(clipboard.objectFromDib(&picture, dib.data(), dib.size()));
    ASSERT_TRUE(eight);
    // The top row {0, 0, 1} and the bottom row {2, 1, 0} are looked up in the table, with alpha
    // made 0xFF.
    const uint32_t expected[2][3] = {{0xFF112233u, 0xFF112233u, 0xFF445566u}, {0xFF778899u, 0xFF445566u, 0xFF112233u}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(eight->pixMap()->row(y)[x], expected[y][x]) << x << "," << y;

    // A DIB of width 0 on the clipboard is empty.
    put32(dib, 4, 0);
    HGLOBAL zero = GlobalAlloc(GMEM_MOVEABLE, dib.size());
    std::memcpy(GlobalLock(zero), dib.data(), dib.size());
    GlobalUnlock(zero);
    const CLIPFORMAT f = CF_DIB;
    (void)setClipboardBlocks(&f, &zero, 1);
    GlobalFree(zero);
    EXPECT_TRUE(clipboard.isEmpty());
}

TEST_F(LayerClipboard, BitmapMakesTransparentPixelsWhite)
{
    PM::Object* o = addObject(GRect(0, 0, 4, 2), 0x00);
    o->pixMap()->row(1)[3] = 0x7F010203u;
    const std::vector<unsigned char> bitmap = bytesOf(clipboard.makeBitmap(o));
    ASSERT_EQ(bitmap.size(), 40u + 4 * 8);
    // A negative height of -2 means the rows are stored top row first.
    EXPECT_EQ(get32(bitmap, 8), -2) << "rows top first";
    // A fully transparent pixel turns white with alpha 0, while the half-transparent last pixel,
    // at row 1 column 3 and so index 7, keeps its bytes.
    EXPECT_EQ(uint32_t(get32(bitmap, 40)), 0x00FFFFFFu);
    EXPECT_EQ(uint32_t(get32(bitmap, 40 + 4 * 7)), 0x7F010203u);
    const std::vector<unsigned char> dib = bytesOf(clipboard.makeDib(o));
    EXPECT_EQ(uint32_t(get32(dib, 40)), o->pixMap()->row(0)[0]) << "the packed bitmap keeps pixels as they are";
}

TEST_F(LayerClipboard, BlocksShorterThanTheirSizesAreRefused)
{
    addObject(GRect(10, 10, 20, 16));
    const std::vector<unsigned char> good = bytesOf(clipboard.makeLayerBlock(&picture));
    // A 10 by 6 object gives 60 pixels after the 160-byte header.
    ASSERT_EQ(good.size(), 160u + 4 * 60);
    std::unique_ptr<PM::Object> ok(clipboard.objectFromLayerBlock(&picture, good.data(), good.size()));
    ASSERT_TRUE(ok);

    struct Case {
        const char* what;
        // SIZE_MAX leaves the header alone, so only the size handed over differs.
        std::size_t offset;   // a header field changed, or none (SIZE_MAX)
        uint32_t value;
        std::size_t size;     // the bytes handed over
    };
    const std::size_t n = good.size();
    const Case cases[] = {
        {"one byte short", SIZE_MAX, 0, n - 1},
        {"shorter than the header", SIZE_MAX, 0, 100},
        {"width grown", 0, 11, n},
        {"height grown", 4, 7, n},
        {"width 0", 0, 0, n},
        {"negative height", 4, uint32_t(-6), n},
        {"more pixels than any picture", 0, 0x7FFFFFFF, n},
        {"deformed without untransformed pixels", 80, 1, n},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> b = good;
        if (c.offset != SIZE_MAX)
            put32(b, c.offset, c.value);
        // Besides the flag at 80, the fields at 84 and 88 get 10 and 6, matching the object's 10
        // by 6 size.
        if (c.offset == 80) {
            put32(b, 84, 10);
            put32(b, 88, 6);
        }
        EXPECT_EQ(clipboard.objectFromLayerBlock(&picture, b.data(), c.size), nullptr) << c.what;
    }

    // A packed bitmap whose rows are not all there, or whose size is absurd.
    std::vector<unsigned char> dib = bytesOf(clipboard.makeDib(picture.currentObject()));
    EXPECT_EQ(clipboard.objectFromDib(&picture, dib.data(), dib.size() - 1), nullptr);
    // A width of 0x40000000 at byte 4 asks for far more rows and pixels than the block holds, and
    // the bitmap is refused.
    put32(dib, 4, 0x40000000);
    EXPECT_EQ(clipboard.objectFromDib(&picture, dib.data(), dib.size()), nullptr);
}
