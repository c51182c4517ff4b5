// The option panel of the paint and retouch tools.
#include "toolpanels/PaintToolModeDlg.h"

#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcImage.h"

PaintToolModeDlg::PaintToolModeDlg(TemplateChosen chosen) : chosen_(std::move(chosen))
{
    barComponents = {mixOpCombo, makeDivider(), transparencyEdit};
}

void PaintToolModeDlg::chooseTemplate(int index)
{
    // A negative index is rejected before the cast to size_t, which would otherwise turn it into a
    // huge value.
    if (index < 0 || size_t(index) >= templateNames_.size())
        return;
    const GString name = templateNames_[size_t(index)];
    // The shown text becomes the plain name first; the callback is optional.
    templateText_ = name;
    if (chosen_)
        chosen_(name);
}
