// The filter plug-in settings: the folders searched for plug-ins, whether only "*.8bf" files
// count and whether sub-folders are searched. OK writes them into the settings. Below the
// folders, the list names the modules the last scan skipped, each with its reason; those lines
// cannot be selected for removal and are not stored.
//
//     TPluginPrefs dialog(this, effects.skippedPlugins());
//     if (dialog.ShowModal() == mrOk)
//         scan the plug-ins again.
#pragma once
#include "dialogs/OkCancelDialog.h"

#include "libs/GCL/GString.h"

#include <memory>
#include <vector>

class GcButton;
class TCheckBox;
class TGroupBox;
class TLabel;
class TListBox;

class TPluginPrefs : public OkCancelDialog {
public:
    explicit TPluginPrefs(TForm* owner, const std::vector<GString>& skipped = {});
    ~TPluginPrefs() override;

    TListBox* Dirs() const { return dirs_.get(); }
    TCheckBox* TypeBox() const { return typeBox_.get(); }
    TCheckBox* SubBox() const { return subBox_.get(); }
    GcButton* AddButton() const { return add_.get(); }
    GcButton* DeleteButton() const { return delete_.get(); }

    // Asks for a folder and appends it to the list.
    void AddClick(GcButton* = nullptr);
    // The number of folders at the top of the list; the skipped modules' lines follow them.
    int FolderCount() const { return folders_; }
    // Removes the first selected folder.
    void DeleteClick(GcButton* = nullptr);

protected:
    void Confirm() override;

private:
    void UpdateButtons();

    std::unique_ptr<TGroupBox> group_;
    std::unique_ptr<TLabel> label_;
    std::unique_ptr<TListBox> dirs_;
    std::unique_ptr<TCheckBox> typeBox_, subBox_;
    std::unique_ptr<GcButton> add_, delete_;
    int folders_ = 0;
};
