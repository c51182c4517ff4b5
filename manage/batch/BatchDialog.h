// Batch conversion: the dialog in which the user collects input files, builds the action list
// from the built-in actions and the Effects menu, loads and saves it as a script and picks the
// target format and folder; and the status dialog that converts the files one per timer tick
// with a log and a summary.
#pragma once
#include "imageio/loaders/GImageFormat.h"
#include "libs/GCL/GFileName.h"
#include "manage/batch/BatchAction.h"
#include "ui/skin/SkinFormKinds.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class GcButton;
class GTimer;
class SaveFileDlgFilter;
class TBitBtn;
class TCheckBox;
class TComboBox;
class TCustomTreeView;
class TGroupBox;
class TLabel;
class TListBox;
class TMemo;
class TMenuItem;
class TProgressBar;
class TTreeNode;
class TBatchStatusDialog;

class TBatchDialog : public DialogSkinForm {
public:
    // The effects of the main window's Effects menu (from the main-window services) become
    // actions beside the built-in ones.
    explicit TBatchDialog(TForm* owner);
    ~TBatchDialog() override;

    // The action tree: "Image" with the built-in actions, then one node per effect submenu
    // (walked up to the menu's third separator, nested submenus flattened).
    void BuildEffectTree(TMenuItem* effectsMenu);
    void AddEffectNodes(TTreeNode* node, TMenuItem* item);

    // A level-1 node's action as a new last line of the action list.
    void AddAction(TTreeNode* node);
    void EditActionParams(int index);
    void UpdateActionButtons();
    void UpdateStartButton();

    // Scripts: errors are told in a box; false when nothing (or not all) was read or written.
    bool SaveScript(const GFileName& name);
    bool LoadScript(const GFileName& name);

    // The input lines the buttons add.
    void AddImages(const std::vector<std::string>& paths);
    // Every file (not folder) directly in the folder, sorted by name.
    void AddFolder(const std::string& folder);

    void StartClick(GcButton* = nullptr);
    void CancelClick(GcButton* = nullptr);
    void OptionsClick(GcButton* = nullptr);
    void TargetFolderClick(GcButton* = nullptr);
    void LoadScriptClick(GcButton* = nullptr);
    void SaveScriptClick(GcButton* = nullptr);
    void ParamsClick(GcButton* = nullptr);
    void AddActionClick(GcButton* = nullptr);
    void RemoveActionClick(GcButton* = nullptr);
    void ResetActionsClick(GcButton* = nullptr);
    void AddImagesClick(GcButton* = nullptr);
    void AddFolderClick(GcButton* = nullptr);
    void RemoveImagesClick(GcButton* = nullptr);
    void RemoveAllImagesClick(GcButton* = nullptr);
    void UpButtonClick();
    void DownButtonClick();

    // What the status dialog reads.
    const std::vector<BatchAction>& actions() const { return actionList_; }
    std::vector<std::string> inputs() const;
    std::string targetFolderText() const;
    bool overwritePrompt() const;
    GImageFormat targetFormat() const;
    // Writes the settings the dialog keeps ("BatchConverter" of the user's settings).
    void WriteSettings();

    // Published parts, for the tests.
    TListBox* InputList() const { return inputList_.get(); }
    TCustomTreeView* ActionTree() const { return actionTree_.get(); }
    TListBox* ActionListBox() const { return actionListBox_.get(); }
    TComboBox* TypeCombo() const { return typeCombo_.get(); }
    TComboBox* DestDirBox() const { return destDirBox_.get(); }
    TCheckBox* OverwriteBox() const { return overwriteBox_.get(); }
    TBitBtn* UpButton() const { return up_.get(); }
    TBitBtn* DownButton() const { return down_.get(); }
    GcButton* StartButton() const { return start_.get(); }
    GcButton* CancelButton() const { return cancel_.get(); }
    GcButton* SaveScriptButton() const { return saveScript_.get(); }
    GcButton* ParamsButton() const { return params_.get(); }
    GcButton* AddActionButton() const { return addAction_.get(); }
    GcButton* OptionsButton() const { return options_.get(); }
    GcButton* RemoveActionButton() const { return removeAction_.get(); }
    // The status dialog of the run that Start began, while it is open.
    TBatchStatusDialog* RunningStatus() const { return running_; }

protected:
    bool KeyDownHook(unsigned key, bool firstPress, TShiftState shift) override;

private:
    void ReadSettings();
    void TypeComboChange();
    void ActionTreeChange(TTreeNode* node);
    void ActionListBoxClick();
    void SwapActions(int a, int b);
    void AddActionLine(const std::string& text, const BatchAction& action);
    GString scriptFilter() const;

    std::vector<BatchAction> actionList_;
    std::vector<std::unique_ptr<BatchAction>> templates_;
    BatchAction scaleTemplate_, rotateTemplate_, pageTemplate_, mirrorHTemplate_, mirrorVTemplate_;
    std::unique_ptr<SaveFileDlgFilter> saveFilter_;
    std::string imageFolder_; // the image dialog's initial folder
    GFileName scriptFolder_;
    TBatchStatusDialog* running_ = nullptr;

    std::unique_ptr<TGroupBox> inputBox_, processBox_, destBox_;
    std::unique_ptr<TListBox> inputList_, actionListBox_;
    std::unique_ptr<TCustomTreeView> actionTree_;
    std::unique_ptr<TLabel> tasksLabel_, typeLabel_, folderLabel_;
    std::unique_ptr<TBitBtn> up_, down_;
    std::unique_ptr<TComboBox> typeCombo_, destDirBox_;
    std::unique_ptr<TCheckBox> overwriteBox_;
    std::unique_ptr<GcButton> start_, cancel_, options_, folder_, loadScript_, saveScript_, params_, addAction_,
        removeAction_, reset_, addImage_, addFolder_, removeImage_, removeAll_;
};

class TBatchStatusDialog : public DialogSkinForm {
public:
    TBatchStatusDialog(TForm* owner, GImageFormat format);
    ~TBatchStatusDialog() override;

    // The dialog whose inputs, actions and target are converted (not owned).
    TBatchDialog* batchDialog = nullptr;

    // The output's file name: the input's name without its folder, cut before its last "." when
    // that stands after the first character, then "." and the extension.
    static std::string OutputName(const std::string& input, const std::string& extension);
    // The folder the outputs go to for a target folder text: absolute, without "." and ".."
    // parts, ending with "/". Empty for an empty text or when a relative one cannot be resolved.
    static std::string TargetFolder(const std::string& text);

    void StartRun();
    void TimerTimer();
    // Converts input line i and answers whether a file was written.
    bool ConvertFile(int index);
    void FinishRun();
    void OkClick(GcButton* = nullptr);
    void CancelClick(GcButton* = nullptr);

    int converted() const { return converted_; }
    TMemo* Log() const { return log_.get(); }
    TLabel* StatusLine() const { return status_.get(); }
    TProgressBar* Progress() const { return progress_.get(); }
    GcButton* OkButton() const { return ok_.get(); }
    GcButton* CancelButton() const { return cancel_.get(); }

protected:
    void WndProc(TMessage& message) override;
    bool KeyDownHook(unsigned key, bool firstPress, TShiftState shift) override;

private:
    void onTick(GTimer*);
    void log(const std::string& line);
    void setStatus(const std::string& text);

    int total_ = 0;
    int next_ = 0;
    int converted_ = 0;
    GImageFormat format_;
    std::string targetFolder_; // absolute, ending with "/"
    // The outputs this run wrote: a second input of the same name asks before replacing one.
    std::set<std::string> written_;
    // The inputs' files by device and inode, taken at the start: an output that is one of them is
    // asked about before it is written, whatever the overwrite setting says.
    std::set<std::pair<std::uint64_t, std::uint64_t>> inputFiles_;
    // The user cancelled at a question: the run ends after this file.
    bool stopped_ = false;
    bool started_ = false;
    std::unique_ptr<TMemo> log_;
    std::unique_ptr<TLabel> stateLabel_, status_;
    std::unique_ptr<TProgressBar> progress_;
    std::unique_ptr<GTimer> timer_;
    std::unique_ptr<GcButton> ok_, cancel_;
};
