// The wallpaper through the desktop's background settings.
#include "platform/win32/Wallpaper.h"

#include <QUrl>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

// The child gets the program's current environment, so gsettings talks to the same session as the
// program.
extern char** environ;

namespace {

// Both start at "0", which pictureOption reads as centred until setWallpaperStyleValues changes
// them.
std::string g_tile = "0";
std::string g_style = "0";

int runArguments(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0]. The argv pointers point into args, which outlives
    // the call.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    // Retries the wait when a signal interrupts it; a child that a signal ends counts as -1, the
    // same as one that could not start.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pmwin32::WallpaperRunner& runner()
{
    // Empty until setWallpaperRunner installs one; an empty runner tests false in run, which then
    // spawns the real program.
    static pmwin32::WallpaperRunner r;
    return r;
}

int run(const std::vector<std::string>& args)
{
    return runner() ? runner()(args) : runArguments(args);
}

// The picture option of the registry values, in the GNOME settings' words.
std::string pictureOption()
{
    // Tiling wins over the style: "1"/"2" gives "wallpaper". Every other pair, such as style "6",
    // falls through to centred.
    if (g_tile == "1")
        return "wallpaper";
    if (g_style == "2")
        return "stretched";
    return "centered";
}

bool desktopIs(const char* name)
{
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    if (!desktops)
        return false;
    // Frames the lower-cased list in colons so that only whole names match: "ubuntu:GNOME" becomes
    // ":ubuntu:gnome:", which holds ":gnome:", while "gnome-classic" would not match.
    std::string list = std::string(":") + desktops + ":";
    for (char& c : list)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return list.find(std::string(":") + name + ":") != std::string::npos;
}

bool hasControlCharacters(const std::string& text)
{
    // Rejects bytes below space and DEL; bytes from 0x80 up, as in UTF-8 names, pass.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

} // namespace

namespace pmwin32 {

void setWallpaperStyleValues(const std::string& tileWallpaper, const std::string& wallpaperStyle)
{
    g_tile = tileWallpaper;
    g_style = wallpaperStyle;
}

WallpaperRunner setWallpaperRunner(WallpaperRunner r)
{
    // The current runner is moved out before the new one goes in, and is answered so that a test
    // can put it back.
    WallpaperRunner previous = std::move(runner());
    runner() = std::move(r);
    return previous;
}

} // namespace pmwin32

bool SystemParametersInfo(unsigned action, unsigned, const void* param, unsigned)
{
    // uiParam and flags are not looked at.
    if (action != SPI_SETDESKWALLPAPER || !param)
        return false;
    const std::string path = static_cast<const char*>(param);
    if (path.empty() || path[0] != '/' || hasControlCharacters(path))
        return false;
    // The file URI percent-encodes spaces and non-ASCII bytes of the path.
    const std::string uri = QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString();
    const std::string option = pictureOption();
    if (desktopIs("gnome") || desktopIs("unity") || desktopIs("budgie") || desktopIs("pantheon")) {
        const std::string schema = "org.gnome.desktop.background";
        // The && chain stops at the first failure, so the picture is not set when the option could
        // not be; the comma makes the dark key's result count as success either way.
        return run({"gsettings", "set", schema, "picture-options", option}) == 0 &&
               run({"gsettings", "set", schema, "picture-uri", uri}) == 0 &&
               // The dark style's picture too, on desktops that have one (an older one refuses the key).
               (run({"gsettings", "set", schema, "picture-uri-dark", uri}), true);
    }
    if (desktopIs("x-cinnamon") || desktopIs("cinnamon")) {
        const std::string schema = "org.cinnamon.desktop.background";
        return run({"gsettings", "set", schema, "picture-options", option}) == 0 &&
               run({"gsettings", "set", schema, "picture-uri", uri}) == 0;
    }
    if (desktopIs("mate")) {
        const std::string schema = "org.mate.background";
        // MATE's key takes the plain path, not the URI.
        return run({"gsettings", "set", schema, "picture-options", option}) == 0 &&
               run({"gsettings", "set", schema, "picture-filename", path}) == 0;
    }
    return false;
}
