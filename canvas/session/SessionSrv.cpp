// The program-wide session stack that decides which controls of the main window may be used.
#include "canvas/session/SessionSrv.h"

#include "canvas/Shell.h"
#include "canvas/session/Sessions.h"

#include <algorithm>

namespace PM {

// Entries leave from the top down and end() is not called on any of them, so an owned session is
// deleted without ending.
SessionSrv::~SessionSrv()
{
    // Modal sessions still here belong to their pictures, which delete them.
    while (!stack_.empty()) {
        Entry e = stack_.back();
        stack_.pop_back();
        if (e.owned)
            delete e.session;
    }
}

bool SessionSrv::push(Session* session)
{
    // start() is tried only on a non-null session; when it refuses, neither the stack nor
    // defaultSession_ changes.
    if (!session || !session->start())
        return false;
    stack_.push_back({session, true});
    // Kind 0 is what DefaultSession reports, and the cast relies on no other session reporting it.
    // A second kind-0 push replaces the remembered pointer.
    if (session->kind() == 0)
        defaultSession_ = static_cast<DefaultSession*>(session);
    refreshControls();
    return true;
}

bool SessionSrv::pop(Session* session)
{
    if (!session)
        return false;
    auto it = std::find_if(stack_.begin(), stack_.end(), [session](const Entry& e) { return e.session == session; });
    // Sessions that came through add() are stored as not owned, so pop refuses them; they leave
    // through remove().
    if (it == stack_.end() || !it->owned)
        return false;
    // The session ends while it is still on the stack. Controls are recomputed without it before
    // the delete, so the refresh never reaches a deleted object.
    session->end();
    stack_.erase(it);
    if (session == defaultSession_)
        defaultSession_ = nullptr;
    refreshControls();
    delete session;
    return true;
}

void SessionSrv::add(Session* session)
{
    if (session)
        stack_.push_back({session, false});
    // The controls are refreshed even for null, which adds nothing.
    refreshControls();
}

void SessionSrv::remove(Session* session)
{
    // Owned and added entries match alike. Null matches nothing, because neither push nor add
    // stores null.
    auto it = std::find_if(stack_.begin(), stack_.end(), [session](const Entry& e) { return e.session == session; });
    if (it != stack_.end())
        stack_.erase(it);
    refreshControls();
}

Session* SessionSrv::findSession(SessionKind kind) const
{
    // The search runs from the bottom, so the earliest pushed session of the kind wins.
    for (const Entry& e : stack_) {
        if (e.session->kind() == kind)
            return e.session;
    }
    return nullptr;
}

void SessionSrv::refreshControls()
{
    Shell::refreshControls();
}

bool SessionSrv::combineRules(ControlID id, Rule denies, Rule allows) const
{
    if (stack_.empty())
        return true;
    // For the bottom session only its deny rule counts. Example: stack [Default, TutorMenu] and id
    // 40: Default hides 40, so answer is false. TutorMenu does not hide 40 but shows it, so the
    // control is visible. For id 36 TutorMenu also hides it, and the function returns false at
    // once.
    bool answer = !(stack_.front().session->*denies)(id);
    for (size_t i = 1; i < stack_.size(); ++i) {
        const Session* s = stack_[i].session;
        if ((s->*denies)(id))
            return false;
        if ((s->*allows)(id))
            answer = true;
    }
    return answer;
}

bool SessionSrv::isControlEnabled(ControlID id) const
{
    return combineRules(id, &Session::disablesControl, &Session::enablesControl);
}

bool SessionSrv::isControlVisible(ControlID id) const
{
    return combineRules(id, &Session::hidesControl, &Session::showsControl);
}

} // namespace PM
