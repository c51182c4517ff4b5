// Editing an item's label in place (tree and list views): a text field over the label; Return
// or leaving the field ends the edit with the new text, Escape cancels it.
#pragma once
#include "platform/vcl/StdCtrls.h"

#include <functional>
#include <memory>
#include <string>

class LabelEditor {
public:
    // done(text, cancelled) is called once when the edit ends.
    using Done = std::function<void(const std::string& text, bool cancelled)>;
    explicit LabelEditor(TWinControl* host) : host_(host) {}
    ~LabelEditor();
    void Start(const TRect& where, const std::string& text, Done done);
    bool Active() const { return edit_ != nullptr; }
    // Ends the edit: with the field's text, or cancelled.
    void End(bool cancelled);
    // The host's key: Return ends, Escape cancels; answers whether the key was taken.
    bool HandleKey(std::uint16_t key);
    TCustomEdit* Edit() const { return edit_.get(); }

private:
    TWinControl* host_;
    std::unique_ptr<TEdit> edit_;
    // The field of the last edit, kept hidden until the next: an edit may end inside the field's
    // own handler.
    std::unique_ptr<TEdit> retired_;
    Done done_;
};
