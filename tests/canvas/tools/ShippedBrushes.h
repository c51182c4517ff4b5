// The shipped brush templates as a test fixture base: made before the tool modes that copy from
// them, gone after them.
#pragma once
#include "canvas/brush/BrushSrv.h"

#include "tests/support/BuildPaths.h"

struct ShippedBrushes {
    ShippedBrushes() : srv(GFileName(pmtest::resourcesPath("/data/Brushes/brshs.dat").c_str())) { loaded = srv.load(); }
    BrushSrv srv;
    bool loaded = false;
};
