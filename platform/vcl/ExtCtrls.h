// The smaller standard controls: panels, windowless controls, images, bevels, labels, scroll bars,
// speed buttons and timers.
#pragma once
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ThreadMessages.h"

#include <cstdint>
#include <functional>
#include <memory>

// A control without a window of its own in the design. Here it is a window like any other and
// paints through Canvas; mouse messages reach it the same way.
class TGraphicControl : public TCustomControl {
};

enum TPanelBevel { bvNone, bvLowered, bvRaised };

// A panel: filled with its colour, with an optional outer and inner one-pixel bevel.
class TCustomPanel : public TCustomControl {
public:
    TCustomPanel();
    TPanelBevel BevelInner() const { return bevelInner_; }
    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelInner(TPanelBevel b);
    void SetBevelOuter(TPanelBevel b);

protected:
    void Paint() override;

private:
    TPanelBevel bevelInner_ = bvNone;
    TPanelBevel bevelOuter_ = bvRaised;
};

// Shows a bitmap, stretched to the control when Stretch is on.
class TImage : public TGraphicControl {
public:
    TImage();
    ~TImage() override;
    // The picture's bitmap (owned by the image).
    TBitmap* Bitmap() { return bitmap_.get(); }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool s);
    // Kept for callers; drawing on the bitmap shows at the next paint either way.
    bool IncrementalDisplay = false;

protected:
    void Paint() override;

private:
    std::unique_ptr<TBitmap> bitmap_;
    bool stretch_ = false;
};

// A rectangle outlined with its pen and filled with its brush over the whole control.
class TShape : public TGraphicControl {
public:
    TShape();
    const TBrush& Brush() const { return brush_; }
    const TPen& Pen() const { return pen_; }
    // Each repaints the shape.
    void SetBrush(const TBrush& brush);
    void SetBrushColor(TColor color);
    void SetPen(const TPen& pen);

protected:
    void Paint() override;

private:
    TBrush brush_;
    TPen pen_;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine };
enum TBevelStyle { bsLowered, bsRaised };

// A one-pixel bevel along the control's edge; the inside shows the parent's colour.
class TBevel : public TGraphicControl {
public:
    TBevel();
    TBevelShape Shape() const { return shape_; }
    TBevelStyle Style() const { return style_; }
    void SetShape(TBevelShape s);
    void SetStyle(TBevelStyle s);

protected:
    void Paint() override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};


enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
class TScrollBar;
using TScrollEvent = std::function<void(TScrollBar* sender, TScrollCode code, int& scrollPos)>;

// A scroll bar: arrow boxes at both ends, a track and a thumb. A press on an arrow scrolls by
// SmallChange (scLineUp/Down), on the track by LargeChange (scPageUp/Down); dragging the thumb
// sends scTrack for every step and scPosition at the release; every release ends with
// scEndScroll. OnScroll may change the position it is handed; the bar then takes it.
class TScrollBar : public TCustomControl {
public:
    TScrollBar();
    TScrollBarKind Kind() const { return kind_; }
    void SetKind(TScrollBarKind k);
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetMin(int v);
    void SetMax(int v);
    // Clamped to Min..Max; fires nothing.
    void SetPosition(int v);
    int SmallChange = 1;
    int LargeChange = 1;
    bool TabStop = true;
    TScrollEvent OnScroll;

    // The thumb's rectangle, for painting and for tests.
    TRect ThumbRect() const;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    int length() const;
    int breadth() const;
    int along(int x, int y) const { return kind_ == sbVertical ? y : x; }
    void scroll(TScrollCode code, int pos);

    TScrollBarKind kind_ = sbHorizontal;
    int min_ = 0, max_ = 100, position_ = 0;
    bool dragging_ = false;
    bool pressed_ = false;
    int dragOffset_ = 0;
};

// A windowless area that its owner paints: OnPaint draws on the Canvas at every paint.
class TPaintBox : public TGraphicControl {
public:
    TNotifyEvent OnPaint;

protected:
    void Paint() override;
};

// A window that shows part of a larger area: a horizontal and a vertical range, scrolled by
// bars that show while a range exceeds the client. Its Content control (made by the caller,
// a child of the box) covers the whole range and moves with the scroll positions, so the
// content's coordinates are those of the range.
class TScrollBox : public TCustomControl {
public:
    TScrollBox();
    ~TScrollBox() override;
    TWinControl* Content = nullptr;
    // The ranges (each at least the client's size); the positions are kept within them.
    void SetRanges(int horz, int vert);
    int HorzRange() const { return horzRange_; }
    int VertRange() const { return vertRange_; }
    void SetScrollPos(int x, int y);
    int HorzPosition() const { return horzPos_; }
    int VertPosition() const { return vertPos_; }
    // The client area less the scroll bars shown.
    TRect ViewRect() const;
    TScrollBar* HorzScrollBar() const { return horz_; }
    TScrollBar* VertScrollBar() const { return vert_; }

protected:
    void Resize() override;
    void Paint() override;

private:
    void layout();
    TScrollBar* horz_;
    TScrollBar* vert_;
    int horzRange_ = 0, vertRange_ = 0, horzPos_ = 0, vertPos_ = 0;
};

// A button with a glyph. Buttons of one parent that share a non-zero GroupIndex work like radio
// buttons: pressing one puts it down and lifts the others (it stays down when pressed again
// unless AllowAllUp). A flat button shows no frame unless it is down.
class TSpeedButton : public TGraphicControl {
public:
    TSpeedButton();
    bool Flat = false;
    int GroupIndex = 0;
    bool AllowAllUp = false;
    bool Down() const { return down_; }
    // Putting a grouped button down lifts the others of its group.
    void SetDown(bool d);
    // The glyph (owned by the button); SetGlyph copies the bitmap.
    TBitmap* Glyph() { return glyph_.get(); }
    void SetGlyph(TBitmap* bitmap);
    TNotifyEvent OnClick;
    // As a click with the mouse.
    void Click();

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    std::unique_ptr<TBitmap> glyph_;
    bool down_ = false;
    bool pressed_ = false;
};

// A bar between two controls side by side: dragging it changes the width of Control (the one on
// its left) within MinSize and MaxSize (0: up to the parent's width less MinSize), then OnMoved
// lets the parent lay out the rest.
class TSplitter : public TCustomControl {
public:
    TSplitter();
    TWinControl* Control = nullptr;
    int MinSize = 30;
    int MaxSize = 0;
    TNotifyEvent OnMoved;

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool dragging_ = false;
    int downX_ = 0;
    int startWidth_ = 0;
};

// A timer on the main thread's event loop (a system timer, so the tests' clock drives it):
// OnTimer every Interval milliseconds while enabled. Enabling it (again) starts the interval
// afresh.
class TTimer {
public:
    TTimer();
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    std::function<void(TTimer* sender)> OnTimer;

private:
    void update();
    static void tick(std::uint32_t window, unsigned message, std::uintptr_t id, std::uint32_t time);
    std::uintptr_t id_ = 0;
    bool enabled_ = true;
    unsigned interval_ = 1000;
};
