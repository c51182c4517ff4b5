// Sample filter: inverts the colours, 16 rows at a time, reporting progress. Two descriptions
// share the entry: "Invert" for every case, and "Invert selected", whose case without selection
// cannot be used.
#include "outside/plugins/PMFilterPlugin.h"
#include "outside/plugins/PMPiplSection.h"
#include "outside/plugins/SampleLog.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr pmpipl::Filter kInvert{"Invert", "Samples", "InvertMain", pmpipl::kPlainCases};
// The first of the seven case entries is all zeros, which, as the file's comment states, leaves
// the case without selection unusable.
constexpr pmpipl::Filter kInvertSelected{
    "Invert selected", "Samples", "InvertMain",
    {{{0, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}}}};
PM_FILTER_DESCRIPTION(kInvertPipl, kInvert);
// Both descriptions go into the ".pipl" section, and each names InvertMain as its entry.
PM_FILTER_DESCRIPTION(kInvertSelectedPipl, kInvertSelected);

constexpr int kBand = 16;
// The first row of the next band. It is kept between the start and continue calls and shared by
// both descriptions.
int nextTop = 0;

// Asks for the next band of up to 16 rows. Empty rectangles tell the host the filter is done.
// Example: a filterRect with top 0 and bottom 40 yields bands 0–16, 16–32 and 32–40, then empty
// rectangles.
void requestBand(FilterRecord* fr)
{
    const PMRect& all = fr->filterRect;
    if (nextTop >= all.bottom) {
        sample::clearRects(fr);
        return;
    }
    const int bottom = std::min<int>(nextTop + kBand, all.bottom);
    sample::setRect(fr->inRect, nextTop, all.left, bottom, all.right);
    fr->outRect = fr->inRect;
    // No mask is requested.
    sample::setRect(fr->maskRect, 0, 0, 0, 0);
}

void invertBand(FilterRecord* fr)
{
    // Treats each pixel as three interleaved bytes, so a row of cols pixels is cols * 3 bytes.
    const int rows = fr->outRect.bottom - fr->outRect.top, cols = fr->outRect.right - fr->outRect.left;
    // Read once: the bytes written below could be the record's for all the compiler knows.
    const size_t inRowBytes = size_t(fr->inRowBytes), outRowBytes = size_t(fr->outRowBytes);
    const auto* in = static_cast<const uint8_t*>(fr->inData);
    auto* out = static_cast<uint8_t*>(fr->outData);
    for (int y = 0; y < rows; ++y) {
        const uint8_t* src = in + size_t(y) * inRowBytes;
        uint8_t* dst = out + size_t(y) * outRowBytes;
        // Inverts each byte; for example, 200 becomes 55.
        for (int x = 0; x < cols * 3; ++x)
            dst[x] = uint8_t(255 - src[x]);
    }
}

} // namespace

PM_SAMPLE_LOG_EXPORT

extern "C" __attribute__((visibility("default"))) void InvertMain(int16_t selector, FilterRecord* fr, intptr_t*,
                                                                  int16_t* result)
{
    sample::note(selector, fr);
    *result = noErr;
    switch (selector) {
    case filterSelectorPrepare:
        // Asks the host for no extra buffer memory.
        fr->bufferSpace = 0;
        break;
    case filterSelectorStart:
        nextTop = fr->filterRect.top;
        requestBand(fr);
        break;
    case filterSelectorContinue:
        invertBand(fr);
        // The next band begins where the one just written ended.
        nextTop = fr->outRect.bottom;
        // Reports the rows done out of all rows; in the 40-row example, 16 of 40 after the first
        // band.
        fr->progressProc(nextTop - fr->filterRect.top, fr->filterRect.bottom - fr->filterRect.top);
        requestBand(fr);
        break;
    default:
        break;
    }
}
