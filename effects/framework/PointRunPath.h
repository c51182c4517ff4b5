// The builds of the point runs that compute a stretch of pixels in vectors (hue/saturation/
// brightness, add noise): the same code compiled for plain x86-64, for AVX2 and for AVX-512 (each
// with FMA).
// By default the widest the processor has; tests choose each in turn to hold them to the same
// bytes.
#pragma once

enum class PointRunPath { Plain, Avx2, Avx512 };

bool pointRunPathAvailable(PointRunPath path);
PointRunPath pointRunPath();
// Ignored for a path the processor lacks.
void setPointRunPath(PointRunPath path);
// Back to the default.
void resetPointRunPath();
