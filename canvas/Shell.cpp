// The calls the picture window subsystem makes up to the application shell.
#include "canvas/Shell.h"

#include "libs/GCL/GUsageLog.h"

// Built on first use and shared by every wrapper below; each wrapper reads the functors at call
// time, so hooks set or cleared later take effect at once.
ShellHooks& shellHooks()
{
    static ShellHooks hooks;
    return hooks;
}

namespace Shell {

void refreshControls()
{
    // Each wrapper tests the functor before calling it, since calling an empty std::function
    // throws std::bad_function_call.
    if (shellHooks().refreshControls)
        shellHooks().refreshControls();
}

PictureWindow* activeWindow()
{
    // Without the hook there is no active window, so the answer is null.
    return shellHooks().activeWindow ? shellHooks().activeWindow() : nullptr;
}

int pictureWindowCount()
{
    // An unset hook counts as no open windows.
    return shellHooks().pictureWindowCount ? shellHooks().pictureWindowCount() : 0;
}

bool isDVDLayoutPictureActive()
{
    // The && short-circuits, so an unset hook answers false without a call.
    return shellHooks().isDVDLayoutPictureActive && shellHooks().isDVDLayoutPictureActive();
}

bool layerClipboardEmpty()
{
    // The default is inverted here: an unset hook answers true, so the clipboard reads as empty.
    return !shellHooks().layerClipboardEmpty || shellHooks().layerClipboardEmpty();
}

uint8_t mainWindowState()
{
    // An unset hook gives state 0.
    return shellHooks().mainWindowState ? shellHooks().mainWindowState() : 0;
}

void setFullScreen(bool on, uint8_t restoreState)
{
    if (shellHooks().setFullScreen)
        shellHooks().setFullScreen(on, restoreState);
}

void showStatus(const GString& text)
{
    if (shellHooks().showStatus)
        shellHooks().showStatus(text);
}

void showBrush(PM::Brush* brush)
{
    if (shellHooks().showBrush)
        shellHooks().showBrush(brush);
}

void pictureFrameActivated(TPicFrame* frame)
{
    if (shellHooks().pictureFrameActivated)
        shellHooks().pictureFrameActivated(frame);
}

void pictureFrameDeactivated(TPicFrame* frame)
{
    if (shellHooks().pictureFrameDeactivated)
        shellHooks().pictureFrameDeactivated(frame);
}

bool queryClosePictureFrame(TPicFrame* frame)
{
    // The || works as in layerClipboardEmpty, so an unset hook never blocks the close.
    return !shellHooks().queryClosePictureFrame || shellHooks().queryClosePictureFrame(frame);
}

void dropOnPictureFrame(TPicFrame* frame, uint8_t format, const void* data, std::size_t size, GPoint picturePoint)
{
    if (shellHooks().dropOnPictureFrame)
        shellHooks().dropOnPictureFrame(frame, format, data, size, picturePoint);
}

void frameCommand(FrameCommand command)
{
    if (shellHooks().frameCommand)
        shellHooks().frameCommand(command);
}

bool adaptWindowSize()
{
    // When unset, the answer is false and zooming leaves the window size alone.
    return shellHooks().adaptWindowSize && shellHooks().adaptWindowSize();
}

void refreshObjectManager()
{
    if (shellHooks().refreshObjectManager)
        shellHooks().refreshObjectManager();
}

void countUsage(const GString& event)
{
    // There are two ways to have no log, an unset hook or one returning null, and both skip the
    // count.
    GUsageLog* log = shellHooks().usageLog ? shellHooks().usageLog() : nullptr;
    if (log)
        log->count(event);
}

void popToolMode()
{
    if (shellHooks().popToolMode)
        shellHooks().popToolMode();
}

bool pushToolMode(int toolModeId)
{
    // An unset hook reports the push as not done.
    return shellHooks().pushToolMode && shellHooks().pushToolMode(toolModeId);
}

void effectWhitePoint(PM::Effect* effect, const GColor* picked)
{
    if (shellHooks().effectWhitePoint)
        shellHooks().effectWhitePoint(effect, picked);
}

void setEffectPanelObject(PM::Layer* layer)
{
    if (shellHooks().setEffectPanelObject)
        shellHooks().setEffectPanelObject(layer);
}

void showToolOkCancel(const GString& okHint, const GString& cancelHint)
{
    if (shellHooks().showToolOkCancel)
        shellHooks().showToolOkCancel(okHint, cancelHint);
}

void hideToolOkCancel()
{
    if (shellHooks().hideToolOkCancel)
        shellHooks().hideToolOkCancel();
}

void paintColorChanged()
{
    if (shellHooks().paintColorChanged)
        shellHooks().paintColorChanged();
}

bool setToolMode(int toolModeId)
{
    // As with pushToolMode, an unset hook means the switch did not happen.
    return shellHooks().setToolMode && shellHooks().setToolMode(toolModeId);
}

bool startEffect(int toolModeId, int effectId, int preset)
{
    // When unset, no effect session starts and the answer is false.
    return shellHooks().startEffect && shellHooks().startEffect(toolModeId, effectId, preset);
}

void showTutorPage(uint8_t page)
{
    if (shellHooks().showTutorPage)
        shellHooks().showTutorPage(page);
}

void tutorPageEffect(PM::Effect* effect)
{
    if (shellHooks().tutorPageEffect)
        shellHooks().tutorPageEffect(effect);
}

void tutorPageSize(int width, int height)
{
    if (shellHooks().tutorPageSize)
        shellHooks().tutorPageSize(width, height);
}

bool tutorPageResult(int& width, int& height, int& placement)
{
    // When unset, the answer is false and width, height and placement keep the values the caller
    // gave them, so callers should read them only on true.
    return shellHooks().tutorPageResult && shellHooks().tutorPageResult(width, height, placement);
}

GString tutorPageCaption()
{
    // An unset hook gives an empty GString, the same answer as a page without a caption.
    return shellHooks().tutorPageCaption ? shellHooks().tutorPageCaption() : GString();
}

bool showTutorForm(uint8_t page)
{
    // When unset, the answer is false and the form is reported as not shown.
    return shellHooks().showTutorForm && shellHooks().showTutorForm(page);
}

void hideTutorForm(uint8_t page, bool apply)
{
    // When unset, there is nothing to take away.
    if (shellHooks().hideTutorForm)
        shellHooks().hideTutorForm(page, apply);
}

void maximizeActiveWindow()
{
    // When unset, nothing happens.
    if (shellHooks().maximizeActiveWindow)
        shellHooks().maximizeActiveWindow();
}

} // namespace Shell
