// Common controls over Qt widgets: a status bar with one simple text and a smooth progress bar.
#pragma once
#include "platform/vcl/StdCtrls.h"

#include <string>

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
