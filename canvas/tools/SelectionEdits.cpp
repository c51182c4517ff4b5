// What the selection tools do to a picture's selection.
#include "canvas/tools/SelectionEdits.h"

#include "canvas/PictureWindow.h"
#include "model/picture/Picture.h"
#include "model/pixels/Selection.h"

#include "platform/win32/Ole.h"

#include <cstring>

void selectShape(PictureWindow& frame, int mode, const GRect& rect, int blur, bool ellipse)
{
    PM::Picture* picture = frame.picture();
    Selection* sel = picture ? picture->selection() : nullptr;
    if (!sel)
        return;
    const bool done = ellipse ? sel->selectEllipse(mode, rect, blur) : sel->selectRect(mode, rect, blur);
    if (!done)
        return;
    sel->updateBounds();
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
