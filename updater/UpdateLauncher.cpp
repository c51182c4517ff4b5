// The update launcher's run.
#include "updater/UpdateLauncher.h"

#include "libs/GCL/GFileLocations.h"
#include "libs/GCL/GLibrary.h"
#include "libs/GCL/GModule.h"
#include "libs/GCL/GSmallFile.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GSysUtils.h"
#include "libs/GCL/StringIds.h"
#include "platform/win32/CopyData.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/QtApplication.h"
#include "updater/UpdateManifest.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kUpdateReady = 100;
constexpr std::uint32_t kUpdateNotDone = 101;

// A text of the table with its "%s" filled in order.
std::string formatText(int id, const std::string& first, const std::string& second = {})
{
    std::string text = LoadRStrG(id).c_str();
    for (const std::string* value : {&first, &second}) {
        const auto at = text.find("%s");
        if (at == std::string::npos)
            break;
        text.replace(at, 2, *value);
    }
    return text;
}

UpdaterHost* self(void* context)
{
    return static_cast<UpdaterHost*>(context);
}

// The whole of a small file of the download folder; "" when it is not a plain file within limit
// bytes (then it fails the signature check, as any damaged list does).
std::string readWholeFile(const GFileName& path, std::uint64_t limit)
{
    std::string bytes;
    if (readSmallFile(path.c_str(), limit, bytes) != GSmallFileRead::Read)
        bytes.clear();
    return bytes;
}

int pidfdOpen(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

bool pidfdAlive(int pidfd)
{
    return ::syscall(SYS_pidfd_send_signal, pidfd, 0, nullptr, 0) == 0;
}

// Waits without a time limit until the process of the descriptor has ended.
void waitForProcessEnd(int pidfd)
{
    pollfd p{pidfd, POLLIN, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

} // namespace

UpdaterHost::UpdaterHost(const AutoUpdateSharedData::Request& request, const GFileName& ownFolder)
    : url_(request.url.c_str()), programName_(request.programName.c_str()), title_(request.title.c_str()),
      folder_(ownFolder)
{
    programPath_ = GFileName(folder_ + kEditorProgram);
    const GFileName logFolder = fileFolderFor(GFileKind::Settings, folder_);
    crmIni_ = GFileName(logFolder + "crm.ini");
    crmDat_ = GFileName(logFolder + "crm.dat");
    installConfig_ = GFileName(folder_ + "Install.cfg");
    installationIni_ = GFileName(folder_ + "Installation.ini");

    table_.context = this;
    table_.destroy = [](void*) {};   // the launcher owns the host and frees it itself
    table_.reserved1 = [](void*) { return 0; };
    table_.getUpdateUrl = [](void* c) { return self(c)->url_.c_str(); };
    table_.getProgramInfo = [](void* c, const char** name, const char** path) {
        if (name)
            *name = self(c)->programName_.c_str();
        if (path)
            *path = self(c)->programPath_.c_str();
    };
    table_.getUsageLogFiles = [](void* c, const char** ini, const char** packed) {
        if (ini)
            *ini = self(c)->crmIni_.c_str();
        if (packed)
            *packed = self(c)->crmDat_.c_str();
    };
    table_.getInstallConfigPath = [](void* c) { return self(c)->installConfig_.c_str(); };
    table_.getInstallationIniPath = [](void* c) { return self(c)->installationIni_.c_str(); };
    table_.reserved7 = [](void*, std::int32_t, std::int32_t, std::int32_t) {};
    table_.reportMessage = [](void* c, const char* operation, const char* text, std::uint32_t code) {
        self(c)->reportMessage(operation ? operation : "", text ? text : "", code);
    };
    table_.queueRunAfterExit = [](void* c, const char* path) {
        if (path && *path)
            self(c)->queue_.push_back(GFileName(path));
    };
    table_.reserved10 = [](void*, std::int32_t) {};
    table_.reserved11 = [](void*, std::int32_t) {};
}

UpdaterHost::~UpdaterHost() = default;

void UpdaterHost::reportMessage(const char* operation, const char* text, std::uint32_t code) const
{
    (void)startQtApplication();
    pmwin32::MessageBoxRequest box;
    box.caption = title_;
    if (std::strstr(operation, "TvAutoUpdate")) {
        box.text = text;
        box.flags = pmwin32::MB_ICONINFORMATION | pmwin32::MB_TASKMODAL;
    } else {
        char codeText[16];
        std::snprintf(codeText, sizeof codeText, "%08x", code);
        std::string detail = formatText(StrId::kUpdateErrorDetail, text);
        if (const auto at = detail.find("%08x"); at != std::string::npos)
            detail.replace(at, 4, codeText);
        if (detail.empty() || detail[0] != ' ')
            detail.insert(0, " ");
        box.text = formatText(StrId::kUpdateErrorIntro, operation) + "\n" + detail;
        box.flags = pmwin32::MB_ICONERROR | pmwin32::MB_TASKMODAL;
    }
    (void)pmwin32::messageBox(box);
}

bool UpdaterHost::runAutoUpdate()
{
    // By its absolute path in our own folder: a library of that name on the search path is never
    // taken.
    GLibrary library(GFileName(folder_ + kAutoUpdateLibrary));
    if (!library.isLoaded()) {
        reportMessage(LoadRStrG(StrId::kLoadUpdateLibrary).c_str(), LoadRStrG(StrId::kUpdateLibraryMissing).c_str(),
                      std::uint32_t(ENOENT));
        return false;
    }
    auto run = reinterpret_cast<DoAutoUpdateFn>(library.symbol(kAutoUpdateExport));
    if (!run)
        return false;
    const bool ready = run(&table_) != 0;
    // The check took the usage counters along; they start again empty.
    (void)deleteFile(crmDat_);
    (void)deleteFile(crmIni_);
    return ready;
}

int openEditorProcess(std::int32_t pid, const GFileName& ownFolder)
{
    if (pid <= 0)
        return -1;
    const int pidfd = pidfdOpen(pid_t(pid));
    if (pidfd < 0)
        return -1;
    const std::string proc = "/proc/" + std::to_string(pid);
    struct stat st;
    char exe[PATH_MAX + 1];
    const ssize_t n = ::readlink((proc + "/exe").c_str(), exe, PATH_MAX);
    const std::string editor = std::string(ownFolder.c_str()) + kEditorProgram;
    // The checks read the process by its id; the descriptor still naming a live process afterwards
    // shows that the id was not handed to another one meanwhile.
    const bool ours = ::stat(proc.c_str(), &st) == 0 && st.st_uid == ::getuid() && n > 0 &&
                      std::string(exe, std::size_t(n)) == editor && pidfdAlive(pidfd);
    if (!ours) {
        ::close(pidfd);
        return -1;
    }
    return pidfd;
}

bool runQueuedInstaller(const GFileName& path, const GFileName& downloadFolder, const std::string& keyHex,
                        std::string& why)
{
    const std::string folder = downloadFolder.c_str();
    const std::string file = path.c_str();
    const std::string name = file.size() > folder.size() ? file.substr(folder.size()) : std::string();
    if (folder.empty() || file.compare(0, folder.size(), folder) != 0 || name.empty() ||
        name.find('/') != std::string::npos || name == "." || name == "..") {
        why = formatText(StrId::kInstallerNotInDownloads, file);
        return false;
    }
    const std::string manifestText = readWholeFile(GFileName(downloadFolder + update::kManifestFile), smallfile::kManifestCap);
    const std::string signature = readWholeFile(GFileName(downloadFolder + update::kSignatureFile), 1024);
    update::Manifest manifest;
    if (!update::verifySignature(manifestText, signature, keyHex) || !update::parseManifest(manifestText, manifest)) {
        why = formatText(StrId::kUpdateListUnverified, file);
        return false;
    }
    // Opened once: the bytes that are checked are the bytes that start. The open never waits on
    // a pipe or device put there; only a plain file goes on (read blocking from then on).
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        if (fd >= 0)
            ::close(fd);
        why = formatText(StrId::kInstallerNotAFile, file);
        return false;
    }
    update::Sha256 hash{};
    std::uint64_t size = 0;
    bool listed = false;
    // Only a file of a size the list names is worth hashing: anything else is not listed, and a
    // huge one would keep the launcher reading.
    bool sizeListed = false;
    for (const update::Installer& item : manifest.installers)
        sizeListed = sizeListed || item.size == std::uint64_t(st.st_size);
    if (sizeListed && update::sha256OfDescriptor(fd, hash, size)) {
        for (const update::Installer& item : manifest.installers)
            listed = listed || (item.hash == hash && item.size == size);
    }
    if (!listed) {
        ::close(fd);
        why = formatText(StrId::kInstallerNotListed, file);
        return false;
    }
    int error = 0;
    const pid_t pid = spawn({file}, false, &error, {fd}, "/proc/self/fd/3");
    ::close(fd);
    if (pid < 0) {
        why = formatText(StrId::kInstallerNotStarted, file, std::strerror(error));
        return false;
    }
    (void)waitForExit(pid);
    return true;
}

int updaterMain()
{
    std::unique_ptr<AutoUpdateSharedData> block;
    try {
        block = std::make_unique<AutoUpdateSharedData>();
    } catch (const GExSharedMemory&) {
        return 0;
    }
    if (block->wasCreated())
        return 0;
    AutoUpdateSharedData::Request request;
    if (!block->read(request) || request.window == 0)
        return 0;
    (void)block->clear();
    // Read once: the block is let go at once, so that it goes when the editor lets go of it.
    block.reset();

    const GFileName folder = moduleFolder();
    // The block is outside input: only the editor of this installation, run by this user, is
    // answered and waited for.
    const int editor = openEditorProcess(request.processId, folder);
    if (editor < 0)
        return 0;

    UpdaterHost host(request, folder);
    if (!host.runAutoUpdate()) {
        ::close(editor);
        (void)pmwin32::sendCopyData(request.window, kUpdateNotDone, nullptr, 0);
        return 0;
    }
    (void)pmwin32::sendCopyData(request.window, kUpdateReady, nullptr, 0);
    waitForProcessEnd(editor);
    ::close(editor);

    const GFileName downloads = update::downloadFolder();
    const std::string key = update::installationKey(host.installConfigPath());
    for (const GFileName& path : host.queue()) {
        std::string why;
        if (runQueuedInstaller(path, downloads, key, why)) {
            (void)deleteFile(path);
        } else {
            // Kept where it is, so that it can be looked at or run by hand.
            host.reportMessage(LoadRStrG(StrId::kStartingInstaller).c_str(), why.c_str(), 0);
        }
    }
    int error = 0;
    (void)spawn({host.programPath().c_str()}, false, &error);
    return 0;
}
