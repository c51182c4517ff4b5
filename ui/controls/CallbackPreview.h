// An image whose picture the host renders row by row into the control's 32-bit bitmap.
#pragma once
#include "platform/vcl/ExtCtrls.h"

// Called for each row: the row index (0 at the top) and that row's first pixel (4 bytes each,
// blue, green, red and an unused byte, as many as the control is wide).
using TRowCallback = void (*)(int row, void* pixels);

class TCallbackPreview : public TImage {
public:
    TCallbackPreview();
    TRowCallback FRowCallback = nullptr;

    // Active: the bitmap takes the control's size, 32-bit, and is rendered.
    void Start();
    // Inactive; the bitmap stays as it is.
    void Stop();
    void Render();
    void RenderRows();
    // While active, follows the control's size and renders again.
    void FormResize(TWinControl* sender);
    bool Active() const { return FActive; }

private:
    bool FActive = false;
};
