// The file dialog of the platform: Qt's own file dialog (never the desktop's), shown in a modal
// form with an area below it for the caller's controls. It reports the files chosen as a list of
// absolute paths, tells when the selection or the file type changes, and shows the folder it is
// given without ever changing the process's current folder.
#pragma once
#include "platform/vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFileDialog;
class FileChooserControl;

class TFileDialog : public TForm {
public:
    enum Kind { fdOpen, fdSave };
    TFileDialog(TForm* owner, Kind kind);
    ~TFileDialog() override;

    // The file types as "description|patterns|description|patterns..." with ";" between a
    // type's patterns; "*.*" matches every name. Letter case does not count in patterns.
    void SetFilter(const std::string& filter);
    // The file type shown, 1-based; OnTypeChange follows the user's choices.
    void SetFilterIndex(int index);
    int FilterIndex() const;
    // Several files may be chosen (open dialogs only).
    void SetMultiSelect(bool on);
    // The folder on display; a missing or empty folder leaves the dialog's own.
    void SetFolder(const std::string& folder);
    std::string Folder() const;
    // The text of the file-name box.
    void SetFileNameText(const std::string& name);
    std::string FileNameText() const;
    // Added to a typed name without an extension when a save is confirmed (before the question
    // whether to replace an existing file); empty for none.
    void SetDefaultSuffix(const std::string& extension);

    // The area below the standard controls, as wide as the form, for the caller's controls.
    TWinControl* ExtensionArea() const;
    void SetExtensionHeight(int height);
    int ExtensionHeight() const { return extensionHeight_; }
    // The left edge of the standard controls' Cancel button in the extension area's
    // coordinates.
    int CancelButtonLeft();

    // The one existing file selected in the list or named in the name box, as an absolute path;
    // "" when there is none.
    std::string CurrentPath() const;
    TNotifyEvent OnSelectionChange;
    TNotifyEvent OnTypeChange;
    // Asked with the text of the file-name box when a save is confirmed, before anything else
    // (the default suffix, the question whether to replace an existing file, OnCanAccept); its
    // answer replaces the text, so that the name completed is the one checked and chosen.
    std::function<std::string(const std::string& name)> OnConfirmName;
    // Asked with the absolute path before a save choice is taken; false keeps the dialog open
    // (the caller tells the user why).
    std::function<bool(const std::string& path)> OnCanAccept;

    // Shows the dialog modally, centred on its owner within the work area of the owner's screen
    // (on the work area's centre without an owner); true when the user confirmed a choice.
    bool Execute();
    // Ends Execute with false (from the caller's controls).
    void CloseDialog();
    // The chosen files, absolute, in the order the dialog gives them.
    std::vector<std::string> FileNames() const { return fileNames_; }

    // The standard controls, for tests.
    QFileDialog* Chooser() const;

protected:
    void Resize() override;
    // Escape cancels and Return confirms also while the caller's controls have the focus.
    void UnhandledKey(TMessage& message) override;

private:
    void layOut();
    void placeOnOwner();
    void selectionMayHaveChanged();
    std::unique_ptr<FileChooserControl> chooser_;
    std::unique_ptr<TCustomControl> extension_;
    Kind kind_;
    int extensionHeight_ = 0;
    std::vector<std::string> fileNames_;
    std::string lastCurrent_;
};
