// A stand-in of the editor for the update launcher's tests, run as "PictoMender" in a test program
// folder. Without arguments it records "editor-start" (the launcher's restart) and ends. With
// "--handover <address>" it does what the editor's hand-over does: it listens under a published
// handle, writes the update block, starts "Updater" beside it and records what comes back:
// "answer <code> <sender is launcher: 1/0>", "launcher-exit <code>", "editor-end" when it ends
// for request 100. "--pid <n>" writes another process id into the block.
#include "libs/GCL/GSysUtils.h"
#include "platform/win32/CopyData.h"
#include "platform/win32/DescriptorWatch.h"
#include "platform/win32/QtApplication.h"
#include "tests/companions/CompanionRecord.h"
#include "updater/AutoUpdateSharedData.h"

#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    const std::string folder = companiontest::programFolder();
    if (argc < 3 || std::string(argv[1]) != "--handover") {
        companiontest::record(folder, "editor-start");
        return 0;
    }
    startQtApplication();
    const pid_t self = ::getpid();
    std::int32_t blockPid = std::int32_t(self);
    if (argc >= 5 && std::string(argv[3]) == "--pid")
        blockPid = std::atoi(argv[4]);
    const std::uint32_t window = 0x80000000u | ((std::uint32_t(self) & 0x3FFFFFu) << 9) | 1u;

    QEventLoop loop;
    pid_t launcher = -1;
    bool closing = false;
    pmwin32::CopyDataReceiver receiver(window, [&](const pmwin32::CopyDataMessage& m) -> std::uint32_t {
        companiontest::record(folder, "answer " + std::to_string(m.code) + " " + (m.senderPid == launcher ? "1" : "0"));
        if (m.code == 100) {
            closing = true;
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        }
        return 1;
    });
    AutoUpdateSharedData block;
    AutoUpdateSharedData::Request request;
    request.url = argv[2];
    request.programName = "TestProg";
    request.title = "Test Title";
    request.programPath = (folder + "PictoMender").c_str();
    request.programFolder = folder.c_str();
    request.window = window;
    request.processId = blockPid;
    if (!receiver.isListening() || !block.write(request)) {
        companiontest::record(folder, "editor-failed");
        return 1;
    }
    launcher = spawn({folder + "Updater"}, false);
    const int pidfd = int(::syscall(SYS_pidfd_open, launcher, 0));
    pmwin32::DescriptorWatch watch(pidfd, [&] {
        int status = 0;
        ::waitpid(launcher, &status, 0);
        companiontest::record(folder, "launcher-exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, [&] {
        companiontest::record(folder, "editor-timeout");
        loop.quit();
    });
    loop.exec();
    if (closing)
        companiontest::record(folder, "editor-end");
    return 0;
}
