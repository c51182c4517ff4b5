// The program's shown top-level windows switched off while something holds the program, as a
// modal dialog does: they take no mouse or key input until the hold ends.
#pragma once
#include "platform/vcl/VclTypes.h"

#include <vector>

class TWinControl;

class TFormsDisabled {
public:
    // Disables every shown, enabled form but except (none when null).
    explicit TFormsDisabled(const TWinControl* except = nullptr);
    // Enables those again that are still there.
    ~TFormsDisabled() { enableAgain(); }
    TFormsDisabled(const TFormsDisabled&) = delete;
    TFormsDisabled& operator=(const TFormsDisabled&) = delete;
    // Ends the hold before the object goes.
    void enableAgain();

private:
    std::vector<HWND> disabled_;
};
