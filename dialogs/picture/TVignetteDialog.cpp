// The one-number dialog.
#include "dialogs/picture/TVignetteDialog.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcEdit.h"
#include "platform/vcl/ChoiceCtrls.h"

namespace {

// String-table ids, each loaded with LoadRStrG: the window caption and the label to the right of
// the field.
constexpr int kMsgVignette = 50157;
constexpr int kMsgPixels = 50284;

// Set at the end of the constructor. The destructor clears it only while it still points to that
// dialog, so destroying an older dialog leaves a newer one's pointer in place.
TVignetteDialog* currentDialog = nullptr;

} // namespace

TVignetteDialog::TVignetteDialog(TForm*)
    : OkCancelDialog(LoadRStrG(kMsgVignette), 167, 113, GPoint(7, 80), GPoint(87, 80))
{
    groupBox_ = std::make_unique<TGroupBox>();
    groupBox_->SetBounds(8, 4, 151, 66);
    groupBox_->SetParent(this);

    pixelsLabel_ = std::make_unique<TLabel>();
    pixelsLabel_->SetAutoSize(true);
    pixelsLabel_->SetCaption(LoadRStrG(kMsgPixels).c_str());
    pixelsLabel_->SetBounds(120, 28, pixelsLabel_->Width(), 15);
    pixelsLabel_->SetParent(groupBox_.get());

    // The field starts at 0 within 0..63 and steps by 1. SetMaximum later moves only the upper end
    // of this range.
    edit_ = std::make_unique<GcNumEdit>(nullptr);
    edit_->setRange(0, 63);
    edit_->setStep(1);
    edit_->setBounds(80, 24, 35, 23);
    edit_->setParentWindow(groupBox_.get());
    edit_->setValue(0);
    currentDialog = this;
}

TVignetteDialog::~TVignetteDialog()
{
    if (currentDialog == this)
        currentDialog = nullptr;
}

TVignetteDialog* TVignetteDialog::current()
{
    return currentDialog;
}

int TVignetteDialog::GetValue() const
{
    return edit_->getIntValue();
}

void TVignetteDialog::SetValue(int value)
{
    edit_->setValue(value);
}

void TVignetteDialog::SetMaximum(int maximum)
{
    // The current lower end is read back and kept, so only the maximum changes.
    edit_->setRange(edit_->getMin(), maximum);
}

void TVignetteDialog::Confirm()
{
    // Runs on OK so that GetValue reads the committed number rather than raw typed text.
    edit_->commitText();
}
