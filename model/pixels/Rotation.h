// Turning pixel maps by any angle: the crop rectangle of a turned map.
#pragma once

// Half width and half height of the largest centred rectangle of the map's own proportions that
// lies inside a map of that size turned by the angle (radians).
struct RotatedHalfSize {
    double halfWidth = 0.0;
    double halfHeight = 0.0;
};
RotatedHalfSize rotatedCropHalfSize(double width, double height, double angle);

// The number of clockwise quarter turns (0..3) that the angle (radians) makes when it is a whole
// multiple of a quarter turn, as an angle in degrees converted to radians is; else -1. Such a turn
// moves whole pixels and is made exactly.
int exactQuarterTurns(double angle);
