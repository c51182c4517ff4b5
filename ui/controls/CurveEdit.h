// The square control in which the user edits one tone-curve channel: points in the curve modes,
// the table freehand in manual mode.
#pragma once
#include "platform/vcl/Controls.h"
#include "ui/controls/CurveChannel.h"

class TCurveEdit : public TCustomControl {
public:
    TCurveEdit();

    // Borrowed; the present mode is applied to it.
    void SetChannel(CurveChannel* channel);
    CurveChannel* Channel() const { return FChannel; }
    // Without a channel nothing happens. Manual mode restores the saved table, the point modes
    // rebuild the table from the points.
    void SetMode(uint8_t mode);
    uint8_t Mode() const { return FMode; }
    int Selected() const { return FSelected; }

    // Fired after every left-button press and every move with the button held.
    TNotifyEvent OnChange;
    // Counts per level: red 0..255, green 256..511, blue 512..767.
    int FHistogram[3 * 256] = {};

    // A mouse position in curve units (not clamped).
    GPoint CurvePosition(int x, int y) const;

protected:
    void Paint() override;
    void WndProc(TMessage& message) override;

private:
    static bool IsNearPoint(const GPoint& point, const GPoint& position);
    void SelectPointAt(const GPoint& position);
    void AddPoint(const GPoint& position);
    void CheckPointOrder(int index);
    void ReinsertPoint(const GPoint& position);
    void UpdateCursor(const GPoint& position);
    void DrawGrid();
    void DrawHistogram();
    void DrawPoints();
    void WMLButtonDown(TMessage& m);
    void WMMouseMove(TMessage& m);
    void WMLButtonUp(TMessage& m);

    uint8_t FMode = CurveManual;
    CurveChannel* FChannel = nullptr;
    int FRemovedIndex = -1;
    int FLastX = -1, FLastY = -1;
    int FSelected = -1;
    TColor FCurveColor = clBlack;
};
