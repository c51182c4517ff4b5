// TextToolMode: creates and edits text objects.
#pragma once
#include "canvas/tools/ToolMode.h"

// Creates and edits text objects.
class TextToolMode : public ToolMode {
public:
    ToolModeID id() const override { return tmText; }
    uint8_t group() const override { return 0; }
    GString name() const override { return "Text"; }
    // The space bar types a blank while a text edit is open.
    bool allowsSpaceHand() const override { return !isEditing(); }
};
