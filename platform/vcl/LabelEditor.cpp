// The in-place label editor of the tree and list views.
#include "platform/vcl/LabelEditor.h"

#include "platform/vcl/Keyboard.h"

#include <utility>

LabelEditor::~LabelEditor()
{
    if (edit_)
        edit_->OnExit = nullptr;
}

void LabelEditor::Start(const TRect& where, const std::string& text, Done done)
{
    if (edit_)
        End(false);
    retired_.reset();
    edit_ = std::make_unique<TEdit>();
    done_ = std::move(done);
    edit_->SetParent(host_);
    edit_->SetBounds(where.Left, where.Top, std::max(where.Width(), 40), std::max(where.Height(), 18));
    edit_->SetText(text);
    edit_->SetTabStop(true);
    edit_->OnExit = [this](TWinControl*) { End(false); };
    edit_->Show();
    edit_->SetFocus();
    edit_->SelectAll();
}

void LabelEditor::End(bool cancelled)
{
    if (!edit_)
        return;
    // Take the field away first: ending may move the focus, which must not end it twice.
    std::unique_ptr<TEdit> edit = std::move(edit_);
    edit->OnExit = nullptr;
    const std::string text = edit->Text();
    Done done = std::move(done_);
    edit->Hide();
    if (host_->CanFocus())
        host_->SetFocus();
    retired_ = std::move(edit);
    if (done)
        done(text, cancelled);
}

bool LabelEditor::HandleKey(std::uint16_t key)
{
    if (!edit_)
        return false;
    if (key == VK_RETURN || key == VK_ESCAPE)
        End(key == VK_ESCAPE);
    // Tab goes on to move the focus, which ends the edit with its text. The field's other keys
    // that came up to the host are the field's alone: the host must not select, move or delete
    // its items under an open edit (nor the form take them as short cuts).
    return key != VK_TAB;
}
