// The user's own folders, read from the environment and user-dirs.dirs.
#include "platform/win32/UserFolders.h"

#include "platform/win32/PlainFile.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace pmwin32 {

namespace {

// The desktop writes a few lines; anything far larger is not its file.
constexpr std::uint64_t kUserDirsCap = 1u << 20;

// stat follows symbolic links, so a link to a folder counts as a folder.
bool isDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A lone "/" is kept: "/a//" becomes "/a", while "/" stays "/".
std::string withoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string homeDirectory()
{
    const char* home = std::getenv("HOME");
    // An empty or relative HOME counts as unset.
    return home && home[0] == '/' ? withoutTrailingSeparators(home) : std::string();
}

std::vector<std::pair<std::string, std::string>> userFolders()
{
    std::vector<std::pair<std::string, std::string>> out;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string home = homeDirectory();
    std::string file;
    // A relative XDG_CONFIG_HOME is ignored, as a relative HOME is.
    if (config && config[0] == '/')
        file = std::string(config) + "/user-dirs.dirs";
    else if (!home.empty())
        file = home + "/.config/user-dirs.dirs";
    // A pipe, a device or a huge file in its place reads as no file: the usual folders.
    std::string bytes;
    if (readPlainFile(file, kUserDirsCap, bytes) != PlainFileRead::Read)
        return out;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        // XDG_PICTURES_DIR="$HOME/Pictures"
        if (line.rfind("XDG_", 0) != 0)
            continue;
        const std::size_t eq = line.find('=');
        // The line starts with "XDG_", so '=' lies at index 4 or later and eq - 4 cannot wrap; the
        // size test asks for two characters after '=', room for the quotes. For
        // XDG_PICTURES_DIR="$HOME/Pictures", eq is 16 and "_DIR" sits at 12.
        if (eq == std::string::npos || line.size() < eq + 3 || line.compare(eq - 4, 4, "_DIR") != 0)
            continue;
        std::string value = line.substr(eq + 1);
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        // Only a leading $HOME is expanded; any other variable leaves a value that does not start
        // with '/', and the next test drops it.
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        if (value.empty() || value[0] != '/')
            continue;
        value = withoutTrailingSeparators(value);
        if (isDirectory(value))
            out.emplace_back(line.substr(4, eq - 8), value);
    }
    return out;
}

std::string picturesDirectory()
{
    // The first PICTURES entry wins when the file lists it twice.
    for (const auto& [key, path] : userFolders())
        if (key == "PICTURES")
            return path;
    const std::string home = homeDirectory();
    if (!home.empty() && isDirectory(home + "/Pictures"))
        return home + "/Pictures";
    return home.empty() ? std::string("/") : home;
}

} // namespace pmwin32
