// The sessions that belong to no picture: plain editing, full screen and the task assistant's menu.
#pragma once
#include "model/undo/Session.h"

#include "libs/GCL/GMap.h"

namespace PM {

class Picture;

// The visibility the user chose for tool bars and tool windows (true = visible).
using ControlVisibilityMap = GMap<ControlID, bool>;

// Plain editing, the bottom of the stack. Its rules follow the main window's active picture.
class DefaultSession : public Session {
public:
    SessionKind kind() const override { return 0; }
    bool start() override { return true; }
    void end() override {}
    bool disablesControl(ControlID id) const override;
    bool hidesControl(ControlID id) const override;

    // Inserts or overwrites the recorded visibility of the id.
    void setControlVisible(ControlID id, bool visible);
    const ControlVisibilityMap& visibilityMap() const { return visibility_; }

private:
    ControlVisibilityMap visibility_;
};

// The main window shows full screen; its start and end switch it on and off.
class FullScreenSession : public Session {
public:
    SessionKind kind() const override { return 2; }
    bool start() override;
    void end() override;
    bool hidesControl(ControlID id) const override { return id == 39; }

private:
    uint8_t previousState_ = 0;
};

// The rules that the task assistant's menu and page sessions share.
class TutorSession {
public:
    virtual ~TutorSession();
    static bool tutorDisables(ControlID id);
    static bool tutorShows(ControlID id) { return id == 40; }
    static bool tutorHides(ControlID id);
};

class TutorMenuSession : public Session, public TutorSession {
public:
    SessionKind kind() const override { return 3; }
    bool start() override { return true; }
    void end() override {}
    bool disablesControl(ControlID id) const override { return tutorDisables(id); }
    bool showsControl(ControlID id) const override { return tutorShows(id); }
    bool hidesControl(ControlID id) const override { return tutorHides(id); }
};

} // namespace PM
