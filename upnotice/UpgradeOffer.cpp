// The upgrade-offer program's run.
#include "upnotice/UpgradeOffer.h"

#include "libs/GCL/GLibrary.h"
#include "libs/GCL/GModule.h"
#include "platform/win32/QtApplication.h"
#include "upnotice/UpNoticeSharedData.h"
#include "upnotice/UpgradeDlgInterface.h"

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tells the editor that the request is handled: closes the pipe it handed over. Started by hand
// the descriptor is no pipe, and nothing is closed.
void signalRequestRead()
{
    struct stat st;
    if (::fstat(kReadyDescriptor, &st) == 0 && S_ISFIFO(st.st_mode))
        ::close(kReadyDescriptor);
}

} // namespace

const char* upgradeModeText(std::int32_t mode)
{
    switch (mode) {
    case 0:
        return "GraphicUpdate";
    case 1:
        return "GraphicUpdateStart";
    case 2:
        return "GraphicUpdateExit";
    default:
        return nullptr;
    }
}

bool showUpgradeOffer(const GFileName& folder, int& result, std::int32_t mode, std::uint32_t window)
{
    // By its absolute path in our own folder: a library of that name elsewhere on the search
    // path is never taken.
    GFileName libraryPath(folder);
    libraryPath.append(kUpgradeDlgLibrary);
    GLibrary library(libraryPath);
    if (!library.isLoaded())
        return false;
    GFileName iniPath(folder);
    iniPath.append("tavix.ini");
    auto show = reinterpret_cast<DoModalTavixUpgradeDlg2Fn>(library.symbol(kUpgradeDlgExport));
    const char* modeText = upgradeModeText(mode);
    if (!show || !modeText)
        return false;
    result = show(iniPath.c_str(), modeText, folder.c_str(), "", window);
    return true;
}

int runUpgradeOffer()
{
    std::unique_ptr<UpNoticeSharedData> block;
    try {
        block = std::make_unique<UpNoticeSharedData>();
    } catch (const GExSharedMemory&) {
        signalRequestRead();
        return 0;
    }
    if (block->wasCreated()) {
        signalRequestRead();
        return 0;
    }
    GString programPath;
    std::uint32_t window = 0;
    std::int32_t mode = 0;
    if (!block->read(programPath, window, mode) || window == 0) {
        signalRequestRead();
        return 0;
    }
    (void)block->clear();
    // Handled once: the block is let go before the offer shows, so that the editor's release
    // frees it.
    block.reset();
    signalRequestRead();
    // The offer's files are the ones installed beside this program, whatever path the request
    // names: the block is outside input.
    // The offer's box needs the application object (made only now, so that the editor is not
    // kept waiting); without a display the box answers on its own.
    (void)startQtApplication();
    int result = 0;
    (void)showUpgradeOffer(moduleFolder(), result, mode, window);
    return 0;
}
