// BrushToolMode: base of the tools that work with a brush.
#include "canvas/tools/BrushToolMode.h"

#include "canvas/brush/Brush.h"
#include "canvas/brush/BrushSrv.h"
#include "canvas/frame/PicFrame.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "toolpanels/PaintToolModeDlg.h"

#include <algorithm>
#include <vector>

// Both overlays are members, registered once here, and they live exactly as long as the tool.
BrushToolMode::BrushToolMode()
{
    ownOverlays().push_back(&outline_);
    ownOverlays().push_back(&line_);
}

BrushToolMode::~BrushToolMode()
{
    // Detaches the change listener so the service cannot call back into a destroyed tool.
    stopWatching();
}

void BrushToolMode::stopWatching()
{
    // The listener is taken off only while brushSrv() still returns the watched service. Otherwise
    // the pointer is just dropped.
    if (watched_ && brushSrv() == watched_)
        watched_->removeChangeListener(&templatesChanged_);
    watched_ = nullptr;
    panelListener_ = nullptr;
}

PaintToolModeDlg::BrushTemplates BrushToolMode::brushTemplates()
{
    PaintToolModeDlg::BrushTemplates t;
    // The names are collected anew at each call. With no brush service the list is empty.
    t.names = [] {
        std::vector<GString> names;
        if (BrushSrv* service = brushSrv())
            for (PM::Brush* b : service->brushes())
                names.push_back(b->name());
        return names;
    };
    t.apply = [this](const GString& name) { selectTemplate(name); };
    // Only one listener is held at a time: a second call while watching is ignored and keeps the
    // first listener until removeListener.
    t.addListener = [this](std::function<void()> listener) {
        BrushSrv* service = brushSrv();
        if (!service || watched_)
            return;
        panelListener_ = std::move(listener);
        watched_ = service;
        service->addChangeListener(&templatesChanged_);
    };
    t.removeListener = [this] { stopWatching(); };
    return t;
}

void BrushToolMode::setStrokeRefresh(PictureWindow* frame, bool on)
{
    if (auto* picFrame = dynamic_cast<TPicFrame*>(frame))
        picFrame->SetBrushRepeat(on);
}

void BrushToolMode::takeStartTemplate(int index)
{
    BrushSrv* service = brushSrv();
    if (!service)
        return;
    setBrush(service->brushAt(index)->clone());
}

void BrushToolMode::templatesChanged(BrushSrv*)
{
    if (panelListener_)
        panelListener_();
}

void BrushToolMode::setTemplatePanel(PaintToolModeDlg* panel)
{
    // templateTextSet_ separates "never named" from an empty name, so a panel made late receives
    // text only if some brush was shown.
    templatePanel_ = panel;
    if (panel && templateTextSet_)
        panel->setTemplateText(templateText_);
}

void BrushToolMode::showTemplateText(const GString& text)
{
    // The text is kept even with no panel, for setTemplatePanel to pass on.
    templateText_ = text;
    templateTextSet_ = true;
    if (templatePanel_)
        templatePanel_->setTemplateText(text);
}

void BrushToolMode::brushChanged()
{
    PM::Brush* b = brush();
    if (b) {
        showTemplateText(b->name());
        // After each brush change the combo shows the plain name, and the next edit appends a
        // star, e.g. "Soft" then "Soft*".
        b->setChangeCallback(new GFunctor1_void<BrushToolMode, PM::Brush*>(this, &BrushToolMode::onBrushEdited));
    }
    // The outline follows the brush even when it is null.
    outline_.setBrush(b);
}

void BrushToolMode::onBrushEdited(PM::Brush* b)
{
    if (b)
        showTemplateText(b->name() + "*");
    outline_.setBrush(b);
}

void BrushToolMode::selectTemplate(const GString& name)
{
    BrushSrv* service = brushSrv();
    // An unknown name or a missing service leaves the current brush as it is.
    if (PM::Brush* t = service ? service->findByName(name) : nullptr)
        setBrush(t->clone());
}

void BrushToolMode::paintLine(PM::Picture& picture, PM::Brush& brush, GPoint from, GPoint to, int mode)
{
    // Selection dabs go to the picture's selection, in the background's coordinates.
    const bool intoSelection = mode == PM::dmSelectAdd || mode == PM::dmSelectSubtract;
    PM::Layer* layer = intoSelection ? picture.background() : picture.currentLayer();
    // When there is no layer or the picture's paintLine refuses, nothing is invalidated.
    if (!layer || !picture.paintLine(from, to, &brush, mode, false))
        return;
    const GPoint pos = layer->position();
    // The segment is measured in layer coordinates and the bounds are shifted back. Example: layer
    // at (100,50), from (120,60) becomes (20,10), and bounds of left 15 become 115 in the picture.
    const GRect r = brush.segmentBounds(GPoint(from.x - pos.x, from.y - pos.y), GPoint(to.x - pos.x, to.y - pos.y),
                                        layer->effect());
    picture.invalidate(ClipRect(r.left + pos.x, r.top + pos.y, r.right + pos.x, r.bottom + pos.y));
}
