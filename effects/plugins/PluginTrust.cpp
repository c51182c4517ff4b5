// Judging a filter plug-in module on its opened descriptor, and the folders above it.
#include "effects/plugins/PluginTrust.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace plugintrust {
namespace {

std::function<void(struct stat&)>& statHook()
{
    static std::function<void(struct stat&)> hook;
    return hook;
}

bool openToOthers(mode_t mode)
{
    return (mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Whether any folder from the module's own up to the root may be written by group or others
// without the sticky bit (which keeps them from renaming or removing what is not theirs). The
// folder's real path is walked, so that a link on the way does not hide where the module lies.
bool inOpenFolder(const GFileName& path)
{
    const std::string given = path.c_str();
    const std::size_t slash = given.rfind('/');
    const std::string folder = slash == std::string::npos || slash == 0 ? std::string("/") : given.substr(0, slash);
    char* real = ::realpath(folder.c_str(), nullptr);
    if (!real)
        return true;   // a folder that cannot be resolved cannot be judged
    std::string at = real;
    std::free(real);
    for (;;) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return true;
        if (openToOthers(st.st_mode) && !(st.st_mode & S_ISVTX))
            return true;
        if (at == "/")
            return false;
        const std::size_t up = at.rfind('/');
        at = up == 0 ? std::string("/") : at.substr(0, up);
    }
}

} // namespace

OpenedModule::OpenedModule(const GFileName& path)
{
    // Not following a link, and not waiting on a pipe or device that happens to lie there.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0)
        return;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    if (statHook())
        statHook()(st);
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        verdict_ = Verdict::OtherOwner;
    else if (openToOthers(st.st_mode))
        verdict_ = Verdict::WritableByOthers;
    else if (inOpenFolder(path))
        verdict_ = Verdict::InOpenFolder;
    else
        verdict_ = Verdict::Trusted;
}

OpenedModule::~OpenedModule()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int OpenedModule::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

GString reasonText(Verdict verdict, const GFileName& path)
{
    int id = 0;
    switch (verdict) {
    case Verdict::OtherOwner: id = StrId::kPluginOfAnotherUser; break;
    case Verdict::WritableByOthers: id = StrId::kPluginWritableByOthers; break;
    case Verdict::InOpenFolder: id = StrId::kPluginInOpenFolder; break;
    case Verdict::Trusted:
    case Verdict::Unreadable: return GString();
    }
    return LoadRStrG(id).replaceAll("%s", path);
}

void setCheckedStatHook(std::function<void(struct stat&)> hook)
{
    statHook() = std::move(hook);
}

} // namespace plugintrust
