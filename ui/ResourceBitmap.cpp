// The program's bitmaps as 32-bit bitmaps.
#include "ui/ResourceBitmap.h"

#include "platform/vcl/Graphics.h"
#include "platform/win32/Resources.h"

#include <strings.h>

#include <cstdint>
#include <system_error>

namespace {

// Every pixel is written by the decoder: no fill first.
pmwin32::BitmapRows rowsOf(TBitmap& bitmap, int width, int height)
{
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetDevicePixelRatio(1);
    bitmap.SetSizeForOverwrite(width, height);
    return pmwin32::BitmapRows{static_cast<std::uint32_t*>(bitmap.ScanLine(0)), bitmap.BytesPerLine() / 4};
}

// The ahead of this run of the program; only the main thread reads and sets it.
ResourceBitmapAhead* runningAhead = nullptr;

} // namespace

std::unique_ptr<TBitmap> loadResourceBitmap(const char* name)
{
    auto bitmap = std::make_unique<TBitmap>();
    return loadResourceBitmapInto(name, *bitmap) ? std::move(bitmap) : nullptr;
}

bool loadResourceBitmapInto(const char* name, TBitmap& bitmap)
{
    return pmwin32::LoadBitmapInto(nullptr, name, [&](int width, int height) { return rowsOf(bitmap, width, height); });
}

ResourceBitmapAhead::ResourceBitmapAhead(const char* name)
    : name_(name ? name : ""), folder_(pmwin32::resourceFolder())
{
    try {
        // The thread gets its own copy of the name: nothing it reads is written meanwhile.
        thread_ = std::thread([this, name = std::string(name_)] {
            auto bitmap = std::make_unique<TBitmap>();
            if (pmwin32::LoadPlainBitmapInto(nullptr, name.c_str(),
                                             [&](int width, int height) { return rowsOf(*bitmap, width, height); }))
                decoded_ = std::move(bitmap);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the picture is decoded where it is asked for.
    }
    if (!runningAhead)
        runningAhead = this;
}

ResourceBitmapAhead::~ResourceBitmapAhead()
{
    if (runningAhead == this)
        runningAhead = nullptr;
    if (thread_.joinable())
        thread_.join();
}

std::unique_ptr<TBitmap> ResourceBitmapAhead::take(const char* name)
{
    ResourceBitmapAhead* ahead = runningAhead;
    if (!ahead || !name)
        return nullptr;
    if (ahead->thread_.joinable())
        ahead->thread_.join();
    // Resource names match without regard to case, as the resources do.
    if (::strcasecmp(name, ahead->name_.c_str()) != 0 || pmwin32::resourceFolder() != ahead->folder_)
        return nullptr;
    return std::move(ahead->decoded_);
}
