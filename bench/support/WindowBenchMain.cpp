// The one main of the benchmark programs that draw through windows: Qt made first, offscreen
// unless a display is asked for.
#include "bench/support/BenchRun.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/win32/QtApplication.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!startQtApplication())
        return 2;
    return benchrun::runRows(argc, argv);
}
