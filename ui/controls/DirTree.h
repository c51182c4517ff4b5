// The folder tree: a tree view over the shell namespace, rooted at the desktop or at one folder.
// A folder's children are asked of the shell the first time its node is expands. The folder the
// user picks (a click on a row or its icon, an arrow key's release) is reported through
// OnDirChange; SelectPath opens the tree along any path.
#pragma once
#include "platform/vcl/ShellFolders.h"
#include "platform/vcl/TreeView.h"

#include <functional>
#include <stdexcept>
#include <string>

// A shell failure the hosts must see: the desktop folder cannot be had, or the root path cannot
// be parsed.
class EShellError : public std::runtime_error {
public:
    EShellError(const std::string& what, pmwin32::HRESULT code) : std::runtime_error(what), Code(code) {}
    pmwin32::HRESULT Code;
};

// The data behind every node but the root.
class TreeNodeData {
public:
    virtual ~TreeNodeData() = default;
    pmwin32::ShellFolderPtr ParentFolder;   // the folder that holds the item
    pmwin32::PidlPtr Pidl;                  // the item, relative to ParentFolder
    pmwin32::PidlPtr AbsolutePidl;          // the item from the desktop
    bool IsFolder = true;
};

using TDirChangeEvent = std::function<void(TWinControl* sender, const std::string& selectedPath)>;

class TDirTree : public TCustomTreeView {
public:
    TDirTree();
    ~TDirTree() override;

    TDirChangeEvent OnDirChange;

    // FillTree, then the first node expanded.
    void Rebuild();
    void FillTree();
    // A root folder ("" for the desktop); a path that is no folder is ignored.
    void SetRootPath(const std::string& path);
    const std::string& RootPath() const { return FRootPath; }
    // Selects the folder unless it is the one asked for last or no folder.
    void SetDirectory(const std::string& path);
    void SetSelectedPath(const std::string& path) { FSelectedPath = path; }
    // The folder asked for last by SetDirectory.
    const std::string& Directory() const { return FLastDirectory; }
    const std::string& SelectedPath() const { return FSelectedPath; }
    const std::string& DesktopPath() const { return FDesktopPath; }
    // Selects and expands the node of the folder, opening the tree along the way; OnDirChange
    // when the selected path changes. A folder not found selects the desktop folder.
    void SelectPath(const std::string& dir);
    // The node of the folder, loading children on the way; null when not found.
    TTreeNode* FindNode(const std::string& dir);
    // The node's file-system path: "0" for no node, "" for a virtual item; the root's ends in
    // "/", others do not (except "/").
    std::string GetNodePath(TTreeNode* node);
    // The list of the node's parent folder (the caller owns it); null for no node or parent.
    pmwin32::PidlPtr GetParentPidl(TTreeNode* node);
    // Deletes the node's children and asks the shell for them again.
    void RefreshChildren(TTreeNode* node);
    // Makes a subfolder (an empty file) named uniquely after name in the node's folder (a file
    // node: its folder) and answers its node, or null.
    TTreeNode* CreateSubfolder(TTreeNode* node, const std::string& name);
    TTreeNode* CreateEmptyFile(TTreeNode* node, const std::string& fileName);
    // Renames the node's folder or file in its folder (the label edited in place comes here
    // unless the host handles OnEdited itself). False, with nothing changed, for a virtual item,
    // a name that is empty, holds "/" or is "." or "..", or one that is taken.
    bool RenameNode(TTreeNode* node, const std::string& newName);

protected:
    void WndProc(TMessage& message) override;
    // Adds one enumerated item under parentNode (null: the top level).
    virtual void AddFolderNode(TTreeNode* parentNode, const pmwin32::ShellFolderPtr& folder, pmwin32::LPCITEMIDLIST pidl,
                               pmwin32::LPCITEMIDLIST parentAbsolutePidl, bool checkDuplicates);
    // The display name of an item and whether it has one; used by AddFolderNode.
    bool DisplayName(const pmwin32::ShellFolderPtr& folder, pmwin32::LPCITEMIDLIST pidl, std::string& name);
    // Whether parentNode (null: the top level) has a child of exactly that text.
    bool HasChildText(TTreeNode* parentNode, const std::string& text) const;
    // The data of a node for an enumerated item.
    static TreeNodeData* MakeNodeData(const pmwin32::ShellFolderPtr& folder, pmwin32::LPCITEMIDLIST pidl,
                                      pmwin32::LPCITEMIDLIST parentAbsolutePidl, bool isFolder);
    // Appends the node for an item with its data and icons.
    TTreeNode* AppendNode(TTreeNode* parentNode, const std::string& text, TreeNodeData* data, bool hasButton);

private:
    void FillChildren(pmwin32::ShellFolderPtr folder, pmwin32::LPCITEMIDLIST parentAbsolutePidl, TTreeNode* node, bool checkDuplicates);
    void LoadChildren(TTreeNode* node);
    void NodeExpanding(TTreeNode* node);
    void NodeDeletion(TTreeNode* node);
    void reportNode(TTreeNode* node);
    // The two passes of SelectPath and FindNode; select says which of the two runs.
    TTreeNode* walkTo(const std::string& target, bool select, bool& notFound);
    // The node's path with a trailing separator ("" for a virtual item).
    std::string childPath(TTreeNode* node);
    // The folder CreateSubfolder and CreateEmptyFile make their item in.
    std::string creationFolder(TTreeNode* node);
    TTreeNode* createItem(TTreeNode* node, const std::string& stem, const std::string& extension, bool folder);

    std::string FSelectedPath;
    std::string FLastDirectory;
    std::string FDesktopPath;
    std::string FRootPath;
    pmwin32::ShellFolderPtr FDesktopFolder;
    pmwin32::PidlPtr rootPidl_;   // the list of the root while the tree is filled
    bool fellBack_ = false;       // SelectPath is falling back on the desktop folder
};
