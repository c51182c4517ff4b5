// What the main window takes from the program's services: start-up hands it the ones the core
// owns, tests hand it their own.
#pragma once
#include "canvas/tools/ToolMode.h"
#include "libs/GCL/GFileName.h"

#include <functional>

class EffectSrv;
class GIniFile;
class GObsBool;
class GUsageLog;
class LoaderSrv;
class TBrushDialog;
class TObjectManager;
class ToolModeSrv;

namespace PM {
class SessionSrv;
}

struct MainServices {
    PM::SessionSrv* sessions = nullptr;
    ToolModeSrv* toolModes = nullptr;
    LoaderSrv* loader = nullptr;
    // Counts the usage events of the commands; null counts nothing.
    GUsageLog* usage = nullptr;
    // "Install.cfg" and the per-user settings file, each a new object the caller deletes; null
    // (or an empty functor) when there is none.
    std::function<GIniFile*()> openInstallConfig;
    std::function<GIniFile*()> openUserIni;
    // How many times the program has started, this start included.
    std::function<int()> startCount;
    // Switches the tool mode (the core's switch also sets up the tool's brush and option panel);
    // empty: the tool-mode service alone switches.
    std::function<bool(ToolModeID id, bool force)> setToolMode;
    // Ends the active picture's effect session (mode 0 apply, 1 discard, 2 ask); empty: none ends.
    std::function<bool(int mode, bool switching)> endEffectSession;
    // Back to the tool mode remembered before an effect session; empty: nothing.
    std::function<void()> popToolMode;
    // Remembers the present tool mode and switches to the one of the id; empty: nothing.
    std::function<bool(ToolModeID id)> pushToolMode;
    // Sets a usage counter to a value; empty: nothing.
    std::function<void(const char* name, int value)> setUsageCounter;
    // The usage log's session, started by the main window's construction and ended at its close.
    std::function<void()> startUsageSession;
    std::function<void()> endUsageSession;
    // The offered effects, by which the Effects menu is built; null: the menu holds none.
    EffectSrv* effects = nullptr;
    // Starts an effect session on the active picture in the tool mode (preset -1 keeps the
    // effect's parameters); empty: none starts.
    std::function<bool(ToolModeID mode, int effectId, int preset)> startEffect;
    // The effect of the last effect session that started; 100 none yet.
    std::function<int()> lastEffectId;
    // Whether zooming resizes the picture window to the picture; null: the main window keeps its
    // own flag.
    GObsBool* adaptWindowSize = nullptr;
    // The tool windows made for the main window (null: none yet); the main window docks those
    // made before its default session at its start, those made after it when they are made
    // (DockMadeToolWindows), and gives them back when it goes (they stay their maker's).
    std::function<TObjectManager*()> objectManager;
    std::function<TBrushDialog*()> brushDialog;
    // Makes (and has this window dock) the tool windows made after the first show, when they are
    // not made yet: a request that opens a picture before then finds them. Empty: nothing to make.
    std::function<void()> makeToolWindows;
    // Shows the outside service bridge's overview of its services; empty: no bridge.
    std::function<void()> showServicesOverview;
    // The folder of the companion programs and of the usage log's files, ending with "/"; empty:
    // the running program's folder.
    GFileName programFolder;
};
