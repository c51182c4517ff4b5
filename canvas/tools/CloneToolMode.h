// CloneToolMode: paints pixels copied from a source point, defined by a Shift-click or a right
// click, at the offset between that point and where the first stroke after it starts.
#pragma once
#include "canvas/tools/PaintToolMode.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"

class CloneToolMode : public PaintToolMode {
public:
    CloneToolMode();
    ~CloneToolMode() override;

    ToolModeID id() const override { return tmClone; }
    uint8_t group() const override { return 3; }
    GString name() const override { return "Clone"; }
    int effectId() const override { return 34; }
    GString sessionCaption() const override { return LoadRStrG(49639); }

    bool canStart() const override { return cloning_; }
    // Hands a clone effect the source layer and the offset.
    bool acceptsLayerEffect(PM::Effect* effect) override;
    GString statusHint() const override;

    void mouseDown(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                   int button) override;
    void mouseMove(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift) override;
    void mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                 int button) override;

    // The source layer is gone: no source until a new one is defined.
    void forgetSource(PM::Layer* layer);
    // Puts the marker where the pixel now under the pointer is copied from.
    void updateMarker(PictureWindow* frame, const GPoint& layerPoint);

    PM::Layer* sourceLayer() const { return sourceLayer_; }
    GPoint offset() const { return offset_; }
    CloneSrcOvOb& marker() { return marker_; }

private:
    void stopWatchingSource();

    PictureWindow* sourceWindow_ = nullptr;
    PM::Layer* sourceLayer_ = nullptr;
    GPoint sourcePoint_;
    GPoint offset_;
    bool offsetPending_ = false;
    bool cloning_ = false;
    CloneSrcOvOb marker_;
};
