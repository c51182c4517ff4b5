// The View and Window menus' commands: zooming in and out, adapting window sizes, full screen,
// arranging the picture windows, and switching tool bars and the status bar on and off.
#include "app/mainform/MainForm.h"

#include "app/mainform/ZoomMath.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/frame/PictureFramePanel.h"
#include "canvas/session/Sessions.h"
#include "canvas/session/SessionSrv.h"
#include "canvas/tools/ToolParamsTb.h"
#include "libs/GCL/GObsBool.h"
#include "libs/GUI/GcPanel.h"
#include "libs/GUI/GcStatusBar.h"
#include "libs/GUI/GcToolBar.h"
#include "platform/vcl/Menus.h"

// Returns the adapt-window-size flag held by the shared services when they provide one, and the
// form's own flag otherwise. The menu toggle and SetActiveZoom both go through this method, so
// they always act on the same flag.
GObsBool& TMainForm::AdaptWindowSizeFlag()
{
    return services.adaptWindowSize ? *services.adaptWindowSize : ownAdaptWindowSize;
}

void TMainForm::SetActiveZoom(double zoom)
{
    TPicFrame* frame = ActivePictureFrame();
    if (!frame)
        return;
    // This records the zoom that was asked for, not the zoom the frame ends up with. It is only
    // recorded when a picture frame is active.
    lastRequestedZoom = zoom;
    // The adapt flag is read on every call, so toggling it changes only the zooms that come after.
    frame->SetZoom(zoom, AdaptWindowSizeFlag().get());
    CountUsage("ViewZoom");
}

void TMainForm::ZoomInItemClick()
{
    // Steps up from the frame's current zoom. For example, 0.3 goes to 0.5 and 2.4 goes to
    // floor(3.4) = 3. SetActiveZoom then looks up the active frame again.
    if (TPicFrame* frame = ActivePictureFrame())
        SetActiveZoom(zoombar::zoomInStep(frame->GetZoom()));
}

void TMainForm::ZoomOutItemClick()
{
    // For example, 2.4 goes to floor(1.4) = 1 and 1.5 goes to 1. At 0.1 or below the zoom stays
    // the same, so repeated clicks stop there.
    if (TPicFrame* frame = ActivePictureFrame())
        SetActiveZoom(zoombar::zoomOutStep(frame->GetZoom()));
}

void TMainForm::AdaptWindowSizeMIClick()
{
    // Only the flag flips here. SetActiveZoom reads it at the next zoom.
    AdaptWindowSizeFlag().toggle();
}

void TMainForm::CascadeFramesMIClick()
{
    // Without a frame panel this item, like the three tiling items below, does nothing.
    if (framePanel)
        framePanel->cascadeFrames();
}

void TMainForm::TileFramesHorzMIClick()
{
    if (framePanel)
        framePanel->tileFramesHorizontal();
}

void TMainForm::TileFramesVertMIClick()
{
    if (framePanel)
        framePanel->tileFramesVertical();
}

void TMainForm::TileFramesMatrixMIClick()
{
    if (framePanel)
        framePanel->tileFramesMatrix();
}

// ---- Full screen ---------------------------------------------------------------------------------

bool TMainForm::IsFullScreenOn() const
{
    // Full screen counts as on only while the sessions service reports that session id. With no
    // sessions service it is always off.
    return services.sessions && services.sessions->hasSession(2);
}

void TMainForm::FullScreenItemClick()
{
    if (IsFullScreenOn())
        EndFullScreen();
    else
        StartFullScreen();
}

void TMainForm::StartFullScreen()
{
    // This guard keeps a second full-screen session from being pushed while one is already on.
    if (!services.sessions || IsFullScreenOn())
        return;
    auto* session = new PM::FullScreenSession;
    fullScreenSession = session;
    if (services.sessions->push(session)) {
        CountUsage("ViewFullScreen");
    } else {
        // The pointer is cleared after a refused push, so EndFullScreen will not try to pop a
        // session that never reached the stack.
        fullScreenSession = nullptr;
    }
}

void TMainForm::EndFullScreen()
{
    // Only the session this form pushed and recorded is popped. With no recorded session the
    // method returns and changes nothing.
    if (!services.sessions || !fullScreenSession)
        return;
    PM::Session* session = fullScreenSession;
    // The member is cleared before the pop, so any call that reaches EndFullScreen during the pop
    // finds it null and returns.
    fullScreenSession = nullptr;
    (void)services.sessions->pop(session);
}

void TMainForm::ApplyFullScreen(bool on, std::uint8_t restoreState)
{
    // Any restoreState other than swsNormal leaves the window in the state SetFullScreen left it.
    SetFullScreen(on);
    // Full screen leaves the window maximised; one that was normal before goes back.
    if (!on && restoreState == swsNormal)
        SetWindowState(swsNormal);
}

// ---- Tool bars and tool windows --------------------------------------------------------------------

void TMainForm::SwitchComponent(GcComponent* component, int controlId)
{
    // Flips the component's visibility. A controlId of 0 or more also records the new state in the
    // default session; the standard bar passes -1, so its state is not recorded there. Finally the
    // root panel lays out again, which re-places the remaining parts.
    if (!component)
        return;
    const bool visible = !component->isVisible();
    component->setVisible(visible);
    if (controlId >= 0 && defaultSession)
        defaultSession->setControlVisible(PM::ControlID(controlId), visible);
    if (rootPanel)
        rootPanel->doLayout();
}

void TMainForm::StandardToolBarMIClick() { SwitchComponent(standardBar, -1); }
void TMainForm::OneClickTooBarMIClick() { SwitchComponent(oneClickBar, 30); }
void TMainForm::EffectsToolBarMIClick() { SwitchComponent(effectsBar, 31); }
void TMainForm::ZoomToolBarMIClick() { SwitchComponent(zoomBar, 32); }
void TMainForm::ToolsToolBarMIClick() { SwitchComponent(toolsBar, 29); }
void TMainForm::ToolParamsMIClick() { SwitchComponent(toolParamsBar, 33); }

void TMainForm::StatusBarMIClick()
{
    SwitchComponent(statusBar, 39);
    // The visibility is read back from the bar and is false when there is no bar. This is the
    // value WriteWindowSettings stores.
    statusBarVisible = statusBar && statusBar->isVisible();
}
