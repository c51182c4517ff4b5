// The hand-overs to the two companion programs beside the editor: the upgrade offer to
// "UpNotice" and the update to "Updater", each through its shared block.
#pragma once
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <sys/types.h>

class AutoUpdateSharedData;
class GIniFile;

// ---- Upgrade offer -------------------------------------------------------------------------------

// How long the block is held for an upgrade-offer program that does not say it has read it.
inline constexpr unsigned kUpNoticeWaitMs = 5000;

// Writes the upgrade block (the program path, the window, the mode) and starts folder +
// "UpNotice" with the write end of a pipe. The block stays held until the program closes the
// pipe (an event of the main loop) or kUpNoticeWaitMs pass on a timer; the call does not wait.
// False when an offer still holds the block (one at a time), the path does not fit its field, the
// block cannot be had or the program cannot be started; nothing more is held then.
bool launchUpNotice(const GFileName& folder, const GFileName& programPath, std::uint32_t window, std::int32_t mode);
// Whether the start rule of "Install.cfg" [UpdateCheck] calls for the offer in mode 1 (start) or
// 2 (exit) at this start count; false without an installation file.
bool upNoticeDue(GIniFile* install, int startCount, std::int32_t mode);

// The offers whose block is still held, and the program started last (for tests).
int pendingUpNoticeCount();
pid_t lastUpNoticeProcess();

// ---- Update --------------------------------------------------------------------------------------

// A running update hand-over: the update block while the launcher runs, and the launcher, whose
// answers alone are taken. When the launcher ends without having answered, onLauncherGone runs
// (on the main loop), so the editor does not stay disabled for good.
class UpdateHandOver {
public:
    UpdateHandOver(std::unique_ptr<AutoUpdateSharedData> block, pid_t launcher, std::function<void()> onLauncherGone);
    ~UpdateHandOver();
    UpdateHandOver(const UpdateHandOver&) = delete;
    UpdateHandOver& operator=(const UpdateHandOver&) = delete;

    pid_t launcher() const { return launcher_; }
    // Whether a message of this sender is the launcher's answer.
    bool isFromLauncher(int senderPid) const { return launcher_ > 0 && senderPid == launcher_; }

    struct Watch;

private:
    std::unique_ptr<AutoUpdateSharedData> block_;
    pid_t launcher_;
    std::unique_ptr<Watch> watch_;
};

// The update-check address (the object is its text): "Install.cfg" [Web] UpdateUrl when set,
// else the built-in address, which has a host only when the build names one.
class AutoUpdate : public GString {
public:
    static constexpr const char* kCheckPath = "/ap/misc_scripts/crm/vcheck.php";

    explicit AutoUpdate(GIniFile* install);

    // What the hand-over tells the launcher and does in the editor.
    struct Editor {
        GFileName programFolder;   // where "Updater" is, ending with "/"
        GFileName programPath;     // the running editor
        GFileName logFolder;       // where "crm.ini" is and "crm.dat" goes, ending with "/"
        GString programName;       // [Web] ProgName
        GString title;
        std::uint32_t window = 0;  // the published main window
        std::function<void()> endUsageLog;
        std::function<void()> onLauncherGone;
    };

    // Ends the usage log, packs "crm.ini" into "crm.dat", writes the update block and starts the
    // launcher. The running hand-over, or null when the block cannot be had, a text does not fit
    // its field, or the launcher cannot be started (then nothing stays held).
    std::unique_ptr<UpdateHandOver> run(const Editor& editor) const;
};
