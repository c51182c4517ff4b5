// The splash form. It carries the hidden panel that parks controls not yet placed; the start-up
// picture itself is not there yet, so the form has nothing to show and stays hidden.
#pragma once
#include "platform/vcl/Forms.h"

class TCustomPanel;

class TNervDialog : public TForm {
public:
    explicit TNervDialog(TForm* owner = nullptr);
    // Deletes the hidden panel unless it was taken.
    ~TNervDialog() override;

    // The hidden panel; null once taken.
    TCustomPanel* panel() const { return panel_; }
    // Hands the hidden panel to a new owner (the core deletes it at its shutdown).
    TCustomPanel* takePanel();

private:
    TCustomPanel* panel_;
};
