// The questions the document model asks the user, shown in the system message box.
#include "model/undo/UserQuestion.h"

#include "libs/GCL/GString.h"

#include "platform/win32/MessageBox.h"

QuestionAnswer askYesNoCancel(const GString& question)
{
    const int answer = pmwin32::messageBox(
        {"PictoMender", question.c_str(), pmwin32::MB_YESNOCANCEL | pmwin32::MB_ICONWARNING});
    switch (answer) {
    case pmwin32::IDYES:
        return QuestionAnswer::Yes;
    case pmwin32::IDNO:
        return QuestionAnswer::No;
    default:
        return QuestionAnswer::Cancel; // Cancel, a closed box, or any other answer
    }
}
