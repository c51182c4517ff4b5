// DeformToolMode: base of the tools that work on an object's or the picture's geometry.
#pragma once
#include "canvas/tools/ToolMode.h"

class DeformToolMode : public ToolMode {
};
