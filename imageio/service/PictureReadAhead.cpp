// Reading a start's picture ahead of its open.
#include "imageio/service/PictureReadAhead.h"

#include "imageio/exif/ExifTags.h"
#include "imageio/loaders/GImage.h"
#include "imageio/loaders/GImageLoader.h"
#include "imageio/loaders/GImageLoaderPool.h"
#include "libs/GCL/GFileStream.h"
#include "model/pixels/MemChunk.h"
#include "model/pixels/MemSrv.h"

#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The reading thread's niceness: where it and the main thread want the same core, the main thread,
// building the windows, wins it.
constexpr int kReadAheadNice = 10;

// The identity of the regular file at the path now; unknown when there is none.
GFileIdentity identityAt(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return GFileIdentity();
    return fileIdentityOf(st);
}

// The pixel memory of pictures read ahead. The core installs its own service while the thread may
// already run, so the thread does not ask for the installed one; a service keeps no account of its
// blocks, and this one stays for the life of the program, as the pictures holding its blocks may.
MemSrv& readAheadMemory()
{
    static MemSrv* const service = new MemSrv;
    return *service;
}

} // namespace

ReadAheadPicture::ReadAheadPicture() = default;

ReadAheadPicture::~ReadAheadPicture()
{
    if (image) {
        delete image->exif;
        image->exif = nullptr;
    }
}

PictureReadAhead::PictureReadAhead(const GString& path) : path_(path.c_str())
{
    if (!path_.empty() && path_[0] == '/')
        thread_ = std::thread([this] { run(); });
}

PictureReadAhead::~PictureReadAhead()
{
    waitUntilRead();
}

void PictureReadAhead::waitUntilRead()
{
    if (thread_.joinable())
        thread_.join();
}

void PictureReadAhead::run()
{
    // The windows being built come first: this thread takes what time the start leaves, and its
    // pages are made present by its own writes rather than by one more thread beside it.
    (void)::setpriority(PRIO_PROCESS, id_t(::gettid()), kReadAheadNice);
    const GFileIdentity before = identityAt(path_);
    if (!before.isKnown())
        return;
    const GString path(path_.c_str());
    auto read = std::make_unique<ReadAheadPicture>();
    read->pool = std::make_unique<GImageLoaderPool>();
    read->image.reset(read->pool->newImage());
    GImage* image = read->image.get();
    if (!image)
        return;
    // Only a file named as a JPEG, and only if it is one: its open asks nothing, it is what cameras
    // write, and its loader reads on any thread. The loaders of other formats are not run here.
    const std::unique_ptr<GImageLoader> named(read->pool->loaderForFile(path));
    if (!named || named->format() != GFormat::JPG)
        return;
    image->readExif = true;
    if (image->open(path) != IoResult::Ok || image->format() != GFormat::JPG || image->layers.size() != 1)
        return;
    GLayerDesc& layer = image->layers[0];
    const std::uint64_t bytes = layer.pixelCount() * 4;
    if (layer.pixelCount() == 0 || layer.pixelCount() > std::uint64_t(kMaxMapPixels) || bytes > 0x7FFFFFFFu)
        return;
    read->pixels.reset(MemChunk::create(readAheadMemory(), std::int32_t(bytes), false));
    if (!read->pixels)
        return;
    layer.pixelFormat = 32;
    layer.pixels = reinterpret_cast<std::uint32_t*>(read->pixels->data());
    try {
        GFileStream stream(path, 0, 0);
        // The bytes decoded are those of the file whose header was read.
        if (!(stream.identity() == before) || image->loadStream(stream) != IoResult::Ok)
            return;
    } catch (const GExFileStreamError&) {
        return;
    }
    read->file = before;
    result_ = std::move(read);
}

std::unique_ptr<ReadAheadPicture> PictureReadAhead::take(const GString& path)
{
    if (std::strcmp(path.c_str(), path_.c_str()) != 0)
        return nullptr;
    waitUntilRead();
    std::unique_ptr<ReadAheadPicture> read = std::move(result_);
    if (!read || !(identityAt(path_) == read->file))
        return nullptr;
    return read;
}
