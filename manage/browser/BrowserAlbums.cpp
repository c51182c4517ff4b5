// The browser's album tab: switching between folders and albums, opening and writing albums,
// making, renaming and deleting albums and album folders, and putting pictures into an album.
#include "manage/browser/ImageBrowser.h"

#include "imageio/service/LoaderSrv.h"
#include "imageio/service/Thumbnail.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "libs/GUI/GuiContext.h"
#include "platform/vcl/DropFiles.h"
#include "platform/vcl/Keyboard.h"
#include "ui/TImageSelector.h"
#include "ui/controls/Descriptions.h"

#include <sys/stat.h>

#include <cstdio>
#include <strings.h>

namespace {

// Runs the browser's album tab: it builds the album tree, its buttons and popup menu, and routes
// tree selection, renames, deletions, drags and dropped files to the album held by the file
// viewer. The open album is whatever fileViewer_->album.fileName names. AlbumTreeDirChange saves
// it, clears the viewer and opens the newly selected .plb. Pictures go into the open album through
// the viewer, or into another album file through AddToAlbumFile, which loads, adds and saves it.
// Additions to a damaged album are refused with a message.
bool hasAlbumExtension(const std::string& path)
{
    return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".plb") == 0;
}

std::string text(int id)
{
    // Copies a string-table entry into a std::string.
    return LoadRStrG(id).c_str();
}

// Whether the loader service reads a picture header from the file.
bool isPictureFile(const std::string& path)
{
    // Only regular files reach the loader. A folder or device fails the stat test before readInfo
    // is tried.
    struct stat st;
    LoaderSrv* loader = guiContext().loaderSrv;
    Thumbnail info;
    return loader && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           loader->readInfo(GString(path.c_str()), info, false, GSize(0, 0), nullptr);
}

} // namespace

// AlbumMode treats page index 1 of treePage_ as this tab.
void TImageBrowser::buildAlbumTab()
{
    tabSheet2_ = std::make_unique<TTabSheet>();
    tabSheet2_->Caption = text(49200);
    tabSheet2_->SetParent(treePage_.get());
    tabSheet2_->SetPageControl(treePage_.get());

    albumTree_ = std::make_unique<TAlbumTree>();
    albumTree_->SetBounds(0, 0, 161, 344);
    albumTree_->HideSelection = false;
    albumTree_->ShowRoot = false;
    albumTree_->SetParent(tabSheet2_.get());
    albumTree_->OnDirChange = [this](TWinControl*, const std::string& path) { AlbumTreeDirChange(path); };
    albumTree_->OnEdited = [this](TWinControl*, TTreeNode* node, std::string& edited) { AlbumTreeEdited(node, edited); };
    albumTree_->OnMouseUp = [this](TWinControl*, TMouseButton button, TShiftState, int x, int y) {
        // Only a right-button release opens the popup, and the Delete and Rename items are updated
        // for the current selection first.
        if (button != mbRight)
            return;
        AlbumTreePopupPopup();
        const TPoint at = albumTree_->ClientToScreen(TPoint{x, y});
        albumTreePopup_.Popup(at.X, at.Y);
    };
    albumTree_->OnDragOver = [this](TWinControl*, TWinControl* source, int x, int y, bool& accept) {
        AlbumTreeDragOver(source, x, y, accept);
    };
    albumTree_->OnDragDrop = [this](TWinControl*, TWinControl* source, int x, int y) { AlbumTreeDragDrop(source, x, y); };
    albumTree_->SetRootPath(albumsFolder());
    albumTree_->Rebuild();

    const struct {
        AlbumButton id;
        int caption, hint;
        const char* more;
    } rows[] = {{AddImgButton, 49572, 49314, "..."}, {NewAlbumButton, 49802, 49801, ""}, {NewFolderButton, 49799, 49797, ""}};
    for (const auto& r : rows) {
        auto b = std::make_unique<GcButton>(nullptr);
        b->setCaption(GString((text(r.caption) + r.more).c_str()));
        b->setHint(LoadRStrG(r.hint));
        b->setParentWindow(tabSheet2_.get());
        // All three buttons share one handler, which tells them apart by pointer.
        b->setOnClick(new GFunctor1_void<TImageBrowser, GcButton*>(this, &TImageBrowser::AlbumButtonClick));
        albumButtons_[r.id] = std::move(b);
    }

    auto add = [this](const char* name, int caption, TMenuNotifyEvent onClick) {
        // A zero caption makes a "-" separator with no handler.
        menuItems_.add(albumTreePopup_.Items(), name, caption ? text(caption) : "-", std::move(onClick));
    };
    add("ATNewAlbumItem", 49802, [this](TMenuItem*) { ATNewAlbumItemClick(); });
    add("ATNewDirItem", 49799, [this](TMenuItem*) { ATNewDirItemClick(); });
    add(nullptr, 0, {});
    add("ATDeleteItem", 49700, [this](TMenuItem*) { ATDeleteItemClick(); });
    add("ATRenameItem", 50106, [this](TMenuItem*) { ATRenameItemClick(); });
    albumTreePopup_.OnPopup = [this](TPopupMenu*) { AlbumTreePopupPopup(); };
}

void TImageBrowser::AlbumButtonClick(GcButton* button)
{
    if (button == albumButtons_[AddImgButton].get())
        AddImgItemClick();
    else if (button == albumButtons_[NewAlbumButton].get())
        ATNewAlbumItemClick();
    else if (button == albumButtons_[NewFolderButton].get())
        ATNewDirItemClick();
}

bool TImageBrowser::AlbumMode() const
{
    return treePage_->ActivePageIndex() == 1;
}

bool TImageBrowser::albumOpen() const
{
    // A damaged album takes no pictures: they could never be written.
    return hasAlbumExtension(albumTree_->SelectedPath()) && !fileViewer_->album.damaged();
}

void TImageBrowser::tellAlbumMessage(int id, const std::string& path)
{
    char message[1200];
    // The string-table text is the format and the path is its argument. snprintf cuts the message
    // at 1199 characters.
    std::snprintf(message, sizeof message, LoadRStrG(id).c_str(), path.c_str());
    messageBox(GString(message), 0, 2, false);
}

bool TImageBrowser::OpenAlbumFile(const std::string& path)
{
    if (!hasAlbumExtension(path))
        return false;
    Album& album = fileViewer_->album;
    // The file name is set before loadFile runs, so the load reads this path.
    album.setFileName(path);
    // A missing file is an empty album; one that is there but cannot be read is shown empty,
    // said so, and never written, so that the little that was read never replaces it.
    const Album::LoadResult loaded = album.loadFile();
    fileViewer_->SetUseAlbum(false);
    fileViewer_->SetUseAlbum(true);
    if (loaded == Album::LoadResult::Damaged)
        tellAlbumMessage(StrId::AlbumUnreadable, path);
    return true;
}

bool TImageBrowser::SaveAlbum()
{
    (void)fileViewer_->album.save();
    return true;
}

void TImageBrowser::ShowTreePage(int index)
{
    if (index != treePage_->ActivePageIndex())
        treePage_->SetActivePageIndex(index);
}

void TImageBrowser::TreePageChange()
{
    // Entering the album tab selects the first node when nothing is selected. Leaving it saves the
    // open album and reloads the folder tree's folder.
    if (AlbumMode()) {
        fileViewer_->SetUseAlbum(true);
        if (!albumTree_->Selected() && albumTree_->GetFirstNode()) {
            albumTree_->SetSelected(albumTree_->GetFirstNode());
            albumTree_->SetSelectedPath(albumTree_->GetNodePath(albumTree_->GetFirstNode()));
        }
    } else {
        SaveAlbum();
        fileViewer_->SetUseAlbum(false);
        DirTreeDirChange(dirTree_->SelectedPath());
    }
    UpdateCaption();
    FileViewerChange();
}

void TImageBrowser::AlbumTreeDirChange(const std::string& path)
{
    UpdateCaption();
    SaveAlbum();
    TTreeNode* node = albumTree_->Selected();
    if (!node)
        return;
    // The old album's name is emptied with the list, so it no longer stands for what the viewer
    // shows.
    fileViewer_->album.setFileName("");
    fileViewer_->Clear();
    if (auto* data = static_cast<TreeNodeData*>(node->Data)) {
        // A folder or an empty path leaves the list empty.
        if (!data->IsFolder && !path.empty())
            OpenAlbumFile(path);
        // The album's state decides what the buttons offer.
        UpdateCaption();
        FileViewerChange();
    }
}

void TImageBrowser::AlbumTreeEdited(TTreeNode* node, std::string& edited)
{
    // A node without data keeps its old text, because edited is reset to it.
    if (!node || !node->Data) {
        if (node)
            edited = node->Text;
        return;
    }
    const std::string oldPath = albumTree_->GetNodePath(node);
    // A refused rename puts the old text back.
    if (!albumTree_->RenameNode(node, edited)) {
        edited = node->Text;
        UpdateCaption();
        return;
    }
    const std::string newPath = albumTree_->GetNodePath(node);
    // The descriptions kept for the old path move to the new one.
    if (DescriptION* d = sharedDescriptions)
        d->move(oldPath, newPath);
    // The open album is written under its new name from now on.
    if (fileViewer_->album.fileName == oldPath)
        fileViewer_->album.fileName = newPath;
    if (albumTree_->Selected() == node)
        albumTree_->SetSelectedPath(newPath);
    UpdateCaption();
}

void TImageBrowser::AlbumTreePopupPopup()
{
    // The first node counts as the root. It can be neither deleted nor renamed, and no item can be
    // when nothing is selected.
    const bool root = !albumTree_->Selected() || albumTree_->Selected() == albumTree_->GetFirstNode();
    MenuItem("ATDeleteItem")->Enabled = !root;
    MenuItem("ATRenameItem")->Enabled = !root;
}

void TImageBrowser::ATNewAlbumItemClick()
{
    makeAlbumItem(false);
}

void TImageBrowser::ATNewDirItemClick()
{
    makeAlbumItem(true);
}

void TImageBrowser::makeAlbumItem(bool folder)
{
    TTreeNode* selected = albumTree_->Selected();
    if (!selected)
        return;
    // New items go under the selected node. A new item is selected and opened for editing so the
    // user can name it at once.
    TTreeNode* made = folder ? albumTree_->CreateSubfolder(selected, text(49799))
                             : albumTree_->CreateEmptyFile(selected, text(49803));
    if (made) {
        albumTree_->SetSelected(made);
        albumTree_->SetSelectedPath(albumTree_->GetNodePath(made));
        made->EditText();
    }
    // Runs even when nothing was made, so the list follows the selection either way.
    AlbumTreeDirChange(albumTree_->SelectedPath());
}

void TImageBrowser::ATRenameItemClick()
{
    if (TTreeNode* node = albumTree_->Selected(); node && node != albumTree_->GetFirstNode())
        node->EditText();
}

void TImageBrowser::ATDeleteItemClick()
{
    TTreeNode* node = albumTree_->Selected();
    if (!node || node == albumTree_->GetFirstNode())
        return;
    const std::string path = albumTree_->GetNodePath(node);
    if (path.empty())
        return;
    // The viewer's album name is cleared before the delete, so the viewer no longer holds the file
    // being deleted.
    fileViewer_->album.setFileName("");
    const int result = ShellFileOperation(pmwin32::multiPath({path}), "", pmwin32::FO_DELETE);
    // Only a completed, unaborted delete changes the tree. The selection moves to the parent, the
    // path's descriptions are dropped, and the node is deleted last, once it is no longer
    // selected.
    if (result == 0 && !FileOp().fAnyOperationsAborted) {
        TTreeNode* parent = node->Parent();
        if (parent) {
            albumTree_->SetSelected(parent);
            albumTree_->SetSelectedPath(albumTree_->GetNodePath(parent));
        }
        AlbumTreeDirChange(albumTree_->SelectedPath());
        if (DescriptION* d = sharedDescriptions)
            d->remove(path);
        node->Delete();
    }
    UpdateCaption();
}

void TImageBrowser::addToAlbum(const std::vector<std::string>& paths)
{
    if (fileViewer_->album.damaged()) {
        tellAlbumMessage(StrId::AlbumUnreadable, fileViewer_->album.fileName);
        return;
    }
    // BeginUpdate and EndUpdate frame the additions so the viewer catches up once.
    fileViewer_->BeginUpdate();
    for (const std::string& path : paths)
        fileViewer_->AddFile(path);
    fileViewer_->EndUpdate();
    FileViewerChange();
}

std::vector<std::string> TImageBrowser::selectedPictures() const
{
    std::vector<std::string> paths;
    // Only selected entries marked as pictures are kept, in the order SelectedDescs gives.
    for (FileDescBase* d : SelectedDescs())
        if (d->isPicture)
            paths.push_back(pathOf(d));
    return paths;
}

bool TImageBrowser::AddToAlbumFile(const std::string& albumPath, const std::vector<std::string>& paths)
{
    // Returns false for a path that is not an album, for a damaged open album, and for another
    // album that fails to load or to save.
    if (!hasAlbumExtension(albumPath))
        return false;
    // The album open in the list takes them there: its next save would write over the file.
    if (fileViewer_->album.fileName == albumPath) {
        if (fileViewer_->album.damaged())
            return false;
        if (fileViewer_->UseAlbum())
            addToAlbum(paths);
        else
            for (const std::string& path : paths)
                fileViewer_->album.files.Add(path);
        return true;
    }
    // Any other album is loaded into a local Album, added to and saved at once; nothing changes on
    // screen.
    Album album;
    album.fileName = albumPath;
    if (!album.load())
        return false;
    for (const std::string& path : paths)
        album.files.Add(path);
    return album.save();
}

void TImageBrowser::AlbumTreeDragOver(TWinControl* source, int x, int y, bool& accept)
{
    TTreeNode* node = albumTree_->GetNodeAt(x, y);
    const std::string path = albumTree_->GetNodePath(node);
    // Drops are accepted only from the file viewer, onto a .plb node, while pictures are selected.
    // The highlighted target follows that answer.
    accept = source == fileViewer_.get() && hasAlbumExtension(path) && !selectedPictures().empty();
    albumTree_->SetDropTarget(accept ? node : nullptr);
}

void TImageBrowser::AlbumTreeDragDrop(TWinControl* source, int x, int y)
{
    // The highlight is cleared first, whatever the drop turns out to be.
    albumTree_->SetDropTarget(nullptr);
    const std::string path = albumTree_->GetNodePath(albumTree_->GetNodeAt(x, y));
    if (source != fileViewer_.get() || !hasAlbumExtension(path))
        return;
    if (!AddToAlbumFile(path, selectedPictures()))
        tellAlbumMessage(StrId::AlbumNotWritten, path);
}

void TImageBrowser::addPicturesToOpenAlbum(const std::vector<std::string>& paths)
{
    if (fileViewer_->album.damaged()) {
        tellAlbumMessage(StrId::AlbumUnreadable, fileViewer_->album.fileName);
        return;
    }
    bool refused = false;
    fileViewer_->BeginUpdate();
    for (const std::string& path : paths)
        refused = !fileViewer_->AddPicture(path) || refused;
    fileViewer_->EndUpdate();
    if (refused)
        messageBox(LoadRStrG(49605), 0, 2, false);
    fileViewer_->StartThumbnailLoading();
    FileViewerChange();
}

void TImageBrowser::FilesDropped(DropFileList* drop)
{
    TPoint at;
    // The point and the file list are taken before DragFinish ends the drop, which is finished
    // even when it is then ignored.
    const bool placed = DragQueryPoint(drop, &at);
    const std::vector<std::string> paths = drop->files;
    DragFinish(drop);
    if (!placed || !AlbumMode() || paths.empty())
        return;
    // On an album's node, that album; on another node, nothing; anywhere else on the album tab,
    // the open album.
    std::string album;
    // The point arrives in this form's client coordinates and is mapped into the tree's client
    // area. A node is looked up only inside that area.
    const TPoint inTree = albumTree_->ScreenToClient(TWinControl::ClientToScreen(at));
    const TRect client = albumTree_->ClientRect();
    const bool overTree = inTree.X >= client.Left && inTree.X < client.Right && inTree.Y >= client.Top && inTree.Y < client.Bottom;
    TTreeNode* node = overTree ? albumTree_->GetNodeAt(inTree.X, inTree.Y) : nullptr;
    if (node) {
        album = albumTree_->GetNodePath(node);
        if (!hasAlbumExtension(album))
            return;
    } else if (hasAlbumExtension(albumTree_->SelectedPath())) {
        // Off any node, with an album selected, the drop goes to the open album.
        album = fileViewer_->album.fileName;
    }
    if (album.empty())
        return;
    if (album == fileViewer_->album.fileName && fileViewer_->UseAlbum()) {
        addPicturesToOpenAlbum(paths);
        return;
    }
    // Only files the loader can read are written to the album file. Any other file sets refused
    // and shows one message afterwards.
    std::vector<std::string> pictures;
    bool refused = false;
    for (const std::string& path : paths) {
        if (isPictureFile(path))
            pictures.push_back(path);
        else
            refused = true;
    }
    if (!pictures.empty() && !AddToAlbumFile(album, pictures))
        tellAlbumMessage(StrId::AlbumNotWritten, album);
    if (refused)
        messageBox(LoadRStrG(49605), 0, 2, false);
}

void TImageBrowser::AddImgItemClick()
{
    if (!AlbumMode())
        return;
    std::unique_ptr<GIniFile> ini(guiContext().openUserIni());
    // The start folder is read from the user ini under RecentFiles, and the selector's folder is
    // written back even when the selector was cancelled.
    const std::string start = ini ? ini->readString("RecentFiles", "BrowserAddPicPath", "").c_str() : "";
    TImageSelector selector(this, start);
    if (selector.ShowModal() == mrOk)
        addToAlbum(selector.ChosenFiles());
    if (ini)
        (void)ini->writeString("RecentFiles", "BrowserAddPicPath", selector.GetFolder().c_str());
}

void TImageBrowser::InsertInAlbumItemClick()
{
    if (AlbumMode())
        return;
    // Works only from the folder tab. The selected pictures are taken first, then the album tab is
    // shown and the pictures go into the open album.
    const std::vector<std::string> paths = selectedPictures();
    ShowTreePage(1);
    addToAlbum(paths);
}
