// BrushToolMode: base of the tools that work with a brush.
#include "canvas/tools/BrushToolMode.h"

#include "canvas/brush/Brush.h"
#include "canvas/brush/BrushSrv.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "toolpanels/PaintToolModeDlg.h"

#include <algorithm>
#include <vector>

BrushToolMode::BrushToolMode()
{
    ownOverlays().push_back(&outline_);
    ownOverlays().push_back(&line_);
}

BrushToolMode::~BrushToolMode()
{
    if (watched_ && brushSrv() == watched_)
        watched_->removeChangeListener(&templatesChanged_);
}

void BrushToolMode::takeStartTemplate(int index)
{
    BrushSrv* service = brushSrv();
    if (!service)
        return;
    setBrush(service->brushAt(index)->clone());
    if (templatePanel_ && !watched_) {
        watched_ = service;
        service->addChangeListener(&templatesChanged_);
        refillTemplates(service);
    }
}

void BrushToolMode::refillTemplates(BrushSrv* service)
{
    if (!templatePanel_ || !service)
        return;
    std::vector<GString> names;
    for (PM::Brush* b : service->brushes())
        names.push_back(b->name());
    templatePanel_->setTemplateNames(std::move(names));
}

void BrushToolMode::brushChanged()
{
    PM::Brush* b = brush();
    if (b) {
        if (templatePanel_)
            templatePanel_->setTemplateText(b->name());
        b->setChangeCallback(new GFunctor1_void<BrushToolMode, PM::Brush*>(this, &BrushToolMode::onBrushEdited));
    }
    outline_.setBrush(b);
}

void BrushToolMode::onBrushEdited(PM::Brush* b)
{
    if (templatePanel_ && b)
        templatePanel_->setTemplateText(b->name() + "*");
    outline_.setBrush(b);
}

void BrushToolMode::selectTemplate(const GString& name)
{
    BrushSrv* service = brushSrv();
    if (PM::Brush* t = service ? service->findByName(name) : nullptr)
        setBrush(t->clone());
}

void BrushToolMode::paintLine(PM::Picture& picture, PM::Brush& brush, GPoint from, GPoint to, int mode)
{
    PM::Layer* layer = picture.currentLayer();
    if (!layer || !picture.paintLine(from, to, &brush, mode, false))
        return;
    const GPoint pos = layer->position();
    const GRect r = brush.segmentBounds(GPoint(from.x - pos.x, from.y - pos.y), GPoint(to.x - pos.x, to.y - pos.y),
                                        layer->effect());
    picture.invalidate(ClipRect(r.left + pos.x, r.top + pos.y, r.right + pos.x, r.bottom + pos.y));
}
