// What the selection panels ask of the main window: to show the chosen variant on the main tool
// bar's button of their tool. The main window installs the calls at start; unset, nothing happens.
#pragma once

#include <functional>

struct ToolButtonLooks {
    // 0 rectangle, 1 ellipse.
    std::function<void(int)> selFormShape;
    // 0 free lasso, 1 magnetic lasso.
    std::function<void(int)> lassoMode;
};
// Answers the calls installed before.
ToolButtonLooks setToolButtonLooks(ToolButtonLooks looks);
const ToolButtonLooks& toolButtonLooks();
