// Paint (effect 36).
#include "effects/painting/FxPaint.h"

#include "libs/GCL/GStringTable.h"

GString FxPaint::displayName() const
{
    // The display name is looked up in the string table by number.
    return LoadRStrG(49715);
}
