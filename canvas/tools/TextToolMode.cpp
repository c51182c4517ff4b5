// TextToolMode: creates and edits text objects.
#include "canvas/tools/TextToolMode.h"

#include "canvas/PictureWindow.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/session/ModalSessions.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "libs/GCL/GTimer.h"
#include "model/picture/Picture.h"
#include "model/text/AttribTag.h"
#include "model/text/TextObject.h"
#include "model/text/TextTag.h"
#include "model/undo/actions/ActnLayerList.h"
#include "model/undo/actions/ActnTextAndCentre.h"
#include "platform/vcl/CommonDialogs.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/ScreenFonts.h"
#include "toolpanels/TextToolModeDlg.h"

#include <new>

namespace {

// Runs text editing as a modal session on the picture: the first left press either opens the text
// object under the pointer, saving its tags and settings, or inserts a new TextObject as the top
// layer. While editing, mouse, key and panel calls change text_ and restart a blinking caret drawn
// through the picture's shape overlays. finishEditing stops the caret, then either files an undo
// action or restores the saved content or removes the new layer, and resets all edit state.
// endOpenEdit ends only this tool's own session.
constexpr uint8_t textSessionKind = 8;
constexpr uint8_t shiftHeld = 1;
constexpr uint8_t ctrlHeld = 4;
constexpr uint8_t leftHeld = 8;

// Defaults for new text; shadow and bevel start switched off, with their other values preset.
TextEffectSettings startSettings()
{
    TextEffectSettings s;
    s.alignment = 2;
    s.textColour = 13704501; // red 209, green 29, blue 53
    s.shadowOn = 0;
    s.shadowDistance = 10;
    s.shadowDirection = 135;
    s.shadowTransparency = 25;
    s.shadowColour = 0;
    s.shadowBlur = 8;
    s.bevelOn = 0;
    s.edgeForm = 0;
    s.lightDirection = 0;
    s.bevelWidth = 4;
    s.incidence = 15;
    s.depth = 60;
    s.shine = 100;
    s.reflection = 0;
    return s;
}

// Key codes the text object handles itself: 13, 8, 35 to 40, 45 and 46; keyDown sends them to
// handleKey.
bool passedToText(int code)
{
    return code == 13 || code == 8 || (code >= 35 && code <= 40) || code == 45 || code == 46;
}

// A PictureAction that is done when returned: joined to the list below the ending session, or
// run and dropped when undo is off.
PictureAction* done(PictureAction* action, bool keepUndo)
{
    // prepare must succeed, then the action is toggled when undo is kept or run once otherwise;
    // any failure deletes it and gives null, and so does keepUndo false even on success.
    const bool ok = action && action->prepare() && (keepUndo ? action->toggle() : action->run(false));
    if (!ok || !keepUndo) {
        delete action;
        return nullptr;
    }
    return action;
}

} // namespace

// The caret timer calls caretTick every kCaretIntervalMs; the destructor and finishEditing stop
// it.
TextToolMode::TextToolMode()
    : panel_([this] { return makePanel(); }),
      settings_(startSettings()),
      caretTimer_(std::make_unique<GTimer>(new GFunctor1_void<TextToolMode, GTimer*>(this, &TextToolMode::caretTick),
                                           kCaretIntervalMs))
{
}

std::unique_ptr<TextToolModeDlg> TextToolMode::makePanel()
{
    TextToolCalls calls;
    calls.setAttribute = [this](int id, int value) { setAttribute(id, value); };
    calls.setStringAttribute = [this](int id, const GString& text) { setStringAttribute(id, text); };
    calls.setAlignment = [this](int a) { setAlignment(a); };
    calls.setColor = [this](int c) { setColor(c); };
    calls.effects = this;
    auto panel = std::make_unique<TextToolModeDlg>(std::move(calls));
    // Arial Black when that screen font is present, otherwise Arial.
    panel->setFontName(HasScreenFont("Arial Black") ? "Arial Black" : "Arial");
    panel->setFontSize(TextToolModeDlg::kDefaultSize);
    panel->setBold(false);
    panel->setItalic(false);
    panel->setUnderline(false);
    panel->setStrikeout(false);
    // The panel starts with the tool's own colour from settings_.
    panel->setColor(int(settings_.textColour));
    return panel;
}

TextToolMode::~TextToolMode()
{
    // Mode 2, the one Escape uses, discards an open edit before the timer stops.
    endOpenEdit(2);
    (void)caretTimer_->stop();
}

void TextToolMode::endOpenEdit(int mode)
{
    if (!picture_ || !text_)
        return;
    // Only this tool's own edit, and only while it is the picture's top session.
    auto* session = dynamic_cast<PM::TextToolModalSession*>(picture_->findModalSession(textSessionKind));
    if (session && session->tool() == this && picture_->currentModalSession() == session)
        (void)picture_->endModalSession(mode);
}

GString TextToolMode::editHint()
{
    return LoadRStrG(StrId::TextEditHint);
}

ToolParamsDlg* TextToolMode::optionPanel()
{
    return panel_.get();
}

void TextToolMode::repaint()
{
    if (!frame_)
        return;
    // The whole picture is invalidated; TPicFrame windows then call UpdateView, other windows
    // invalidateAll.
    if (picture_)
        picture_->invalidate(picture_->rect());
    if (auto* picFrame = dynamic_cast<TPicFrame*>(frame_))
        picFrame->UpdateView();
    else
        frame_->invalidateAll();
}

void TextToolMode::caretTick(GTimer*)
{
    if (!picture_ || !text_)
        return;
    // The overlay list is emptied on each tick and refilled only on shown ticks, so the caret
    // alternates between drawn and hidden.
    picture_->shapeOverlays().clear();
    if (caretShown_)
        picture_->shapeOverlays().push_back(const_cast<ShapeRectVector*>(&text_->caretShapes()));
    repaint();
    caretShown_ = !caretShown_;
}

void TextToolMode::restartCaret()
{
    if (!text_)
        return;
    // A selection exists when an anchor is set and differs from the cursor; the timer then stops
    // so the selection does not blink.
    const bool selection = text_->anchor() && text_->anchor() != text_->cursor();
    (void)caretTimer_->setRunning(!selection);
    // Set true so the immediate tick draws the caret; the flip inside it makes the next timer tick
    // hide it.
    caretShown_ = true;
    caretTick();
}

void TextToolMode::mouseDown(PictureWindow* frame, const GPoint&, const GPoint& p, uint8_t, int button)
{
    if (button != 0 || !frame)
        return;
    // Once editing, a press only moves the cursor and starts a selection in the open text; no new
    // session opens.
    if (isEditing() && text_) {
        (void)text_->placeCursorAt(p);
        text_->beginSelection();
        restartCaret();
        return;
    }
    PM::Picture* picture = frame->picture();
    if (!picture)
        return;
    if (!picture->startModalSession(new (std::nothrow) PM::TextToolModalSession(this, picture)))
        return;
    // Window and picture are recorded only after the picture accepted the session; a refusal
    // leaves the tool idle.
    frame_ = frame;
    picture_ = picture;
    beginEditing();
    auto* picFrame = dynamic_cast<TPicFrame*>(frame);
    // The frame outline is hidden during the edit; finishEditing shows it again.
    if (picFrame)
        picFrame->SetShowOutline(false);
    PM::Object* q = picture->objectAt(p);
    // Only objects of kind 100 open as text; the static_cast rests on that check.
    if (q && q->kind() == 100) {
        text_ = static_cast<TextObject*>(q);
        newText_ = false;
        // Tags and settings are copied now so a cancel can restore them and the change step has
        // its before-state.
        savedTags_ = TextTag::cloneList(text_->firstTag());
        savedSettings_ = text_->settings();
        (void)text_->placeCursorAt(p);
        text_->beginSelection();
    } else {
        TextObject* made = nullptr;
        try {
            // The new object takes the tool settings, the panel's font and size and empty text at
            // the press point; a throw is treated like a failed allocation.
            made = new TextObject(settings_, GString(), panel_->fontName(), panel_->fontSize(), p, picture);
        } catch (...) {
            made = nullptr;
        }
        // Without a text object the edit has nothing to work on: it ends at once.
        if (!made || !picture->insertLayer(made, picture->layerCount())) {
            delete made;
            picture->endModalSession(2);
            return;
        }
        (void)picture->setCurrentLayer(picture->layerCount() - 1);
        text_ = made;
        newText_ = true;
    }
    restartCaret();
    frame->invalidateAll();
    showStatus(editHint());
}

void TextToolMode::mouseMove(PictureWindow*, const GPoint&, const GPoint& p, uint8_t shift)
{
    // A left drag extends the selection; the caret restarts only when placeCursorAt reports a
    // move.
    if (isEditing() && text_ && (shift & leftHeld) && text_->placeCursorAt(p))
        restartCaret();
    showCursor(-6);
    showStatus(isEditing() ? positionText(p) + "   " + editHint() : positionText(p));
}

void TextToolMode::mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint&, uint8_t, int button)
{
    if (button == 1) {
        if (auto* picFrame = dynamic_cast<TPicFrame*>(frame))
            picFrame->ShowObjectPopup(windowPoint, false);
        return;
    }
    if (button != 0 || !isEditing() || !text_)
        return;
    text_->endSelection();
    restartCaret();
    // After a selection ends, the panel shows its attributes.
    showSelectionAttributes();
}

void TextToolMode::showSelectionAttributes()
{
    const auto face = text_->getStringAttribute(kTextAttribFace);
    // When first is false the panel shows an empty font name and a size of -1.
    panel_->setFontName(face.first ? face.second : GString());
    const auto size = text_->getIntAttribute(kTextAttribSize);
    panel_->setFontSize(size.first ? size.second : -1);
    auto flag = [this](TextAttribId id) {
        const auto v = text_->getIntAttribute(id);
        // A style shows as on only when the attribute is known and nonzero.
        return v.first && v.second != 0;
    };
    panel_->setBold(flag(kTextAttribBold));
    panel_->setItalic(flag(kTextAttribItalic));
    panel_->setUnderline(flag(kTextAttribUnderline));
    panel_->setStrikeout(flag(kTextAttribStrikeout));
}

bool TextToolMode::keyDown(PictureWindow*, const ToolKey& key)
{
    if (!isEditing() || !text_ || !picture_)
        return false;
    // Ctrl counts as down when the system reports it pressed now or the key event carries bit 4.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0 || (key.shift & ctrlHeld);
    // Ctrl with 13 applies with mode 1 and 27 discards with mode 2; a plain 13 goes on to the text
    // as a key.
    if (key.code == 13 && ctrl) {
        picture_->endModalSession(1);
        return true;
    }
    if (key.code == 27) {
        picture_->endModalSession(2);
        return true;
    }
    if (passedToText(key.code)) {
        text_->handleKey(key.code, (key.shift & shiftHeld) != 0);
        restartCaret();
        return true;
    }
    // Ctrl shortcuts stay with the tool; AltGr (Ctrl with the right Alt) types characters.
    return ctrl && GetKeyState(VK_RMENU) >= 0;
}

void TextToolMode::keyPress(PictureWindow*, char32_t character)
{
    if (!isEditing() || !text_)
        return;
    // Control characters come as keys (keyDown), not as text.
    if (character < 32)
        return;
    // What the text cannot hold (half of a broken surrogate pair) is refused audibly, never
    // dropped without a sign.
    if (!text_->insertText(character)) {
        MessageBeep(0);
        return;
    }
    restartCaret();
}

void TextToolMode::deactivate(PictureWindow*)
{
    // The text dialog closes before the edit ends.
    panel_->closeTextDialog();
    // Choosing another tool finishes an open edit as Ctrl+Enter does: the typed text stays.
    endOpenEdit(1);
}

void TextToolMode::setAlignment(int alignment)
{
    // Only alignments 1 to 3 are taken, e.g. 0 or 4 does nothing.
    if (!isEditing() || !text_ || alignment < 1 || alignment > 3)
        return;
    text_->setAlignment(uint8_t(alignment));
    repaint();
}

void TextToolMode::setAttribute(int id, int value)
{
    if (!isEditing() || !text_)
        return;
    text_->setIntAttribute(TextAttribId(id), value);
    restartCaret();
}

void TextToolMode::setStringAttribute(int id, const GString& text)
{
    if (!isEditing() || !text_)
        return;
    text_->setStringAttribute(TextAttribId(id), text);
    restartCaret();
}

void TextToolMode::setColor(int color)
{
    // Only the low 24 bits are kept, e.g. 0x01D11D35 becomes 0xD11D35, which is 13704501.
    settings_.textColour = uint32_t(color) & 0xFFFFFFu;
    // The colour stays in settings_ even with no edit open, so the next new text uses it.
    applyEffectSettings();
}

void TextToolMode::applyEffectSettings()
{
    if (!isEditing() || !text_)
        return;
    text_->setSettings(settings_);
    restartCaret();
}

PictureAction* TextToolMode::finishEditing(bool apply, bool keepUndo)
{
    (void)caretTimer_->stop();
    // The caret stops and editing ends before any layer changes.
    endEditing();
    if (auto* picFrame = dynamic_cast<TPicFrame*>(frame_))
        picFrame->SetShowOutline(true);
    PictureAction* result = nullptr;
    if (picture_) {
        // The caret shapes are cleared so no caret stays on the picture.
        picture_->shapeOverlays().clear();
        // A new text is filed as ActnAddTextLayer on apply, or its layer is removed on cancel.
        if (text_ && newText_) {
            if (apply) {
                // Taken out and put back by the step itself, so that undo removes it again.
                if (picture_->removeLayer(text_, false))
                    result = done(new (std::nothrow) ActnAddTextLayer(picture_, text_), keepUndo);
            } else {
                (void)picture_->removeLayer(text_, true);
            }
        } else if (text_ && savedTags_) {
            if (apply) {
                const int index = picture_->layerIndexOf(text_);
                // The change step is filed only for a layer index above 0.
                if (index > 0)
                    result = done(new (std::nothrow) ActnChangeTextLayer(picture_, index, savedTags_, savedSettings_,
                                                                         text_->firstTag(), text_->settings()),
                                  keepUndo);
            } else {
                text_->setContent(savedTags_, savedSettings_);
            }
        }
        picture_->invalidate(picture_->rect());
    }
    if (frame_)
        frame_->invalidateAll();
    // The saved tags are deleted and all edit state reset in every case, so the next press starts
    // fresh.
    TextTag::deleteList(savedTags_);
    savedTags_ = nullptr;
    text_ = nullptr;
    newText_ = false;
    picture_ = nullptr;
    frame_ = nullptr;
    // Null unless an undo action was filed.
    return result;
}
