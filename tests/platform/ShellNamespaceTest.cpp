// The shell namespace over the file system: item lists joined and copied, enumeration with and
// without hidden entries, attributes, names and type names.
#include "platform/vcl/ShellFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace pmwin32;

namespace {

std::string pathOf(LPCITEMIDLIST list)
{
    char path[MAX_PATH];
    return SHGetPathFromIDListA(const_cast<LPITEMIDLIST>(list), path) ? std::string(path) : std::string("<none>");
}

} // namespace

TEST(ShellNamespace, ListsJoinRelativeNamesAndKeepAbsoluteOnes)
{
    // Each item is a kind tag and a path string. The Computer item carries no path.
    const ITEMIDLIST folder{ITEMIDLIST::Path, "/a/b"};
    const ITEMIDLIST name{ITEMIDLIST::Path, "c d.jpg"};
    const ITEMIDLIST absolute{ITEMIDLIST::Path, "/x"};
    const ITEMIDLIST computer{ITEMIDLIST::Computer, {}};
    struct Case {
        const ITEMIDLIST* first;
        const ITEMIDLIST* second;
        std::string path;
    } cases[] = {
        {&folder, &name, "/a/b/c d.jpg"},
        {&folder, &absolute, "/x"},
        {&computer, &absolute, "/x"},
        {nullptr, &absolute, "/x"},
        {&folder, nullptr, "/a/b"},
        {&folder, &computer, "<none>"},
    };
    // Each join returns a new list held by PidlPtr. A relative second part goes under the first.
    // An absolute second part replaces the first. A null part leaves the other one as it is. A
    // Computer item after a folder yields a list with no path.
    for (const Case& c : cases) {
        PidlPtr joined(concatPidls(c.first, c.second));
        ASSERT_TRUE(joined);
        EXPECT_EQ(pathOf(joined.get()), c.path);
    }
    // Only when both parts are null is no list made at all.
    EXPECT_EQ(concatPidls(nullptr, nullptr), nullptr);
    PidlPtr copy(copyPidl(&name));
    EXPECT_EQ(copy->path, "c d.jpg");
    // Passing null must return without effect.
    freePidl(nullptr);
}

TEST(ShellNamespace, FoldersListTheirEntriesHiddenOnlyWhenAsked)
{
    // The folder has a fixed name under the temporary folder. Removing it first clears what an
    // earlier run may have left, so the listings see only what is made here.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "shell-ns-test";
    std::filesystem::remove_all(root);
    // "sub" is given a child so that it reports SFGAO_HASSUBFOLDER. ".hidden" stays empty and does
    // not.
    std::filesystem::create_directories(root / "sub" / "inner");
    std::filesystem::create_directories(root / ".hidden");
    std::ofstream(root / "a.png") << "x";
    ShellFolderPtr desktop;
    ASSERT_EQ(SHGetDesktopFolder(&desktop), S_OK);
    LPITEMIDLIST parsed = nullptr;
    ASSERT_EQ(desktop->ParseDisplayName(root.string(), &parsed), S_OK);
    PidlPtr rootList(parsed);
    // Only the result is checked here: a path that does not exist must fail to parse.
    EXPECT_NE(desktop->ParseDisplayName((root / "missing").string(), &parsed), S_OK);
    ShellFolderPtr folder;
    ASSERT_EQ(desktop->BindToObject(rootList.get(), &folder), S_OK);
    auto names = [&](unsigned flags) {
        std::vector<PidlPtr> items;
        EXPECT_EQ(folder->EnumObjects(flags, &items), S_OK);
        std::vector<std::string> out;
        for (const PidlPtr& item : items)
            out.push_back(item->path);
        std::sort(out.begin(), out.end());
        return out;
    };
    // Entries come back in no set order, so the lambda sorts them. Folders and files each need
    // their own flag. The dot folder appears only with SHCONTF_INCLUDEHIDDEN.
    EXPECT_EQ(names(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS), (std::vector<std::string>{"a.png", "sub"}));
    EXPECT_EQ(names(SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN), (std::vector<std::string>{".hidden", "sub"}));
    EXPECT_EQ(names(SHCONTF_NONFOLDERS), std::vector<std::string>{"a.png"});

    const ITEMIDLIST sub{ITEMIDLIST::Path, "sub"}, hidden{ITEMIDLIST::Path, ".hidden"}, png{ITEMIDLIST::Path, "a.png"};
    const unsigned query = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_HASSUBFOLDER | SFGAO_HIDDEN;
    struct Case {
        const ITEMIDLIST* item;
        unsigned attributes;
    } cases[] = {
        {&sub, SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_HASSUBFOLDER},
        {&hidden, SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_HIDDEN},
        {&png, SFGAO_FILESYSTEM},
    };
    for (const Case& c : cases) {
        // The value goes in as the bits asked about and comes back with only those that apply. For
        // "a.png", just SFGAO_FILESYSTEM remains.
        unsigned attributes = query;
        ASSERT_EQ(folder->GetAttributesOf(c.item, &attributes), S_OK) << c.item->path;
        EXPECT_EQ(attributes, c.attributes) << c.item->path;
    }
    std::string name;
    // SHGDN_FORPARSING gives the full path under the bound folder. SHGDN_NORMAL gives the bare
    // name.
    ASSERT_EQ(folder->GetDisplayNameOf(&png, SHGDN_FORPARSING, &name), S_OK);
    EXPECT_EQ(name, (root / "a.png").string());
    ASSERT_EQ(folder->GetDisplayNameOf(&png, SHGDN_NORMAL, &name), S_OK);
    EXPECT_EQ(name, "a.png");
    // Absolute joins the folder's own list with the relative item, so the icon lookup gets a full
    // path.
    EXPECT_EQ(shellIconIndex(folder->Absolute(&png).get(), false), ICON_PICTURE);
    EXPECT_NE(shellTypeName((root / "a.png").string(), false).find("PNG"), std::string::npos);
    std::filesystem::remove_all(root);
}
