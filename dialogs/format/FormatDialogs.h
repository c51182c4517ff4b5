// The format option dialogs as the loader service reaches them: start-up installs them once,
// and the loader service shows them without knowing them.
#pragma once
#include "imageio/service/FormatOptionsDialogs.h"

class FormatOptionsDlg;
class LoaderSrv;

// Shows the dialog of the kind modally on the set; kOk after OK (the set holds the choices),
// kCancel otherwise (the set is untouched).
class FormatDialogs : public FormatOptionsDialogs {
public:
    int showModal(Dialog dialog, GParamSet& options) override;
    // The question in the program's message box with the warning icon, Yes and No.
    int askToContinue(const GString& text) override;
    // The dialog on screen while showModal runs, else null.
    static FormatOptionsDlg* shown();
};

// Hands the loader service the program's format option dialogs; start-up calls it once.
void installFormatOptionsDialogs(LoaderSrv& loader);
