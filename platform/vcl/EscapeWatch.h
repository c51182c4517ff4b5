// Whether the user pressed Escape while some long work ran in the main thread. There is no
// portable way to ask for a key's state (offscreen, Wayland), so the watch sees the key events
// themselves while it exists and the work pumps events now and then.
#pragma once

class EscapeWatch {
public:
    EscapeWatch();
    ~EscapeWatch();
    EscapeWatch(const EscapeWatch&) = delete;
    EscapeWatch& operator=(const EscapeWatch&) = delete;

    // Escape went down since the watch began.
    bool seen() const { return seen_; }
    // Handles the pending events of the program (input among them), so that the watch sees keys.
    static void pumpEvents();

private:
    class Filter;
    Filter* filter_ = nullptr;
    bool seen_ = false;
};
