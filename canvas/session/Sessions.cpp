// The sessions that belong to no picture: plain editing, full screen and the task assistant's menu.
#include "canvas/session/Sessions.h"

#include "canvas/PictureWindow.h"
#include "canvas/Shell.h"
#include "canvas/session/ControlRules.h"
#include "model/picture/Picture.h"

namespace PM {

bool DefaultSession::disablesControl(ControlID id) const
{
    // Each query reads the main window's active picture afresh, so the answers follow window
    // switches without any stored state.
    const PictureWindow* window = Shell::activeWindow();
    const Picture* p = window ? window->picture() : nullptr;
    // The ids in these groups need an open picture and nothing more.
    if (inControls(id, {{3, 4}, {7, 8}, {28, 33}, {47, 48}, {54, 54}, {61, 62}, {64, 64}, {66, 73}, {75, 75},
                        {86, 86}, {88, 88}, {93, 93}, {95, 105}, {117, 117}, {119, 120}}))
        return !p;
    // These ids also stay off while the DVD layout picture is active.
    if (inControls(id, {{49, 50}}))
        return !p || Shell::isDVDLayoutPictureActive();
    if (id == 63)
        return Shell::layerClipboardEmpty();
    // These ids need a selection in the active picture.
    if (inControls(id, {{65, 65}, {74, 74}, {87, 87}, {90, 92}, {94, 94}}))
        return !p || !p->hasSelection();
    if (inControls(id, {{76, 77}, {79, 79}, {81, 85}, {89, 89}}))
        return !p || !p->currentObject();
    if (id == 80)
        return !p || p->layerCount() < 2;
    // Id 78 needs both a current object and at least three layers.
    if (id == 78)
        return !p || !p->currentObject() || p->layerCount() < 3;
    // This session leaves any other id to the sessions above it.
    return false;
}

bool DefaultSession::hidesControl(ControlID id) const
{
    // A visibility the user recorded overrides the fixed rules below, so a recorded true shows 36
    // or 40.
    auto it = visibility_.find(id);
    if (it != visibility_.end())
        return !it->second;
    // Ids 36 and 40 are hidden unless something shows them, as TutorMenuSession does for 40.
    if (id == 36 || id == 40)
        return true;
    if (id == 37)
        return Shell::pictureWindowCount() == 0;
    return false;
}

void DefaultSession::setControlVisible(ControlID id, bool visible)
{
    visibility_[id] = visible;
}

bool FullScreenSession::start()
{
    // The state is saved before the switch so that end() can hand it back. Start never refuses.
    previousState_ = Shell::mainWindowState();
    Shell::setFullScreen(true, previousState_);
    return true;
}

void FullScreenSession::end()
{
    Shell::setFullScreen(false, previousState_);
}

TutorSession::~TutorSession() = default;

bool TutorSession::tutorDisables(ControlID id)
{
    // The rules are static, so any class deriving from TutorSession shares them without per-object
    // state.
    return inControls(id, {{28, 31}, {34, 34}, {37, 37}, {46, 46}, {50, 56}, {64, 97}, {104, 105}, {107, 115},
                           {117, 119}, {121, 121}});
}

bool TutorSession::tutorHides(ControlID id)
{
    return inControls(id, {{29, 29}, {34, 37}});
}

} // namespace PM
