// Large window images in memory of their own backed by large pages: what the program sees of
// them is an ordinary image (writable, shared by copies that outlive the first), and a
// window's back buffer of that size is one of them and holds what it held before.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/PaintState.h"
#include "platform/vcl/PixelMemory.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// The mapping of /proc/self/smaps that holds address: its start, end and whether the kernel may
// back it with large pages (false when the file says nothing).
struct MappingInfo {
    std::uintptr_t start = 0, end = 0;
    bool largePagesAllowed = false;
    std::size_t residentKb = 0;
};

MappingInfo mappingOf(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    MappingInfo found;
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' ')) {
            inside = from <= at && at < to;
            if (inside)
                found = MappingInfo{from, to, false};
            continue;
        }
        if (inside && line.rfind("THPeligible:", 0) == 0)
            found.largePagesAllowed = line.find('1') != std::string::npos;
        if (inside && line.rfind("Rss:", 0) == 0)
            found.residentKb = std::size_t(std::stoul(line.substr(4)));
    }
    return found;
}

bool largePagesOffered()
{
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(mode, text);
    return text.find("[never]") == std::string::npos && !text.empty();
}

TEST(PixelMemory, ImagesOfEverySizeAreWritableAndLargeOnesLieInAlignedLargePageMemory)
{
    struct Row {
        QSize size;
        bool large;
    };
    const Row rows[] = {
        {QSize(1, 1), false},
        {QSize(300, 200), false},
        {QSize(767, 511), false},    // just under the bound
        {QSize(768, 512), true},     // at the bound: 1.5 MiB
        {QSize(983, 529), true},     // a panel of a main window, under one large page
        {QSize(1024, 768), true},    // a main window, over one
        {QSize(1921, 1201), true},   // a screen's worth and odd
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.size.width()) + "x" + std::to_string(row.size.height()));
        QImage image = pmvcl::newPixelImage(row.size, QImage::Format_RGB32);
        ASSERT_EQ(image.size(), row.size);
        ASSERT_EQ(image.format(), QImage::Format_RGB32);
        EXPECT_EQ(image.bytesPerLine(), row.size.width() * 4);
        EXPECT_EQ(pmvcl::inLargePages(image), row.large);
        if (row.large) {
            const MappingInfo m = mappingOf(image.constBits());
            const auto first = reinterpret_cast<std::uintptr_t>(image.constBits());
            EXPECT_EQ(m.start, first) << "the pixels start the mapping";
            EXPECT_EQ((m.end - m.start) % (std::uintptr_t(2) << 20), 0u) << "whole large pages";
            EXPECT_GE(m.end - m.start, std::uintptr_t(image.sizeInBytes()));
            EXPECT_LT(m.end - m.start, std::uintptr_t(image.sizeInBytes()) + (std::uintptr_t(2) << 20))
                << "no more than the last large page's rest";
            if (largePagesOffered()) {
                EXPECT_TRUE(m.largePagesAllowed) << "advised for large pages";
            }
        }
        // Every pixel takes what is written, up to the last.
        image.fill(QColor(0x12, 0x34, 0x56));
        EXPECT_EQ(image.pixel(row.size.width() - 1, row.size.height() - 1), qRgb(0x12, 0x34, 0x56));
        EXPECT_EQ(image.pixel(0, 0), qRgb(0x12, 0x34, 0x56));
    }
}

TEST(PixelMemory, CopiesKeepThePixelsAfterTheFirstGoesAndWritingACopyLeavesTheOtherAlone)
{
    const QSize size(1100, 700);
    auto first = std::make_unique<QImage>(pmvcl::newPixelImage(size, QImage::Format_RGB32));
    ASSERT_TRUE(pmvcl::inLargePages(*first));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            first->setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
    QImage kept = *first;
    QImage written = *first;
    first.reset();
    written.setPixel(5, 6, qRgb(1, 2, 3));   // detaches: a copy of its own
    for (int y = 0; y < size.height(); y += 7)
        for (int x = 0; x < size.width(); x += 5)
            ASSERT_EQ(kept.pixel(x, y), qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
    EXPECT_EQ(kept.pixel(5, 6), qRgb(5, 6, 5 ^ 6));
    EXPECT_EQ(written.pixel(5, 6), qRgb(1, 2, 3));
    kept = QImage();
    EXPECT_EQ(written.pixel(9, 9), qRgb(9, 9, 0));
}

// A window that leaves its client unpainted: its back buffer shows the window's colour.
class Unpainted : public TCustomControl {
protected:
    void Paint() override {}
};

TEST(PixelMemory, AWindowsLargeBackBufferIsMadeInLargePagesFilledWithItsColourAndGrowsKeepingItsPixels)
{
    TForm form;
    form.SetBounds(0, 0, 1200, 800);
    Unpainted panel;
    panel.SetColor(TColor(0x3070B0));
    panel.SetBounds(0, 0, 983, 529);
    panel.SetParent(&form);
    form.Show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QImage* buffer = panel.BackBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(pmvcl::inLargePages(*buffer));
    const QRgb colour = qRgb(0xB0, 0x70, 0x30);
    EXPECT_EQ(buffer->pixel(0, 0), colour);
    EXPECT_EQ(buffer->pixel(982, 528), colour);
    buffer->setPixel(10, 10, qRgb(1, 2, 3));
    // Grown: a new buffer that starts from the old pixels and the colour beyond them.
    panel.SetBounds(0, 0, 1100, 600);
    buffer = panel.BackBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->size(), QSize(1100, 600));
    EXPECT_TRUE(pmvcl::inLargePages(*buffer));
    EXPECT_EQ(buffer->pixel(10, 10), qRgb(1, 2, 3));
    EXPECT_EQ(buffer->pixel(1099, 599), colour);
    EXPECT_EQ(buffer->pixel(982, 528), colour);
}

// Memory of its own that nothing touched yet, shared like a window system's pixels, as an image
// of 32-bit pixels.
struct Untouched {
    static constexpr int kWidth = 1024, kHeight = 768;
    std::size_t bytes = std::size_t(kWidth) * kHeight * 4;
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    QImage image{static_cast<uchar*>(memory), kWidth, kHeight, kWidth * 4, QImage::Format_RGB32};
    ~Untouched() { ::munmap(memory, bytes); }
    std::size_t residentKb() const { return mappingOf(memory).residentKb; }
};

TEST(PixelMemory, TheRowsAPaintWillFillAreBroughtInAtOnceKeepingTheirPixels)
{
    Untouched fresh;
    ASSERT_NE(fresh.memory, MAP_FAILED);
    ASSERT_EQ(fresh.residentKb(), 0u);
    // Rows 100 to 499 of the whole width: 400 rows of 4 KiB, and not one row more than a page.
    ASSERT_TRUE(pmvcl::populateRows(fresh.image, QRect(0, 100, 1024, 400)));
    EXPECT_GE(fresh.residentKb(), 400u * 4);
    EXPECT_LE(fresh.residentKb(), 402u * 4);
    EXPECT_TRUE(pmvcl::populateRows(fresh.image, QRect(0, 0, 1024, 768)));
    EXPECT_GE(fresh.residentKb(), 768u * 4);

    // Pixels already there stay as they are, also in the rows' partial pages at either end.
    Untouched written;
    for (int y = 0; y < Untouched::kHeight; y += 3)
        for (int x = 0; x < Untouched::kWidth; x += 7)
            written.image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, 7));
    EXPECT_TRUE(pmvcl::populateRows(written.image, QRect(13, 5, 500, 700)));
    for (int y = 0; y < Untouched::kHeight; y += 3)
        for (int x = 0; x < Untouched::kWidth; x += 7)
            ASSERT_EQ(written.image.pixel(x, y), qRgb(x & 0xFF, y & 0xFF, 7));
    // Nothing outside the image, nothing for an empty rectangle.
    EXPECT_FALSE(pmvcl::populateRows(written.image, QRect(2000, 0, 10, 10)));
    EXPECT_FALSE(pmvcl::populateRows(QImage(), QRect(0, 0, 10, 10)));
}

} // namespace

namespace {

TEST(PixelMemory, RowsBroughtInAndTouchedAheadAreInWithTheirPixelsAndNothingOutsideTheImageIsRead)
{
    Untouched fresh;
    ASSERT_NE(fresh.memory, MAP_FAILED);
    ASSERT_TRUE(pmvcl::populateAndTouchRows(fresh.image, QRect(0, 100, 1024, 400)));
    EXPECT_GE(fresh.residentKb(), 400u * 4);
    EXPECT_LE(fresh.residentKb(), 402u * 4);

    // Images whose pixels begin and end inside a page (heap memory of odd sizes, a view starting
    // mid-row): every page of the rows is read, no byte before the first pixel or after the last
    // (the address checker stops a read outside), and the pixels stay as they were.
    struct Case {
        const char* name;
        QSize size;
        QRect rows;
    };
    const Case cases[] = {
        {"whole image", {333, 257}, {0, 0, 333, 257}},
        {"a part in the middle", {1021, 77}, {13, 5, 500, 60}},
        {"sticking out of the image", {97, 45}, {50, 30, 400, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(c.size, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
        const QImage before = image.copy();
        // A view one row and three pixels in: its first pixel lies inside a page.
        const QImage view(image.constBits() + image.bytesPerLine() + 12, image.width() - 3, image.height() - 1,
                          image.bytesPerLine(), image.format());
        EXPECT_TRUE(pmvcl::populateAndTouchRows(image, c.rows));
        EXPECT_TRUE(pmvcl::populateAndTouchRows(view, c.rows));
        EXPECT_EQ(image, before);
    }
    EXPECT_FALSE(pmvcl::populateAndTouchRows(fresh.image, QRect(2000, 0, 10, 10)));
    EXPECT_FALSE(pmvcl::populateAndTouchRows(QImage(), QRect(0, 0, 10, 10)));
}

} // namespace
