// The painting state of one window, for the platform layer only.
#pragma once
#include "platform/vcl/Graphics.h"

#include <QRegion>

#include <memory>

struct WindowPaintState {
    QRegion update;            // the update region, client coordinates
    bool erase = false;        // the next WM_PAINT erases first
    bool paintQueued = false;  // a WM_PAINT request is on its way through the event loop
    QRegion painting;          // while WM_PAINT runs: the region being painted
    bool paintingErase = false;
    bool clipping = false;     // canvases of the window are clipped to painting
    bool beganOutside = false; // BeginPaint was called outside the layer's WM_PAINT
    QRegion lastPainted;       // what the last WM_PAINT covered, to be shown
    std::unique_ptr<TCanvas> dc;   // the window's device context
};
