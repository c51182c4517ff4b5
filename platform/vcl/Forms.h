// Forms: top-level windows that hold controls.
#pragma once
#include "platform/vcl/Controls.h"

class TForm : public TCustomControl {
public:
    TForm();
    std::string Caption() const { return Text(); }
    void SetCaption(const std::string& caption) { SetText(caption); }
    // Hides the form (the answer to WM_CLOSE).
    void Close() { Hide(); }

protected:
    void WndProc(TMessage& message) override;
    void TextChanged() override;
};
