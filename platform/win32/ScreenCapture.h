// What a screen capture needs of the desktop: the active window's rectangles, copies of the
// screen, the mouse cursor's image, and global hot keys. On X11 all of it goes through the
// application's own X connection; where the display offers none of it (offscreen, native
// Wayland) every call fails and nothing is grabbed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace pmwin32 {

// A rectangle in screen coordinates, right and bottom exclusive.
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// The active top-level window (_NET_ACTIVE_WINDOW, else the focus window's top level): its
// whole rectangle with the window manager's frame, and its client area. False when no window
// is active, when the active one does not show on the screen (minimized, hidden) or the display
// cannot tell.
bool foregroundWindowRects(ScreenRect& frame, ScreenRect& client);

// A copy of the screen rectangle as 0xFFRRGGBB words, rows top first; what lies outside the
// screen is black. False, and nothing copied, where the display offers no screen copy or the
// rectangle is empty.
bool copyScreenRect(const ScreenRect& rect, std::vector<std::uint32_t>& pixels);
// The same copy written straight into rows of stride words (stride at least the rectangle's
// width) that the caller holds, so a capture lands in its picture without a buffer between.
bool copyScreenRect(const ScreenRect& rect, std::uint32_t* pixels, std::size_t stride);

// The mouse cursor as the display shows it now, of whichever program: its image (premultiplied
// 0xAARRGGBB words, rows top first), its hot spot and the pointer's position.
struct CursorImage {
    int width = 0, height = 0;
    int hotX = 0, hotY = 0;
    int x = 0, y = 0;
    std::vector<std::uint32_t> pixels;
};
bool currentCursorImage(CursorImage& cursor);

// Modifier bits of a hot key (the Win32 values).
constexpr unsigned kHotKeyAlt = 1, kHotKeyControl = 2, kHotKeyShift = 4;

// Grabs the function key F1..F24 (given as its Windows virtual key, 0x70..0x87) with the
// modifiers on the X root window, also with Caps Lock and Num Lock on; each press calls
// onPress(id). False when the key is held by another client, the id is taken, or the display
// offers no key grab; nothing is grabbed then.
bool grabGlobalKey(int id, unsigned modifiers, unsigned virtualKey, std::function<void(int)> onPress);
// Lets go of the grab made under id; false when there is none.
bool releaseGlobalKey(int id);

} // namespace pmwin32
