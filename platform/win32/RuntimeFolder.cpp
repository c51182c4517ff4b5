// The user's private runtime folder and names that are safe in it.
#include "platform/win32/RuntimeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pmwin32 {
namespace {

std::string absoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return {};
    std::string text(value);
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// The folder itself, made when missing; "" when what is there is not ours to use.
std::string privateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    // Ours but opened to others (made by hand, or by an older run under another umask): what
    // lands in it is still checked one by one, but from now on nobody else gets in.
    if ((st.st_mode & 0077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        return {};
    return path + "/";
}

} // namespace

std::string runtimeFolder()
{
    const std::string xdg = absoluteEnv("XDG_RUNTIME_DIR");
    if (!xdg.empty()) {
        // The session's own folder (made by the login manager, 0700): one folder of ours inside.
        std::string folder = privateFolder(xdg + "/PictoMender");
        if (!folder.empty())
            return folder;
    }
    std::string tmp = absoluteEnv("TMPDIR");
    if (tmp.empty())
        tmp = "/tmp";
    // A shared folder: the user id in the name, so that users never meet there.
    return privateFolder(tmp + "/PictoMender-" + std::to_string(::geteuid()));
}

std::string escapedBytes(const std::string& text, const char* keptPunctuation, char marker)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            (c != 0 && std::strchr(keptPunctuation, c))) {
            out += char(c);
        } else {
            out += marker;
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string fileSafeName(const std::string& name)
{
    return escapedBytes(name, "-", '_');
}

} // namespace pmwin32
