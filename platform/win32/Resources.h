// Resources of the program module by name: raw data (skin descriptions and images, dialog
// templates), bitmaps and cursors. They are files in one folder that the build lays out beside
// the programs: "resources/rcdata/NAME", "resources/bitmap/NAME.bmp" and "resources/cursor/NAME.png"
// (a 32-bit picture whose text keys "HotSpotX" and "HotSpotY" give the hot spot). Names are
// matched without regard to case, as the system matches resource names; a name that is missing, or
// that could leave the folder, answers null.
#pragma once
#include "platform/win32/ModuleInfo.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pmwin32 {

// The resource types our code asks for.
enum ResourceType : int { RT_CURSOR = 1, RT_BITMAP = 2, RT_RCDATA = 10 };

struct ResourceEntry;
using HRSRC = const ResourceEntry*;
using HGLOBAL = const void*;

// The resource of that name and type, read once and kept for the life of the process; null when
// there is none. The module may be null (the program) or the program's own instance.
HRSRC FindResource(HINSTANCE module, const char* name, int type);
// The resource's bytes (kept by the process, never freed by the caller); null for null.
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
const void* LockResource(HGLOBAL data);
// The size of the resource's bytes; 0 for null.
std::uint32_t SizeofResource(HINSTANCE module, HRSRC resource);

// A decoded bitmap or cursor: 32-bit words (bytes blue, green, red, alpha), rows packed, top row
// first. A bitmap's alpha is 255.
struct ResourceImage {
    int width = 0;
    int height = 0;
    int hotSpotX = 0; // cursors only
    int hotSpotY = 0;
    std::vector<std::uint32_t> pixels;
};

// The RT_BITMAP resource of that name as a new image; null when missing or unreadable.
std::unique_ptr<ResourceImage> LoadBitmap(HINSTANCE module, const char* name);
// Where a bitmap's rows go: the first pixel of its top row and the distance in 32-bit words from
// one row to the next, for rows of at least the picture's width.
struct BitmapRows {
    std::uint32_t* top = nullptr;
    std::ptrdiff_t stride = 0;
};
// The RT_BITMAP resource of that name written once straight into the rows that rowsFor gives for
// its size (called once, only when the picture reads whole), in ResourceImage's pixel layout.
// Answers false, without calling rowsFor, when missing or unreadable.
bool LoadBitmapInto(HINSTANCE module, const char* name, const std::function<BitmapRows(int width, int height)>& rowsFor);
// As LoadBitmapInto for the uncompressed 24- and 32-bit BMPs the build writes, decoded without the
// toolkit's readers: callable on any thread, also before the application object exists. Answers
// false for a missing resource and for any other kind of picture, which only LoadBitmapInto reads.
bool LoadPlainBitmapInto(HINSTANCE module, const char* name, const std::function<BitmapRows(int width, int height)>& rowsFor);
// The program cursor of that name as a new image with its hot spot; null when missing or
// unreadable. A hot spot outside the picture is moved to its nearest pixel.
std::unique_ptr<ResourceImage> LoadCursorImage(HINSTANCE module, const char* name);

// The folder the resources are served from, ending with "/": "resources/" beside the running
// program unless set. Setting "" returns to that default. Answers the folder set before.
std::string setResourceFolder(const std::string& folder);
std::string resourceFolder();

} // namespace pmwin32
