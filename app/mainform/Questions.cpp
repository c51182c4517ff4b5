// The main window's questions with their own buttons and answers the user asked to keep.
#include "app/mainform/MainForm.h"

#include "ui/skin/GcMessageDlg.h"

int TMainForm::AskQuestion(int dialogId, const GString& text, const std::vector<QuestionButton>& buttons)
{
    MsgDlgButtons definitions;
    for (const QuestionButton& b : buttons)
        definitions.push_back(MsgDlgButton{b.result, b.text});
    GcMessageDlg dialog(this, text, std::uint8_t(dialogId), 1, definitions);
    return dialog.Execute();
}
