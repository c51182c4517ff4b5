// Picture buttons of the option panels drawn from the tool buttons' skin.
#include "toolpanels/ToolButtons.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/SkinModel.h"
#include "ui/toolparams/ToolParamsDlg.h"

GcButton* makeToolButton(const char* phases, int hintId)
{
    auto* b = new GcButton(nullptr);
    if (GSkin* skin = toolButtonsSkin())
        b->setPhases(skin->getButtonPhases(phases));
    b->setHint(LoadRStrG(hintId));
    return b;
}
