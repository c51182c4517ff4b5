// Album files and the album tree.
#include "ui/controls/Album.h"

#include "imageio/loaders/SafeFileWriter.h"
#include "libs/GCL/GFileLocations.h"
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GSmallFile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

using namespace pmwin32;

namespace {

// The album's order: without regard to case, then by bytes, so that the order is total and two
// paths are the same entry only when they are equal.
bool albumLess(const std::string& a, const std::string& b)
{
    const int c = strcasecmp(a.c_str(), b.c_str());
    return c != 0 ? c < 0 : a < b;
}

bool isRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool isDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// ---- AlbumFiles --------------------------------------------------------------------------------

int AlbumFiles::Add(const std::string& path)
{
    const auto at = std::lower_bound(paths_.begin(), paths_.end(), path, albumLess);
    if (at != paths_.end() && *at == path)
        return -1;
    const auto index = at - paths_.begin();
    paths_.insert(at, path);
    return static_cast<int>(index);
}

int AlbumFiles::IndexOf(const std::string& path) const
{
    const auto at = std::lower_bound(paths_.begin(), paths_.end(), path, albumLess);
    return at != paths_.end() && *at == path ? static_cast<int>(at - paths_.begin()) : -1;
}

void AlbumFiles::Delete(int index)
{
    if (index >= 0 && index < Count())
        paths_.erase(paths_.begin() + index);
}

// ---- Album -------------------------------------------------------------------------------------

std::vector<std::string> Album::parseEntries(const char* data, std::size_t size)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < size) {
        std::size_t end = pos;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        // The text between the line's first two double quotes; anything outside is ignored.
        const char* line = data + pos;
        const std::size_t length = end - pos;
        const void* q1 = std::memchr(line, '"', length);
        if (q1) {
            const std::size_t start = static_cast<const char*>(q1) - line + 1;
            const void* q2 = std::memchr(line + start, '"', length - start);
            if (q2) {
                const std::size_t stop = static_cast<const char*>(q2) - line;
                if (stop > start)
                    out.emplace_back(line + start, stop - start);
            }
        }
        // CR LF, CR or LF ends the line.
        if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n')
            ++end;
        pos = end + 1;
    }
    return out;
}

bool Album::entryStays(const std::string& path)
{
    if (path.empty())
        return false;
    if (isRegularFile(path))
        return true;
    if (isDirectory(path))
        return false;
    const std::string folder = GFileName(path.c_str()).getPath().c_str();
    return folder.empty() || !isDirectory(folder);
}

void Album::setFileName(const std::string& name)
{
    if (!fileName.empty())
        (void)save();
    fileName = name;
    damaged_ = false;
}

Album::LoadResult Album::loadFile()
{
    // A pipe or device under an album's name is refused without waiting on it; a file larger
    // than an album can be is not read at all. Only a missing file is an empty album.
    std::string text;
    const GSmallFileRead got =
        readSmallFile(fileName, std::min<std::uint64_t>(smallfile::kAlbumCap, kMaxFileSize), text);
    if (got == GSmallFileRead::Missing) {
        damaged_ = false;
        return LoadResult::NoFile;
    }
    damaged_ = true;
    if (got != GSmallFileRead::Read || text.find('\0') != std::string::npos)
        return LoadResult::Damaged;
    AlbumFiles read;
    for (const std::string& path : parseEntries(text.data(), text.size()))
        if (entryStays(path))
            read.Add(path);
    files = read;
    damaged_ = false;
    return LoadResult::Loaded;
}

bool Album::save()
{
    // What could not be read is not replaced by what little was.
    if (damaged_)
        return false;
    if (fileName.empty() || isDirectory(fileName))
        return true;
    // Something that is no plain file (a pipe, a device) was never read as an album: it is not
    // replaced by one.
    struct stat st;
    if (::stat(fileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return false;
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || strcasecmp(fileName.c_str() + dot, ".plb") != 0)
        return true;
    std::string text;
    for (const std::string& path : files.Paths()) {
        // A path holding a quote or a line break cannot be written as an entry.
        if (path.find_first_of("\"\r\n") != std::string::npos || !entryStays(path))
            continue;
        text += '"';
        text += path;
        text += "\"\r\n";
    }
    SafeFileWriter writer(fileName);
    if (!writer.begin())
        return false;
    const int fd = ::open(writer.tempName().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, text);
    const bool closed = ::close(fd) == 0;
    return written && closed && writer.commit();
}

std::string albumsFolder()
{
    const std::string folder = filePathFor(GFileKind::Data, "albums").c_str();
    if (folder.empty())
        return folder;
    if (!isDirectory(folder) && ::mkdir(folder.c_str(), 0777) != 0 && !isDirectory(folder))
        return {};
    return addTrailingBackslash(folder.c_str()).c_str();
}

// ---- TAlbumTree --------------------------------------------------------------------------------

TAlbumTree::TAlbumTree()
{
    OnEditing = [this](TWinControl*, TTreeNode* node, bool& allowEdit) { Editing(node, allowEdit); };
}

void TAlbumTree::Editing(TTreeNode* node, bool& allowEdit)
{
    allowEdit = node != GetFirstNode();
}

void TAlbumTree::AddFolderNode(TTreeNode* parentNode, const ShellFolderPtr& folder, LPCITEMIDLIST pidl,
                               LPCITEMIDLIST parentAbsolutePidl, bool checkDuplicates)
{
    unsigned attributes = SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
    if (folder->GetAttributesOf(pidl, &attributes) != S_OK)
        return;
    if (!(attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR)))
        return;
    if (!(attributes & (SFGAO_FOLDER | SFGAO_FILESYSTEM)))
        return;
    std::string name;
    if (!DisplayName(folder, pidl, name))
        return;
    if (checkDuplicates && HasChildText(parentNode, name))
        return;
    const bool isFolder = attributes & SFGAO_FOLDER;
    // Every group folder may hold albums, so it shows its button until it is opened.
    AppendNode(parentNode, name, MakeNodeData(folder, pidl, parentAbsolutePidl, isFolder), isFolder);
}
