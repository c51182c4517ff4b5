#include "effects/framework/PointRunPath.h"

#include "libs/GCL/GPathChoice.h"

namespace {

PointRunPath widestPath()
{
    return gcpuHasAvx512Wide() ? PointRunPath::Avx512 : gcpuHasAvx2() ? PointRunPath::Avx2 : PointRunPath::Plain;
}

GPathChoice<PointRunPath> g_path(widestPath, pointRunPathAvailable);

} // namespace

bool pointRunPathAvailable(PointRunPath path)
{
    switch (path) {
    case PointRunPath::Plain: return true;
    case PointRunPath::Avx2: return gcpuHasAvx2();
    case PointRunPath::Avx512: return gcpuHasAvx512Wide();
    default: return false;
    }
}

PointRunPath pointRunPath()
{
    return g_path.current();
}

void setPointRunPath(PointRunPath path)
{
    g_path.choose(path);
}

void resetPointRunPath()
{
    g_path.reset();
}
