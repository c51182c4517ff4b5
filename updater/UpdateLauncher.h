// The update launcher: reads the editor's request from the update block, lets the update library
// prepare an update, answers the editor, and after the editor ended runs the verified installers
// and starts the editor again.
#pragma once
#include "libs/GCL/GFileName.h"
#include "updater/AutoUpdateInterface.h"
#include "updater/AutoUpdateSharedData.h"

#include <cstdint>
#include <string>
#include <vector>

// The name of the editor's program file beside the launcher.
inline constexpr const char* kEditorProgram = "PictoMender";

// The callbacks handed to the update library. The request gives only texts to show; every path
// (usage log, installation files, the program) is this installation's own.
class UpdaterHost {
public:
    UpdaterHost(const AutoUpdateSharedData::Request& request, const GFileName& ownFolder);
    ~UpdaterHost();
    UpdaterHost(const UpdaterHost&) = delete;
    UpdaterHost& operator=(const UpdaterHost&) = delete;

    // Loads the library from the own folder and runs DoAutoUpdate; true when it prepared an update.
    // "crm.dat" and "crm.ini" are deleted once DoAutoUpdate ran (the counters went with the
    // check); a library that cannot be loaded is reported and leaves them.
    bool runAutoUpdate();

    // The message box of the library's reports: an operation naming the library shows the text
    // alone as information, anything else as an error with the operation and the code.
    void reportMessage(const char* operation, const char* text, std::uint32_t code) const;

    AutoUpdateHost* table() { return &table_; }
    const std::vector<GFileName>& queue() const { return queue_; }
    const GFileName& programPath() const { return programPath_; }
    const GFileName& installConfigPath() const { return installConfig_; }

private:
    std::string url_, programName_, title_;
    GFileName folder_, programPath_, crmIni_, crmDat_, installConfig_, installationIni_;
    std::vector<GFileName> queue_;
    AutoUpdateHost table_{};
};

// Whether pid is a live process of this user whose program is the editor beside the launcher
// (ownFolder + "PictoMender"). Answers a descriptor of the process to wait on (the caller closes
// it), -1 when it is not.
int openEditorProcess(std::int32_t pid, const GFileName& ownFolder);

// Runs one queued installer: only a file directly in downloadFolder whose size and SHA-256, taken
// from the opened file right before its start, match an installer of the verified manifest; it
// gets no argument but its path. Waits for its end. False, with why filled, when it was not run.
bool runQueuedInstaller(const GFileName& path, const GFileName& downloadFolder, const std::string& keyHex,
                        std::string& why);

// The launcher's whole run; answers its exit code, 0.
int updaterMain();
