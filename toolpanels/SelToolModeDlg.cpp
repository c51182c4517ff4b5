// The option panels of the selection tools.
#include "toolpanels/SelToolModeDlg.h"

#include <algorithm>

void SelFormToolModeDlg::setStyle(int shape, int style)
{
    // Ellipse styles clamp to 0..1, every other shape to 0..3 in slot 0; e.g. setStyle(0, 5)
    // stores 3.
    sets_[index(shape)].style = std::clamp(style, 0, shape == 1 ? 1 : 3);
}

void SelFormToolModeDlg::setFixedSize(int shape, int width, int height)
{
    sets_[index(shape)].width = std::clamp(width, 1, 30000);
    sets_[index(shape)].height = std::clamp(height, 1, 30000);
}

void SelFormToolModeDlg::setEdgeBlur(int shape, int blur)
{
    sets_[index(shape)].blur = std::clamp(blur, 0, 100);
}

WandParams MagicWandToolModeDlg::wandParams() const
{
    // Fields in WandParams order: colour 0, the three tolerances, then hsb.
    return WandParams{0, t1_, t2_, t3_, hsb_};
}

void MagicWandToolModeDlg::setTolerances(int t1, int t2, int t3)
{
    // Each tolerance clamps alone: -5 becomes 0 and 300 becomes 255.
    t1_ = std::clamp(t1, 0, 255);
    t2_ = std::clamp(t2, 0, 255);
    t3_ = std::clamp(t3, 0, 255);
}
