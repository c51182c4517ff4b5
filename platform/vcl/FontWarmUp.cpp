// The first font use, begun off the main thread.
#include "platform/vcl/FontWarmUp.h"
#include "platform/vcl/Graphics.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>
#include <QThread>

#include <fontconfig/fontconfig.h>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// The warm-up thread's niceness: the main thread and the window system, which make and show the
// splash meanwhile, come first; the warm-up takes the time they spend waiting for each other.
constexpr int kWarmUpNice = 10;

} // namespace

void WarmUpFonts()
{
    // Most of the first font use is fontconfig reading its configuration and font caches. It
    // takes no lock for that: a thread that asks meanwhile reads them itself, never waits here.
    (void)FcInit();
    // Qt's database, then the fonts asked for first: the controls' font (as TFont's defaults and
    // the skinned buttons ask for it) and the application's default font, which Qt's own
    // controls use. A family the database lacks ("Arial" is served by a metric-compatible
    // family) is resolved through fontconfig once per process; the answer is kept for every
    // thread. Each of these steps holds Qt's font lock only briefly, the configuration being
    // read by then.
    (void)QFontDatabase::families();
    TFont controls;
    controls.Size = -12;
    for (const QFont& font : {toQFont(controls), QGuiApplication::font()}) {
        const QFontMetrics metrics(font);
        (void)metrics.height();
        (void)metrics.horizontalAdvance(QStringLiteral("File Edit View"));
    }
}

FontWarmUp::FontWarmUp()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    thread_ = std::thread([] {
        (void)::setpriority(PRIO_PROCESS, id_t(::gettid()), kWarmUpNice);
        WarmUpFonts();
    });
}

FontWarmUp::~FontWarmUp()
{
    if (thread_.joinable())
        thread_.join();
}
