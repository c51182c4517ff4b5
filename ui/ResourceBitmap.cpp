// The program's bitmaps as 32-bit bitmaps.
#include "ui/ResourceBitmap.h"

#include "platform/vcl/Graphics.h"
#include "platform/win32/Resources.h"

#include <cstdint>

std::unique_ptr<TBitmap> loadResourceBitmap(const char* name)
{
    auto bitmap = std::make_unique<TBitmap>();
    return loadResourceBitmapInto(name, *bitmap) ? std::move(bitmap) : nullptr;
}

bool loadResourceBitmapInto(const char* name, TBitmap& bitmap)
{
    return pmwin32::LoadBitmapInto(nullptr, name, [&](int width, int height) {
        // Every pixel is written by the decoder: no fill first.
        bitmap.SetPixelFormat(pf32bit);
        bitmap.SetDevicePixelRatio(1);
        bitmap.SetSizeForOverwrite(width, height);
        return pmwin32::BitmapRows{static_cast<std::uint32_t*>(bitmap.ScanLine(0)), bitmap.BytesPerLine() / 4};
    });
}
