// Progress reports of long operations, mapped into a part of the main window's progress display.
#include "model/pixels/ProgressListener.h"

#include "model/pixels/EnvProgress.h"

void ProgressListener::setRange(int from, int to)
{
    from_ = from;
    to_ = to;
}

void ProgressListener::begin(uint32_t total)
{
    total_ = total;
    last_ = 0;
}

void ProgressListener::step(uint32_t done)
{
    if (total_ == 0)
        return;
    // The product is a 32-bit one, as the display has always computed it.
    const uint32_t product = done * uint32_t(to_ - from_);
    const int32_t value = int32_t(product / total_) + from_;
    if (value == last_)
        return;
    last_ = value;
    envProgress(value, 100);
}

void ProgressListener::end()
{
    if (to_ == 100)
        envProgress(0, 1);
}
