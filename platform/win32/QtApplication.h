// The one Qt application object of the process: made once, on the main thread, at start-up.
#pragma once

// Makes the process's QApplication; programs call it first thing in main, test programs in
// their main. It must run on the process's main thread: called on another thread it makes
// nothing and answers false. Where no display is available (no DISPLAY and no WAYLAND_DISPLAY),
// the application is made on Qt's offscreen platform, so that drawing, fonts and metafiles still
// work in a headless run or a tool; where a display is named (or a platform chosen through
// QT_QPA_PLATFORM) but cannot be reached, the offscreen platform is the fallback instead of Qt
// ending the process. Answers true when the application exists afterwards (also when it existed
// already).
bool startQtApplication();

// The Qt platform list the application is (or would be) made on, as Qt reads it: "offscreen"
// without a display, "xcb;offscreen" with an X display, the QT_QPA_PLATFORM choice followed by
// ";offscreen" when one is set.
const char* qtPlatformChoice();

// Answers whether the application exists and the caller runs on its thread. Code that a tool
// reaches without having called startQtApplication (a library used from a small program) still
// gets the application here, but only on the main thread: a worker thread never makes it.
bool ensureQtApplication();

// Whether a user can answer a window: a widget application exists on a platform that shows
// windows to someone (not the offscreen platform of a headless run). Modal boxes, menus and
// dialogs answer as cancelled (or with their documented default) when nobody can.
bool userCanAnswer();

// Whether the calling thread is the process's main thread (the one that ran main).
bool onMainThread();

// Runs the event loop of the calling (main) thread for about ms milliseconds: timers fire, posted
// messages arrive. The stand-in for letting the message loop run while waiting.
void processMessagesFor(int ms);
