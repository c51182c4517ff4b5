// Which of Qt's window-system back ends the programs ask for.
#pragma once

// The platform to set before the Qt application object is made, from the environment: none
// (null) when the user named one (QT_QPA_PLATFORM) or no X display is there; "xcb" whenever an
// X display is (XWayland on a Wayland desktop included), because the programs place windows and
// menus by global screen coordinates and grab the screen, which Wayland clients cannot.
const char* preferredQtPlatform(const char* qpaPlatform, const char* display);
