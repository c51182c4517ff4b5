// Clipboard: moves a layer between pictures and programs, in the program's own layer format
// "PictoMender Layer 1.0" (pixels with alpha, transparency, blend mode, and the untransformed
// pixels and corners of a deformed object) and as plain bitmaps for other programs. The same
// blocks are the data of layer drags and drops.
#pragma once
#include "libs/GCL/GClipboardFormat.h"
#include "libs/GCL/GSize.h"
#include "libs/GCL/GString.h"

#include <cstddef>
#include <cstdint>

namespace PM {
class Layer;
class Object;
class Picture;
}

// The layer block: little-endian 32-bit integers, doubles IEEE 754.
namespace LayerClipboardBlock {
constexpr std::size_t width = 0;
constexpr std::size_t height = 4;
constexpr std::size_t transparency = 8;
constexpr std::size_t blendMode = 12;
constexpr std::size_t name = 16;
constexpr std::size_t nameSize = 64;
constexpr std::size_t deformed = 80;
constexpr std::size_t undeformedWidth = 84;
constexpr std::size_t undeformedHeight = 88;
constexpr std::size_t corners = 96;
constexpr std::size_t pixels = 160;
// The size a block of that header must have at least; 0 when the sizes are not acceptable
// (below 1, or more pixels than any picture may have).
std::size_t requiredSize(int64_t width, int64_t height, bool deformed, int64_t undeformedWidth,
                         int64_t undeformedHeight);
} // namespace LayerClipboardBlock

class Clipboard {
public:
    // Registers the layer format as clipboard format 1.
    Clipboard();
    // Leaves no layer of this program on the clipboard: other programs' content stays.
    ~Clipboard();
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    // The current layer as layer block and bitmap (the bitmap always the whole layer); true
    // only when both went to the clipboard.
    bool copy(PM::Picture* picture);
    // Copies, then removes the area as one undo step; nothing is removed when the copy failed.
    bool cut(PM::Picture* picture);
    // A new object from the clipboard (layer format first, else a bitmap), not yet in the
    // picture; null when nothing usable is there.
    PM::Object* paste(PM::Picture* picture);
    GSize contentSize() const;
    bool isEmpty() const;

    // The writers and readers need no clipboard: drags and drops use them too.
    // The current layer's block: an object whole; the background cut to the selection's bounds
    // with alpha masked by the selection, or whole without one. Null when it cannot be made.
    static HGLOBAL makeLayerBlock(PM::Picture* picture);
    // The block's object, or null when the block is shorter than its sizes ask for.
    static PM::Object* objectFromLayerBlock(PM::Picture* picture, const void* block, std::size_t size);
    // A packed 32-bit top-down bitmap of the layer's pixels, alpha included.
    static HGLOBAL makeDib(const PM::Layer* layer);
    // An opaque object from a packed bitmap of 1, 4, 8, 16, 24 or 32 bits (colour tables and bit
    // fields read); null for anything else or a block shorter than the bitmap claims.
    static PM::Object* objectFromDib(PM::Picture* picture, const void* dib, std::size_t size);
    // The bitmap other programs read: the layer's pixels with alpha-0 pixels white (0x00FFFFFF),
    // held as a packed top-down bitmap.
    static HGLOBAL makeBitmap(const PM::Layer* layer);
    static PM::Object* objectFromBitmap(PM::Picture* picture, HGLOBAL bitmap);
    // An object at (0, 0) of the picture with those pixels (alpha forced to 255 unless kept);
    // null for an empty size or when memory is short.
    static PM::Object* createObject(PM::Picture* picture, const uint32_t* pixels, int width, int height, bool keepAlpha);
    bool copyText(const GString& text);

    // The system's id of the layer format.
    unsigned layerFormatId() const;
};
