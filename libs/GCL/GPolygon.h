// GPolygon, a polygon of integer points held by value.
#pragma once
#include "libs/GCL/GPoint.h"
#include "libs/GCL/GVector.h"

using GPolygon = GVector<GPoint>;
