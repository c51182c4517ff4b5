// The items of menus made in code, kept by name so that the window, and its tests, can find one
// again.
#pragma once
#include "platform/vcl/Menus.h"

#include <string>
#include <utility>
#include <vector>

class NamedMenuItems {
public:
    // A new item at the end of parent, with the caption ("-" a separator) and the click handler;
    // kept under name unless name is null.
    TMenuItem* add(TMenuItem* parent, const char* name, const std::string& caption, TMenuNotifyEvent onClick = {})
    {
        auto* item = new TMenuItem;
        item->Caption = caption;
        item->OnClick = std::move(onClick);
        parent->Add(item);
        if (name)
            items_.emplace_back(name, item);
        return item;
    }

    // The first item kept under name; null when none is.
    TMenuItem* find(const std::string& name) const
    {
        for (const auto& [n, item] : items_)
            if (n == name)
                return item;
        return nullptr;
    }

private:
    std::vector<std::pair<std::string, TMenuItem*>> items_;
};
