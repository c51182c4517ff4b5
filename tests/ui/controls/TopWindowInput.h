// Mouse input for control tests, sent to the top-level QWindow at the control's position so that
// Qt's own dispatch (grabs, capture) picks the receiving widget, as on a desktop.
#pragma once
#include "platform/vcl/Controls.h"

#include <QImage>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace pmtest {

inline QWindow* topWindowOf(TWinControl* c)
{
    return c->Widget()->window()->windowHandle();
}

inline QPoint inTopWindow(TWinControl* c, QPoint local)
{
    return c->Widget()->mapTo(c->Widget()->window(), local);
}

inline void windowPress(TWinControl* c, QPoint local)
{
    QTest::mousePress(topWindowOf(c), Qt::LeftButton, Qt::NoModifier, inTopWindow(c, local));
}
inline void windowMove(TWinControl* c, QPoint local)
{
    QTest::mouseMove(topWindowOf(c), inTopWindow(c, local));
}
inline void windowRelease(TWinControl* c, QPoint local)
{
    QTest::mouseRelease(topWindowOf(c), Qt::LeftButton, Qt::NoModifier, inTopWindow(c, local));
}

inline QImage grabControl(TWinControl* c)
{
    return c->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// 0x00BBGGRR of a grabbed pixel, to compare with the controls' colour values.
inline unsigned colourAt(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return unsigned(qRed(p)) | unsigned(qGreen(p)) << 8 | unsigned(qBlue(p)) << 16;
}

} // namespace pmtest
