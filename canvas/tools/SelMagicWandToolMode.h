// SelMagicWandToolMode: selects the area of like colour under the click.
#pragma once
#include "canvas/tools/LazyPanel.h"
#include "canvas/tools/ToolMode.h"

#include <memory>

class SelMagicWandToolModeDlg;

class SelMagicWandToolMode : public ToolMode {
public:
    SelMagicWandToolMode();
    ~SelMagicWandToolMode() override;

    ToolModeID id() const override { return tmMagicWand; }
    uint8_t group() const override { return 4; }
    GString name() const override { return "MagicWand"; }
    ToolParamsDlg* optionPanel() override;
    SelMagicWandToolModeDlg& panel() { return *panel_; }

    // A left press selects around the point; on an object it makes the object current instead.
    void mouseDown(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                   int button) override;
    void mouseMove(PictureWindow* frame, const GPoint&, const GPoint& picturePoint, uint8_t) override;
    void mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                 int button) override;

private:
    LazyPanel<SelMagicWandToolModeDlg> panel_;
};
