// The browser's commands that change files: copy and move through the folder chooser, trash,
// drag and drop between the list and the folder tree, the clipboard's file lists, renaming in
// place and the lossless JPEG turns; the descriptions follow the files.
#include "manage/browser/ImageBrowser.h"

#include "libs/GUI/GcSystemDialogs.h"

#include "imageio/exif/JpegFileTransform.h"
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GTmpWaitCursor.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GuiContext.h"
#include "manage/browser/BatchRenameDialog.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Ole.h"
#include "ui/controls/Descriptions.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace {

// A clipboard file list larger than this is not read.
constexpr std::size_t kMaxFileList = 4 << 20;

// Uses lstat, so a symbolic link counts as existing by itself, even one that points nowhere.
// ShellFileOperation uses this to see what the file operation left on disk.
bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Uses stat, which follows links, so a link to a folder counts as a folder. A path that cannot be
// read gives false.
bool isFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Destination folders are passed on in this form. FileViewerDragDrop drops the last character
// again to find the folder's tree node.
std::string withSlash(const std::string& path)
{
    return addTrailingBackslash(GString(path.c_str())).c_str();
}

// Trailing slashes are removed first, so a folder path gives its own name: "/a/b//" gives "b", and
// "c.jpg" with no slash comes back whole.
std::string nameOf(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The result keeps its slash: "/a/b.jpg" gives "/a/". A path without a slash gives an empty
// folder.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file system a path lies on ("same drive" is the same file system).
bool sameFileSystem(const std::string& a, const std::string& b)
{
    // If either path cannot be read, the result is false, and the drop handlers then copy instead
    // of moving.
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

} // namespace

// Only selected descriptions with a non-empty path are listed, in list order. The callers take a
// result of one character or less as nothing to do.
std::string TImageBrowser::SelectedSources() const
{
    std::vector<std::string> paths;
    for (FileDescBase* d : SelectedDescs())
        if (const std::string p = pathOf(d); !p.empty())
            paths.push_back(p);
    return pmwin32::multiPath(paths);
}

int TImageBrowser::ShellFileOperation(const std::string& sources, const std::string& destination, unsigned operation)
{
    // The strings and the struct are members, so pFrom and pTo stay valid through the call.
    // fileOp_ can still be read afterwards, as DeleteItemClick does with fAnyOperationsAborted.
    fileOpSources_ = sources;
    // An empty destination, as for the trash, becomes the multiPath of no paths.
    fileOpDestination_ = pmwin32::multiPath(destination.empty() ? std::vector<std::string>{} : std::vector<std::string>{destination});
    fileOp_ = pmwin32::SHFILEOPSTRUCTA();
    fileOp_.hwnd = Handle();
    fileOp_.wFunc = operation;
    fileOp_.pFrom = fileOpSources_.c_str();
    fileOp_.pTo = fileOpDestination_.c_str();
    // Only trashing asks for undo; copy and move run with no flags.
    fileOp_.fFlags = operation == pmwin32::FO_DELETE ? pmwin32::FOF_ALLOWUNDO : 0;
    fileOp_.lpszProgressTitle = "";
    int result;
    {
        GTmpWaitCursor wait;
        // The wait cursor lasts only as long as the shell call. The bookkeeping below runs after
        // it, whatever the result.
        result = pmwin32::SHFileOperationA(&fileOp_);
    }
    // The descriptions follow what can be seen on disk afterwards.
    if (sharedDescriptions) {
        const std::string folder = withSlash(destination);
        for (const std::string& source : pmwin32::splitMultiPath(fileOpSources_.c_str())) {
            // For a copy or move of "/pics/a.jpg" into "/backup/", the target is "/backup/a.jpg".
            // A delete never uses the target.
            const std::string target = folder + nameOf(source);
            if (operation == pmwin32::FO_DELETE) {
                // Only a source that is gone loses its description, so an item that was cancelled
                // or failed keeps it.
                if (!exists(source))
                    sharedDescriptions->remove(source);
            } else if (operation == pmwin32::FO_MOVE) {
                // The description moves only when the file is seen at the target and no longer at
                // the source. A refused or partial move leaves it where it was.
                if (exists(target) && !exists(source))
                    sharedDescriptions->move(source, target);
            } else if (operation == pmwin32::FO_COPY && exists(target)) {
                // Equal modification times, to the nanosecond, are taken as the sign that the
                // target is this source's copy and not an older file of the same name. Only then
                // is a non-empty description copied to it.
                struct stat a, b;
                if (::lstat(source.c_str(), &a) == 0 && ::lstat(target.c_str(), &b) == 0 &&
                    a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec) {
                    const std::string text = sharedDescriptions->get(source);
                    if (!text.empty())
                        sharedDescriptions->set(target, text);
                }
            }
        }
    }
    // A moved or trashed folder gives way to its nearest existing parent.
    while (!dirTree_->SelectedPath().empty() && !isFolder(dirTree_->SelectedPath())) {
        TTreeNode* node = dirTree_->Selected();
        if (!node) {
            dirTree_->SetSelectedPath("");
            break;
        }
        const std::string before = dirTree_->SelectedPath();
        pmwin32::PidlPtr up = dirTree_->GetParentPidl(node);
        char parent[pmwin32::MAX_PATH];
        if (!up || !pmwin32::SHGetPathFromIDListA(up.get(), parent) || !parent[0]) {
            dirTree_->SetSelectedPath("");
            break;
        }
        dirTree_->SelectPath(parent);
        // If selecting the parent leaves the selected path unchanged, the loop could not progress,
        // so it stops here.
        if (dirTree_->SelectedPath() == before)
            break;
    }
    // The shell's result is returned as is; zero is the only value DeleteItemClick takes as
    // success.
    return result;
}

bool TImageBrowser::chooseFolder(int titleId, std::string& folder)
{
    const GString title = LoadRStrG(titleId);
    // The display name buffer starts zeroed because the dialog writes into it.
    char name[pmwin32::MAX_PATH] = {};
    pmwin32::BROWSEINFOA info;
    info.hwndOwner = Handle();
    info.pszDisplayName = name;
    info.lpszTitle = title.c_str();
    info.ulFlags = pmwin32::BIF_RETURNONLYFSDIRS | pmwin32::BIF_NEWDIALOGSTYLE;
    // PidlPtr owns the returned item list. A cancelled dialog gives null, and a choice with no
    // file system path also gives false, leaving folder untouched.
    pmwin32::PidlPtr chosen(pmwin32::SHBrowseForFolderA(&info));
    char path[pmwin32::MAX_PATH];
    if (!chosen || !pmwin32::SHGetPathFromIDListA(chosen.get(), path))
        return false;
    folder = path;
    return true;
}

void TImageBrowser::CopyToItemClick()
{
    const std::string sources = SelectedSources();
    std::string folder;
    // Nothing selected or a cancelled folder dialog ends the command with nothing changed.
    if (sources.size() <= 1 || !chooseFolder(49656, folder))
        return;
    ShellFileOperation(sources, withSlash(folder), pmwin32::FO_COPY);
    // After copying, the tree goes to the destination folder and the status bar is refreshed.
    dirTree_->SetDirectory(folder);
    FileViewerChange();
}

void TImageBrowser::MoveToItemClick()
{
    const std::string sources = SelectedSources();
    std::string folder;
    if (sources.size() <= 1 || !chooseFolder(50138, folder))
        return;
    ShellFileOperation(sources, withSlash(folder), pmwin32::FO_MOVE);
    // The destination is selected and then reloaded, so the list shows the moved files in their
    // new folder.
    dirTree_->SelectPath(folder);
    UpdateItemClick();
}

void TImageBrowser::DeleteItemClick()
{
    if (AlbumMode()) {
        // Out of the album only: the files stay where they are, and nothing is asked.
        std::vector<TListItem*> out;
        // The selected items are collected first and deleted afterwards, because deleting inside
        // the index loop would shift the later indices.
        for (int i = 0; i < fileViewer_->Count(); ++i)
            if (fileViewer_->Item(i)->Selected())
                out.push_back(fileViewer_->Item(i));
        if (out.empty())
            return;
        // The deletions are batched between BeginUpdate and EndUpdate, so the list redraws once.
        fileViewer_->BeginUpdate();
        for (TListItem* item : out)
            fileViewer_->DeleteItem(item);
        fileViewer_->EndUpdate();
        FileViewerChange();
        return;
    }
    const std::string sources = SelectedSources();
    if (sources.size() <= 1)
        return;
    const int result = ShellFileOperation(sources, "", pmwin32::FO_DELETE);
    // The selected items leave the list only when the shell call returned zero and nothing was
    // aborted. Otherwise all of them stay listed.
    if (result == 0 && !fileOp_.fAnyOperationsAborted) {
        std::vector<TListItem*> gone;
        for (int i = 0; i < fileViewer_->Count(); ++i)
            if (fileViewer_->Item(i)->Selected())
                gone.push_back(fileViewer_->Item(i));
        fileViewer_->BeginUpdate();
        for (TListItem* item : gone)
            fileViewer_->RemoveItem(item);
        fileViewer_->EndUpdate();
    }
    // The status bar and buttons are updated on every path, even after a failed trash.
    FileViewerChange();
}

namespace {

void warnAboutRename(const std::string& text)
{
    // One warning box with an OK button, captioned with the product title.
    pmwin32::MessageBoxRequest box;
    box.caption = guiContext().productTitle(false, false).c_str();
    box.text = text;
    box.flags = pmwin32::MB_OK | pmwin32::MB_ICONWARNING;
    pmwin32::messageBox(box);
}

} // namespace

bool TImageBrowser::RenameListItem(TListItem* item, const std::string& newName, std::vector<std::string>* refused)
{
    // Only items whose description is a FileDesc can be renamed; any other item gives false with
    // no message.
    auto* desc = dynamic_cast<FileDesc*>(fileViewer_->DescOf(item));
    if (!desc)
        return false;
    const std::string oldPath = pathOf(desc);
    const std::string newPath = folderOf(oldPath) + newName;
    // An empty path, or a new name equal to the current one, is no rename and gives false
    // silently.
    if (oldPath.empty() || newName == nameOf(oldPath))
        return false;
    // An invalid name or a failing renameNoReplace is refused. In a batch run the name is
    // collected in refused and no box is shown; otherwise one warning appears at once.
    if (!pmwin32::isValidFileName(newName) || !pmwin32::renameNoReplace(oldPath, newPath)) {
        if (refused) {
            refused->push_back(newName);
            return false;
        }
        char message[1024];
        // The string table text is the format, and newName fills its %s. The message is cut at
        // 1023 characters.
        std::snprintf(message, sizeof message, LoadRStrG(StrId::RenameFailed).c_str(), newName.c_str());
        warnAboutRename(message);
        return false;
    }
    // Both item lists of the description are rebuilt from the new name and path, so the
    // description addresses the renamed file.
    pmwin32::ITEMIDLIST relative, absolute;
    relative.path = newName;
    absolute.path = newPath;
    desc->relativePidl.reset(pmwin32::copyPidl(&relative));
    desc->fullPidl.reset(pmwin32::copyPidl(&absolute));
    desc->name = newName;
    // The open album keeps the picture under its new name; its next save would drop the old one.
    AlbumFiles& album = fileViewer_->album.files;
    // IndexOf gives a negative index when the old path is not in the album, and then the album is
    // left alone.
    if (const int at = album.IndexOf(oldPath); at >= 0) {
        album.Delete(at);
        album.Add(newPath);
    }
    // The stored description follows the file to its new path.
    if (sharedDescriptions)
        sharedDescriptions->move(oldPath, newPath);
    // The file's data is read again under its new name.
    desc->readInfo();
    // For a renamed folder, the tree's children are refreshed under the selected node, or under
    // the first node when nothing is selected.
    if (desc->isFolder)
        dirTree_->RefreshChildren(dirTree_->Selected() ? dirTree_->Selected() : dirTree_->GetFirstNode());
    fileViewer_->Invalidate();
    return true;
}

void TImageBrowser::RenameItemClick()
{
    // Two or more selected items go to the batch dialog instead of the in-place edit.
    if (fileViewer_->SelCount() >= 2) {
        BatchrenameItemClick();
        return;
    }
    if (TListItem* item = fileViewer_->Selected())
        item->EditCaption();
}

void TImageBrowser::BatchrenameItemClick()
{
    // With nothing selected, no dialog opens.
    if (fileViewer_->SelCount() == 0)
        return;
    TBatchrenaming dialog(this);
    // The dialog gets the selected items that have a description, in list order; this is also the
    // numbering order.
    for (int i = 0; i < fileViewer_->Count(); ++i) {
        TListItem* item = fileViewer_->Item(i);
        if (item->Selected() && fileViewer_->DescOf(item))
            dialog.items.push_back(item);
    }
    if (dialog.ShowModal() != mrOk)
        return;
    const std::string templ = dialog.Template();
    // The number is counted per item whether or not its rename succeeds. With a start of 1 and the
    // second of three files refused, the names get 1 and 3, and 2 is used by none.
    int n = dialog.StartNumber();
    fileViewer_->BeginUpdate();
    // A file whose rename is refused keeps its name and its number is skipped; the refused names
    // are told in one box after the run, not one box per file.
    std::vector<std::string> refused;
    for (TListItem* item : dialog.items) {
        // MakeName builds each new name from the file's current name, the template and the running
        // number.
        if (const FileDescBase* desc = fileViewer_->DescOf(item))
            RenameListItem(item, TBatchrenaming::MakeName(desc->name, templ, n), &refused);
        ++n;
    }
    fileViewer_->EndUpdate();
    // A single refusal gets the same message as a single rename.
    if (refused.size() == 1) {
        char message[1024];
        std::snprintf(message, sizeof message, LoadRStrG(StrId::RenameFailed).c_str(), refused[0].c_str());
        warnAboutRename(message);
    } else if (!refused.empty()) {
        std::string names;
        for (const std::string& name : refused)
            names += (names.empty() ? "" : "\n") + name;
        const std::string form = LoadRStrG(StrId::RenamesFailed).c_str();
        const std::size_t at = form.find("%s");
        // The joined names replace the first %s of the text. If the text has no %s, they follow it
        // after a line break.
        warnAboutRename(at == std::string::npos ? form + "\n" + names : form.substr(0, at) + names + form.substr(at + 2));
    }
    fileViewer_->Invalidate();
    // The list is repainted at once and the status bar updated after the whole batch.
    fileViewer_->Update();
    FileViewerChange();
}

void TImageBrowser::FileViewerEdited(TListItem* item, std::string& edited)
{
    // The caption is read from the description before the rename runs.
    const FileDescBase* desc = fileViewer_->DescOf(item);
    const std::string caption = desc ? desc->name : edited;
    // The result is not used. A failed rename has already shown its warning, since no refused list
    // is passed.
    RenameListItem(item, edited);
    // The list shows the description's name, which the rename has set.
    edited = caption;
    FileViewerChange();
}

// ---- Drag and drop ------------------------------------------------------------------------------

int TImageBrowser::DropFilesOnFolder(const std::string& target)
{
    const std::string sources = SelectedSources();
    // The selected files are split from the multi-path list. If there are none, 0 is returned and
    // nothing happens.
    const std::vector<std::string> list = pmwin32::splitMultiPath(sources.c_str());
    if (list.empty())
        return 0;
    // Only the first source is compared with the target. On the same file system every source is
    // moved; otherwise every source is copied.
    const unsigned op = sameFileSystem(target, list.front()) ? pmwin32::FO_MOVE : pmwin32::FO_COPY;
    return ShellFileOperation(sources, target, op);
}

int TImageBrowser::DropFolderOnFolder(const std::string& target)
{
    // The folder dragged from the tree is the tree's selected node.
    const std::string folder = dirTree_->GetNodePath(dirTree_->Selected());
    // An empty path, or one equal to "0", gives 0 and no file operation.
    if (folder.empty() || folder == "0")
        return 0;
    std::string source = folder;
    // Trailing slashes are removed, so the source names the folder itself.
    while (source.size() > 1 && source.back() == '/')
        source.pop_back();
    const unsigned op = sameFileSystem(target, source) ? pmwin32::FO_MOVE : pmwin32::FO_COPY;
    return ShellFileOperation(pmwin32::multiPath({source}), target, op);
}

void TImageBrowser::FileViewerDragOver(TWinControl* source, int x, int y, bool& accept)
{
    // The item under the pointer may be absent, and then there is no description and the drop is
    // refused.
    FileDescBase* d = fileViewer_->DescOf(fileViewer_->GetItemAt(x, y));
    // A drop is accepted from the list or the tree, onto a folder item only. Dragging list items
    // onto one of the selected items of the same list is refused.
    accept = (dynamic_cast<TFileListView*>(source) || dynamic_cast<TDirTree*>(source)) && d && d->isFolder && !(source == fileViewer_.get() && fileViewer_->GetItemAt(x, y)->Selected());
}

void TImageBrowser::FileViewerDragDrop(TWinControl* source, int x, int y)
{
    FileDescBase* d = fileViewer_->DescOf(fileViewer_->GetItemAt(x, y));
    // Only a folder item is a drop target.
    if (!d || !d->isFolder)
        return;
    const std::string target = withSlash(pathOf(d));
    // Files come from the list's selection, and a folder from the tree's selection. Any other
    // source changes nothing and refreshes nothing.
    if (dynamic_cast<TFileListView*>(source))
        DropFilesOnFolder(target);
    else if (dynamic_cast<TDirTree*>(source))
        DropFolderOnFolder(target);
    else
        return;
    // The dragged-from node and the target node both get fresh children, then the list reloads the
    // selected folder.
    refreshTreeAt(dirTree_->Selected());
    std::string node = target;
    // The target ends with the separator that withSlash added; it is removed to find the node.
    node.pop_back();
    refreshTreeAt(dirTree_->FindNode(node));
    fileViewer_->SetPath(dirTree_->SelectedPath());
    FileViewerChange();
}

void TImageBrowser::DirTreeDragOver(TWinControl* source, int x, int y, bool& accept)
{
    TTreeNode* node = dirTree_->GetNodeAt(x, y);
    // The node under the pointer is highlighted as the drop target while dragging.
    dirTree_->SetDropTarget(node);
    const std::string path = dirTree_->GetNodePath(node);
    // The status bar's first panel shows the path under the pointer while dragging.
    statusBar_->Panels[0].Text = path;
    statusBar_->Invalidate();
    // A drop needs a list or tree source and a real node path other than "0". The node must differ
    // from the selected node, and the selected node must itself have a path.
    accept = (dynamic_cast<TFileListView*>(source) || dynamic_cast<TDirTree*>(source)) && path != "0" && !path.empty() &&
             node != dirTree_->Selected() && !dirTree_->GetNodePath(dirTree_->Selected()).empty();
}

void TImageBrowser::DirTreeDragDrop(TWinControl* source, int x, int y)
{
    TTreeNode* node = dirTree_->GetNodeAt(x, y);
    // The drop highlight is cleared first, also when the drop is refused below.
    dirTree_->SetDropTarget(nullptr);
    const std::string path = dirTree_->GetNodePath(node);
    if (path == "0" || path.empty())
        return;
    const std::string target = withSlash(path);
    if (dynamic_cast<TFileListView*>(source))
        DropFilesOnFolder(target);
    else if (dynamic_cast<TDirTree*>(source))
        DropFolderOnFolder(target);
    else
        return;
    refreshTreeAt(dirTree_->Selected());
    // FindNode gets the path without the added separator.
    refreshTreeAt(dirTree_->FindNode(path));
    fileViewer_->SetPath(dirTree_->SelectedPath());
    // The caption is refreshed too, since the selected folder may have moved.
    UpdateCaption();
    FileViewerChange();
}

void TImageBrowser::refreshTreeAt(TTreeNode* node)
{
    // A missing node is ignored, as FindNode may find none.
    if (node)
        dirTree_->RefreshChildren(node);
}

// ---- Clipboard ----------------------------------------------------------------------------------

void TImageBrowser::ClipboardCopyItemClick()
{
    const std::vector<std::string> paths = pmwin32::splitMultiPath(SelectedSources().c_str());
    // With nothing selected, the clipboard is left as it was.
    if (paths.empty())
        return;
    setClipboardFiles(paths);
}

void TImageBrowser::ClipboardInsertItemClick()
{
    HGLOBAL block = getClipboardBlock(CF_HDROP);
    // With no file list on the clipboard, nothing happens.
    if (!block)
        return;
    std::string list;
    const std::size_t size = GlobalSize(block);
    // kMaxFileList is 4 << 20 = 4,194,304 bytes. A larger block leaves list empty, so no paths are
    // found and nothing happens. The block is freed either way.
    if (size <= kMaxFileList) {
        list.assign(static_cast<const char*>(GlobalLock(block)), size);
        GlobalUnlock(block);
    }
    GlobalFree(block);
    const std::vector<std::string> paths = pathsOfUriList(list);
    if (paths.empty())
        return;
    // In album mode the files are only added to an open album. Without an open album, nothing is
    // done.
    if (AlbumMode()) {
        if (albumOpen())
            addPicturesToOpenAlbum(paths);
        return;
    }
    // The target is the first selected item when it is a folder, else the listed folder. With
    // neither, nothing is copied.
    std::string target = fileViewer_->Path();
    if (TListItem* first = fileViewer_->Selected())
        if (FileDescBase* d = fileViewer_->DescOf(first); d && d->isFolder)
            target = pathOf(d);
    if (target.empty())
        return;
    // Always a copy, whatever the program that put the files there meant.
    ShellFileOperation(pmwin32::multiPath(paths), withSlash(target), pmwin32::FO_COPY);
    // The list reloads to show the copies.
    UpdateItemClick();
}

// ---- Lossless JPEG turns ------------------------------------------------------------------------

void TImageBrowser::JpegTransformClick(int code)
{
    // One wait cursor covers the whole run over the selection.
    GTmpWaitCursor wait;
    for (int i = 0; i < fileViewer_->Count(); ++i) {
        TListItem* item = fileViewer_->Item(i);
        // Only selected items whose FileDesc says JPEG are turned; all others are skipped.
        auto* d = item->Selected() ? dynamic_cast<FileDesc*>(fileViewer_->DescOf(item)) : nullptr;
        if (!d || !d->isJpeg)
            continue;
        const std::string path = pathOf(d);
        // A file that cannot be turned stays as it was and is simply shown again.
        (void)transformJpegFile(GString(path.c_str()), code);
        // The file's data and thumbnail are refreshed, whether or not the turn succeeded. The
        // thumbnail uses the list's current thumbnail size.
        d->readFileInfo(path);
        d->makeThumbnail(fileViewer_->ThumbWidth(), fileViewer_->ThumbHeight());
    }
    // The list is repainted once after all files are processed.
    fileViewer_->Invalidate();
    FileViewerChange();
}
