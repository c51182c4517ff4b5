// Clipboard: the layer format, bitmaps and packed bitmaps, written and read with every size
// checked against the block that carries them.
#include "canvas/clipboard/Clipboard.h"

#include "canvas/tools/SelectionEdits.h"
#include "imageio/codecs/RowCodec.h"
#include "libs/GCL/GExNoMemory.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/LayerDeformation.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"
#include "platform/win32/PackedDib.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Identifier under which the layer format is registered by the constructor and looked up again by
// layerFormatId; the name on the next line is what other processes see.
constexpr GClipboardFormat kLayerFormat = 1;
const char* const kLayerFormatName = "PictoMender Layer 1.0";
// Size of the packed bitmap header written by makePackedDib and required by contentSize before it
// reads a bitmap's width and height.
constexpr std::size_t kDibHeader = 40;

// Assembles a 32-bit value from four bytes, least significant first, so blocks read the same on
// any byte order.
uint32_t get32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int32_t getInt(const unsigned char* p)
{
    return int32_t(get32(p));
}

void put32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Rebuilds a double from its bit pattern stored as two little-endian words, low word first, the
// reverse of putDouble.
double getDouble(const unsigned char* p)
{
    uint64_t bits = uint64_t(get32(p)) | uint64_t(get32(p + 4)) << 32;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void putDouble(unsigned char* p, double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    put32(p, uint32_t(bits));
    put32(p + 4, uint32_t(bits >> 32));
}

// Pixels as 32-bit little-endian words, bytes blue, green, red, alpha: on a little-endian
// machine the words as they lie in memory.
void putPixels(unsigned char* out, const uint32_t* pixels, std::size_t count)
{
    // On little-endian machines the in-memory words already have the stored byte order, so one
    // memcpy of 4 * count bytes replaces the loop.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, pixels, 4 * count);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            put32(out + 4 * i, pixels[i]);
    }
}

void getPixels(uint32_t* out, const unsigned char* in, std::size_t count)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, in, 4 * count);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = get32(in + 4 * i);
    }
}

// A locked view of a block; unlocks when it goes.
class Locked {
public:
    // GlobalLock can return null; bytes() then yields null and the destructor skips GlobalUnlock,
    // so callers must check bytes() before use.
    explicit Locked(HGLOBAL block) : block_(block), bytes_(static_cast<unsigned char*>(GlobalLock(block))) {}
    ~Locked()
    {
        if (bytes_)
            GlobalUnlock(block_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    unsigned char* bytes() const { return bytes_; }
    std::size_t size() const { return GlobalSize(block_); }

private:
    HGLOBAL block_;
    unsigned char* bytes_;
};

// A clipboard block that is freed when it goes.
struct OwnedBlock {
    explicit OwnedBlock(HGLOBAL b) : block(b) {}
    ~OwnedBlock() { GlobalFree(block); }
    OwnedBlock(const OwnedBlock&) = delete;
    OwnedBlock& operator=(const OwnedBlock&) = delete;
    HGLOBAL block;
};

// A packed 32-bit top-down bitmap of the pixels, each passed through f.
template <class F>
HGLOBAL makePackedDib(const PixMapARGB32& map, F f)
{
    const int w = map.width(), h = map.height();
    if (w < 1 || h < 1)
        return nullptr;
    // Header plus 4 bytes a pixel; for example, a 3 x 2 map takes 40 + 24 = 64 bytes.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, kDibHeader + std::size_t(w) * std::size_t(h) * 4);
    if (!block)
        return nullptr;
    Locked l(block);
    unsigned char* p = l.bytes();
    put32(p, uint32_t(kDibHeader));
    put32(p + 4, uint32_t(w));
    // A negative height marks the bitmap as top-down, matching row 0 being written first below;
    // byte 12 is the plane count and byte 14 the bits per pixel.
    put32(p + 8, uint32_t(-h));
    p[12] = 1;
    p[14] = 32;
    unsigned char* out = p + kDibHeader;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = map.row(y);
        for (int x = 0; x < w; ++x, out += 4)
            put32(out, f(row[x]));
    }
    return block;
}

// A new object at (0, 0) of the picture, pixels not yet set; null for an empty size or when
// memory is short.
PM::Object* newObject(PM::Picture* picture, int w, int h)
{
    // The unique_ptr frees the object whenever it is not handed out, including when its pixel map
    // did not come out at the asked size.
    if (w <= 0 || h <= 0)
        return nullptr;
    try {
        auto object = std::make_unique<PM::Object>(GPoint(0, 0), GSize(w, h), picture);
        const PixMapARGB32* map = object->pixMap();
        return map && map->width() == w && map->height() == h ? object.release() : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const GExNoMemory&) {
        return nullptr;
    }
}

} // namespace

// Sums in 64 bits so that large sizes cannot wrap; for example, w = 100 and h = 50 with no
// deformation give the pixel offset plus 20000. A result of 0 means the sizes are refused and
// doubles as the failure value for callers.
std::size_t LayerClipboardBlock::requiredSize(int64_t w, int64_t h, bool deformed, int64_t uw, int64_t uh)
{
    if (!codec::sizeAcceptable(w, h) || (deformed && !codec::sizeAcceptable(uw, uh)))
        return 0;
    uint64_t bytes = uint64_t(pixels) + 4 * uint64_t(w) * uint64_t(h);
    if (deformed)
        bytes += 4 * uint64_t(uw) * uint64_t(uh);
    return bytes > SIZE_MAX ? 0 : std::size_t(bytes);
}

// Registers the layer format under its name so that layerFormatId can resolve it later.
Clipboard::Clipboard()
{
    (void)registerClipboardFormat(kLayerFormat, kLayerFormatName);
}

Clipboard::~Clipboard()
{
    // The desktop's clipboard is shared: only a layer of ours is taken off it.
    if (isClipboardFormatAvailable(CLIPFORMAT(layerFormatId())))
        (void)setClipboardBlocks(nullptr, nullptr, 0);
}

unsigned Clipboard::layerFormatId() const
{
    return clipboardFormatId(kLayerFormat);
}

// The block holds width, height, transparency, blend mode, name, deformation data and pixels at
// the offsets LayerClipboardBlock defines; objectFromLayerBlock reads the same layout back.
HGLOBAL Clipboard::makeLayerBlock(PM::Picture* picture)
{
    PM::Layer* layer = picture ? picture->currentLayer() : nullptr;
    const PixMapARGB32* map = layer ? layer->pixMap() : nullptr;
    if (!map)
        return nullptr;
    int left = 0, top = 0, w = map->width(), h = map->height();
    const Selection* mask = nullptr;
    // A selection narrows the copy only for the layer at index 0; its bounds are clipped to the
    // map, and its bytes later scale each pixel's alpha.
    if (picture->currentLayerIndex() == 0 && picture->hasSelection()) {
        mask = picture->selection();
        const ClipRect b = mask->bounds();
        left = std::max(0, b.left);
        top = std::max(0, b.top);
        w = std::min(b.right, map->width()) - left;
        h = std::min(b.bottom, map->height()) - top;
    }
    const PixMapARGB32* base = layer->deformationBase();
    const int uw = base ? base->width() : 0, uh = base ? base->height() : 0;
    const std::size_t size = LayerClipboardBlock::requiredSize(w, h, base != nullptr, uw, uh);
    if (size == 0)
        return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return nullptr;
    Locked l(block);
    unsigned char* p = l.bytes();
    put32(p + LayerClipboardBlock::width, uint32_t(w));
    put32(p + LayerClipboardBlock::height, uint32_t(h));
    put32(p + LayerClipboardBlock::transparency, uint32_t(layer->transparency()));
    // The mix op goes through int8_t, so a value of 128 or more is stored sign-extended as a
    // negative number; on reading, anything outside 0..18 becomes 0.
    put32(p + LayerClipboardBlock::blendMode, uint32_t(int32_t(int8_t(layer->mixOp()))));
    const std::string name = layer->name().c_str();
    // At most nameSize bytes of the name are copied; a longer name is cut short.
    std::memcpy(p + LayerClipboardBlock::name, name.data(), std::min(name.size(), LayerClipboardBlock::nameSize));
    put32(p + LayerClipboardBlock::deformed, base ? 1 : 0);
    if (base) {
        put32(p + LayerClipboardBlock::undeformedWidth, uint32_t(uw));
        put32(p + LayerClipboardBlock::undeformedHeight, uint32_t(uh));
        LayerDeformation d = layer->deformation();
        // Corners are stored relative to the layer's own origin, so a paste at (0, 0) keeps the
        // deformation's shape.
        d.translate(-layer->position().x, -layer->position().y);
        for (int i = 0; i < 4; ++i) {
            putDouble(p + LayerClipboardBlock::corners + 16 * i, d.corner(i).x);
            putDouble(p + LayerClipboardBlock::corners + 16 * i + 8, d.corner(i).y);
        }
    }
    unsigned char* out = p + LayerClipboardBlock::pixels;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = map->row(top + y) + left;
        if (!mask) {
            putPixels(out, row, std::size_t(w));
        } else {
            const uint8_t* sel = mask->row(top + y) + left;
            for (int x = 0; x < w; ++x) {
                // Rounded, so an opaque, fully selected pixel stays 255.
                const uint32_t a = ((row[x] >> 24) * sel[x] + 127) / 255;
                // Colour bytes are kept and only alpha is replaced; for example, alpha 200 under
                // selection 128 gives (25600 + 127) / 255 = 100.
                put32(out + 4 * std::size_t(x), (row[x] & 0x00FFFFFFu) | a << 24);
            }
        }
        out += 4 * std::size_t(w);
    }
    // The undeformed base pixels follow the layer's pixels directly, uw * uh words, as
    // requiredSize counted them.
    if (base)
        for (int y = 0; y < uh; ++y, out += 4 * std::size_t(uw))
            putPixels(out, base->row(y), std::size_t(uw));
    return block;
}

PM::Object* Clipboard::objectFromLayerBlock(PM::Picture* picture, const void* data, std::size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    // The fixed header must be present before any field in it is read.
    if (!p || size < LayerClipboardBlock::pixels)
        return nullptr;
    const int32_t w = getInt(p + LayerClipboardBlock::width), h = getInt(p + LayerClipboardBlock::height);
    // Only exactly 1 counts as deformed; any other value reads the block as plain and ignores the
    // undeformed sizes.
    const bool deformed = getInt(p + LayerClipboardBlock::deformed) == 1;
    const int32_t uw = deformed ? getInt(p + LayerClipboardBlock::undeformedWidth) : 0;
    const int32_t uh = deformed ? getInt(p + LayerClipboardBlock::undeformedHeight) : 0;
    const std::size_t need = LayerClipboardBlock::requiredSize(w, h, deformed, uw, uh);
    // Checking the full size before any pixel is read keeps every later read inside the block.
    if (need == 0 || size < need)
        return nullptr;
    P2D corners[4];
    if (deformed)
        for (int i = 0; i < 4; ++i) {
            corners[i] = P2D(getDouble(p + LayerClipboardBlock::corners + 16 * i),
                             getDouble(p + LayerClipboardBlock::corners + 16 * i + 8));
            // A non-finite corner rejects the whole block rather than building a deformation from
            // it.
            if (!std::isfinite(corners[i].x) || !std::isfinite(corners[i].y))
                return nullptr;
        }
    std::unique_ptr<PM::Object> object(newObject(picture, w, h));
    if (!object)
        return nullptr;
    const unsigned char* in = p + LayerClipboardBlock::pixels;
    PixMapARGB32* map = object->pixMap();
    for (int y = 0; y < h; ++y, in += 4 * std::size_t(w))
        getPixels(map->row(y), in, std::size_t(w));
    // Values from outside are kept inside what layers can hold.
    object->setTransparency(std::clamp(getInt(p + LayerClipboardBlock::transparency), 0, 100));
    const int32_t blend = getInt(p + LayerClipboardBlock::blendMode);
    // Out-of-range blend values fall back to mode 0, mirroring the sign extension used when
    // writing.
    object->setMixOp(uint8_t(blend >= 0 && blend <= 18 ? blend : 0));
    if (deformed) {
        // The nothrow allocation plus the data() check covers both ways the base can fail;
        // returning here lets the unique_ptr free the object.
        auto* base = new (std::nothrow) PixMapARGB32(GSize(uw, uh));
        if (!base || !base->data()) {
            delete base;
            return nullptr;
        }
        getPixels(base->data(), in, std::size_t(uw) * std::size_t(uh));
        object->setDeformationBase(base);
        LayerDeformation d;
        d.setFromRect(GRect(0, 0, uw, uh));
        // The deformation maps the full base rectangle onto the four stored corners.
        d.setCorners(0, corners[0], corners[1], corners[2], corners[3]);
        object->setDeformation(d);
    }
    return object.release();
}

PM::Object* Clipboard::createObject(PM::Picture* picture, const uint32_t* pixels, int w, int h, bool keepAlpha)
{
    if (!pixels)
        return nullptr;
    PM::Object* object = newObject(picture, w, h);
    if (!object)
        return nullptr;
    PixMapARGB32* map = object->pixMap();
    for (int y = 0; y < h; ++y) {
        uint32_t* row = map->row(y);
        const uint32_t* in = pixels + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x)
            row[x] = keepAlpha ? in[x] : in[x] | 0xFF000000u;
    }
    return object;
}

HGLOBAL Clipboard::makeDib(const PM::Layer* layer)
{
    const PixMapARGB32* map = layer ? layer->pixMap() : nullptr;
    return map ? makePackedDib(*map, [](uint32_t v) { return v; }) : nullptr;
}

HGLOBAL Clipboard::makeBitmap(const PM::Layer* layer)
{
    const PixMapARGB32* map = layer ? layer->pixMap() : nullptr;
    // Fully transparent pixels become white with alpha 0 (0x00FFFFFF), so whatever colour they
    // held does not show in the bitmap; other pixels pass unchanged.
    return map ? makePackedDib(*map, [](uint32_t v) { return (v >> 24) == 0 ? 0x00FFFFFFu : v; }) : nullptr;
}

PM::Object* Clipboard::objectFromDib(PM::Picture* picture, const void* dib, std::size_t size)
{
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    try {
        // readPackedDib fills w, h and pixels; a bad_alloc while the vector grows yields null
        // instead of propagating.
        if (!readPackedDib(dib, size, w, h, pixels))
            return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return createObject(picture, pixels.data(), w, h, false);
}

PM::Object* Clipboard::objectFromBitmap(PM::Picture* picture, HGLOBAL bitmap)
{
    if (!bitmap)
        return nullptr;
    Locked l(bitmap);
    return objectFromDib(picture, l.bytes(), l.size());
}

bool Clipboard::copy(PM::Picture* picture)
{
    if (!picture || !picture->currentLayer())
        return false;
    OwnedBlock layerBlock(makeLayerBlock(picture));
    // Each OwnedBlock frees its block when copy returns.
    OwnedBlock bitmap(makeBitmap(picture->currentLayer()));
    CLIPFORMAT formats[2];
    HGLOBAL blocks[2];
    std::size_t n = 0;
    if (layerBlock.block) {
        formats[n] = CLIPFORMAT(layerFormatId());
        blocks[n++] = layerBlock.block;
    }
    if (bitmap.block) {
        formats[n] = CF_BITMAP;
        blocks[n++] = bitmap.block;
    }
    if (n == 0)
        return false;
    // Succeeds only when both blocks were made and stored; with just one the clipboard is still
    // set but false is returned, so cut then leaves the picture untouched.
    return setClipboardBlocks(formats, blocks, n) && n == 2;
}

bool Clipboard::cut(PM::Picture* picture)
{
    // Removing what could not be copied would lose it.
    if (!copy(picture))
        return false;
    return picture->cut();
}

PM::Object* Clipboard::paste(PM::Picture* picture)
{
    if (!picture)
        return nullptr;
    // The layer format is preferred because it keeps name, blend mode, transparency and
    // deformation that a bitmap loses.
    if (isClipboardFormatAvailable(CLIPFORMAT(layerFormatId()))) {
        OwnedBlock block(getClipboardBlock(CLIPFORMAT(layerFormatId())));
        if (!block.block)
            return nullptr;
        Locked l(block.block);
        return objectFromLayerBlock(picture, l.bytes(), l.size());
    }
    if (isClipboardFormatAvailable(CF_BITMAP)) {
        OwnedBlock block(getClipboardBlock(CF_BITMAP));
        return objectFromBitmap(picture, block.block);
    }
    return nullptr;
}

GSize Clipboard::contentSize() const
{
    const CLIPFORMAT layer = CLIPFORMAT(layerFormatId());
    const bool own = layer != 0 && isClipboardFormatAvailable(layer);
    if (!own && !isClipboardFormatAvailable(CF_DIB))
        return GSize(0, 0);
    OwnedBlock block(getClipboardBlock(own ? layer : CF_DIB));
    Locked l(block.block);
    // A layer block needs its 8 bytes of width and height; a packed bitmap needs its whole header.
    if (!l.bytes() || l.size() < (own ? 8 : kDibHeader))
        return GSize(0, 0);
    // The layer block starts with width and height, a packed bitmap's header with its size.
    const unsigned char* sizes = l.bytes() + (own ? 0 : 4);
    const int64_t w = getInt(sizes);
    int64_t h = getInt(sizes + 4);
    // Bitmap heights are negative for top-down rows, so the magnitude is taken.
    if (!own)
        h = h < 0 ? -h : h;
    // Working in int64_t lets -INT32_MIN be formed without overflow; it then exceeds INT32_MAX and
    // yields an empty size.
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX)
        return GSize(0, 0);
    return GSize(int(w), int(h));
}

bool Clipboard::isEmpty() const
{
    const GSize s = contentSize();
    // Every failure in contentSize returns 0 x 0, so any unreadable or absent content also counts
    // as empty.
    return int64_t(s.width) * int64_t(s.height) == 0;
}

bool Clipboard::copyText(const GString& text)
{
    return copyTextToClipboard(text.c_str());
}
