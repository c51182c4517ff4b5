// The layer's calls that hand a window move or resize to the window system, replaceable so that
// tests can watch what reaches Qt (a replacement forwards to the one it replaced).
#pragma once
#include <Qt>

class QWindow;

namespace pmvcl {

// Qt::Edges() asks for a move, an edge or corner for a resize; answers whether the window
// system took it.
using SystemDragCall = bool (*)(QWindow* window, Qt::Edges edges);
// Installs a call and answers the one it replaces (the default calls QWindow::startSystemMove
// or QWindow::startSystemResize).
SystemDragCall setSystemDragCall(SystemDragCall call);

} // namespace pmvcl
