// TextToolMode: creates and edits text objects.
#pragma once
#include "canvas/tools/LazyPanel.h"
#include "canvas/tools/ToolMode.h"
#include "model/text/TextEffectSettings.h"
#include "ui/TextDialog.h"

#include <memory>

class GTimer;
class PictureAction;
class TextObject;
class TextTag;
class TextToolModeDlg;

namespace PM {
class TextToolModalSession;
}

// A click into the picture opens one text edit (a text session): on a text object it edits that
// one, elsewhere it makes a new one there. Typing, keys and drags edit and select; the panel's
// attributes apply to the selection at once. Ctrl+Enter ends the edit as one undo step, Escape
// discards it.
class TextToolMode : public ToolMode, public TextEffectsOwner {
public:
    static constexpr unsigned int kCaretIntervalMs = 800;

    TextToolMode();
    // Ends an open edit, discarding it.
    ~TextToolMode() override;

    ToolModeID id() const override { return tmText; }
    uint8_t group() const override { return 0; }
    GString name() const override { return "Text"; }
    ToolParamsDlg* optionPanel() override;
    TextToolModeDlg& panel() { return *panel_; }
    // The space bar types a blank while a text edit is open.
    bool allowsSpaceHand() const override { return !isEditing(); }

    void mouseDown(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                   int button) override;
    void mouseMove(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift) override;
    void mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint, uint8_t shift,
                 int button) override;
    bool keyDown(PictureWindow* frame, const ToolKey& key) override;
    void keyPress(PictureWindow* frame, char32_t character) override;
    // Closes the text effects dialog and finishes an open edit as Ctrl+Enter does.
    void deactivate(PictureWindow* frame) override;
    // The status line's word on how an open edit ends.
    static GString editHint();

    // From the panel, on the text being edited (nothing without one).
    void setAlignment(int alignment);
    void setAttribute(int id, int value);
    void setStringAttribute(int id, const GString& text);
    // Keeps the colour in the settings, then applies them.
    void setColor(int color);
    // TextEffectsOwner: the settings every new text object copies; applying copies the whole
    // block, alignment included, into the edited text.
    TextEffectSettings& effectSettings() override { return settings_; }
    void applyEffectSettings() override;

    // The text session ends: the undo step of the edit (run already) or null.
    PictureAction* finishEditing(bool apply, bool keepUndo);

    TextObject* editedText() const { return text_; }
    bool caretShown() const { return caretShown_; }
    GTimer& caretTimer() { return *caretTimer_; }
    // Shows or hides the caret in turn.
    void caretTick(GTimer* = nullptr);

private:
    // The panel, with the default face and size and the tool's colour.
    std::unique_ptr<TextToolModeDlg> makePanel();
    // Ends this tool's open edit (1 apply, 2 discard) while it is its picture's top session.
    void endOpenEdit(int mode);
    void restartCaret();
    void repaint();
    void showSelectionAttributes();

    LazyPanel<TextToolModeDlg> panel_;
    TextEffectSettings settings_;
    TextObject* text_ = nullptr;
    bool newText_ = false;
    // The characters of an existing text as they were when the edit opened (owned).
    TextTag* savedTags_ = nullptr;
    TextEffectSettings savedSettings_;
    PictureWindow* frame_ = nullptr;
    PM::Picture* picture_ = nullptr;
    std::unique_ptr<GTimer> caretTimer_;
    bool caretShown_ = true;
};
