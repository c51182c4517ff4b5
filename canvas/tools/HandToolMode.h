// HandToolMode: scrolls the picture by dragging; also the temporary mode while the space bar is held.
#pragma once
#include "canvas/tools/ToolMode.h"

// The picture follows the pointer while the left button is held.
class HandToolMode : public ToolMode {
public:
    ToolModeID id() const override { return tmHand; }
    uint8_t group() const override { return 0; }
    GString name() const override { return GString(); }

    void mouseDown(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                   int button) override;
    void mouseMove(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint,
                   uint8_t shift) override;

private:
    GPoint press_;
    GPoint scrollAtPress_;
};
