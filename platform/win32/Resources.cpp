// Resources of the program module, served from the resource folder beside the program.
#include "platform/win32/Resources.h"

#include <QImage>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

namespace pmwin32 {

// A resource file's whole content. HRSRC points at one of these, and the cache owns each one, so
// the pointer stays valid for the life of the process.
struct ResourceEntry {
    std::string bytes;
};

namespace {

// Guards folderOverride and the cache, which any thread may reach through the public calls.
std::mutex resourceMutex;
std::string folderOverride;
// Read resources by folder, type and name; kept as the system keeps a loaded module's resources.
std::map<std::string, std::unique_ptr<ResourceEntry>> cache;

std::string defaultFolder()
{
    return executableFolder() + "resources/";
}

// A name that stays a plain file name in its folder: letters, digits, "_", "-" and "." (not
// first). Anything else could reach outside the folder.
bool safeName(const char* name)
{
    // Refusing a leading dot rules out "." and "..". Since "/" is not among the allowed
    // characters, no name can hold a path separator.
    if (!name || !*name || *name == '.')
        return false;
    for (const char* p = name; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (!std::isalnum(c) && c != '_' && c != '-' && c != '.')
            return false;
    }
    return true;
}

const char* typeFolder(int type)
{
    switch (type) {
    case RT_RCDATA:
        return "rcdata/";
    case RT_BITMAP:
        return "bitmap/";
    case RT_CURSOR:
        return "cursor/";
    default:
        return nullptr;
    }
}

const char* typeSuffix(int type)
{
    switch (type) {
    case RT_BITMAP:
        return ".bmp";
    case RT_CURSOR:
        return ".png";
    default:
        return "";
    }
}

// The whole file in one buffer of its size, read straight into it (the start reads its splash
// picture here before anything shows).
bool readFile(const std::string& path, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // A folder can be opened read-only, so it is refused here rather than at the read.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // One byte more than the size, so that the read that finds the end needs no larger buffer;
    // a file that grows meanwhile is read to its end all the same.
    std::string data(st.st_size > 0 ? std::size_t(st.st_size) + 1 : std::size_t(4096), '\0');
    std::size_t got = 0;
    for (;;) {
        // The buffer doubles when it fills. This covers a file that grew since fstat and one that
        // reported size 0, which starts from 4096 bytes.
        if (got == data.size())
            data.resize(data.size() * 2);
        const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        // A read interrupted by a signal is simply tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    // Drops the spare byte and any unused room, so bytes holds exactly what was read.
    data.resize(got);
    bytes = std::move(data);
    return true;
}

std::uint32_t readLe(const std::string& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    // Little-endian: the bytes 0x36 0x00 0x00 0x00 read back as 54. The caller must ensure that at
    // + bytes lies within b.
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + std::size_t(i)]);
    return v;
}

// An uncompressed 24- or 32-bit BMP (the kind the skin generator writes) decoded without Qt's
// reader: each pixel is written once, into the caller's rows. Answers false, having written
// nothing, for any other kind of file (Qt's reader takes those) and for one that does not hold
// all its rows.
bool decodePlainBmp(const std::string& b, const std::function<BitmapRows(int, int)>& rowsFor)
{
    constexpr std::size_t kFileHeader = 14;
    if (b.size() < kFileHeader + 40 || b[0] != 'B' || b[1] != 'M')
        return false;
    const std::uint32_t pixelsAt = readLe(b, 10, 4);
    const std::uint32_t infoSize = readLe(b, kFileHeader, 4);
    // The earlier size check of at least 54 bytes already covers the fields read below. This bound
    // also keeps pixelsAt checks meaningful.
    if (infoSize < 40 || infoSize > b.size() - kFileHeader)
        return false;
    const auto width = static_cast<std::int32_t>(readLe(b, kFileHeader + 4, 4));
    const auto rawHeight = static_cast<std::int32_t>(readLe(b, kFileHeader + 8, 4));
    const std::uint32_t planes = readLe(b, kFileHeader + 12, 2);
    const std::uint32_t bitCount = readLe(b, kFileHeader + 14, 2);
    const std::uint32_t compression = readLe(b, kFileHeader + 16, 4);
    constexpr std::uint32_t kBiRgb = 0;
    if (planes != 1 || compression != kBiRgb || (bitCount != 24 && bitCount != 32))
        return false;
    // Rows stand bottom-up unless the height is negative.
    constexpr std::int32_t kMaxSide = 1 << 15;
    const bool topDown = rawHeight < 0;
    // Capping each side at 32768 keeps width * 4 and the row arithmetic far from overflow, and
    // avoids negating the lowest int32 value.
    if (width <= 0 || width > kMaxSide || rawHeight == 0 || rawHeight < -kMaxSide || rawHeight > kMaxSide)
        return false;
    const std::int32_t height = topDown ? -rawHeight : rawHeight;
    const std::size_t bytesPerPixel = bitCount / 8;
    // Rows are padded to 4 bytes: a 24-bit picture 3 pixels wide has 9 bytes of pixels and takes
    // 12.
    const std::size_t rowBytes = (std::size_t(width) * bytesPerPixel + 3) & ~std::size_t(3);
    // Dividing instead of multiplying rowBytes by height cannot overflow. The test proves that
    // every row lies inside the buffer.
    if (pixelsAt < kFileHeader + infoSize || pixelsAt > b.size() || (b.size() - pixelsAt) / rowBytes < std::size_t(height))
        return false;
    // rowsFor is reached only after every check has passed, so each earlier false leaves the
    // caller's rows untouched.
    const BitmapRows rows = rowsFor(width, height);
    if (!rows.top)
        return false;
    const auto* data = reinterpret_cast<const unsigned char*>(b.data()) + pixelsAt;
    for (std::int32_t y = 0; y < height; ++y) {
        // A bottom-up file stores the top row last, so output row 0 reads file row height - 1.
        const unsigned char* in = data + rowBytes * std::size_t(topDown ? y : height - 1 - y);
        std::uint32_t* out = rows.top + rows.stride * y;
        for (std::int32_t x = 0; x < width; ++x, in += bytesPerPixel)
            out[x] = 0xff000000u | std::uint32_t(in[2]) << 16 | std::uint32_t(in[1]) << 8 | in[0];
    }
    return true;
}

std::unique_ptr<ResourceImage> decode(HRSRC resource, const char* format)
{
    if (!resource)
        return nullptr;
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(resource->bytes.data()),
                            static_cast<int>(resource->bytes.size()), format))
        return nullptr;
    // QRgb words are 0xAARRGGBB, so on a little-endian machine the bytes are blue, green, red,
    // alpha, matching ResourceImage.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    auto result = std::make_unique<ResourceImage>();
    result->width = argb.width();
    result->height = argb.height();
    result->pixels.resize(std::size_t(argb.width()) * std::size_t(argb.height()));
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        std::copy(row, row + argb.width(), result->pixels.begin() + std::ptrdiff_t(y) * argb.width());
    }
    // A missing key reads as 0. A hot spot of 40 on a 32-wide cursor becomes 31; the max(0, ...)
    // keeps the range valid for an empty picture.
    result->hotSpotX = std::clamp(image.text("HotSpotX").toInt(), 0, std::max(0, argb.width() - 1));
    result->hotSpotY = std::clamp(image.text("HotSpotY").toInt(), 0, std::max(0, argb.height() - 1));
    return result;
}

} // namespace

std::string setResourceFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(resourceMutex);
    // Answers the folder in effect before the change, with the default spelled out when nothing
    // was set.
    std::string before = folderOverride.empty() ? defaultFolder() : folderOverride;
    folderOverride = folder;
    // "/opt/res" is stored as "/opt/res/" so that the type subfolder can be appended directly.
    if (!folderOverride.empty() && folderOverride.back() != '/')
        folderOverride += '/';
    return before;
}

std::string resourceFolder()
{
    std::lock_guard<std::mutex> lock(resourceMutex);
    return folderOverride.empty() ? defaultFolder() : folderOverride;
}

HRSRC FindResource(HINSTANCE, const char* name, int type)
{
    const char* sub = typeFolder(type);
    if (!sub || !safeName(name))
        return nullptr;
    // The name "logo" becomes "<folder>bitmap/LOGO.bmp" for a bitmap, so lookups ignore the case
    // the caller used.
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // resourceFolder takes the mutex itself, so the path is built before the lock is taken here;
    // std::mutex is not recursive.
    const std::string path = resourceFolder() + sub + upper + typeSuffix(type);
    std::lock_guard<std::mutex> lock(resourceMutex);
    auto it = cache.find(path);
    if (it != cache.end())
        return it->second.get();
    auto entry = std::make_unique<ResourceEntry>();
    // A failed read is not cached, so a file that appears later is found on the next call.
    if (!readFile(path, entry->bytes))
        return nullptr;
    // The entry lives behind a unique_ptr, so its address stays fixed as the map grows and the
    // returned HRSRC remains valid.
    return cache.emplace(path, std::move(entry)).first->second.get();
}

HGLOBAL LoadResource(HINSTANCE, HRSRC resource)
{
    // Points into the cached string, which is never removed, so the pointer lasts as long as the
    // process.
    return resource ? resource->bytes.data() : nullptr;
}

const void* LockResource(HGLOBAL data)
{
    return data;
}

std::uint32_t SizeofResource(HINSTANCE, HRSRC resource)
{
    return resource ? static_cast<std::uint32_t>(resource->bytes.size()) : 0;
}

std::unique_ptr<ResourceImage> LoadBitmap(HINSTANCE module, const char* name)
{
    auto image = std::make_unique<ResourceImage>();
    // Sizes the image's own vector and hands out its rows with a stride equal to the width.
    const bool read = LoadBitmapInto(module, name, [&](int width, int height) {
        image->width = width;
        image->height = height;
        image->pixels.resize(std::size_t(width) * std::size_t(height));
        return BitmapRows{image->pixels.data(), width};
    });
    return read ? std::move(image) : nullptr;
}

bool LoadBitmapInto(HINSTANCE module, const char* name, const std::function<BitmapRows(int, int)>& rowsFor)
{
    const HRSRC resource = FindResource(module, name, RT_BITMAP);
    if (!resource)
        return false;
    // The plain decoder writes nothing when it answers false, so handing the same bytes to Qt's
    // reader afterwards is sound.
    if (decodePlainBmp(resource->bytes, rowsFor))
        return true;
    const std::unique_ptr<ResourceImage> image = decode(resource, "BMP");
    // rowsFor has not been called yet, so false here still leaves the caller's rows untouched.
    if (!image || image->width <= 0 || image->height <= 0)
        return false;
    const BitmapRows rows = rowsFor(image->width, image->height);
    if (!rows.top)
        return false;
    // Copies row by row because the caller's stride may be wider than the picture.
    for (int y = 0; y < image->height; ++y)
        std::copy_n(image->pixels.begin() + std::ptrdiff_t(y) * image->width, image->width, rows.top + rows.stride * y);
    return true;
}

bool LoadPlainBitmapInto(HINSTANCE module, const char* name, const std::function<BitmapRows(int, int)>& rowsFor)
{
    const HRSRC resource = FindResource(module, name, RT_BITMAP);
    // No fallback to Qt's reader, so this path never needs the application object.
    return resource && decodePlainBmp(resource->bytes, rowsFor);
}

std::unique_ptr<ResourceImage> LoadCursorImage(HINSTANCE module, const char* name)
{
    // A missing cursor gives decode a null resource, which it answers with null.
    return decode(FindResource(module, name, RT_CURSOR), "PNG");
}

} // namespace pmwin32
