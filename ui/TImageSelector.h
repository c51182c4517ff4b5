// The dialog in which the user collects pictures from anywhere on disk: a folder tree or a name
// search fills the source list, from which pictures are moved into the list of chosen ones. After
// OK the caller takes the chosen paths in the order they were added, and the folder last shown as
// its next start folder.
#pragma once
#include "platform/vcl/Menus.h"
#include "ui/NamedMenuItems.h"
#include "ui/skin/SkinFormKinds.h"

#include <memory>
#include <string>
#include <vector>

class GcButton;
class TCheckBox;
class TComboBox;
class TDirTree;
class TFileListView;
class TGroupBox;
class TLabel;
class TPageControl;
class TTabSheet;

class TImageSelector : public DialogSkinForm {
public:
    TImageSelector(TForm* owner, const std::string& startFolder);
    ~TImageSelector() override;
    // The selector that exists now (the innermost), else null.
    static TImageSelector* current();

    // The tree's selected folder: the caller's next start folder.
    std::string GetFolder() const;
    // The chosen pictures in the order they were added.
    std::vector<std::string> ChosenFiles() const;

    // Most the search lists before it gives up with a message.
    static constexpr int kMaxFound = 1000;
    // Entries the name and folder histories keep.
    static constexpr int kHistory = 16;

    // Makes the search page the active one (the list then holds what a search finds).
    void ShowSearchPage();

    // The buttons' actions.
    void BrowseClick(GcButton* = nullptr);
    void StartSearchClick(GcButton* = nullptr);
    void StopSearchClick(GcButton* = nullptr);
    void AddClick(GcButton* = nullptr);
    void AddAllClick(GcButton* = nullptr);
    void RemoveClick(GcButton* = nullptr);
    void RemoveAllClick(GcButton* = nullptr);
    void OkClick(GcButton* = nullptr);
    void CancelClick(GcButton* = nullptr);
    // Lists the matching pictures of the folder, and of its subfolders when recurse is set; false
    // when the search is to stop everywhere.
    bool searchFolder(const std::string& pattern, const std::string& folder, bool recurse);

    // The source list's context menu, brought up to date as before it shows.
    void DirPopupPopup();
    void ClipboardCopyItemClick();
    TMenuItem* MenuItem(const std::string& name) const;

    TDirTree* DirTree() const { return dirTree_.get(); }
    TFileListView* SourceList() const { return sourceList_.get(); }
    TFileListView* ChosenList() const { return chosenList_.get(); }
    TPageControl* Pages() const { return pages_.get(); }
    TComboBox* NameBox() const { return nameBox_.get(); }
    TComboBox* FolderList() const { return folderList_.get(); }
    TCheckBox* SubfolderBox() const { return subfolderBox_.get(); }
    enum Button { BrowseButton, StartButton, StopButton, AddButton, AddAllButton, RemoveButton, RemoveAllButton,
                  OkButton, CancelButton, ButtonCount };
    GcButton* ButtonOf(Button b) const { return buttons_[b].get(); }

protected:
    void WndProc(TMessage& message) override;
    bool KeyDownHook(unsigned key, bool firstPress, TShiftState shift) override;

private:
    void buildMenu();
    void FormShow();
    void DirTreeDirChange(const std::string& path);
    void PageControlChange();
    void DirViewChange();
    void ImageViewChange();
    void SortItemClick(TMenuItem* item);
    void SortDirectionClick(TMenuItem* item);
    void DirViewSortChange();
    // Adds the source items to the chosen list in list order, all of them or the selected ones.
    void addSources(bool selectedOnly);
    void loadSettings();
    void saveSettings();

    std::unique_ptr<TGroupBox> sourceGroup_, chosenGroup_;
    std::unique_ptr<TPageControl> pages_;
    std::unique_ptr<TTabSheet> dirSheet_, searchSheet_;
    std::unique_ptr<TLabel> nameLabel_, folderLabel_;
    std::unique_ptr<TComboBox> nameBox_, folderList_;
    std::unique_ptr<TCheckBox> subfolderBox_;
    std::unique_ptr<TDirTree> dirTree_;
    std::unique_ptr<TFileListView> sourceList_, chosenList_;
    std::unique_ptr<GcButton> buttons_[ButtonCount];
    TPopupMenu dirPopup_;
    // The chosen paths in the order they were added (the album keeps them sorted).
    std::vector<std::string> chosenOrder_;
    NamedMenuItems menuItems_;
    bool stopRequested_ = false;
    bool tooMany_ = false;
    TImageSelector* previous_;
};
