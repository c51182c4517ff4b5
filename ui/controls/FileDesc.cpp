// File descriptions: what the file lists show of a file, a folder or an open picture, their
// previews, info tips and sort order.
#include "ui/controls/FileDesc.h"

#include "imageio/exif/ExifTags.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GFileStream.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GuiContext.h"
#include "model/picture/Picture.h"
#include "ui/GammaTables.h"
#include "ui/controls/Descriptions.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <strings.h>
#include <vector>

namespace {

// A three-way result built from operator< alone; order(3, 5) is -1, order(5, 5) is 0.
template <typename T> int order(T a, T b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

std::string printed(const char* format, int a, int b, const char* c)
{
    char buffer[128];
    // Output longer than the 128-byte buffer is cut short by snprintf.
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

} // namespace

// ---- The base ---------------------------------------------------------------------------------

std::string FileDescBase::fullPath() const
{
    char path[pmwin32::MAX_PATH];
    // Empty when there is no list, or when the shell yields no file-system path for it (a virtual
    // item).
    return fullPidl && pmwin32::SHGetPathFromIDListA(fullPidl.get(), path) ? std::string(path) : std::string();
}

const char* FileDescBase::depthName(int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1: return "2";
    case 2: return "4";
    case 4: return "16";
    case 8: return "256";
    case 15: return "32k";
    case 16: return "64k";
    case 24:
    case 32: return "16M";
    default: return "?";
    }
}

std::string FileDescBase::kbSizeText(std::uint64_t bytes)
{
    // 0 bytes give 0 KB, 1 to 1023 give 1, and 1536 gives 1, because the shift truncates. The
    // count is cast to int for the format.
    const std::uint32_t kb = bytes >= 1 && bytes < 1024 ? 1u : std::uint32_t(bytes >> 10);
    GString format = LoadRStr(50265);
    char buffer[64];
    // The format comes from the string table; an empty entry falls back to "%d KB".
    std::snprintf(buffer, sizeof buffer, format.isEmpty() ? "%d KB" : format.c_str(), int(kb));
    return buffer;
}

std::string FileDescBase::resolutionText(double x, double y)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.2f; %.2f %s", x, y, LoadRStr(50371).c_str());
    return buffer;
}

int FileDescBase::compare(const FileDescBase& other, GFileSortCriterion criterion, bool forward) const
{
    const bool upHere = name == "..", upThere = other.name == "..";
    // Two ".." entries compare equal.
    if (upHere || upThere)
        return upHere == upThere ? 0 : upHere ? -1 : 1;
    // Folders and files are split here, before the criterion and its sign flip are applied. With
    // forward true and this entry a folder, the test is false and the answer is 1, so the folder
    // sorts after.
    if (isFolder != other.isFolder)
        return (isFolder != forward) ? -1 : 1;
    // Picture criteria compare 0 across kinds, so a file and an open picture stay equal on width,
    // height, size and depth.
    const bool sameKind = kind() == other.kind();
    int c = 0;
    switch (criterion) {
    case scrName: c = strcasecmp(name.c_str(), other.name.c_str()); break;
    case scrFileSize: c = order(fileSize, other.fileSize); break;
    case scrType: c = strcasecmp(typeText().c_str(), other.typeText().c_str()); break;
    case scrDate: c = order(writeTime, other.writeTime); break;
    case scrMedia: c = strcasecmp(mediaText().c_str(), other.mediaText().c_str()); break;
    case scrImgWidth: c = sameKind ? order(imgWidth, other.imgWidth) : 0; break;
    case scrImgHeigth: c = sameKind ? order(imgHeight, other.imgHeight) : 0; break;
    case scrImgSize:
        c = sameKind ? order(std::int64_t(imgWidth) * imgHeight, std::int64_t(other.imgWidth) * other.imgHeight) : 0;
        break;
    case scrImgBPP: c = sameKind ? order(imgBpp, other.imgBpp) : 0; break;
    case scrDesc: c = strcasecmp(descriptionText().c_str(), other.descriptionText().c_str()); break;
    default: return 0;
    }
    // strcasecmp may answer any magnitude, so the result is clamped to -1..1 before the sign is
    // flipped for a backward order.
    c = c < 0 ? -1 : c > 0 ? 1 : 0;
    return forward ? c : -c;
}

bool FileDescBase::drawThumbnail(int left, int top, int right, int bottom, bool selected, bool withMedia, TCanvas* c)
{
    if (!preview || !c || info.previewWidth <= 0 || info.previewHeight <= 0)
        return false;
    const int pw = info.previewWidth, ph = info.previewHeight;
    // The media line takes the top 12 pixels of the cell when shown, and the preview is centred in
    // what is left.
    const int areaTop = withMedia ? top + 12 : top;
    const int x = (right - left - pw) / 2 + left;
    const int y = (bottom - areaTop - ph) / 2 + areaTop;
    // Only the preview's part of the bitmap is shown.
    TBitmap part;
    // The preview bitmap may be larger than the preview itself, so only its top-left pw x ph part
    // is copied into a bitmap of its own and drawn.
    part.SetPixelFormat(pf32bit);
    part.SetSize(pw, ph);
    part.Canvas()->Draw(0, 0, preview.get());
    c->Draw(x, y, &part);
    c->Pen->Style = psSolid;
    c->Pen->Color = clBlack;
    // The frame lies one pixel outside the preview: black across the top and down the left, then
    // white along the bottom and up the right.
    c->MoveTo(x + pw, y - 1);
    c->LineTo(x - 1, y - 1);
    c->LineTo(x - 1, y + ph);
    c->Pen->Color = clWhite;
    c->LineTo(x + pw, y + ph);
    c->LineTo(x + pw, y - 1);
    if (!withMedia)
        return true;
    const std::string media = printed("%dx%dx%s", info.width, info.height, thumbnailDepthName().c_str());
    TRect r(left + 1, top + 1, right - 1, top + 12);
    // The brush style and font colour are saved and restored, so the caller's canvas state
    // survives the label.
    const TBrushStyle brush = c->Brush->Style;
    const TColor colour = c->Font->Color;
    c->Brush->Style = bsClear;
    if (selected)
        c->Font->Color = clHighlightText;
    DrawText(c, media.c_str(), -1, &r, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    c->Font->Color = colour;
    c->Brush->Style = brush;
    return true;
}

// ---- Files and folders ---------------------------------------------------------------------------

FileDesc::FileDesc(TCanvas* dc, pmwin32::LPCITEMIDLIST folder, pmwin32::LPCITEMIDLIST item) : dc_(dc)
{
    // Without an item, relativePidl stays empty and fullPidl is built from the folder alone.
    if (item)
        relativePidl.reset(pmwin32::copyPidl(item));
    fullPidl.reset(pmwin32::concatPidls(folder, item));
}

void FileDesc::readInfo()
{
    const std::string path = fullPath();
    readFileInfo(path);
    // A file at a path (no folder) has its icon and type name from one look-up of its type.
    if (!isFolder && !path.empty() && fullPidl && fullPidl->kind == pmwin32::ITEMIDLIST::Path) {
        pmwin32::ShellFileInfo shell = pmwin32::shellFileInfo(path);
        iconIndex = shell.iconIndex;
        typeName_ = std::move(shell.typeName);
    } else {
        iconIndex = pmwin32::shellIconIndex(fullPidl.get(), false);
        typeName_ = pmwin32::shellTypeName(path, isFolder);
    }
    // The shared descriptions are looked up only for entries with a file-system path.
    if (sharedDescriptions && !path.empty())
        description = sharedDescriptions->get(path);
    pending = false;
}

void FileDesc::readFileInfo(const std::string& path)
{
    // The identity before this read is kept so the preview can be reused below if the file is
    // unchanged.
    const GFileIdentity before = stamp_;
    stamp_ = GFileIdentity();
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        // The file went away: nothing is known of it.
        sizeText_.clear();
        dateText_.clear();
        fileSize = 0;
        writeTime = 0;
        attributes = 0;
        isFolder = false;
        st = {};
    } else {
        isFolder = S_ISDIR(st.st_mode);
        stamp_ = fileIdentityOf(st);
        fileSize = std::uint64_t(st.st_size);
        writeTime = st.st_mtime;
        attributes = isFolder ? FILE_ATTRIBUTE_DIRECTORY : 0;
        const std::size_t slash = path.rfind('/');
        // A name that starts with a dot is marked hidden; with no slash the whole path is the
        // name, so "/home/a/.cfg" and ".cfg" are both hidden.
        if (path.compare(slash == std::string::npos ? 0 : slash + 1, 1, ".") == 0)
            attributes |= FILE_ATTRIBUTE_HIDDEN;
        dateText_.clear();
        std::tm local{};
        const std::time_t t = st.st_mtime;
        char buffer[96];
        // A modification time of 0, or one that cannot be converted, leaves the date text empty.
        if (t != 0 && ::localtime_r(&t, &local) && std::strftime(buffer, sizeof buffer, "%x %H:%M", &local) > 0)
            dateText_ = buffer;
        sizeText_ = isFolder ? std::string() : kbSizeText(fileSize);
    }
    LoaderSrv* loader = guiContext().loaderSrv;
    // Folders, a missing loader service and virtual items stop here, before info and preview are
    // touched.
    if (isFolder || !loader || path.empty())
        return;
    // The same file under another name (a rename, which changes the file's change time) keeps its
    // preview; a file whose content changed gets a new one.
    const bool samePicture = preview && stamp_.isKnown() && stamp_.device == before.device &&
                             stamp_.inode == before.inode && stamp_.size == before.size &&
                             stamp_.modifiedSec == before.modifiedSec && stamp_.modifiedNsec == before.modifiedNsec;
    // A copy of the old header is kept because info.clear() also resets the preview size the kept
    // bitmap still has.
    const Thumbnail shown = info;
    if (!samePicture)
        preview.reset();
    info.clear();
    // Reads only the header here: no thumbnail is asked for and no pixel buffer is given.
    if (loader->readInfo(GString(path.c_str()), info, false, GSize(0, 0), nullptr)) {
        // A kept preview keeps its old size, because the fresh header carries none.
        if (samePicture) {
            info.previewWidth = shown.previewWidth;
            info.previewHeight = shown.previewHeight;
        }
        formatName = loader->formatName(info.format).c_str();
        isPicture = true;
        isJpeg = info.format == GFormat::JPG;
        imgWidth = info.width;
        imgHeight = info.height;
        imgBpp = info.bitsPerPixel;
    } else {
        // A file whose header cannot be read loses its preview even when its identity is
        // unchanged.
        preview.reset();
        isPicture = isJpeg = false;
        imgWidth = imgHeight = imgBpp = 0;
    }
}

std::string FileDesc::mediaText() const
{
    if (info.width == 0)
        return {};
    return printed("%dx%dx%s", info.width, info.height, depthName(info.bitsPerPixel)) + " " + formatName;
}

std::string FileDesc::infoText() const
{
    // Until readInfo has run, the tip shows only the name.
    if (pending)
        return name;
    std::string text = name;
    if (!isFolder)
        text += "\n" + sizeText_;
    if (info.width != 0)
        text += "\n" + mediaText();
    if (info.resolutionX != 0)
        text += "\n" + resolutionText(info.resolutionX, info.resolutionY);
    if (!description.empty())
        text += "\n" + description;
    if (!exifText.empty())
        text += "\n" + exifText;
    return text;
}

bool FileDesc::makeThumbnail(int width, int height)
{
    // A thumbnail is made at most once, and only for an entry whose header gave a width.
    if (info.width == 0 || preview || width <= 0 || height <= 0)
        return false;
    LoaderSrv* loader = guiContext().loaderSrv;
    const std::string path = fullPath();
    if (!loader)
        return true;
    // The pixel buffer starts zeroed, width * height entries, one row after another.
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height), 0);
    // A JPEG's header reading already looks for its Exif block (to find its thumbnail): its tags
    // come back with the preview rather than from a second reading of the file.
    std::unique_ptr<ExifTags> exif;
    // The header the listing read is carried instead of read again while the file opened for the
    // thumbnail is still the one listed, as it was then. A file changed since is read whole.
    const Thumbnail listed = info;
    const bool carried = stamp_.isKnown();
    // When carried, the listed header and identity let the loader skip reading the header again as
    // long as the file still matches stamp_.
    const bool read = loader->readInfo(GString(path.c_str()), info, true, GSize(width, height), pixels.data(), &exif,
                                       carried ? &listed : nullptr, carried ? &stamp_ : nullptr);
    if (read) {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetPixelFormat(pf32bit);
        // Every pixel is written below, so the bitmap is not filled first.
        bitmap->SetSizeForOverwrite(width, height);
        const GammaTables& gamma = displayGammaTables();
        // With gamma correction off (the tables are the identity) every pixel goes over as read.
        const bool asRead = isIdentity(gamma);
        // The preview can be no larger than the bitmap asked for; the clamped size is stored for
        // drawThumbnail.
        const int pw = std::min(info.previewWidth, width), ph = std::min(info.previewHeight, height);
        info.previewWidth = pw;
        info.previewHeight = ph;
        for (int y = 0; y < height; ++y) {
            auto* row = static_cast<std::uint32_t*>(bitmap->ScanLine(y));
            // Copying stops at the first row the bitmap cannot give.
            if (!row)
                break;
            const std::uint32_t* from = pixels.data() + std::size_t(y) * std::size_t(width);
            // The preview's pixels through the display's gamma, opaque; the rest opaque as read.
            const int shown = y < ph && !asRead ? pw : 0;
            for (int x = 0; x < shown; ++x) {
                const std::uint32_t p = from[x];
                // Pixels are read as 0xAARRGGBB: for p = 0x00102030 the red table is indexed at
                // 0x10, green at 0x20 and blue at 0x30, and alpha is forced to 0xFF.
                row[x] = 0xFF000000u | std::uint32_t(gamma.red[(p >> 16) & 0xFF]) << 16 |
                         std::uint32_t(gamma.green[(p >> 8) & 0xFF]) << 8 | gamma.blue[p & 0xFF];
            }
            for (int x = shown; x < width; ++x)
                row[x] = 0xFF000000u | from[x];
        }
        preview = std::move(bitmap);
    }
    // The Exif lines of the info tip; a file without a readable block has none. Any other file
    // than a JPEG read whole is looked at here.
    try {
        // With no tags from the loader, the file is opened and its Exif block is read separately;
        // a failed read leaves exifText as it was.
        if (!exif) {
            exif = std::make_unique<ExifTags>();
            GFileStream stream{GFileName(path.c_str()), 0, 0};
            if (!exif->read(stream))
                exif.reset();
        }
        if (exif && exif->block) {
            exifText.clear();
            // Tags of the first list are shown only when their value is not empty; tags of the
            // second are shown even when empty.
            static constexpr std::uint16_t optional[] = {270, 315, 33432};
            static constexpr std::uint16_t always[] = {271, 272, 305, 306, 33434, 33437, 34855, 37380, 37383, 37385, 37386};
            for (const auto& [id, tag] : exif->mainMap) {
                bool wanted = std::find(std::begin(always), std::end(always), id) != std::end(always);
                if (!wanted && std::find(std::begin(optional), std::end(optional), id) != std::end(optional))
                    wanted = !tag->value.isEmpty();
                if (wanted)
                    exifText += std::string("\n") + tag->name.c_str() + ": " + tag->value.c_str();
            }
        }
    } catch (...) {
    }
    // Answers true once it has tried, whether or not a preview was decoded.
    return true;
}

FileDescBase* createFileDesc(TCanvas* dc, pmwin32::LPCITEMIDLIST folder, pmwin32::LPCITEMIDLIST item)
{
    // The caller owns the new description.
    return new FileDesc(dc, folder, item);
}

// ---- Open pictures ------------------------------------------------------------------------------

EditorFileDesc::EditorFileDesc(TCanvas*) {}

void EditorFileDesc::readInfo()
{
    // An open picture has fixed facts: always a picture, never a folder or a JPEG, with icon 0.
    iconIndex = 0;
    isFolder = false;
    isPicture = true;
    isJpeg = false;
    pending = false;
}

std::string EditorFileDesc::mediaText() const
{
    if (info.width == 0)
        return {};
    // The depth always reads "16M", whatever the header's bits per pixel.
    return printed("%dx%dx%s", info.width, info.height, "16M");
}

std::string EditorFileDesc::infoText() const
{
    if (pending)
        return name;
    // The open-picture marker sits on its own line, after a leading space.
    std::string text = name + "\n " + LoadRStr(StrId::OpenPictureMarker).c_str();
    if (info.width != 0)
        text += "\n" + mediaText();
    // The resolution line appears only while a picture is attached.
    if (picture)
        text += "\n" + resolutionText(picture->resolutionX(), picture->resolutionY());
    return text;
}

bool EditorFileDesc::makeThumbnail(int width, int height)
{
    if (preview || width <= 0 || height <= 0)
        return false;
    // The bitmap is only sized here; the lister draws its contents.
    preview = std::make_unique<TBitmap>();
    preview->SetPixelFormat(pf32bit);
    preview->SetSize(width, height);
    return true;
}
