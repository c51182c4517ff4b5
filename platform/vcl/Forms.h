// Forms: top-level windows that hold controls.
#pragma once
#include "platform/vcl/Controls.h"

#include <vector>

// A short cut offered to a form: the WM_KEYDOWN / WM_SYSKEYDOWN that no control used; a handler
// that uses it sets handled.
using TShortCutEvent = std::function<void(TMessage& msg, bool& handled)>;

class TForm : public TCustomControl {
public:
    TForm();
    std::string Caption() const { return Text(); }
    void SetCaption(const std::string& caption) { SetText(caption); }
    // Hides the form (the answer to WM_CLOSE).
    void Close() { Hide(); }

    // Keys no control of the form used, before they move the focus (Tab).
    TShortCutEvent OnShortCut;

    // Moves the focus to the next (or previous) tab stop of the form after the given control,
    // round the end; answers whether a control took it.
    bool SelectNext(TWinControl* current, bool forward);
    // The tab stops of the form that can take the focus now, in tab order.
    std::vector<TWinControl*> TabStops() const;

protected:
    void WndProc(TMessage& message) override;
    void TextChanged() override;
    void UnhandledKey(TMessage& message) override;
};
