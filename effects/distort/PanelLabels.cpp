// Captions of the distortion panels that stand without a colon.
#include "effects/distort/PanelLabels.h"

#include "platform/vcl/StdCtrls.h"

#include "libs/GCL/GStringTable.h"

namespace distort {

std::unique_ptr<TLabel> plainLabel(TForm* parent, int left, int top, int textId)
{
    auto label = std::make_unique<TLabel>();
    label->SetParent(parent);
    label->SetCaption(LoadRStrG(textId).c_str());
    label->SetBounds(left, top, 0, 0);
    label->SetAutoSize(true);
    return label;
}

} // namespace distort
