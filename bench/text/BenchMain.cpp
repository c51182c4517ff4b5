// The one main of the text rendering benchmark program; fonts draw without a display.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/win32/QtApplication.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!startQtApplication())
        return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
