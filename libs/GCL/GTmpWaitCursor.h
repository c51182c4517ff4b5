// GTmpWaitCursor, the wait cursor shown for a scope.
#pragma once

// Shows the wait cursor while it lives and the cursor shown before once destroyed. Without a
// display it does nothing.
class GTmpWaitCursor {
public:
    GTmpWaitCursor();
    GTmpWaitCursor(const GTmpWaitCursor&) = delete;
    GTmpWaitCursor& operator=(const GTmpWaitCursor&) = delete;
    virtual ~GTmpWaitCursor();

private:
    bool shown;
};
