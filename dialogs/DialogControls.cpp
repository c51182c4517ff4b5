// Captioned boxes and labels of the fixed dialogs.
#include "dialogs/DialogControls.h"

#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"

// The box takes the given bounds exactly; its caption does not change its size.
std::unique_ptr<TGroupBox> makeGroupBox(TWinControl* parent, const std::string& caption, int left, int top, int width,
                                        int height)
{
    auto box = std::make_unique<TGroupBox>();
    box->SetText(caption);
    box->SetBounds(left, top, width, height);
    box->SetParent(parent);
    return box;
}

std::unique_ptr<TLabel> makeLabel(TWinControl* parent, const std::string& text, int left, int top)
{
    auto label = std::make_unique<TLabel>();
    // With AutoSize on, the caption sets the width.
    label->SetAutoSize(true);
    label->SetCaption(text);
    // Width() is read after the caption is in place, so these bounds keep the text's width and
    // only set the position and the fixed height of 15.
    label->SetBounds(left, top, label->Width(), 15);
    label->SetParent(parent);
    return label;
}
