// Turning pixel maps by any angle: the crop rectangle of a turned map.
#pragma once

// Half width and half height of the largest centred rectangle of the map's own proportions that
// lies inside a map of that size turned by the angle (radians).
struct RotatedHalfSize {
    double halfWidth = 0.0;
    double halfHeight = 0.0;
};
RotatedHalfSize rotatedCropHalfSize(double width, double height, double angle);
