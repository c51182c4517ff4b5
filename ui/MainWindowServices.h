// What the main window offers the windows of the dialogs and image management, which may not
// reach up into the application: the main window installs the functors when it is made and
// clears them when it goes. An empty functor means the service is not there.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class GString;

namespace PM {
class Picture;
}
class TMenuItem;

struct MainWindowServices {
    // Opens a picture file in the editor (or brings up the window that has it); false when
    // nothing was opened.
    std::function<bool(const std::string& path)> openImageFile;
    // Brings the main window to the top.
    std::function<void()> bringToTop;
    // The pictures of all open picture windows, in window order.
    std::function<std::vector<PM::Picture*>()> allPictures;
    // Renders the picture scaled to fill width x height into 32-bit pixels (0xAARRGGBB, rows of
    // width pixels); false when it could not.
    std::function<bool(PM::Picture& picture, int width, int height, std::uint32_t* pixels)> renderThumbnail;
    // Reports a control shown or hidden by its own window (the browser, 41, closed by its user).
    std::function<void(int control, bool visible)> setControlVisible;
    // The main window's Effects menu, whose effects the batch conversion offers as actions.
    std::function<TMenuItem*()> effectsMenu;
    // The main window's preferences dialog, on its slideshow page when asked.
    std::function<void(bool slideshowPage)> showPreferences;
    // Writes a screen capture as the next numbered file of the folder (ending in a separator) in
    // the format; the caller keeps the picture.
    std::function<void(PM::Picture* picture, std::uint8_t format, const GString& folder)> saveCapturedPicture;
    // Opens a screen capture in a new picture window, which takes it over; with bringToFront the
    // editor comes up.
    std::function<void(PM::Picture* picture, bool bringToFront)> showCapturedPicture;
    // Brings the editor up and tells why a screen capture took nothing.
    std::function<void(const GString& message)> showCaptureFailure;
    // Gives a new picture a window, which takes it over; false (the caller keeps it) when it
    // could not.
    std::function<bool(PM::Picture* picture)> addPictureWindow;
    // Counts a usage event by name.
    std::function<void(const char* name)> countUsage;
    // Writes a line to the program's debug console.
    std::function<void(const char* line)> printToConsole;
};

// The one table of the process.
MainWindowServices& mainWindowServices();
