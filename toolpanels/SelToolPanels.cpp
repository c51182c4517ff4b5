// The option panel of the selection brush.
#include "toolpanels/SelToolPanels.h"

#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcImage.h"

SelPaintToolModeDlg::SelPaintToolModeDlg(TemplateChosen chosen) : PaintToolModeDlg(std::move(chosen))
{
    barComponents.insert(barComponents.begin(), {selNewButton, selAddButton, selSubButton, makeDivider()});
}
