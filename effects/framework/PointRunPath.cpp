/*
 * Picks which build of the point runs is used. g_path takes widestPath as its default, which
 * prefers AVX-512 with FMA, then AVX2 with FMA, then plain. It takes pointRunPathAvailable as its
 * check.
 */
#include "effects/framework/PointRunPath.h"

#include "libs/GCL/GPathChoice.h"

namespace {

// The vector builds also use fused multiply-adds.
bool hasAvx2Build()
{
    return gcpuHasAvx2() && gcpuHasFma();
}

bool hasAvx512Build()
{
    return gcpuHasAvx512Wide() && gcpuHasFma();
}

PointRunPath widestPath()
{
    return hasAvx512Build() ? PointRunPath::Avx512 : hasAvx2Build() ? PointRunPath::Avx2 : PointRunPath::Plain;
}

GPathChoice<PointRunPath> g_path(widestPath, pointRunPathAvailable);

} // namespace

bool pointRunPathAvailable(PointRunPath path)
{
    switch (path) {
    case PointRunPath::Plain: return true;
    case PointRunPath::Avx2: return hasAvx2Build();
    case PointRunPath::Avx512: return hasAvx512Build();
    // Any value outside the three enumerators counts as unavailable.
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
