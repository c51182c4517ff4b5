// The JPEG loader: JPEG files with their Exif data and thumbnail previews.
#include "imageio/loaders/GImageLoaderJPG.h"

#include "imageio/exif/ExifTags.h"
#include "imageio/loaders/GImage.h"

GImageLoaderJPG::GImageLoaderJPG() { saveOptions.setInt("Quality", 75); }

ImageIoResult GImageLoaderJPG::readHeader(GStream& stream, GImage& image, GPreviewRequest* preview) {
    ExifTags* created = nullptr;
    if (image.readExif || preview) {
        created = new ExifTags;
        (void)created->read(stream); // leaves the stream at offset 0 whatever it found
        image.exif = created;
    }
    const ImageIoResult r = readJpegHeader(stream, image, preview, true);
    // Tags nobody asked for, or of a file that is no JPEG, are not handed on.
    if (created && (!image.readExif || r != IoResult::Ok)) {
        delete created;
        image.exif = nullptr;
    }
    return r;
}

ImageIoResult GImageLoaderJPG::readImage(GStream& stream, GImage& image) { return readJpegImage(stream, image); }

ImageIoResult GImageLoaderJPG::write(GStream& stream, GImage& image) { return writeJpeg(stream, image); }
