// A JPEG picture the program was started with, read and decoded on a thread of its own while the
// windows are built, for the open of the same file to take instead of reading it again.
#pragma once
#include "libs/GCL/GFileIdentity.h"
#include "libs/GCL/GString.h"

#include <memory>
#include <string>
#include <thread>

class GImage;
class GImageLoaderPool;
class MemChunk;

// What the thread made of the file: its header and Exif tags as the JPEG loader read them (with
// Exif always read), and the pixels, 32 bits each, decoded whole. Nothing is left when the file
// is not named as a JPEG or is none, cannot be read whole or changed while it was read: its open
// then reads it as always.
struct ReadAheadPicture {
    std::unique_ptr<GImageLoaderPool> pool; // the image's loader came from it
    std::unique_ptr<GImage> image;          // one layer; its pixel pointer points into pixels
    std::unique_ptr<MemChunk> pixels;
    GFileIdentity file;                     // the file as it was read
    ReadAheadPicture();
    ~ReadAheadPicture();                    // deletes the image's Exif tags still there
};

class PictureReadAhead {
public:
    // Starts reading the file at the absolute path. Nothing is shown to the user whatever happens:
    // a file that does not read leaves nothing, and its open says what it always says.
    explicit PictureReadAhead(const GString& path);
    // Waits for the thread; what was read and not taken is freed.
    ~PictureReadAhead();
    PictureReadAhead(const PictureReadAhead&) = delete;
    PictureReadAhead& operator=(const PictureReadAhead&) = delete;

    // Waits until the reading has ended; what was read stays for take.
    void waitUntilRead();

    // For the open of path: null at once for another path. For its own path it waits for the
    // thread, then hands over what it read when the file is still that very file (the same
    // identity as when it was read), else null. Asked once: later asks give null, and what was
    // read is freed when not handed over.
    std::unique_ptr<ReadAheadPicture> take(const GString& path);

private:
    void run();

    const std::string path_;
    std::unique_ptr<ReadAheadPicture> result_; // written by the thread only until it is joined
    std::thread thread_;
};
