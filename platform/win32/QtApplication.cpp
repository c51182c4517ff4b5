// The one Qt application object of the process, made at start-up on the main thread.
#include "platform/win32/QtApplication.h"
#include "platform/win32/QtPlatformChoice.h"
#include "platform/win32/X11Colormap.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <clocale>
#include <string>
#include <string_view>
#include <cstdlib>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool hasEnv(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

} // namespace

bool onMainThread()
{
    // The main thread's id is the process id.
    return ::syscall(SYS_gettid) == ::getpid();
}

const char* qtPlatformChoice()
{
    if (hasEnv("QT_QPA_PLATFORM")) {
        // The user's (or the test runner's) choice stands, with offscreen behind it for when its
        // display cannot be reached.
        static std::string chosen;
        chosen = std::getenv("QT_QPA_PLATFORM");
        if (chosen.find("offscreen") == std::string::npos)
            chosen += ";offscreen";
        return chosen.c_str();
    }
    // X11 whenever an X display is there; each choice falls back to offscreen when the display
    // cannot be reached, instead of ending the process.
    if (const char* preferred = preferredQtPlatform(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY")))
        return std::string_view(preferred) == "xcb" ? "xcb;offscreen" : preferred;
    if (hasEnv("WAYLAND_DISPLAY"))
        return "wayland;offscreen";
    return "offscreen";   // no display at all: a headless run or a tool
}

bool startQtApplication()
{
    if (QCoreApplication::instance())
        return QThread::currentThread() == QCoreApplication::instance()->thread();
    if (!onMainThread())
        return false;
    // Qt keeps references to argc and argv for the lifetime of the application, which lives
    // until the process ends (Qt keeps the pointer).
    static char name[] = "PictoMender";
    static char platformFlag[] = "-platform";
    static std::string platform;
    static char* argv[4] = {name, nullptr, nullptr, nullptr};
    static int argc = 1;
    platform = qtPlatformChoice();
    if (!platform.empty()) {
        argv[1] = platformFlag;
        argv[2] = platform.data();
        argc = 3;
    }
    new QApplication(argc, argv);
    useDefaultColormapOnX11();
    // Qt hands the user's locale to the C library; numbers in files and texts keep the C
    // conventions ("0.5", never "0,5"), which every reader and writer of the system expects.
    std::setlocale(LC_NUMERIC, "C");
    return true;
}

bool userCanAnswer()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool ensureQtApplication()
{
    if (!QCoreApplication::instance())
        return startQtApplication();
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

void processMessagesFor(int ms)
{
    if (!ensureQtApplication())
        return;
    QDeadlineTimer deadline(ms);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    } while (!deadline.hasExpired());
    QCoreApplication::processEvents();
}
