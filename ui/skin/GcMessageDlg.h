// GcMessageDlg: the editor's own message box. A fixed-size skinned dialog built in code: an
// optional warning icon, a word-wrapped text, a row of buttons the caller defines and, for a
// question with an id, a box "Do not display message again" whose answer is remembered in the
// user's settings file and given from there the next time without showing anything.
#pragma once
#include "libs/GCL/GString.h"
#include "libs/GCL/GVector.h"
#include "ui/skin/SkinFormKinds.h"

#include <cstdint>

class GcButton;
class GcCheckBox;
class GcImage;
class GcTextBlock;

// The answers of a message box, which are also its buttons' ids.
enum MsgDlgAnswer : int { mdNone = 0, mdOk = 1, mdCancel = 2, mdYes = 3, mdNo = 4 };

// One button, by its answer and its caption.
struct MsgDlgButton {
    int id = mdNone;
    GString caption;
};
// The buttons from left to right.
using MsgDlgButtons = GVector<MsgDlgButton>;

class GcMessageDlg : public DialogSkinForm {
public:
    // iconKind 1 shows the exclamation icon, any other value none. dialogId 0: no box to tick
    // and no remembered answer.
    GcMessageDlg(TForm* owner, const GString& text, std::uint8_t dialogId, int iconKind,
                 const MsgDlgButtons& buttons);
    ~GcMessageDlg() override;

    // The remembered answer when there is one, without showing the dialog; otherwise the dialog
    // runs modally and answers the chosen button. Closing the window or Escape answers Cancel
    // when the box has that button, else its only button, else mdCancel; Enter chooses the
    // focused button, else the first. With the box ticked an answer given by a button is
    // remembered for the id (closing remembers nothing). Call it once.
    int Execute();

    // The answer remembered for the id; mdNone when there is none or no settings file.
    static int GetStoredResult(std::uint8_t dialogId);
    // Remembers an answer for the id (nothing without a settings file).
    static void SetStoredResult(std::uint8_t dialogId, int answer);

    // The parts, for the toolkit's tests.
    GcTextBlock* GetTextBlock() const { return textBlock; }
    GcImage* GetIconImage() const { return iconImage; }
    GcCheckBox* GetDontShowBox() const { return dontShowBox; }
    const GVector<GcButton*>& GetButtons() const { return buttons; }

protected:
    bool KeyDownHook(unsigned key, bool firstPress, TShiftState shift) override;

private:
    void BuildLayout(const GString& text, int iconKind, const MsgDlgButtons& definitions);
    void clicked(GcButton* button);
    // What closing the box without a button answers.
    int CloseAnswer() const;

    std::uint8_t dialogId = 0;
    GcTextBlock* textBlock = nullptr;
    GcImage* iconImage = nullptr;
    GcCheckBox* dontShowBox = nullptr;
    GVector<GcButton*> buttons;
    bool answeredByButton = false;
};
