// GTmpFileStream: exclusive creation in the user's private temporary folder, and the sweep.
#include "libs/GCL/GTmpFileStream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    GString name = folder + kPrefix + tenDigits();
    while (pathTaken(name + kSuffix))
        name += GString(kPrefix) + tenDigits();
    return GFileName(name + kSuffix);
}

GTmpFileStream::Created GTmpFileStream::createFile() {
    // The name is taken only by creating the file; a name taken in between is drawn again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const GFileName name = createTempName();
        if (name.length() == 0)
            break;
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            return {name, fd};
        }
        if (errno != EEXIST)
            break;
    }
    throw GExFileStreamError();
}

GTmpFileStream::GTmpFileStream() : GTmpFileStream(createFile()) {}

GTmpFileStream::GTmpFileStream(Created created) : GFileStream(created.name, created.fd, 2, true) {}

GTmpFileStream::~GTmpFileStream() {
    closeAndDelete();
}

void GTmpFileStream::deleteStaleFiles() {
    const GFileName folder = tempFolder();
    if (folder.length() == 0)
        return;
    for (GDirScan scan(folder + kPrefix + "*", true); scan.hasEntry(); scan.findNext()) {
        const GString path = folder + scan.fileName();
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
