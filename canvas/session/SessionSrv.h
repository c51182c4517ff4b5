// The program-wide session stack that decides which controls of the main window may be used.
#pragma once
#include "model/undo/ModalSession.h"
#include "model/undo/Session.h"

#include <vector>

namespace PM {

class DefaultSession;

// Sessions pushed here belong to the stack; modal sessions added by their picture stay the
// picture's. Every change of the stack refreshes the main window's controls.
class SessionSrv : public SessionStack {
public:
    SessionSrv() = default;
    SessionSrv(const SessionSrv&) = delete;
    SessionSrv& operator=(const SessionSrv&) = delete;
    // Deletes the sessions it owns that are still on the stack.
    ~SessionSrv() override;

    // False, and the caller keeps the session, for null or a session whose start refuses.
    bool push(Session* session);
    // Ends, removes and deletes a session pushed here; false for null or one not pushed here.
    bool pop(Session* session);
    // Appends without starting: a picture's modal session that its picture has started.
    void add(Session* session);
    // Takes the first entry equal to the session off without ending or deleting it.
    void remove(Session* session);
    void add(ModalSession* session) override { add(static_cast<Session*>(session)); }
    void remove(ModalSession* session) override { remove(static_cast<Session*>(session)); }

    // The first session of the kind counted from the bottom, or null.
    Session* findSession(SessionKind kind) const;
    bool hasSession(SessionKind kind) const { return findSession(kind) != nullptr; }
    DefaultSession* defaultSession() const { return defaultSession_; }
    int count() const { return int(stack_.size()); }

    void refreshControls();
    // The bottom session's verdict, then every further session from the bottom up: one that
    // disables (hides) the id wins at once, one that enables (shows) it widens the answer.
    bool isControlEnabled(ControlID id) const;
    bool isControlVisible(ControlID id) const;

private:
    using Rule = bool (Session::*)(ControlID) const;
    bool combineRules(ControlID id, Rule denies, Rule allows) const;

    struct Entry {
        Session* session;
        bool owned;
    };
    std::vector<Entry> stack_;
    DefaultSession* defaultSession_ = nullptr;
};

} // namespace PM
