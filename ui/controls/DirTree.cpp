// The folder tree over the shell namespace.
#include "ui/controls/DirTree.h"

#include "libs/GCL/GFileName.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "platform/vcl/Keyboard.h"
#include "platform/win32/FileOperation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pmwin32;

namespace {

// The path in the form the tree compares, with the trailing separator that addTrailingBackslash
// gives it; every stored and compared path goes through this.
std::string withSeparator(const std::string& path)
{
    return addTrailingBackslash(GString(path.c_str())).c_str();
}

// lstat does not follow links, so a name taken by a dangling link also counts as existing, and
// createItem numbers past it.
bool pathExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// stat follows links, so a link to a folder counts as a folder; an empty path never does.
bool isFolder(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

// Builds the shell names, icons and event hooks, then takes the desktop folder that later parses
// root paths; without it the constructor throws. An expanding node is always allowed and loads its
// children first; an edit whose rename fails puts the node's old text back.
TDirTree::TDirTree()
{
    setShellNames(LoadRStrG(StrId::ShellComputer).c_str(), LoadRStrG(StrId::ShellFileSystem).c_str());
    FDesktopPath = withSeparator(desktopDirectory());
    Images = SystemImageList(true);
    OnExpanding = [this](TWinControl*, TTreeNode* node, bool& allow) {
        allow = true;
        NodeExpanding(node);
    };
    OnDeletion = [this](TWinControl*, TTreeNode* node) { NodeDeletion(node); };
    OnEdited = [this](TWinControl*, TTreeNode* node, std::string& text) {
        if (!RenameNode(node, text))
            text = node->Text;
    };
    SortType = stNone;
    HideSelection = false;
    ShowRoot = false;
    const HRESULT hr = SHGetDesktopFolder(&FDesktopFolder);
    if (hr != S_OK || !FDesktopFolder)
        throw EShellError("The shell's desktop folder cannot be had", hr);
}

TDirTree::~TDirTree()
{
    // The nodes' data goes while this class's deletion handler still stands.
    Clear();
}

// Frees the TreeNodeData that MakeNodeData made for the node and clears the pointer so nothing
// reads it again.
void TDirTree::NodeDeletion(TTreeNode* node)
{
    delete static_cast<TreeNodeData*>(node->Data);
    node->Data = nullptr;
}

// Refills the whole tree and opens the root one level.
void TDirTree::Rebuild()
{
    FillTree();
    if (TTreeNode* first = GetFirstNode())
        first->Expand(false);
}

// Selection and drop target are cleared before Clear so the tree keeps no pointer to a deleted
// node; EndUpdate is called on every way out, the throwing ones included.
void TDirTree::FillTree()
{
    BeginUpdate();
    SetSelected(nullptr);
    SetDropTarget(nullptr);
    Clear();
    ShellFolderPtr desktop;
    const HRESULT hr = SHGetDesktopFolder(&desktop);
    if (hr != S_OK || !desktop) {
        EndUpdate();
        throw EShellError("The shell's desktop folder cannot be had", hr);
    }
    try {
        FillChildren(desktop, nullptr, nullptr, false);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// With no node, first makes the root: the desktop, or FRootPath parsed into a pidl and bound as a
// folder, whose items are then listed in place of the desktop's. The root node gets no data, so
// LoadChildren never reloads it and GetNodePath answers for it by being the first node.
void TDirTree::FillChildren(ShellFolderPtr folder, LPCITEMIDLIST parentAbsolutePidl, TTreeNode* node, bool checkDuplicates)
{
    if (!folder)
        return;
    if (!node) {
        if (FRootPath.empty()) {
            rootPidl_.reset(SHGetSpecialFolderLocation(CSIDL_DESKTOP));
        } else {
            // FRootPath is kept in its separator form here, as everywhere it is compared.
            FRootPath = withSeparator(FRootPath);
            LPITEMIDLIST parsed = nullptr;
            const HRESULT hr = FDesktopFolder->ParseDisplayName(FRootPath, &parsed);
            if (hr != S_OK)
                throw EShellError("The root folder cannot be parsed: " + FRootPath, hr);
            rootPidl_.reset(parsed);
            ShellFolderPtr bound;
            // A root that cannot be bound as a folder has nothing to list.
            if (folder->BindToObject(rootPidl_.get(), &bound) != S_OK || !bound)
                return;
            folder = bound;
        }
        // The children's absolute pidls are built on the root pidl, so each is root plus the
        // child's own pidl.
        parentAbsolutePidl = rootPidl_.get();
        std::string name;
        ShellFolderPtr desktop;
        SHGetDesktopFolder(&desktop);
        // When the root's name cannot be had no root node is made and the items go in at the top
        // level.
        if (desktop && desktop->GetDisplayNameOf(rootPidl_.get(), SHGDN_NORMAL, &name) == S_OK) {
            node = AddChild(nullptr, name);
            node->ImageIndex = node->SelectedIndex = shellIconIndex(rootPidl_.get(), false);
        }
    }
    std::vector<PidlPtr> items;
    if (folder->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &items) != S_OK)
        return;
    // One redraw for the whole folder, however many items it holds.
    BeginUpdate();
    for (const PidlPtr& item : items)
        AddFolderNode(node, folder, item.get(), parentAbsolutePidl, checkDuplicates);
    EndUpdate();
}

// An empty name counts as a failure, so a nameless item never becomes a node.
bool TDirTree::DisplayName(const ShellFolderPtr& folder, LPCITEMIDLIST pidl, std::string& name)
{
    return folder->GetDisplayNameOf(pidl, SHGDN_NORMAL, &name) == S_OK && !name.empty();
}

// A null parent means the top level; used only when children are refilled with duplicate checks.
bool TDirTree::HasChildText(TTreeNode* parentNode, const std::string& text) const
{
    const int count = parentNode ? parentNode->Count() : TopCount();
    for (int i = 0; i < count; ++i)
        if ((parentNode ? parentNode->Item(i) : TopItem(i))->Text == text)
            return true;
    return false;
}

// Gets the closed and the open icon for the item; HasChildren only shows the expand button, the
// children are loaded when the node first opens.
TTreeNode* TDirTree::AppendNode(TTreeNode* parentNode, const std::string& text, TreeNodeData* data, bool hasButton)
{
    TTreeNode* node = AddChild(parentNode, text, data);
    node->ImageIndex = shellIconIndex(data->AbsolutePidl.get(), false);
    node->SelectedIndex = shellIconIndex(data->AbsolutePidl.get(), true);
    node->HasChildren = hasButton;
    return node;
}

// The attributes are asked for and returned in the same variable. Only folders that are in the
// file system or hold something of it are kept; the expand button follows SFGAO_HASSUBFOLDER.
void TDirTree::AddFolderNode(TTreeNode* parentNode, const ShellFolderPtr& folder, LPCITEMIDLIST pidl,
                             LPCITEMIDLIST parentAbsolutePidl, bool checkDuplicates)
{
    unsigned attributes = SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
    if (folder->GetAttributesOf(pidl, &attributes) != S_OK)
        return;
    if (!(attributes & SFGAO_FOLDER) || !(attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR)))
        return;
    std::string name;
    if (!DisplayName(folder, pidl, name))
        return;
    if (checkDuplicates && HasChildText(parentNode, name))
        return;
    AppendNode(parentNode, name, MakeNodeData(folder, pidl, parentAbsolutePidl, true), attributes & SFGAO_HASSUBFOLDER);
}

// The node owns copies of both pidls; the absolute one is the parent's absolute pidl followed by
// the item's, and the parent folder is kept so the item can be bound later.
TreeNodeData* TDirTree::MakeNodeData(const ShellFolderPtr& folder, LPCITEMIDLIST pidl, LPCITEMIDLIST parentAbsolutePidl, bool isFolder)
{
    auto* data = new TreeNodeData;
    data->Pidl.reset(copyPidl(pidl));
    data->ParentFolder = folder;
    data->AbsolutePidl.reset(concatPidls(parentAbsolutePidl, pidl));
    data->IsFolder = isFolder;
    return data;
}

// Loads only once, while the node has no children. HasChildren is cleared first, so a folder that
// turns out empty loses its button.
void TDirTree::NodeExpanding(TTreeNode* node)
{
    if (!node || node->Count() > 0)
        return;
    const std::string path = GetNodePath(node);
    node->HasChildren = false;
    LoadChildren(node);
    // Virtual folders (the desktop, the computer) keep the shell's order.
    if (!path.empty())
        node->AlphaSort();
}

// Binds the node's own folder through its parent and fills the node from it; a node without data,
// the root, is left alone.
void TDirTree::LoadChildren(TTreeNode* node)
{
    auto* data = static_cast<TreeNodeData*>(node ? node->Data : nullptr);
    if (!data || !data->ParentFolder)
        return;
    ShellFolderPtr folder;
    if (data->ParentFolder->BindToObject(data->Pidl.get(), &folder) == S_OK && folder)
        FillChildren(folder, data->AbsolutePidl.get(), node, false);
}

// File system items give the path of their absolute pidl, virtual ones "". The root has no data
// and gives the root path, or the desktop path when no root is set.
std::string TDirTree::GetNodePath(TTreeNode* node)
{
    if (!node)
        return "0";
    auto* data = static_cast<TreeNodeData*>(node->Data);
    if (data && data->ParentFolder && data->Pidl) {
        unsigned attributes = SFGAO_FILESYSTEM;
        char path[MAX_PATH];
        if (data->ParentFolder->GetAttributesOf(data->Pidl.get(), &attributes) == S_OK && (attributes & SFGAO_FILESYSTEM) &&
            SHGetPathFromIDListA(data->AbsolutePidl.get(), path))
            return path;
        return {};
    }
    if (node == GetFirstNode())
        return FRootPath.empty() ? FDesktopPath : FRootPath;
    return {};
}

// A new copy the caller owns: the parent's absolute pidl, or for a child of the root the desktop
// directory or the parsed root path; throws when the root path cannot be parsed.
PidlPtr TDirTree::GetParentPidl(TTreeNode* node)
{
    if (!node || !node->Parent())
        return nullptr;
    if (auto* data = static_cast<TreeNodeData*>(node->Parent()->Data))
        return PidlPtr(copyPidl(data->AbsolutePidl.get()));
    if (FRootPath.empty())
        return PidlPtr(SHGetSpecialFolderLocation(CSIDL_DESKTOPDIRECTORY));
    FRootPath = withSeparator(FRootPath);
    LPITEMIDLIST parsed = nullptr;
    const HRESULT hr = FDesktopFolder->ParseDisplayName(FRootPath, &parsed);
    if (hr != S_OK)
        throw EShellError("The root folder cannot be parsed: " + FRootPath, hr);
    return PidlPtr(parsed);
}

// Ignored for the present root or a path that is no folder; an empty path roots the tree at the
// desktop. The tree is rebuilt and its root opened.
void TDirTree::SetRootPath(const std::string& path)
{
    if (path == FRootPath)
        return;
    if (!path.empty() && !isFolder(path))
        return;
    FRootPath = path.empty() ? std::string() : withSeparator(path);
    SetSelected(nullptr);
    SetDropTarget(nullptr);
    Clear();
    FillTree();
    if (TTreeNode* first = GetFirstNode())
        first->Expand(false);
}

// FLastDirectory is stored in separator form and the selection follows it.
void TDirTree::SetDirectory(const std::string& path)
{
    if (path.empty() || path == FLastDirectory)
        return;
    const std::string p = withSeparator(path);
    if (!isFolder(p))
        return;
    FLastDirectory = p;
    SelectPath(FLastDirectory);
}

// A node's path in separator form, or "" for a virtual node.
std::string TDirTree::childPath(TTreeNode* node)
{
    const std::string path = GetNodePath(node);
    return path.empty() ? path : withSeparator(path);
}

// Walks down from the root by path components until a node's path equals target. In select mode
// each node on the way is selected and expanded, in find mode only loaded. Returns the node
// reached, which need not be the target; notFound is set when the second pass runs out of nodes.
TTreeNode* TDirTree::walkTo(const std::string& target, bool select, bool& notFound)
{
    // To select a node is to select and expand it; to find one only loads its children.
    auto visit = [&](TTreeNode* node) {
        if (select) {
            SetSelected(node);
            node->Expand(false);
        } else {
            NodeExpanding(node);
        }
    };
    // Moves one component with its slash from rest to acc: rest "/home/u/" gives acc "/" and rest
    // "home/u/", then acc "/home/" and rest "u/".
    auto takeComponent = [](std::string& rest, std::string& acc) {
        const std::size_t slash = rest.find('/');
        acc += rest.substr(0, slash + 1);
        rest.erase(0, slash + 1);
    };
    notFound = false;
    std::string rest = target, acc;
    // One level down from node: the child that is the target (also put in found), else the one
    // whose path is acc, else with jumpAhead the first whose path begins the target, the walk
    // going on after its path; null when none is.
    auto step = [&](TTreeNode* node, bool jumpAhead, TTreeNode*& found) -> TTreeNode* {
        for (int i = 0; i < node->Count(); ++i) {
            TTreeNode* child = node->Item(i);
            const std::string p = childPath(child);
            if (p == target) {
                visit(child);
                found = child;
                return child;
            }
            if (p == acc) {
                visit(child);
                return child;
            }
            // Lets a child deep in the path be taken at once: target "/home/u/Desktop/x/" with a
            // child at "/home/u/Desktop/" sets acc to that path and rest to "x/", and the next
            // component finds the target.
            if (jumpAhead && !p.empty() && target.compare(0, p.size(), p) == 0) {
                rest = target.substr(p.size());
                acc = p;
                visit(child);
                return child;
            }
        }
        return nullptr;
    };
    TTreeNode* current = GetFirstNode();
    while (rest.find('/') != std::string::npos && current) {
        takeComponent(rest, acc);
        TTreeNode* found = nullptr;
        current = step(current, true, found);
        if (found)
            return found;
    }
    // Second pass: from the first item under the root ("Computer"), one component at a time.
    current = GetFirstNode() ? GetFirstNode()->getFirstChild() : nullptr;
    // The first item under the root may not be loaded yet; it is loaded so its children can be
    // compared.
    if (current && current->Count() == 0)
        NodeExpanding(current);
    rest = target;
    acc.clear();
    while (rest.find('/') != std::string::npos) {
        if (!current) {
            notFound = true;
            return nullptr;
        }
        takeComponent(rest, acc);
        TTreeNode* found = nullptr;
        current = step(current, false, found);
        if (found)
            return found;
    }
    notFound = current == nullptr;
    return current;
}

// Collapses the whole tree, then selects the target by walking to it. With the tree at the desktop
// and the desktop path as target, the root is selected and the walk still follows. OnDirChange
// fires only when the selected path changes, never when the target is not found.
void TDirTree::SelectPath(const std::string& dir)
{
    if (dir.size() <= 1 || !isFolder(dir))
        return;
    const std::string target = withSeparator(dir);
    BeginUpdate();
    if (TTreeNode* first = GetFirstNode(); first && first->Expanded())
        first->Collapse(true);
    bool done = false;
    if (TTreeNode* first = GetFirstNode()) {
        if (!FRootPath.empty() && FRootPath == target) {
            SetSelected(first);
            first->Expand(false);
            done = true;
        } else if (FRootPath.empty() && FDesktopPath == target) {
            SetSelected(first);
            first->Expand(false);
        }
    }
    if (!done) {
        bool notFound = false;
        walkTo(target, true, notFound);
        if (notFound) {
            EndUpdate();
            // One fallback at most: a desktop folder that cannot be found is not looked for again.
            if (!fellBack_ && target != FDesktopPath) {
                fellBack_ = true;
                SelectPath(FDesktopPath);
                fellBack_ = false;
            }
            return;
        }
    }
    EndUpdate();
    if (FSelectedPath != target) {
        FSelectedPath = target;
        if (OnDirChange)
            OnDirChange(this, FSelectedPath);
    }
}

// Finds without selecting; walkTo may stop short of the target, so only a node whose own path
// equals the target is returned.
TTreeNode* TDirTree::FindNode(const std::string& dir)
{
    if (dir.size() <= 1 || !isFolder(dir))
        return nullptr;
    const std::string target = withSeparator(dir);
    if (TTreeNode* first = GetFirstNode()) {
        if (!FRootPath.empty() ? FRootPath == target : FDesktopPath == target)
            return first;
    }
    bool notFound = false;
    TTreeNode* node = walkTo(target, false, notFound);
    return node && childPath(node) == target ? node : nullptr;
}

// Deletes the children one by one, moving a selection inside a child up to the node first, then
// lists the folder again with duplicate checks. A node without folder data, the root, rebuilds the
// whole tree instead and opens its root.
void TDirTree::RefreshChildren(TTreeNode* node)
{
    if (!node)
        return;
    BeginUpdate();
    while (TTreeNode* child = node->getFirstChild()) {
        for (TTreeNode* s = Selected(); s; s = s->Parent())
            if (s == child) {
                SetSelected(node);
                break;
            }
        if (DropTarget() == child)
            SetDropTarget(nullptr);
        child->Delete();
    }
    auto* data = static_cast<TreeNodeData*>(node->Data);
    if (data && data->ParentFolder) {
        ShellFolderPtr folder;
        if (data->ParentFolder->BindToObject(data->Pidl.get(), &folder) == S_OK && folder)
            FillChildren(folder, data->AbsolutePidl.get(), node, true);
        EndUpdate();
    } else {
        EndUpdate();
        FillTree();
        if (TTreeNode* first = GetFirstNode())
            first->Expand(false);
    }
}

// The root, which has no data, creates in the root or desktop folder; a virtual node gives "", and
// createItem then makes nothing.
std::string TDirTree::creationFolder(TTreeNode* node)
{
    if (node->Data)
        return GetNodePath(node);
    return FRootPath.empty() ? FDesktopPath : FRootPath;
}

// Picks a free name by counting: "New" taken gives "New (2)", then "New (3)" and so on, the number
// before the extension. The result of mkdir or open is not read: the item is looked for among the
// node's refreshed children, and null comes back when it is not there.
TTreeNode* TDirTree::createItem(TTreeNode* node, const std::string& stem, const std::string& extension, bool folder)
{
    if (!node)
        return nullptr;
    // Under an item that is no folder (an album file) the whole operation applies to its parent.
    auto* data = static_cast<TreeNodeData*>(node->Data);
    if (data && data->ParentFolder && data->Pidl) {
        unsigned attributes = SFGAO_FOLDER;
        if (data->ParentFolder->GetAttributesOf(data->Pidl.get(), &attributes) == S_OK && !(attributes & SFGAO_FOLDER))
            return createItem(node->Parent(), stem, extension, folder);
    }
    const std::string where = creationFolder(node);
    if (where.empty() || stem.empty())
        return nullptr;
    const std::string base = withSeparator(where);
    std::string candidate = base + stem + extension;
    for (int n = 2; pathExists(candidate); ++n)
        candidate = base + stem + " (" + std::to_string(n) + ")" + extension;
    if (folder) {
        ::mkdir(candidate.c_str(), 0777);
    } else {
        // O_EXCL makes the open fail rather than reuse a file that appeared after the name was
        // checked.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            ::close(fd);
    }
    // Refreshing a node without data rebuilds the tree and deletes that node, so the new root is
    // taken afterwards.
    const bool hadData = node->Data != nullptr;
    RefreshChildren(node);
    if (!hadData)
        node = GetFirstNode();
    if (!node)
        return nullptr;
    const std::string wanted = withSeparator(candidate);
    for (int i = 0; i < node->Count(); ++i)
        if (childPath(node->Item(i)) == wanted) {
            node->Expand(false);
            return node->Item(i);
        }
    return nullptr;
}

TTreeNode* TDirTree::CreateSubfolder(TTreeNode* node, const std::string& name)
{
    return createItem(node, name, std::string(), true);
}

// Splits at the last dot so the counter goes before the extension: "notes.txt" can become "notes
// (2).txt". A name that begins with its only dot, such as ".cfg", gives an empty stem and creates
// nothing.
TTreeNode* TDirTree::CreateEmptyFile(TTreeNode* node, const std::string& fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return createItem(node, fileName, std::string(), false);
    return createItem(node, fileName.substr(0, dot), fileName.substr(dot), false);
}

// Renames in the node's own folder; empty, "." and ".." names and names with a slash are refused,
// and the same name succeeds without touching the disk. When the new name cannot be parsed the
// node keeps its old pidls.
bool TDirTree::RenameNode(TTreeNode* node, const std::string& newName)
{
    auto* data = static_cast<TreeNodeData*>(node ? node->Data : nullptr);
    if (!data || !data->ParentFolder || newName.empty() || newName == "." || newName == ".." ||
        newName.find('/') != std::string::npos)
        return false;
    const std::string old = GetNodePath(node);
    if (old.empty())
        return false;
    const std::string target = GFileName(old.c_str()).getPath().c_str() + newName;
    if (target == old)
        return true;
    // Never over another item, also where the file system does not know the no-replace flag.
    if (!renameNoReplace(old, target))
        return false;
    LPITEMIDLIST renamed = nullptr;
    if (data->ParentFolder->ParseDisplayName(target, &renamed) == S_OK) {
        data->Pidl.reset(renamed);
        data->AbsolutePidl = data->ParentFolder->Absolute(data->Pidl.get());
    }
    node->Text = newName;
    // Children made under the old name are asked for again when the node next opens.
    if (node->Count() > 0) {
        // The loop climbs from the selection, so a selection anywhere below the node moves up to
        // the node before its children are deleted.
        for (TTreeNode* s = Selected(); s; s = s->Parent())
            if (s->Parent() == node) {
                SetSelected(node);
                break;
            }
        node->Collapse(false);
        node->DeleteChildren();
        // Keeps the button so the node loads its children again under the new path when opened.
        node->HasChildren = true;
    }
    return true;
}

// Selects the node and fires OnDirChange every time, even for an unchanged path; a virtual node
// reports "".
void TDirTree::reportNode(TTreeNode* node)
{
    SetSelected(node);
    FSelectedPath = GetNodePath(node);
    if (OnDirChange)
        OnDirChange(this, FSelectedPath);
}

// A click on an item's label or icon is reported before the default handling; releasing one of the
// four arrow keys reports the selection it led to.
void TDirTree::WndProc(TMessage& m)
{
    if (m.Msg == WM_LBUTTONDOWN) {
        const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
        if (GetHitTestInfoAt(x, y) & (htOnItem | htOnIcon))
            if (TTreeNode* node = GetNodeAt(x, y))
                reportNode(node);
    } else if (m.Msg == WM_KEYUP && m.WParam >= VK_LEFT && m.WParam <= VK_DOWN && Selected()) {
        reportNode(Selected());
    }
    TCustomTreeView::WndProc(m);
}
