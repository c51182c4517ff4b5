// Text objects: the run list's attributes, editing with keys and the mouse, caret shapes, streams.
#include "model/text/TextObject.h"

#include "model/undo/actions/ActnModalSessionResult.h"
#include "model/undo/ModalSession.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/picture/ShapeRect.h"

#include "libs/GCL/GMemStream.h"
#include "libs/GCL/GTmpFileStream.h"
#include "platform/win32/QtApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char *const kFace = "Liberation Sans";
constexpr int kSize = 20;

std::unique_ptr<TextObject> makeText(const char *text, GPoint at = GPoint(0, 0),
                                     const TextEffectSettings &settings = TextEffectSettings())
{
    ensureQtApplication();
    return std::make_unique<TextObject>(settings, text, kFace, kSize, at, nullptr);
}

// The i-th tag of the list.
TextTag *tagAt(const TextObject &t, int i)
{
    TextTag *p = t.firstTag();
    while (p && i-- > 0)
        p = p->next;
    return p;
}

int indexOf(const TextObject &t, const TextTag *tag)
{
    int i = 0;
    for (const TextTag *p = t.firstTag(); p; p = p->next, ++i)
        if (p == tag)
            return i;
    return -1;
}

std::string textOf(const TextObject &t)
{
    std::string s;
    for (const TextTag *p = t.firstTag(); p; p = p->next)
        s += char(p->character);
    return s;
}

void press(TextObject &t, int key, int times = 1, bool shift = false)
{
    for (int i = 0; i < times; ++i)
        t.handleKey(key, shift);
}

// Selects the characters from..to-1 by moving the caret there and stretching with Shift+Right.
void select(TextObject &t, int from, int to)
{
    press(t, TextObject::kKeyHome);
    press(t, TextObject::kKeyRight, from);
    press(t, TextObject::kKeyRight, to - from, true);
}

bool hasOwn(const TextTag *tag, TextAttribId id)
{
    return tag->attributes && tag->attributes->ints.contains(id);
}

} // namespace

TEST(TextObjectTest, EmptyTextHasOneTagAndAThinCaret)
{
    auto t = makeText("", GPoint(5, 7));
    ASSERT_NE(t->firstTag(), nullptr);
    EXPECT_EQ(t->firstTag()->next, nullptr) << "only the line end";
    EXPECT_TRUE(t->firstTag()->isLineEnd());
    EXPECT_EQ(t->cursor(), t->firstTag());
    EXPECT_EQ(t->kind(), 100);
    ASSERT_EQ(t->lines().size(), 1u);
    ASSERT_EQ(t->caretShapes().size(), 1u);
    const ShapeRect *caret = t->caretShapes()[0];
    EXPECT_EQ(caret->size.width, 3);
    EXPECT_GT(caret->size.height, 0);
    EXPECT_EQ(caret->size.height, t->lines()[0].height) << "one line high";
    EXPECT_EQ(caret->position, GPoint(5, 7));
    // The head holds the complete attribute set.
    ASSERT_NE(t->firstTag()->attributes, nullptr);
    EXPECT_EQ(t->firstTag()->attributes->count(), 6);
}

TEST(TextObjectTest, TextIsMeasuredAndPlacedOnLines)
{
    auto t = makeText("ab\ncd");
    EXPECT_EQ(textOf(*t), "ab\ncd\n");
    ASSERT_EQ(t->lines().size(), 2u);
    const TextTag *a = tagAt(*t, 0), *b = tagAt(*t, 1), *c = tagAt(*t, 3);
    EXPECT_GT(a->width, 0);
    EXPECT_EQ(b->x, a->x + a->width);
    EXPECT_EQ(c->line, 1);
    EXPECT_EQ(c->y, t->lines()[0].height);
    // Centred by default: the layer is as wide as the widest line.
    EXPECT_EQ(t->width(), std::max(t->lines()[0].width, t->lines()[1].width));
}

TEST(TextObjectTest, FormattingPartOfARunSplitsItsAttributes)
{
    auto t = makeText("abcde");
    select(*t, 1, 4); // b, c and d
    t->setIntAttribute(kTextAttribBold, 1);
    EXPECT_TRUE(hasOwn(tagAt(*t, 1), kTextAttribBold));
    EXPECT_EQ(tagAt(*t, 1)->attributes->ints[kTextAttribBold], 1);
    EXPECT_FALSE(hasOwn(tagAt(*t, 2), kTextAttribBold));
    ASSERT_TRUE(hasOwn(tagAt(*t, 4), kTextAttribBold));
    EXPECT_EQ(tagAt(*t, 4)->attributes->ints[kTextAttribBold], 0);
    EXPECT_EQ(t->effectiveInt(tagAt(*t, 1), kTextAttribBold), 1);
    EXPECT_EQ(t->effectiveInt(tagAt(*t, 3), kTextAttribBold), 1);
    EXPECT_EQ(t->effectiveInt(tagAt(*t, 4), kTextAttribBold), 0);

    EXPECT_EQ(t->getIntAttribute(kTextAttribBold), std::make_pair(true, 1));
    select(*t, 0, 5);
    EXPECT_FALSE(t->getIntAttribute(kTextAttribBold).first) << "mixed over all five";

    // Without a selection the value before the caret counts.
    press(*t, TextObject::kKeyHome);
    press(*t, TextObject::kKeyRight, 2);
    EXPECT_EQ(t->getIntAttribute(kTextAttribBold), std::make_pair(true, 1));
}

TEST(TextObjectTest, SettingAValueInEffectLeavesNoEntries)
{
    auto t = makeText("abcde");
    select(*t, 1, 4);
    t->setIntAttribute(kTextAttribItalic, 0);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(tagAt(*t, i)->attributes, nullptr) << i;

    select(*t, 0, 3); // from the head
    t->setIntAttribute(kTextAttribItalic, 0);
    EXPECT_TRUE(hasOwn(tagAt(*t, 0), kTextAttribItalic)) << "the head keeps its complete set";
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(tagAt(*t, i)->attributes, nullptr) << i;

    select(*t, 1, 3);
    t->setStringAttribute(kTextAttribFace, "DejaVu Sans");
    EXPECT_EQ(t->effectiveString(tagAt(*t, 2), kTextAttribFace), "DejaVu Sans");
    EXPECT_EQ(t->effectiveString(tagAt(*t, 3), kTextAttribFace), kFace);
    EXPECT_EQ(t->getStringAttribute(kTextAttribFace), std::make_pair(true, GString("DejaVu Sans")));
}

TEST(TextObjectTest, ReapplyingAValueKeepsTheRunFormatted)
{
    // Making an already bold run bold again, or giving a run the size it already has, must not
    // return it to the text's plain values.
    auto t = makeText("abcde");
    select(*t, 1, 4);
    t->setIntAttribute(kTextAttribBold, 1);
    select(*t, 1, 4);
    t->setIntAttribute(kTextAttribBold, 1);
    const int expectedBold[] = {0, 1, 1, 1, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(t->effectiveInt(tagAt(*t, i), kTextAttribBold), expectedBold[i]) << i;

    select(*t, 2, 5); // c, d (bold) and e (plain): the bold run's start keeps its entry
    t->setIntAttribute(kTextAttribSize, 30);
    select(*t, 2, 5);
    t->setIntAttribute(kTextAttribSize, 30);
    const int expectedSize[] = {kSize, kSize, 30, 30, 30, kSize};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(t->effectiveInt(tagAt(*t, i), kTextAttribSize), expectedSize[i]) << i;

    select(*t, 1, 3);
    t->setStringAttribute(kTextAttribFace, "DejaVu Sans");
    select(*t, 1, 3);
    t->setStringAttribute(kTextAttribFace, "DejaVu Sans");
    EXPECT_EQ(t->effectiveString(tagAt(*t, 1), kTextAttribFace), "DejaVu Sans");
    EXPECT_EQ(t->effectiveString(tagAt(*t, 2), kTextAttribFace), "DejaVu Sans");
    EXPECT_EQ(t->effectiveString(tagAt(*t, 3), kTextAttribFace), kFace);
}

TEST(TextObjectTest, DeletingRunsKeepsTheAttributesAfterThem)
{
    auto t = makeText("abcde");
    select(*t, 1, 4);
    t->setIntAttribute(kTextAttribBold, 1);
    const AttribTag before = t->effectiveAttributes(tagAt(*t, 4));
    press(*t, TextObject::kKeyBackspace); // deletes the bold run
    EXPECT_EQ(textOf(*t), "ae\n");
    EXPECT_EQ(t->effectiveAttributes(tagAt(*t, 1)), before);
    EXPECT_EQ(tagAt(*t, 1)->attributes, nullptr) << "nothing left that differs from 'a'";

    // Deleting the only character keeps the head complete.
    auto one = makeText("x");
    press(*one, TextObject::kKeyRight);
    press(*one, TextObject::kKeyBackspace);
    EXPECT_EQ(textOf(*one), "\n");
    ASSERT_NE(one->firstTag()->attributes, nullptr);
    EXPECT_EQ(one->firstTag()->attributes->count(), 6);
    EXPECT_EQ(one->firstTag()->attributes->strings[kTextAttribFace], kFace);
    EXPECT_EQ(one->cursor(), one->firstTag());

    // Deleting a bold head run makes the next tag the head with the values in effect at it.
    auto head = makeText("abc");
    select(*head, 0, 1);
    head->setIntAttribute(kTextAttribBold, 1);
    select(*head, 0, 1);
    press(*head, TextObject::kKeyDelete);
    EXPECT_EQ(textOf(*head), "bc\n");
    ASSERT_NE(head->firstTag()->attributes, nullptr);
    EXPECT_EQ(head->firstTag()->attributes->count(), 6);
    EXPECT_EQ(head->firstTag()->attributes->ints[kTextAttribBold], 0);
}

TEST(TextObjectTest, KeysMoveSelectAndEdit)
{
    auto t = makeText("abcdef");
    EXPECT_EQ(indexOf(*t, t->cursor()), 6) << "typing leaves the caret behind the text";
    // Backspace at the start and Delete before the final line end change nothing.
    press(*t, TextObject::kKeyHome);
    press(*t, TextObject::kKeyBackspace);
    EXPECT_EQ(textOf(*t), "abcdef\n");
    press(*t, TextObject::kKeyEnd);
    press(*t, TextObject::kKeyDelete);
    EXPECT_EQ(textOf(*t), "abcdef\n");

    // Shift+Right three times from the start selects three characters.
    press(*t, TextObject::kKeyHome);
    press(*t, TextObject::kKeyRight, 3, true);
    EXPECT_EQ(indexOf(*t, t->anchor()), 0);
    EXPECT_EQ(indexOf(*t, t->cursor()), 3);
    ASSERT_EQ(t->caretShapes().size(), 3u);
    EXPECT_EQ(t->caretShapes()[1]->size.width, tagAt(*t, 1)->width);
    // Right without Shift drops the selection.
    press(*t, TextObject::kKeyRight);
    EXPECT_EQ(t->anchor(), nullptr);
    EXPECT_EQ(t->caretShapes().size(), 1u);

    // Typing over a selection replaces it.
    press(*t, TextObject::kKeyLeft, 2, true);
    EXPECT_TRUE(t->insertText('X'));
    EXPECT_EQ(textOf(*t), "abXef\n");

    // Enter splits the line; End then moves to the end of the first half.
    press(*t, TextObject::kKeyHome);
    press(*t, TextObject::kKeyRight, 2);
    press(*t, TextObject::kKeyEnter);
    EXPECT_EQ(textOf(*t), "ab\nXef\n");
    EXPECT_EQ(t->lines().size(), 2u);
    EXPECT_EQ(indexOf(*t, t->cursor()), 3) << "in front of 'X'";
    press(*t, TextObject::kKeyUp);
    press(*t, TextObject::kKeyEnd);
    EXPECT_EQ(indexOf(*t, t->cursor()), 2) << "the first line's line end";
    press(*t, TextObject::kKeyDown);
    EXPECT_EQ(tagAt(*t, indexOf(*t, t->cursor()))->line, 1);
}

TEST(TextObjectTest, UpOnTheFirstLine)
{
    auto t = makeText("abc");
    press(*t, TextObject::kKeyHome);
    press(*t, TextObject::kKeyRight, 2);
    press(*t, TextObject::kKeyUp);
    EXPECT_EQ(indexOf(*t, t->cursor()), 2) << "without a selection the caret stays";
    press(*t, TextObject::kKeyUp, 1, true);
    EXPECT_EQ(t->cursor(), t->firstTag()) << "with a selection it goes to the start";
    EXPECT_EQ(indexOf(*t, t->anchor()), 2);
    press(*t, TextObject::kKeyDown, 1, true);
    EXPECT_EQ(indexOf(*t, t->cursor()), 3) << "and down on the last line to the end";
}

TEST(TextObjectTest, ClickingPlacesTheCaretAtTheNearerEdge)
{
    TextEffectSettings shadow;
    shadow.shadowOn = 1;
    shadow.shadowDistance = 10;
    shadow.shadowDirection = 315; // up and left: the text moves right and down in the layer
    shadow.shadowBlur = 8;
    const struct {
        const char *name;
        TextEffectSettings settings;
    } rows[] = {{"plain", TextEffectSettings()}, {"shadow up-left", shadow}};
    for (const auto &row : rows) {
        auto t = makeText("WWW", GPoint(100, 50), row.settings);
        const TextTag *w1 = tagAt(*t, 1);
        const int dx = 100 + t->margin() + t->textOffsetX();
        const int dy = 50 + t->margin() + t->textOffsetY();
        if (row.settings.shadowOn) {
            EXPECT_EQ(t->margin(), 6);
            EXPECT_EQ(t->textOffsetX(), 7);
            EXPECT_EQ(t->textOffsetY(), 7);
        }
        // Right half of the second character: the caret goes behind it.
        EXPECT_TRUE(t->placeCursorAt(GPoint(dx + w1->x + w1->width * 3 / 4, dy + w1->y + 1))) << row.name;
        EXPECT_EQ(indexOf(*t, t->cursor()), 2) << row.name;
        // Left half: in front of it.
        EXPECT_TRUE(t->placeCursorAt(GPoint(dx + w1->x + w1->width / 4, dy + w1->y + 1))) << row.name;
        EXPECT_EQ(indexOf(*t, t->cursor()), 1) << row.name;
        EXPECT_FALSE(t->placeCursorAt(GPoint(dx + w1->x + 1, dy + w1->y + 1))) << "unchanged";
        EXPECT_FALSE(t->placeCursorAt(GPoint(dx - 5, dy - 5))) << "outside every character";
        EXPECT_EQ(indexOf(*t, t->cursor()), 1);
        // The caret shape follows the text inside the layer.
        EXPECT_EQ(t->caretShapes()[0]->position, GPoint(dx + w1->x, dy + w1->y)) << row.name;
    }
}

TEST(TextObjectTest, MouseSelection)
{
    auto t = makeText("abcd");
    press(*t, TextObject::kKeyHome);
    t->beginSelection();
    EXPECT_TRUE(t->isSelecting());
    t->endSelection();
    EXPECT_EQ(t->anchor(), nullptr) << "a click without dragging selects nothing";
    t->beginSelection();
    press(*t, TextObject::kKeyRight, 2, true);
    t->endSelection();
    EXPECT_EQ(t->caretShapes().size(), 2u);
}

TEST(TextObjectTest, StreamRoundTripKeepsTagsSettingsAndPixels)
{
    TextEffectSettings s;
    s.alignment = 3;
    s.textColour = 0x00112233;
    s.shine = 500;
    auto t = makeText("ab\ncde", GPoint(3, 4), s);
    select(*t, 1, 3);
    t->setIntAttribute(kTextAttribUnderline, 1);

    std::vector<uint8_t> block(1 << 20);
    GMemStream out(block.data(), int32_t(block.size()), 2);
    ASSERT_TRUE(t->writeToStream(out));
    const int32_t written = out.tell();

    ensureQtApplication();
    TextObject back;
    GMemStream in(block.data(), written, 0);
    ASSERT_TRUE(back.readFromStream(in));
    EXPECT_EQ(textOf(back), textOf(*t));
    for (const TextTag *a = t->firstTag(), *b = back.firstTag(); a && b; a = a->next, b = b->next) {
        EXPECT_EQ(a->width, b->width);
        ASSERT_EQ(a->attributes == nullptr, b->attributes == nullptr);
        if (a->attributes) {
            EXPECT_EQ(*a->attributes, *b->attributes);
        }
    }
    EXPECT_EQ(back.settings(), t->settings());
    EXPECT_EQ(back.position(), t->position());
    ASSERT_EQ(back.size(), t->size());
    const std::size_t bytes = std::size_t(t->width()) * std::size_t(t->height()) * 4;
    EXPECT_EQ(std::memcmp(back.pixMap()->data(), t->pixMap()->data(), bytes), 0);
    EXPECT_EQ(back.cursor(), back.firstTag());

    // Every shorter stream fails.
    for (int32_t cut : {0, 3, 4, 20, written - 70, written - 1}) {
        TextObject partial;
        GMemStream part(block.data(), cut, 0);
        EXPECT_FALSE(partial.readFromStream(part)) << "cut at " << cut;
    }
}

// A character beyond Latin-1 is stored as the byte "?" with an int entry (id 100, the code point)
// in the tag's attribute set, which a reader of the plain form reads as one more entry; reading
// takes it back out of the set. An entry left on another character by an editor that did not
// know it is dropped.
TEST(TextObjectTest, StreamFormHoldsCharactersBeyondLatin1BehindAStandIn)
{
    TextTag euro(0);
    euro.setCodePoint(0x20AC);
    euro.width = 7;
    std::vector<uint8_t> block(256);
    GMemStream out(block.data(), int32_t(block.size()), 2);
    ASSERT_TRUE(euro.writeToStream(out));
    const std::vector<uint8_t> expected = {'?', 7, 0, 0, 0, 0, 0, 0, 0, 1,  // character, size, has a set
                                           1, 0, 0, 0, 100, 0xAC, 0x20, 0, 0, // one int: 100 = 0x20AC
                                           0, 0, 0, 0};                       // no strings
    ASSERT_EQ(out.tell(), int32_t(expected.size()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block.begin()));

    const struct {
        uint8_t character;
        int32_t value;
        char32_t wide;
    } cases[] = {
        {'?', 0x20AC, 0x20AC},
        {'?', 0x1F600, 0x1F600},
        {'a', 0x20AC, 0},      // moved onto another character
        {'?', 0xE9, 0},        // Latin-1 needs no stand-in
        {'?', 0xD800, 0},      // half a surrogate pair
        {'?', 0x110000, 0},    // beyond Unicode
        {'?', -1, 0},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> bytes = expected;
        bytes[0] = c.character;
        std::memcpy(&bytes[15], &c.value, 4);
        GMemStream in(bytes.data(), int32_t(bytes.size()), 0);
        TextTag back(0);
        ASSERT_TRUE(back.readFromStream(in)) << c.value;
        EXPECT_EQ(back.character, c.character) << c.value;
        EXPECT_EQ(back.wide, c.wide) << c.value;
        EXPECT_EQ(back.attributes, nullptr) << "the entry is not an attribute";
    }

    // Beside real attributes, the entry comes and goes without touching them; a text object keeps
    // its characters through its own stream form.
    auto t = makeText("a\xE2\x82\xAC\xE4\xB8\xAD");
    select(*t, 1, 2);
    t->setIntAttribute(kTextAttribBold, 1);
    std::vector<uint8_t> objectBlock(1 << 20);
    GMemStream objectOut(objectBlock.data(), int32_t(objectBlock.size()), 2);
    ASSERT_TRUE(t->writeToStream(objectOut));
    ensureQtApplication();
    TextObject copy;
    GMemStream objectIn(objectBlock.data(), objectOut.tell(), 0);
    ASSERT_TRUE(copy.readFromStream(objectIn));
    ASSERT_EQ(TextTag::countList(copy.firstTag()), 4);
    EXPECT_EQ(tagAt(copy, 1)->codePoint(), U'\u20AC');
    EXPECT_EQ(tagAt(copy, 2)->codePoint(), U'\u4E2D');
    ASSERT_NE(tagAt(copy, 1)->attributes, nullptr);
    EXPECT_EQ(*tagAt(copy, 1)->attributes, *tagAt(*t, 1)->attributes);
    EXPECT_EQ(tagAt(copy, 2)->attributes == nullptr, tagAt(*t, 2)->attributes == nullptr);
    EXPECT_EQ(tagAt(copy, 1)->width, tagAt(*t, 1)->width);
}

TEST(TextObjectTest, CopyKeepsTextAndPlaces)
{
    auto t = makeText("abc\nd");
    std::unique_ptr<PM::Layer> copy(t->clone());
    auto *text = dynamic_cast<TextObject *>(copy.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(textOf(*text), "abc\nd\n");
    EXPECT_NE(text->firstTag(), t->firstTag());
    EXPECT_EQ(tagAt(*text, 4)->y, tagAt(*t, 4)->y);
    EXPECT_EQ(text->size(), t->size());
}

namespace {

// An editing session that hands back the whole picture from before its work as one undo step.
class EditSession : public PM::ModalSession
{
public:
    explicit EditSession(PM::Picture *p) : picture_(p) {}
    ~EditSession() override { delete before_; }
    uint8_t kind() const override { return 9; }
    GString caption() const override { return "edit"; }
    bool start() override
    {
        before_ = new GTmpFileStream();
        return picture_->writeToStream(*before_);
    }
    PictureAction *finish(bool apply, bool recordUndo) override
    {
        if (!apply || !recordUndo)
            return nullptr;
        auto *result = new ActnModalSessionResult(picture_, before_, "text");
        before_ = nullptr;
        if (!result->prepare()) {
            delete result;
            return nullptr;
        }
        return result;
    }

private:
    PM::Picture *picture_;
    GTmpFileStream *before_ = nullptr;
};

} // namespace

TEST(TextObjectTest, UndoneAndRedoneLikeAnyOtherObject)
{
    ensureQtApplication();
    PM::Picture picture(GSize(200, 100));
    ASSERT_TRUE(picture.startDefaultSession());
    auto *text = new TextObject(TextEffectSettings(), "Undo", kFace, kSize, GPoint(30, 20), &picture);
    ASSERT_TRUE(picture.insertLayer(text, -1));
    const GString name = text->name();

    ASSERT_TRUE(picture.startModalSession(new EditSession(&picture)));
    ASSERT_TRUE(text->insertText('!'));
    select(*text, 0, 2);
    text->setIntAttribute(kTextAttribBold, 1);
    ASSERT_TRUE(picture.endModalSession(1));
    ASSERT_TRUE(picture.canUndo());

    ASSERT_TRUE(picture.undo());
    ASSERT_EQ(picture.layerCount(), 2);
    auto *back = dynamic_cast<TextObject *>(picture.layer(1));
    ASSERT_NE(back, nullptr) << "the object comes back as a text object";
    EXPECT_EQ(textOf(*back), "Undo\n");
    EXPECT_EQ(back->effectiveInt(tagAt(*back, 1), kTextAttribBold), 0);
    EXPECT_EQ(back->position(), GPoint(30, 20));
    EXPECT_EQ(back->name(), name);

    ASSERT_TRUE(picture.redo());
    auto *again = dynamic_cast<TextObject *>(picture.layer(1));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(textOf(*again), "Undo!\n");
    EXPECT_EQ(again->effectiveInt(tagAt(*again, 1), kTextAttribBold), 1);
}
