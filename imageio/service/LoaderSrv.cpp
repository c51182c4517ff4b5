// The loader service: the application's single entry point to image files.
#include "imageio/service/LoaderSrv.h"

#include "imageio/exif/ExifTags.h"
#include "imageio/service/FormatOptionsDialogs.h"
#include "imageio/loaders/GImage.h"
#include "imageio/loaders/GImageLoader.h"
#include "imageio/loaders/GImageLoaderPool.h"
#include "imageio/loaders/JPGLoader.h"
#include "imageio/service/JPX.h"
#include "imageio/service/PictureReadAhead.h"
#include "imageio/loaders/SafeFileWriter.h"
#include "imageio/service/Thumbnail.h"
#include "model/picture/EditorPictures.h"
#include "model/picture/Layer.h"
#include "model/pixels/MemChunk.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/picture/Picture.h"
#include "model/pixels/Selection.h"

#include "libs/GCL/GExNoMemory.h"
#include "libs/GCL/GFileStream.h"
#include "libs/GCL/GModule.h"
#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GSysUtils.h"
#include "libs/GCL/GTmpWaitCursor.h"
#include "libs/GCL/GUsageLog.h"
#include "libs/GCL/StringIds.h"
#include "platform/win32/MessageBox.h"

#include <climits>
#include <filesystem>
#include <new>
#include <utility>

namespace {

// Message texts.
constexpr int kMsgObjectsNotSaved = 49854;
// Each message id is passed to LoadRStrG to fetch its text: save turns the restrictions an image
// reports into these questions, and the two mask-loading ids serve loadMaskInto's error boxes.
constexpr int kMsgGreyscaleOnly = 50317;
constexpr int kMsgContinue = 50318;
constexpr int kMsgMax256Colours = 50319;
constexpr int kMsgMax255Pixels = 50320;
constexpr int kMsgLoadError = 49490;
constexpr int kMsgMaskNotRecognised = 49491;

// Bytes 0-3 hold the "PAMF" tag, 4-5 the width and 6-7 the height (high byte first), and byte 8 is
// written as 0 and not checked on reading.
constexpr int kMaskHeaderSize = 9;

const char *const kProgramTitle = "PictoMender";

// Yes/No question with the warning icon; true for Yes.
bool askYesNo(const GString &text)
{
    // Falls back to the platform message box when no options dialogs are wired, or when they
    // decline to show the question; any answer other than Yes counts as No.
    return pmwin32::messageBox({kProgramTitle, text.c_str(), pmwin32::MB_YESNO | pmwin32::MB_ICONWARNING}) ==
           pmwin32::IDYES;
}

// Shows the message text with only an OK button and a stop icon, so the user can just acknowledge
// it.
void errorBox(int messageId)
{
    pmwin32::messageBox({kProgramTitle, LoadRStrG(messageId).c_str(), pmwin32::MB_OK | pmwin32::MB_ICONSTOP});
}

// The names of the Photo CD resolutions 1..5, as the resolution dialog shows them.
constexpr int kPcdResolutionTexts[5] = {49269, 49270, 49271, 49172, 49173};

// The Photo CD background sizes by "Resolution" 1..5.
bool pcdSize(int resolution, int &w, int &h)
{
    // The rows are landscape sizes for resolutions 1 to 5; for example, resolution 3 gives 768 by
    // 512, and load swaps the pair for portrait files.
    static const int sizes[5][2] = {{192, 128}, {384, 256}, {768, 512}, {1536, 1024}, {3072, 2048}};
    // Out-of-range values return false and leave w and h untouched, and load then zeroes the layer
    // size so that buildPicture refuses it.
    if (resolution < 1 || resolution > 5)
        return false;
    w = sizes[resolution - 1][0];
    h = sizes[resolution - 1][1];
    return true;
}

// The text after the last "." of the path's name part, upper-cased; "" without one.
GString upperExtension(const GString &path)
{
    // Only the name part is looked at, so a dot in a folder name does not count; countUsage
    // appends the result, for example "LoadFileFormat" plus "PNG".
    GFileName name(path);
    return name.getExtension().toUpper();
}

// A descriptor's size as a picture size; false for sizes no picture can have.
bool descSize(const GLayerDesc &d, GSize &size)
{
    // The int32 limits guard the casts into GSize, and kMaxImagePixels caps width times height, so
    // a corrupt header cannot make buildPicture allocate an absurd layer.
    if (d.width == 0 || d.height == 0 || d.width > uint32_t(INT_MAX) || d.height > uint32_t(INT_MAX) ||
        d.pixelCount() > kMaxImagePixels)
        return false;
    size = GSize(int32_t(d.width), int32_t(d.height));
    return true;
}

// Asks for a layer's pages ahead of the decoder, which writes them all.
void prefaultPixels(const PixMap &map)
{
    // A pix map without a chunk is skipped; this is only a head start on page faults, and the
    // decoder writes the pixels either way.
    if (const MemChunk *chunk = map.chunk())
        chunk->prefault();
}

} // namespace

// The pool is created first because every format query and load goes through it, and the program
// folder defaults to the running module's folder.
LoaderSrv::LoaderSrv() : pool_(std::make_unique<GImageLoaderPool>()), programFolder_(moduleFolder())
{
    // Loaders report progress in percent on this shared listener, which load and save attach to an
    // image only while it decodes or writes.
    progress_.setRange(0, 100);
}

// Defined here, not in the header, because the pool and the read-ahead are only forward-declared
// there, and unique_ptr needs the complete types to delete them.
LoaderSrv::~LoaderSrv() = default;

void LoaderSrv::setReadAhead(std::unique_ptr<PictureReadAhead> readAhead)
{
    // Replacing it destroys any earlier read-ahead, which per the header waits for that reading to
    // finish.
    readAhead_ = std::move(readAhead);
}

// ---- questions about the formats ----

ImageFormatVector LoaderSrv::formats() const
{
    return pool_->formats();
}

GString LoaderSrv::formatName(GImageFormat format) const
{
    // A format the pool does not know yields the literal "Unknown" rather than an empty string, as
    // does formatExtensions.
    GString s;
    if (!pool_->description(format, s))
        return "Unknown";
    return s;
}

GString LoaderSrv::formatExtensions(GImageFormat format) const
{
    GString s;
    if (!pool_->extensions(format, s))
        return "Unknown";
    return s;
}

GString LoaderSrv::defaultExtension(GImageFormat format) const
{
    // The first entry of a semicolon-separated list is the default: "ABC;DEF" gives "ABC", and a
    // list without a semicolon is returned whole, including "Unknown".
    const GString list = formatExtensions(format);
    const int32_t semicolon = list.find(";");
    return semicolon < 0 ? list : list.left(semicolon);
}

bool LoaderSrv::showInOpenDialog(GImageFormat format) const
{
    // The pool's own return value says whether it knows the format; the answer counts only when
    // both it and the flag are true, which this and the next two queries share.
    bool b = false;
    return pool_->showInOpenDialog(format, b) && b;
}

bool LoaderSrv::canSave(GImageFormat format) const
{
    bool b = false;
    return pool_->canSave(format, b) && b;
}

bool LoaderSrv::supportsLayers(GImageFormat format) const
{
    bool b = false;
    return pool_->supportsLayers(format, b) && b;
}

bool LoaderSrv::hasSaveOptions(GImageFormat format) const
{
    // BMP is reported as having no save options whatever its loader says.
    if (format == GFormat::BMP)
        return false;
    bool b = false;
    return pool_->hasSaveOptions(format, b) && b;
}

GParamSet *LoaderSrv::saveOptions(GImageFormat format) const
{
    return pool_->saveOptions(format);
}

bool LoaderSrv::editSaveOptions(GImageFormat format)
{
    // Formats without persistent save options have nothing to edit, so they return false before
    // any dialog is chosen.
    GParamSet *options = pool_->saveOptions(format);
    if (!options)
        return false;
    FormatOptionsDialogs::Dialog dialog;
    switch (format) {
    case GFormat::GIF: dialog = FormatOptionsDialogs::kGIFEncoder; break;
    case GFormat::JPG: dialog = FormatOptionsDialogs::kJPGEncoder; break;
    case GFormat::PPM: dialog = FormatOptionsDialogs::kPPMEncoder; break;
    case GFormat::PGM: dialog = FormatOptionsDialogs::kPGMEncoder; break;
    case GFormat::PSD: dialog = FormatOptionsDialogs::kPSDEncoder; break;
    case GFormat::TGA: dialog = FormatOptionsDialogs::kTGAEncoder; break;
    case GFormat::TIF: dialog = FormatOptionsDialogs::kTIFEncoder; break;
    default: return false;
    }
    // The dialog edits a clone, so cancelling leaves the persistent options as they were; they are
    // overwritten only on OK.
    std::unique_ptr<GParamSet> copy(options->clone());
    if (dialogs_ && copy && dialogs_->showModal(dialog, *copy) == FormatOptionsDialogs::kOk)
        options->assign(*copy);
    // True means the format has a dialog, even when the user cancelled or no dialogs object is
    // wired.
    return true;
}

// ---- loading ----

void LoaderSrv::countUsage(const char *prefix, const GString &path) const
{
    // Without a usage log, counting is switched off.
    if (!usageLog_)
        return;
    GString name(prefix);
    name += upperExtension(path);
    usageLog_->count(name);
}

PM::Picture *LoaderSrv::buildPicture(GImage &image, int kind, std::unique_ptr<MemChunk> decoded)
{
    // The first descriptor sets the picture size and becomes its background; every later one
    // becomes an object layer.
    if (image.layers.empty())
        return nullptr;
    GSize size;
    if (!descSize(image.layers[0], size))
        return nullptr;
    std::unique_ptr<PM::Picture> picture;
    try {
        // The editor picture kinds for the skin and template editors; every other kind is plain.
        if (kind == 3)
            picture = std::make_unique<PM::GcEditorPicture>(size);
        else if (kind == 4)
            picture = std::make_unique<PM::TemplateEditorPicture>(size);
        else
            picture = std::make_unique<PM::Picture>(size);
    } catch (const GExNoMemory &) {
        // A failed allocation of the picture is reported as null, which every caller maps to
        // kLoadFailed.
        return nullptr;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    GLayerDesc &first = image.layers[0];
    // The loader is told to decode into 32-bit pixels, the format the picture's pix maps hold.
    first.pixelFormat = 32;
    PixMapARGB32 *background = picture->background()->pixMap();
    if (decoded) {
        // The pixels are there already: the background takes them over instead of its own block,
        // which nobody wrote yet.
        if (image.layers.size() != 1 || !background->takeStorage(std::move(decoded)))
            return nullptr;
    } else {
        // Every layer is decoded whole right after this: its pages are made present meanwhile.
        prefaultPixels(*background);
    }
    // From here the loader decodes straight into the background, so the picture must stay alive
    // until the image has loaded.
    first.pixels = background->data();
    try {
        // Objects are appended in descriptor order, each after the previous one, at position -1.
        for (std::size_t i = 1; i < image.layers.size(); ++i) {
            GLayerDesc &d = image.layers[i];
            GSize objectSize;
            if (!descSize(d, objectSize))
                return nullptr;
            // Each object is placed at its descriptor's x and y and takes over its name,
            // visibility, transparency and mix operation.
            auto object = std::make_unique<PM::Object>(GPoint(d.x, d.y), objectSize, picture.get());
            object->setName(d.name);
            object->setVisible(d.visible ? 1 : 0);
            object->setTransparency(d.transparency);
            object->setMixOp(uint8_t(d.mixOp));
            // Ownership moves to the picture here, and raw stays valid for pointing the descriptor
            // at its pixels.
            PM::Object *raw = object.release();
            picture->insertLayer(raw, -1);
            d.pixelFormat = 32;
            d.pixels = raw->pixMap()->data();
            prefaultPixels(*raw->pixMap());
        }
    } catch (const GExNoMemory &) {
        // On failure the local unique_ptr still owns the picture and frees it together with the
        // objects already inserted.
        return nullptr;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    return picture.release();
}

LoadResult LoaderSrv::load(const GString &path, PM::Picture *&picture, int kind, bool readExif, bool withProgress,
                           const GParamSet *options)
{
    // Cleared first, so every early return leaves the caller with null.
    picture = nullptr;
    // The guard object shows the wait cursor for as long as load runs, including through the
    // fallback in loadLargestPcdResolution.
    GTmpWaitCursor wait;
    // The start's picture read ahead: taken as it was decoded when this is its open and the file is
    // still the one read. It outlives the image, whose loader came from its pool.
    std::unique_ptr<ReadAheadPicture> early;
    // Only a plain open without options may use the read-ahead, since editor picture kinds or load
    // options would need a different decoding.
    if (readAhead_ && kind == 0 && !options)
        early = readAhead_->take(path);
    // A read-ahead image was opened and decoded already; otherwise the pool supplies a fresh image
    // that still needs open and load.
    std::unique_ptr<GImage> image(early ? early->image.release() : pool_->newImage());
    if (!image)
        return kLoadFailed;
    // Exif tags belong to whoever takes the pointer; until a picture does, this guard deletes them.
    struct ExifGuard {
        // Holds a reference, so it must be declared after image and destroyed before it; members
        // declared earlier are destroyed later.
        GImage &image;
        ~ExifGuard()
        {
            delete image.exif;
            image.exif = nullptr;
        }
    } exifGuard{*image};

    // Exif is kept only when both the caller and the ReadExif setting ask for it.
    image->readExif = readExif && settings_.readExif;
    if (early && !image->readExif) {
        // Read ahead with its Exif tags, which this open does not keep.
        delete image->exif;
        image->exif = nullptr;
    }
    // A read-ahead image skips the header step because its open already succeeded.
    const ImageIoResult header = early ? IoResult::Ok : image->open(path);
    if (header == IoResult::Unsupported)
        return kLoadVariantNotSupported;
    if (header != IoResult::Ok)
        return kLoadFailed;

    const GImageFormat format = image->format();
    if (GParamSet *loadOptions = image->loadOptions()) {
        // The caller's options are laid over the loader's persistent options, which stay merged
        // for the next load as well.
        loadOptions->merge(options);
        if (format == GFormat::PCD) {
            std::unique_ptr<GParamSet> copy(loadOptions->clone());
            if (!copy)
                return kLoadFailed;
            // During a fallback retry the resolution is set without asking; otherwise the decoder
            // dialog picks it, and cancelling ends the load.
            if (pcdFallbackResolution_ > 0)
                copy->setInt("Resolution", pcdFallbackResolution_);
            else if (dialogs_ &&
                     dialogs_->showModal(FormatOptionsDialogs::kPCDDecoder, *copy) != FormatOptionsDialogs::kOk)
                return kLoadCancelled;
            // The copy is written back only after OK, or after a fallback resolution was set;
            // without dialogs it goes back unchanged.
            loadOptions->assign(*copy);
            int resolution = 0;
            int w = 0, h = 0;
            // The layer size is overwritten because the header's size may not match the chosen
            // resolution; the pixels are decoded into a layer of exactly the size the table gives.
            if (!image->layers.empty()) {
                if (loadOptions->getInt("Resolution", resolution) && pcdSize(resolution, w, h)) {
                    // The table gives the landscape size; a portrait picture (the header reports
                    // it upright) takes the same size turned.
                    if (image->layers[0].height > image->layers[0].width)
                        std::swap(w, h);
                    image->layers[0].width = uint32_t(w);
                    image->layers[0].height = uint32_t(h);
                } else {
                    // An unreadable or out-of-range resolution zeroes the size, so buildPicture
                    // refuses it and the load fails.
                    image->layers[0].width = 0;
                    image->layers[0].height = 0;
                }
            }
        }
    }

    // Read-ahead pixels are handed over for the background to adopt; without them, buildPicture
    // points the descriptors at freshly allocated layers.
    std::unique_ptr<PM::Picture> built(buildPicture(*image, kind, early ? std::move(early->pixels) : nullptr));
    if (!built)
        return kLoadFailed;
    built->setFileName(GFileName(path));
    // The picture now owns the Exif tags, and nulling the image's pointer keeps the guard from
    // deleting them.
    built->setExif(image->exif);
    image->exif = nullptr;

    if (withProgress)
        image->progress = &progress_;
    // A failed Photo CD load at resolution 4 or 5 may fail because the file lacks that optional
    // size, so it is retried at smaller ones; the check that fallbackResolution is 0 keeps those
    // retries from recursing again.
    if (!early && image->load(path) != IoResult::Ok) {
        int resolution = 0;
        GParamSet *loadOptions = image->loadOptions();
        if (format == GFormat::PCD && pcdFallbackResolution_ == 0 && loadOptions &&
            loadOptions->getInt("Resolution", resolution) && resolution > 3) {
            // The half-built picture is freed before the retry builds its own.
            built.reset();
            return loadLargestPcdResolution(path, picture, kind, readExif, withProgress, options, resolution);
        }
        return kLoadFailed;
    }
    // The listener is detached so the image, which outlives this point, holds no pointer to it
    // afterwards.
    image->progress = nullptr;

    if (settings_.jpx) {
        // A sidecar is looked up by the picture's path; when it reads, the picture owns it and its
        // corrections and, if enabled, its description are applied.
        auto jpx = std::make_unique<JPX>(path);
        if (jpx->read()) {
            JPX *taken = jpx.release();
            built->setJpxInfo(taken);
            taken->applyToPicture(*built, settings_.jpxImportDescription);
        }
    }

    built->setFormat(format);
    // A resolution of 0 in the file means unknown and becomes 72 dpi on each axis.
    built->setResolution(image->xDpi ? double(image->xDpi) : 72.0, image->yDpi ? double(image->yDpi) : 72.0);
    built->setCurrentLayer(0);

    const GString skins = programFolder_ + "skins/pm/";
    const GString media = programFolder_ + "Media/";
    // Files under the program's skins or media folders are not counted; with no program folder
    // every load is counted.
    if (programFolder_.isEmpty() || (path.find(skins) < 0 && path.find(media) < 0))
        countUsage("LoadFileFormat", path);

    // Building and applying the sidecar may have marked the picture changed; a freshly loaded file
    // is not.
    built->setModified(false);
    picture = built.release();
    return kLoadDone;
}

LoadResult LoaderSrv::loadLargestPcdResolution(const GString &path, PM::Picture *&picture, int kind, bool readExif,
                                               bool withProgress, const GParamSet *options, int chosen)
{
    // The file does not hold the resolution chosen (the sizes above Base are optional parts of
    // a Photo CD file): the largest it holds, when the user takes it.
    for (int resolution = chosen - 1; resolution >= 3; --resolution) {
        PM::Picture *smaller = nullptr;
        // Set only for the one nested load, so it skips the dialog and cannot fall back again; it
        // is cleared before the result is looked at.
        pcdFallbackResolution_ = resolution;
        const LoadResult result = load(path, smaller, kind, readExif, withProgress, options);
        pcdFallbackResolution_ = 0;
        if (result != kLoadDone)
            continue;
        std::unique_ptr<PM::Picture> held(smaller);
        GString text = LoadRStrG(StrId::PcdResolutionMissing);
        std::string message = text.c_str();
        const std::size_t at = message.find("%s");
        if (at != std::string::npos)
            message.replace(at, 2, LoadRStrG(kPcdResolutionTexts[resolution - 1]).c_str());
        if (pmwin32::messageBox({kProgramTitle, message, pmwin32::MB_YESNO | pmwin32::MB_ICONQUESTION}) !=
            pmwin32::IDYES)
            return kLoadCancelled;
        // The caller gets the picture only on Yes; on No, held frees it.
        picture = held.release();
        return kLoadDone;
    }
    return kLoadFailed;
}

LoadResult LoaderSrv::loadFromStream(GStream &stream, GImageFormat format, PM::Picture *&picture)
{
    picture = nullptr;
    std::unique_ptr<GImage> image(pool_->newImage());
    if (!image)
        return kLoadFailed;
    // Remembered so that each probing loader and the final decode all start reading at the same
    // offset.
    const int32_t start = stream.tell();
    if (format != GFormat::None) {
        if (image->openStream(stream, format) != IoResult::Ok)
            return kLoadFailed;
    } else {
        // Without a format every stream loader but the metafile one looks at the data, in
        // ascending id order; the first that accepts its header reads it.
        bool accepted = false;
        for (GImageFormat f : pool_->formats()) {
            if (f == GFormat::WMF)
                continue;
            bool streams = false;
            if (!pool_->isStreamLoader(f, streams) || !streams)
                continue;
            // Each candidate gets a fresh image, so state from a loader that rejected the header
            // does not carry over.
            image.reset(pool_->newImage());
            if (!image || !stream.seek(start, 0))
                return kLoadFailed;
            if (image->openStream(stream, f) == IoResult::Ok) {
                accepted = true;
                break;
            }
        }
        if (!accepted)
            return kLoadFailed;
    }
    std::unique_ptr<PM::Picture> built(buildPicture(*image, 0));
    if (!built)
        return kLoadFailed;
    // Opening consumed the header, so the stream is rewound before the pixels are decoded from the
    // start.
    if (!stream.seek(start, 0))
        return kLoadFailed;
    if (image->loadStream(stream) != IoResult::Ok)
        return kLoadFailed;
    built->setFormat(image->format());
    built->setResolution(image->xDpi ? double(image->xDpi) : 72.0, image->yDpi ? double(image->yDpi) : 72.0);
    built->setCurrentLayer(0);
    // The stream result is always one layer, so any objects the loader produced are merged into
    // the background.
    if (!built->flatten())
        return kLoadFailed;
    picture = built.release();
    return kLoadDone;
}

LoadResult LoaderSrv::decodeJpegRows(GStream &stream, JpegRowSink &sink, int scaleDenom)
{
    try {
        // Allocation failures inside the decoder or the sink become kLoadFailed instead of
        // escaping to the calling thread.
        return ::decodeJpegRows(stream, sink, kJpegDecodeReadBlock, scaleDenom) == IoResult::Ok ? kLoadDone
                                                                                               : kLoadFailed;
    } catch (const GExNoMemory &) {
        return kLoadFailed;
    } catch (const std::bad_alloc &) {
        return kLoadFailed;
    }
}

bool LoaderSrv::readInfo(const GString &path, Thumbnail &info, bool withPreview, GSize maxPreview,
                         uint32_t *previewPixels, std::unique_ptr<ExifTags> *exif, const Thumbnail *known,
                         const GFileIdentity *knownFile)
{
    // Copied before info is cleared, so known may even point at info itself.
    const Thumbnail before = known ? *known : Thumbnail();
    info.clear();
    if (exif)
        exif->reset();
    std::unique_ptr<GImage> image(pool_->newImage());
    if (!image)
        return false;
    // Exif is read only when the caller gives a place to receive it.
    image->readExif = exif != nullptr;
    GPreviewRequest request;
    GPreviewRequest *requestPtr = nullptr;
    if (withPreview && previewPixels && maxPreview.width > 0 && maxPreview.height > 0) {
        request.maxWidth = maxPreview.width;
        request.maxHeight = maxPreview.height;
        request.pixels = previewPixels;
        // A previously known size lets the loader skip the header and go straight to the preview;
        // knownFile lets it confirm first that the file is unchanged.
        if (before.width > 0 && before.height > 0) {
            request.knownWidth = uint32_t(before.width);
            request.knownHeight = uint32_t(before.height);
            if (knownFile)
                request.knownFile = *knownFile;
        }
        requestPtr = &request;
    }
    const ImageIoResult result = image->open(path, requestPtr);
    // Taken into a smart pointer at once, so the tags are freed on every failure path below.
    std::unique_ptr<ExifTags> tags(image->exif);
    image->exif = nullptr;
    if (result != IoResult::Ok || image->layers.empty())
        return false;
    if (exif)
        *exif = std::move(tags);
    // The loader reports it skipped the header, so the header fields come from the earlier reading
    // and only the format and preview size are new.
    if (request.headerPassedOver) {
        info = before;
        info.format = image->format();
        info.previewWidth = request.width;
        info.previewHeight = request.height;
        return true;
    }
    info.width = int(image->layers[0].width);
    info.height = int(image->layers[0].height);
    info.resolutionX = double(image->xDpi);
    info.resolutionY = double(image->yDpi);
    // Derived from the image's pixel format rather than the layer's, since layer formats here are
    // the 32-bit decode target.
    info.bitsPerPixel = bitsPerPixel(uint16_t(image->pixelFormat));
    info.format = image->format();
    if (requestPtr) {
        info.previewWidth = request.width;
        info.previewHeight = request.height;
    }
    return true;
}

// ---- saving ----

GImage *LoaderSrv::createImage(PM::Picture &picture, GImageFormat format)
{
    std::unique_ptr<GImage> image(pool_->newImage());
    if (!image)
        return nullptr;
    image->setFormat(format);
    // Non-positive resolutions are written as 0, which load reads back as 72 dpi.
    image->xDpi = uint32_t(picture.resolutionX() > 0 ? picture.resolutionX() : 0);
    image->yDpi = uint32_t(picture.resolutionY() > 0 ? picture.resolutionY() : 0);
    for (int i = 0; i < picture.layerCount(); ++i) {
        PM::Layer *layer = picture.layer(i);
        GLayerDesc d;
        d.width = uint32_t(layer->width());
        d.height = uint32_t(layer->height());
        d.name = layer->name();
        d.visible = layer->isVisible();
        d.x = layer->position().x;
        d.y = layer->position().y;
        d.transparency = layer->transparency();
        d.mixOp = layer->mixOp();
        d.pixelFormat = 32;
        // The descriptors borrow the layers' pixels, so the picture must outlive the image and
        // must not change between createImage and save.
        d.pixels = layer->pixMap()->data();
        image->addLayer(d);
    }
    return image.release();
}

LoadResult LoaderSrv::save(const GString &path, PM::Picture &picture, GImageFormat format, const GParamSet *options)
{
    GTmpWaitCursor wait;
    // An unknown format fails before any image is built or any question is asked.
    if (!pool_->hasFormat(format))
        return kLoadFailed;
    std::unique_ptr<GImage> image(createImage(picture, format));
    if (!image)
        return kLoadFailed;
    // Every image that is written takes the caller's options, also one made again for a
    // converted copy.
    const auto mergeOptions = [options](GImage &img) {
        if (GParamSet *saveOptions = img.saveOptions())
            saveOptions->merge(options);
    };
    mergeOptions(*image);

    GEncodingLimits limits;
    // The writer lists what it cannot store of this picture; each such limit becomes a question,
    // asked in order.
    image->encodingLimits(limits);
    LoadResult result = kLoadDone;
    std::unique_ptr<PM::Picture> copy;
    const GString extension = defaultExtension(format);
    for (const GEncodingLimit &limit : limits) {
        if (result != kLoadDone)
            break;
        int messageId = kMsgObjectsNotSaved;
        switch (limit.kind) {
        case GEncodingLimit::OneLayer: messageId = kMsgObjectsNotSaved; break;
        case GEncodingLimit::GreyOnly: messageId = kMsgGreyscaleOnly; break;
        case GEncodingLimit::Max256Colours: messageId = kMsgMax256Colours; break;
        case GEncodingLimit::Max255Pixels: messageId = kMsgMax255Pixels; break;
        // An unknown kind of limit fails the save; continue then leaves the loop through the check
        // at its top.
        default: result = kLoadFailed; continue;
        }
        GString question = LoadRStrG(messageId).replaceAll("%s", extension);
        question += " ";
        question += LoadRStrG(kMsgContinue);
        const int answer = dialogs_ ? dialogs_->askToContinue(question) : FormatOptionsDialogs::kNotShown;
        // Each question is asked, and a No (or anything but OK in the dialogs) cancels the whole
        // save.
        if (answer == FormatOptionsDialogs::kNotShown ? !askYesNo(question) : answer != FormatOptionsDialogs::kOk) {
            result = kLoadCancelled;
            break;
        }
        // A writer that converts by itself needs only the user's consent; this copy stays
        // untouched for that limit.
        if (limit.writerConverts)
            continue;
        // Grey and palette reductions have no conversion here, so a writer that cannot do them
        // itself makes the save fail.
        if (limit.kind == GEncodingLimit::GreyOnly || limit.kind == GEncodingLimit::Max256Colours) {
            result = kLoadFailed;
            break;
        }
        // The picture is cloned at most once, and later conversions act on the same clone so they
        // add up; the caller's picture is never changed.
        if (!copy) {
            try {
                copy.reset(picture.clone());
            } catch (const GExNoMemory &) {
            } catch (const std::bad_alloc &) {
            }
            if (!copy) {
                result = kLoadFailed;
                break;
            }
        }
        bool converted = false;
        if (limit.kind == GEncodingLimit::OneLayer) {
            converted = copy->flatten();
        } else {
            const int w = copy->width();
            const int h = copy->height();
            const int m = std::max(w, h);
            if (m > 0) {
                // The longer side becomes 255 and the other keeps the ratio: 1000 by 600 gives m
                // 1000, nw 255 and nh 153; 64-bit products keep w times 255 from overflowing.
                const int nw = int(int64_t(w) * 255 / m);
                const int nh = int(int64_t(h) * 255 / m);
                converted = nw > 0 && nh > 0 && copy->scaleNoUndo(GSize(nw, nh), 2);
            }
        }
        if (!converted) {
            result = kLoadFailed;
            break;
        }
        // The image is rebuilt from the converted copy, so its save options are merged again.
        image.reset(createImage(*copy, format));
        if (!image) {
            result = kLoadFailed;
            break;
        }
        mergeOptions(*image);
    }

    if (result == kLoadDone) {
        image->progress = &progress_;
        // The picture's Exif is lent only for the write and detached afterwards, since the picture
        // keeps owning it.
        image->exif = picture.exif();
        const ImageIoResult written = image->save(path);
        image->exif = nullptr;
        image->progress = nullptr;
        if (written != IoResult::Ok) {
            result = kLoadFailed;
        } else {
            picture.setModified(false);
            // The sidecar's corrections now live in the file it came with; it goes only when that
            // very file is written again, never when the picture is saved under another name.
            if (settings_.jpx) {
                // The sidecar is deleted only when the file it belongs to was overwritten and the
                // sidecar file still exists.
                if (JPX *jpx = picture.jpxInfo())
                    if (jpx->sourceFileName() == path && fileExists(jpx->fileName()))
                        (void)deleteFile(jpx->fileName());
            }
            countUsage("SaveFileFormat", path);
        }
    }
    // The image points into the copy's pixels, so it is released first.
    image.reset();
    copy.reset();
    return result;
}

// ---- mask files ----

bool LoaderSrv::loadMask(const GString &path, PM::Picture *picture)
{
    // A missing picture or selection fails without any message box, unlike loadMaskInto's
    // failures.
    return picture && picture->selection() && loadMaskInto(path, *picture->selection());
}

bool LoaderSrv::loadMaskInto(const GString &path, Selection &selection)
{
    GTmpWaitCursor wait;
    bool ok = false;
    try {
        GFileStream file{GFileName(path), 0, 0};
        uint8_t header[kMaskHeaderSize];
        if (file.read(header, kMaskHeaderSize) == kMaskHeaderSize) {
            // Sides are 16-bit big-endian: bytes 0x01 and 0x2C give 300.
            const int w = (header[4] << 8) | header[5];
            const int h = (header[6] << 8) | header[7];
            const bool accepted = header[0] == 'P' && header[1] == 'A' && header[2] == 'M' && header[3] == 'F' &&
                                  w != 0 && h != 0;
            if (!accepted) {
                errorBox(kMsgMaskNotRecognised);
            } else {
                // The header alone can ask for 4 GiB: take a channel only for bytes that are there.
                std::error_code ec;
                // The size check comes before the channel is allocated: a 300 by 200 mask needs
                // 60000 pixel bytes, so the file must have at least 60009 bytes.
                const uintmax_t length = std::filesystem::file_size(path.c_str(), ec);
                const uint64_t need = uint64_t(w) * uint64_t(h);
                if (!ec && length >= kMaskHeaderSize && length - kMaskHeaderSize >= need) {
                    PixChannel channel(GSize(w, h));
                    bool complete = true;
                    // One byte per pixel, read row by row; a short read stops the loop and leaves
                    // the selection untouched.
                    for (int y = 0; y < h && complete; ++y)
                        complete = file.read(channel.row(y), w) == w;
                    if (complete) {
                        // The old selection is cleared only once the whole file has been read, and
                        // the bounds are recomputed from the new pixels.
                        selection.clear();
                        selection.copyRect(channel, GRect(GSize(w, h)), GPoint(0, 0));
                        selection.updateBounds();
                        ok = true;
                    }
                }
            }
        }
    } catch (const GExFileStreamError &) {
    } catch (const GExNoMemory &) {
    } catch (const std::bad_alloc &) {
    }
    // Every failure, including one just reported as not a mask, ends with the load error box.
    if (!ok)
        errorBox(kMsgLoadError);
    return ok;
}

bool LoaderSrv::saveMask(const GString &path, PM::Picture *picture)
{
    // An empty selection is not written, so no empty mask file is created.
    if (!picture || !picture->selection() || picture->selection()->isEmpty())
        return false;
    GTmpWaitCursor wait;
    const int w = picture->width();
    const int h = picture->height();
    // The header has 16 bits for each side; a larger mask cannot be written truthfully.
    if (w < 1 || h < 1 || w > 0xffff || h > 0xffff)
        return false;
    GFileName target(path);
    // The extension is forced to "pam" whatever the caller passed.
    target.setExtension("pam");
    // Written to a temporary file and put in place by commit, so a failed write leaves any
    // existing mask file as it was.
    SafeFileWriter writer(target.c_str());
    if (!writer.begin())
        return false;
    bool ok = false;
    try {
        GFileStream file{GFileName(writer.tempName().c_str()), 3, 1};
        const uint8_t header[kMaskHeaderSize] = {'P', 'A', 'M', 'F', uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 8),
                                                 uint8_t(h), 0};
        ok = file.write(header, kMaskHeaderSize) == kMaskHeaderSize;
        PixChannel rows(GSize(w, h));
        const Selection *selection = picture->selection();
        // Zeroed first, so pixels the selection's copy does not reach are stored as 0.
        rows.fill(0);
        rows.copyRect(*selection, GRect(GSize(w, h)), GPoint(0, 0));
        for (int y = 0; y < h && ok; ++y)
            ok = file.write(rows.row(y), w) == w;
        // Closing is part of success, so buffered bytes that fail to flush count as an error.
        ok = ok && !file.hasError() && file.close();
    } catch (const GExFileStreamError &) {
        ok = false;
    } catch (const GExNoMemory &) {
        ok = false;
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    // Commit is attempted only when every write succeeded.
    return ok && writer.commit();
}
