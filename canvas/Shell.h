// The calls the picture window subsystem makes up to the application shell.
#pragma once
#include "libs/GCL/GPoint.h"
#include "libs/GCL/GString.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class GColor;
class GUsageLog;
class PictureWindow;
class TPicFrame;

namespace PM {
class Brush;
class Effect;
class Layer;
}

// The main window's commands that a picture window's pop-up menus run.
enum class FrameCommand : uint8_t {
    SelectMoverTool,
    Cut,
    Copy,
    PasteAsObject,
    PasteInNewImage,
    PasteAsObjectInNewPicture,
    DeleteObject,
    MergeObject,
    MergeAllObjects,
    ViewAll,
    ActualPixels,
    ZoomIn,
    ZoomOut,
};

// One set of functors that the main window and start-up fill in. An unset functor does nothing
// and its question gets the answer that holds while no main window exists.
struct ShellHooks {
    // TMainForm::UpdateControlStates with the active picture window.
    std::function<void()> refreshControls;
    // The main window's active picture window, or null.
    std::function<PictureWindow*()> activeWindow;
    // How many picture windows are open.
    std::function<int()> pictureWindowCount;
    // The active picture is a disc-layout alpha or background picture.
    std::function<bool()> isDVDLayoutPictureActive;
    // The layer clipboard holds no layer.
    std::function<bool()> layerClipboardEmpty;
    // The main window's window state, and switching its full-screen display.
    std::function<uint8_t()> mainWindowState;
    std::function<void(bool on, uint8_t restoreState)> setFullScreen;
    // Text into the main window's status bar.
    std::function<void(const GString&)> showStatus;
    // Shows a tool's new brush in the brush dialog.
    std::function<void(PM::Brush*)> showBrush;

    // A picture window became the active form (the main window makes it the frame panel's
    // active window) or stopped being it (the main window ends its picture's tool sessions).
    std::function<void(TPicFrame*)> pictureFrameActivated;
    std::function<void(TPicFrame*)> pictureFrameDeactivated;
    // Whether the picture window may close (asks to save a changed picture); unset: it may.
    std::function<bool(TPicFrame*)> queryClosePictureFrame;
    // Data dropped on a picture window: format 1 the layer format, 253 a device-independent
    // bitmap; size is how many bytes data really holds; the point is in picture coordinates.
    std::function<void(TPicFrame*, uint8_t format, const void* data, std::size_t size, GPoint picturePoint)>
        dropOnPictureFrame;
    // One of the main window's commands, chosen in a picture window's pop-up menu.
    std::function<void(FrameCommand)> frameCommand;
    // Whether zooming fits the window to the zoomed picture (the user's setting).
    std::function<bool()> adaptWindowSize;
    // The object manager shows the current picture's layers again.
    std::function<void()> refreshObjectManager;
    // The program's usage log, or null.
    std::function<GUsageLog*()> usageLog;
    // Core::popToolMode: back to the tool mode remembered before an effect session.
    std::function<void()> popToolMode;
    // Core::pushToolMode: remembers the present tool mode and switches to the one of the id.
    std::function<bool(int toolModeId)> pushToolMode;
    // The white-point pick of an effect (the effect service fills it, as canvas never reaches
    // effects): with a colour, the effect takes it as its white point; without one, the white
    // point tool was left and the effect's panel releases its pick button. Effects without a
    // white point are left alone.
    std::function<void(PM::Effect* effect, const GColor* picked)> effectWhitePoint;
    // The effect parameter panel shows the effect of the layer (null: none).
    std::function<void(PM::Layer*)> setEffectPanelObject;
    // The tool option bar's Ok and Cancel for a modal session (text editing, cropping), with
    // their hints; hidden again when the session ends.
    std::function<void(const GString& okHint, const GString& cancelHint)> showToolOkCancel;
    std::function<void()> hideToolOkCancel;
    // The drawing colour changed (the pipette picked one): the main window shows it on its colour
    // button.
    std::function<void()> paintColorChanged;

    // The task assistant's page session. Core::setToolMode (not forced) and Core::startEffect.
    std::function<bool(int toolModeId)> setToolMode;
    std::function<bool(int toolModeId, int effectId, int preset)> startEffect;
    // The assistant's panel shows page 0 (its menu) to 19.
    std::function<void(uint8_t page)> showTutorPage;
    // The page shown gets the page session's effect (the painting page) or the picture's size
    // (the scale and page-size pages).
    std::function<void(PM::Effect* effect)> tutorPageEffect;
    std::function<void(int width, int height)> tutorPageSize;
    // The size and placement the scale or page-size page shows; false for any other page.
    std::function<bool(int& width, int& height, int& placement)> tutorPageResult;
    // The caption of the page shown (empty without one).
    std::function<GString()> tutorPageCaption;
    // Pages 5 and 11 show the panorama dialog or the warp form in place of the picture windows;
    // false when it cannot be shown. Ending takes it away again, confirming it when applied.
    std::function<bool(uint8_t page)> showTutorForm;
    std::function<void(uint8_t page, bool apply)> hideTutorForm;
    // Maximises the active picture window.
    std::function<void()> maximizeActiveWindow;
};

// The program's one set; tests fill it with recorders and clear it again.
ShellHooks& shellHooks();

// The hooks called with their defaults.
namespace Shell {
void refreshControls();
PictureWindow* activeWindow();
int pictureWindowCount();
bool isDVDLayoutPictureActive();
bool layerClipboardEmpty();
uint8_t mainWindowState();
void setFullScreen(bool on, uint8_t restoreState);
void showStatus(const GString& text);
void showBrush(PM::Brush* brush);
void pictureFrameActivated(TPicFrame* frame);
void pictureFrameDeactivated(TPicFrame* frame);
bool queryClosePictureFrame(TPicFrame* frame);
void dropOnPictureFrame(TPicFrame* frame, uint8_t format, const void* data, std::size_t size, GPoint picturePoint);
void frameCommand(FrameCommand command);
bool adaptWindowSize();
void refreshObjectManager();
// Counts the usage event when there is a usage log.
void countUsage(const GString& event);
void popToolMode();
bool pushToolMode(int toolModeId);
void effectWhitePoint(PM::Effect* effect, const GColor* picked);
void setEffectPanelObject(PM::Layer* layer);
void showToolOkCancel(const GString& okHint, const GString& cancelHint);
void hideToolOkCancel();
void paintColorChanged();
bool setToolMode(int toolModeId);
bool startEffect(int toolModeId, int effectId, int preset);
void showTutorPage(uint8_t page);
void tutorPageEffect(PM::Effect* effect);
void tutorPageSize(int width, int height);
bool tutorPageResult(int& width, int& height, int& placement);
GString tutorPageCaption();
bool showTutorForm(uint8_t page);
void hideTutorForm(uint8_t page, bool apply);
void maximizeActiveWindow();
} // namespace Shell
