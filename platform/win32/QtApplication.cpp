// The one Qt application object of the process, made on first use.
#include "platform/win32/QtApplication.h"
#include "platform/win32/QtPlatformChoice.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <clocale>
#include <cstdlib>

bool ensureQtApplication()
{
    if (!QCoreApplication::instance()) {
        // Qt keeps references to argc and argv for the lifetime of the application, which lives
        // until the process ends.
        static int argc = 1;
        static char name[] = "PictoMender";
        static char* argv[] = {name, nullptr};
        if (const char* platform = preferredQtPlatform(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY")))
            qputenv("QT_QPA_PLATFORM", platform);
        // Made again should one that a caller made and destroyed have gone; it lives until the
        // process ends (Qt keeps the pointer).
        new QApplication(argc, argv);
        // Qt hands the user's locale to the C library; numbers in files and texts keep the C
        // conventions ("0.5", never "0,5"), which every reader and writer of the system expects.
        std::setlocale(LC_NUMERIC, "C");
    }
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
