// What the selection tools do to a picture's selection.
#include "canvas/tools/SelectionEdits.h"

#include "canvas/PictureWindow.h"
#include "model/picture/Picture.h"

#include "platform/win32/Ole.h"

#include <cstring>

// Backs the selection tools with two helpers: selectShape makes a rectangle or ellipse selection
// on the window's picture and repaints only when the picture reports a change, and
// copyTextToClipboard hands a null-terminated copy of a string to the system clipboard as CF_TEXT.
void selectShape(PictureWindow& frame, int mode, const GRect& rect, int blur, bool ellipse)
{
    PM::Picture* picture = frame.picture();
    if (!picture)
        return;
    const ClipRect r(rect.left, rect.top, rect.right, rect.bottom);
    const uint8_t m = uint8_t(mode);
    if (ellipse ? picture->selectEllipse(m, r, blur) : picture->selectRectangle(m, r, blur))
        frame.invalidateAll();
}

bool copyTextToClipboard(const std::string& text)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!block)
        return false;
    if (void* bytes = GlobalLock(block)) {
        std::memcpy(bytes, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    }
    const CLIPFORMAT format = CF_TEXT;
    const bool ok = setClipboardBlocks(&format, &block, 1);
    GlobalFree(block);
    return ok;
}
