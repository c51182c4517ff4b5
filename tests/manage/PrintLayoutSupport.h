// Pages for the print layout's tests.
#pragma once
#include "platform/vcl/PageDrawing.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace printtest {

// A page of the given size at 600 dpi (one bit a pixel: only its metrics are used).
inline TPageImage page600(int w, int h)
{
    return TPageImage(w, h, 600);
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

// A part of the one page of a printed PDF file, rasterised at the resolution without smoothing:
// the area of width x height pixels whose top-left corner lies x, y pixels from the sheet's.
inline QImage rasterisedArea(const std::string& pdf, const std::string& folder, int dpi, int x, int y, int width,
                             int height)
{
    const std::string prefix = folder + "/area";
    const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -x " + std::to_string(x) + " -y " +
                                std::to_string(y) + " -W " + std::to_string(width) + " -H " + std::to_string(height) +
                                " -aa no -aaVector no -singlefile -png '" + pdf + "' '" + prefix + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return QImage(QString::fromStdString(prefix + ".png")).convertToFormat(QImage::Format_RGB32);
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
