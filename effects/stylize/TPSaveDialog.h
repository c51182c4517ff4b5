// The small dialog that names a preset before it is saved.
#pragma once
#include "ui/skin/SkinFormKinds.h"

#include <memory>
#include <string>

class TButton;
class TEdit;
class TLabel;

// Owns its label, name edit and OK and Cancel buttons; the accessors hand out the edit and buttons
// while the dialog keeps ownership.
class TPSaveDialog : public DialogSkinForm {
public:
    explicit TPSaveDialog(TForm* owner);
    ~TPSaveDialog() override;

    TEdit* PresetName() const { return name_.get(); }
    TButton* OkButton() const { return ok_.get(); }
    TButton* CancelButton() const { return cancel_.get(); }

private:
    std::unique_ptr<TLabel> label_;
    std::unique_ptr<TEdit> name_;
    std::unique_ptr<TButton> ok_;
    std::unique_ptr<TButton> cancel_;
};
