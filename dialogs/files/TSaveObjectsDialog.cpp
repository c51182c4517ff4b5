// The objects warning before a one-layer save.
#include "dialogs/files/TSaveObjectsDialog.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// String-table ids for the caption, the message and the two buttons.
constexpr int kMsgWarning = 49190;
constexpr int kMsgObjectsNotSaved = 49854;
constexpr int kMsgContinue = 50318;
constexpr int kMsgYes = 49615;
constexpr int kMsgNo = 49789;

// Set by the constructor; the destructor clears it only while it still names that dialog.
TSaveObjectsDialog* currentDialog = nullptr;

} // namespace

// The owner is not used. The non-client sizes are added so that the client area is exactly 266 x
// 86.
TSaveObjectsDialog::TSaveObjectsDialog(TForm*) : DialogSkinForm(nullptr, true)
{
    SetCaption(LoadRStrG(kMsgWarning));
    SetFormSize(GSize(266 + GetNcWidth(false), 86 + GetNcHeight(false)));
    PlaceOnMainWindow();

    label_ = std::make_unique<TLabel>();
    label_->SetWordWrap(true);
    label_->SetCaption((LoadRStrG(kMsgObjectsNotSaved) + " " + LoadRStrG(kMsgContinue)).c_str());
    label_->SetBounds(8, 8, 245, 26);
    label_->SetParent(this);

    // Both buttons sit at y 56 and are 65 x 25; the dialog owns them, and the click functor calls
    // the handler on this dialog.
    auto makeButton = [this](int textId, int left, void (TSaveObjectsDialog::*handler)(GcButton*)) {
        auto button = std::make_unique<GcButton>(nullptr);
        button->setCaption(LoadRStrG(textId));
        button->setBounds(left, 56, 65, 25);
        button->setParentWindow(this);
        button->setOnClick(new GFunctor1_void<TSaveObjectsDialog, GcButton*>(this, handler));
        return button;
    };
    yes_ = makeButton(kMsgYes, 58, &TSaveObjectsDialog::YesClick);
    no_ = makeButton(kMsgNo, 144, &TSaveObjectsDialog::NoClick);
    currentDialog = this;
}

TSaveObjectsDialog::~TSaveObjectsDialog()
{
    if (currentDialog == this)
        currentDialog = nullptr;
}

TSaveObjectsDialog* TSaveObjectsDialog::current()
{
    return currentDialog;
}

void TSaveObjectsDialog::YesClick(GcButton*)
{
    SetModalResult(mrYes);
}

void TSaveObjectsDialog::NoClick(GcButton*)
{
    SetModalResult(mrNo);
}

// Escape is consumed here and ends the dialog with mrCancel; every other key goes to the base
// form.
bool TSaveObjectsDialog::KeyDownHook(unsigned key, bool firstPress, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        SetModalResult(mrCancel);
        return true;
    }
    return DialogSkinForm::KeyDownHook(key, firstPress, shift);
}
