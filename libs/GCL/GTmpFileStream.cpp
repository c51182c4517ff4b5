// GTmpFileStream: exclusive creation in the user's private temporary folder, and the sweep.
#include "libs/GCL/GTmpFileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "libs/GCL/GDirScan.h"
#include "libs/GCL/GSysUtils.h"

namespace {

const char kPrefix[] = "~pictomender";
const char kSuffix[] = ".tmp";

GString tenDigits() {
    // Names need not be secret (the folder is private), but unpredictable ones never collide
    // between instances started together.
    static thread_local std::mt19937 engine{std::random_device{}()};
    char digits[11];
    for (int i = 0; i < 10; ++i)
        digits[i] = char('0' + engine() % 10);
    digits[10] = 0;
    return GString(digits);
}

bool pathTaken(const GString& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// Whether the folder is a folder of ours that only we may enter, tightening one of ours that is
// too open; makes it with mode 0700 when it is missing.
bool makePrivateFolder(const GString& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // Opened without following a link, so that the checks and the change of mode concern the
    // folder itself and not what a link points to.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
    if (ok && (st.st_mode & 07777) != 0700)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

// The private folder made with a fresh name when the usual one cannot serve; made once per
// temporary folder and kept for the process (removed at its end when empty).
GFileName fallbackFolder(const GString& base) {
    static std::mutex lock;
    static std::string made;
    static bool cleanupRegistered = false;
    const std::lock_guard<std::mutex> guard(lock);
    if (!made.empty() && made.compare(0, std::strlen(base.c_str()), base.c_str()) == 0) {
        struct stat st;
        if (::lstat(made.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
            (st.st_mode & 07777) == 0700)
            return GFileName(made.c_str());
    }
    std::string templ = std::string(base.c_str()) + "pictomender-" + std::to_string(::getuid()) + "-XXXXXX";
    if (!::mkdtemp(templ.data()))
        return GFileName("");
    if (!made.empty())
        ::rmdir(made.c_str());
    made = templ;
    if (!cleanupRegistered) {
        cleanupRegistered = true;
        std::atexit([] {
            if (!made.empty())
                ::rmdir(made.c_str());
        });
    }
    return GFileName(made.c_str());
}

// A name "~pictomender" + ten digits + ".tmp" in the folder (with trailing "/") that no file has.
GFileName freshNameIn(const GString& folder) {
    GString name = folder + kPrefix + tenDigits();
    while (pathTaken(name + kSuffix))
        name += GString(kPrefix) + tenDigits();
    return GFileName(name + kSuffix);
}

const char kRunPrefix[] = "~pictomender-run-";

bool isOwnPrivateFolder(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0077) == 0;
}

// The folder of this run, locked while the process lives. When the temporary folder changes (tests
// point it elsewhere) a new run folder is made there; the earlier ones stay locked.
struct RunFolders {
    std::mutex mutex;
    std::string parent;
    std::string current;
    std::vector<std::pair<std::string, int>> held;

    ~RunFolders() {
        // Empty by now unless a stream outlives the program; then the next start sweeps it.
        for (auto& [path, fd] : held) {
            ::rmdir(path.c_str());
            ::close(fd);
        }
    }
};

RunFolders& runFolders() {
    static RunFolders folders;
    return folders;
}

// The run folder with trailing "/", made (mode 0700) and locked on first use; "" when none can be.
std::string runFolder() {
    RunFolders& r = runFolders();
    const std::lock_guard<std::mutex> lock(r.mutex);
    const GFileName parentName = GTmpFileStream::tempFolder();
    if (parentName.length() == 0)
        return std::string();
    const std::string parent = parentName.c_str();
    if (!r.current.empty() && r.parent == parent && isOwnPrivateFolder(r.current))
        return r.current;
    std::string path = parent + kRunPrefix + "XXXXXX";
    if (!::mkdtemp(path.data()))
        return std::string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0)
            ::close(fd);
        ::rmdir(path.c_str());
        return std::string();
    }
    r.held.emplace_back(path, fd);
    r.parent = parent;
    r.current = path + "/";
    return r.current;
}

// Removes the folder of a run that has ended (nobody holds its lock) with our files in it.
void sweepRunFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_uid == ::getuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        const int scanFd = ::dup(fd);
        if (DIR* dir = scanFd >= 0 ? ::fdopendir(scanFd) : nullptr) {
            std::vector<std::string> names;
            while (const dirent* e = ::readdir(dir))
                if (std::string(e->d_name).rfind(kPrefix, 0) == 0)
                    names.emplace_back(e->d_name);
            ::closedir(dir);
            for (const std::string& name : names) {
                struct stat file;
                if (::fstatat(fd, name.c_str(), &file, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(file.st_mode) &&
                    file.st_uid == ::getuid())
                    ::unlinkat(fd, name.c_str(), 0);
            }
        } else if (scanFd >= 0) {
            ::close(scanFd);
        }
        ::rmdir(path.c_str());
    }
    ::close(fd);
}

// The temporary streams whose file is open, least recently used first.
struct OpenStreams {
    std::mutex mutex;
    std::vector<GTmpFileStream*> recent;
};

OpenStreams& openStreams() {
    // Never destroyed: a stream may still end while static objects are torn down.
    static OpenStreams* streams = new OpenStreams;
    return *streams;
}

} // namespace

GFileName GTmpFileStream::tempFolder() {
    const GFileName base = tempDirectory();
    if (base.length() == 0)
        return GFileName("");
    GFileName folder(base + "pictomender-" + GString(unsigned(::getuid())));
    if (!makePrivateFolder(folder)) {
        // The name is taken by a link, by someone else or by something that is no folder: a
        // fresh private folder of ours serves instead for the rest of the session, so that nobody
        // else can switch undo off.
        folder = fallbackFolder(base);
        if (folder.length() == 0)
            return GFileName("");
    }
    folder.ensureTrailingSeparator();
    return folder;
}

GFileName GTmpFileStream::createTempName() {
    const GFileName folder = tempFolder();
    if (folder.length() == 0)
        return GFileName("");
    return freshNameIn(folder);
}

GTmpFileStream::Created GTmpFileStream::createFile() {
    // The name is taken only by creating the file; a name taken in between is drawn again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string folder = runFolder();
        if (folder.empty())
            break;
        const GFileName name = freshNameIn(GString(folder.c_str()));
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            return {name, fd};
        if (errno != EEXIST)
            break;
    }
    throw GExFileStreamError();
}

GTmpFileStream::GTmpFileStream() : GTmpFileStream(createFile()) {}

GTmpFileStream::GTmpFileStream(Created created) : GFileStream(created.name, created.fd, 2, true) {
    const std::lock_guard<std::mutex> lock(openStreams().mutex);
    markUsed();
}

GTmpFileStream::~GTmpFileStream() {
    {
        OpenStreams& open = openStreams();
        const std::lock_guard<std::mutex> lock(open.mutex);
        open.recent.erase(std::remove(open.recent.begin(), open.recent.end(), this), open.recent.end());
    }
    closeAndDelete();
}

void GTmpFileStream::markUsed() {
    std::vector<GTmpFileStream*>& recent = openStreams().recent;
    recent.erase(std::remove(recent.begin(), recent.end(), this), recent.end());
    recent.push_back(this);
    while (recent.size() > size_t(kMaxOpenFiles)) {
        GTmpFileStream* oldest = recent.front();
        recent.erase(recent.begin());
        oldest->parkHandle();
    }
}

bool GTmpFileStream::acquireHandle() {
    const std::lock_guard<std::mutex> lock(openStreams().mutex);
    if (!hasHandle() && !(isParked() && reopenHandle()))
        return false;
    markUsed();
    return true;
}

int GTmpFileStream::openFileCount() {
    OpenStreams& open = openStreams();
    const std::lock_guard<std::mutex> lock(open.mutex);
    return int(std::count_if(open.recent.begin(), open.recent.end(), [](GTmpFileStream* s) { return s->hasHandle(); }));
}

void GTmpFileStream::deleteStaleFiles() {
    const GFileName folder = tempFolder();
    if (folder.length() == 0)
        return;
    for (GDirScan scan(folder + kPrefix + "*", true); scan.hasEntry(); scan.findNext()) {
        const GString path = folder + scan.fileName();
        if (std::string(scan.fileName().c_str()).rfind(kRunPrefix, 0) == 0) {
            sweepRunFolder(path.c_str());
            continue;
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        // Only the user's own regular files, and only those no living stream holds locked.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
}
