// Sample filter: four tiles, each the picture at half size, read at input rate 2 in two bands of
// rows per tile. It allocates a handle and never frees it (the host frees what is left).
#include "outside/plugins/PMFilterPlugin.h"
#include "outside/plugins/PMPiplSection.h"
#include "outside/plugins/SampleLog.h"

namespace {

constexpr pmpipl::Filter kTiler{"Tiles", "Samples", "TilerMain", pmpipl::kPlainCases};
PM_FILTER_DESCRIPTION(kTilerPipl, kTiler);

int step = 0;

// Step k: tile k / 2 (row-major in a 2 x 2 grid), band k % 2 of its rows.
void request(FilterRecord* fr)
{
    if (step >= 8) {
        sample::clearRects(fr);
        return;
    }
    const int halfW = fr->imageSize.h / 2, halfH = fr->imageSize.v / 2;
    const int tile = step / 2, band = step % 2;
    const int r0 = band == 0 ? 0 : halfH / 2, r1 = band == 0 ? halfH / 2 : halfH;
    sample::setRect(fr->inRect, r0, 0, r1, halfW);
    const int top = (tile / 2) * halfH, left = (tile % 2) * halfW;
    sample::setRect(fr->outRect, top + r0, left, top + r1, left + halfW);
    sample::setRect(fr->maskRect, 0, 0, 0, 0);
}

} // namespace

PM_SAMPLE_LOG_EXPORT

extern "C" __attribute__((visibility("default"))) void TilerMain(int16_t selector, FilterRecord* fr, intptr_t*,
                                                                 int16_t* result)
{
    sample::note(selector, fr);
    *result = noErr;
    switch (selector) {
    case filterSelectorStart:
        if (!fr->handleProcs->newProc(4096)) {
            *result = memFullErr;
            break;
        }
        fr->inputRate = 0x20000;
        step = 0;
        request(fr);
        break;
    case filterSelectorContinue: {
        const int rows = fr->outRect.bottom - fr->outRect.top, bytes = (fr->outRect.right - fr->outRect.left) * 3;
        const auto* in = static_cast<const uint8_t*>(fr->inData);
        auto* out = static_cast<uint8_t*>(fr->outData);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < bytes; ++x)
                out[y * fr->outRowBytes + x] = in[y * fr->inRowBytes + x];
        ++step;
        request(fr);
        break;
    }
    default:
        break;
    }
}
