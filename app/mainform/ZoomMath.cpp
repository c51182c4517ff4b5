// The arithmetic of the zoom bar.
#include "app/mainform/ZoomMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zoombar {

double zoomAtPosition(int position, int minimum, int maximum)
{
    // For a range of 0 to 100, half is 50, so position 25 gives 10^-0.5, about 0.316. An empty or
    // reversed range gives 1.0.
    const double half = (maximum - minimum) / 2.0;
    if (half <= 0)
        return 1.0;
    return std::pow(10.0, position / half - 1.0);
}

int positionOfZoom(double zoom, int minimum, int maximum)
{
    // A zoom of zero, a negative zoom or NaN all give the minimum.
    if (!(zoom > 0))
        return minimum;
    // Adding 0.5 before the int cast rounds half up. For example, zoom 2 on 0 to 100 gives
    // (0.30103 + 1) * 50 + 0.5 = 65.55, which becomes position 65.
    const double p = (std::log10(zoom) + 1.0) * (maximum - minimum) * 0.5 + 0.5;
    const double clamped = std::clamp(p, double(minimum), double(maximum));
    return int(clamped);
}

int entryOfZoom(double zoom)
{
    // The cast truncates, so 0.3333 gives 33 and matches entry 2, and 1.5 gives 150, which is
    // entry 7.
    const int percent = int(zoom * 100);
    const auto it = std::find(kPercentages.begin(), kPercentages.end(), percent);
    return it == kPercentages.end() ? -1 : int(it - kPercentages.begin());
}

std::optional<double> zoomOfText(const char* text)
{
    float number = 0;
    // Only the leading number is read, so "150%" gives 1.5. Text without a number, 0 or a negative
    // value gives no zoom.
    if (!text || std::sscanf(text, "%f", &number) != 1 || !(number > 0))
        return std::nullopt;
    return number / 100.0;
}

double zoomInStep(double z)
{
    if (z < 0.1)
        return 0.1;
    if (z < 0.25)
        return 0.25;
    if (z < 0.5)
        return 0.5;
    if (z < 1.0)
        return 1.0;
    // For example, 1.0 goes to 2 and 2.7 goes to 3.
    return std::floor(z + 1.0);
}

double zoomOutStep(double z)
{
    if (z <= 0.1)
        return z;
    if (z <= 0.25)
        return 0.1;
    if (z <= 0.5)
        return 0.25;
    if (z <= 1.0)
        return 0.5;
    if (z <= 2.0)
        return 1.0;
    // For example, 3.5 goes to floor(2.5) = 2 and 3.0 goes to 2.
    return std::floor(z - 1.0);
}

} // namespace zoombar
