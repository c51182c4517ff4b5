// Core: the one application object. It is the program folder, owns every service of the editor and
// makes and ends them in a fixed order, keeps the main window's tool windows, and offers the few
// operations that menus, dialogs and tools share: tool modes, effect sessions, the product title.
#pragma once
#include "canvas/tools/ToolMode.h"
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GObsBool.h"

#include <cstdint>
#include <functional>

class AutoUpdateSharedData;
class Bridge;
class BrushSrv;
class EffectSrv;
class FXBrowser;
class GIniFile;
class LoaderSrv;
class MemSrv;
class PicBrowser;
class PresetSrv;
class SkinSrv;
class TBrushDialog;
class TCustomPanel;
class TNervDialog;
class TObjectManager;
class ToolModeSrv;
class UserLogSrv;

namespace PM {
class Brush;
class Layer;
class SessionSrv;
} // namespace PM

class Core : public GFileName {
public:
    // What Core asks of the main window when the tool mode changes; the main window fills these
    // when it is built. Unset, nothing is asked.
    struct WindowHooks {
        // Presses the mode's tool-bar button.
        std::function<void(ToolModeID)> pressToolButton;
        // Hosts the mode's option panel in the tool option bar.
        std::function<void(ToolModeID)> showToolOptions;
    };

    // Makes this the one core (theCore). No service exists before init.
    Core();
    // Shuts the services down; theCore is cleared when it points here.
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // Sets up the program folder and makes the services in their order: memory, session stack,
    // usage log, brushes (their file must load), effects, presets, loaders, skins, tool modes,
    // the outside bridge. A failed step destroys what this call made, in reverse order, and
    // answers false; only the brush file's failure shows a message. On success the start count
    // goes up by one. A second call on a core that is up answers true and makes nothing.
    bool init();
    // Deletes the services present, in reverse order of their making (the bridge after the
    // session stack, before the memory service), and last the splash's hidden panel.
    void shutdown();

    GFileName programFolder() const { return GFileName(*this); }

    // Settings files (the caller deletes the answer). "Install.cfg" is read from the program
    // folder; the user's "PictoMender.ini" lives in the settings folder.
    GIniFile* openInstallConfig() const;
    GIniFile* openUserIni() const;
    // [Web] ProgName of "Install.cfg"; "" when missing.
    GString progName() const;
    // [Statistics] StartCount of the user's settings; 0 when missing.
    int startCount() const;
    void incrementStartCount();

    // "<maker> " when asked, the product's display name, and " <version>" when asked ("6" for
    // version 6.0, "6.1" for 6.1).
    GString productTitle(bool withMaker, bool withVersion) const;
    // Message text textId with the product title as its one "%s"; "" when either is empty.
    GString formatWithProductTitle(int textId, bool withMaker, bool withVersion) const;
    // The name of the single-instance block: the maker's name, a blank, the major version.
    static GString singleInstanceName();

    // The splash form; its hidden panel becomes the parking window of unplaced controls and is
    // deleted last by shutdown. closeSplash hides the form (the entry point deletes it).
    void setSplash(TNervDialog* splash);
    void closeSplash();

    // Switches the tool mode. Without force nothing happens when the mode is current already.
    bool setToolMode(ToolModeID id, bool force);
    // Remembers the current mode and switches; popToolMode switches back once.
    bool pushToolMode(ToolModeID id);
    void popToolMode();
    // Hands a brush to the current mode; syncBrushDialog shows the mode's brush in the brush
    // dialog and repaints the active picture window so its outline follows.
    void setToolBrush(PM::Brush* brush);
    void syncBrushDialog();

    // Effect sessions on the active picture. effectId is an effect service id; preset -1 keeps
    // the effect's parameters. endEffectSession: mode 0 apply, 1 discard, 2 ask.
    bool startEffect(ToolModeID mode, int effectId, int preset);
    bool hasEffectSession() const;
    bool beginEffectSession(PM::Layer* layer, bool paintMode, int effectId, int preset);
    bool endEffectSession(int mode, bool switching);

    TCustomPanel* splashPanel = nullptr;
    UserLogSrv* userLogSrv = nullptr;
    ToolModeSrv* toolModeSrv = nullptr;
    SkinSrv* skinSrv = nullptr;
    LoaderSrv* loaderSrv = nullptr;
    MemSrv* memSrv = nullptr;
    PM::SessionSrv* sessionSrv = nullptr;
    Bridge* bridge = nullptr;
    BrushSrv* brushSrv = nullptr;
    EffectSrv* effectSrv = nullptr;
    PresetSrv* presetSrv = nullptr;
    // Tool windows, set by the main window's construction and cleared when it goes; not owned.
    TObjectManager* objectManager = nullptr;
    TBrushDialog* brushDialog = nullptr;
    FXBrowser* effectBrowser = nullptr;
    PicBrowser* pictureBrowser = nullptr;
    // Whether zoom commands resize the picture window to the picture.
    GObsBool adaptWindowSize;
    // The update block while an update hand-over runs; not owned.
    AutoUpdateSharedData* autoUpdateData = nullptr;
    TNervDialog* splash = nullptr;
    // Set: closing a changed picture skips the save question.
    uint8_t noSavePrompt = 0;
    // The effect of the last effect session that started.
    uint8_t lastEffectId = 100;
    // The mode remembered by pushToolMode; 0 none.
    uint8_t savedToolMode = 0;

    WindowHooks windowHooks;

private:
    // Unhooks the services from the program-wide places that reach them.
    void unregisterServices();
    // Takes the session stack off the model's pointer, then deletes it.
    void disposeSessionSrv();
};

// The one core; null before it is made and after it is gone.
extern Core* theCore;
