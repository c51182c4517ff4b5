// The loader service: the application's single entry point to image files.
#pragma once
#include "imageio/loaders/GImageFormat.h"
#include "model/pixels/ProgressListener.h"

#include "libs/GCL/GFileIdentity.h"
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GSize.h"
#include "libs/GCL/GString.h"

#include <cstdint>
#include <memory>

class ExifTags;
class FormatOptionsDialogs;
class GImage;
class GImageLoaderPool;
class GParamSet;
class GStream;
class GUsageLog;
class JpegRowSink;
class MemChunk;
class PictureReadAhead;
class Selection;
struct Thumbnail;

namespace PM {
class Picture;
}

// Result of loading (and saving) a picture.
enum LoadResult : int {
    kLoadDone = 0,
    kLoadVariantNotSupported = 1, // the loader recognised the file but not this variant
    kLoadFailed = 2,              // no loader, header, pixels, building or writing failed
    kLoadCancelled = 3,           // the options dialog was cancelled, or a restriction declined
};

// The settings of the settings ini that loading and saving follow.
struct LoaderSettings {
    bool jpx = true;                  // "JPX" of "Dialogs": apply sidecars, delete them after saving
    bool jpxImportDescription = true; // "JPXImportDescription" of "Dialogs": caption as text object
    bool readExif = true;             // "ReadExif" of "Misc": keep the Exif data of JPEG files
};

// Owns the loader pool (one loader of each format) and turns its format-neutral images into
// pictures and back; reads headers and previews, shows the encoder option dialogs, loads and
// saves selection masks, and answers questions about the formats for the file dialogs.
class LoaderSrv
{
public:
    LoaderSrv();
    ~LoaderSrv();
    LoaderSrv(const LoaderSrv &) = delete;
    LoaderSrv &operator=(const LoaderSrv &) = delete;

    // Wiring by the application shell (borrowed; null turns the service off).
    void setUsageLog(GUsageLog *log) { usageLog_ = log; }
    void setOptionsDialogs(FormatOptionsDialogs *dialogs) { dialogs_ = dialogs; }
    // The program folder (ending with "/"); files under its "Media/" and "skins/pm/" are not
    // counted as usage. The folder of the running program by default.
    void setProgramFolder(const GFileName &folder) { programFolder_ = folder; }
    LoaderSettings &settings() { return settings_; }
    // A picture being read ahead of its open (owned): the first load of its path takes it when
    // that file is unchanged. Dropping it (null) waits for its reading and frees what was read.
    void setReadAhead(std::unique_ptr<PictureReadAhead> readAhead);

    // The formats, ascending by id, and what the registered loaders tell about them.
    ImageFormatVector formats() const;
    GString formatName(GImageFormat format) const;
    GString formatExtensions(GImageFormat format) const;
    GString defaultExtension(GImageFormat format) const;
    bool showInOpenDialog(GImageFormat format) const;
    bool canSave(GImageFormat format) const;
    bool supportsLayers(GImageFormat format) const;
    // The loader's answer, but always false for BMP.
    bool hasSaveOptions(GImageFormat format) const;
    // The persistent save options of the format (null when not registered).
    GParamSet *saveOptions(GImageFormat format) const;
    // Shows the format's encoder option dialog on a copy of its save options and keeps the copy
    // on OK; true when the format has such a dialog.
    bool editSaveOptions(GImageFormat format);

    // Reads a file into a new picture (kind 3 and 4: the editor picture kinds); on kLoadDone the
    // caller owns the picture, otherwise it is null.
    [[nodiscard]] LoadResult load(const GString &path, PM::Picture *&picture, int kind, bool readExif,
                                  bool withProgress, const GParamSet *options);
    // Reads a flattened picture from a seekable stream (format 0 lets the loaders probe).
    [[nodiscard]] LoadResult loadFromStream(GStream &stream, GImageFormat format, PM::Picture *&picture);
    // Decodes a JPEG stream row by row into the sink's rows, without building a picture: the
    // pixels loadFromStream gives for it. kLoadFailed for a stream that is no JPEG it can read,
    // a size the sink refuses, or memory the sink cannot have. scaleDenom 2, 4 or 8 decodes it
    // reduced to that fraction (each side rounded up). Uses no state of a service: any thread
    // may call it.
    [[nodiscard]] static LoadResult decodeJpegRows(GStream &stream, JpegRowSink &sink, int scaleDenom = 1);
    // Reads only the header, optionally with a preview scaled into the buffer (32-bit pixels,
    // rows of maxPreview.width pixels). Given exif, a JPEG read whole hands over the Exif tags
    // its header reading looked for (a block is there when tags->block is set), so that the file
    // need not be read again for them; other files leave it empty.
    // Given known, what an earlier reading of the same file gave, a loader that finds the preview
    // elsewhere in the file need not read the picture's header again; info then keeps known's
    // header. Given also knownFile, the file as it was at that reading, known holds only while the
    // file opened is still the same; a file changed since is read whole. A file that fails to read
    // fails as it does without.
    [[nodiscard]] bool readInfo(const GString &path, Thumbnail &info, bool withPreview, GSize maxPreview,
                                uint32_t *previewPixels, std::unique_ptr<ExifTags> *exif = nullptr,
                                const Thumbnail *known = nullptr, const GFileIdentity *knownFile = nullptr);
    // The image that save writes: one descriptor per layer pointing into the layers' pixels.
    GImage *createImage(PM::Picture &picture, GImageFormat format);
    // Writes a picture, asking the format's restrictions as questions.
    [[nodiscard]] LoadResult save(const GString &path, PM::Picture &picture, GImageFormat format,
                                  const GParamSet *options);

    // Selection mask files ("PAMF").
    [[nodiscard]] bool loadMask(const GString &path, PM::Picture *picture);
    // The mask file into the selection (the part that fits); false, after telling the user, when
    // the file is no mask or cannot be read whole.
    [[nodiscard]] bool loadMaskInto(const GString &path, Selection &selection);
    [[nodiscard]] bool saveMask(const GString &path, PM::Picture *picture);

private:
    void countUsage(const char *prefix, const GString &path) const;
    // After a Photo CD failed at the resolution chosen: loads it at the largest smaller one that
    // works, when the user agrees to it.
    LoadResult loadLargestPcdResolution(const GString &path, PM::Picture *&picture, int kind, bool readExif,
                                        bool withProgress, const GParamSet *options, int chosen);
    // Builds the picture of the kind from the image's descriptors and points them at its layers.
    // With decoded, the pixels of the image's only layer, decoded already: the picture takes them.
    PM::Picture *buildPicture(GImage &image, int kind, std::unique_ptr<MemChunk> decoded = nullptr);

    std::unique_ptr<GImageLoaderPool> pool_;
    ProgressListener progress_;
    LoaderSettings settings_;
    GUsageLog *usageLog_ = nullptr;
    FormatOptionsDialogs *dialogs_ = nullptr;
    GFileName programFolder_;
    // While a Photo CD is loaded again at a smaller resolution: that resolution, asked of nobody.
    int pcdFallbackResolution_ = 0;
    std::unique_ptr<PictureReadAhead> readAhead_;
};
