// The program's bitmaps as 32-bit bitmaps.
#include "ui/ResourceBitmap.h"

#include "platform/vcl/Graphics.h"
#include "platform/win32/Resources.h"

#include <cstring>

std::unique_ptr<TBitmap> loadResourceBitmap(const char* name)
{
    const auto image = pmwin32::LoadBitmap(nullptr, name);
    if (!image || image->width <= 0 || image->height <= 0)
        return nullptr;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(image->width, image->height);
    for (int y = 0; y < image->height; ++y)
        std::memcpy(bitmap->ScanLine(y), image->pixels.data() + size_t(y) * size_t(image->width),
                    size_t(image->width) * 4);
    return bitmap;
}
