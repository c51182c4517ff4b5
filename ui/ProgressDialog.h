// TProgressDialog: the progress of a long picture operation (merging a panorama, turning a large
// picture) with its caption, maximum and position. Until the skinned progress window stands, the
// position shows as a percentage on the main window's progress display while the dialog is shown.
#pragma once
#include "libs/GCL/GString.h"
#include "model/picture/PictureServices.h"

class TForm;

class TProgressDialog : public PM::OperationProgress {
public:
    explicit TProgressDialog(TForm* owner);
    // Hides the progress display when the dialog was shown.
    ~TProgressDialog() override;

    void setCaption(const GString& caption) override { caption_ = caption; }
    void setMax(int max) override;
    // Kept within 0..max.
    void setPosition(int position) override;
    void show() override;

    const GString& caption() const { return caption_; }
    int max() const { return max_; }
    int position() const { return position_; }
    bool isShown() const { return shown_; }
    TForm* owner() const { return owner_; }

private:
    void display();

    TForm* owner_;
    GString caption_;
    int max_ = 100;
    int position_ = 0;
    bool shown_ = false;
};

// Makes the document model's long operations show a TProgressDialog owned by the form; null
// removes the hook again.
void installProgressDialogHook(TForm* owner);
