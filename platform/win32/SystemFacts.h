// Screen metrics, mouse position and the wait cursor, served by Qt where a display exists.
#pragma once

namespace pmwin32 {

// Each answers false and leaves its outputs alone when no GUI application exists.
// The mouse position in screen coordinates.
bool cursorPosition(int& x, int& y);
// Width and height of the primary screen in pixels.
bool screenSize(int& width, int& height);
// Width and height of the primary screen's work area (without panels and task bars).
bool workAreaSize(int& width, int& height);
// The number of screens the display offers.
bool monitorCount(int& count);

// Shows the wait cursor over the application's own cursor; popWaitCursor shows the one before.
// pushWaitCursor answers false (and nothing is to be popped) when no GUI application exists.
bool pushWaitCursor();
void popWaitCursor();

} // namespace pmwin32
