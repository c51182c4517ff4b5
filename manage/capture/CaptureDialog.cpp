// The screen-capture dialog.
#include "manage/capture/CaptureDialog.h"

#include "imageio/service/FileDlgFilter.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

namespace {

constexpr int kCaption = 50000;   // "Screenshot"
constexpr int kOutput = 49249, kFileType = 49364, kOptions = 49864, kFolder = 49869, kStart = 50053,
              kCancel = 49185, kSeconds = 50013;

// Creates a control, parents and places it, and sets its text only when the text is non-empty; the
// returned unique_ptr owns the control.
template <typename Control, typename Parent>
std::unique_ptr<Control> place(Parent* parent, int x, int y, int w, int h, const GString& text = GString())
{
    auto c = std::make_unique<Control>();
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    if (!text.isEmpty())
        c->SetText(text.c_str());
    return c;
}

// The text of the product title in place of the first "%s".
GString withProductTitle(const GString& text)
{
    const GString title = guiContext().productTitle(false, false);
    // Only the first "%s" is replaced, and text without one is returned unchanged. Example: "Open
    // in %s" becomes "Open in " followed by the title.
    const int at = text.find("%s");
    return at < 0 ? text : text.left(at) + title + text.substring(at + 2);
}

} // namespace

// folders_ keeps the incoming list for GetParams. area_ keeps the incoming area, which GetParams
// returns when no area button is checked, as happens when the area is outside 0..2.
TCaptureDialog::TCaptureDialog(TForm* owner, const CaptureParams& params)
    : DialogSkinForm(owner, true), folders_(params.folders), area_(params.area)
{
    SkinForm::SetCaption(LoadRStrG(kCaption));
    // The sizes given are client sizes; the non-client width and height are added to get the form
    // size.
    SetFormSize(GSize(393 + GetNcWidth(false), 418 + GetNcHeight(false)));
    PlaceOnMainWindow();

    inputBox_ = place<TGroupBox>(this, 4, 4, 385, 101, LoadRStrG(StrId::kCaptureInput));
    const int areaTexts[3] = {StrId::kCaptureFullScreen, StrId::kCaptureActiveWindow, StrId::kCaptureWindowContent};
    for (int i = 0; i < 3; ++i)
        areas_[i] = place<TRadioButton>(inputBox_.get(), 20, 24 + 24 * i, 193, 17, LoadRStrG(areaTexts[i]));
    cursorBox_ = place<TCheckBox>(inputBox_.get(), 212, 72, 153, 17, LoadRStrG(StrId::kCaptureCursor));
    // Every choice is as wide as its caption. The cursor box shares the last choice's row and starts
    // after it; where a long caption leaves no room there, it moves up to the first choice's row,
    // whose caption is the shortest, so that no caption is cut and the box stays inside the group.
    for (auto& area : areas_)
        area->SetWidth(std::max(area->Width(), area->FittingWidth()));
    // Example: groupRight is 385 - 8 = 377. If the third choice ends at 270, the box would start
    // at max(212, 278) = 278, and 278 + 153 > 377, so it moves to the first row and starts at 212
    // when that choice ends before 204.
    const int groupRight = inputBox_->Width() - 8;
    const int cursorWidth = std::max(cursorBox_->Width(), cursorBox_->FittingWidth());
    auto leftAfter = [&](const TRadioButton& area) {
        return std::max(cursorBox_->Left(), area.Left() + area.Width() + 8);
    };
    const TRadioButton& row = leftAfter(*areas_[2]) + cursorWidth <= groupRight ? *areas_[2] : *areas_[0];
    // The width is at most the box's wanted width and never below its fitting width, even when the
    // room left is smaller.
    cursorBox_->SetBounds(leftAfter(row), row.Top(), std::min(cursorWidth, std::max(cursorBox_->FittingWidth(),
                                                                                     groupRight - leftAfter(row))),
                          cursorBox_->Height());

    activateBox_ = place<TGroupBox>(this, 4, 112, 385, 133, LoadRStrG(StrId::kCaptureActivate));
    activateHotkey_ = place<TRadioButton>(activateBox_.get(), 20, 24, 345, 17, LoadRStrG(StrId::kCaptureHotkey));
    hotkeyList_ = place<TComboBox>(activateBox_.get(), 40, 48, 81, 21);
    hotkeyList_->SetStyle(csDropDownList);
    // The items come from one string. The selected index is passed unchanged as hotkeyIndex, which
    // hotKeyOf turns into a key, so the list order must follow that mapping.
    hotkeyList_->Items().SetText(LoadRStrG(StrId::kCaptureHotkeyList).c_str());
    repeat_ = place<TCheckBox>(activateBox_.get(), 40, 76, 137, 17, LoadRStrG(StrId::kCaptureLooped));
    activateTimer_ = place<TRadioButton>(activateBox_.get(), 20, 104, 93, 17, LoadRStrG(StrId::kCaptureTimer));
    timerEdit_ = place<TIntEdit>(activateBox_.get(), 100, 102, 41, 21);
    // The edit and the up-down share the range 1..1000 that setParams clamps to, and each change
    // updates the other.
    timerEdit_->SetMax(1000);
    timerEdit_->SetMin(1);
    timerUD_ = place<TUpDown>(activateBox_.get(), 141, 100, 10, 21);
    timerUD_->Min = 1;
    timerUD_->Max = 1000;
    timerUD_->Associate = [this](int v) { timerEdit_->SetPosition(v); };
    timerEdit_->OnChange = [this](TWinControl*) { timerUD_->SetPosition(timerEdit_->Position()); };
    secLabel_ = place<TLabel>(activateBox_.get(), 156, 104, 60, 13, LoadRStrG(kSeconds));
    // Both buttons share one handler, which tells the modes apart by the sender.
    activateHotkey_->OnClick = [this](TWinControl* s) { ActivateHotkeyClick(s); };
    activateTimer_->OnClick = [this](TWinControl* s) { ActivateHotkeyClick(s); };

    outputBox_ = place<TGroupBox>(this, 3, 252, 386, 133, LoadRStrG(kOutput));
    openInPM_ = place<TRadioButton>(outputBox_.get(), 20, 24, 345, 17, withProductTitle(LoadRStrG(StrId::kCaptureOpenIn)));
    saveAsFile_ = place<TRadioButton>(outputBox_.get(), 20, 48, 345, 17, LoadRStrG(StrId::kCaptureSaveAsFile));
    typeLabel_ = place<TLabel>(outputBox_.get(), 8, 76, 100, 13, LoadRStrG(kFileType) + ":");
    folderLabel_ = place<TLabel>(outputBox_.get(), 8, 104, 100, 13, LoadRStrG(StrId::kCaptureTargetFolder));
    typeCombo_ = place<TComboBox>(outputBox_.get(), 112, 72, 177, 21);
    typeCombo_->SetStyle(csDropDownList);
    typeCombo_->SetDropDownCount(20);
    destDirBox_ = place<TComboBox>(outputBox_.get(), 112, 100, 177, 21);
    openInPM_->OnClick = [this](TWinControl* s) { OpenInPMClick(s); };
    saveAsFile_->OnClick = [this](TWinControl* s) { SaveAsPictureClick(s); };
    typeCombo_->OnChange = [this](TWinControl* s) { FormatComboChange(s); };

    // Each button's caption is the loaded string plus the suffix, and its click calls the given
    // member handler through a functor bound to this dialog.
    auto button = [this](TWinControl* parent, int textId, const char* suffix, int x, int y, int w,
                         void (TCaptureDialog::*handler)(GcButton*)) {
        auto b = std::make_unique<GcButton>(nullptr);
        b->setCaption(LoadRStrG(textId) + suffix);
        b->setBounds(x, y, w, 25);
        b->setParentWindow(parent);
        b->setOnClick(new GFunctor1_void<TCaptureDialog, GcButton*>(this, handler));
        return b;
    };
    optionsButton_ = button(outputBox_.get(), kOptions, "...", 296, 70, 73, &TCaptureDialog::OptionsClick);
    folderButton_ = button(outputBox_.get(), kFolder, "...", 296, 98, 73, &TCaptureDialog::FolderClick);
    startButton_ = button(this, kStart, "", 106, 392, 75, &TCaptureDialog::StartClick);
    cancelButton_ = button(this, kCancel, "", 200, 392, 73, &TCaptureDialog::CancelClick);
    // Pressing Escape triggers the Cancel button.
    cancelButton_->setKeyCode(int(VK_ESCAPE));

    // Without a loader service saveFilter_ stays null, the type list stays empty, and GetParams
    // leaves the caller's format as it was.
    if (LoaderSrv* loader = guiContext().loaderSrv) {
        saveFilter_ = std::make_unique<SaveFileDlgFilter>(*loader);
        typeCombo_->Items().SetText(saveFilter_->descriptions().c_str());
    }

    // The settings shown; checking a radio button runs its handler, which sets what it governs.
    if (params.area >= 0 && params.area < 3)
        areas_[params.area]->SetChecked(true);
    activateHotkey_->SetChecked(params.hotkeyMode);
    activateTimer_->SetChecked(!params.hotkeyMode);
    // The handler is also called directly with the chosen button, so the hot-key and timer
    // controls are enabled to match the mode.
    ActivateHotkeyClick(params.hotkeyMode ? activateHotkey_.get() : activateTimer_.get());
    hotkeyList_->SetItemIndex(std::clamp(params.hotkeyIndex, 0, CaptureClass::kHotKeyCount - 1));
    timerUD_->SetPosition(params.timerSeconds);
    timerEdit_->SetPosition(params.timerSeconds);
    cursorBox_->SetChecked(params.includeCursor);
    repeat_->SetChecked(params.repeat);
    saveAsFile_->SetChecked(params.saveToFile);
    openInPM_->SetChecked(!params.saveToFile);
    // Folders are listed in stored order, most recent first, and the box shows the first one.
    for (const GFileName& folder : folders_)
        destDirBox_->Items().Add(folder.c_str());
    if (!folders_.empty())
        destDirBox_->SetText(folders_.front().c_str());
    // The format index is set before the output handler runs, so FormatComboChange sees it when it
    // decides whether the options button is enabled.
    if (saveFilter_)
        typeCombo_->SetItemIndex(saveFilter_->indexOf(params.format));
    if (params.saveToFile)
        SaveAsPictureClick();
    else
        OpenInPMClick();
}

TCaptureDialog::~TCaptureDialog() = default;

// Any sender other than the timer button, including null, counts as hot-key mode.
void TCaptureDialog::ActivateHotkeyClick(TWinControl* sender)
{
    const bool hotkey = sender != activateTimer_.get();
    hotkeyList_->SetEnabled(hotkey);
    repeat_->SetEnabled(hotkey);
    timerEdit_->SetEnabled(!hotkey);
    timerUD_->SetEnabled(!hotkey);
    secLabel_->SetEnabled(!hotkey);
}

// Disables every control that only matters when saving to a file.
void TCaptureDialog::OpenInPMClick(TWinControl*)
{
    typeCombo_->SetEnabled(false);
    destDirBox_->SetEnabled(false);
    optionsButton_->setEnabled(false);
    folderButton_->setEnabled(false);
}

// The options button is not enabled here directly; FormatComboChange decides, because it depends
// on the selected format.
void TCaptureDialog::SaveAsPictureClick(TWinControl*)
{
    typeCombo_->SetEnabled(true);
    destDirBox_->SetEnabled(true);
    FormatComboChange();
    folderButton_->setEnabled(true);
}

void TCaptureDialog::FormatComboChange(TWinControl*)
{
    const int index = typeCombo_->ItemIndex();
    const LoaderSrv* loader = guiContext().loaderSrv;
    // The index is checked against the format list before formatAt is called, so an empty or
    // unselected list gives false.
    const bool options = saveFilter_ && loader && index >= 0 && index < int(saveFilter_->formats().size()) &&
                         loader->hasSaveOptions(saveFilter_->formatAt(index));
    // Only while the output is a file: the options belong to saving.
    optionsButton_->setEnabled(options && saveAsFile_->Checked());
}

// After the options are edited, the button state is checked again for the same format.
void TCaptureDialog::OptionsClick(GcButton*)
{
    const int index = typeCombo_->ItemIndex();
    LoaderSrv* loader = guiContext().loaderSrv;
    if (!saveFilter_ || !loader || index < 0 || index >= int(saveFilter_->formats().size()))
        return;
    loader->editSaveOptions(saveFilter_->formatAt(index));
    FormatComboChange();
}

// The chosen folder is only written into the edit text with a trailing backslash; GetParams adds
// it to the list.
void TCaptureDialog::FolderClick(GcButton*)
{
    GcFolderBrowser browser(Handle(), LoadRStrG(StrId::kCaptureSelectFolder));
    GString folder;
    if (browser.browse(folder))
        destDirBox_->SetText(addTrailingBackslash(folder).c_str());
}

void TCaptureDialog::StartClick(GcButton*)
{
    // Only an empty folder text is refused; whether the folder exists is not checked here.
    if (saveAsFile_->Checked() && destDirBox_->GetText().empty()) {
        errorBox(LoadRStrG(StrId::kCaptureNoFolder));
        return;
    }
    SetModalResult(mrOk);
}

void TCaptureDialog::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}

// The area comes from the checked button, or area_ when none is checked. An unselected hot-key
// list (-1) becomes 0, and the format changes only for a valid type index.
void TCaptureDialog::GetParams(CaptureParams& params) const
{
    params.area = area_;
    for (int i = 0; i < 3; ++i)
        if (areas_[i]->Checked())
            params.area = i;
    params.hotkeyMode = activateHotkey_->Checked();
    params.saveToFile = saveAsFile_->Checked();
    params.includeCursor = cursorBox_->Checked();
    params.hotkeyIndex = std::max(0, hotkeyList_->ItemIndex());
    params.repeat = repeat_->Checked();
    params.timerSeconds = timerEdit_->Position();
    const int index = typeCombo_->ItemIndex();
    if (saveFilter_ && index >= 0 && index < int(saveFilter_->formats().size()))
        params.format = saveFilter_->formatAt(index);
    params.folders = folders_;
    // The typed folder moves to the front and equal entries are removed. Example: [A, B, C] with B
    // typed gives [B, A, C]. The list can grow past ten entries; writeSettings keeps only the
    // first ten.
    const std::string typed = destDirBox_->GetText();
    if (!typed.empty()) {
        const GFileName folder(addTrailingBackslash(GString(typed.c_str())));
        auto& list = params.folders;
        list.erase(std::remove(list.begin(), list.end(), folder), list.end());
        list.insert(list.begin(), folder);
    }
}
