// The window's composited pixels, kept as a ring.
#include "canvas/view/ViewBackBuffer.h"

#include "libs/GUI/GCanvas.h"

ViewBackBuffer::ViewBackBuffer(const GSize& size) : map_(size)
{
    // Both origins start at 0, so a new buffer's window and map positions coincide, and every
    // pixel stays 0 until a render writes it.
    map_.fill(uint32_t(0));
}

void ViewBackBuffer::scroll(int dx, int dy)
{
    // An empty map would make wrap divide by zero, so the scroll is dropped.
    if (width() <= 0 || height() <= 0)
        return;
    // Window pixel x now shows old window pixel x - dx, which lies at map x - dx + origin.
    originX_ = wrap(originX_ - dx % width(), width());
    // Taking dy modulo the height first keeps the sum small. With height 100, origin 10 and dy 30,
    // the origin becomes wrap(-20, 100) = 80, so window row 30 reads map row (30 + 80) mod 100 =
    // 10, the row that window row 0 showed before.
    originY_ = wrap(originY_ - dy % height(), height());
}

void ViewBackBuffer::read(const GRect& window, PixMapARGB32& to, const GPoint& at) const
{
    // Each piece lands at its offset from the window rectangle's corner, so the pieces reassemble
    // the rectangle in the destination at `at`.
    forPieces(window, [&](const GRect& piece, const GPoint& mapAt) {
        to.copyRect(map_, GRect(mapAt, GSize(piece.right - piece.left, piece.bottom - piece.top)),
                    GPoint(at.x + piece.left - window.left, at.y + piece.top - window.top));
    });
}

void ViewBackBuffer::write(const PixMapARGB32& from, const GRect& fromRect, const GPoint& windowAt)
{
    // The window rectangle has fromRect's size. forPieces clips it to the window, and the source
    // point moves by the same amount, so the parts of fromRect that fall outside the window are
    // not copied.
    const GRect window(windowAt, GSize(fromRect.right - fromRect.left, fromRect.bottom - fromRect.top));
    forPieces(window, [&](const GRect& piece, const GPoint& mapAt) {
        const GPoint source(fromRect.left + piece.left - window.left, fromRect.top + piece.top - window.top);
        map_.copyRect(from, GRect(source, GSize(piece.right - piece.left, piece.bottom - piece.top)), mapAt);
    });
}

void ViewBackBuffer::draw(GCanvas& canvas, const GRect& window) const
{
    // Each piece is drawn at its own window place from its map place; the canvas gets the whole
    // map's data and size to find that source rectangle.
    forPieces(window, [&](const GRect& piece, const GPoint& mapAt) {
        (void)canvas.drawPixels(piece, GRect(mapAt, GSize(piece.right - piece.left, piece.bottom - piece.top)),
                                map_.data(), map_.size());
    });
}
