// libFuzzer target for the layer clipboard's readers: the first byte picks the layer block (even)
// or a packed bitmap (odd), the rest is what the clipboard or a drop handed over. Reading must
// stay inside the bytes that are there; a layer read writes back to a block that reads again to
// the same pixels, and a bitmap read is opaque.
#include "canvas/clipboard/Clipboard.h"

#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "tests/canvas/CanvasTestSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    PM::Picture picture(GSize(8, 8));
    const std::uint8_t* bytes = data + 1;
    const std::size_t n = size - 1;
    if (data[0] % 2 == 0) {
        PM::Object* object = Clipboard::objectFromLayerBlock(&picture, bytes, n);
        if (!object)
            return 0;
        if (!picture.insertLayer(object, -1) || !picture.setCurrentLayer(1))
            __builtin_trap();
        HGLOBAL block = Clipboard::makeLayerBlock(&picture);
        if (!block)
            __builtin_trap();
        std::unique_ptr<PM::Object> again(
            Clipboard::objectFromLayerBlock(&picture, GlobalLock(block), GlobalSize(block)));
        GlobalUnlock(block);
        GlobalFree(block);
        if (!again || !canvastest::samePixels(*again->pixMap(), *object->pixMap()) ||
            again->transparency() != object->transparency() || again->mixOp() != object->mixOp())
            __builtin_trap();
    } else {
        std::unique_ptr<PM::Object> object(Clipboard::objectFromDib(&picture, bytes, n));
        if (!object)
            return 0;
        const PixMapARGB32& map = *object->pixMap();
        for (int y = 0; y < map.height(); ++y)
            for (int x = 0; x < map.width(); ++x)
                if ((map.row(y)[x] >> 24) != 0xFF)
                    __builtin_trap();
    }
    return 0;
}
