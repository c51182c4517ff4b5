// Our rows of the stylize and distortion filters: each filter on the whole picture, and on a
// 1000 x 700 preview frame once whole and once one row per call, as the preview box renders.
#pragma once
#include "model/pixels/PixMapARGB32.h"

#include <utility>
#include <vector>

// Registers the rows with the given configuration; answers the pairs (row calls, whole frame)
// whose ratio is bounded.
std::vector<std::pair<const char*, const char*>> registerFilterRows(const PixMapARGB32& picture);
