// The text-entry dialog.
#include "ui/skin/EditDlg.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/StdCtrls.h"

namespace {
constexpr int kClientWidth = 205;
constexpr int kClientHeight = 85;
// String table ids that LoadRStr turns into the OK and Cancel captions.
constexpr int kOkTextId = 49860;
constexpr int kCancelTextId = 49185;
} // namespace

TEditDlg::TEditDlg(TForm* owner, const GString& caption, const GString& labelText)
    : DialogSkinForm(owner, true)
{
    SetFormSize(GSize(kClientWidth + GetNcWidth(false), kClientHeight + GetNcHeight(false)));
    // Called after SetFormSize, because placing on the main window uses the dialog's size.
    PlaceOnMainWindow();
    SetCaption(caption);

    // The label and the field are owned through unique_ptr; the two buttons are raw and are
    // deleted in the destructor.
    label = std::make_unique<TLabel>();
    label->SetBounds(8, 8, 57, 13);
    label->SetCaption(labelText.c_str());
    label->SetColor(Color());   // on the dialog's background
    label->SetAutoSize(true);   // as wide as its text: a longer label is not cut
    label->SetParent(this);

    edit = std::make_unique<TEdit>();
    edit->SetBounds(8, 28, 191, 21);
    // The field accepts at most kMaxTextLength (48) characters, so GetText never returns more.
    edit->SetMaxLength(kMaxTextLength);
    edit->SetParent(this);

    okButton = new GcButton(nullptr);
    okButton->setCaption(LoadRStr(kOkTextId));
    okButton->setBounds(22, 56, 75, 25);
    okButton->setOnClick(new GFunctor1_void<TEditDlg, GcButton*>(this, &TEditDlg::okClicked));
    okButton->setParentWindow(this);

    cancelButton = new GcButton(nullptr);
    cancelButton->setCaption(LoadRStr(kCancelTextId));
    cancelButton->setBounds(117, 56, 73, 25);
    cancelButton->setOnClick(new GFunctor1_void<TEditDlg, GcButton*>(this, &TEditDlg::cancelClicked));
    cancelButton->setParentWindow(this);

    // The field has the focus when the dialog opens.
    edit->SetFocus();
}

// Only the buttons are deleted here; the label and the field are freed by their unique_ptr members
// after this body runs.
TEditDlg::~TEditDlg()
{
    delete okButton;
    delete cancelButton;
}

void TEditDlg::SetText(const GString& text)
{
    edit->SetText(text.c_str());
}

GString TEditDlg::GetText() const
{
    return GString(edit->Text().c_str());
}

bool TEditDlg::KeyDownHook(unsigned key, bool firstPress, TShiftState shift)
{
    // Return and Escape are taken only while the dialog runs modally; otherwise they go to the
    // base class like any other key.
    if (Modal() && (key == VK_RETURN || key == VK_ESCAPE)) {
        SetModalResult(key == VK_RETURN ? mrOk : mrCancel);
        return true;
    }
    return DialogSkinForm::KeyDownHook(key, firstPress, shift);
}

void TEditDlg::okClicked(GcButton*)
{
    SetModalResult(mrOk);
}

void TEditDlg::cancelClicked(GcButton*)
{
    SetModalResult(mrCancel);
}
