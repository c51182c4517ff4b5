// GcTrackBar: a horizontal slider over an integer range, painted from bitmap resources through an
// off-screen buffer; mouse, arrow keys and wheel move it, a double click restores its default.
#pragma once
#include "libs/GCL/GFunctor.h"
#include "libs/GUI/GcComponent.h"

class GBitmap;
class GcTrackBar;

// Called with the track bar and whether the user is still dragging.
using CbGcTrackBar = GFunctorBase2_void<GcTrackBar*, bool>;

class GcTrackBar : public GcComponent {
public:
    explicit GcTrackBar(GcComponent* owner);
    ~GcTrackBar() override;

    int getPosition() const { return position; }
    int getPressPosition() const { return pressPosition; }
    int getDefaultPosition() const { return defaultPosition; }
    int getMin() const { return minimum; }
    int getMax() const { return maximum; }
    // Store only: set the range, then the position.
    void setMin(int v) { minimum = v; }
    void setMax(int v) { maximum = v; }
    void setDefaultPosition(int v) { defaultPosition = v; }
    // Clamped into the range; a change moves the thumb, repaints and, with notify, calls back
    // (tracking false).
    void setPosition(int value, bool notify);
    void setOnChange(CbGcTrackBar* callback);
    void setGradientThumb(bool on);
    int getThumbX() const { return thumbX; }
    int getThumbY() const { return thumbY; }

    [[nodiscard]] bool loadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names) override;
    bool handleMessage(TMessage& m) override;
    void paint(TCanvas* canvas) override;
    void resized() override;
    void mouseDown(TShiftState shift, const GPoint& p) override;
    void mouseUp(TShiftState shift, const GPoint& p) override;
    void doubleClick() override;
    // A drag cut off by a lost capture ends as its release would: the last value is final.
    void captureLost() override;
    void mouseMove(TShiftState shift, const GPoint& p) override;

private:
    int thumbWidth() const;
    // Pixels the thumb can travel (W - thumb width), and the range's span; either may be 0 or
    // less, and then every pixel means the minimum and the thumb stays at 0.
    int travel() const;
    void placeThumb();
    int valueAtPixel(int x) const;
    void moveThumbTo(int mouseX);
    void notify(bool tracking);

    int position = 50;
    int pressPosition = 50;
    int defaultPosition = 50;
    int minimum = 0;
    int maximum = 100;
    int thumbX = 0;
    int thumbY = 0;
    GBitmap* rail = nullptr;
    GBitmap* thumb = nullptr;
    TBitmap* buffer;
    bool gradientLook = false;
    CbGcTrackBar* onChange = nullptr;
};
