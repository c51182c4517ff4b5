// The painting state of one window, for the platform layer only.
#pragma once
#include "platform/vcl/Graphics.h"

#include <QImage>
#include <QRegion>

#include <future>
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
    // Painting straight onto what Qt paints (its backing store, a grab) leaves the back buffer
    // behind: these parts of it are stale and are painted anew into it before anything reads or
    // draws on its retained pixels.
    QRegion stale;             // client coordinates
    bool staleFrame = false;   // the frame (non-client area)
    // While a paint goes straight onto Qt's paint device: the window's pixels there, and the part
    // of the widget Qt shows from this paint (widget coordinates).
    std::unique_ptr<QImage> direct;
    QRegion directExposed;
    // A grab painted straight: its image (sharing the grab's pixels) still holds what the paint
    // put there, so stale parts it covers are copied back from it rather than painted again.
    QImage kept;
    QPoint keptOrigin;         // the widget's top-left in kept, device pixels
    QRegion keptClient;        // client coordinates
    bool keptFrame = false;
    bool rebuilding = false;   // stale parts are being painted into the back buffer
    unsigned directPaints = 0; // paints that went straight onto Qt's device (for tests)
    // The screen's pixels of the window last brought in before a paint straight onto them (the
    // first pixel's address and the rectangle in device pixels); the same are not brought in again.
    const uchar* populatedAt = nullptr;
    QRect populated;
    unsigned populations = 0;  // times they were brought in (for tests)
    // The screen's pixels of a top-level window being brought in by a thread of their own before
    // its first paint (pmvcl::bringInScreenMemoryAhead): what the thread answers, and where. The
    // paint takes the answer (waiting for it if need be) instead of bringing them in itself.
    std::future<bool> broughtInAhead;
    const uchar* aheadAt = nullptr;
    QRect aheadRect;
    unsigned buffersMade = 0;  // back buffers made for the window (for tests)
    std::unique_ptr<TCanvas> dc;   // the window's device context
    std::unique_ptr<TCanvas> windowDc;   // the whole window's, frame included (GetWindowDC)
};
