// Sets of control ids written as ranges, the form in which sessions state their rules.
#pragma once
#include "model/undo/Session.h"

#include <initializer_list>

struct ControlRange {
    PM::ControlID first;
    PM::ControlID last;
};

inline bool inControls(PM::ControlID id, std::initializer_list<ControlRange> ranges)
{
    for (const ControlRange& r : ranges) {
        if (id >= r.first && id <= r.last)
            return true;
    }
    return false;
}
