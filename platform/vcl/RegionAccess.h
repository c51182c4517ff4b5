// Inside the layer: the Qt region behind a region handle.
#pragma once
#include "platform/vcl/Regions.h"

#include <QRegion>

namespace pmvcl {
// The region's pixels; empty for null.
const QRegion& regionOf(HRGN region);
// Puts pixels into a region; false for null.
bool setRegionOf(HRGN region, const QRegion& pixels);
} // namespace pmvcl
