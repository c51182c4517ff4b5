// Sample filter that hands the host what it must not trust: rectangles reaching beyond the layer
// (it works with what the record says it got, and notes that), then a row length too short for
// its output rectangle, and at the end a handle the host never gave out.
#include "outside/plugins/PMFilterPlugin.h"
#include "outside/plugins/PMPiplSection.h"
#include "outside/plugins/SampleLog.h"

#include <string>

namespace {

constexpr pmpipl::Filter kUnruly{"Unruly", "Samples", "UnrulyMain", pmpipl::kPlainCases};
PM_FILTER_DESCRIPTION(kUnrulyPipl, kUnruly);

int step = 0;

std::string rectText(const PMRect& r)
{
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right);
}

} // namespace

PM_SAMPLE_LOG_EXPORT

extern "C" __attribute__((visibility("default"))) void UnrulyMain(int16_t selector, FilterRecord* fr, intptr_t*,
                                                                  int16_t* result)
{
    sample::note(selector, fr);
    *result = noErr;
    const int h = fr->imageSize.v, w = fr->imageSize.h;
    switch (selector) {
    case filterSelectorStart:
        step = 0;
        sample::setRect(fr->inRect, -10, -20, h + 30, w + 40);
        sample::setRect(fr->outRect, -10, -20, h + 30, w + 40);
        sample::setRect(fr->maskRect, -5, -5, h + 5, w + 5);
        break;
    case filterSelectorContinue:
        sample::log() += " in=" + rectText(fr->inRect) + " out=" + rectText(fr->outRect);
        if (step++ == 0) {
            // Writes what the record describes, then asks again for more than there is.
            auto* out = static_cast<uint8_t*>(fr->outData);
            for (int y = 0; y < fr->outRect.bottom - fr->outRect.top; ++y)
                for (int x = 0; x < (fr->outRect.right - fr->outRect.left) * 3; ++x)
                    out[y * fr->outRowBytes + x] = 0;
            sample::setRect(fr->outRect, h - 2, w - 2, h + 100, w + 100);
        } else {
            // A row length shorter than the rectangle it hands back.
            fr->outRowBytes = 3;
            sample::clearRects(fr);
        }
        break;
    case filterSelectorFinish: {
        auto foreign = reinterpret_cast<Handle>(fr);
        sample::log() += " size=" + std::to_string(fr->handleProcs->getSizeProc(foreign));
        fr->handleProcs->lockProc(foreign, false);
        fr->handleProcs->disposeProc(foreign);
        fr->bufferProcs->freeProc(reinterpret_cast<BufferID>(fr));
        break;
    }
    default:
        break;
    }
}
