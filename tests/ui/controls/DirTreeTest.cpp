// The folder tree and the album tree over temporary folders: paths of nodes, hidden folders,
// refreshing, making folders and albums, selecting a path on another volume, and the clicks
// that report a folder.
#include "platform/vcl/Forms.h"
#include "platform/win32/FileOperation.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/controls/BrowseFixtures.h"
#include "ui/controls/Album.h"
#include "ui/controls/DirTree.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects the labels of a node's direct children in sibling order; a null node gives an empty
// list, so a missing node fails the comparison instead of being dereferenced.
std::vector<std::string> childTexts(TTreeNode* node)
{
    std::vector<std::string> out;
    for (TTreeNode* c = node ? node->getFirstChild() : nullptr; c; c = c->getNextSibling())
        out.push_back(c->Text);
    return out;
}

// Returns the first direct child whose label matches exactly, or null when the node is null or no
// child matches.
TTreeNode* childNamed(TTreeNode* node, const std::string& text)
{
    for (TTreeNode* c = node ? node->getFirstChild() : nullptr; c; c = c->getNextSibling())
        if (c->Text == text)
            return c;
    return nullptr;
}

// A shown form that gives a control a real window, so the mouse and key input sent by the tests
// reaches it.
struct Host {
    TForm form;
    Host()
    {
        form.SetBounds(0, 0, 400, 400);
        form.Show();
    }
    void place(TWinControl& c)
    {
        c.SetParent(&form);
        c.SetBounds(0, 0, 400, 400);
        // Lets pending show and layout events run, so node rectangles are valid before the click
        // points are worked out from them.
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(DirTree, NodePathsAndHiddenFolders)
{
    pmtest::TempTree t;
    t.folder("root/a/deep");
    t.folder("root/.x");
    t.file("root/f.txt");
    TDirTree tree;
    EXPECT_EQ(tree.GetNodePath(nullptr), "0");
    tree.SetRootPath(t.path("root"));
    TTreeNode* root = tree.GetFirstNode();
    ASSERT_NE(root, nullptr);
    // Folders only, never the hidden one; the root's path ends in the separator, a folder's not.
    EXPECT_EQ(childTexts(root), std::vector<std::string>{"a"});
    EXPECT_EQ(tree.GetNodePath(root), t.path("root") + "/");
    TTreeNode* a = childNamed(root, "a");
    EXPECT_EQ(tree.GetNodePath(a), t.path("root/a"));
    EXPECT_TRUE(a->HasChildren);
    // The children come with the first expansion, and a path that is no folder changes nothing.
    EXPECT_EQ(a->Count(), 0);
    a->Expand(false);
    EXPECT_EQ(childTexts(a), std::vector<std::string>{"deep"});
    // Pointing the root at a file leaves the previous root in place, so RootPath still names the
    // root folder with its trailing separator.
    tree.SetRootPath(t.path("root/f.txt"));
    EXPECT_EQ(tree.RootPath(), t.path("root") + "/");
    // The parent list of a child of the root is the root folder's.
    char path[pmwin32::MAX_PATH];
    // GetParentPidl answers an owning pointer; SHGetPathFromIDListA fills the MAX_PATH buffer and
    // answers false on failure, so both are checked in one assertion.
    pmwin32::PidlPtr parent = tree.GetParentPidl(a);
    ASSERT_TRUE(parent && pmwin32::SHGetPathFromIDListA(parent.get(), path));
    EXPECT_EQ(std::string(path), t.path("root"));
}

TEST(DirTree, RefreshingTwiceKeepsOneNodePerFolder)
{
    pmtest::TempTree t;
    t.folder("root/a/b");
    t.folder("root/a/c");
    TDirTree tree;
    tree.SetRootPath(t.path("root"));
    TTreeNode* a = childNamed(tree.GetFirstNode(), "a");
    a->Expand(false);
    tree.SetSelected(childNamed(a, "c"));
    t.folder("root/a/d");
    // A new folder appears before two refreshes, and the second refresh must not add b, c or d
    // again; the order is not part of the check, so the labels are sorted first.
    tree.RefreshChildren(a);
    tree.RefreshChildren(a);
    std::vector<std::string> texts = childTexts(a);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"b", "c", "d"}));
    // The selected child went with the refresh: the selection moved to its parent.
    EXPECT_EQ(tree.Selected(), a);
}

TEST(DirTree, NewFoldersAndAlbumsGetTheNextFreeName)
{
    pmtest::TempTree t;
    t.folder("albums/trips");
    t.file("albums/trips/old.plb");
    TAlbumTree tree;
    tree.SetRootPath(t.path("albums"));
    TTreeNode* root = tree.GetFirstNode();
    // Each pair asks twice for the same name, and the second answer is numbered: a folder gets "
    // (2)" at the end, while an album gets it before the extension, so "New album.plb" becomes
    // "New album (2).plb".
    struct Case {
        bool folder;
        const char* name;
        const char* made;
    } cases[] = {
        {true, "New folder", "New folder"},
        {true, "New folder", "New folder (2)"},
        {false, "New album.plb", "New album.plb"},
        {false, "New album.plb", "New album (2).plb"},
    };
    for (const Case& c : cases) {
        TTreeNode* node = c.folder ? tree.CreateSubfolder(root, c.name) : tree.CreateEmptyFile(root, c.name);
        root = tree.GetFirstNode();   // the root is filled anew
        ASSERT_NE(node, nullptr) << c.made;
        EXPECT_EQ(node->Text, c.made);
        EXPECT_EQ(tree.GetNodePath(node), t.path(std::string("albums/") + c.made));
        // An album is made as an empty file, so is_directory tells the two kinds apart.
        EXPECT_EQ(std::filesystem::is_directory(t.path(std::string("albums/") + c.made)), c.folder) << c.made;
    }
    // Under an album file the new album goes beside it, in the file's folder.
    TTreeNode* trips = childNamed(root, "trips");
    trips->Expand(false);
    TTreeNode* made = tree.CreateEmptyFile(childNamed(trips, "old.plb"), "New album.plb");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(tree.GetNodePath(made), t.path("albums/trips/New album.plb"));
}

TEST(AlbumTree, FilesAreLeavesGroupsHaveButtonsAndTheRootIsNotRenamed)
{
    pmtest::TempTree t;
    t.folder("albums/empty group");
    t.file("albums/summer.plb");
    t.file("albums/.hidden.plb");
    TAlbumTree tree;
    tree.SetRootPath(t.path("albums"));
    TTreeNode* root = tree.GetFirstNode();
    std::vector<std::string> texts = childTexts(root);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"empty group", "summer.plb"}));
    // A folder gets an expand button even when it is empty; an album file never gets one.
    EXPECT_TRUE(childNamed(root, "empty group")->HasChildren);
    EXPECT_FALSE(childNamed(root, "summer.plb")->HasChildren);
    EXPECT_FALSE(static_cast<TreeNodeData*>(childNamed(root, "summer.plb")->Data)->IsFolder);
    // EditText answers whether in-place editing began: the root refuses it and the album file
    // accepts it, and End(true) closes that editor before selecting.
    EXPECT_FALSE(root->EditText());
    EXPECT_TRUE(childNamed(root, "summer.plb")->EditText());
    tree.Editor().End(true);
    // Selecting the root reports the root path.
    std::string reported;
    tree.OnDirChange = [&](TWinControl*, const std::string& p) { reported = p; };
    tree.SelectPath(t.path("albums"));
    EXPECT_EQ(tree.Selected(), root);
    EXPECT_EQ(reported, t.path("albums") + "/");
}

TEST(DirTree, APathOnAnotherVolumeIsFoundThroughTheComputer)
{
    pmtest::TempTree t;
    // TempHome makes the home folder the desktop for the test's lifetime, so the desktop node's
    // path is home with a trailing separator.
    pmtest::TempHome home(t.folder("home"));
    t.folder("home/Documents");
    const std::string target = t.folder("volume/pictures/2024");
    // The mount provider lists the volume folder as a mounted volume named Holiday Disk, and the
    // Restore guard clears it when the scope ends, even when an assertion returns early.
    pmwin32::setMountProvider([&] { return std::vector<pmwin32::MountedVolume>{{t.path("volume"), "Holiday Disk"}}; });
    struct Restore {
        ~Restore() { pmwin32::setMountProvider(nullptr); }
    } restore;

    TDirTree tree;
    tree.Rebuild();
    TTreeNode* desktop = tree.GetFirstNode();
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(tree.GetNodePath(desktop), t.path("home") + "/");
    std::vector<std::string> top = childTexts(desktop);
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.front(), "Computer");
    // The Computer node stands for no folder, so its path is empty.
    EXPECT_EQ(tree.GetNodePath(desktop->getFirstChild()), "");
    desktop->getFirstChild()->Expand(false);
    EXPECT_NE(childNamed(desktop->getFirstChild(), "Holiday Disk"), nullptr);

    std::vector<std::string> reports;
    tree.OnDirChange = [&](TWinControl*, const std::string& p) { reports.push_back(p); };
    tree.SelectPath(target);
    ASSERT_NE(tree.Selected(), nullptr);
    EXPECT_EQ(tree.GetNodePath(tree.Selected()), target);
    bool underComputer = false;
    // Walks up through every ancestor, so the check holds however many levels lie between the
    // selected folder and Computer.
    for (TTreeNode* p = tree.Selected()->Parent(); p; p = p->Parent())
        underComputer |= p->Text == "Computer";
    EXPECT_TRUE(underComputer);
    // Exactly one report, and, unlike GetNodePath, it ends in the separator.
    EXPECT_EQ(reports, std::vector<std::string>{target + "/"});
    // The same path again reports nothing new; FindNode answers the same node.
    tree.SelectPath(target);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(tree.FindNode(target), tree.Selected());
    // A one-character path does nothing.
    tree.SelectPath("/");
    EXPECT_EQ(reports.size(), 1u);
}

TEST(DirTree, ClickingALabelReportsTheFolderAndTheButtonDoesNot)
{
    pmtest::TempTree t;
    t.folder("root/a/inner");
    t.folder("root/b");
    Host host;
    TDirTree tree;
    host.place(tree);
    tree.SetRootPath(t.path("root"));
    std::vector<std::string> reports;
    tree.OnDirChange = [&](TWinControl*, const std::string& p) { reports.push_back(p); };
    TTreeNode* a = childNamed(tree.GetFirstNode(), "a");
    const TRect label = tree.NodeRect(a, true);
    // The button sits left of the icon, in the indent of the node's level.
    const int buttonX = (a->Level() - 1) * TCustomTreeView::Indent + 9;
    pmtest::mouseClick(tree, TPoint{buttonX, (label.Top + label.Bottom) / 2});
    EXPECT_TRUE(a->Expanded());
    EXPECT_EQ(childTexts(a), std::vector<std::string>{"inner"});
    EXPECT_TRUE(reports.empty());
    // Three pixels inside the label selects the node; this report has no trailing separator,
    // unlike the ones from SelectPath.
    pmtest::mouseClick(tree, TPoint{label.Left + 3, (label.Top + label.Bottom) / 2});
    EXPECT_EQ(reports, std::vector<std::string>{t.path("root/a")});
    EXPECT_EQ(tree.Selected(), a);
    // Releasing an arrow key reports the newly selected folder.
    pmtest::keyClick(tree, Qt::Key_Down);
    // a was expanded by the button click and inner is its only child, so Down selects inner and
    // adds a second report.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports.back(), t.path("root/a/inner"));
}

TEST(DirTree, LabelsEditedInPlaceRenameTheFolder)
{
    pmtest::TempTree t;
    t.folder("root/old/inner");
    t.folder("root/taken");
    Host host;
    TAlbumTree tree;
    host.place(tree);
    tree.SetRootPath(t.path("root"));
    TTreeNode* node = childNamed(tree.GetFirstNode(), "old");
    node->Expand(false);
    ASSERT_TRUE(node->EditText());
    tree.Editor().Edit()->SetText("new name");
    // Return ends the editor and commits its text, which renames the folder on disk as well as the
    // label.
    pmtest::keyClick(*tree.Editor().Edit(), Qt::Key_Return);
    EXPECT_FALSE(tree.IsEditing());
    EXPECT_EQ(node->Text, "new name");
    EXPECT_TRUE(std::filesystem::is_directory(t.path("root/new name/inner")));
    EXPECT_EQ(tree.GetNodePath(node), t.path("root/new name"));
    // Expanding again checks that the children's paths are built from the new name, not the old
    // one.
    node->Expand(false);
    EXPECT_EQ(tree.GetNodePath(node->getFirstChild()), t.path("root/new name/inner"));
    // A taken name, a path and the root are refused, and the label stays.
    for (const char* name : {"taken", "a/b", "..", ""})
        EXPECT_FALSE(tree.RenameNode(node, name)) << name;
    EXPECT_EQ(node->Text, "new name");
    // The root keeps its name whatever is asked.
    EXPECT_FALSE(tree.RenameNode(tree.GetFirstNode(), "x"));
    EXPECT_TRUE(std::filesystem::is_directory(t.path("root/taken")));
}

TEST(DirTree, RenamesWhereTheFileSystemDoesNotKnowTheNoReplaceFlag)
{
    pmtest::TempTree t;
    t.folder("root/old");
    t.folder("root/taken");
    t.file("root/summer.plb", "summer");
    t.file("root/winter.plb", "winter");
    // The file system answers EINVAL to the no-replace flag, as some network and user-space
    // file systems do.
    static int refused;
    refused = 0;
    // Any call with a flag fails with EINVAL and is counted, and a flagless call goes to the real
    // rename; RenameNode must then still refuse a name that is taken.
    auto previous = pmwin32::setRenameCall([](const std::string& from, const std::string& to, unsigned flags) {
        if (flags != 0) {
            ++refused;
            errno = EINVAL;
            return -1;
        }
        return pmwin32::systemRename(from, to, flags);
    });
    TAlbumTree tree;
    tree.SetRootPath(t.path("root"));
    const struct {
        const char* node;
        const char* name;
        bool renamed;
    } cases[] = {
        {"old", "new", true},
        {"new", "taken", false},
        {"summer.plb", "autumn.plb", true},
        {"autumn.plb", "winter.plb", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTreeNode* node = childNamed(tree.GetFirstNode(), c.node);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(tree.RenameNode(node, c.name), c.renamed);
        EXPECT_EQ(node->Text, c.renamed ? c.name : c.node);
    }
    pmwin32::setRenameCall(previous);
    // Four cases, each trying the flag once before any fallback, give 4.
    EXPECT_EQ(refused, 4) << "every rename asked for no replacing first";
    EXPECT_TRUE(std::filesystem::is_directory(t.path("root/new")));
    EXPECT_TRUE(std::filesystem::is_directory(t.path("root/taken")));
    EXPECT_FALSE(std::filesystem::exists(t.path("root/old")));
    // The contents show the refused rename onto winter.plb overwrote nothing, and the summer
    // file's contents moved to autumn.plb.
    EXPECT_EQ(t.read("root/autumn.plb"), "summer");
    EXPECT_EQ(t.read("root/winter.plb"), "winter");
}

TEST(AlbumTree, TheAlbumsFolderIsADataFolder)
{
    const std::string folder = albumsFolder();
    ASSERT_FALSE(folder.empty());
    // Compares the last eight characters, the length of "/albums/", so the folder is named albums
    // and ends in a separator.
    EXPECT_EQ(folder.substr(folder.size() - 8), "/albums/");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}
