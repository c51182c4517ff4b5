// The hand-overs to the companion programs.
#include "app/mainform/Companions.h"

#include "app/mainform/StartRules.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GSysUtils.h"
#include "libs/GCL/GTimer.h"
#include "libs/GCL/GZip.h"
#include "platform/win32/DescriptorWatch.h"
#include "updater/AutoUpdateSharedData.h"
#include "upnotice/UpNoticeSharedData.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef PM_UPDATE_HOST
#define PM_UPDATE_HOST ""
#endif

namespace {

// An offer whose program has not yet said that it read the block.
struct PendingOffer {
    std::unique_ptr<UpNoticeSharedData> block;
    int readFd = -1;
    pid_t child = -1;
    std::unique_ptr<pmwin32::DescriptorWatch> watch;
    std::unique_ptr<GTimer> timer;

    ~PendingOffer()
    {
        if (readFd >= 0)
            ::close(readFd);
        if (child > 0)
            reapLater(child);
    }
    void onTimer(GTimer*);
};

std::vector<std::unique_ptr<PendingOffer>>& pendingOffers()
{
    static auto* offers = new std::vector<std::unique_ptr<PendingOffer>>;
    return *offers;
}

pid_t lastOffer = -1;

// The offer is over: the block, the pipe and the timer go.
void finishOffer(PendingOffer* offer)
{
    auto& offers = pendingOffers();
    auto found = std::find_if(offers.begin(), offers.end(), [offer](const auto& p) { return p.get() == offer; });
    if (found == offers.end())
        return;
    std::unique_ptr<PendingOffer> done = std::move(*found);
    offers.erase(found);
}

void PendingOffer::onTimer(GTimer*)
{
    finishOffer(this);
}

int pidfdOpen(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

} // namespace

bool launchUpNotice(const GFileName& folder, const GFileName& programPath, std::uint32_t window, std::int32_t mode)
{
    // One block: a second request before the first was read would overwrite it.
    if (!pendingOffers().empty())
        return false;
    auto offer = std::make_unique<PendingOffer>();
    try {
        offer->block = std::make_unique<UpNoticeSharedData>();
    } catch (const GExSharedMemory&) {
        return false;
    }
    if (!offer->block->write(programPath, window, mode))
        return false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    offer->readFd = fds[0];
    int error = 0;
    offer->child = spawn({std::string(folder.c_str()) + "UpNotice"}, false, &error, {fds[1]});
    ::close(fds[1]);
    if (offer->child < 0)
        return false;
    lastOffer = offer->child;
    PendingOffer* p = offer.get();
    // The pipe's end (the program closed it, or ended) frees the block at once.
    p->watch = std::make_unique<pmwin32::DescriptorWatch>(p->readFd, [p] { finishOffer(p); });
    p->timer = std::make_unique<GTimer>(new GFunctor1_void<PendingOffer, GTimer*>(p, &PendingOffer::onTimer),
                                        kUpNoticeWaitMs);
    (void)p->timer->start();
    pendingOffers().push_back(std::move(offer));
    return true;
}

bool upNoticeDue(GIniFile* install, int startCount, std::int32_t mode)
{
    if (!install || (mode != 1 && mode != 2))
        return false;
    const int delay = install->readInt("UpdateCheck", "UpgradeDelay", 0);
    const int frequency = install->readInt("UpdateCheck", mode == 1 ? "StartFrequency" : "EndFrequency", 0);
    return startrules::upgradeOfferDue(startCount, delay, frequency);
}

int pendingUpNoticeCount()
{
    return int(pendingOffers().size());
}

pid_t lastUpNoticeProcess()
{
    return lastOffer;
}

struct UpdateHandOver::Watch {
    int pidfd = -1;
    std::unique_ptr<pmwin32::DescriptorWatch> watch;
    ~Watch()
    {
        watch.reset();
        if (pidfd >= 0)
            ::close(pidfd);
    }
};

UpdateHandOver::UpdateHandOver(std::unique_ptr<AutoUpdateSharedData> block, pid_t launcher,
                               std::function<void()> onLauncherGone)
    : block_(std::move(block)), launcher_(launcher), watch_(std::make_unique<Watch>())
{
    watch_->pidfd = pidfdOpen(launcher);
    if (watch_->pidfd >= 0 && onLauncherGone) {
        watch_->watch = std::make_unique<pmwin32::DescriptorWatch>(watch_->pidfd, [this, onLauncherGone] {
            // Reaped here; the answer (if any) came before the end, as it is sent and waited for.
            int status = 0;
            (void)::waitpid(launcher_, &status, WNOHANG);
            watch_->watch.reset();
            onLauncherGone();
        });
    }
}

UpdateHandOver::~UpdateHandOver()
{
    // A launcher that still runs (it installs after the editor closed) is left to itself.
    if (watch_->watch)
        reapLater(launcher_);
}

AutoUpdate::AutoUpdate(GIniFile* install)
{
    const GString configured = install ? install->readString("Web", "UpdateUrl", "") : GString();
    if (!configured.isEmpty()) {
        assign(configured);
    } else {
        // The built-in address: our own service when a build names its host, else the path alone,
        // which no library connects to.
        const GString host(PM_UPDATE_HOST);
        assign(host.isEmpty() ? GString(kCheckPath) : GString("https://") + host + kCheckPath);
    }
}

std::unique_ptr<UpdateHandOver> AutoUpdate::run(const Editor& editor) const
{
    std::unique_ptr<AutoUpdateSharedData> block;
    try {
        block = std::make_unique<AutoUpdateSharedData>();
    } catch (const GExSharedMemory&) {
        return nullptr;
    }
    if (editor.endUsageLog)
        editor.endUsageLog();
    // The launcher hands the counters on packed; a failure leaves it an older pack or none.
    {
        GZip zip;
        if (zip.setCompressionLevel(9) &&
            zip.open(GString(editor.logFolder + "crm.dat").c_str(), editor.logFolder.c_str())) {
            (void)zip.addFile("crm.ini");
            (void)zip.close();
        }
    }
    AutoUpdateSharedData::Request request;
    request.url = *this;
    request.programName = editor.programName;
    request.title = editor.title;
    request.programPath = editor.programPath;
    request.programFolder = editor.programFolder;
    request.window = editor.window;
    request.processId = std::int32_t(::getpid());
    if (!block->write(request))
        return nullptr;
    int error = 0;
    const pid_t launcher = spawn({std::string(editor.programFolder.c_str()) + "Updater"}, false, &error);
    if (launcher < 0)
        return nullptr;
    return std::make_unique<UpdateHandOver>(std::move(block), launcher, editor.onLauncherGone);
}
