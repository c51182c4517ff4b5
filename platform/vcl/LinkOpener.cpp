// Opening a web or mail address, or an existing file, in the desktop's handler.
#include "platform/vcl/LinkOpener.h"

#include "platform/win32/ModuleInfo.h"

#include <cctype>
#include <sys/stat.h>
#include <utility>

namespace pmvcl {

namespace {
// A function-local static holds the one hook shared by openLink and openExistingFile; it is built
// on first use and setOpenLinkHook swaps it in place.
OpenLinkHook& hook()
{
    static OpenLinkHook h;
    return h;
}

bool hasControlCharacters(const std::string& s)
{
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

bool startsWithNoCase(const std::string& s, const char* prefix)
{
    std::size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return s.size() > i;
}
} // namespace

bool isOpenableLink(const std::string& address)
{
    if (hasControlCharacters(address))
        return false;
    return startsWithNoCase(address, "http://") || startsWithNoCase(address, "https://")
           || startsWithNoCase(address, "mailto:");
}

bool openLink(const std::string& address)
{
    if (!isOpenableLink(address))
        return false;
    if (hook())
        return hook()(address);
    return pmwin32::launchXdgOpen(address);
}

bool openExistingFile(const std::string& path)
{
    // The checks run before stat, so a relative path or one with control characters reaches
    // neither the file system nor the handler.
    if (path.empty() || path[0] != '/' || hasControlCharacters(path))
        return false;
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file passes; directories, devices and
    // missing paths are refused here.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (hook())
        return hook()(path);
    return pmwin32::launchXdgOpen(path);
}

OpenLinkHook setOpenLinkHook(OpenLinkHook h)
{
    return std::exchange(hook(), std::move(h));
}

} // namespace pmvcl
