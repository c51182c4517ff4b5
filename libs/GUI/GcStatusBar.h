// GcStatusBar: the main window's status line, one text and a progress bar that shows itself only
// while an operation runs.
#pragma once
#include "libs/GUI/GcContainer.h"

class TStatusBar;
class TProgressBar;

class GcStatusBar : public GcContainer {
public:
    explicit GcStatusBar(GcComponent* owner);
    ~GcStatusBar() override;
    // Makes the status bar on the host's window and the hidden progress bar on it; once.
    void createControls();
    // The status text, painted at once (also inside long operations).
    void setCaption(const GString& text) override;
    void clearText() { setCaption(GString()); }
    // Shows done of total as a percentage; the bar shows from 1 to 99 and hides outside. The
    // text is cleared when the bar appears. A total of 0 or less changes nothing.
    void setProgress(int done, int total);
    void doLayout() override;
    TStatusBar* getStatusBar() const { return statusBar; }
    TProgressBar* getProgressBar() const { return progressBar; }

private:
    TStatusBar* statusBar = nullptr;
    TProgressBar* progressBar = nullptr;
};
