// PaintToolMode: base of the six tools that paint an effect with the brush.
#include "canvas/tools/PaintToolMode.h"

#include "libs/GCL/GStringTable.h"

GString PaintToolMode::sessionCaption() const
{
    return LoadRStrG(id() == tmPen ? 49349 : 49715);
}
