// The apply-effect question.
#include "dialogs/picture/TNotFixedDialog.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcImage.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinModel.h"
#include "libs/GUI/SkinSrv.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/Config.h"

#include <string>

namespace {

constexpr int kMsgWarning = 49190;
constexpr int kMsgFixPainted = 50197;
constexpr int kMsgApply = 50198;
constexpr int kMsgTakeOver = 49713;
constexpr int kMsgTakeOverHint = 49382;
constexpr int kMsgYes = 49615;
constexpr int kMsgNo = 49789;
constexpr int kMsgCancel = 49185;

constexpr int kClientWidth = 288;
constexpr int kClientHeight = 105;

} // namespace

// Loads the plain or the painted text and puts the name, in single quotes, in place of the first
// "%s" only. A text without "%s" comes back unchanged, without the name. For example, the name
// Blur goes in as 'Blur'.
GString TNotFixedDialog::Question(const GString& effectName, bool painted)
{
    std::string text = LoadRStrG(painted ? kMsgFixPainted : kMsgApply).c_str();
    const std::string quoted = std::string("'") + effectName.c_str() + "'";
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, quoted);
    return GString(text.c_str());
}

// The client area is kClientWidth x kClientHeight, and the form size adds the non-client width and
// height to it.
TNotFixedDialog::TNotFixedDialog(TForm* owner, const GString& effectName, bool painted, bool showKeepBox)
    : DialogSkinForm(owner, true)
{
    SetCaption(LoadRStrG(kMsgWarning));
    SetFormSize(GSize(kClientWidth + GetNcWidth(false), kClientHeight + GetNcHeight(false)));
    PlaceOnMainWindow();

    // The exclamation icon appears only when there is a skin service with a controls skin that has
    // the snippet; otherwise symbol_ stays null and no image is inserted.
    if (SkinSrv* skins = guiContext().skinSrv; skins && skins->controlsSkin)
        if (GBitmap* icon = skins->controlsSkin->getSnippet("IconExclamation")) {
            symbol_ = std::make_unique<GcImage>(nullptr, icon);
            symbol_->setBounds(8, 8, 32, 32);
            (void)InsertGcComponent(symbol_.get());
        }

    label_ = std::make_unique<TLabel>();
    label_->SetWordWrap(true);
    label_->SetBounds(52, 8, kClientWidth - 60, 36);
    label_->SetCaption(Question(effectName, painted).c_str());
    label_->SetParent(this);

    // The box is made and filled from the setting even when showKeepBox is false, so a hidden box
    // still writes the setting back on close.
    keepBox_ = std::make_unique<TCheckBox>();
    keepBox_->SetText(LoadRStrG(kMsgTakeOver).c_str());
    keepBox_->SetHint(LoadRStrG(kMsgTakeOverHint).c_str());
    keepBox_->SetShowHint(true);
    keepBox_->SetBounds(52, 48, kClientWidth - 60, 17);
    keepBox_->SetParent(this);
    keepBox_->SetVisible(showKeepBox);
    keepBox_->SetChecked(theConfig.keepPaintLayerAtEffectSwitch != 0);

    // Every button sits at top 72 and is 80 wide; the lefts 8, 104 and 200 leave 16 pixels between
    // neighbours. Each click is routed to one member handler through a functor.
    auto makeButton = [this](int textId, int left, void (TNotFixedDialog::*handler)(GcButton*)) {
        auto button = std::make_unique<GcButton>(nullptr);
        button->setCaption(LoadRStrG(textId));
        button->setBounds(left, 72, 80, 25);
        button->setParentWindow(this);
        button->setOnClick(new GFunctor1_void<TNotFixedDialog, GcButton*>(this, handler));
        return button;
    };
    yes_ = makeButton(kMsgYes, 8, &TNotFixedDialog::YesClick);
    no_ = makeButton(kMsgNo, 104, &TNotFixedDialog::NoClick);
    cancel_ = makeButton(kMsgCancel, 200, &TNotFixedDialog::CancelClick);
    // Escape also reaches Cancel through this key code, besides KeyDownHook below.
    cancel_->setKeyCode(int(VK_ESCAPE));

    // However it ends, the box's state is the setting from now on.
    OnClose = [this](TWinControl*, TCloseAction&) { theConfig.keepPaintLayerAtEffectSwitch = keepBox_->Checked() ? 1 : 0; };
}

TNotFixedDialog::~TNotFixedDialog()
{
    // The close handler is cleared first, so that it cannot read keepBox_ or write the setting
    // once destruction has begun.
    OnClose = nullptr;
    yes_.reset();
    no_.reset();
    cancel_.reset();
    symbol_.reset();
}

void TNotFixedDialog::WndProc(TMessage& message)
{
    // Each showing starts from the setting.
    if (message.Msg == WM_SHOWWINDOW && message.WParam && keepBox_)
        keepBox_->SetChecked(theConfig.keepPaintLayerAtEffectSwitch != 0);
    // The box is reset before the base class handles the show message, so the box is already right
    // when the window appears.
    DialogSkinForm::WndProc(message);
}

bool TNotFixedDialog::KeyDownHook(unsigned key, bool firstPress, TShiftState shift)
{
    // Escape is consumed here as Cancel, whichever control has the focus.
    if (key == VK_ESCAPE) {
        CancelClick(nullptr);
        return true;
    }
    return DialogSkinForm::KeyDownHook(key, firstPress, shift);
}

// Each click handler only sets the modal result, which ends ShowModal. mrYes applies, mrNo
// discards and mrCancel stays.
void TNotFixedDialog::YesClick(GcButton*)
{
    SetModalResult(mrYes);
}

void TNotFixedDialog::NoClick(GcButton*)
{
    SetModalResult(mrNo);
}

void TNotFixedDialog::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}
