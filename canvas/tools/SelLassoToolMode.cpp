// SelLassoToolMode: selects along a free or magnetic lasso path.
#include "canvas/tools/SelLassoToolMode.h"

#include "canvas/PictureWindow.h"
#include "canvas/Shell.h"
#include "model/picture/Picture.h"

namespace {
constexpr uint8_t lassoSessionKind = 9;
}

bool SelLassoToolMode::autoScroll(bool leftButtonDown) const
{
    if (leftButtonDown)
        return false;
    const PictureWindow* window = Shell::activeWindow();
    const PM::Picture* picture = window ? window->picture() : nullptr;
    return picture && picture->findModalSession(lassoSessionKind) != nullptr;
}
