// The description of one listed file-system entry, as the file list view sees it: kept as the
// list item's data, asked for its texts, icon, thumbnail, tooltip and sort order. The image
// browser's descriptions derive from it.
#pragma once
#include "imageio/service/Thumbnail.h"
#include "libs/GCL/GFileIdentity.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ShellFolders.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct stat;

namespace PM {
class Picture;
}

// The sort key handed to the descriptions.
enum GFileSortCriterion {
    scrNone = 0,
    scrName = 1,
    scrFileSize = 2,
    scrType = 3,
    scrDate = 4,
    scrMedia = 5,
    scrImgWidth = 6,
    scrImgHeigth = 7,
    scrImgSize = 8,
    scrImgBPP = 9,
    scrDesc = 10,
};

constexpr unsigned FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr unsigned FILE_ATTRIBUTE_DIRECTORY = 0x10;

class FileDescBase {
public:
    FileDescBase() = default;
    FileDescBase(const FileDescBase&) = delete;
    FileDescBase& operator=(const FileDescBase&) = delete;
    virtual ~FileDescBase() = default;

    std::string name;             // the display text; the view writes it before readInfo
    int iconIndex = -1;           // in the system image lists
    bool isFolder = false;
    bool isPicture = false;       // the loader service can read the file's picture header
    unsigned attributes = 0;      // FILE_ATTRIBUTE_HIDDEN for a hidden entry
    pmwin32::PidlPtr fullPidl;    // the entry from the desktop
    // What compare orders by besides the texts.
    std::uint64_t fileSize = 0;
    std::int64_t writeTime = 0;   // seconds since the epoch
    int imgWidth = 0, imgHeight = 0, imgBpp = 0;
    bool pending = true;          // until readInfo ran
    bool isJpeg = false;
    std::string description;
    // What the picture's header told, with the size of the preview drawn into `preview`.
    Thumbnail info;
    // The preview: 32-bit pixels, rows from the top, as wide as the thumbnail asked for.
    std::unique_ptr<TBitmap> preview;

    // Fills the description from the entry.
    virtual void readInfo() = 0;
    // The texts of the size, type, date, properties and description columns.
    virtual std::string sizeText() const { return {}; }
    virtual std::string typeText() const { return {}; }
    virtual std::string dateText() const { return {}; }
    virtual std::string mediaText() const { return {}; }
    virtual std::string descriptionText() const { return {}; }
    // The tooltip: the name, then what the description knows, on separate lines.
    virtual std::string infoText() const { return name; }
    // Makes the thumbnail now; false when it is no picture or already has one.
    virtual bool makeThumbnail(int, int) { return false; }
    // Draws the preview unscaled, centred in the cell below the media line (when shown), framed by
    // one pixel, dark at the top left and light at the bottom right; false when there is none.
    virtual bool drawThumbnail(int left, int top, int right, int bottom, bool selected, bool withMedia, TCanvas* canvas);
    // The full path of the entry ("" for a virtual one).
    std::string fullPath() const;

    // Negative when this entry sorts first. ".." always first; a folder before a file when
    // forward is false and after it when true; otherwise by the criterion, texts without regard
    // to case, smaller first when forward; scrNone and unknown criteria compare equal.
    virtual int compare(const FileDescBase& other, GFileSortCriterion criterion, bool forward) const;

    // The name of a colour depth: 1 "2", 2 "4", 4 "16", 8 "256", 15 "32k", 16 "64k", 24 and 32 "16M",
    // any other "?".
    static const char* depthName(int bitsPerPixel);
    // The size column's text: whole KiB, truncated, but 1 for 1 to 1023 bytes.
    static std::string kbSizeText(std::uint64_t bytes);
    // "72.00; 72.00 dpi".
    static std::string resolutionText(double x, double y);

protected:
    // Which kind of description this is: picture criteria compare only within one kind.
    virtual int kind() const { return 0; }
    // The depth name the media line of the thumbnail shows.
    virtual std::string thumbnailDepthName() const { return depthName(info.bitsPerPixel); }
};

// The description of a file or folder of the file system.
class FileDesc : public FileDescBase {
public:
    // Keeps a copy of the item's list and joins it to the folder's (which stays the caller's).
    FileDesc(TCanvas* dc, pmwin32::LPCITEMIDLIST folder, pmwin32::LPCITEMIDLIST item);

    // Icon, type, the file's facts, its picture header and its description.
    void readInfo() override;
    // The file's size, date and picture header; drops an earlier preview unless the file is the
    // one it was made of, unchanged (as after a rename).
    void readFileInfo(const std::string& path);
    std::string sizeText() const override { return sizeText_; }
    std::string typeText() const override { return typeName_; }
    std::string dateText() const override { return dateText_; }
    std::string mediaText() const override;
    std::string descriptionText() const override { return description; }
    std::string infoText() const override;
    // Decodes the preview into a bitmap of width x height through the display-gamma tables and
    // gathers the Exif lines of the info tip; false without a picture header or with a preview.
    bool makeThumbnail(int width, int height) override;

    pmwin32::PidlPtr relativePidl;
    std::string formatName;
    std::string exifText;

protected:
    int kind() const override { return 1; }

private:
    TCanvas* dc_;
    std::string sizeText_, typeName_, dateText_;
    // The file as readFileInfo last found it.
    GFileIdentity stamp_;
};

// A picture open in the editor, listed beside files (print layout, panorama).
class EditorFileDesc : public FileDescBase {
public:
    explicit EditorFileDesc(TCanvas* dc);

    void readInfo() override;
    std::string mediaText() const override;
    std::string descriptionText() const override { return description; }
    std::string infoText() const override;
    // Makes an empty preview bitmap of that size, for the lister to draw into.
    bool makeThumbnail(int width, int height) override;

    PM::Picture* picture = nullptr;   // not owned

protected:
    int kind() const override { return 2; }
    std::string thumbnailDepthName() const override { return "16M"; }
};

// The factory the browsing windows install in their file lists.
FileDescBase* createFileDesc(TCanvas* dc, pmwin32::LPCITEMIDLIST folder, pmwin32::LPCITEMIDLIST item);

// Makes the description of one entry: (the view's canvas, the parent folder's list, the entry's
// list relative to it); the description keeps the canvas and builds its full list from the two.
using FileDescFactory =
    std::function<FileDescBase*(TCanvas* dc, pmwin32::LPCITEMIDLIST parentPidl, pmwin32::LPCITEMIDLIST childPidl)>;
