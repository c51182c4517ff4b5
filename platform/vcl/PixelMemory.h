// Memory for large window images (back buffers) that costs little to touch the first time.
#pragma once
#include <QImage>
#include <QSize>

namespace pmvcl {

// The size from which a window image is placed in memory of its own, in large pages.
constexpr qsizetype kLargePixelBytes = qsizetype(3) << 19;   // 1.5 MiB

// A new image of the given size and format, its pixels not yet set (the caller fills them). From
// kLargePixelBytes on, its pixels lie in a mapping of their own, aligned to and sized in the
// system's large pages and advised to be backed by them: a window's first fill then faults in a
// few large pages instead of hundreds of small ones. Copies share the pixels as usual (the
// mapping goes with the last of them). A null image when there is no memory.
QImage newPixelImage(QSize size, QImage::Format format);

// Whether an image's pixels lie in such a mapping (what a test can see).
bool inLargePages(const QImage& image);

// Brings the memory of the rows of rect in image (a window system's shared pixels, which cannot
// have large pages) into the process in one call before a paint writes them all: faulting them
// in one by one as the paint first touches them costs several times as much. Contents stay as
// they are. False where the system cannot.
bool populateRows(const QImage& image, const QRect& rect);

// populateRows, then a read of every page of those rows by the calling thread: on a virtual
// machine a page the system brought in still costs its first touch (the machine maps it then),
// and that touch is what makes a later paint of the rows cheap. Meant for a thread of its own
// while nothing writes the rows; contents stay as they are.
bool populateAndTouchRows(const QImage& image, const QRect& rect);

} // namespace pmvcl
