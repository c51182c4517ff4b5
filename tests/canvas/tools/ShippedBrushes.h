// The shipped brush templates as a test fixture base: made before the tool modes that copy from
// them, gone after them.
#pragma once
#include "canvas/brush/BrushSrv.h"

#include "PMBuildInfo.h"

struct ShippedBrushes {
    ShippedBrushes() : srv(GFileName(PM_RESOURCES_DIR "/data/Brushes/brshs.dat")) { loaded = srv.load(); }
    BrushSrv srv;
    bool loaded = false;
};
