// TProgressDialog: a small skinned window with one progress bar that long work on the main thread
// shows while it runs (arranging and printing a layout, merging a panorama). It has no buttons
// and cannot cancel the work; the operation that made it advances it and deletes it when done.
// While shown, the main window's progress display follows it as a percentage too.
//
//     TProgressDialog progress(owner);      // owner may be null: centred on the main window
//     progress.SetCaption(text);
//     progress.SetMaximum(rows);
//     progress.Show();
//     ... progress.SetPosition(row) / progress.StepBy(1) ...
//
// The document model reaches it as a PM::OperationProgress through installProgressDialogHook.
#pragma once
#include "model/picture/PictureServices.h"
#include "ui/skin/SkinFormKinds.h"

class TProgressBar;

class TProgressDialog : public DialogSkinForm, public PM::OperationProgress {
public:
    explicit TProgressDialog(TForm* owner);
    // Hides the progress display when the dialog was shown.
    ~TProgressDialog() override;

    // The bar's end; 0 or less (nothing to do) shows an empty bar.
    void SetMaximum(int maximum);
    int Maximum() const { return maximum_; }
    // Where the work stands, kept within 0 and the maximum.
    void SetPosition(int position);
    void StepBy(int steps) { SetPosition(position_ + steps); }
    int Position() const { return position_; }

    TProgressBar* ProgressBar() const { return bar_; }

    // The document model's progress.
    void setCaption(const GString& caption) override { SetCaption(caption); }
    void setMax(int max) override { SetMaximum(max); }
    void setPosition(int position) override { SetPosition(position); }
    void show() override;

private:
    // The main window's progress display follows the bar while the dialog is visible.
    void mirror();

    TProgressBar* bar_ = nullptr;
    int maximum_ = 100;
    int position_ = 0;
    bool mirrored_ = false;
};

// Makes the document model's long operations show a TProgressDialog owned by the form; null
// removes the hook again.
void installProgressDialogHook(TForm* owner);
