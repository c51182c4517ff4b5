// Screen metrics, mouse position and the wait cursor over Qt.
#include "platform/win32/SystemFacts.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace pmwin32 {

// Gives the primary screen only when the application object is a QGuiApplication; with a plain
// QCoreApplication or none at all, qobject_cast yields null, and every function here then answers
// false.
static QScreen* primaryScreen() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::primaryScreen();
}

bool cursorPosition(int& x, int& y) {
    if (!primaryScreen())
        return false;
    // The primary screen is only the check that a GUI exists; QCursor::pos answers in desktop-wide
    // coordinates, not relative to that screen.
    const QPoint p = QCursor::pos();
    x = p.x();
    y = p.y();
    return true;
}

bool screenSize(int& width, int& height) {
    QScreen* screen = primaryScreen();
    if (!screen)
        return false;
    const QSize s = screen->geometry().size();
    width = s.width();
    height = s.height();
    return true;
}

bool workAreaSize(int& width, int& height) {
    QScreen* screen = primaryScreen();
    if (!screen)
        return false;
    // The available geometry leaves out what panels reserve, so it is at most the screen size.
    const QSize s = screen->availableGeometry().size();
    width = s.width();
    height = s.height();
    return true;
}

bool monitorCount(int& count) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // Counts every screen, not only the primary one; with no screens connected (n of 0) count is
    // left alone and the answer is false.
    const int n = int(QGuiApplication::screens().size());
    if (n < 1)
        return false;
    count = n;
    return true;
}

bool pushWaitCursor() {
    if (!primaryScreen())
        return false;
    // Override cursors stack, so each successful push needs exactly one pop.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    return true;
}

void popWaitCursor() {
    // Without a GUI nothing was pushed, so nothing is restored.
    if (primaryScreen())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace pmwin32
