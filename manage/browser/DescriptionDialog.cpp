// The description dialog.
#include "manage/browser/DescriptionDialog.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// The innermost dialog. Each constructor makes itself current and keeps the one before in
// previous_.
TDescriptionDialog* currentDialog = nullptr;

} // namespace

TDescriptionDialog* TDescriptionDialog::current()
{
    return currentDialog;
}

TDescriptionDialog::TDescriptionDialog(TForm* owner) : DialogSkinForm(owner, true), previous_(currentDialog)
{
    currentDialog = this;
    // The window's own caption is set through the base class, because SetCaption is overridden to
    // fill the memo.
    SkinForm::SetCaption(LoadRStrG(49287));
    SetFormSize(GSize(285 + GetNcWidth(false), 172 + GetNcHeight(false)));
    PlaceOnMainWindow();
    memo_ = std::make_unique<TMemo>();
    // With WantReturns off, Return reaches KeyDownHook and confirms the dialog instead of adding a
    // line.
    memo_->WantReturns = false;
    memo_->SetBounds(4, 4, 277, 133);
    memo_->SetParent(this);
    // The memo has the focus when the dialog opens: with its text selected, the first key typed
    // replaces the old description.
    memo_->SetFocus();
    // All buttons sit on one row at y 144, 25 pixels high. Each click goes through a functor to
    // the given member of this dialog.
    auto makeButton = [this](int textId, int x, int width, void (TDescriptionDialog::*handler)(GcButton*)) {
        auto button = std::make_unique<GcButton>(nullptr);
        button->setCaption(LoadRStrG(textId));
        button->setBounds(x, 144, width, 25);
        button->setParentWindow(this);
        button->setOnClick(new GFunctor1_void<TDescriptionDialog, GcButton*>(this, handler));
        return button;
    };
    ok_ = makeButton(49860, 66, 75, &TDescriptionDialog::OkClick);
    cancel_ = makeButton(49185, 146, 73, &TDescriptionDialog::CancelClick);
    // Escape also works through the Cancel button's key code.
    cancel_->setKeyCode(int(VK_ESCAPE));
}

TDescriptionDialog::~TDescriptionDialog()
{
    // The previous dialog comes back only if this one is still current, so an out-of-order
    // destruction leaves the newer dialog in place.
    if (currentDialog == this)
        currentDialog = previous_;
}

void TDescriptionDialog::SetCaption(const GString& text)
{
    // The text goes into the memo. Before the memo exists, it is dropped.
    if (memo_)
        memo_->SetText(text.c_str());
}

GString TDescriptionDialog::GetText() const
{
    return GString(memo_->Text().c_str());
}

void TDescriptionDialog::SelectAll()
{
    memo_->SelectAll();
}

void TDescriptionDialog::OkClick(GcButton*)
{
    SetModalResult(mrOk);
}

void TDescriptionDialog::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}

bool TDescriptionDialog::KeyDownHook(unsigned key, bool firstPress, TShiftState shift)
{
    // Escape cancels and Return confirms; both return true so the base form does not handle them
    // too. All other keys go to the base.
    if (key == VK_ESCAPE) {
        CancelClick();
        return true;
    }
    if (key == VK_RETURN) {
        OkClick();
        return true;
    }
    return DialogSkinForm::KeyDownHook(key, firstPress, shift);
}
