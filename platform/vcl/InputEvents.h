// Inside the layer: how a host widget hands Qt's keyboard, input-method, wheel and focus events
// to the layer's input code, which turns them into window messages.
#pragma once
#include "platform/vcl/VclTypes.h"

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

// The control whose host widget this is; null for any other widget.
TWinControl* controlOfWidget(const QWidget* widget);

} // namespace pmvcl
