// The questions the document model asks the user, shown in the system message box.
#pragma once

class GString;

enum class QuestionAnswer { Yes, No, Cancel };

// Shows the question with the buttons Yes, No and Cancel and the warning icon, titled with the
// application's title. Closing the box counts as Cancel.
QuestionAnswer askYesNoCancel(const GString& question);
