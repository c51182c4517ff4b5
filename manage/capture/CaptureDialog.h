// The "Screenshot" dialog: what to grab, when, and where the picture goes.
#pragma once
#include "manage/capture/CaptureClass.h"
#include "ui/skin/SkinFormKinds.h"

#include <memory>

class GcButton;
class SaveFileDlgFilter;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TIntEdit;
class TLabel;
class TRadioButton;
class TUpDown;

// A skinned dialog that owns every control it shows through the unique_ptr members below, so all
// of them are destroyed with it; it is built from an owner form and the params record it starts
// from.
class TCaptureDialog : public DialogSkinForm {
public:
    TCaptureDialog(TForm* owner, const CaptureParams& params);
    // Declared here and defined out of line, because the unique_ptr members hold types that are
    // only forward-declared here, and their deleters need the complete types.
    ~TCaptureDialog() override;

    // The dialog's state into the record; a typed folder (with its separator) moves to the front
    // of the folders.
    void GetParams(CaptureParams& params) const;

    void ActivateHotkeyClick(TWinControl* sender);
    // These handlers default their sender to null, so code can call them directly as well as from
    // events.
    void OpenInPMClick(TWinControl* sender = nullptr);
    void SaveAsPictureClick(TWinControl* sender = nullptr);
    void FormatComboChange(TWinControl* sender = nullptr);
    void OptionsClick(GcButton* = nullptr);
    void FolderClick(GcButton* = nullptr);
    void StartClick(GcButton* = nullptr);
    void CancelClick(GcButton* = nullptr);

    // There is no bounds check: area must be 0, 1 or 2, because areas_ holds three buttons.
    TRadioButton* AreaButton(int area) const { return areas_[area].get(); }
    // Every accessor returns a raw pointer into a member the dialog owns, so a pointer is valid
    // only while the dialog lives.
    TCheckBox* CursorBox() const { return cursorBox_.get(); }
    TRadioButton* ActivateHotkey() const { return activateHotkey_.get(); }
    TRadioButton* ActivateTimer() const { return activateTimer_.get(); }
    TComboBox* HotkeyList() const { return hotkeyList_.get(); }
    TCheckBox* CbRepeat() const { return repeat_.get(); }
    TIntEdit* TimerEdit() const { return timerEdit_.get(); }
    TRadioButton* OpenInPM() const { return openInPM_.get(); }
    TRadioButton* SaveAsFile() const { return saveAsFile_.get(); }
    TComboBox* TypeCombo() const { return typeCombo_.get(); }
    TComboBox* DestDirBox() const { return destDirBox_.get(); }
    GcButton* OptionsButton() const { return optionsButton_.get(); }
    GcButton* FolderButton() const { return folderButton_.get(); }
    GcButton* StartButton() const { return startButton_.get(); }

private:
    std::unique_ptr<SaveFileDlgFilter> saveFilter_;
    std::unique_ptr<TGroupBox> inputBox_, activateBox_, outputBox_;
    // One radio button per capture area, reached by index through AreaButton.
    std::unique_ptr<TRadioButton> areas_[3];
    std::unique_ptr<TCheckBox> cursorBox_;
    std::unique_ptr<TRadioButton> activateHotkey_, activateTimer_;
    std::unique_ptr<TComboBox> hotkeyList_;
    std::unique_ptr<TCheckBox> repeat_;
    std::unique_ptr<TIntEdit> timerEdit_;
    std::unique_ptr<TUpDown> timerUD_;
    std::unique_ptr<TLabel> secLabel_, typeLabel_, folderLabel_;
    std::unique_ptr<TRadioButton> openInPM_, saveAsFile_;
    std::unique_ptr<TComboBox> typeCombo_, destDirBox_;
    // cancelButton_ is the one owned button with no accessor.
    std::unique_ptr<GcButton> optionsButton_, folderButton_, startButton_, cancelButton_;
    GFileNameVector folders_;
    int area_ = 0;
};
