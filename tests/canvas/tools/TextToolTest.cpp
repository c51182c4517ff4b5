// The text tool in a real picture window: a click opens one text edit, typing and keys edit it,
// Ctrl+Enter leaves one undo step and Escape leaves the picture as it was; its option panel sends
// each change to the tool at once.
#include "canvas/session/ModalSessions.h"
#include "tests/support/BuildPaths.h"
#include "canvas/tools/TextToolMode.h"
#include "canvas/tools/ToolParamsTb.h"
#include "libs/GCL/GTimer.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "model/text/AttribTag.h"
#include "model/text/TextObject.h"
#include "model/text/TextTag.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/CommonDialogs.h"
#include "tests/canvas/frame/FrameTestSupport.h"
#include "toolpanels/TextToolModeDlg.h"
#include "ui/TextDialog.h"

#include <QTest>

#include <string>
#include <utility>
#include <vector>

using namespace frametest;

namespace {

// Each tag's character is narrowed to one char, so this gives the text's characters as stored. A
// null text gives "".
std::string charactersOf(const TextObject* t)
{
    std::string s;
    for (const TextTag* tag = t ? t->firstTag() : nullptr; tag; tag = tag->next)
        s += char(tag->character);
    return s;
}

// The text as UTF-8, each line end as "\n".
std::string utf8Of(const TextObject* t)
{
    std::string s;
    // A null text gives "", and every other tag adds its UTF-8 bytes.
    for (const TextTag* tag = t ? t->firstTag() : nullptr; tag; tag = tag->next)
        s += tag->isLineEnd() ? std::string("\n") : tag->utf8();
    return s;
}

// The fixture chooses the text tool over a 600 by 400 gradient picture. text is null if that mode
// is not a TextToolMode, which the first test checks.
class TextTool : public FrameTest {
protected:
    TextTool() : frame(nullptr, gradientPicture(600, 400), nullptr)
    {
        showFrame(frame);
        EXPECT_TRUE(picture()->startDefaultSession());
        tools.setMode(tmText);
        text = dynamic_cast<TextToolMode*>(tools.mode(tmText));
    }
    ~TextTool() override
    {
        // Ends each modal session a test leaves open, one at a time, until none remain, so no
        // session outlives the frame.
        while (picture()->modalSessionCount() > 0)
            picture()->endModalSession(2);
    }
    PM::Picture* picture() { return frame.GetPicture(); }
    void click(int x, int y)
    {
        // The move comes first, so the tool sees the pointer at the point before the press.
        move(frame, x, y);
        press(frame, x, y);
        release(frame, x, y);
    }
    void type(const char* s)
    {
        // Each byte is sent as text with an unknown key, so it arrives as a typed character rather
        // than a key code.
        for (const char* c = s; *c; ++c)
            QTest::sendKeyEvent(QTest::Click, pmtest::windowOf(frame), Qt::Key_unknown, QString(QChar(*c)),
                                Qt::NoModifier);
    }
    // Each UTF-16 unit of the text as typed by one key.
    void typeUnits(const std::u16string& s)
    {
        // Each unit is sent as its own event, so a surrogate pair arrives in two steps and a lone
        // half can be sent alone.
        for (char16_t c : s)
            QTest::sendKeyEvent(QTest::Click, pmtest::windowOf(frame), Qt::Key_unknown,
                                QString(QChar(c)), Qt::NoModifier);
    }
    void ctrlEnter() { pmtest::keyClick(frame, Qt::Key_Return, Qt::ControlModifier); }
    bool textSessionOpen() { return picture()->findModalSession(8) != nullptr; }

    TPicFrame frame;
    TextToolMode* text = nullptr;
};

} // namespace

TEST_F(TextTool, TypedTextAndCtrlEnterAddOneObjectAsOneStep)
{
    ASSERT_NE(text, nullptr);
    click(100, 80);
    ASSERT_TRUE(textSessionOpen());
    EXPECT_TRUE(text->isEditing());
    EXPECT_FALSE(text->allowsSpaceHand()) << "the space bar types while editing";
    // The click already adds the edited text as a second layer.
    EXPECT_EQ(picture()->layerCount(), 2);
    type("a b");
    // Every text ends in a line end, which charactersOf shows as "\n".
    EXPECT_EQ(charactersOf(text->editedText()), "a b\n");
    ctrlEnter();
    EXPECT_FALSE(textSessionOpen());
    EXPECT_FALSE(text->isEditing());
    EXPECT_TRUE(text->allowsSpaceHand());
    // Committing keeps the same two layers and adds none.
    ASSERT_EQ(picture()->layerCount(), 2);
    auto* made = dynamic_cast<TextObject*>(picture()->layer(1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(charactersOf(made), "a b\n");
    EXPECT_EQ(picture()->undoActionName(), GString("new text object"));
    ASSERT_TRUE(picture()->undo());
    EXPECT_EQ(picture()->layerCount(), 1);
    // Undo removed the whole text in one step and left nothing more to undo.
    EXPECT_FALSE(picture()->canUndo()) << "one step";
    ASSERT_TRUE(picture()->redo());
    EXPECT_EQ(picture()->layerCount(), 2);
}

// Characters beyond Latin-1 are typed into the text, drawn as themselves (not as the "?" that
// stands for them in the byte form), and kept when an edit is thrown away, which restores the
// picture from its stream backup, and through undo and redo.
TEST_F(TextTool, CharactersBeyondLatin1AreTypedDrawnAndKept)
{
    const std::string typed = "\xE2\x82\xAC\xCE\xA9\xD0\x96\xE4\xB8\xAD\xF0\x9F\x98\x80\xC3\xA9"; // "€ΩЖ中😀é"
    click(100, 80);
    // The UTF-8 bytes are converted to UTF-16, and each unit is typed as one key.
    typeUnits(QString::fromStdString(typed).toStdU16String());
    EXPECT_EQ(utf8Of(text->editedText()), typed + "\n");
    ctrlEnter();
    auto* made = dynamic_cast<TextObject*>(picture()->layer(1));
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(utf8Of(made), typed + "\n");
    EXPECT_EQ(charactersOf(made), "?????\xE9\n") << "the byte form holds the stand-in";

    // The euro sign is drawn as a euro sign: a text of a question mark looks different.
    auto pixelsOf = [](const TextObject* t) {
        // The pixels are width times height 32-bit values, counted in size_t so the product cannot
        // overflow an int.
        const PixMapARGB32* m = t->pixMap();
        return std::vector<uint32_t>(m->data(), m->data() + std::size_t(m->width()) * std::size_t(m->height()));
    };
    {
        // Two standalone texts share the made text's settings, font and size, so only their
        // character differs.
        TextObject euro(made->settings(), "\xE2\x82\xAC", "Arial", 36, GPoint(0, 0), nullptr);
        TextObject stand(made->settings(), "?", "Arial", 36, GPoint(0, 0), nullptr);
        EXPECT_NE(pixelsOf(&euro), pixelsOf(&stand));
    }

    const ClipRect r = made->rect();
    // A click at the centre of the text's rectangle reopens it for editing.
    click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_TRUE(textSessionOpen());
    type("x");
    pmtest::keyClick(frame, Qt::Key_Escape);
    // Escape restores the picture from its backup, so the text is fetched again from layer 1
    // instead of reusing made.
    made = dynamic_cast<TextObject*>(picture()->layer(1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(utf8Of(made), typed + "\n") << "the restored picture keeps the characters";

    // The characters also survive undo and redo of the creation step.
    ASSERT_TRUE(picture()->undo());
    ASSERT_TRUE(picture()->redo());
    EXPECT_EQ(utf8Of(dynamic_cast<TextObject*>(picture()->layer(1))), typed + "\n");
}

// What a text cannot hold, a half of a surrogate pair without its partner, is refused with a beep
// and leaves the text as it was.
TEST_F(TextTool, AHalfCharacterIsRefusedWithABeep)
{
    int beeps = 0;
    // The hook counts beeps and returns the previous hook, which is put back at the end.
    auto oldBeep = pmvcl::setMessageBeepHook([&](unsigned) { ++beeps; });
    click(100, 80);
    type("a");
    // A second half on its own beeps at once and adds nothing.
    typeUnits(u"\xDE00");
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(utf8Of(text->editedText()), "a\n");
    // A first half waits for its partner. The plain b that follows causes the beep and is still
    // typed.
    typeUnits(u"\xD83D");
    type("b");
    EXPECT_EQ(beeps, 2) << "a first half followed by a plain character";
    EXPECT_EQ(utf8Of(text->editedText()), "ab\n");
    pmvcl::setMessageBeepHook(oldBeep);
}

TEST_F(TextTool, EscapeLeavesThePictureAsItWas)
{
    // A new text: nothing stays, no step.
    click(100, 80);
    type("xyz");
    pmtest::keyClick(frame, Qt::Key_Escape);
    EXPECT_FALSE(textSessionOpen());
    EXPECT_EQ(picture()->layerCount(), 1);
    // Throwing away a new text leaves no extra layer and files no step.
    EXPECT_FALSE(picture()->canUndo());

    // An existing text gets its characters back; applied, the change is one step.
    click(100, 80);
    type("ab");
    ctrlEnter();
    ASSERT_EQ(picture()->layerCount(), 2);
    auto* made = dynamic_cast<TextObject*>(picture()->layer(1));
    ASSERT_NE(made, nullptr);
    const ClipRect r = made->rect();
    // The centre of the committed text, used by every later click that reopens it.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    click(cx, cy);
    ASSERT_TRUE(textSessionOpen());
    EXPECT_EQ(text->editedText(), made) << "a click on a text edits it";
    // While the edit is open, typing changes made itself.
    type("QQ");
    EXPECT_NE(charactersOf(made), "ab\n");
    pmtest::keyClick(frame, Qt::Key_Escape);
    // Escape brings back "ab\n" and keeps the layer count at 2.
    EXPECT_EQ(charactersOf(made), "ab\n");
    EXPECT_EQ(picture()->layerCount(), 2);

    click(cx, cy);
    type("c");
    // changed records the text with c typed, wherever the caret put it.
    const std::string changed = charactersOf(made);
    ctrlEnter();
    EXPECT_EQ(charactersOf(made), changed);
    ASSERT_TRUE(picture()->undo());
    // Undo brings back "ab\n", and the step left is the creation.
    EXPECT_EQ(charactersOf(dynamic_cast<TextObject*>(picture()->layer(1))), "ab\n");
    EXPECT_EQ(picture()->undoActionName(), GString("new text object"));
}

// Choosing another tool finishes an open edit as Ctrl+Enter does: the typed text stays as one
// undo step. While the edit is open the tool bar offers its confirm and cancel buttons and the
// status line says how the edit ends.
TEST_F(TextTool, AnotherToolFinishesTheEditAsCtrlEnterDoes)
{
    std::string status, okCancel;
    // Status text and tool-bar buttons are recorded through the shell hooks, and hiding the
    // buttons writes "hidden".
    shell.hooks.showStatus = [&](const GString& t) { status = t.c_str(); };
    shell.hooks.showToolOkCancel = [&](const GString& ok, const GString& cancel) {
        okCancel = std::string(ok.c_str()) + " / " + cancel.c_str();
    };
    shell.hooks.hideToolOkCancel = [&] { okCancel = "hidden"; };
    shell.hooks.activeWindow = [this]() -> PictureWindow* { return &frame; };
    click(100, 80);
    ASSERT_TRUE(textSessionOpen());
    EXPECT_EQ(okCancel, "Confirm text edit / Cancel text edit");
    const std::string hint = "Text edit: Ctrl+Enter or another tool finishes the text, Escape discards it";
    EXPECT_EQ(status, hint);
    move(frame, 120, 90);
    // The hint stays in the status after a move. find allows other text around it.
    EXPECT_NE(status.find(hint), std::string::npos) << status;
    type("Hello");
    // Choosing zoom commits the typed text as Ctrl+Enter would: two layers, a modified picture and
    // one "new text object" step.
    tools.setMode(tmZoom);
    EXPECT_FALSE(textSessionOpen());
    EXPECT_FALSE(text->isEditing());
    EXPECT_EQ(okCancel, "hidden");
    ASSERT_EQ(picture()->layerCount(), 2);
    EXPECT_EQ(charactersOf(dynamic_cast<TextObject*>(picture()->layer(1))), "Hello\n");
    EXPECT_TRUE(picture()->isModified());
    EXPECT_EQ(picture()->undoActionName(), GString("new text object"));
    ASSERT_TRUE(picture()->undo());
    EXPECT_EQ(picture()->layerCount(), 1);
    EXPECT_FALSE(picture()->canUndo()) << "one step";

    // Back to the text tool without an edit: switching away changes nothing.
    tools.setMode(tmText);
    tools.setMode(tmZoom);
    EXPECT_EQ(picture()->layerCount(), 1);
    EXPECT_FALSE(picture()->canUndo());
}

TEST_F(TextTool, EscapeAndUndoBringBackTheTextsColourAlignmentShadowAndBevel)
{
    click(100, 80);
    type("ab");
    ctrlEnter();
    ASSERT_EQ(picture()->layerCount(), 2);
    auto* made = dynamic_cast<TextObject*>(picture()->layer(1));
    ASSERT_NE(made, nullptr);
    // A text's look is its settings, pixel map size and pixels, compared with the defaulted ==.
    struct Look {
        TextEffectSettings settings;
        GSize size;
        std::vector<uint32_t> pixels;
        bool operator==(const Look&) const = default;
    };
    auto look = [&] {
        const PixMapARGB32* m = made->pixMap(false);
        return Look{made->settings(), m->size(),
                    std::vector<uint32_t>(m->data(), m->data() + size_t(m->width()) * size_t(m->height()))};
    };
    const Look before = look();
    const ClipRect r = made->rect();
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // Colour, alignment, a shadow and a bevel: each a part of the settings block an edit changes.
    auto restyle = [&] {
        click(cx, cy);
        // An ASSERT here returns only from the lambda, not from the test.
        ASSERT_EQ(text->editedText(), made);
        text->setAlignment(3);
        TextEffectSettings& s = text->effectSettings();
        s.shadowOn = 1;
        s.shadowDistance = 6;
        s.shadowDirection = 135;
        s.bevelOn = 1;
        s.bevelWidth = 3;
        // The colour is set after the effect fields, since a colour change applies the tool's
        // whole settings block.
        text->setColor(0x2080FF);
        ASSERT_NE(look(), before) << "the edit shows";
    };

    restyle();
    pmtest::keyClick(frame, Qt::Key_Escape);
    ASSERT_FALSE(textSessionOpen());
    EXPECT_TRUE(look() == before) << "Escape leaves the text as it was, pixel for pixel";
    // The last step is still the creation, so Escape filed none.
    EXPECT_EQ(picture()->undoActionName(), GString("new text object")) << "and files no step";

    restyle();
    const Look after = look();
    ctrlEnter();
    EXPECT_TRUE(look() == after);
    ASSERT_TRUE(picture()->undo());
    EXPECT_TRUE(look() == before) << "undo takes the whole edit back";
    ASSERT_TRUE(picture()->redo());
    EXPECT_TRUE(look() == after) << "and redo brings it again";
}

TEST_F(TextTool, KeysColourAndCaret)
{
    // Not editing, no key is the tool's.
    EXPECT_FALSE(text->keyDown(&frame, ToolKey{'Q', true, 4}));
    click(100, 80);
    ASSERT_TRUE(text->isEditing());
    EXPECT_TRUE(text->keyDown(&frame, ToolKey{'Q', true, 4})) << "Ctrl+letter is handled";
    // The same letter with 0 in the last field is not handled, while with 4 it is.
    EXPECT_FALSE(text->keyDown(&frame, ToolKey{'Q', true, 0}));
    // While AltGr is held the key goes to the text, and after the release it is handled again.
    QTest::sendKeyEvent(QTest::Press, pmtest::windowOf(frame), Qt::Key_AltGr, QString(), Qt::NoModifier);
    EXPECT_FALSE(text->keyDown(&frame, ToolKey{'Q', true, 4})) << "AltGr+letter types";
    QTest::sendKeyEvent(QTest::Release, pmtest::windowOf(frame), Qt::Key_AltGr, QString(), Qt::NoModifier);
    EXPECT_TRUE(text->keyDown(&frame, ToolKey{'Q', true, 4}));

    // A colour change applies the whole settings block: the tool's alignment too.
    text->setAlignment(1);
    EXPECT_EQ(text->editedText()->settings().alignment, 1);
    text->setColor(0x00FF00);
    EXPECT_EQ(text->editedText()->settings().alignment, 2);
    EXPECT_EQ(text->editedText()->settings().textColour, 0x00FF00u);

    // The caret shows at once after an edit, then blinks; with a selection it stays.
    type("abcd");
    // After typing, the caret overlay shows and its blink timer runs. Each fire toggles the
    // overlay.
    EXPECT_TRUE(text->caretTimer().isRunning());
    EXPECT_EQ(picture()->shapeOverlays().size(), 1u);
    text->caretTimer().fire();
    EXPECT_EQ(picture()->shapeOverlays().size(), 0u);
    text->caretTimer().fire();
    EXPECT_EQ(picture()->shapeOverlays().size(), 1u);
    // Two Shift+Left presses select "cd". With a selection the timer stops and the overlay stays.
    pmtest::keyClick(frame, Qt::Key_Left, Qt::ShiftModifier);
    pmtest::keyClick(frame, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_FALSE(text->caretTimer().isRunning());
    EXPECT_EQ(picture()->shapeOverlays().size(), 1u);
    // Over a selection of two sizes the size box shows none; over one size, that size.
    text->setAttribute(kTextAttribSize, 20);
    text->mouseUp(&frame, GPoint(), GPoint(), 0, 0);
    EXPECT_EQ(text->panel().sizeCombo->getText(), GString("20"));
    // A third Shift+Left adds b, which keeps its earlier size. The selection then mixes two sizes,
    // so the box is empty and fontSize reads 36.
    pmtest::keyClick(frame, Qt::Key_Left, Qt::ShiftModifier);
    text->mouseUp(&frame, GPoint(), GPoint(), 0, 0);
    EXPECT_TRUE(text->panel().sizeCombo->getText().isEmpty());
    EXPECT_EQ(text->panel().fontSize(), 36);
    ctrlEnter();
    EXPECT_TRUE(picture()->shapeOverlays().empty()) << "the caret goes with the edit";
    EXPECT_FALSE(text->caretTimer().isRunning());
}

namespace {

// A tool that shows a text panel whose calls it records.
class RecordingTextTool : public ToolMode {
public:
    // Each panel call is logged as one line: attribute id and value, string attribute, alignment
    // or colour. Effect changes go to the given owner.
    explicit RecordingTextTool(TextEffectsOwner* effects)
    {
        TextToolCalls calls;
        calls.setAttribute = [this](int id, int v) { log.push_back("attr " + std::to_string(id) + "=" + std::to_string(v)); };
        calls.setStringAttribute = [this](int id, const GString& t) {
            log.push_back("text " + std::to_string(id) + "=" + t.c_str());
        };
        calls.setAlignment = [this](int a) { log.push_back("align " + std::to_string(a)); };
        calls.setColor = [this](int c) { log.push_back("color " + std::to_string(c)); };
        calls.effects = effects;
        panel = std::make_unique<TextToolModeDlg>(std::move(calls));
    }
    ToolModeID id() const override { return tmText; }
    uint8_t group() const override { return 0; }
    GString name() const override { return "Text"; }
    ToolParamsDlg* optionPanel() override { return panel.get(); }

    std::vector<std::string> log;
    std::unique_ptr<TextToolModeDlg> panel;
};

// An effects owner that holds the settings and counts each apply.
struct Effects : TextEffectsOwner {
    TextEffectSettings& effectSettings() override { return settings; }
    void applyEffectSettings() override { ++applied; }
    TextEffectSettings settings;
    int applied = 0;
};

// A title page that records every state it is sent.
struct TitlePage : TextTitlePage {
    void updateControls(const TutorTextDlgControlsState& s) override { states.push_back(s); }
    std::vector<TutorTextDlgControlsState> states;
};

// A 900 by 80 form holds the tool bar, which shows the recording tool's panel.
class TextPanel : public widgettest::WidgetTest {
protected:
    static void SetUpTestSuite()
    {
        // The string table is loaded once for the whole suite, before any panel is built.
        WidgetTest::SetUpTestSuite();
        ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()));
    }
    TextPanel()
    {
        form.SetBounds(0, 0, 900, 80);
        bar.setBounds(0, 0, 880, ToolParamsTb::kHeight);
        bar.setParentWindow(&form);
        pmtest::showActive(form);
        bar.setToolMode(&tool);
    }
    // Detaches the panel before the members go in reverse order: the bar first, then the tool with
    // its panel.
    ~TextPanel() override { bar.setToolMode(nullptr); }
    TextToolModeDlg& panel() { return *tool.panel; }
    void click(GcComponent* c) { pmtest::mouseClick(*c->getHost(), TPoint(c->getWidth() / 2, c->getHeight() / 2)); }
    // Replaces the size box's text by typing.
    void typeSize(const char* s)
    {
        TWinControl& box = *panel().sizeCombo->getBox();
        box.SetFocus();
        pmtest::keyClick(box, Qt::Key_End);
        // Six backspaces after End clear up to six characters, more than any size typed here.
        for (int i = 0; i < 6; ++i)
            pmtest::keyClick(box, Qt::Key_Backspace);
        // The log is cleared after the erasing, so it holds only the calls made by the typed
        // characters.
        tool.log.clear();
        for (const char* c = s; *c; ++c)
            QTest::sendKeyEvent(QTest::Click, pmtest::windowOf(box), Qt::Key_unknown, QString(QChar(*c)),
                                Qt::NoModifier);
    }

    Effects effects;
    RecordingTextTool tool{&effects};
    ToolParamsTb bar{nullptr};
};

} // namespace

TEST_F(TextPanel, TheSizeBoxHoldsItsRangeAndIgnoresWhatIsNoNumber)
{
    // The box completes what is typed from its list; the size it ends on is what counts.
    struct Case {
        const char* typed;
        const char* shown;
        const char* lastCall;
    };
    // Sizes are held to 1 to 200: "0" shows 1 and sends attr 2=1, and "500" shows 200. "abc" stays
    // shown but sends nothing, and "150" passes through unchanged.
    for (const Case& c : {Case{"0", "1", "attr 2=1"}, Case{"500", "200", "attr 2=200"}, Case{"abc", "abc", nullptr},
                          Case{"150", "150", "attr 2=150"}}) {
        typeSize(c.typed);
        EXPECT_EQ(std::string(panel().sizeCombo->getText().c_str()), c.shown) << c.typed;
        if (c.lastCall) {
            ASSERT_FALSE(tool.log.empty()) << c.typed;
            EXPECT_EQ(tool.log.back(), c.lastCall) << c.typed;
        } else {
            EXPECT_TRUE(tool.log.empty()) << c.typed;
        }
    }
    typeSize("");
    EXPECT_EQ(panel().fontSize(), 36) << "an empty box reads the default";
    // A size of -1 empties the box, while fontSize still reads 36 and nothing goes to the tool.
    panel().setFontSize(-1);
    EXPECT_TRUE(panel().sizeCombo->getText().isEmpty()) << "several sizes show none";
    EXPECT_EQ(panel().fontSize(), 36);
    EXPECT_TRUE(tool.log.empty()) << "what the tool reports is not sent back";
}

TEST_F(TextPanel, ButtonsSendTheirStateAndTheTitlePageHearsAllButStrikeout)
{
    TextToolModeDlg& p = panel();
    // 15 bar components run from the font box to the Other button, and the size list has 21
    // entries.
    EXPECT_EQ(p.barComponents.size(), 15u);
    EXPECT_EQ(p.barComponents.front(), p.fontCombo);
    EXPECT_EQ(p.barComponents.back(), p.otherButton);
    EXPECT_GT(p.fontCombo->itemCount(), 0) << "the screen's fonts";
    EXPECT_EQ(p.sizeCombo->itemCount(), 21);
    // Bold sends attr 10 and strikeout attr 13. The second bold click sends 0, right alignment
    // sends 3 and left sends 1.
    click(p.boldButton);
    click(p.strikeoutButton);
    click(p.boldButton);
    click(p.alignRightButton);
    click(p.alignLeftButton);
    EXPECT_EQ(tool.log, (std::vector<std::string>{"attr 10=1", "attr 13=1", "attr 10=0", "align 3", "align 1"}));

    TitlePage page;
    p.setEditTitleDlg(&page);
    // Strikeout does not reach the title page but bold does. Once unlinked, italic sends nothing
    // to the page.
    p.setStrikeout(true);
    EXPECT_TRUE(page.states.empty());
    p.setBold(true);
    ASSERT_EQ(page.states.size(), 1u);
    EXPECT_TRUE(page.states[0].bold);
    p.setEditTitleDlg(nullptr);
    p.setItalic(true);
    EXPECT_EQ(page.states.size(), 1u) << "unlinked";

    // The page pushes a state: each value goes to the tool as if set by the user.
    tool.log.clear();
    // "300" is held to 200 like a typed size, and the unset bold and italic go as 0. No strikeout
    // call is sent, and the bevel values go to the effects owner, which is applied once.
    TutorTextDlgControlsState s;
    s.fontName = "Serif";
    s.fontSize = "300";
    s.underline = true;
    s.color = 0x123456;
    s.bevelEnabled = 1;
    s.bevelDirection = 45;
    p.applyControlsState(s);
    EXPECT_EQ(tool.log, (std::vector<std::string>{"text 1=Serif", "attr 2=200", "attr 10=0", "attr 11=0",
                                                  "attr 12=1", "color " + std::to_string(0x123456)}));
    EXPECT_EQ(effects.settings.bevelOn, 1);
    EXPECT_EQ(effects.settings.lightDirection, 45);
    EXPECT_EQ(effects.applied, 1);
}

TEST_F(TextPanel, OtherShowsRemovesAndShowsANewEffectsDialog)
{
    TextToolModeDlg& p = panel();
    // Other toggles the dialog: the first click shows one, the second removes it and the third
    // shows a new one.
    click(p.otherButton);
    TTextDialog* first = p.textDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Visible());
    click(p.otherButton);
    EXPECT_EQ(p.textDialog(), nullptr);
    click(p.otherButton);
    ASSERT_NE(p.textDialog(), nullptr);
    EXPECT_TRUE(p.textDialog()->Visible());
    p.closeTextDialog();
    EXPECT_EQ(p.textDialog(), nullptr);
}
