// A brush line painted at once into a layer (never recorded), and the area a recorded stroke covers.
#pragma once
#include "model/undo/PicOp.h"

#include "model/picture/Picture.h"

#include "libs/GCL/GPoint.h"

#include <cstdint>

namespace PM {
class Effect;
class StrokeBrush;
}

// Modes 0 and 1 paint the layer's effect mask (0 also widens its bounds); 2 and 3 paint the
// selection (2 also widens its bounds). The tools' flag is accepted for their calls; the layer's
// line takes none.
class PicOpDrawLine : public NoBackupLayerPicOp {
public:
    PicOpDrawLine(PM::Picture* picture, int layerIndex, bool /*flag*/, GPoint from, GPoint to,
                  PM::StrokeBrush* brush, int mode)
        : NoBackupLayerPicOp(picture, layerIndex), from_(from), to_(to), brush_(brush), mode_(mode)
    {
    }
    bool execute() override;
    // The brush's bounds of the segment with the layer's effect margin, in layer coordinates.
    ClipRect targetRect() const override;

private:
    GPoint from_;
    GPoint to_;
    PM::StrokeBrush* brush_;
    int mode_;
};

// The rectangle (picture coordinates) that painting the stroke would change; empty for fewer than
// two points. Starts the brush's stroke afresh and marks its restarts, drawing nothing.
ClipRect strokeBrushAlongPoints(const BrushStroke& points, PM::StrokeBrush& brush, const PM::Effect* effect);
