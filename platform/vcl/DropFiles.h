// Files dropped from the desktop's file manager on a window: the window hears WM_DROPFILES with a
// drop handle in WParam, asks the handle for the files and lets it go.
#pragma once
#include "platform/vcl/VclTypes.h"

#include <string>
#include <vector>

constexpr unsigned WM_DROPFILES = 0x0233;

// The files of one drop: local paths, in the order the drop listed them; where it was dropped,
// in screen coordinates, and on which window.
struct DropFileList {
    std::vector<std::string> files;
    TPoint screenPoint;
    HWND window = 0;
};
using HDROP = DropFileList*;

// While accepted, a drop of local files on the window posts it WM_DROPFILES with a new handle the
// window must hand to DragFinish. Drops of anything else (web addresses, text) are not taken.
void DragAcceptFiles(HWND window, bool accept);
// With index 0xFFFFFFFF, the number of files. Otherwise the length in bytes of the index's name
// when buffer is null, else the name copied into buffer (at most size - 1 bytes and a zero) and
// the bytes copied; 0 for an index out of range.
unsigned DragQueryFile(HDROP drop, unsigned index, char* buffer, unsigned size);
// The point of the drop in its window's client coordinates; false (point unchanged) when the
// window is gone.
bool DragQueryPoint(HDROP drop, TPoint* point);
// Frees the handle.
void DragFinish(HDROP drop);
