// The program's bitmaps (drawn by the skin generator) as 32-bit bitmaps for controls to show.
#pragma once

#include <memory>

class TBitmap;

// A new 32-bit bitmap of the RT_BITMAP resource of that name; null when missing or unreadable.
std::unique_ptr<TBitmap> loadResourceBitmap(const char* name);
// The same picture decoded straight into bitmap, made 32-bit and of the picture's size; false,
// with the bitmap as it was, when missing or unreadable.
bool loadResourceBitmapInto(const char* name, TBitmap& bitmap);
