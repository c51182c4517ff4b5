// What the selection tools share: a shape selected as one undo step, and the clipboard text.
#pragma once
#include "libs/GCL/GRect.h"

#include <string>

class PictureWindow;

// The rectangle or the ellipse inscribed in it, combined by the mode (0 new, 1 add, 2 subtract),
// its edge blurred by the radius, filed as one undo step; the window shows the change.
void selectShape(PictureWindow& frame, int mode, const GRect& rect, int blur, bool ellipse);
// Puts the text on the system clipboard; false when the clipboard refused it.
bool copyTextToClipboard(const std::string& text);
