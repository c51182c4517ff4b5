// Inside the layer: the Qt menu that shows a menu item's sub-items.
#pragma once
#include "platform/vcl/Menus.h"

#include <map>

class QAction;
class QMenu;

namespace pmvcl {

// Fills menu with the visible sub-items of item: "-" as separators, sub-menus for items with
// sub-items, check marks, radio groups and disabled entries as the items say. actions maps every
// entry that can be chosen to its item.
void buildQtMenu(QMenu& menu, TMenuItem& item, std::map<QAction*, TMenuItem*>& actions);

} // namespace pmvcl
