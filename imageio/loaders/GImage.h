// The image being loaded or saved: its loader, layer descriptors, resolution and Exif tags.
#pragma once
#include "imageio/loaders/GImageFormat.h"
#include "libs/GCL/GString.h"

#include <cstdint>
#include <memory>
#include <vector>

class ExifTags;
class GImageLoader;
class GImageLoaderPool;
class GParamSet;
class GProgressListener;
class GStream;

// One layer of the image being loaded or saved; copied by value. The pixels belong to the caller.
struct GLayerDesc {
    std::uint32_t width = 0, height = 0;
    GString name;
    bool visible = true;
    std::int32_t x = 0, y = 0;       // top-left corner in picture coordinates
    std::int32_t transparency = 0;   // 0 opaque .. 100 invisible
    std::int32_t mixOp = 0;          // blend mode 0..18
    std::int16_t pixelFormat = 0;    // 32 for 32-bit pixels; set by the caller
    std::uint32_t* pixels = nullptr; // width x height, rows top first, bytes B,G,R,A; not owned

    std::uint64_t pixelCount() const { return std::uint64_t(width) * height; }
};
using GLayerDescs = std::vector<GLayerDesc>;

// What a loader may leave decoded in the image between readHeader and readImage (the CxImage-based
// loaders keep their decode here); owned by the image.
class GImageDecodeState {
public:
    virtual ~GImageDecodeState() = default;
};

class GImage {
public:
    explicit GImage(GImageLoaderPool* pool = nullptr);
    GImage(const GImage&) = delete;
    GImage& operator=(const GImage&) = delete;
    virtual ~GImage();

    // The current loader's format, 0 without a loader.
    GImageFormat format() const;
    // Replaces the current loader by a new one of the format from the pool (none for 0).
    void setFormat(GImageFormat format);

    // Chooses a loader by the file's extension, else by probing every loader but WMF in ascending
    // id, and reads the header (and a preview when asked).
    [[nodiscard]] ImageIoResult open(const GString& fileName, GPreviewRequest* preview = nullptr);
    // Reads the header of a picture of a known format from an open stream.
    [[nodiscard]] ImageIoResult openStream(GStream& stream, GImageFormat format, GPreviewRequest* preview = nullptr);
    // Decodes the pixels into the descriptors' buffers, then makes them opaque unless the loader keeps alpha.
    [[nodiscard]] ImageIoResult load(const GString& fileName);
    [[nodiscard]] ImageIoResult loadStream(GStream& stream);
    // Writes the image with the current loader. The file is written beside the target and renamed
    // over it only on success, so a failed save leaves an existing file as it was.
    [[nodiscard]] ImageIoResult save(const GString& fileName);

    // The current loader's option sets when it has any, else null.
    GParamSet* loadOptions();
    GParamSet* saveOptions();
    // The current format's save restrictions for this image.
    void encodingLimits(GEncodingLimits& limits) const;
    void addLayer(const GLayerDesc& layer) { layers.push_back(layer); }
    // Alpha 255 in every layer unless the current loader supports alpha.
    void fillOpaqueAlpha();

    GImageLoader* currentLoader() const { return loader.get(); }

    // Progress reports of the loaders go through these; no listener, no report.
    void progressStart(int total);
    void progressStep(int done);
    void progressFinish();

    std::int16_t pixelFormat = 0;
    GLayerDescs layers;
    std::uint32_t xDpi = 0, yDpi = 0;
    bool readExif = false;
    ExifTags* exif = nullptr;              // not owned
    GImageLoaderPool* pool = nullptr;      // not owned
    std::unique_ptr<GImageLoader> loader;  // owned
    GProgressListener* progress = nullptr; // not owned
    std::unique_ptr<GImageDecodeState> cxImage;
    // Set by a readImage that wrote alpha 255 into every pixel itself, so that fillOpaqueAlpha
    // need not pass over the pixels again.
    bool pixelsOpaque = false;

private:
    // Clears what a failed header read may have left: descriptors, size fields, decode state.
    void resetHeader();
};
