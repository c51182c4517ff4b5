// GZip over minizip, and getFileTime.
#include "libs/GCL/GZip.h"

#include <minizip/zip.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Windows file attributes that the entries carry (the archive's readers expect them).
constexpr unsigned long kAttrReadOnly = 0x01;
constexpr unsigned long kAttrArchive = 0x20;
// General purpose flag: the name is UTF-8.
constexpr unsigned kFlagUtf8Name = 0x800;

// The absolute form of path with "." and ".." resolved by text, as the system's full-path call
// does; "" when it cannot be had or is too long.
std::string fullPath(const char* path)
{
    std::string text(path);
    if (text[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return {};
        text = std::string(cwd) + "/" + text;
    }
    std::vector<std::string> parts;
    std::size_t start = 1;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string full;
    for (const std::string& part : parts)
        full += "/" + part;
    if (full.empty())
        full = "/";
    else if (text.back() == '/')
        full += "/";
    return full.size() < PATH_MAX ? full : std::string();
}

// The entry name for a path relative to the root: "." components and doubled "/" dropped, "/"
// between the rest. "" when a component is ".." (by "/" or by "\", which unpackers on Windows
// take as a separator too) or nothing is left.
std::string entryName(const std::string& relative)
{
    std::string name;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string part = relative.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        std::size_t from = 0;
        while (from <= part.size()) {
            std::size_t to = part.find('\\', from);
            if (to == std::string::npos)
                to = part.size();
            if (part.compare(from, to - from, "..") == 0 && to - from == 2)
                return {};
            from = to + 1;
        }
        if (!name.empty())
            name += "/";
        name += part;
    }
    return name;
}

bool hasNonAscii(const std::string& text)
{
    for (unsigned char c : text)
        if (c >= 0x80)
            return true;
    return false;
}

bool copyFile(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, std::size_t(got - done));
            if (put < 0 && errno != EINTR)
                return false;
            if (put > 0)
                done += put;
        }
    }
}

} // namespace

GZip::GZip(const char* archivePath, const char* rootFolder, bool append)
{
    if (archivePath)
        (void)open(archivePath, rootFolder, append);
}

GZip::~GZip()
{
    close();
}

bool GZip::setCompressionLevel(std::uint8_t value)
{
    if (value == 255) {
        level = Z_DEFAULT_COMPRESSION;
        return true;
    }
    if (value > 9)
        return false;
    level = value;
    return true;
}

bool GZip::open(const char* archivePath, const char* rootFolder, bool append)
{
    close();
    if (!archivePath || !archivePath[0])
        return false;
    const std::string full = fullPath(archivePath);
    if (full.empty() || full.back() == '/')
        return false;
    const std::string folder = full.substr(0, full.rfind('/') + 1);

    struct stat old;
    const bool replacing = ::stat(full.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode))
        return false;
    const bool adding = append && replacing;

    // The archive is written beside its place under a fresh name and moved there by close.
    std::string temp = full + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ready = ::fchmod(fd, replacing ? (old.st_mode & 07777) : 0600) == 0;
    if (ready && adding) {
        const int from = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
        ready = from >= 0 && copyFile(from, fd);
        if (from >= 0)
            ::close(from);
    }
    ::close(fd);
    zipFile zip = ready ? ::zipOpen64(temp.c_str(), adding ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE) : nullptr;
    if (!zip) {
        ::unlink(temp.c_str());
        return false;
    }
    archive = zip;
    target = full.c_str();
    scratch = temp.c_str();
    if (!rootFolder)
        root = folder.c_str();
    else if (!rootFolder[0])
        root = "";
    else {
        root = rootFolder;
        if (root.right(1) != "/")
            root += "/";
    }
    return true;
}

GString GZip::makeAbsolutePath(const char* path) const
{
    if (path[0] == '/' || root.isEmpty())
        return GString(path);
    GString absolute = root;
    if (absolute.right(1) != "/")
        absolute += "/";
    return absolute + path;
}

bool GZip::addFile(const char* path, bool flatten)
{
    if (!archive || !path || !path[0])
        return false;
    const GString resolved = makeAbsolutePath(path);
    const std::string given(path);

    std::string name;
    if (flatten) {
        name = entryName(given.substr(given.rfind('/') + 1));
    } else if (given[0] == '/') {
        // Paths on this system compare as the file system does: case counts.
        if (root.isEmpty() || given.compare(0, std::size_t(root.length()), root.c_str()) != 0)
            return false;
        name = entryName(given.substr(std::size_t(root.length())));
    } else {
        name = entryName(given);
    }
    if (name.empty())
        return false;

    SYSTEMTIME time;
    if (!getFileTime(resolved.c_str(), time, true))
        return false;
    // Non-blocking so that a pipe under the name cannot hold the program; only plain files go in.
    const int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }

    zip_fileinfo info{};
    info.tmz_date.tm_sec = time.wSecond;
    info.tmz_date.tm_min = time.wMinute;
    info.tmz_date.tm_hour = time.wHour;
    info.tmz_date.tm_mday = time.wDay;
    info.tmz_date.tm_mon = time.wMonth - 1u;
    info.tmz_date.tm_year = time.wYear;
    info.external_fa = kAttrArchive | ((st.st_mode & S_IWUSR) ? 0 : kAttrReadOnly);

    const int zip64 = st.st_size >= 0xFFFFFFFFLL ? 1 : 0;
    const bool opened = ::zipOpenNewFileInZip4_64(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                                  Z_DEFLATED, level, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                                  Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                                  hasNonAscii(name) ? kFlagUtf8Name : 0, zip64) == ZIP_OK;
    bool written = opened;
    if (opened) {
        std::vector<char> buffer(65536);
        for (;;) {
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                written = got == 0;
                break;
            }
            if (::zipWriteInFileInZip(archive, buffer.data(), unsigned(got)) != ZIP_OK) {
                written = false;
                break;
            }
        }
        ::zipCloseFileInZip(archive);
    }
    ::close(fd);
    return written;
}

bool GZip::close()
{
    root = "";
    if (!archive)
        return true;
    // The archive takes the old file's place only when it was completed. It is not forced to disk
    // first: the archives written here are made again from their sources, and waiting for the
    // disk would cost more than packing them.
    bool done = ::zipClose(archive, nullptr) == ZIP_OK;
    archive = nullptr;
    done = done && ::rename(scratch.c_str(), target.c_str()) == 0;
    if (!done)
        ::unlink(scratch.c_str());
    scratch = "";
    target = "";
    return done;
}

bool getFileTime(const char* path, SYSTEMTIME& out, bool local)
{
    out = SYSTEMTIME{};
    struct stat st;
    if (!path || ::stat(path, &st) != 0)
        return false;
    struct tm parts;
    const time_t seconds = st.st_mtim.tv_sec;
    if (!(local ? ::localtime_r(&seconds, &parts) : ::gmtime_r(&seconds, &parts)))
        return false;
    out.wYear = std::uint16_t(parts.tm_year + 1900);
    out.wMonth = std::uint16_t(parts.tm_mon + 1);
    out.wDayOfWeek = std::uint16_t(parts.tm_wday);
    out.wDay = std::uint16_t(parts.tm_mday);
    out.wHour = std::uint16_t(parts.tm_hour);
    out.wMinute = std::uint16_t(parts.tm_min);
    out.wSecond = std::uint16_t(parts.tm_sec);
    out.wMilliseconds = std::uint16_t(st.st_mtim.tv_nsec / 1000000);
    return true;
}
