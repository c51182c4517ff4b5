// The system's common dialogs that the program calls (font and colour) and the system beep, each
// with a hook so that tests answer instead of a user.
#pragma once
#include "platform/vcl/VclTypes.h"

#include <cstdint>
#include <functional>

// ---- Font dialog ------------------------------------------------------------------------------

struct LOGFONT {
    std::int32_t lfHeight = 0;   // < 0: character height in pixels; > 0: cell height
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;   // 400 normal, 700 bold
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};

constexpr std::uint32_t CF_SCREENFONTS = 0x00000001;
constexpr std::uint32_t CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr std::uint32_t CF_EFFECTS = 0x00000100;
constexpr std::uint32_t CF_SCALABLEONLY = 0x00020000;
constexpr std::uint16_t SCREEN_FONTTYPE = 0x2000;

struct CHOOSEFONT {
    std::uint32_t lStructSize = 60;
    HWND hwndOwner = 0;
    void* hDC = nullptr;
    LOGFONT* lpLogFont = nullptr;   // edited in place
    std::int32_t iPointSize = 0;    // tenths of a point, set on return
    std::uint32_t Flags = 0;
    COLORREF rgbColors = 0;         // with CF_EFFECTS: the text colour, edited in place
    std::uint16_t nFontType = 0;
};

// Lets the user pick a font, starting from *lpLogFont when CF_INITTOLOGFONTSTRUCT is set. On
// confirmation the record is rewritten (the height as a character height in pixels at 96 dpi,
// iPointSize in tenths of a point) and the answer is true; false when cancelled or when nobody can
// answer (a headless run). With CF_EFFECTS the dialog also offers the text colour (rgbColors).
bool ChooseFont(CHOOSEFONT* request);

// ---- Colour dialog ----------------------------------------------------------------------------

constexpr std::uint32_t CC_RGBINIT = 0x00000001;
constexpr std::uint32_t CC_FULLOPEN = 0x00000002;

struct CHOOSECOLOR {
    std::uint32_t lStructSize = 36;
    HWND hwndOwner = 0;
    COLORREF rgbResult = 0;             // the start colour with CC_RGBINIT; the choice on return
    COLORREF* lpCustColors = nullptr;   // 16 custom colours, kept by the dialog
    std::uint32_t Flags = 0;
};

// Lets the user pick a colour; true with rgbResult set when confirmed, false when cancelled or
// when nobody can answer.
bool ChooseColor(CHOOSECOLOR* request);

// ---- Beep -------------------------------------------------------------------------------------

constexpr unsigned MB_BEEP_OK = 0x00000000;   // MB_OK: the default sound
constexpr unsigned MB_BEEP_SIMPLE = 0xFFFFFFFF;
bool MessageBeep(unsigned type);

namespace pmvcl {

// Tests answer instead of a user: each hook gets the request to fill and answers as the dialog
// would. An empty hook gives the real dialog back; each returns the hook set before.
using ChooseFontHook = std::function<bool(CHOOSEFONT&)>;
ChooseFontHook setChooseFontHook(ChooseFontHook hook);
using ChooseColorHook = std::function<bool(CHOOSECOLOR&)>;
ChooseColorHook setChooseColorHook(ChooseColorHook hook);
using MessageBeepHook = std::function<void(unsigned type)>;
MessageBeepHook setMessageBeepHook(MessageBeepHook hook);

} // namespace pmvcl
