// Albums: named lists of picture files kept in ".plb" files; the pictures stay where they are.
// An album file is UTF-8 text, one entry a line: a double quote, the picture's full path, a double
// quote, each line ended by CR LF, in the order of the list.
#pragma once
#include "platform/vcl/TreeView.h"
#include "ui/controls/DirTree.h"

#include <cstddef>
#include <string>
#include <vector>

// The album's paths, kept sorted without regard to case (equal-but-for-case paths in byte
// order). Paths are stored as given: two paths that differ only in case are two files, and a
// path is a duplicate only when it is exactly the same.
class AlbumFiles {
public:
    int Count() const { return static_cast<int>(paths_.size()); }
    const std::string& operator[](int index) const { return paths_[index]; }
    // Adds the path in its place; -1 when exactly that path is there already.
    int Add(const std::string& path);
    // The index of exactly that path; -1 when absent.
    int IndexOf(const std::string& path) const;
    void Delete(int index);
    void Clear() { paths_.clear(); }
    // Brackets a batch of changes (the list is always kept sorted; nothing waits for the end).
    void BeginUpdate() { ++updating_; }
    void EndUpdate() { if (updating_ > 0) --updating_; }
    bool Updating() const { return updating_ > 0; }
    const std::vector<std::string>& Paths() const { return paths_; }

private:
    std::vector<std::string> paths_;
    int updating_ = 0;
};

class Album {
public:
    Album() = default;
    // The album file's path; "" when none is attached.
    std::string fileName;
    AlbumFiles files;

    // What reading the album file came to.
    enum class LoadResult { Loaded, NoFile, Damaged };

    // Writes the album to its current file first (when there is one), then attaches the name.
    // The list is kept.
    void setFileName(const std::string& name);
    // Replaces the list by the entries of the file. NoFile (list unchanged) when there is no file
    // of that name. Damaged (list unchanged) for any other failure: a file that cannot be opened
    // or read, is no regular file, is larger than an album can be, or holds a zero byte (no album
    // text does). A damaged album is never written (see save) until another name is attached.
    [[nodiscard]] LoadResult loadFile();
    // As loadFile, true when the file was read.
    [[nodiscard]] bool load() { return loadFile() == LoadResult::Loaded; }
    // Whether the attached file's last load found it damaged.
    bool damaged() const { return damaged_; }
    // Writes the list to the file, replacing it only when every byte was written. Nothing (and
    // true) for an empty name, a name not ending in ".plb" (any case), or a folder. False when the
    // file cannot be written, the old file then staying as it was, and false without writing for
    // an album whose file was found damaged.
    [[nodiscard]] bool save();

    // The paths of an album file's text, in the file's order (empty ones left out).
    static std::vector<std::string> parseEntries(const char* data, std::size_t size);
    // Whether an entry stays in the album: its file exists, or its folder is not there (a volume
    // that is not mounted now). Entries whose folder is there but whose file is gone drop out.
    static bool entryStays(const std::string& path);
    // The largest album file read.
    static constexpr std::size_t kMaxFileSize = 64u << 20;

private:
    bool damaged_ = false;
};

// The albums folder (the data folder "albums"), made when missing, with a trailing "/"; "" when
// it cannot be made.
std::string albumsFolder();

// The folder tree rooted at the albums folder, listing album files (any file) besides folders.
class TAlbumTree : public TDirTree {
public:
    TAlbumTree();

protected:
    void AddFolderNode(TTreeNode* parentNode, const pmwin32::ShellFolderPtr& folder, pmwin32::LPCITEMIDLIST pidl,
                       pmwin32::LPCITEMIDLIST parentAbsolutePidl, bool checkDuplicates) override;

private:
    // In-place renaming of every node but the albums folder itself.
    void Editing(TTreeNode* node, bool& allowEdit);
};
