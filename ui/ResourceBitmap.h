// The program's bitmaps (drawn by the skin generator) as 32-bit bitmaps for controls to show.
#pragma once

#include <memory>
#include <string>
#include <thread>

class TBitmap;

// A new 32-bit bitmap of the RT_BITMAP resource of that name; null when missing or unreadable.
std::unique_ptr<TBitmap> loadResourceBitmap(const char* name);
// The same picture decoded straight into bitmap, made 32-bit and of the picture's size; false,
// with the bitmap as it was, when missing or unreadable.
bool loadResourceBitmapInto(const char* name, TBitmap& bitmap);

// One bitmap resource decoded on a thread of its own from the very start of the program, while the
// main thread makes the application object, for the first window that shows it (the splash). Only
// the build's plain BMPs are decoded there (no toolkit reader runs before the application exists);
// whatever the thread does not decode is left to loadResourceBitmapInto on the main thread, which
// answers as it always did. Made and asked by the main thread only, after the resource folder is
// set and while it stays.
class ResourceBitmapAhead {
public:
    explicit ResourceBitmapAhead(const char* name);
    // Waits for the thread; a bitmap not taken is freed.
    ~ResourceBitmapAhead();
    ResourceBitmapAhead(const ResourceBitmapAhead&) = delete;
    ResourceBitmapAhead& operator=(const ResourceBitmapAhead&) = delete;

    // Waits for the decoding that the living ahead began for that name in the resource folder now
    // in force and hands its bitmap over, exactly as loadResourceBitmapInto would have made it;
    // null when there is none, it was of another name or folder, it could not decode the picture,
    // or it was taken already.
    static std::unique_ptr<TBitmap> take(const char* name);

private:
    const std::string name_;
    const std::string folder_;
    std::unique_ptr<TBitmap> decoded_;   // written by the thread only until it is joined
    std::thread thread_;
};
