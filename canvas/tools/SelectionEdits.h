// What the selection tools do to a picture's selection until the picture's own undoable selection
// commands take these calls over: the mask changes and the window shows them.
#pragma once
#include "libs/GCL/GRect.h"

#include <string>

class PictureWindow;

// The rectangle or the ellipse inscribed in it, combined by the mode (0 new, 1 add, 2 subtract),
// its edge blurred by the radius.
void selectShape(PictureWindow& frame, int mode, const GRect& rect, int blur, bool ellipse);
// Puts the text on the system clipboard; false when the clipboard refused it.
bool copyTextToClipboard(const std::string& text);
