// The splash form: the start-up picture, shown centred while the editor starts. It also carries
// the hidden panel that parks controls not yet placed.
#pragma once
#include "platform/vcl/Forms.h"

#include <memory>

class TCustomPanel;
class TImage;

class TNervDialog : public TForm {
public:
    // Takes the size of the start-up picture and stands centred on the screen; not shown yet.
    // The picture is the bitmap resource kPictureName; one decoded ahead (ResourceBitmapAhead) is
    // taken when there is one.
    explicit TNervDialog(TForm* owner = nullptr);
    static const char* const kPictureName;
    // Shows the form and waits, at most maxMs milliseconds, until the window system has put it on
    // the screen with its picture painted. Answers whether it is on the screen.
    bool ShowOnScreen(int maxMs);
    // Deletes the hidden panel unless it was taken.
    ~TNervDialog() override;

    // The hidden panel; null once taken.
    TCustomPanel* panel() const { return panel_; }
    // Hands the hidden panel to a new owner (the core deletes it at its shutdown).
    TCustomPanel* takePanel();
    TImage* image() const { return image_.get(); }

private:
    TCustomPanel* panel_;
    std::unique_ptr<TImage> image_;
};
