// The arithmetic of the zoom bar: track-bar positions, the fixed percentages of the zoom box and
// the reading of a zoom text.
#pragma once
#include <array>
#include <optional>

namespace zoombar {

// The zoom box's entries in list order.
inline constexpr std::array<int, 20> kPercentages = {10,  25,  33,  50,  66,  75,  100,  150,  200,  300,
                                                     400, 500, 600, 700, 800, 900, 1000, 1200, 1600, 2000};

// 10 raised to (position / half the range - 1): 0.1 at the minimum, 1 in the middle, 10 at the
// maximum of a range that starts at 0.
double zoomAtPosition(int position, int minimum, int maximum);
// The position that shows the zoom, rounded half up and clamped to the range.
int positionOfZoom(double zoom, int minimum, int maximum);
// The entry whose percentage is the zoom's whole percent; -1 when none is.
int entryOfZoom(double zoom);
// The zoom a text asks for: its leading number as a percentage; none when it does not start with
// a number or asks for no positive zoom.
std::optional<double> zoomOfText(const char* text);

// The zoom of View > Zoom in from zoom z: the next of 0.1, 0.25, 0.5 and 1, above 1 the next
// whole number.
double zoomInStep(double z);
// The zoom of View > Zoom out: the previous of 0.1, 0.25, 0.5 and 1, above 2 the previous whole
// number; at 0.1 or below it stays.
double zoomOutStep(double z);

} // namespace zoombar
