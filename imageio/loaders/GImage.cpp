// The image being loaded or saved: choosing the loader, driving it, and writing files safely.
#include "imageio/loaders/GImage.h"

#include "imageio/loaders/GImageLoader.h"
#include "imageio/loaders/GImageLoaderPool.h"
#include "imageio/loaders/SafeFileWriter.h"
#include "libs/GCL/GFileStream.h"
#include "model/pixels/ProgressListener.h"

GImage::GImage(GImageLoaderPool* p) : pool(p) {}

GImage::~GImage() = default;

GImageFormat GImage::format() const { return loader ? loader->format() : GFormat::None; }

// The old loader goes first, so an unknown format or a missing pool leaves no loader at all.
void GImage::setFormat(GImageFormat f) {
    loader.reset();
    if (f != GFormat::None && pool)
        loader.reset(pool->createLoader(f));
}

// Called before each probe so that layers or decode state left by a failed loader do not reach the
// next one.
void GImage::resetHeader() {
    layers.clear();
    pixelsOpaque = false;
    pixelFormat = 0;
    xDpi = yDpi = 0;
    cxImage.reset();
}

// Runs readHeader of a loader on the file, opening a fresh file stream for a stream loader. A size
// known from an earlier reading of a given version of the file is kept only when the file opened
// is still that version.
static ImageIoResult readHeaderOf(GImageLoader& loader, const GString& fileName, GImage& image,
                                  GPreviewRequest* preview) {
    // A known size survives only when the preview names a known file and the opened stream has
    // that same identity. The file-loader path passes null, so there a known size is always
    // cleared.
    auto keepKnownFor = [preview](const GFileIdentity* opened) {
        if (preview && preview->knownFile.isKnown() && !(opened && *opened == preview->knownFile))
            preview->knownWidth = preview->knownHeight = 0;
    };
    // The `static_cast` relies on `isStreamLoader` matching the loader's actual class. Each call
    // opens its own stream on the file.
    if (loader.isStreamLoader()) {
        GFileStream stream(fileName, 0, 0);
        keepKnownFor(&stream.identity());
        return static_cast<GStreamImageLoader&>(loader).readHeader(stream, image, preview);
    }
    keepKnownFor(nullptr);
    return static_cast<GFileImageLoader&>(loader).readHeader(fileName, image, preview);
}

ImageIoResult GImage::open(const GString& fileName, GPreviewRequest* preview) {
    try {
        // Clearing the loader first means any failure below leaves none behind.
        loader.reset();
        if (!pool)
            return IoResult::NoLoader;
        // The loader found by name is used even when its header read fails; probing happens only
        // when no loader is found.
        if (GImageLoader* chosen = pool->loaderForFile(fileName)) {
            loader.reset(chosen);
            return readHeaderOf(*loader, fileName, *this, preview);
        }
        for (GImageFormat f : pool->formats()) {
            if (f == GFormat::WMF)
                continue; // metafiles take part only through their extensions
            // Probes use the pool's loader, which is not taken into `loader`. On success a fresh
            // loader of that format is created, while the header fields and decode state written
            // by the probe stay in the image for `load`.
            GImageLoader* probe = pool->loader(f);
            resetHeader();
            ImageIoResult r = readHeaderOf(*probe, fileName, *this, preview);
            if (r == IoResult::Ok) {
                loader.reset(pool->createLoader(f));
                return IoResult::Ok;
            }
        }
        // Nothing matched, so whatever the last probe left is cleared.
        resetHeader();
        return IoResult::NoLoader;
    } catch (...) {
        return IoResult::ReadWriteFailure;
    }
}

ImageIoResult GImage::openStream(GStream& stream, GImageFormat f, GPreviewRequest* preview) {
    try {
        if (!pool || !pool->hasFormat(f))
            return IoResult::NoLoader;
        // A loader that reads only named files cannot take a stream.
        if (!pool->loader(f)->isStreamLoader())
            return IoResult::NeedsStreamLoader;
        loader.reset(pool->createLoader(f));
        return static_cast<GStreamImageLoader&>(*loader).readHeader(stream, *this, preview);
    } catch (...) {
        return IoResult::ReadWriteFailure;
    }
}

ImageIoResult GImage::load(const GString& fileName) {
    if (!loader)
        return IoResult::NoLoader;
    try {
        ImageIoResult r;
        if (loader->isStreamLoader()) {
            GFileStream stream(fileName, 0, 0);
            r = static_cast<GStreamImageLoader&>(*loader).readImage(stream, *this);
        } else {
            r = static_cast<GFileImageLoader&>(*loader).readImage(fileName, *this);
        }
        // Runs after any result, so pixels a failed decode partly wrote still get alpha 255 when
        // the loader has no alpha.
        fillOpaqueAlpha();
        progressFinish();
        return r;
    } catch (...) {
        return IoResult::ReadWriteFailure;
    }
}

ImageIoResult GImage::loadStream(GStream& stream) {
    if (!loader)
        return IoResult::NoLoader;
    if (!loader->isStreamLoader())
        return IoResult::NeedsStreamLoader;
    try {
        ImageIoResult r = static_cast<GStreamImageLoader&>(*loader).readImage(stream, *this);
        fillOpaqueAlpha();
        progressFinish();
        return r;
    } catch (...) {
        return IoResult::ReadWriteFailure;
    }
}

ImageIoResult GImage::save(const GString& fileName) {
    if (!loader)
        return IoResult::NoLoader;
    try {
        // Writing goes to the writer's temporary file, never directly to `fileName`.
        SafeFileWriter target(fileName.c_str());
        if (!target.begin())
            return IoResult::ReadWriteFailure;
        ImageIoResult r;
        if (loader->isStreamLoader()) {
            GFileStream stream(GString(target.tempName().c_str()), 3, 2);
            r = static_cast<GStreamImageLoader&>(*loader).write(stream, *this);
            // Flushing and checking for errors before closing makes a failed buffered write count
            // as a failure instead of being committed.
            if (r == IoResult::Ok && (!stream.flush() || stream.hasError()))
                r = IoResult::ReadWriteFailure;
            if (r == IoResult::Ok && !stream.close())
                r = IoResult::ReadWriteFailure;
        } else {
            r = static_cast<GFileImageLoader&>(*loader).write(GString(target.tempName().c_str()), *this);
        }
        progressFinish();
        // The temporary file replaces the target only when the loader and the stream both
        // succeeded.
        if (r == IoResult::Ok && !target.commit())
            r = IoResult::ReadWriteFailure;
        return r; // the writer's destructor removes the temporary file when nothing was committed
    } catch (...) {
        return IoResult::ReadWriteFailure;
    }
}

GParamSet* GImage::loadOptions() {
    return loader && loader->hasLoadOptions() ? &loader->loadOptions : nullptr;
}

GParamSet* GImage::saveOptions() {
    return loader && loader->hasSaveOptions() ? &loader->saveOptions : nullptr;
}

void GImage::encodingLimits(GEncodingLimits& limits) const {
    if (!loader)
        return;
    loader->addEncodingLimits(*this, limits);
    // Adds the single-layer restriction only for images with two or more layers whose loader lacks
    // layer support.
    if (!loader->supportsLayers() && layers.size() >= 2)
        limits.push_back({GEncodingLimit::OneLayer, 0});
}

void GImage::fillOpaqueAlpha() {
    // Skipped when the loader keeps alpha or `readImage` already made every pixel opaque.
    if (!loader || loader->supportsAlpha() || pixelsOpaque)
        return;
    for (GLayerDesc& l : layers) {
        if (!l.pixels)
            continue;
        // Byte 3 of each little-endian pixel word is its alpha; whole words vectorise.
        std::uint32_t* p = l.pixels;
        // The count is 64-bit, so large width x height products do not overflow.
        const std::uint64_t n = l.pixelCount();
        for (std::uint64_t i = 0; i < n; ++i)
            p[i] |= 0xFF000000u;
    }
}

void GImage::progressStart(int total) {
    // The total is cast to unsigned for the listener.
    if (progress)
        progress->begin(static_cast<std::uint32_t>(total));
}
void GImage::progressStep(int done) {
    if (progress)
        progress->step(static_cast<std::uint32_t>(done));
}
void GImage::progressFinish() {
    if (progress)
        progress->end();
}
