// The first font use of a program, begun on a thread of its own while the main thread makes the
// splash and waits for the window system.
#pragma once

#include <thread>

// Reads the system's font configuration, fills Qt's font database and matches the fonts the
// program's windows ask for first (the controls' "Arial" and the application's default font), so
// that the main thread later finds the shared part done: the configuration, the database and the
// configuration's answers for those families. What Qt keeps per thread (the loaded faces, shaping
// caches) stays the main thread's own work. The thread runs behind the main thread and the window
// system. Reading the configuration, the bulk, holds no lock: a main thread that comes first does
// it itself, as without the warm-up. Qt's database is locked while one of the short later steps
// runs: the main thread, asking meanwhile, waits for that step's end and then uses its result.
class FontWarmUp {
public:
    // Starts the thread when the application exists and the caller runs on its thread (the main
    // thread, right after startQtApplication); otherwise nothing starts.
    FontWarmUp();
    // Waits for the thread: a program that ends early (a second instance handing its arguments
    // over) ends after the warm-up, never under it.
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // Whether a thread was started.
    bool started() const { return thread_.joinable(); }

private:
    std::thread thread_;
};

// The warm-up's work, on the calling thread: loads the font database and measures a text in each
// of the fonts the program asks for first.
void WarmUpFonts();
