// The image browser: a modeless, resizable skinned window in which the user walks through the
// folders of the file system, sees a folder's files as thumbnails, icons, a list or details with
// sort, filter and columns, opens pictures in the editor, describes files, and copies, moves,
// trashes, renames, drags, pastes and losslessly turns them.
//
// The main window keeps one browser (theImageBrowser), made on first use and deleted with it;
// while a browser exists, the store of file descriptions (sharedDescriptions) exists.
#pragma once
#include "libs/GCL/GFileName.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/FileOperation.h"
#include "ui/NamedMenuItems.h"
#include "ui/controls/Album.h"
#include "ui/controls/DirTree.h"
#include "ui/controls/FileListView.h"
#include "ui/skin/SkinFormKinds.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class DescriptION;
struct DropFileList;
class GcButton;
class GcToolBar;

class TImageBrowser : public ResizeSkinForm {
public:
    // The tool-bar buttons, in their order from the left.
    enum Button {
        ParentFolderButton, UpdateButton, SearchButton, OpenButton, PrintButton, SlideshowButton, CopyButton,
        MoveButton, DeleteButton, RenameButton, ViewButton, SortButton, FilterButton, PrefsButton, ButtonCount
    };

    explicit TImageBrowser(TForm* owner);
    ~TImageBrowser() override;

    // Shows the folder in the folder tree (when it exists and differs from the tree's), which lists it.
    void SetFolder(const GFileName& folder);
    // Lists the current folder again.
    void UpdateItemClick();

    // ---- Inside the window (public for the main window's hand-overs and the tests) ------------
    // Opens the selected pictures in list order; a folder that is no picture is entered and ends it.
    void OpenSelected();

    // ---- Albums ---------------------------------------------------------------------------------
    // Whether the album tab is the active page (the list shows the open album's pictures).
    bool AlbumMode() const;
    // Opens an album file (".plb", any case) into the list; false and nothing changed otherwise.
    bool OpenAlbumFile(const std::string& path);
    // Writes the open album (nothing without one).
    bool SaveAlbum();
    // Shows the folder (0) or album (1) tab, as a click on its tab does.
    void ShowTreePage(int index);
    void AlbumTreePopupPopup();
    void ATNewAlbumItemClick();
    void ATNewDirItemClick();
    void ATRenameItemClick();
    void ATDeleteItemClick();
    // Pictures chosen in the picture selector go into the open album.
    void AddImgItemClick();
    // The selected pictures go into the album open on the album tab, which becomes the active one.
    void InsertInAlbumItemClick();
    // Adds the pictures to an album file (the open album through the list); false when the file
    // could not be read or written.
    bool AddToAlbumFile(const std::string& albumPath, const std::vector<std::string>& paths);
    // Pictures found by name in the picture selector: opened in the editor, or in album mode added
    // to the open album.
    void SearchButtonClick();
    void UpdateCaption();
    // 0 details, 1 list, 2 small icons, 3 big icons, 4 thumbnails; other codes change nothing.
    void SetViewMode(int code);
    int ViewMode() const;
    // Status bar and tool-bar states after a change of the list or its selection.
    void FileViewerChange();
    // Shows, hides, enables and checks the context menu's items for the selection.
    void ThumbMenuPopup();
    void DescribeItemClick();
    // The print layout with the selected pictures listed (not the pictures open in the editor);
    // without a printer the user is told so.
    void PrintItemClick();
    // Shows the selected pictures, or every picture of the list, as a slideshow; says so when the
    // list has none.
    void SlideshowButtonClick();
    void ParentFolderButtonClick();
    void FileViewerDblClick();

    // ---- File operations ----------------------------------------------------------------------
    // Runs one shell operation (FO_MOVE, FO_COPY, FO_DELETE) on a multi-path list, keeps the
    // descriptions in step and brings the folder tree back to an existing folder; the shell's answer.
    int ShellFileOperation(const std::string& sources, const std::string& destination, unsigned operation);
    // Drops the selected items (or the tree's folder) on a folder: a move on the same file system,
    // else a copy.
    int DropFilesOnFolder(const std::string& target);
    int DropFolderOnFolder(const std::string& target);
    // Renames the item's file or folder; false when refused (the item stays as it was).
    bool RenameListItem(TListItem* item, const std::string& newName, std::vector<std::string>* refused = nullptr);
    void CopyToItemClick();
    void MoveToItemClick();
    void DeleteItemClick();
    void RenameItemClick();
    // Renames the selected files in one go by a numbered template chosen in a dialog.
    void BatchrenameItemClick();
    void ClipboardCopyItemClick();
    void ClipboardInsertItemClick();
    // The lossless turns: 5 90°, 6 180°, 7 270°, 1 mirrored left to right, 2 top to bottom.
    void JpegTransformClick(int code);

    // The multi-path list of the selected items, in list order.
    std::string SelectedSources() const;
    // The selected items' descriptions in list order (items without one left out).
    std::vector<FileDescBase*> SelectedDescs() const;

    TDirTree* DirTree() const { return dirTree_.get(); }
    TAlbumTree* AlbumTree() const { return albumTree_.get(); }
    TPageControl* TreePage() const { return treePage_.get(); }
    TPopupMenu& AlbumTreeMenu() { return albumTreePopup_; }
    // The album tab's buttons: add pictures, new album, new folder.
    enum AlbumButton { AddImgButton, NewAlbumButton, NewFolderButton, AlbumButtonCount };
    GcButton* AlbumButtonOf(AlbumButton b) const { return albumButtons_[b].get(); }
    TFileListView* FileViewer() const { return fileViewer_.get(); }
    TPanelStatusBar* StatusBar() const { return statusBar_.get(); }
    GcButton* ToolButton(Button b) const { return buttons_[b].get(); }
    TPopupMenu& ThumbMenu() { return thumbMenu_; }
    // A context-menu item by its design name ("OpenItem", "SortDesItem", ...); null when none.
    TMenuItem* MenuItem(const std::string& name) const;
    const pmwin32::SHFILEOPSTRUCTA& FileOp() const { return fileOp_; }

protected:
    void Resize() override;
    void WndProc(TMessage& message) override;
    GSizeConstraints GetSizeLimits() override;
    void FormActivated() override;
    void FormClosing() override;

private:
    struct MenuRow;
    void buildToolBar();
    void ToolButtonClick(GcButton* button);
    void buildMenu();
    void loadSettings();
    void saveSettings();
    void FormShow();
    void DirTreeDirChange(const std::string& path);
    void buildAlbumTab();
    void TreePageChange();
    void AlbumTreeDirChange(const std::string& path);
    void AlbumTreeEdited(TTreeNode* node, std::string& text);
    void AlbumButtonClick(GcButton* button);
    // A new album (or album folder) under the first free name beside the selected node, its name
    // ready to be typed over.
    void makeAlbumItem(bool folder);
    // Adds the paths to the open album, in their order.
    void addToAlbum(const std::vector<std::string>& paths);
    // Offers the paths to the open album's list, which takes pictures only; says so once when it
    // refused any.
    void addPicturesToOpenAlbum(const std::vector<std::string>& paths);
    // Files dropped from other programs: pictures dropped on an album node go into that album,
    // anywhere else on the album tab into the open one.
    void FilesDropped(DropFileList* drop);
    // The selected items that are pictures, as paths in list order.
    std::vector<std::string> selectedPictures() const;
    // The list's selected pictures dropped on an album node go into that album.
    void AlbumTreeDragOver(TWinControl* source, int x, int y, bool& accept);
    void AlbumTreeDragDrop(TWinControl* source, int x, int y);
    // Whether the album tree's selected path names an album file that was read (a damaged one
    // takes no pictures).
    bool albumOpen() const;
    // A message box with the string's text, the path put in for its "%s".
    void tellAlbumMessage(int id, const std::string& path);
    void FileViewerKeyDown(std::uint16_t& key);
    void FileViewerSortChange();
    void FileViewerEdited(TListItem* item, std::string& text);
    void FileViewerDragOver(TWinControl* source, int x, int y, bool& accept);
    void FileViewerDragDrop(TWinControl* source, int x, int y);
    void DirTreeDragOver(TWinControl* source, int x, int y, bool& accept);
    void DirTreeDragDrop(TWinControl* source, int x, int y);
    void StatusBarDrawPanel(int index, const TRect& rect);
    void SortItemClick(TMenuItem* item);
    void SortDirectionClick(TMenuItem* item);
    void FilterItemClick(TMenuItem* item);
    void ColumnItemClick(TMenuItem* item);
    void ViewItemClick(TMenuItem* item);
    // Pops the sub-items of one menu item up below the tool-bar button.
    void popupSubMenu(const char* itemName, Button below);
    // The system's folder chooser with the title; false when cancelled.
    bool chooseFolder(int titleId, std::string& folder);
    // The folder tree's selected node, or its first, re-listed.
    void refreshTreeAt(TTreeNode* node);
    // The path of the item's file ("" without a description).
    static std::string pathOf(const FileDescBase* desc);
    std::string fileName(const std::string& path) const;

    std::unique_ptr<GcToolBar> toolBar_;
    std::array<std::unique_ptr<GcButton>, ButtonCount> buttons_;
    std::unique_ptr<TPageControl> treePage_;
    std::unique_ptr<TTabSheet> tabSheet1_, tabSheet2_;
    std::unique_ptr<TAlbumTree> albumTree_;
    std::array<std::unique_ptr<GcButton>, AlbumButtonCount> albumButtons_;
    TPopupMenu albumTreePopup_;
    std::unique_ptr<TDirTree> dirTree_;
    std::unique_ptr<TSplitter> splitter_;
    std::unique_ptr<TFileListView> fileViewer_;
    std::unique_ptr<TPanelStatusBar> statusBar_;
    TPopupMenu thumbMenu_;
    NamedMenuItems menuItems_;
    std::unique_ptr<DescriptION> descriptions_;
    pmwin32::SHFILEOPSTRUCTA fileOp_;
    std::string fileOpSources_, fileOpDestination_;
    // The folder tab's width, as the splitter left it.
    int treeWidth_ = 169;
    // Where the list's drag started (a press inside an item).
};

// The main window's browser while it exists.
extern TImageBrowser* theImageBrowser;
