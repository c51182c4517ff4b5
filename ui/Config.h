// The user's settings as fields, read from the per-user settings file at start and written at close.
#pragma once
#include "libs/GCL/GColor.h"
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GSize.h"
#include "libs/GCL/GString.h"

#include <cstdint>

class Gradients;
struct Gradient;

// Only the colours and the two dialog sizes have constructor defaults; every other field gets its
// working value from the settings file when the main window is built.
struct Config {
    GColor paintColor{0, 0, 0, 0};
    // Background of dialogs, panels and containers.
    GColor panelColor{235, 236, 238, 255};
    // Fills the picture window outside the picture.
    GColor viewBackgroundColor{0x77, 0x77, 0x77, 255};
    // Background of the panel that holds the picture windows.
    GColor framePanelColor{205, 207, 211, 255};
    uint8_t allowUndo = 0;
    uint8_t allowRedo = 0;
    uint8_t limitSteps = 0;
    uint8_t limitSize = 0;
    int32_t maxSteps = 0;
    int32_t maxMB = 0;
    uint8_t twainAvailable = 0;
    uint8_t scanRunning = 0;
    uint8_t monitorGammaEnabled = 0;
    double gammaRed = 0.0;
    double gammaGreen = 0.0;
    double gammaBlue = 0.0;
    uint8_t keepPaintLayerAtEffectSwitch = 0;
    GFileName loadDir;
    GFileName saveDir;
    GFileName maskLoadDir;
    GFileName maskSaveDir;
    uint8_t showNewsCenter = 0;
    uint8_t jpx = 0;
    uint8_t jpxImportDescription = 0;
    GString filterPluginDirs;
    uint8_t filterPluginSubs = 0;
    uint8_t filterPluginType = 0;
    uint8_t readExif = 0;
    uint8_t autoSize = 0;
    int32_t recentFilesNumber = 0;
    int32_t slideshowInterval = 0;
    int32_t slideshowDisplay = 0;
    uint8_t slideshowLoop = 0;
    GSize rotDlgSize{0, 0};
    GSize mergeDlgSize{0, 0};
    uint8_t defaultSaveFormat = 0;
    // The program's gradient library and its current gradient (one of the library's, or none),
    // made and freed by the main window; a copy of the settings shares them.
    Gradients* theGradients = nullptr;
    Gradient* theCurrentGradient = nullptr;
};

// The program's one settings object.
extern Config theConfig;

// Pixel rows of the 24-bit bitmaps that travel with pictures, in and out of tight 32-bit rows.
// A 24-bit row holds width pixels of blue, green, red and width % 4 bytes of padding, which makes
// it a multiple of 4 bytes long; its rows run bottom-up. The 32-bit rows run top-down, 4 bytes a
// pixel. source and target must hold the whole picture in their form.
// The first 24-bit row read is the last of the source; the fourth byte of each target pixel is 0.
void expandRows24To32(const uint8_t* source, uint8_t* target, int width, int height);
// The reverse: the fourth byte is dropped, the first 32-bit row becomes the last 24-bit row, and
// padding bytes are left as they are.
void packRows32To24(const uint8_t* source, uint8_t* target, int width, int height);
