// PaintToolMode: base of the six tools that paint an effect with the brush, one paint session and
// one undo step per stroke.
#pragma once
#include "canvas/tools/BrushToolMode.h"
#include "canvas/tools/LazyPanel.h"

#include <memory>

class PaintToolModeDlg;

namespace PM {
class Effect;
}

class PaintToolMode : public BrushToolMode {
public:
    PaintToolMode();
    ~PaintToolMode() override;

    // The effect the brush paints.
    virtual int effectId() const = 0;
    // Names the paint session's undo step.
    virtual GString sessionCaption() const;
    virtual bool acceptsLayerEffect(PM::Effect*) { return true; }
    virtual bool canStart() const { return true; }
    virtual GString statusHint() const { return GString(); }

    ToolParamsDlg* optionPanel() override;
    PaintToolModeDlg& panel() { return *panel_; }

    // Left paints, right erases; in the line style the segment is painted at the release.
    void mouseDown(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                   int button) override;
    void mouseMove(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift) override;
    void mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                 int button) override;

protected:
    // The position text and the hint; in the line style the line's ends and extent instead.
    void showStrokeStatus(const GPoint& picturePoint);

private:
    LazyPanel<PaintToolModeDlg> panel_;
    // The picture whose paint session this stroke opened.
    PM::Picture* strokePicture_ = nullptr;
};
