// Modal sessions as a picture sees them: the editing contexts on a picture's session stack.
#pragma once
#include "model/undo/Action.h"
#include "model/undo/Session.h"

#include "libs/GCL/GSize.h"
#include "libs/GCL/GString.h"

#include <cstdint>

namespace PM {

class Picture;

// An editing context of a picture (effect, paint, crop, lasso, text, task-assistant page). Only
// the top session of a picture records actions, in its own undo and redo lists; when it ends, what
// it achieved reaches the session below as one result action. The sessions themselves belong to
// the picture window and tools; the picture only drives them through these operations.
class ModalSession : public Session {
public:
    ModalSession() = default;
    ~ModalSession() override;

    bool isModal() const override { return true; }
    // Modal sessions do their ending in finish.
    void end() override {}
    // The mode's name as the user sees it.
    virtual GString caption() const = 0;
    // Ends the session's work, applying it or not; answers the session's result action (already
    // prepared and done) or null. The caller owns the result.
    virtual PictureAction* finish(bool apply, bool recordUndo) = 0;
    // The question to ask before ending; empty: end without asking.
    virtual GString endQuestion() { return GString(); }
    // How the session ends when nobody chose: 0 ask, 1 apply, 2 discard.
    virtual uint8_t implicitEndMode() const { return 2; }

    PictureActionVector& undoList() { return undoList_; }
    PictureActionVector& redoList() { return redoList_; }
    // The picture's size when the session started, stored by the picture.
    GSize pictureSize() const { return pictureSize_; }
    void setPictureSize(GSize size) { pictureSize_ = size; }

private:
    PictureActionVector undoList_;
    PictureActionVector redoList_;
    GSize pictureSize_;
};

// The bottom session of every picture; it leaves nothing behind when it ends.
class DefaultModalSession : public ModalSession {
public:
    explicit DefaultModalSession(Picture*) {}
    uint8_t kind() const override { return 4; }
    bool start() override { return true; }
    GString caption() const override { return GString(); }
    PictureAction* finish(bool, bool) override { return nullptr; }
};

// The application-wide session stack, kept by the picture window subsystem. Pictures push their
// modal sessions there when they start and take them off when they end, so that the controls can
// follow the current session.
class SessionStack {
public:
    virtual ~SessionStack();
    // Pushes a session without starting it.
    virtual void add(ModalSession* session) = 0;
    // Takes a session off without ending or deleting it; a session not on the stack changes nothing.
    virtual void remove(ModalSession* session) = 0;
};

// The stack that pictures report to; null (the default) when no picture window subsystem runs,
// as in batch work and tests. The caller keeps ownership.
void setSessionStack(SessionStack* stack);
SessionStack* sessionStack();

} // namespace PM
