// A picture window whose client area is full HD, for the benchmarks that repaint one.
#pragma once
#include "canvas/frame/PicFrame.h"

namespace pmbench {

constexpr int fullHdWidth = 1920, fullHdHeight = 1080;

// Its size limits are widened, since the screen's would keep it smaller.
class FullHdFrame : public TPicFrame {
public:
    explicit FullHdFrame(PM::Picture* picture) : TPicFrame(nullptr, picture, nullptr)
    {
        SetBounds(0, 0, fullHdWidth, fullHdHeight);
        Show();
        SetBounds(0, 0, 2 * fullHdWidth - GetSkinClientWidth(), 2 * fullHdHeight - GetSkinClientHeight());
    }
    GSizeConstraints GetSizeLimits() override { return GSizeConstraints(0, 0, 10000, 10000); }
};

} // namespace pmbench
