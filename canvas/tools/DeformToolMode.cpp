// DeformToolMode: base of the tools that work through a transform frame.
#include "canvas/tools/DeformToolMode.h"

namespace {

// System cursor ids of the skinned forms.
constexpr GMouseCursorIcon cursorCross = -3;
constexpr GMouseCursorIcon cursorNo = -7;
constexpr GMouseCursorIcon cursorSizeAll = -8;
constexpr GMouseCursorIcon cursorSizeNESW = -9;
constexpr GMouseCursorIcon cursorSizeNS = -10;
constexpr GMouseCursorIcon cursorSizeNWSE = -11;
constexpr GMouseCursorIcon cursorSizeWE = -12;

} // namespace

DeformToolMode::DeformToolMode() : frame_(new DeformationOvOb)
{
    ownOverlays().push_back(frame_);
}

DeformToolMode::~DeformToolMode()
{
    delete frame_;
}

GMouseCursorIcon DeformToolMode::cursorIcon(uint8_t code)
{
    switch (code) {
    case 0:
        return cursorSizeWE;
    case 1:
        return cursorSizeNS;
    case 2:
        return cursorSizeNWSE;
    case 3:
        return cursorSizeNESW;
    case 12:
        return 20;
    case 13:
        return 21;
    case 14:
        return cursorSizeAll;
    case 16:
        return cursorNo;
    default:
        // The rotate cursors 4..11 are program cursors 12..19.
        if (code >= 4 && code <= 11)
            return GMouseCursorIcon(code + 8);
        return cursorCross;
    }
}
