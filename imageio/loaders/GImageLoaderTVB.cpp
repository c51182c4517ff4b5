// The TVB loader: a complete JPEG stream scrambled byte by byte through GTVBStream.
#include "imageio/loaders/GImageLoaderTVB.h"

#include "imageio/codecs/GTVBStream.h"

// One name for both load and save options, so the key a file is written with is also the one
// looked up for reading.
static const char* const kKeyOption = "ScrambleKey";

GImageLoaderTVB::GImageLoaderTVB() {
    saveOptions.setInt("Quality", 95);
    saveOptions.setString(kKeyOption, kDefaultKey);
    loadOptions.setString(kKeyOption, kDefaultKey);
}

// Uses the option's string when hasParam reports it with kind 8 and it reads back; otherwise
// kDefaultKey.
GString GImageLoaderTVB::key(const GParamSet& options) const {
    GString k;
    if (options.hasParam(kKeyOption, 8) && options.getString(kKeyOption, k))
        return k;
    return kDefaultKey;
}

ImageIoResult GImageLoaderTVB::readHeader(GStream& stream, GImage& image, GPreviewRequest* preview) {
    // GTVBStream sits between the file and the JPEG reader, so the shared JPEG code sees plain
    // bytes; true allows the Exif thumbnail path.
    GTVBStream plain(stream, key(loadOptions));
    return readJpegHeader(plain, image, preview, true);
}

ImageIoResult GImageLoaderTVB::readImage(GStream& stream, GImage& image) {
    GTVBStream plain(stream, key(loadOptions));
    return readJpegImage(plain, image);
}

ImageIoResult GImageLoaderTVB::write(GStream& stream, GImage& image) {
    // Writing takes the key from the save options, which may differ from the load key.
    GTVBStream plain(stream, key(saveOptions));
    return writeJpeg(plain, image);
}
