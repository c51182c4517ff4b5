// The text tool's option panel: font, size, bold, italic, underline, strikeout, colour and
// alignment of the text being edited, the text effects dialog, and the link to a title page of
// the task assistant that mirrors the panel's state and can push one into it. Each change goes
// at once to the tool through the calls it hands the panel.
#pragma once
#include "ui/toolparams/ToolParamsDlg.h"

#include "libs/GCL/GString.h"

#include <functional>
#include <memory>

class CtColorChooser;
class GcButton;
class GcButtonGroup;
class GcComboBox;
class TTextDialog;
class TextEffectsOwner;

// The state exchanged with a linked title page.
struct TutorTextDlgControlsState {
    GString fontName;
    // The size box's text as it stands, not parsed.
    GString fontSize;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // 0x00RRGGBB.
    int color = 0;
    int shadowEnabled = 0;
    int shadowDirection = 0;
    int bevelEnabled = 0;
    int bevelDirection = 0;
};

// A title page of the task assistant as the panel sees it.
class TextTitlePage {
public:
    virtual ~TextTitlePage() = default;
    virtual void updateControls(const TutorTextDlgControlsState& state) = 0;
};

// What the panel calls on its tool; each applies to the selected characters of the text being
// edited and does nothing to the picture while none is.
struct TextToolCalls {
    // Attribute 2 (size) and 10 to 13 (bold, italic, underline, strikeout; 1 on, 0 off).
    std::function<void(int id, int value)> setAttribute;
    // Attribute 1, the font name.
    std::function<void(int id, const GString& text)> setStringAttribute;
    // 1 left, 2 centre, 3 right: the whole text object.
    std::function<void(int alignment)> setAlignment;
    // 0x00RRGGBB; the tool keeps it as its colour.
    std::function<void(int color)> setColor;
    // The tool's effect settings, which the text effects dialog edits; outlives the panel.
    TextEffectsOwner* effects = nullptr;
};

class TextToolModeDlg : public ToolParamsDlg {
public:
    static constexpr int kDefaultSize = 36;
    static constexpr int kMaxSize = 200;

    explicit TextToolModeDlg(TextToolCalls calls);
    // Destroys a remaining text effects dialog.
    ~TextToolModeDlg() override;

    // Shown without telling the tool (it reports what it has).
    void setFontName(const GString& name);
    // -1 (a selection of several sizes) empties the box.
    void setFontSize(int size);
    // Latch or release; bold, italic and underline then tell a linked title page.
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setStrikeout(bool on);
    void setColor(int color);
    GString fontName() const;
    // The size box's number; kDefaultSize when it holds none.
    int fontSize() const;

    // "Other": shows a new text effects dialog, removes a shown one, shows a hidden one again.
    void toggleTextDialog();
    void closeTextDialog();
    TTextDialog* textDialog() const { return textDialog_.get(); }

    // The title page link (null unlinks); the page links itself when built and unlinks when it goes.
    void setEditTitleDlg(TextTitlePage* page) { titlePage_ = page; }
    // Every item of the font or the size box, one a line.
    GString fontList() const;
    GString sizeList() const;
    void getControlsState(TutorTextDlgControlsState& state) const;
    void notifyTitlePage();
    // The page pushes a state: every value is applied as if the user had set it.
    void applyControlsState(const TutorTextDlgControlsState& state);

    GcComboBox* fontCombo = nullptr;
    GcComboBox* sizeCombo = nullptr;
    GcButton* boldButton = nullptr;
    GcButton* italicButton = nullptr;
    GcButton* underlineButton = nullptr;
    GcButton* strikeoutButton = nullptr;
    CtColorChooser* colorChooser = nullptr;
    GcButton* alignLeftButton = nullptr;
    GcButton* alignCenterButton = nullptr;
    GcButton* alignRightButton = nullptr;
    GcButton* otherButton = nullptr;
    // Owned by its buttons.
    GcButtonGroup* alignGroup = nullptr;

private:
    void onFontChanged(GcComboBox*);
    void onSizeChanged(GcComboBox*);
    void onBoldClicked(GcButton*);
    void onItalicClicked(GcButton*);
    void onUnderlineClicked(GcButton*);
    void onStrikeoutClicked(GcButton*);
    void onAlignLeftClicked(GcButton*);
    void onAlignCenterClicked(GcButton*);
    void onAlignRightClicked(GcButton*);
    void onColorChanged(CtColorChooser*);
    void onOtherClicked(GcButton*);
    void sendFlag(int id, GcButton* button);

    TextToolCalls calls_;
    std::unique_ptr<TTextDialog> textDialog_;
    TextTitlePage* titlePage_ = nullptr;
};
