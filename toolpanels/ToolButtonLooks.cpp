// The main window's calls that show a selection tool's chosen variant on its tool button.
#include "toolpanels/ToolButtonLooks.h"

#include <utility>

namespace {

ToolButtonLooks& looks()
{
    static ToolButtonLooks installed;
    return installed;
}

} // namespace

ToolButtonLooks setToolButtonLooks(ToolButtonLooks l)
{
    return std::exchange(looks(), std::move(l));
}

const ToolButtonLooks& toolButtonLooks()
{
    return looks();
}
