// Dragging one control onto another of the same top-level window.
#include "platform/vcl/Controls.h"
#include "platform/vcl/InputEvents.h"

#include <QPoint>
#include <QWidget>

namespace {

TWinControl* g_source = nullptr;

// The control under a client point of the source, with that point in its own client coordinates.
TWinControl* controlAt(TWinControl* source, int x, int y, QPoint& local)
{
    QWidget* from = source->Widget();
    const TRect nc = source->NcInsets();
    const QPoint global = from->mapToGlobal(QPoint(x + nc.Left, y + nc.Top));
    QWidget* top = from->window();
    QWidget* w = top->childAt(top->mapFromGlobal(global));
    if (!w)
        w = top;
    TWinControl* target = nullptr;
    for (; w && !target; w = w->parentWidget())
        target = pmvcl::controlOfWidget(w);
    if (!target)
        return nullptr;
    const TRect tnc = target->NcInsets();
    local = target->Widget()->mapFromGlobal(global) - QPoint(tnc.Left, tnc.Top);
    return target;
}

// Asks the target whether it takes the source; a target without the handler refuses.
bool accepts(TWinControl* target, TWinControl* source, QPoint p)
{
    if (!target || !target->OnDragOver)
        return false;
    bool accept = true;
    target->OnDragOver(target, source, p.x(), p.y(), accept);
    return accept;
}

} // namespace

void TWinControl::BeginDrag()
{
    if (g_source)
        return;
    ::SetCapture(Handle());
    g_source = this;
    if (OnStartDrag)
        OnStartDrag(this);
}

bool TWinControl::Dragging() const
{
    return g_source == this;
}

namespace pmvcl {

void dragMove(TWinControl* source, int x, int y)
{
    QPoint p;
    TWinControl* target = controlAt(source, x, y, p);
    SetCursor(LoadCursor(nullptr, accepts(target, source, p) ? IDC_ARROW : IDC_NO));
}

void endDrag(TWinControl* source, int x, int y, bool drop)
{
    if (g_source != source)
        return;
    g_source = nullptr;
    if (GetCapture() == source->Handle())
        ReleaseCapture();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if (!drop)
        return;
    QPoint p;
    TWinControl* target = controlAt(source, x, y, p);
    if (accepts(target, source, p) && target->OnDragDrop)
        target->OnDragDrop(target, source, p.x(), p.y());
}

void forgetDragControl(TWinControl* control)
{
    if (g_source == control)
        g_source = nullptr;
}

} // namespace pmvcl
