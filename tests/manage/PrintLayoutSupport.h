// Pages for the print layout's tests.
#pragma once
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace printtest {

// A page of the given size at 600 dpi (one bit a pixel: only its metrics are used).
inline QImage page600(int w, int h)
{
    QImage page(w, h, QImage::Format_Mono);
    page.setDotsPerMeterX(23622);
    page.setDotsPerMeterY(23622);
    return page;
}

// The one page of a printed PDF file, rasterised at 100 dpi without smoothing into the folder;
// null unless there is exactly one.
inline QImage rasterisedPage(const std::string& pdf, const std::string& folder)
{
    const std::string prefix = folder + "/page";
    const std::string command = "pdftoppm -r 100 -aa no -aaVector no -png '" + pdf + "' '" + prefix + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::string> pages;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".png")
            pages.push_back(entry.path().string());
    EXPECT_EQ(pages.size(), 1u);
    return pages.size() == 1 ? QImage(QString::fromStdString(pages[0])).convertToFormat(QImage::Format_RGB32) : QImage();
}

// The pixel of a rasterised page at a point of a 600-dpi printable area of the given size, which
// lies centred on the paper.
inline QRgb pagePixel(const QImage& image, int pageWidth, int pageHeight, int x, int y)
{
    const double f = 100.0 / 600.0;
    const int offsetX = (image.width() - int(pageWidth * f)) / 2;
    const int offsetY = (image.height() - int(pageHeight * f)) / 2;
    return image.pixel(offsetX + int(x * f), offsetY + int(y * f));
}

} // namespace printtest
