// The shell namespace over the file system: item lists, folders, volumes and file information.
#include "platform/vcl/ShellFolders.h"

#include "platform/win32/UserFolders.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>
#include <cctype>
#include <cstring>

namespace pmwin32 {

namespace {

// When set, mountedVolumes answers this provider instead of reading the system; setMountProvider
// sets it.
MountProvider mountProvider;
// These names are shown for the computer item and the file system's root; setShellNames replaces
// them but ignores empty names.
std::string computerName = "Computer";
std::string fileSystemName = "File System";

// stat follows symbolic links, so a link to a folder counts as a folder.
bool isDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The path without trailing separators ("/" stays).
std::string trimmed(std::string path)
{
    // For example, "/a/b//" becomes "/a/b", and "///" becomes "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string join(const std::string& folder, const std::string& name)
{
    // An empty folder gives the name unchanged. "/" and "etc" give "/etc"; "/home" and "u" give
    // "/home/u".
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string lastName(const std::string& path)
{
    // For example, "/home/u/" gives "u" and "/" stays "/". A path without a slash answers itself.
    const std::string t = trimmed(path);
    const std::size_t slash = t.rfind('/');
    return slash == std::string::npos || t == "/" ? t : t.substr(slash + 1);
}

std::vector<MountedVolume> systemVolumes()
{
    // Labels of block devices: /dev/disk/by-label/<label> links to the device.
    std::map<std::string, std::string> labelOf;
    // Labels are keyed by the device's resolved path, so a mount source reached through another
    // link resolves to the same key below.
    if (DIR* d = ::opendir("/dev/disk/by-label")) {
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            const std::string link = std::string("/dev/disk/by-label/") + e->d_name;
            if (char* real = ::realpath(link.c_str(), nullptr)) {
                // Labels are escaped as \x20 and so on.
                std::string label;
                for (const char* c = e->d_name; *c; ++c) {
                    // Each backslash followed by x and two hex digits becomes one byte, and c
                    // skips the three characters after the backslash. Any other backslash is kept
                    // as is, so "My\x20Disk" reads "My Disk".
                    if (c[0] == '\\' && c[1] == 'x' && std::isxdigit(static_cast<unsigned char>(c[2])) &&
                        std::isxdigit(static_cast<unsigned char>(c[3]))) {
                        label += static_cast<char>(std::strtol(std::string(c + 2, 2).c_str(), nullptr, 16));
                        c += 3;
                    } else {
                        label += *c;
                    }
                }
                labelOf[real] = label;
                std::free(real);
            }
        }
        ::closedir(d);
    }
    std::vector<MountedVolume> out;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        std::istringstream fields(line);
        std::string id, parent, dev, root, point;
        // These fields are the mount id, the parent id, the device numbers, the root within the
        // file system, and the mount point.
        fields >> id >> parent >> dev >> root >> point;
        // The number of optional fields varies, so the file system type and the source are read
        // after the " - " separator rather than by position.
        const std::size_t dash = line.find(" - ");
        if (dash == std::string::npos)
            continue;
        std::istringstream tail(line.substr(dash + 3));
        std::string type, source;
        tail >> type >> source;
        // Only /dev sources that are not loop devices, and that mount their file system's own
        // root, are kept. A mount of a subfolder is dropped, as is any source outside /dev.
        if (source.rfind("/dev/", 0) != 0 || source.rfind("/dev/loop", 0) == 0 || root != "/")
            continue;
        // Mount points escape blanks and the like as octal \040.
        std::string path;
        for (std::size_t i = 0; i < point.size(); ++i) {
            // An escape takes a backslash, a digit and three octal digits in range, so
            // "/media/My\040Disk" becomes "/media/My Disk".
            if (point[i] == '\\' && i + 3 < point.size() && std::isdigit(static_cast<unsigned char>(point[i + 1]))) {
                path += static_cast<char>(std::strtol(point.substr(i + 1, 3).c_str(), nullptr, 8));
                i += 3;
            } else {
                path += point[i];
            }
        }
        // The first line for a mount point wins; later lines naming the same path are skipped.
        if (std::any_of(out.begin(), out.end(), [&](const MountedVolume& v) { return v.path == path; }))
            continue;
        std::string label;
        if (char* real = ::realpath(source.c_str(), nullptr)) {
            auto it = labelOf.find(real);
            if (it != labelOf.end())
                label = it->second;
            std::free(real);
        }
        // Without a device label, "/" shows fileSystemName and "/media/usb" shows "usb".
        if (label.empty())
            label = path == "/" ? fileSystemName : lastName(path);
        out.push_back({path, label});
    }
    return out;
}

// The items the desktop lists, as absolute lists.
std::vector<ITEMIDLIST> desktopItems()
{
    // The computer comes first, then home, then each user folder. A folder is skipped when it is
    // empty, missing, already listed, or the desktop folder itself; EnumObjects adds the desktop
    // folder's entries separately.
    std::vector<ITEMIDLIST> out;
    out.push_back({ITEMIDLIST::Computer, {}});
    const std::string desk = desktopDirectory();
    const std::string home = homeDirectory();
    auto add = [&](const std::string& path) {
        if (path.empty() || path == desk || !isDirectory(path))
            return;
        for (const ITEMIDLIST& i : out)
            if (i.path == path)
                return;
        out.push_back({ITEMIDLIST::Path, path});
    };
    add(home);
    for (const auto& [key, path] : userFolders())
        add(path);
    return out;
}

bool hasSubfolder(const std::string& path)
{
    // The scan stops at the first subfolder. Dotted entries are ignored, and entries whose type is
    // unknown or a link are checked with stat.
    DIR* d = ::opendir(path.c_str());
    if (!d)
        return false;
    bool found = false;
    while (!found) {
        dirent* e = ::readdir(d);
        if (!e)
            break;
        if (e->d_name[0] == '.')
            continue;
        if (e->d_type == DT_DIR)
            found = true;
        else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK)
            found = isDirectory(join(path, e->d_name));
    }
    ::closedir(d);
    return found;
}

} // namespace

// ---- Item-id lists -----------------------------------------------------------------------------

LPITEMIDLIST copyPidl(LPCITEMIDLIST list)
{
    // The copy has its own path string, so freeing either list leaves the other intact.
    return list ? new ITEMIDLIST(*list) : nullptr;
}

LPITEMIDLIST concatPidls(LPCITEMIDLIST first, LPCITEMIDLIST second)
{
    if (!second)
        return copyPidl(first);
    // A second list that is absolute or virtual stands for itself. A relative name is joined to
    // the first list's path, or to desktopDirectory() under the desktop; under the computer it
    // stays as given. For example, "/home/u" and "docs" give "/home/u/docs".
    if (!first || second->kind != ITEMIDLIST::Path || (!second->path.empty() && second->path[0] == '/'))
        return copyPidl(second);
    if (first->kind == ITEMIDLIST::Computer)
        return copyPidl(second);
    const std::string base = first->kind == ITEMIDLIST::Desktop ? desktopDirectory() : first->path;
    return new ITEMIDLIST{ITEMIDLIST::Path, join(base, second->path)};
}

void freePidl(LPITEMIDLIST list)
{
    if (!list)
        return;
    // The list is freed through the same allocator SHGetMalloc hands out, which deletes what new
    // created.
    IMalloc* allocator = nullptr;
    if (SHGetMalloc(&allocator) == S_OK && allocator) {
        allocator->Free(list);
        allocator->Release();
    }
}

std::string desktopDirectory()
{
    // The DESKTOP user folder comes first, else home, else "/" when home is empty.
    for (const auto& [key, path] : userFolders())
        if (key == "DESKTOP")
            return path;
    const std::string home = homeDirectory();
    return home.empty() ? std::string("/") : home;
}

LPITEMIDLIST SHGetSpecialFolderLocation(int csidl)
{
    switch (csidl) {
    case CSIDL_DESKTOP: return new ITEMIDLIST{ITEMIDLIST::Desktop, {}};
    case CSIDL_DESKTOPDIRECTORY: return new ITEMIDLIST{ITEMIDLIST::Path, desktopDirectory()};
    case CSIDL_DRIVES: return new ITEMIDLIST{ITEMIDLIST::Computer, {}};
    default: return nullptr;
    }
}

// ---- Shell folders ------------------------------------------------------------------------------

HRESULT SHGetDesktopFolder(ShellFolderPtr* out)
{
    if (!out)
        return E_INVALIDARG;
    *out = std::make_shared<IShellFolder>(ITEMIDLIST{ITEMIDLIST::Desktop, {}});
    return S_OK;
}

PidlPtr IShellFolder::Absolute(LPCITEMIDLIST item) const
{
    // concatPidls copies location_ when item is null, so this never answers null; BindToObject and
    // the other methods dereference the result without a check.
    return PidlPtr(concatPidls(&location_, item));
}

HRESULT IShellFolder::ParseDisplayName(const std::string& name, LPITEMIDLIST* out) const
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (name.empty())
        return E_INVALIDARG;
    std::string path;
    // Example: in folder "/home/u", "docs" stays the relative "docs", while "docs/" contains a
    // slash and is stored as the absolute "/home/u/docs". Under the desktop every name becomes
    // absolute; under the computer a relative name is refused.
    if (name[0] == '/')
        path = name;
    else if (location_.kind == ITEMIDLIST::Path)
        path = join(location_.path, name);
    else if (location_.kind == ITEMIDLIST::Desktop)
        path = join(desktopDirectory(), name);
    else
        return E_INVALIDARG;
    path = trimmed(path);
    if (!exists(path))
        return E_FAIL;
    // Inside a file-system folder a plain name stays relative; everything else is absolute.
    const bool relative = location_.kind == ITEMIDLIST::Path && name[0] != '/' && name.find('/') == std::string::npos;
    *out = new ITEMIDLIST{ITEMIDLIST::Path, relative ? name : path};
    return S_OK;
}

HRESULT IShellFolder::EnumObjects(unsigned flags, std::vector<PidlPtr>* out) const
{
    if (!out)
        return E_INVALIDARG;
    out->clear();
    const bool folders = flags & SHCONTF_FOLDERS, others = flags & SHCONTF_NONFOLDERS;
    const bool hidden = flags & SHCONTF_INCLUDEHIDDEN;
    std::string listed;
    // The computer lists folders only: "/" first, then each mounted volume other than the root
    // whose mount point is a folder.
    if (location_.kind == ITEMIDLIST::Computer) {
        if (folders) {
            out->emplace_back(new ITEMIDLIST{ITEMIDLIST::Path, "/"});
            for (const MountedVolume& v : mountedVolumes())
                if (trimmed(v.path) != "/" && isDirectory(v.path))
                    out->emplace_back(new ITEMIDLIST{ITEMIDLIST::Path, trimmed(v.path)});
        }
        return S_OK;
    }
    if (location_.kind == ITEMIDLIST::Desktop) {
        if (folders)
            for (const ITEMIDLIST& item : desktopItems())
                out->emplace_back(new ITEMIDLIST(item));
        listed = desktopDirectory();
    } else {
        listed = location_.path;
    }
    DIR* d = ::opendir(listed.c_str());
    // If the desktop folder cannot be opened, the desktop still answers its virtual items; any
    // other folder fails.
    if (!d)
        return location_.kind == ITEMIDLIST::Desktop ? S_OK : E_FAIL;
    while (dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        // "." and ".." are always skipped; other dotted names appear only with
        // SHCONTF_INCLUDEHIDDEN.
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        if (n[0] == '.' && !hidden)
            continue;
        bool dir = e->d_type == DT_DIR;
        // Some file systems leave d_type unknown, and links must be followed, so stat decides in
        // those cases.
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK)
            dir = isDirectory(join(listed, n));
        if (dir ? !folders : !others)
            continue;
        // Items of the desktop are absolute (the desktop is virtual); others are relative names.
        out->emplace_back(new ITEMIDLIST{ITEMIDLIST::Path, location_.kind == ITEMIDLIST::Desktop ? join(listed, n) : std::string(n)});
    }
    ::closedir(d);
    return S_OK;
}

HRESULT IShellFolder::BindToObject(LPCITEMIDLIST item, ShellFolderPtr* out) const
{
    if (!out || !item)
        return E_INVALIDARG;
    *out = nullptr;
    PidlPtr absolute = Absolute(item);
    // Virtual items bind without a check; a path must name an existing folder.
    if (absolute->kind == ITEMIDLIST::Path && !isDirectory(absolute->path))
        return E_FAIL;
    *out = std::make_shared<IShellFolder>(*absolute);
    return S_OK;
}

HRESULT IShellFolder::GetAttributesOf(LPCITEMIDLIST item, unsigned* inOut) const
{
    if (!inOut || !item)
        return E_INVALIDARG;
    // The answer keeps only the bits that were asked for. SFGAO_HASSUBFOLDER is checked only when
    // asked, because the check opens and scans the folder.
    const unsigned query = *inOut;
    PidlPtr absolute = Absolute(item);
    unsigned have = 0;
    // The desktop and the computer always answer folder, file-system ancestor and has-subfolder.
    if (absolute->kind != ITEMIDLIST::Path) {
        have = SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER;
    } else {
        struct stat st;
        if (::stat(absolute->path.c_str(), &st) != 0)
            return E_FAIL;
        have = SFGAO_FILESYSTEM;
        if (S_ISDIR(st.st_mode)) {
            have |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
            if ((query & SFGAO_HASSUBFOLDER) && hasSubfolder(absolute->path))
                have |= SFGAO_HASSUBFOLDER;
        }
        // An item whose last name begins with "." is reported hidden.
        if (lastName(absolute->path).rfind('.', 0) == 0)
            have |= SFGAO_HIDDEN;
    }
    *inOut = query & have;
    return S_OK;
}

HRESULT IShellFolder::GetDisplayNameOf(LPCITEMIDLIST item, unsigned flags, std::string* out) const
{
    if (!out || !item)
        return E_INVALIDARG;
    PidlPtr absolute = Absolute(item);
    if (flags & SHGDN_FORPARSING) {
        *out = absolute->kind == ITEMIDLIST::Path ? absolute->path
             : absolute->kind == ITEMIDLIST::Desktop ? desktopDirectory() : std::string();
        return S_OK;
    }
    switch (absolute->kind) {
    case ITEMIDLIST::Desktop: *out = lastName(desktopDirectory()); return S_OK;
    case ITEMIDLIST::Computer: *out = computerName; return S_OK;
    case ITEMIDLIST::Path: break;
    }
    if (absolute->path == "/") {
        *out = fileSystemName;
        return S_OK;
    }
    // Volume labels replace names only for items listed under the computer; elsewhere the same
    // path shows its last name.
    if (location_.kind == ITEMIDLIST::Computer)
        for (const MountedVolume& v : mountedVolumes())
            if (trimmed(v.path) == absolute->path && !v.label.empty()) {
                *out = v.label;
                return S_OK;
            }
    *out = lastName(absolute->path);
    return S_OK;
}

// ---- Volumes ------------------------------------------------------------------------------------

std::vector<MountedVolume> mountedVolumes()
{
    return mountProvider ? mountProvider() : systemVolumes();
}

MountProvider setMountProvider(MountProvider provider)
{
    // The previous provider is handed back so a caller can restore it.
    return std::exchange(mountProvider, std::move(provider));
}

void setShellNames(const std::string& computer, const std::string& fileSystem)
{
    if (!computer.empty())
        computerName = computer;
    if (!fileSystem.empty())
        fileSystemName = fileSystem;
}

// ---- File information -------------------------------------------------------------------------

namespace {

// A file's type by its name alone, as the file lists show it.
QMimeType fileType(const std::string& path)
{
    static const QMimeDatabase db;
    // The type is matched on the name alone, so the file's content is not read.
    return db.mimeTypeForFile(QString::fromUtf8(path.c_str()), QMimeDatabase::MatchExtension);
}

int fileIcon(const QMimeType& type)
{
    return type.name().startsWith(QLatin1String("image/")) ? ICON_PICTURE : ICON_FILE;
}

std::string typeText(const QMimeType& type)
{
    // Each type the database hands out reads its description from the database's files anew when
    // asked; a listing asks for every entry, mostly of a few types, so each type's text is kept.
    static std::mutex guard;
    static std::map<QString, std::string> texts;
    const QString name = type.name();
    {
        const std::lock_guard<std::mutex> lock(guard);
        // The lock is released while the description is read. If two threads fill the same type,
        // emplace keeps the first text, and both answer the stored one.
        if (const auto it = texts.find(name); it != texts.end())
            return it->second;
    }
    QString text = type.comment();
    if (text.isEmpty())
        text = name;
    std::string utf8(text.toUtf8().constData());
    const std::lock_guard<std::mutex> lock(guard);
    return texts.emplace(name, std::move(utf8)).first->second;
}

} // namespace

int shellIconIndex(LPCITEMIDLIST absolute, bool open)
{
    // A null list gets the plain file icon.
    if (!absolute)
        return ICON_FILE;
    if (absolute->kind == ITEMIDLIST::Computer)
        return ICON_COMPUTER;
    if (absolute->kind == ITEMIDLIST::Desktop)
        return ICON_DESKTOP;
    const std::string& path = absolute->path;
    // Files take their icon from their type. For folders the checks run home, desktop, mount
    // point, in that order, so when the desktop folder falls back to home, home's icon wins.
    if (!isDirectory(path))
        return fileIcon(fileType(path));
    if (path == homeDirectory())
        return ICON_HOME;
    if (path == desktopDirectory())
        return ICON_DESKTOP;
    for (const MountedVolume& v : mountedVolumes())
        if (trimmed(v.path) == path)
            return ICON_DRIVE;
    return open ? ICON_FOLDER_OPEN : ICON_FOLDER;
}

std::string shellTypeName(const std::string& path, bool folder)
{
    static const QMimeDatabase db;
    // Every folder shares the description of "inode/directory", whatever its path.
    return typeText(folder ? db.mimeTypeForName(QStringLiteral("inode/directory")) : fileType(path));
}

ShellFileInfo shellFileInfo(const std::string& path)
{
    // One type lookup serves both the icon and the type text.
    const QMimeType type = fileType(path);
    return ShellFileInfo{fileIcon(type), typeText(type)};
}

} // namespace pmwin32
