// PaintToolMode: base of the six tools that paint an effect with the brush.
#include "canvas/tools/PaintToolMode.h"

#include "canvas/PictureWindow.h"
#include "canvas/brush/Brush.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/session/ModalSessions.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "toolpanels/PaintToolModeDlg.h"

#include "libs/GCL/GStringTable.h"

#include <string>

namespace {

// Bits of mouseMove's shift argument that tell which buttons are held.
constexpr uint8_t leftHeld = 8;
constexpr uint8_t rightHeld = 16;

} // namespace

// The panel is made with the brush templates and handed to setTemplatePanel only when something
// first asks for it.
PaintToolMode::PaintToolMode()
    : panel_([this] {
          auto panel = std::make_unique<PaintToolModeDlg>(brushTemplates());
          setTemplatePanel(panel.get());
          return panel;
      })
{
}

PaintToolMode::~PaintToolMode()
{
    // panel_ is destroyed after this body, so the pointer given to setTemplatePanel is withdrawn
    // first.
    setTemplatePanel(nullptr);
}

GString PaintToolMode::sessionCaption() const
{
    return LoadRStrG(id() == tmPen ? 49349 : 49715);
}

ToolParamsDlg* PaintToolMode::optionPanel()
{
    return panel_.get();
}

void PaintToolMode::showStrokeStatus(const GPoint& p)
{
    GString text;
    // In the line style during a stroke, shows the start, pointer and extent: start (10,20) and
    // pointer (15,18) give (10,20)->(15,18)  [5,-2].
    if (panel().isLineStyle() && isStroking()) {
        const GPoint s = lastPoint_;
        text = GString(("(" + std::to_string(s.x) + "," + std::to_string(s.y) + ")->(" + std::to_string(p.x) + "," +
                        std::to_string(p.y) + ")  [" + std::to_string(p.x - s.x) + "," + std::to_string(p.y - s.y) +
                        "]")
                           .c_str());
    } else {
        text = positionText(p);
    }
    showStatus(text + " " + statusHint());
}

void PaintToolMode::mouseDown(PictureWindow* frame, const GPoint&, const GPoint& p, uint8_t, int button)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    // No new stroke starts while one is under way, or without a picture, a brush or the subclass's
    // consent.
    if (!picture || !brush() || isStroking() || !canStart())
        return;
    PM::Layer* layer = picture->currentLayer();
    if (!layer)
        return;
    auto* session = new PM::PaintModalSession(layer, effectId(), brush(), sessionCaption(), uint8_t(panel().mixOp()),
                                              panel().mixTransparency());
    if (!picture->startModalSession(session))
        return;
    beginStroke();
    // The stroke is begun before this check, so a refused layer effect ends both the stroke and
    // the session, with code 2 where mouseUp passes 1.
    if (!acceptsLayerEffect(layer->effect())) {
        endStroke();
        picture->endModalSession(2);
        return;
    }
    strokePicture_ = picture;
    lastPoint_ = p;
    // In the line style the press only places a zero-length line; otherwise it paints a dot, with
    // the right button erasing.
    if (panel().isLineStyle()) {
        line().setFrame(frame);
        line().setSegment(p, p);
        line().update(false);
    } else {
        paintLine(*picture, *brush(), p, p, button == 1 ? PM::dmErase : PM::dmPaint);
        setStrokeRefresh(frame, true);
    }
}

void PaintToolMode::mouseMove(PictureWindow* frame, const GPoint&, const GPoint& p, uint8_t shift)
{
    outline().setFrame(frame);
    outline().setPosition(p.x, p.y);
    outline().update(true);
    showStrokeStatus(p);
    // The outline follows the pointer even between strokes, but painting needs a stroke on this
    // same picture.
    if (!isStroking() || !strokePicture_ || !frame || frame->picture() != strokePicture_)
        return;
    if (panel().isLineStyle()) {
        line().setEnd(p);
        line().update(false);
        return;
    }
    const bool left = shift & leftHeld, right = shift & rightHeld;
    // Paints only when exactly one button is held; lastPoint_ advances anyway, so no segment
    // bridges a pause.
    if (left != right)
        paintLine(*strokePicture_, *brush(), lastPoint_, p, right ? PM::dmErase : PM::dmPaint);
    lastPoint_ = p;
}

void PaintToolMode::mouseUp(PictureWindow* frame, const GPoint&, const GPoint& p, uint8_t, int button)
{
    if (!panel().isLineStyle())
        setStrokeRefresh(frame, false);
    else
        showStrokeStatus(p);
    if (!isStroking())
        return;
    PM::Picture* picture = strokePicture_;
    // Cleared before the session ends, so a later move paints nothing.
    strokePicture_ = nullptr;
    if (panel().isLineStyle()) {
        line().setVisible(false);
        // The line style paints its segment only now; any other button ends the session without
        // painting.
        if (picture && (button == 0 || button == 1))
            paintLine(*picture, *brush(), lastPoint_, p, button == 1 ? PM::dmErase : PM::dmPaint);
    }
    endStroke();
    if (picture)
        picture->endModalSession(1);
}
