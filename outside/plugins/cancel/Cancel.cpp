// Sample filter whose dialog the user cancels: the parameters selector answers "user cancelled".
#include "outside/plugins/PMFilterPlugin.h"
#include "outside/plugins/PMPiplSection.h"
#include "outside/plugins/SampleLog.h"

namespace {
constexpr pmpipl::Filter kCancel{"Cancelled", "Samples", "CancelMain", pmpipl::kPlainCases};
PM_FILTER_DESCRIPTION(kCancelPipl, kCancel);
} // namespace

PM_SAMPLE_LOG_EXPORT

extern "C" __attribute__((visibility("default"))) void CancelMain(int16_t selector, FilterRecord* fr, intptr_t*,
                                                                  int16_t* result)
{
    sample::note(selector, fr);
    *result = selector == filterSelectorParameters ? int16_t(userCanceledErr) : int16_t(noErr);
}
