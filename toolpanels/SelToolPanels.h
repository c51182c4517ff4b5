// The option panels of the selection tools: the new/add/remove buttons and each tool's own values.
#pragma once
#include "toolpanels/AreaToolPanels.h"
#include "toolpanels/PaintToolModeDlg.h"
#include "toolpanels/SelFormToolModeDlg.h"
#include "ui/toolparams/ToolParamsDlg.h"

// The selection brush: template and drawing style as the paint tools', and the selection buttons.
class SelPaintToolModeDlg : public PaintToolModeDlg, public SelToolModeDlg {
public:
    explicit SelPaintToolModeDlg(BrushTemplates templates);
};
