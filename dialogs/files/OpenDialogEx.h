// The editor's file-open dialog: the platform's file dialog with a box of picture information
// (size, colour depth, resolution and file size of the selected file), a preview of it, a check
// box that turns the preview on and off, and a "Browser" button that closes the dialog and asks
// the caller to show the image browser at the folder on display.
//
// The main window uses it as:
//     OpenDialogEx dialog(true);
//     dialog.setFilter(OpenFileDlgFilter(loader, true).filter);
//     dialog.setFolder(theConfig.loadDir);
//     bool browser = false;
//     if (dialog.execute(browser)) open each of dialog.fileNames();
//     else if (browser) show the browser at dialog.browserFolder();
#pragma once
#include "imageio/service/Thumbnail.h"
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GString.h"

#include <cstdint>
#include <memory>
#include <vector>

class GcButton;
class LoaderSrv;
class TCheckBox;
class TWinControl;
class TFileDialog;
class OpenDialogTemplate;

class OpenDialogEx {
public:
    // The preview is on for a new dialog; loader null takes the toolkit's loader service.
    explicit OpenDialogEx(bool multiSelect, LoaderSrv* loader = nullptr);
    ~OpenDialogEx();
    OpenDialogEx(const OpenDialogEx&) = delete;
    OpenDialogEx& operator=(const OpenDialogEx&) = delete;

    // The file types, "description|patterns|..." (the open filter of the loader service).
    void setFilter(const GString& text) { filter_ = text; }
    // The type shown at first, 1-based.
    void setFilterIndex(int index) { filterIndex_ = index; }
    // The folder the dialog starts in; the process's current folder never changes.
    void setFolder(const GFileName& folder) { folder_ = folder; }

    // Shows the dialog modally, titled "Open..."; true when the user confirmed a choice. False
    // with browserPressed set when "Browser" closed it.
    bool execute(bool& browserPressed);
    // The chosen files, absolute paths in the dialog's order; empty after a cancel.
    GFileNameVector fileNames() const { return names_; }
    // The first of them; empty when there is none.
    GFileName fileName() const { return names_.empty() ? GFileName() : names_.front(); }
    // The folder on display when "Browser" was pressed.
    GFileName browserFolder() const { return browserFolder_; }
    // The folder on display when the dialog closed (to start there next time).
    GFileName lastFolder() const { return lastFolder_; }

    // The dialog whose execute runs (the innermost), else null; for tests of its callers.
    static OpenDialogEx* shown();

    // While execute runs (for tests and the dialog's own controls): the platform dialog, the
    // three information lines (0 size, 1 colours, 2 resolution and file size), what the last
    // selection told, and the preview as shown (174 x 175, white around the picture).
    TFileDialog* dialog() const { return dialog_; }
    GString infoLine(int line) const;
    const Thumbnail& info() const { return info_; }
    bool previewOn() const { return previewOn_; }
    void setPreviewOn(bool on);
    void pressBrowser();
    TWinControl* previewArea() const;
    TCheckBox* previewCheckBox() const;
    GcButton* browserButton() const;

    // The text of the three lines for a file's information and size in bytes (the size line,
    // the colour line, the resolution and size line).
    static GString sizeLine(const Thumbnail& info);
    static GString colourLine(int bitsPerPixel);
    static GString resolutionLine(const Thumbnail& info, std::uint64_t fileBytes);

private:
    friend class OpenDialogTemplate;
    void updatePreview();

    LoaderSrv* loader_;
    bool multiSelect_;
    bool previewOn_ = true;
    bool browserPressed_ = false;
    GString filter_;
    int filterIndex_ = 1;
    GFileName folder_;
    GFileNameVector names_;
    GFileName browserFolder_;
    GFileName lastFolder_;
    Thumbnail info_;
    // The preview pixels, 170 x 170, 32 bits a pixel (blue, green, red, unused), rows top first.
    std::vector<std::uint32_t> preview_;
    TFileDialog* dialog_ = nullptr;
    OpenDialogTemplate* template_ = nullptr;
};
