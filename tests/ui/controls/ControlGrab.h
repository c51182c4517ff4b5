// What a control shows, grabbed from its window, and its pixels as the controls' colour values.
#pragma once
#include "platform/vcl/Controls.h"

#include <QImage>
#include <QWidget>

namespace pmtest {

inline QImage grabControl(TWinControl* c)
{
    return c->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// 0x00BBGGRR of a grabbed pixel.
inline unsigned colourAt(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return unsigned(qRed(p)) | unsigned(qGreen(p)) << 8 | unsigned(qBlue(p)) << 16;
}

} // namespace pmtest
