// The service that holds the one instance of every tool mode and knows the current one.
#include "canvas/tools/ToolModeSrv.h"

#include "canvas/Shell.h"
#include "canvas/tools/CloneToolMode.h"
#include "canvas/tools/CropToolMode.h"
#include "canvas/tools/DeformationToolMode.h"
#include "canvas/tools/FloodFillToolMode.h"
#include "canvas/tools/GradientToolMode.h"
#include "canvas/tools/HandToolMode.h"
#include "canvas/tools/HorizonToolMode.h"
#include "canvas/tools/PaintBrushToolMode.h"
#include "canvas/tools/PaintPenToolMode.h"
#include "canvas/tools/PipetteToolMode.h"
#include "canvas/tools/RedEyesToolMode.h"
#include "canvas/tools/SelFormToolMode.h"
#include "canvas/tools/SelLassoToolMode.h"
#include "canvas/tools/SelMagicWandToolMode.h"
#include "canvas/tools/SelPaintToolMode.h"
#include "canvas/tools/SharpenToolMode.h"
#include "canvas/tools/SmoothToolMode.h"
#include "canvas/tools/TextToolMode.h"
#include "canvas/tools/WhiteBalanceToolMode.h"
#include "canvas/tools/ZoomToolMode.h"

namespace {
// The registered service, set by the first ToolModeSrv constructed.
ToolModeSrv* theService = nullptr;
} // namespace

ToolModeSrv* toolModeSrv()
{
    return theService;
}

ToolModeSrv::ToolModeSrv()
{
    // A second service leaves the registered one in place.
    if (!theService)
        theService = this;
    // The one list of modes, in the order they are made.
    ToolMode* all[] = {new ZoomToolMode,     new PaintBrushToolMode, new PaintPenToolMode,    new SelMagicWandToolMode,
                       new PipetteToolMode,  new SelFormToolMode,    new SelLassoToolMode,    new TextToolMode,
                       new GradientToolMode, new CropToolMode,       new SelPaintToolMode,    new DeformationToolMode,
                       new FloodFillToolMode, new RedEyesToolMode,   new SmoothToolMode,      new SharpenToolMode,
                       new CloneToolMode,    new HorizonToolMode,    new WhiteBalanceToolMode, new HandToolMode};
    // Modes are keyed by their id(), which is how mode(id), setMode and isSelectionMode find them.
    for (ToolMode* m : all)
        modes_[m->id()] = m;
}

ToolModeSrv::~ToolModeSrv()
{
    // Only the registered service clears the pointer, so destroying an unregistered one leaves
    // toolModeSrv() intact.
    if (theService == this)
        theService = nullptr;
    for (auto& [id, m] : modes_)
        delete m;
}

ToolMode* ToolModeSrv::current(bool includeTemporary) const
{
    // The temporary mode wins only when asked for and set. Otherwise the current mode is returned,
    // even while a temporary one exists.
    return includeTemporary && temporary_ ? temporary_ : current_;
}

ToolMode* ToolModeSrv::mode(ToolModeID id) const
{
    return modes_.valueOr(id, nullptr);
}

void ToolModeSrv::setMode(ToolModeID id)
{
    ToolMode* previous = current_;
    // An unregistered id leaves no current mode.
    current_ = mode(id);
    // With no active window only current_ changes. No activate or deactivate runs, so the new mode
    // gets no activate call. Picking the same id again deactivates and reactivates that mode.
    if (PictureWindow* window = Shell::activeWindow()) {
        if (previous)
            previous->deactivate(window);
        if (current_)
            current_->activate(window);
    }
}

ToolMode* ToolModeSrv::exchangeMode(ToolMode* mode)
{
    if (!mode)
        return nullptr;
    // Old is null when no mode had this id yet; the new mode is then simply added.
    ToolMode* old = modes_.valueOr(mode->id(), nullptr);
    modes_[mode->id()] = mode;
    // The current and temporary pointers move to the new instance so that neither keeps pointing
    // at the one the caller now owns.
    if (old && current_ == old)
        current_ = mode;
    if (old && temporary_ == old)
        temporary_ = mode;
    return old;
}

bool ToolModeSrv::isSelectionMode(ToolModeID id) const
{
    const ToolMode* m = mode(id);
    // Group 4 is the selection group, and an unknown id counts as no selection mode.
    return m && m->group() == 4;
}
