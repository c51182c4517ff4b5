// Pages for the print layout's tests.
#pragma once
#include <QImage>

namespace printtest {

// A page of the given size at 600 dpi (one bit a pixel: only its metrics are used).
inline QImage page600(int w, int h)
{
    QImage page(w, h, QImage::Format_Mono);
    page.setDotsPerMeterX(23622);
    page.setDotsPerMeterY(23622);
    return page;
}

} // namespace printtest
