// The main window's questions with their own buttons and answers the user asked to keep.
#include "app/mainform/MainForm.h"

#include "libs/GCL/GIniFile.h"
#include "libs/GUI/GcSystemDialogs.h"

#include <memory>

int TMainForm::AskQuestion(int dialogId, const GString& text, const std::vector<QuestionButton>& buttons)
{
    if (buttons.empty())
        return 0;
    {
        std::unique_ptr<GIniFile> ini(OpenUserIni());
        if (ini) {
            const int kept = ini->readInt("MessageDlgResult", GString(dialogId), 0);
            for (const QuestionButton& b : buttons)
                if (b.result == kept)
                    return kept;
        }
    }
    // The system box offers yes, no and cancel in this order.
    const int answer = messageBox(text, buttons.size() >= 3 ? 4 : 3, 2, false);
    const std::size_t index = answer == mbrYes ? 0 : answer == mbrNo ? 1 : 2;
    return index < buttons.size() ? buttons[index].result : buttons.back().result;
}
