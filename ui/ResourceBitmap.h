// The program's bitmaps (drawn by the skin generator) as 32-bit bitmaps for controls to show.
#pragma once

#include <memory>

class TBitmap;

// A new 32-bit bitmap of the RT_BITMAP resource of that name; null when missing or unreadable.
std::unique_ptr<TBitmap> loadResourceBitmap(const char* name);
