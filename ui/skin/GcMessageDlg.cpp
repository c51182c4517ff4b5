// The skinned message box: layout, answers and the remembered answers.
#include "ui/skin/GcMessageDlg.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcCheckBox.h"
#include "libs/GUI/GcImage.h"
#include "libs/GUI/GcText.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinModel.h"
#include "libs/GUI/SkinSrv.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/NonClient.h"

#include <algorithm>
#include <memory>

namespace {

// The user settings section holding remembered answers, one key per nonzero dialog id.
const char* const kSection = "MessageDlgResult";
constexpr int kMargin = 20;
constexpr int kGap = 10;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 25;
constexpr int kMinClientWidth = 350;
constexpr int kMinClientHeight = 50;
constexpr int kCheckBoxHeight = 23;
constexpr int kDontShowTextId = 50385;

// The key is the id written as a decimal number, e.g. id 7 gives key "7".
GString keyOf(std::uint8_t dialogId)
{
    return GString(int(dialogId));
}

bool isAnswer(int value)
{
    // Only values from mdOk through mdNo count as answers; Execute, readStored and clicked all
    // check with this.
    return value >= mdOk && value <= mdNo;
}

// What the settings file remembers for the id; only the four answers count.
int readStored(const GIniFile& ini, std::uint8_t dialogId)
{
    // A missing key reads as mdNone, and any stored value outside the answer range is also treated
    // as mdNone.
    const int value = ini.readInt(kSection, keyOf(dialogId), mdNone);
    return isAnswer(value) ? value : mdNone;
}

} // namespace

GcMessageDlg::GcMessageDlg(TForm* owner, const GString& text, std::uint8_t id, int iconKind,
                           const MsgDlgButtons& definitions)
    : DialogSkinForm(owner, true)
{
    // An id of 0 means the box gets no "don't show again" check box and never reads or writes a
    // remembered answer.
    dialogId = id;
    BuildLayout(text, iconKind, definitions);
}

GcMessageDlg::~GcMessageDlg()
{
    delete textBlock;
    delete iconImage;
    delete dontShowBox;
    for (GcButton* b : buttons)
        delete b;
}

void GcMessageDlg::BuildLayout(const GString& text, int iconKind, const MsgDlgButtons& definitions)
{
    SetCaption(guiContext().productTitle(true, true));
    const GColor background = guiContext().panelColor;

    GBitmap* icon = nullptr;
    // The exclamation icon appears only for iconKind 1, and only when both the skin service and
    // its controls skin exist; otherwise the text starts at the left margin.
    if (iconKind == 1)
        if (SkinSrv* skins = guiContext().skinSrv; skins && skins->controlsSkin)
            icon = skins->controlsSkin->getSnippet("IconExclamation");
    const GSize iconSize = icon ? icon->getSize() : GSize(0, 0);
    const int iconBlockWidth = icon ? iconSize.width + kMargin : 0;
    const int iconBlockHeight = icon ? iconSize.height + kGap : 0;

    const int n = int(definitions.size());
    // The width of the button row with a margin on each side, e.g. 2 buttons: 3 x 20 + 2 x 100 =
    // 260, which is below 350, so w becomes 350; 4 buttons: 500.
    const int rowWidth = (n + 1) * kMargin + n * kButtonWidth;
    const int w = std::max(kMinClientWidth, rowWidth);

    if (icon) {
        iconImage = new GcImage(nullptr, icon);
        iconImage->setBounds(kMargin, kGap, iconSize.width, iconSize.height);
        InsertGcComponent(iconImage);
    }

    textBlock = new GcTextBlock(nullptr);
    textBlock->setCaption(text);
    textBlock->setBackgroundColor(background);
    // Without an icon and with w = 350, the text gets 350 - 40 = 310 pixels of width.
    const int textWidth = w - (iconBlockWidth + 2 * kMargin);
    const int fullTextHeight = textBlock->heightForWidth(textWidth);
    InsertGcComponent(textBlock);

    if (dialogId != 0) {
        dontShowBox = new GcCheckBox(nullptr);
        dontShowBox->setCaption(LoadRStr(kDontShowTextId));
        dontShowBox->setBackgroundColor(background);
        InsertGcComponent(dontShowBox);
    }

    // A text taller than the screen allows is cut, so that the box with its buttons fits the
    // work area.
    const int below = 3 * kGap + (dontShowBox ? kCheckBoxHeight + kGap : 0) + kButtonHeight;
    TForm* main = guiContext().mainWindow;
    const TRect work = GetWorkAreaOf(main && main != this ? main->Handle() : 0);
    const int textRoom = std::max(kMinClientHeight, work.Height() - GetNcHeight(false)) - below;
    const int textHeight = std::max(0, std::min(fullTextHeight, textRoom));
    textBlock->setBounds(icon ? kMargin + iconSize.width + kMargin : kMargin, kGap, textWidth, textHeight);
    // Example: a 100-pixel text with no check box gives 100 + 55 = 155; with the check box, below
    // grows to 88 and h becomes 188.
    const int h = std::max(kMinClientHeight, std::max(textHeight, iconBlockHeight) + below);

    // The row is centred: with 2 buttons, (350 - 260) / 2 + 20 = 65.
    int x = (w - rowWidth) / 2 + kMargin;
    const int y = h - kGap - kButtonHeight;
    for (const MsgDlgButton& definition : definitions) {
        auto* b = new GcButton(nullptr);
        b->setCaption(definition.caption);
        // The tag carries the button's answer; clicked and CloseAnswer read it back.
        b->tag = definition.id;
        b->setOnClick(new GFunctor1_void<GcMessageDlg, GcButton*>(this, &GcMessageDlg::clicked));
        b->setBounds(x, y, kButtonWidth, kButtonHeight);
        InsertGcComponent(b);
        buttons.push_back(b);
        x += kButtonWidth + kMargin;
    }

    if (dontShowBox)
        dontShowBox->setBounds(kMargin, y - kCheckBoxHeight - kGap, w - 2 * kMargin, kCheckBoxHeight);

    SetFormSize(GSize(w + GetNcWidth(false), h + GetNcHeight(false)));
    // Placed again now that the content gave the dialog its size.
    PlaceOnMainWindow();
}

int GcMessageDlg::CloseAnswer() const
{
    // A Cancel button makes closing the window mean Cancel; a lone button with an answer, such as
    // a box with only OK, makes closing give that answer.
    if (std::any_of(buttons.begin(), buttons.end(), [](GcButton* b) { return b->tag == mdCancel; }))
        return mdCancel;
    if (buttons.size() == 1 && isAnswer(buttons[0]->tag))
        return buttons[0]->tag;
    return mdCancel;
}

bool GcMessageDlg::KeyDownHook(unsigned key, bool firstPress, TShiftState shift)
{
    // Escape goes through mrCancel, so Execute then turns it into CloseAnswer's value.
    if (key == VK_ESCAPE && Modal()) {
        SetModalResult(mrCancel);   // answered as closing the window is
        return true;
    }
    if (key == VK_RETURN && Modal() && !buttons.empty()) {
        // Return presses the focused button, or the first button when no button has the focus.
        GcButton* chosen = buttons[0];
        for (GcButton* b : buttons)
            if (b->hasFocus())
                chosen = b;
        clicked(chosen);
        return true;
    }
    return DialogSkinForm::KeyDownHook(key, firstPress, shift);
}

void GcMessageDlg::clicked(GcButton* button)
{
    // Only the low byte of the tag is used. A tag that is not an answer sets no modal result and
    // leaves answeredByButton false.
    answeredByButton = isAnswer(button->tag & 0xFF);
    switch (button->tag & 0xFF) {
    case mdOk:
        SetModalResult(mrOk);
        break;
    case mdCancel:
        SetModalResult(mrCancel);
        break;
    case mdYes:
        SetModalResult(mrYes);
        break;
    case mdNo:
        SetModalResult(mrNo);
        break;
    default:
        break;
    }
}

int GcMessageDlg::Execute()
{
    // With no settings file (null), no answer is looked up and none is written.
    const std::unique_ptr<GIniFile> ini(guiContext().openUserIni());
    if (ini && dialogId != 0) {
        // An answer counts only when this box offers it: a settings file edited by hand (or a
        // close with the box ticked) must not answer a question with a button it does not have.
        const int stored = readStored(*ini, dialogId);
        if (stored != mdNone
            && std::any_of(buttons.begin(), buttons.end(), [stored](GcButton* b) { return b->tag == stored; }))
            return stored;
    }
    int answer = mdNone;
    answeredByButton = false;
    // Any modal result other than the four listed ones leaves the answer as mdNone.
    switch (ShowModal()) {
    case mrOk:
        answer = mdOk;
        break;
    case mrCancel:
        answer = mdCancel;
        break;
    case mrYes:
        answer = mdYes;
        break;
    case mrNo:
        answer = mdNo;
        break;
    default:
        break;
    }
    // Closed without a button (the title bar's Close, Escape): the answer closing gives, never
    // remembered, since it would silently answer every later question with it.
    if (!answeredByButton && answer == mdCancel)
        answer = CloseAnswer();
    // An answer is remembered only when a button gave it, the check box exists and is ticked, and
    // the settings file opened.
    if (answeredByButton && dontShowBox && dontShowBox->isChecked() && ini)
        ini->writeInt(kSection, keyOf(dialogId), answer);
    return answer;
}

// This works without an instance of the dialog; it returns mdNone when the settings file cannot be
// opened.
int GcMessageDlg::GetStoredResult(std::uint8_t dialogId)
{
    const std::unique_ptr<GIniFile> ini(guiContext().openUserIni());
    return ini ? readStored(*ini, dialogId) : mdNone;
}

void GcMessageDlg::SetStoredResult(std::uint8_t dialogId, int answer)
{
    const std::unique_ptr<GIniFile> ini(guiContext().openUserIni());
    // The value is written as given, without a check; readStored ignores it later if it is not an
    // answer.
    if (ini)
        ini->writeInt(kSection, keyOf(dialogId), answer);
}
