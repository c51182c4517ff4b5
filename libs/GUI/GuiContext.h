// What the toolkit needs of the application shell, in one place: the services it draws from, the
// window it parks unplaced controls on, the panel colour, the product title, the user's settings
// and the main window. The start-up code fills it before the first window is made; tests fill it
// in their fixtures. The toolkit never reaches up into the application itself.
#pragma once
#include "libs/GCL/GColor.h"
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GString.h"

class GIniFile;
class LoaderSrv;
class SkinSrv;
class TForm;
class TWinControl;

class GuiContext {
public:
    // The skin service (owned by the application shell); null until it is made.
    SkinSrv* skinSrv = nullptr;
    // The loader service the skins decode their images with; null until it is made.
    LoaderSrv* loaderSrv = nullptr;
    // The program folder, ending with "/"; empty means the folder of the running program.
    GFileName programFolder;
    // The default parent of widget host windows and of controls that are not placed yet.
    TWinControl* parkingWindow = nullptr;
    // The background of skinned forms, widgets, panels and the preview box (0xEEECEB).
    GColor panelColor{235, 236, 238, 0};
    // The maker's and the product's names for the product title.
    GString makerName;
    GString productName = "PictoMender";
    // The per-user settings file; empty when there is none.
    GFileName userIniPath;
    // The main window, once made; dialogs centre on it.
    TForm* mainWindow = nullptr;

    // The program folder as set, else the folder of the running program.
    GFileName folder() const;
    // "<maker> " when asked (and known), the product's name, and " <major>.<minor>" when asked (a trailing
    // ".0" dropped).
    GString productTitle(bool withMaker, bool withVersion) const;
    // The user's settings file as a new object the caller deletes; null when there is none.
    GIniFile* openUserIni() const;
};

// The one toolkit context of the process.
GuiContext& guiContext();
