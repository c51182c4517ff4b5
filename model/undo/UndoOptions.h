// The user's undo settings that a picture applies to its undo lists.
#pragma once

struct UndoOptions {
    bool enabled = true;
    bool redo = true;
    bool limitSteps = false;
    bool limitSize = false;
    int maxSteps = 0;
    int maxMiB = 0;
};
