// The option panel of the paint and retouch tools.
#include "toolpanels/PaintToolModeDlg.h"

#include <algorithm>

void PaintFxModeDlg::setMixOp(int op)
{
    mixOp_ = std::clamp(op, 0, 18);
}

void PaintFxModeDlg::setMixTransparency(int transparency)
{
    mixTransparency_ = std::clamp(transparency, 0, 100);
}

void PaintToolModeDlg::chooseTemplate(int index)
{
    if (index < 0 || size_t(index) >= templateNames_.size())
        return;
    const GString name = templateNames_[size_t(index)];
    templateText_ = name;
    if (chosen_)
        chosen_(name);
}
