// The five kinds of skinned form the editor's windows derive from; each only sets the frame's
// flags, its placement and its skin.
#pragma once
#include "ui/skin/SkinForm.h"

// The main window: menu bar, minimise and maximise; it applies its own skin.
class MainSkinForm : public SkinForm {
public:
    MainSkinForm(TForm* owner, bool createEmpty);
};

// Sizeable tool and browser windows, centred on the screen.
class ResizeSkinForm : public SkinForm {
public:
    ResizeSkinForm(TForm* owner, bool createEmpty);
};

// Picture windows docked in the main window's picture area: they maximise inside the panel.
class PictureFrameSkinForm : public ResizeSkinForm {
public:
    PictureFrameSkinForm(TForm* owner, bool createEmpty, SkinFramePanel* panel);
};

// Fixed-size dialogs, centred on the main window within the work area.
class DialogSkinForm : public SkinForm {
public:
    DialogSkinForm(TForm* owner, bool createEmpty);
};

// The thumbnail browser panes: neither movable nor sizeable.
class ScrollSkinForm : public SkinForm {
public:
    ScrollSkinForm(TForm* owner, bool createEmpty);
};
