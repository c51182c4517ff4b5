// The shell's file operation over POSIX calls, and the freedesktop.org trash.
#include "platform/win32/FileOperation.h"

#include "platform/win32/MessageBox.h"
#include "platform/win32/WinTimer.h"

#include <QApplication>
#include <QProgressDialog>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace pmwin32 {

namespace {

std::mutex settingsMutex;
FileOperationTexts currentTexts;
std::string caption = "PictoMender";
FileOperationProgressHook progressHook;
RenameCall renameCall;

// Renames through the stand-in when one is set.
int renameWith(const std::string& from, const std::string& to, unsigned flags)
{
    RenameCall call;
    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        call = renameCall;
    }
    return call ? call(from, to, flags) : systemRename(from, to, flags);
}

std::string parentOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseName(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string withSlash(const std::string& folder)
{
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

std::string filled(const std::string& format, const std::string& a, const std::string& b = {})
{
    std::string out;
    int arg = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            out += arg++ == 0 ? a : b;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// The operation under way: its questions, progress and outcome.
class Run {
public:
    Run(unsigned function, unsigned flags, std::size_t total) : flags_(flags), total_(total)
    {
        start_ = GetTickCount64();
        std::lock_guard<std::mutex> lock(settingsMutex);
        texts_ = currentTexts;
        caption_ = caption;
        hook_ = progressHook;
        title_ = function == FO_COPY ? texts_.copying : function == FO_MOVE ? texts_.moving : texts_.trashing;
    }

    const FileOperationTexts& texts() const { return texts_; }
    bool cancelled() const { return cancelled_; }
    bool failed() const { return failed_; }

    // Before each item: the progress window shows once a second has passed; false to stop.
    bool step(std::size_t index, const std::string& item)
    {
        if (cancelled_)
            return false;
        if (!shown_ && GetTickCount64() - start_ >= 1000) {
            shown_ = true;
            if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
                dialog_ = std::make_unique<QProgressDialog>();
                dialog_->setWindowTitle(QString::fromStdString(caption_));
                dialog_->setRange(0, int(total_));
                dialog_->setMinimumDuration(0);
                dialog_->show();
            }
        }
        if (dialog_) {
            dialog_->setLabelText(QString::fromStdString(title_ + "\n" + item));
            dialog_->setValue(int(index));
            QCoreApplication::processEvents();
            if (dialog_->wasCanceled())
                cancelled_ = true;
        }
        if (hook_) {
            FileOperationProgress p;
            p.index = index;
            p.total = total_;
            p.item = item;
            p.shown = shown_;
            if (!hook_(p))
                cancelled_ = true;
        }
        return !cancelled_;
    }

    // The replace question for an existing target: true to replace.
    bool replace(const std::string& target)
    {
        if (cancelled_)
            return false;
        if (yesToAll_ || (flags_ & FOF_NOCONFIRMATION))
            return true;
        MessageBoxRequest r;
        r.caption = caption_;
        r.text = filled(texts_.replaceQuestion, target);
        r.flags = MB_YESALLNOCANCEL | MB_ICONQUESTION;
        switch (messageBox(r)) {
        case IDYES: return true;
        case IDYESTOALL: yesToAll_ = true; return true;
        case IDNO: return false;
        default: cancelled_ = true; return false;
        }
    }

    bool confirm(const std::string& question)
    {
        if (flags_ & FOF_NOCONFIRMATION)
            return true;
        MessageBoxRequest r;
        r.caption = caption_;
        r.text = question;
        r.flags = MB_YESNO | MB_ICONQUESTION;
        if (messageBox(r) == IDYES)
            return true;
        cancelled_ = true;
        return false;
    }

    void error(const std::string& format, const std::string& path, const std::string& reason)
    {
        failed_ = true;
        MessageBoxRequest r;
        r.caption = caption_;
        r.text = filled(format, path, reason);
        r.flags = MB_OK | MB_ICONWARNING;
        messageBox(r);
    }

private:
    unsigned flags_;
    std::size_t total_;
    std::string title_;
    std::uint64_t start_ = 0;
    bool shown_ = false;
    bool cancelled_ = false;
    bool failed_ = false;
    bool yesToAll_ = false;
    FileOperationTexts texts_;
    std::string caption_;
    FileOperationProgressHook hook_;
    std::unique_ptr<QProgressDialog> dialog_;
};

struct Failure {
    std::string reason;
};

Failure fromErrno(int code)
{
    return {std::strerror(code)};
}

// Copies one regular file through a temporary file beside the target, keeping mode and times;
// the target is replaced only by a complete copy.
bool copyRegular(const std::string& from, const std::string& to, const struct stat& st, Failure& f)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return f = fromErrno(errno), false;
    std::string temp = withSlash(parentOf(to)) + ".pm-copy-XXXXXX";
    const int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        f = fromErrno(errno);
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            f = fromErrno(errno);
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, std::size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                f = fromErrno(w < 0 ? errno : ENOSPC);
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    ::close(in);
    if (ok) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::fchmod(out, st.st_mode & 07777);
        if (::futimens(out, times) != 0 || ::fsync(out) != 0)
            ok = false, f = fromErrno(errno);
    }
    if (::close(out) != 0 && ok)
        ok = false, f = fromErrno(errno);
    if (ok && renameWith(temp, to, 0) != 0)
        ok = false, f = fromErrno(errno);
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

// The names in a folder, "." and ".." left out; false (errno set) when it cannot be read.
bool namesIn(const std::string& folder, std::vector<std::string>& names)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    while (dirent* e = ::readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.push_back(e->d_name);
    ::closedir(dir);
    return true;
}

using TreeStep = bool (*)(Run& run, const std::string& from, const std::string& to, Failure& f);

// Runs the step on every item of a folder into the same name in the target folder; stops when
// the user cancelled.
bool eachChild(Run& run, const std::string& from, const std::string& to, Failure& f, TreeStep step)
{
    std::vector<std::string> names;
    if (!namesIn(from, names))
        return f = fromErrno(errno), false;
    bool ok = true;
    for (const std::string& name : names) {
        if (run.cancelled())
            return false;
        ok = step(run, from + "/" + name, to + "/" + name, f) && ok;
    }
    return ok;
}

// What became of one item of a copy: copied whole, kept (the user declined to replace its target,
// cancelled, or, for a folder, kept something inside), or failed.
enum class Outcome { Done, Kept, Failed };

// Copies a file, link or folder, asking before an existing target is replaced unless the user
// already agreed. With removeSource (a move to another file system) each source item goes once
// that very item was copied whole: what was kept or failed stays in the source, and so does every
// folder that still holds such an item.
Outcome transferTree(Run& run, const std::string& from, const std::string& to, bool removeSource, bool agreed,
                     Failure& f)
{
    struct stat st, target;
    if (::lstat(from.c_str(), &st) != 0)
        return f = fromErrno(errno), Outcome::Failed;
    const bool exists = ::lstat(to.c_str(), &target) == 0;
    if (exists && target.st_dev == st.st_dev && target.st_ino == st.st_ino)
        return f = {run.texts().sameFile}, Outcome::Failed;
    if (exists && S_ISDIR(st.st_mode) != S_ISDIR(target.st_mode))
        return f = fromErrno(S_ISDIR(st.st_mode) ? EEXIST : EISDIR), Outcome::Failed;
    if (exists && !agreed && !run.replace(to))
        return Outcome::Kept;
    if (S_ISDIR(st.st_mode)) {
        if (!exists && ::mkdir(to.c_str(), 0700) != 0)
            return f = fromErrno(errno), Outcome::Failed;
        std::vector<std::string> names;
        if (!namesIn(from, names))
            return f = fromErrno(errno), Outcome::Failed;
        Outcome outcome = Outcome::Done;
        for (const std::string& name : names) {
            if (run.cancelled()) {
                outcome = outcome == Outcome::Done ? Outcome::Kept : outcome;
                break;
            }
            const Outcome o = transferTree(run, from + "/" + name, to + "/" + name, removeSource, false, f);
            if (o == Outcome::Failed)
                outcome = Outcome::Failed;
            else if (o == Outcome::Kept && outcome == Outcome::Done)
                outcome = Outcome::Kept;
        }
        ::chmod(to.c_str(), st.st_mode & 07777);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, to.c_str(), times, 0);
        if (removeSource && outcome == Outcome::Done && ::rmdir(from.c_str()) != 0)
            return f = fromErrno(errno), Outcome::Failed;
        return outcome;
    }
    if (S_ISLNK(st.st_mode)) {
        std::string link(std::size_t(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
        const ssize_t n = ::readlink(from.c_str(), link.data(), link.size());
        if (n < 0)
            return f = fromErrno(errno), Outcome::Failed;
        link.resize(std::size_t(n));
        if (exists)
            ::unlink(to.c_str());
        if (::symlink(link.c_str(), to.c_str()) != 0)
            return f = fromErrno(errno), Outcome::Failed;
    } else if (!S_ISREG(st.st_mode)) {
        return f = fromErrno(ENOTSUP), Outcome::Failed;
    } else if (!copyRegular(from, to, st, f)) {
        return Outcome::Failed;
    }
    if (removeSource && ::unlink(from.c_str()) != 0)
        return f = fromErrno(errno), Outcome::Failed;
    return Outcome::Done;
}

// Copies a file, link or folder; a target the user keeps counts as done.
bool copyTree(Run& run, const std::string& from, const std::string& to, Failure& f)
{
    return transferTree(run, from, to, false, false, f) != Outcome::Failed;
}

bool moveTree(Run& run, const std::string& from, const std::string& to, Failure& f)
{
    if (renameNoReplace(from, to))
        return true;
    const int code = errno;
    struct stat st, target;
    if (::lstat(from.c_str(), &st) != 0)
        return f = fromErrno(errno), false;
    bool agreed = false;
    if (code == EEXIST && ::lstat(to.c_str(), &target) == 0) {
        if (target.st_dev == st.st_dev && target.st_ino == st.st_ino)
            return f = {run.texts().sameFile}, false;
        if (S_ISDIR(st.st_mode) != S_ISDIR(target.st_mode))
            return f = fromErrno(EEXIST), false;
        if (!run.replace(to))
            return !run.cancelled();
        if (S_ISDIR(st.st_mode)) {
            // Folder onto folder: its items go in one by one, then the emptied folder goes.
            const bool ok = eachChild(run, from, to, f, moveTree);
            if (ok)
                ::rmdir(from.c_str());
            return ok;
        }
        if (renameWith(from, to, 0) == 0)
            return true;
        if (errno != EXDEV)
            return f = fromErrno(errno), false;
        agreed = true;
    } else if (code != EXDEV) {
        return f = fromErrno(code), false;
    }
    // Another file system: each item is copied, and leaves the source only once copied whole.
    return transferTree(run, from, to, true, agreed, f) != Outcome::Failed;
}

// A folder by device and inode.
struct FolderKey {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderKey&) const = default;
};

struct FolderKeyHash {
    std::size_t operator()(const FolderKey& k) const
    {
        return std::hash<std::uint64_t>()(std::uint64_t(k.inode) * 31 + std::uint64_t(k.device));
    }
};

// Every folder of the tree whose top is the folder item, by device and inode. Links are not
// followed, and a folder met before (a bind mount of a folder above it) is not entered again: the
// walk ends on every tree, looking at each folder once.
std::unordered_set<FolderKey, FolderKeyHash> foldersOf(const std::string& item, const struct stat& top)
{
    std::unordered_set<FolderKey, FolderKeyHash> seen{{top.st_dev, top.st_ino}};
    std::vector<std::string> pending{item};
    while (!pending.empty()) {
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            continue;   // what cannot be listed cannot be copied either
        while (dirent* e = ::readdir(dir)) {
            if ((e->d_type != DT_DIR && e->d_type != DT_UNKNOWN) || std::strcmp(e->d_name, ".") == 0 ||
                std::strcmp(e->d_name, "..") == 0)
                continue;
            struct stat st;
            if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
                seen.insert({st.st_dev, st.st_ino}).second)
                pending.push_back(folder + "/" + e->d_name);
        }
        ::closedir(dir);
    }
    return seen;
}

// Whether both paths lie on one mount, where a rename between them stays a rename.
bool onOneMount(const std::string& a, const std::string& b)
{
    struct statx sa, sb;
    return ::statx(AT_FDCWD, a.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &sa) == 0 && (sa.stx_mask & STATX_MNT_ID) &&
           ::statx(AT_FDCWD, b.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &sb) == 0 && (sb.stx_mask & STATX_MNT_ID) &&
           sa.stx_mnt_id == sb.stx_mnt_id;
}

// Whether the target folder, or a folder above it, is by device and inode the folder item or a
// folder inside it: a path below the item, a link into it and a bind mount of one of its folders
// all lead there.
bool holdsItself(const std::string& folder, const std::string& item, bool moving)
{
    struct stat it;
    if (::lstat(item.c_str(), &it) != 0 || !S_ISDIR(it.st_mode))
        return false;
    char* resolved = ::realpath(folder.c_str(), nullptr);
    if (!resolved)
        return false;
    const std::string target = resolved;
    std::free(resolved);
    std::vector<FolderKey> above;
    for (std::string path = target;; path = parentOf(path)) {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0) {
            if (st.st_dev == it.st_dev && st.st_ino == it.st_ino)
                return true;
            above.push_back({st.st_dev, st.st_ino});
        }
        if (path == "/")
            break;
    }
    // Through a bind mount a folder of the item shows elsewhere, which only the item's tree tells.
    // A move within one mount renames, and the system refuses to rename a folder into itself:
    // only what would be copied needs the walk.
    if (moving && onOneMount(item, target))
        return false;
    const auto tree = foldersOf(item, it);
    return std::any_of(above.begin(), above.end(), [&](const FolderKey& k) { return tree.count(k) != 0; });
}

std::string percentEncoded(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            out += char(c);
        else
            out += '%', out += hex[c >> 4], out += hex[c & 15];
    }
    return out;
}

bool makeFolders(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    if (path != "/" && !makeFolders(parentOf(path)))
        return false;
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Why the trash folder cannot be used, or "" when it is a real folder of ours (made when missing).
std::string trashFolderRefusal(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 && (::mkdir(path.c_str(), 0700) != 0 || ::lstat(path.c_str(), &st) != 0))
        return std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return std::strerror(ENOTDIR);
    if (st.st_uid != ::getuid()) {
        std::lock_guard<std::mutex> lock(settingsMutex);
        return filled(currentTexts.trashOfAnotherUser, path);
    }
    return {};
}

// The trash folder for the path, and what its info file calls the path (relative to the volume's
// top for a volume's trash); false with the reason when the volume has no trash we may use.
bool trashFor(const std::string& path, const struct stat& st, std::string& trash, std::string& infoPath,
              std::string& refusal)
{
    const std::string home = homeTrashFolder();
    // The home trash serves the files of its own file system.
    std::string probe = home;
    struct stat hs;
    while (::stat(probe.c_str(), &hs) != 0 && probe != "/")
        probe = parentOf(probe);
    if (hs.st_dev == st.st_dev) {
        if (!makeFolders(home))
            return refusal = std::strerror(errno), false;
        trash = home;
        infoPath = path;
        return true;
    }
    // The top of the path's volume.
    std::string top = parentOf(path);
    for (;;) {
        const std::string up = parentOf(top);
        struct stat us;
        if (top == "/" || ::stat(up.c_str(), &us) != 0 || us.st_dev != st.st_dev)
            break;
        top = up;
    }
    const std::string uid = std::to_string(::getuid());
    const std::string base = top == "/" ? "" : top;
    struct stat ts;
    const std::string shared = base + "/.Trash";
    // The shared trash's folder of ours when it is fit, else the volume's trash of our own.
    if (::lstat(shared.c_str(), &ts) == 0 && S_ISDIR(ts.st_mode) && (ts.st_mode & S_ISVTX) &&
        trashFolderRefusal(shared + "/" + uid).empty())
        trash = shared + "/" + uid;
    else if ((refusal = trashFolderRefusal(base + "/.Trash-" + uid)).empty())
        trash = base + "/.Trash-" + uid;
    else
        return false;
    infoPath = path.substr(base.size() + 1);
    return true;
}

} // namespace

void setFileOperationTexts(const FileOperationTexts& t)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    currentTexts = t;
}

void setFileOperationCaption(const std::string& c)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    caption = c;
}

FileOperationProgressHook setFileOperationProgressHook(FileOperationProgressHook hook)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    std::swap(progressHook, hook);
    return hook;
}

std::string multiPath(const std::vector<std::string>& paths)
{
    std::string out;
    for (const std::string& p : paths)
        out.append(p).push_back('\0');
    out.push_back('\0');
    return out;
}

std::vector<std::string> splitMultiPath(const char* list)
{
    std::vector<std::string> out;
    while (list && *list) {
        out.emplace_back(list);
        list += out.back().size() + 1;
    }
    return out;
}

bool isValidFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

RenameCall setRenameCall(RenameCall call)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    std::swap(renameCall, call);
    return call;
}

int systemRename(const std::string& from, const std::string& to, unsigned flags)
{
    if (flags == 0)
        return ::rename(from.c_str(), to.c_str());
#ifdef SYS_renameat2
    return int(::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags));
#else
    errno = ENOSYS;
    return -1;
#endif
}

bool renameNoReplace(const std::string& from, const std::string& to)
{
    if (renameWith(from, to, 1u /* RENAME_NOREPLACE */) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link refuses an existing target as well.
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(from.c_str(), to.c_str()) != 0)
            return false;
        return ::unlink(from.c_str()) == 0;
    }
    // Folders cannot be linked: the target is checked just before the rename.
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return renameWith(from, to, 0) == 0;
}

std::string homeTrashFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return withSlash(data) + "Trash";
    const char* home = std::getenv("HOME");
    return withSlash(home && *home ? home : "/") + ".local/share/Trash";
}

bool moveToTrash(const std::string& path, std::string* error)
{
    auto fail = [error](const std::string& reason) {
        if (error)
            *error = reason;
        return false;
    };
    struct stat st;
    if (path.empty() || path[0] != '/' || ::lstat(path.c_str(), &st) != 0)
        return fail(std::strerror(path.empty() || path[0] != '/' ? EINVAL : errno));
    std::string trash, infoPath, refusal;
    if (!trashFor(path, st, trash, infoPath, refusal))
        return fail(refusal);
    const std::string files = trash + "/files", info = trash + "/info";
    if (!(refusal = trashFolderRefusal(files)).empty() || !(refusal = trashFolderRefusal(info)).empty())
        return fail(refusal);
    // A free name in the trash, claimed by creating its info file exclusively.
    const std::string base = baseName(path);
    std::string name, infoFile;
    int fd = -1;
    for (int n = 1; n < 10000 && fd < 0; ++n) {
        name = n == 1 ? base : base + "." + std::to_string(n);
        infoFile = info + "/" + name + ".trashinfo";
        struct stat taken;
        if (::lstat((files + "/" + name).c_str(), &taken) == 0)
            continue;
        fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return fail(std::strerror(errno));
    }
    if (fd < 0)
        return fail(std::strerror(EEXIST));
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string content = "[Trash Info]\nPath=" + percentEncoded(infoPath) + "\nDeletionDate=" + date + "\n";
    const bool written = ::write(fd, content.data(), content.size()) == ssize_t(content.size());
    ::close(fd);
    if (!written || !renameNoReplace(path, files + "/" + name)) {
        const int code = errno;
        ::unlink(infoFile.c_str());
        return fail(std::strerror(code ? code : EIO));
    }
    return true;
}

int SHFileOperationA(SHFILEOPSTRUCTA* op)
{
    if (!op)
        return DE_ERROR;
    op->fAnyOperationsAborted = false;
    const std::vector<std::string> sources = splitMultiPath(op->pFrom);
    const std::vector<std::string> targets = splitMultiPath(op->pTo);
    const std::string folder = targets.empty() ? std::string() : withSlash(targets.front());
    if (op->wFunc != FO_DELETE && (op->wFunc != FO_COPY && op->wFunc != FO_MOVE))
        return DE_ERROR;
    if (op->wFunc != FO_DELETE && folder.empty())
        return DE_ERROR;
    Run run(op->wFunc, op->fFlags, sources.size());
    if (op->wFunc == FO_DELETE && !sources.empty()) {
        char question[512];
        const std::string& form = sources.size() == 1 ? run.texts().trashQuestionOne : run.texts().trashQuestion;
        std::snprintf(question, sizeof question, form.c_str(), int(sources.size()));
        if (!run.confirm(question)) {
            op->fAnyOperationsAborted = true;
            return DE_CANCELLED;
        }
    }
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string& source = sources[i];
        if (!run.step(i, source))
            break;
        Failure f;
        if (op->wFunc == FO_DELETE) {
            std::string reason;
            if (!moveToTrash(source, &reason))
                run.error(run.texts().trashFailed, source, reason);
            continue;
        }
        const std::string target = folder + baseName(source);
        const std::string& failedText = op->wFunc == FO_COPY ? run.texts().copyFailed : run.texts().moveFailed;
        // A folder never goes into itself or below itself, by its path, through a link or through a
        // bind mount.
        if ((withSlash(folder).rfind(withSlash(source), 0) == 0 && target != source) ||
            holdsItself(folder, source, op->wFunc == FO_MOVE)) {
            run.error(failedText, source, run.texts().intoItself);
            continue;
        }
        const bool ok = op->wFunc == FO_COPY ? copyTree(run, source, target, f) : moveTree(run, source, target, f);
        if (!ok && !run.cancelled())
            run.error(failedText, source, f.reason);
    }
    if (run.cancelled()) {
        op->fAnyOperationsAborted = true;
        return DE_CANCELLED;
    }
    return run.failed() ? DE_ERROR : 0;
}

} // namespace pmwin32
