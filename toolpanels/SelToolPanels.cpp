// The option panels of the selection tools.
#include "toolpanels/SelToolPanels.h"

#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcImage.h"
#include "libs/GUI/GcText.h"

#include <algorithm>

SelFormToolModeDlg::SelFormToolModeDlg()
{
    // Only the three selection buttons; the per-shape values live in sets_ and have no controls
    // here.
    barComponents = {selNewButton, selAddButton, selSubButton};
}


void SelFormToolModeDlg::setStyle(int shape, int style)
{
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

SelPaintToolModeDlg::SelPaintToolModeDlg(TemplateChosen chosen) : PaintToolModeDlg(std::move(chosen))
{
    // Prepended to the paint bar, giving the three selection buttons, a divider, then the blend
    // mode combo, a divider and transparency.
    barComponents.insert(barComponents.begin(), {selNewButton, selAddButton, selSubButton, makeDivider()});
}

SelMagicWandToolModeDlg::SelMagicWandToolModeDlg()
{
    // Selection buttons and a divider, then each tolerance widget in widgets() order;
    // resetTolerances runs once the bar is built.
    barComponents = {selNewButton, selAddButton, selSubButton, makeDivider()};
    for (GcComponent* c : widgets())
        barComponents.push_back(c);
    resetTolerances();
}

FloodFillToolModeDlg::FloodFillToolModeDlg()
{
    // Tolerance widgets first, then a divider, the blend combo, another divider and the
    // transparency edit.
    barComponents = widgets();
    barComponents.insert(barComponents.end(), {makeDivider(), mixOpCombo, makeDivider(), transparencyEdit});
    resetTolerances();
}

SelLassoToolModeDlg::SelLassoToolModeDlg()
{
    barComponents = {selNewButton, selAddButton, selSubButton};
}
