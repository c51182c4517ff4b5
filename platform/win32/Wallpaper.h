// The desktop's wallpaper as the system-parameter call sets it: the picture goes to the desktop's
// own background setting, where the running desktop has one we know (GNOME and the desktops built
// on its settings, Cinnamon, MATE), through gsettings started with an argument list, no shell.
#pragma once
#include <functional>
#include <string>
#include <vector>

constexpr unsigned SPI_SETDESKWALLPAPER = 0x0014;
constexpr unsigned SPIF_UPDATEINIFILE = 0x01;
constexpr unsigned SPIF_SENDWININICHANGE = 0x02;

namespace pmwin32 {

// The values the registry keeps under "Control Panel\desktop": TileWallpaper and WallpaperStyle
// ("0"/"0" centred, "1"/"0" tiled, "0"/"2" stretched). They become the picture option of the
// next wallpaper set.
void setWallpaperStyleValues(const std::string& tileWallpaper, const std::string& wallpaperStyle);

// Runs one program with its argument list and answers its exit code (-1 when it could not run).
// Tests answer instead of gsettings; an empty runner restores the real one. Answers the previous.
using WallpaperRunner = std::function<int(const std::vector<std::string>& args)>;
WallpaperRunner setWallpaperRunner(WallpaperRunner runner);

} // namespace pmwin32

// With SPI_SETDESKWALLPAPER and param the absolute path of the picture: true when the desktop took
// it. False for any other action, a desktop whose setting is unknown ($XDG_CURRENT_DESKTOP), a
// path that is not absolute or holds control characters, or a setting that failed.
bool SystemParametersInfo(unsigned action, unsigned uiParam, const void* param, unsigned flags);
