// The image loader bases: defaults of the operations a loader does not implement.
#include "imageio/loaders/GImageLoader.h"

GImageLoader::~GImageLoader() = default;

// A file loader that overrides none of these reports each operation by its own not-implemented
// code rather than by a failure.
ImageIoResult GFileImageLoader::readHeader(const GString&, GImage&, GPreviewRequest*) {
    return IoResult::HeaderNotImplemented;
}
ImageIoResult GFileImageLoader::readImage(const GString&, GImage&) { return IoResult::ReadNotImplemented; }
ImageIoResult GFileImageLoader::write(const GString&, GImage&) { return IoResult::WriteNotImplemented; }

// Stream loaders get the same three codes, so callers can treat both bases alike.
ImageIoResult GStreamImageLoader::readHeader(GStream&, GImage&, GPreviewRequest*) {
    return IoResult::HeaderNotImplemented;
}
ImageIoResult GStreamImageLoader::readImage(GStream&, GImage&) { return IoResult::ReadNotImplemented; }
ImageIoResult GStreamImageLoader::write(GStream&, GImage&) { return IoResult::WriteNotImplemented; }
