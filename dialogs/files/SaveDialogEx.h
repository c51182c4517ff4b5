// The editor's save dialog: the platform's file dialog with the writable file types; choosing a
// type gives the name that type's extension. A name confirmed with the extension of a writable
// type is saved in that type (the type box follows); any other name gets the chosen type's
// extension appended, before the dialog asks whether to replace an existing file. An "Options" button under Cancel
// edits the chosen type's encoder settings; it is enabled for the types that have some.
//
// The main window uses it as:
//     SaveFileDlgFilter filter(loader);
//     SaveDialogEx dialog(filter);
//     dialog.setFileName(picture.fileName());      // a full path starts in its folder
//     dialog.setFolder(theConfig.saveDir);         // for a name without a folder
//     dialog.setFilterIndex(filter.indexOf(GFormat::JPG));
//     if (dialog.execute()) save to dialog.getFileName() as filter.formatAt(dialog.getFilterIndex());
#pragma once
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GString.h"

#include <string>
#include <vector>

class GcButton;
class LoaderSrv;
class SaveFileDlgFilter;
class TFileDialog;

class SaveDialogEx {
public:
    // loader null takes the toolkit's loader service (the one the filter was made from).
    explicit SaveDialogEx(const SaveFileDlgFilter& filter, LoaderSrv* loader = nullptr);
    virtual ~SaveDialogEx();
    SaveDialogEx(const SaveDialogEx&) = delete;
    SaveDialogEx& operator=(const SaveDialogEx&) = delete;

    // The name the dialog proposes, whole; a name with a folder opens there.
    void setFileName(const GString& name);
    // The chosen path after execute (absolute), else the name set.
    GFileName getFileName() const { return fileName_; }
    // The folder the dialog starts in when the name has none; the process's current folder
    // never changes.
    void setFolder(const GFileName& folder) { folder_ = folder; }
    // Selects the file type (0-based) and gives the name its extension, unless the name has one
    // of the type's already (any letter case: "Photo.JPEG" stays for JPEG).
    void setFilterIndex(int index);
    int getFilterIndex() const { return filterIndex_; }

    // Shows the dialog modally, titled "Save as..."; true when the user chose a file. A name the
    // file system cannot hold is refused with a message, the dialog staying open.
    bool execute();

    // The dialog whose execute runs (the innermost), else null; for tests of its callers.
    static SaveDialogEx* shown();
    // The platform dialog and its "Options" button while execute runs (for tests).
    TFileDialog* dialog() const { return dialog_; }
    GcButton* optionsButton() const { return options_; }
    // Edits the encoder settings of the type on display (the "Options" button's action).
    void editOptions();
    // The extension of a file type (0-based): the first pattern's, without "*."; "" for none.
    GString extensionOf(int index) const;
    // Whether the name's extension is one of the file type's, in any letter case.
    bool namesType(const std::string& name, int index) const;

    // The name as it is saved when confirmed with the type on display: kept when it ends in an
    // extension of a writable type (the chosen type first), which then becomes the type; else
    // with the chosen type's extension appended.
    std::string confirmedName(const std::string& name);

private:
    // Every extension of a file type (0-based), without "*.", in the filter's order.
    std::vector<std::string> extensionsOf(int index) const;
    // Shows the type (0-based) in the box and takes it as the chosen one.
    void showType(int index);
    void typeChanged();
    // Enables "Options" for a type whose format has encoder settings.
    void updateOptions();
    LoaderSrv* loader() const;

    const SaveFileDlgFilter& filter_;
    LoaderSrv* loader_;
    GFileName fileName_;
    GFileName folder_;
    int filterIndex_ = 0;
    TFileDialog* dialog_ = nullptr;
    GcButton* options_ = nullptr;
};
