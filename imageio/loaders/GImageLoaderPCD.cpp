// The PCD loader over the Photo CD plane decoding and the Photo CD decoder.
#include "imageio/loaders/GImageLoaderPCD.h"

#include "imageio/codecs/CodecAdaptor.h"
#include "imageio/loaders/GImage.h"
#include "imageio/codecs/PcdCodec.h"
#include "imageio/codecs/PcdImage.h"
#include "libs/GCL/GFileStream.h"

// A fresh loader asks for resolution 3, and LimitResolution stays false until a file check sets
// it.
GImageLoaderPCD::GImageLoaderPCD()
{
    loadOptions.setBool("LimitResolution", false);
    loadOptions.setInt("Resolution", 3);
}

// Reads the whole named file and runs the Photo CD check. LimitResolution is updated when the
// check passes, or when it fails on a file of at least kPcdBaseFileSize bytes. The check's result
// is returned.
ImageIoResult GImageLoaderPCD::readChecked(const GString& fileName, FileBytes& file)
{
    GFileStream stream(fileName, 0, 0);
    if (!readWholeStream(stream, file)) return IoResult::ReadWriteFailure;
    bool limit = false;
    codec::Result r = codec::pcdCheckFile(file, limit);
    if (r == codec::Ok || file.size() >= codec::kPcdBaseFileSize) loadOptions.setBool("LimitResolution", limit);
    return ImageIoResult(r);
}

ImageIoResult GImageLoaderPCD::readHeader(const GString& fileName, GImage& image, GPreviewRequest* preview)
{
    FileBytes file;
    if (ImageIoResult r = readChecked(fileName, file)) return r;
    int orientation = codec::pcdOrientation(file);
    image.pixelFormat = 24;
    // An odd orientation is portrait, so the header size swaps to 512 x 768.
    bool turned = orientation & 1;
    addCanvas(image, turned ? 512 : 768, turned ? 768 : 512);
    if (!preview) return IoResult::Ok;
    PreviewBridge bridge(*preview);
    return bridge.done(codec::pcdPreview(file, orientation, bridge.target));
}

ImageIoResult GImageLoaderPCD::readImage(const GString& fileName, GImage& image)
{
    int32_t resolution = 3;
    (void)loadOptions.getInt("Resolution", resolution);
    FileBytes file;
    // The file is checked before the option is validated, so LimitResolution is updated even when
    // the read then ends with BadOption.
    if (ImageIoResult r = readChecked(fileName, file)) return r;
    if (resolution <= 0) return IoResult::BadOption;
    // Resolutions 1 to 3 are decoded from the planes stored in the file. The target size is
    // swapped for odd orientations, as in readHeader.
    if (resolution <= 3) {
        int orientation = codec::pcdOrientation(file);
        int w, h;
        codec::pcdResolutionSize(resolution, w, h);
        if (orientation & 1) std::swap(w, h);
        if (ImageIoResult r = checkTarget(image, w, h)) return r;
        return ImageIoResult(codec::pcdDecodePlanes(file, resolution, orientation, image.layers[0].pixels));
    }
    // Higher resolutions go through the Photo CD decoder on its own vector of the bytes; any
    // nonzero answer from it gives ReadWriteFailure.
    PcdImage pcd;
    if (pcdOpenBytes(pcd, std::vector<uint8_t>(file.data(), file.data() + file.size())) != 0) return IoResult::ReadWriteFailure;
    int left = 0, top = 0, width = 0, height = 0;
    if (pcdSelect(pcd, resolution, 0, pcdRotation(pcd, 0), left, top, width, height) != 0) return IoResult::ReadWriteFailure;
    if (pcdDecodeHighResolution(pcd) != 0) return IoResult::ReadWriteFailure;
    if (ImageIoResult r = checkTarget(image, width, height)) return r;
    std::vector<uint8_t> row(size_t(width) * 3);
    uint32_t* out = image.layers[0].pixels;
    image.progressStart(height);
    for (int y = 0; y < height; ++y) {
        if (pcdReadRow(pcd, y, row.data()) != 0) return IoResult::ReadWriteFailure;
        uint32_t* dst = out + size_t(y) * size_t(width);
        // The 3 bytes of each pixel fill bits 23..0, and the top byte already in the target is
        // kept: bytes 0x10, 0x20, 0x30 over 0xFF000000 give 0xFF102030.
        for (int x = 0; x < width; ++x)
            dst[x] = (dst[x] & 0xFF000000u) | (uint32_t(row[3 * size_t(x)]) << 16) | (uint32_t(row[3 * size_t(x) + 1]) << 8) |
                     row[3 * size_t(x) + 2];
        image.progressStep(y);
    }
    return IoResult::Ok;
}
