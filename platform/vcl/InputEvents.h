// Inside the layer: how a host widget hands Qt's keyboard, input-method, wheel and focus events
// to the layer's input code, which turns them into window messages.
#pragma once
#include "platform/vcl/VclTypes.h"

#include <QPoint>
#include <Qt>

class QEvent;
class QKeyEvent;
class QInputMethodEvent;
class QWheelEvent;
class QWidget;
class TWinControl;

namespace pmvcl {

// Brings the layer's key state in line with the keys and buttons an input event reports.
void noteInputState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
// The MK_* flags of a mouse message for the buttons held and the keys of the key state.
WPARAM mouseKeyFlags(Qt::MouseButtons buttons);

// A key press or release on the window that has the focus: WM_(SYS)KEYDOWN / UP, then the
// WM_(SYS)CHAR of the typed text.
void deliverKey(TWinControl* target, QKeyEvent* e);
// Text committed by an input method: one WM_CHAR per UTF-16 unit.
void deliverInputMethod(TWinControl* target, QInputMethodEvent* e);
// A wheel turn over the window (or while it holds the capture): WM_MOUSEWHEEL / WM_MOUSEHWHEEL
// once the turn adds up to whole notches.
void deliverWheel(TWinControl* target, QWheelEvent* e);
// Focus arriving at or leaving a window: WM_SETFOCUS / WM_KILLFOCUS with the other window.
void focusIn(TWinControl* target);
void focusOut(TWinControl* target);

// A top-level window was activated or deactivated, or its state (minimised, ...) changed.
void topLevelEvent(TWinControl* target, QEvent* e);

// The non-client side of mouse input (NonClient.cpp).
// A mouse message outside the capture for a window with a frame of its own: hit-tested, and
// sent as WM_NCxxx when the pointer is not over the client area; answers whether it was.
bool deliverNonClientMouse(TWinControl* target, unsigned clientMsg, WPARAM keys, QPoint global);
// The pointer left the window's widget: ends a non-client leave tracking and sends CM_MOUSELEAVE.
void nonClientLeave(TWinControl* target);
// TrackMouseEvent with TME_NONCLIENT: arms (or withdraws) one WM_NCMOUSELEAVE.
bool trackNonClientLeave(TWinControl* target, bool arm);
// A point for the capture holder, kept inside the cursor clip while one is set.
QPoint clampToCursorClip(QPoint global);

// A pointer position seen outside the program's own windows (an open popup menu's events), so
// that GetCursorPos answers it.
void notePointer(QPoint global);
// Dragging controls (DragDrop.cpp), for the dragged control's window procedure: a move of the
// drag, its end (dropped on the control under the point when drop, else cancelled), and a
// control that goes away.
void dragMove(TWinControl* source, int x, int y);
void endDrag(TWinControl* source, int x, int y, bool drop);
void forgetDragControl(TWinControl* control);

// The control whose host widget this is; null for any other widget.
TWinControl* controlOfWidget(const QWidget* widget);

} // namespace pmvcl
