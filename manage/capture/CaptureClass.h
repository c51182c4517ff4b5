// The screen-capture service: the whole screen, the active window or its content, grabbed when a
// global hot key is pressed or a delay has passed, and handed to the main window to open or to
// save as a numbered file. The target format and folders last across runs in the settings file.
#pragma once
#include "imageio/loaders/GImageFormat.h"
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GPoint.h"
#include "libs/GCL/GSize.h"
#include "platform/vcl/VclTypes.h"
#include "platform/win32/ScreenCapture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class GTimer;
namespace PM {
class Picture;
}

// The capture settings that the main window, the service and the dialog exchange.
struct CaptureParams {
    int area = 0;   // 0 whole screen, 1 active window with its frame, 2 its client area
    bool hotkeyMode = true;
    bool saveToFile = false;
    bool includeCursor = true;
    int hotkeyIndex = 3;   // F9
    bool repeat = false;
    int timerSeconds = 10;
    GImageFormat format = GFormat::JPG;
    GFileNameVector folders;   // most recent first
};

// What a capture uses of the desktop; tests stand in for it.
class CaptureDesktop {
public:
    virtual ~CaptureDesktop();
    virtual bool registerHotKey(int id, unsigned modifiers, unsigned virtualKey) = 0;
    virtual void unregisterHotKey(int id) = 0;
    virtual bool foregroundWindow(pmwin32::ScreenRect& frame, pmwin32::ScreenRect& client) = 0;
    virtual GSize screenSize() = 0;
    virtual bool copyScreen(const pmwin32::ScreenRect& rect, std::vector<std::uint32_t>& pixels) = 0;
    // The copy as 0xFFRRGGBB words written into rows of stride words (at least the rectangle's
    // width); by default through copyScreen, a desktop that can write in place does so.
    virtual bool copyScreenInto(const pmwin32::ScreenRect& rect, std::uint32_t* pixels, std::size_t stride);
    virtual bool cursor(pmwin32::CursorImage& cursor) = 0;
};

// The desktop the program runs on; hot keys go to the window.
std::unique_ptr<CaptureDesktop> systemCaptureDesktop(HWND window);

class CaptureClass {
public:
    static constexpr int kHotKeyId = 0xA000;
    static constexpr int kHotKeyCount = 36;

    // Reads the format and the folders from the settings file.
    explicit CaptureClass(std::unique_ptr<CaptureDesktop> desktop);
    // Writes the settings; a hot key still registered is released.
    ~CaptureClass();
    CaptureClass(const CaptureClass&) = delete;
    CaptureClass& operator=(const CaptureClass&) = delete;

    void getParams(CaptureParams& out) const;
    // Takes the settings and arms; false when arming failed (a key held by another program).
    bool setParams(const CaptureParams& params);
    // Leaves capture mode: timer and hot key off.
    void stop();
    // A press of the hot key, or the timer's tick: grab, then deliver. A capture of the active
    // window that finds none says so through the main window.
    void onHotKey();
    void onTimer(GTimer* timer);

    // The modifier (0, MOD_ALT, MOD_CONTROL) and virtual key of a hot-key list entry.
    static void hotKeyOf(int index, unsigned& modifiers, unsigned& virtualKey);
    // The grab as a picture of 0xFFRRGGBB pixels, or null for an empty area or when the active
    // window's area finds no window (foundNoWindow then tells); the caller owns it.
    PM::Picture* grab();
    bool foundNoWindow() const { return foundNoWindow_; }

    bool timerRunning() const;
    bool hotKeyRegistered() const { return hotKeyRegistered_; }

private:
    bool arm();
    void disarm(bool force);
    PM::Picture* grabRect(const pmwin32::ScreenRect& rect);
    void captureNow();
    void deliver(PM::Picture* picture);
    void readSettings();
    void writeSettings() const;

    std::unique_ptr<CaptureDesktop> desktop_;
    std::unique_ptr<GTimer> timer_;
    CaptureParams params_;
    bool hotKeyRegistered_ = false;
    bool foundNoWindow_ = false;
};

// Draws the cursor (premultiplied 0xAARRGGBB) into pixels of width x height that show the screen
// from origin on: its hot spot lands on its position; what falls outside is cut off.
void drawCursorInto(std::uint32_t* pixels, int width, int height, GPoint origin, const pmwin32::CursorImage& cursor);
