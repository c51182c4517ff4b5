// The editing context that restricts which controls of the main window may be used.
#pragma once

#include <cstdint>

namespace PM {

// Kinds of session; other parts of the program compare against these values.
using SessionKind = uint8_t;
// A control or command group of the main window, numbered 0..125.
using ControlID = uint8_t;

// A session states rules about controls and never touches a control itself: the session stack
// combines the rules of every session on it.
class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    virtual ~Session();

    virtual bool isModal() const { return false; }
    virtual SessionKind kind() const = 0;
    // False refuses the session.
    [[nodiscard]] virtual bool start() = 0;
    // Called when the session leaves the stack.
    virtual void end() = 0;
    virtual bool enablesControl(ControlID) const { return false; }
    virtual bool disablesControl(ControlID) const { return false; }
    virtual bool showsControl(ControlID) const { return false; }
    virtual bool hidesControl(ControlID) const { return false; }
};

} // namespace PM
