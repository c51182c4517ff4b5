// The image loader interface and its bases: a loader reads or writes one format for a GImage.
#pragma once
#include "imageio/loaders/GImageFormat.h"
#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GString.h"

class GImage;
class GStream;

// One loader per format. The pool keeps one instance of each as the template of its option sets;
// every GImage gets a fresh copy. Loaders report failures only by ImageIoResult codes and let no
// exception out of the GImage operations.
class GImageLoader {
public:
    GImageLoader() = default;
    GImageLoader(const GImageLoader&) = delete;
    GImageLoader& operator=(const GImageLoader&) = delete;
    virtual ~GImageLoader();

    virtual GImageFormat format() const = 0;
    virtual GString description() const = 0;
    // Lower case, ";"-separated; the first entry is the default extension.
    virtual GString extensions() const = 0;
    virtual bool supportsAlpha() const { return false; }
    virtual bool supportsLayers() const { return false; }
    virtual bool hasOptionalAlpha() const { return false; }
    virtual bool isStreamLoader() const = 0;
    virtual bool canLoad() const = 0;
    virtual bool showInOpenDialog() const { return true; }
    virtual bool hasLoadOptions() const { return false; }
    virtual bool canSave() const = 0;
    virtual bool hasSaveOptions() const = 0;
    // Appends the restrictions this format puts on saving the image; the base adds none.
    virtual void addEncodingLimits(const GImage& image, GEncodingLimits& limits) const {}

    GString errorText;     // last error text of the decoding kit
    GParamSet loadOptions; // consulted by readHeader/readImage
    GParamSet saveOptions; // consulted by write
};

// A loader whose operations receive the file name and open the file themselves.
class GFileImageLoader : public GImageLoader {
public:
    bool isStreamLoader() const final { return false; }
    // Recognises the file, appends the layer descriptors and optionally renders a preview.
    [[nodiscard]] virtual ImageIoResult readHeader(const GString& fileName, GImage& image,
                                                   GPreviewRequest* preview);
    // Decodes the pixels into the buffers of the image's descriptors.
    [[nodiscard]] virtual ImageIoResult readImage(const GString& fileName, GImage& image);
    // Encodes the image's descriptors into the file.
    [[nodiscard]] virtual ImageIoResult write(const GString& fileName, GImage& image);
};

// A loader whose operations receive an open stream, positioned by the caller (GImage opens a fresh
// file stream at offset 0 for each operation).
class GStreamImageLoader : public GImageLoader {
public:
    bool isStreamLoader() const final { return true; }
    [[nodiscard]] virtual ImageIoResult readHeader(GStream& stream, GImage& image, GPreviewRequest* preview);
    [[nodiscard]] virtual ImageIoResult readImage(GStream& stream, GImage& image);
    [[nodiscard]] virtual ImageIoResult write(GStream& stream, GImage& image);
};

// A file loader whose decoding and encoding go through the CxImage stand-in (GIF, ICO, WMF).
// The three operations are provided by the CxImage-based loaders' own unit.
class GCxImageLoader : public GFileImageLoader {
public:
    bool canLoad() const override { return true; }
    bool canSave() const override { return true; }
    // The kit's type id of the format: GIF 1, ICO 2, WMF 3.
    virtual int cxImageType() const = 0;

    // Decodes the file once into the image's decode state (13 and the kit's error text when it
    // cannot), appends its descriptor and renders a bilinear preview when asked.
    [[nodiscard]] ImageIoResult readHeader(const GString& fileName, GImage& image, GPreviewRequest* preview) override;
    // Draws the decoded picture into the first descriptor; 2 without a decoded picture.
    [[nodiscard]] ImageIoResult readImage(const GString& fileName, GImage& image) override;
    // Saves the first descriptor in the kit's type: 0, or 19 when the kit cannot write it.
    [[nodiscard]] ImageIoResult write(const GString& fileName, GImage& image) override;
};
