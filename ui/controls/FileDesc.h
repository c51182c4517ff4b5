// The description of one listed file-system entry, as the file list view sees it: kept as the
// list item's data, asked for its texts, icon, thumbnail, tooltip and sort order. The image
// browser's descriptions derive from it.
#pragma once
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ShellFolders.h"

#include <cstdint>
#include <functional>
#include <string>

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
    // Draws the thumbnail centred in the cell; false when there is none.
    virtual bool drawThumbnail(int, int, int, int, bool, bool, TCanvas*) { return false; }
    // The full path of the entry ("" for a virtual one).
    std::string fullPath() const;

    // Negative when this entry sorts first. ".." always first; a folder before a file when
    // forward is false and after it when true; otherwise by the criterion, texts without regard
    // to case, smaller first when forward; scrNone and unknown criteria compare equal.
    virtual int compare(const FileDescBase& other, GFileSortCriterion criterion, bool forward) const;
};

// Makes the description of one entry: (the view's canvas, the parent folder's list, the entry's
// list relative to it); the description keeps the canvas and builds its full list from the two.
using FileDescFactory =
    std::function<FileDescBase*(TCanvas* dc, pmwin32::LPCITEMIDLIST parentPidl, pmwin32::LPCITEMIDLIST childPidl)>;
