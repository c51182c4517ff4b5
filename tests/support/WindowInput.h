// Input for window tests, dispatched as a desktop dispatches it: mouse and keys through the
// top-level QWindow (QTest's QWindow overloads), so that Qt's grabs, focus and modality apply;
// the wheel as a QWheelEvent sent to that QWindow; input-method commits to the window's focus
// object (the one thing a window system hands a program that way).
#pragma once
#include "platform/vcl/Controls.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

namespace pmtest {

// The top-level QWindow that shows the control (made native when it is not yet).
inline QWindow* windowOf(TWinControl& control)
{
    QWidget* top = control.Widget()->window();
    top->winId();
    return top->windowHandle();
}

// A client point of the control in its top-level window's coordinates.
inline QPoint inWindow(TWinControl& control, TPoint p)
{
    QWidget* w = control.Widget();
    return w->mapTo(w->window(), QPoint(p.X, p.Y));
}

// Shows the form (or the top-level window of the control) and lets the window system make it
// the active window.
inline bool showActive(TWinControl& top)
{
    top.Show();
    QWidget* w = top.Widget()->window();
    w->activateWindow();
    for (int i = 0; i < 20 && !w->isActiveWindow(); ++i)
        QCoreApplication::processEvents();
    return w->isActiveWindow();
}

inline void mousePress(TWinControl& c, TPoint p, Qt::MouseButton b = Qt::LeftButton,
                       Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::mousePress(windowOf(c), b, mods, inWindow(c, p));
}
inline void mouseRelease(TWinControl& c, TPoint p, Qt::MouseButton b = Qt::LeftButton,
                         Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::mouseRelease(windowOf(c), b, mods, inWindow(c, p));
}
inline void mouseClick(TWinControl& c, TPoint p, Qt::MouseButton b = Qt::LeftButton,
                       Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::mouseClick(windowOf(c), b, mods, inWindow(c, p));
}
inline void mouseDoubleClick(TWinControl& c, TPoint p, Qt::MouseButton b = Qt::LeftButton)
{
    QTest::mouseDClick(windowOf(c), b, Qt::NoModifier, inWindow(c, p));
}
// Moves the pointer to the point, with the buttons pressed by the helpers above still held.
inline void mouseMove(TWinControl& c, TPoint p)
{
    QTest::mouseMove(windowOf(c), inWindow(c, p));
}

// The text a US keyboard types with the key (QTest leaves letters lower-case under Shift).
inline QString typedText(Qt::Key key, Qt::KeyboardModifiers mods)
{
    const char ascii = QTest::keyToAscii(key);
    if (!ascii)
        return {};
    QString text(QChar::fromLatin1(ascii));
    return (mods & Qt::ShiftModifier) ? text.toUpper() : text;
}

// Keys go to the window with the focus in the control's top-level window; the modifiers are
// pressed before the key and released after it, as a keyboard does.
inline void keyPress(TWinControl& c, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::sendKeyEvent(QTest::Press, windowOf(c), key, typedText(key, mods), mods);
}
inline void keyRelease(TWinControl& c, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::sendKeyEvent(QTest::Release, windowOf(c), key, typedText(key, mods), mods);
}
inline void keyClick(TWinControl& c, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::sendKeyEvent(QTest::Click, windowOf(c), key, typedText(key, mods), mods);
}
// One auto-repeated press of a key already held (as the keyboard repeats it).
inline void keyRepeat(TWinControl& c, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                      const QString& text = QString())
{
    QTest::simulateEvent(windowOf(c), true, key, mods, text, true);
}

// A wheel turn over the control's point: angle in eighths of a degree (120 = one notch), the
// vertical turn positive away from the user, the horizontal positive to the left (as Qt counts).
inline void wheel(TWinControl& c, TPoint p, int angleY, int angleX = 0,
                  Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButtons held = Qt::NoButton)
{
    QWindow* window = windowOf(c);
    const QPoint local = inWindow(c, p);
    QWheelEvent e(QPointF(local), QPointF(window->mapToGlobal(local)), QPoint(), QPoint(angleX, angleY), held, mods,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &e);
}

// Focuses the field, selects all its text, types the text character by character and leaves the
// field with Tab, as a user edits a number field.
inline void typeAndLeave(TWinControl& field, const char* text)
{
    field.SetFocus();
    keyClick(field, Qt::Key_A, Qt::ControlModifier);
    for (const char* c = text; *c; ++c)
        QTest::sendKeyEvent(QTest::Click, windowOf(field), Qt::Key_unknown, QString(QChar(*c)), Qt::NoModifier);
    keyClick(field, Qt::Key_Tab);
}

// Files dragged from another program (as file URIs) over the control's point and dropped there,
// through the top-level window, with the copy action a file manager offers.
inline void dropFiles(TWinControl& c, TPoint p, const std::vector<std::string>& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    QWindow* window = windowOf(c);
    const QPoint at = inWindow(c, p);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &dropped);
}

// Text committed by an input method, to the object that has the focus.
inline bool commitText(const QString& text)
{
    QObject* target = QGuiApplication::focusObject();
    if (!target)
        return false;
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(target, &e);
    return true;
}

} // namespace pmtest
