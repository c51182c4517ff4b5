// Common controls: a status bar with one simple text, one of panels, and a smooth progress bar over Qt widgets;
// a page control with tab sheets, drawn by the layer.
#pragma once
#include "platform/vcl/StdCtrls.h"

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;

// A status line showing one simple text over its whole width.
class TStatusBar : public TQtInnerControl {
public:
    TStatusBar();
    ~TStatusBar() override;
    // A status bar made as a child window of a window known only by its handle; null when the
    // handle names no window.
    static TStatusBar* CreateParented(HWND parent);

    bool SimplePanel = false;
    const std::string& SimpleText() const { return simpleText_; }
    void SetSimpleText(const std::string& text);
    int ClientWidth() const { return Width(); }
    int ClientHeight() const { return Height(); }

private:
    QLabel* label_;
    std::string simpleText_;
};

// A horizontal bar showing Position between Min and Max, drawn smooth and without a sunken edge.
class TProgressBar : public TQtInnerControl {
public:
    TProgressBar();
    ~TProgressBar() override;
    int Position() const { return position_; }
    void SetPosition(int position);
    int Min = 0;
    int Max = 100;
    bool Smooth = true;

private:
    QProgressBar* bar_;
    int position_ = 0;
};

// One panel of a status bar of panels.
struct TStatusPanel {
    std::string Text;
    int Width = 50;
    // Drawn by the bar's owner (OnDrawPanel) instead of with its text.
    bool OwnerDraw = false;
};

class TPanelStatusBar;
using TDrawPanelEvent = std::function<void(TPanelStatusBar* bar, int index, const TRect& rect)>;

// A status bar of panels side by side, from the left, each as wide as its Width (the last one
// to the right edge), separated by a sunken edge; owner-drawn panels are drawn through
// OnDrawPanel on the bar's Canvas.
class TPanelStatusBar : public TCustomControl {
public:
    TPanelStatusBar();
    std::vector<TStatusPanel> Panels;
    TDrawPanelEvent OnDrawPanel;
    // The panel's rectangle inside its edge.
    TRect PanelRect(int index) const;

protected:
    void Paint() override;
};

class TPageControl;

// One page of a page control: a panel that shows while its tab is the active one.
class TTabSheet : public TCustomControl {
public:
    TTabSheet();
    ~TTabSheet() override;
    // Adds the sheet as the control's last page (null takes it out of its control).
    void SetPageControl(TPageControl* control);
    TPageControl* PageControl() const { return control_; }
    // The sheet's place among its control's pages; -1 outside one.
    int PageIndex() const;
    std::string Caption;
    // The tab's icon among the control's images; -1 for none.
    int ImageIndex = -1;
    // When the sheet becomes the active page.
    TNotifyEvent OnShow;

protected:
    void Paint() override;

private:
    friend class TPageControl;
    TPageControl* control_ = nullptr;
};

// Pages under a band of tabs. A click on a tab makes its sheet the active page. With MultiLine the
// tabs wrap into as many rows as the width needs; otherwise they stay in one row.
class TPageControl : public TCustomControl {
public:
    TPageControl();
    ~TPageControl() override;
    int PageCount() const { return int(pages_.size()); }
    TTabSheet* Page(int index) const;
    int ActivePageIndex() const { return active_; }
    // Shows the page and hides the others; the sheet's OnShow and then OnChange follow when the
    // active page changes. An index outside the pages is ignored.
    void SetActivePageIndex(int index);
    // A fixed width for every tab, 0 for tabs as wide as their caption.
    int TabWidth = 0;
    int TabHeight = 22;
    bool MultiLine = false;
    // The tab icons, by a sheet's ImageIndex; the control does not own them.
    std::vector<TBitmap*> Images;
    TNotifyEvent OnChange;

    // Where tab index is drawn, in client coordinates; empty outside the pages.
    TRect TabRect(int index);
    // The area the sheets fill.
    TRect PageRect();

protected:
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    friend class TTabSheet;
    void insert(TTabSheet* sheet);
    void remove(TTabSheet* sheet);
    void arrange();
    int tabWidthOf(int index);
    int rowCount();
    std::vector<TTabSheet*> pages_;
    int active_ = -1;
};
