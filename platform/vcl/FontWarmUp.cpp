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

void WarmUpFonts()
{
    // Loading the database is the largest part: fontconfig reads its configuration and the font
    // caches, and Qt registers every font.
    (void)QFontDatabase::families();
    // The controls' font (as TFont's defaults and the skinned buttons ask for it) and the
    // application's default font, which Qt's own controls use. A family the database lacks
    // ("Arial" is served by a metric-compatible family) is resolved through fontconfig once per
    // process; the answer is kept for every thread.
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
    // The same scheduling as the main thread: while the main thread waits for a step that this
    // thread holds the database for, this thread must get the core, not yield it to background
    // work.
    thread_ = std::thread(WarmUpFonts);
}

FontWarmUp::~FontWarmUp()
{
    if (thread_.joinable())
        thread_.join();
}
