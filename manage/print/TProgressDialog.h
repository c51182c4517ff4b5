// TProgressDialog: a small skinned window with one progress bar that long work on the main thread
// shows while it runs (arranging and printing a layout, merging a panorama). It has no buttons
// and cannot cancel the work; the operation that made it advances it and deletes it when done.
//
//     TProgressDialog progress(owner);      // owner may be null: centred on the main window
//     progress.SetCaption(text);
//     progress.SetMaximum(rows);
//     progress.Show();
//     ... progress.SetPosition(row) / progress.StepBy(1) ...
#pragma once
#include "ui/skin/SkinFormKinds.h"

class TProgressBar;

class TProgressDialog : public DialogSkinForm {
public:
    explicit TProgressDialog(TForm* owner);
    ~TProgressDialog() override;

    // The bar's end; 0 or less (nothing to do) shows an empty bar.
    void SetMaximum(int maximum);
    int Maximum() const { return maximum_; }
    // Where the work stands, from 0 to the maximum; beyond it the bar is full.
    void SetPosition(int position);
    void StepBy(int steps) { SetPosition(position_ + steps); }
    int Position() const { return position_; }

    TProgressBar* ProgressBar() const { return bar_; }

private:
    TProgressBar* bar_ = nullptr;
    int maximum_ = 100;
    int position_ = 0;
};
