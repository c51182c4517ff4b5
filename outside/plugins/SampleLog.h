// What a sample plug-in was asked to do, kept as text so that a host's tests can read it through
// the exported PMSampleLog: selectors as numbers, with the filter case after the first ("1c2").
#pragma once
#include "outside/plugins/PMFilterPlugin.h"

#include <string>

namespace sample {

inline std::string& log()
{
    static std::string text;
    return text;
}

inline void note(int16_t selector, const FilterRecord* fr)
{
    std::string& text = log();
    if (selector == filterSelectorParameters)
        text.clear();
    if (!text.empty())
        text += ' ';
    text += std::to_string(selector);
    if (selector == filterSelectorParameters) {
        text += 'c';
        text += std::to_string(fr->filterCase);
    }
}

inline void setRect(PMRect& r, int top, int left, int bottom, int right)
{
    r.top = int16_t(top);
    r.left = int16_t(left);
    r.bottom = int16_t(bottom);
    r.right = int16_t(right);
}

inline void clearRects(FilterRecord* fr)
{
    setRect(fr->inRect, 0, 0, 0, 0);
    setRect(fr->outRect, 0, 0, 0, 0);
    setRect(fr->maskRect, 0, 0, 0, 0);
}

} // namespace sample

#define PM_SAMPLE_LOG_EXPORT                                                                               \
    extern "C" __attribute__((visibility("default"))) const char* PMSampleLog()                           \
    {                                                                                                      \
        return sample::log().c_str();                                                                      \
    }
