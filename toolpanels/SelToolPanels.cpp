// The option panel of the selection brush.
#include "toolpanels/SelToolPanels.h"

#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcImage.h"

#include <utility>

SelPaintToolModeDlg::SelPaintToolModeDlg(BrushTemplates templates) : PaintToolModeDlg(std::move(templates))
{
    barComponents.insert(barComponents.begin(), {selNewButton, selAddButton, selSubButton, makeDivider()});
}
