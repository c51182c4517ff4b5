// The shared frame of the OK / Cancel dialogs.
#include "dialogs/OkCancelDialog.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "model/pixels/PixMap.h"
#include "platform/vcl/Keyboard.h"

namespace {

// String-table ids for the two button captions and the out-of-memory message.
constexpr int kMsgOk = 49860;
constexpr int kMsgCancel = 49185;
constexpr int kMsgNoMemory = 50381;
// Each button is this size, with its top-left corner at the point given to the constructor.
constexpr int kButtonWidth = 73;
constexpr int kButtonHeight = 25;

} // namespace

OkCancelDialog::OkCancelDialog(const GString& caption, int clientWidth, int clientHeight, GPoint okAt,
                               GPoint cancelAt)
    : DialogSkinForm(nullptr, true)
{
    SetCaption(caption);
    // The non-client frame is added, so the given width and height become the inner area.
    SetFormSize(GSize(clientWidth + GetNcWidth(false), clientHeight + GetNcHeight(false)));
    PlaceOnMainWindow();

    // Each button gets its caption from the string table, the fixed size, this form as its window,
    // and a click functor that calls the given member handler on this dialog.
    auto makeButton = [this](int textId, GPoint at, void (OkCancelDialog::*handler)(GcButton*)) {
        auto button = std::make_unique<GcButton>(nullptr);
        button->setCaption(LoadRStrG(textId));
        button->setBounds(at.x, at.y, kButtonWidth, kButtonHeight);
        button->setParentWindow(this);
        button->setOnClick(new GFunctor1_void<OkCancelDialog, GcButton*>(this, handler));
        return button;
    };
    ok_ = makeButton(kMsgOk, okAt, &OkCancelDialog::OkClick);
    cancel_ = makeButton(kMsgCancel, cancelAt, &OkCancelDialog::CancelClick);
    // Escape is bound on the Cancel button as well as in KeyDownHook.
    cancel_->setKeyCode(int(VK_ESCAPE));
}

OkCancelDialog::~OkCancelDialog() = default;

void OkCancelDialog::OkClick(GcButton*)
{
    // When AcceptsInput refuses, Confirm is skipped, no modal result is set and the dialog stays
    // open.
    if (!AcceptsInput())
        return;
    // Confirm runs before the modal result is set, so the edited values are stored before the
    // dialog ends.
    Confirm();
    SetModalResult(mrOk);
}

void OkCancelDialog::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}

bool OkCancelDialog::PictureSizeAllowed(int width, int height)
{
    // The largest map of a picture is its 32-bit background.
    if (checkedByteCount(GSize(width, height), 32) >= 0)
        return true;
    (void)errorBox(LoadRStrG(kMsgNoMemory));
    return false;
}

bool OkCancelDialog::KeyDownHook(unsigned key, bool firstPress, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        CancelClick();
        return true;
    }
    if (key == VK_RETURN) {
        OkClick();
        return true;
    }
    // Other keys go to the skinned form's own handling.
    return DialogSkinForm::KeyDownHook(key, firstPress, shift);
}
