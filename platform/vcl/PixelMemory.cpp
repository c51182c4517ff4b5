// Window images in large pages.
#include "platform/vcl/PixelMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace pmvcl {

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

struct Mapping {
    void* start;
    std::size_t length;
};

void unmap(void* info)
{
    auto* m = static_cast<Mapping*>(info);
    ::munmap(m->start, m->length);
    delete m;
}

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

} // namespace

QImage newPixelImage(QSize size, QImage::Format format)
{
    if (size.isEmpty())
        return QImage();
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const qsizetype bytes = bytesPerLine * size.height();
    if (bytes < kLargePixelBytes || QImage::toPixelFormat(format).bitsPerPixel() != 32)
        return QImage(size, format);
    // Whole large pages at a large page's boundary: a large page only backs an aligned range
    // that the mapping covers whole. The part left over at either end is given back.
    const std::size_t length = (std::size_t(bytes) + kLargePage - 1) / kLargePage * kLargePage;
    void* raw = ::mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return QImage(size, format);
    const auto base = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (base + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1);
    if (aligned > base)
        ::munmap(raw, aligned - base);
    if (const std::size_t tail = base + length + kLargePage - (aligned + length))
        ::munmap(reinterpret_cast<void*>(aligned + length), tail);
    auto* start = reinterpret_cast<void*>(aligned);
    // Advice only: without large pages the mapping is ordinary memory.
    (void)::madvise(start, length, MADV_HUGEPAGE);
    auto* mapping = new Mapping{start, length};
    QImage image(static_cast<uchar*>(start), size.width(), size.height(), bytesPerLine, format, unmap, mapping);
    if (image.isNull())
        unmap(mapping);
    return image;
}

bool inLargePages(const QImage& image)
{
    if (image.isNull() || image.sizeInBytes() < kLargePixelBytes)
        return false;
    const auto at = reinterpret_cast<std::uintptr_t>(image.constBits());
    return at % kLargePage == 0;
}

namespace {

// The pages from the first row's first pixel to the last row's end; false when there are none.
bool pagesOfRows(const QImage& image, const QRect& rect, std::uintptr_t& from, std::uintptr_t& to)
{
    const QRect rows = rect & image.rect();
    if (rows.isEmpty() || image.depth() != 32)
        return false;
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(image.constScanLine(rows.top())) + std::uintptr_t(rows.left()) * 4;
    const auto end = reinterpret_cast<std::uintptr_t>(image.constScanLine(rows.bottom())) + std::uintptr_t(rows.right() + 1) * 4;
    from = first & ~(page - 1);
    to = (end + page - 1) & ~(page - 1);
    return true;
}

} // namespace

bool populateRows(const QImage& image, const QRect& rect)
{
    std::uintptr_t from = 0, to = 0;
    return pagesOfRows(image, rect, from, to)
        && ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0;
}

bool populateAndTouchRows(const QImage& image, const QRect& rect)
{
    std::uintptr_t from = 0, to = 0;
    if (!pagesOfRows(image, rect, from, to))
        return false;
    (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    // Only the pixels inside the image are read: the rows' first and last pages may begin or end
    // outside it.
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto low = reinterpret_cast<std::uintptr_t>(image.constBits());
    const auto high = low + std::uintptr_t(image.sizeInBytes());
    for (std::uintptr_t at = std::max(from, low); at < std::min(to, high); at = (at + page) & ~(page - 1))
        (void)*reinterpret_cast<const volatile uchar*>(at);
    return true;
}

} // namespace pmvcl
