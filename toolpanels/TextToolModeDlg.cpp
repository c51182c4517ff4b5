// The text tool's option panel.
#include "toolpanels/TextToolModeDlg.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcImage.h"
#include "model/text/AttribTag.h"
#include "model/text/TextEffectSettings.h"
#include "platform/vcl/ScreenFonts.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/TextDialog.h"
#include "ui/controls/CtColorChooser.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace {

// String table ids for the font and size hints and the caption of the button that opens the text
// dialog.
constexpr int kFontHint = 49992;
constexpr int kFontSizeHint = 49995;
constexpr int kOther = 50026;
// Preset sizes listed in the size combo in this order; other sizes can be typed.
constexpr const char* kSizes[] = {"6",  "7",  "8",  "9",  "10", "11", "12", "14", "18", "22", "24",
                                  "28", "32", "36", "42", "48", "56", "64", "72", "80", "96"};

// A decimal integer and nothing else (blanks around allowed); none for anything else.
std::optional<long> parseInteger(const GString& text)
{
    const char* s = text.c_str();
    char* end = nullptr;
    // errno is cleared first, so only an overflow in this call reads as ERANGE.
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    // No digits or a value out of long range gives none; strtol skips leading whitespace itself.
    if (end == s || errno == ERANGE)
        return std::nullopt;
    // Only spaces may trail: " 12 " gives 12, while "12pt" or a trailing tab gives none.
    while (*end == ' ')
        ++end;
    return *end ? std::nullopt : std::optional<long>(v);
}

// A hint id of 0 leaves the button without a hint.
GcButton* toggleButton(const char* phases, int hintId)
{
    GcButton* b = makeToolParamsButton(phases);
    b->setToggle(true);
    if (hintId)
        b->setHint(LoadRStrG(hintId));
    return b;
}

// Joins the combo's items with newlines and no trailing separator, e.g. items 6, 7, 8 give three
// lines.
GString itemsOf(const GcComboBox* combo)
{
    TStrings& items = combo->getBox()->Items();
    GString all;
    for (int i = 0; i < items.Count(); ++i)
        all += GString((i ? "\n" : "")) + GString(items.Get(i).c_str());
    return all;
}

} // namespace

TextToolModeDlg::TextToolModeDlg(TextToolCalls calls) : calls_(std::move(calls))
{
    // Editable, sorted and auto-completing, filled with the screen's font families.
    fontCombo = new GcComboBox(nullptr);
    fontCombo->setSize(137, 23);
    fontCombo->setEditable(true);
    fontCombo->setSorted(true);
    fontCombo->setAutoDropDown(true);
    fontCombo->setAutoComplete(true);
    fontCombo->setDropDownCount(40);
    fontCombo->setHint(LoadRStrG(kFontHint));
    for (const std::string& family : ScreenFonts())
        fontCombo->addItem(GString(family.c_str()));
    // Editable so any size can be typed; fontSize and onSizeChanged parse the text.
    sizeCombo = new GcComboBox(nullptr);
    sizeCombo->setSize(44, 23);
    sizeCombo->setEditable(true);
    sizeCombo->setDropDownCount(40);
    sizeCombo->setHint(LoadRStrG(kFontSizeHint));
    for (const char* s : kSizes)
        sizeCombo->addItem(s);

    boldButton = toggleButton("Bold", StrId::kBoldHint);
    italicButton = toggleButton("Italic", StrId::kItalicHint);
    underlineButton = toggleButton("Underline", StrId::kUnderlineHint);
    strikeoutButton = toggleButton("Strikeout", StrId::kStrikeoutHint);
    colorChooser = new CtColorChooser(nullptr, toolButtonsSkin());
    colorChooser->setHint(LoadRStrG(StrId::kFontColorHint));
    alignLeftButton = makeToolParamsButton("TextAlignLeft");
    alignCenterButton = makeToolParamsButton("TextAlignCenter");
    alignRightButton = makeToolParamsButton("TextAlignRight");
    otherButton = new GcButton(nullptr);
    otherButton->setSize(60, 23);
    otherButton->setCaption(LoadRStrG(kOther));

    using Self = TextToolModeDlg;
    // Handlers are attached once every control they touch exists.
    fontCombo->setOnChange(new GFunctor1_void<Self, GcComboBox*>(this, &Self::onFontChanged));
    sizeCombo->setOnChange(new GFunctor1_void<Self, GcComboBox*>(this, &Self::onSizeChanged));
    boldButton->setOnClick(new GFunctor1_void<Self, GcButton*>(this, &Self::onBoldClicked));
    italicButton->setOnClick(new GFunctor1_void<Self, GcButton*>(this, &Self::onItalicClicked));
    underlineButton->setOnClick(new GFunctor1_void<Self, GcButton*>(this, &Self::onUnderlineClicked));
    strikeoutButton->setOnClick(new GFunctor1_void<Self, GcButton*>(this, &Self::onStrikeoutClicked));
    colorChooser->setListener(new GFunctor1_void<Self, CtColorChooser*>(this, &Self::onColorChanged));
    alignLeftButton->setOnClick(new GFunctor1_void<Self, GcButton*>(this, &Self::onAlignLeftClicked));
    alignCenterButton->setOnClick(new GFunctor1_void<Self, GcButton*>(this, &Self::onAlignCenterClicked));
    alignRightButton->setOnClick(new GFunctor1_void<Self, GcButton*>(this, &Self::onAlignRightClicked));
    otherButton->setOnClick(new GFunctor1_void<Self, GcButton*>(this, &Self::onOtherClicked));

    // Only the three alignment buttons share a group; the style buttons toggle on their own.
    alignGroup = new GcButtonGroup;
    for (GcButton* b : {alignLeftButton, alignCenterButton, alignRightButton})
        b->setGroup(alignGroup);

    barComponents = {fontCombo,       sizeCombo,       makeDivider(),   boldButton,        italicButton,
                     underlineButton, strikeoutButton, makeDivider(),   colorChooser,      makeDivider(),
                     alignLeftButton, alignCenterButton, alignRightButton, makeDivider(), otherButton};
}

TextToolModeDlg::~TextToolModeDlg()
{
    // The dialog is closed before the combos' handlers are detached and the controls deleted.
    closeTextDialog();
    fontCombo->setOnChange(nullptr);
    sizeCombo->setOnChange(nullptr);
    // The alignment group deletes itself when its last button leaves.
    for (GcComponent* c : std::initializer_list<GcComponent*>{
             fontCombo, sizeCombo, boldButton, italicButton, underlineButton, strikeoutButton, colorChooser,
             alignLeftButton, alignCenterButton, alignRightButton, otherButton})
        delete c;
}

void TextToolModeDlg::setFontName(const GString& name)
{
    fontCombo->setCaption(name);
}

void TextToolModeDlg::setFontSize(int size)
{
    // A negative size clears the field; fontSize then falls back to kDefaultSize.
    sizeCombo->setCaption(size < 0 ? GString() : GString(std::to_string(size).c_str()));
}

void TextToolModeDlg::setBold(bool on)
{
    // Shows the state and refreshes the title page with the whole controls state.
    boldButton->setDown(on);
    notifyTitlePage();
}

void TextToolModeDlg::setItalic(bool on)
{
    italicButton->setDown(on);
    notifyTitlePage();
}

void TextToolModeDlg::setUnderline(bool on)
{
    underlineButton->setDown(on);
    notifyTitlePage();
}

void TextToolModeDlg::setStrikeout(bool on)
{
    // Strikeout is not part of the controls state, so the title page is not refreshed.
    strikeoutButton->setDown(on);
}

void TextToolModeDlg::setColor(int color)
{
    // Only the low 24 bits are kept: 0xFF102030 shows as 0x102030.
    colorChooser->setColor(std::uint32_t(color) & 0xFFFFFFu);
}

GString TextToolModeDlg::fontName() const
{
    return fontCombo->getText();
}

int TextToolModeDlg::fontSize() const
{
    const std::optional<long> v = parseInteger(sizeCombo->getText());
    // Unreadable text gives kDefaultSize; unlike onSizeChanged, no clamp is applied, so "0" reads
    // 0.
    return v ? int(*v) : kDefaultSize;
}

void TextToolModeDlg::onFontChanged(GcComboBox*)
{
    // The face is sent as typed, whether or not it names a listed font.
    if (calls_.setStringAttribute)
        calls_.setStringAttribute(kTextAttribFace, fontCombo->getText());
}

void TextToolModeDlg::onSizeChanged(GcComboBox*)
{
    const std::optional<long> v = parseInteger(sizeCombo->getText());
    // Unreadable text sends nothing and is left in the field.
    if (!v)
        return;
    long size = *v;
    // Out of range sizes are clamped and written back before sending: 0 or -3 becomes 1, anything
    // above kMaxSize becomes kMaxSize.
    if (size < 1 || size > kMaxSize) {
        size = size < 1 ? 1 : kMaxSize;
        sizeCombo->setCaption(GString(std::to_string(size).c_str()));
    }
    if (calls_.setAttribute)
        calls_.setAttribute(kTextAttribSize, int(size));
}

void TextToolModeDlg::sendFlag(int id, GcButton* button)
{
    // Sends 1 for a pressed button, 0 for a released one.
    if (calls_.setAttribute)
        calls_.setAttribute(id, button->isDown() ? 1 : 0);
}

void TextToolModeDlg::onBoldClicked(GcButton*)
{
    sendFlag(kTextAttribBold, boldButton);
}

void TextToolModeDlg::onItalicClicked(GcButton*)
{
    sendFlag(kTextAttribItalic, italicButton);
}

void TextToolModeDlg::onUnderlineClicked(GcButton*)
{
    sendFlag(kTextAttribUnderline, underlineButton);
}

void TextToolModeDlg::onStrikeoutClicked(GcButton*)
{
    sendFlag(kTextAttribStrikeout, strikeoutButton);
}

void TextToolModeDlg::onAlignLeftClicked(GcButton*)
{
    // Alignment codes: 1 left, 2 centre, 3 right.
    if (calls_.setAlignment)
        calls_.setAlignment(1);
}

void TextToolModeDlg::onAlignCenterClicked(GcButton*)
{
    if (calls_.setAlignment)
        calls_.setAlignment(2);
}

void TextToolModeDlg::onAlignRightClicked(GcButton*)
{
    if (calls_.setAlignment)
        calls_.setAlignment(3);
}

void TextToolModeDlg::onColorChanged(CtColorChooser*)
{
    // The chooser's colour is sent as an int.
    if (calls_.setColor)
        calls_.setColor(int(colorChooser->getColor()));
}

void TextToolModeDlg::onOtherClicked(GcButton*)
{
    toggleTextDialog();
}

void TextToolModeDlg::toggleTextDialog()
{
    // Three cases: with no dialog one is built, only when effects are given, and shown; a visible
    // one is destroyed; a hidden one is shown again.
    if (!textDialog_) {
        if (!calls_.effects)
            return;
        textDialog_ = std::make_unique<TTextDialog>(nullptr, calls_.effects);
        textDialog_->Show();
    } else if (textDialog_->Visible()) {
        closeTextDialog();
    } else {
        textDialog_->Show();
    }
}

void TextToolModeDlg::closeTextDialog()
{
    // Destroying rather than hiding means the next open builds a fresh dialog; with none open this
    // does nothing.
    textDialog_.reset();
}

GString TextToolModeDlg::fontList() const
{
    return itemsOf(fontCombo);
}

GString TextToolModeDlg::sizeList() const
{
    return itemsOf(sizeCombo);
}

void TextToolModeDlg::getControlsState(TutorTextDlgControlsState& state) const
{
    // Strikeout is not recorded; without effects the shadow and bevel fields keep what the caller
    // put in.
    state.fontName = fontCombo->getText();
    state.fontSize = sizeCombo->getText();
    state.bold = boldButton->isDown();
    state.italic = italicButton->isDown();
    state.underline = underlineButton->isDown();
    state.color = int(colorChooser->getColor());
    if (calls_.effects) {
        const TextEffectSettings& s = calls_.effects->effectSettings();
        state.shadowEnabled = s.shadowOn;
        state.shadowDirection = s.shadowDirection;
        state.bevelEnabled = s.bevelOn;
        state.bevelDirection = s.lightDirection;
    }
}

void TextToolModeDlg::notifyTitlePage()
{
    // No title page attached: nothing to refresh.
    if (!titlePage_)
        return;
    TutorTextDlgControlsState state;
    getControlsState(state);
    titlePage_->updateControls(state);
}

void TextToolModeDlg::applyControlsState(const TutorTextDlgControlsState& state)
{
    // Each control is set and then its handler called directly, so the tool receives every value
    // in order font, size, bold, italic, underline, colour, then effects.
    fontCombo->setCaption(state.fontName);
    onFontChanged(fontCombo);
    sizeCombo->setCaption(state.fontSize);
    // onSizeChanged may clamp the caption or ignore unreadable text.
    onSizeChanged(sizeCombo);
    // setDown is used instead of setBold and its siblings, so applying does not refresh the title
    // page.
    boldButton->setDown(state.bold);
    onBoldClicked(boldButton);
    italicButton->setDown(state.italic);
    onItalicClicked(italicButton);
    underlineButton->setDown(state.underline);
    onUnderlineClicked(underlineButton);
    // setColor keeps the low 24 bits, so that is what onColorChanged sends.
    setColor(state.color);
    onColorChanged(colorChooser);
    if (calls_.effects) {
        TextEffectSettings& s = calls_.effects->effectSettings();
        // Any nonzero flag stores 1; applyEffectSettings runs once, after all four fields are
        // written.
        s.shadowOn = uint8_t(state.shadowEnabled != 0);
        s.shadowDirection = state.shadowDirection;
        s.bevelOn = uint8_t(state.bevelEnabled != 0);
        s.lightDirection = state.bevelDirection;
        calls_.effects->applyEffectSettings();
    }
}
