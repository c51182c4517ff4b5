/*
 * Wraps a native status bar and a progress bar parented to it; both are made by createControls,
 * and the other methods do nothing until then. Progress becomes a whole percentage, and the bar is
 * visible only strictly between 0 and 100.
 */
#include "libs/GUI/GcStatusBar.h"

#include "libs/GUI/GuiContext.h"
#include "platform/vcl/ComCtrls.h"

#include <cstdint>

GcStatusBar::GcStatusBar(GcComponent* owner) : GcContainer(owner, nullptr)
{
    setPreferredSize(GSize(0, 19));
}

GcStatusBar::~GcStatusBar()
{
    if (statusBar)
        removeControl(statusBar);
    delete progressBar;
    delete statusBar;
}

void GcStatusBar::createControls()
{
    if (statusBar)
        return;
    statusBar = TStatusBar::CreateParented(host->Handle());
    // Falls back to an unparented status bar when creating one on the host window fails.
    if (!statusBar)
        statusBar = new TStatusBar;
    statusBar->SetColor(TColor(guiContext().panelColor.toColorRef()));
    statusBar->SimplePanel = true;
    addControl(statusBar);

    progressBar = new TProgressBar;
    progressBar->SetVisible(false);
    progressBar->SetParent(statusBar);
    progressBar->Smooth = true;
    progressBar->SetBounds(2, 1, progressBar->Width(), progressBar->Height());
    doLayout();
}

void GcStatusBar::setCaption(const GString& text)
{
    if (!statusBar)
        return;
    statusBar->SetSimpleText(text.c_str());
    statusBar->Update();
}

void GcStatusBar::setProgress(int done, int total)
{
    if (!progressBar || total <= 0)
        return;
    // Widened to 64 bits so that done times 100 cannot overflow; e.g. 3 of 7 gives 300 / 7 = 42.
    const int p = int(std::int64_t(done) * 100 / total);
    // An unchanged percentage returns here, so repeated calls with the same value do not clear the
    // text again.
    if (p == progressBar->Position())
        return;
    if (p < 1 || p > 99) {
        progressBar->SetPosition(p);
        progressBar->SetVisible(false);
        return;
    }
    progressBar->SetPosition(p);
    if (!progressBar->Visible()) {
        progressBar->SetVisible(true);
        clearText();
    }
}

void GcStatusBar::doLayout()
{
    if (!statusBar)
        return;
    statusBar->SetBounds(0, 0, width, height);
    progressBar->SetBounds(progressBar->Left(), progressBar->Top(), statusBar->ClientWidth() - 8,
                           statusBar->ClientHeight() - 2);
}
