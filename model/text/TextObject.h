// The text object: a picture object whose pixels are rendered from editable, formatted text.
#pragma once

#include "model/picture/Layer.h"
#include "model/text/TextEffectSettings.h"
#include "model/text/TextRender.h"
#include "model/text/TextTag.h"

#include "libs/GCL/GPoint.h"
#include "libs/GCL/GString.h"

#include <cstdint>
#include <utility>
#include <vector>

struct ShapeRectVector;
class TBitmap;
class TFont;

namespace PM {
class Picture;
}

// The extent of one laid-out line.
using TextLine = TextRender::Line;
using TextLineVector = TextRender::LineVector;

// A picture object holding its text as a run list of tags (one per character, the last a line
// end, the first with a complete attribute set), a caret in front of one tag and an optional
// selection towards an anchor tag. The text tool routes typing, keys and mouse presses to it; each
// change lays the text out again and rebuilds the caret shapes that the picture view draws.
class TextObject : public PM::Object
{
public:
    // Key codes handled by handleKey.
    enum Key : int {
        kKeyBackspace = 8,
        kKeyEnter = 13,
        kKeyEnd = 35,
        kKeyHome = 36,
        kKeyLeft = 37,
        kKeyUp = 38,
        kKeyRight = 39,
        kKeyDown = 40,
        kKeyDelete = 46,
    };

    // A text object at the position holding the text in the face and size; named after message
    // 50074 made unique in the picture. Throws when the render state cannot be made.
    TextObject(const TextEffectSettings &settings, const GString &text, const GString &face, int size,
               GPoint position, PM::Picture *picture);
    // The object copy with the settings and a deep copy of the run list; caret at the start, no
    // selection. The pixels come from the object copy; positions are arranged, not re-rendered.
    TextObject(const TextObject &other);
    // An empty object to be filled by readFromStream.
    TextObject();
    TextObject &operator=(const TextObject &) = delete;
    ~TextObject() override;

    uint8_t kind() const override { return 100; }
    PM::Layer *clone() const override { return new TextObject(*this); }
    // Number of tags, the tags, the 64-byte settings block, then the layer part.
    [[nodiscard]] bool writeToStream(GStream &stream) override;
    [[nodiscard]] bool readFromStream(GStream &stream) override;
    // Moves the object (and its deformation) and rebuilds the caret shapes.
    virtual void moveTo(GPoint point);

    // Editing, as the text tool calls it.
    // Types one character at the cursor over the selection; false, with nothing changed, for a
    // character a tag cannot hold (TextTag::canHold).
    [[nodiscard]] bool insertText(char32_t character);
    void handleKey(int key, bool shift);
    void deleteSelection();
    // Moves the caret to the character boundary nearest to a picture point; true when it moved.
    bool placeCursorAt(GPoint point);
    void beginSelection();
    void endSelection();
    TextTag *tagAbove(TextTag *tag) const;
    TextTag *tagBelow(TextTag *tag) const;
    void setAlignment(uint8_t alignment);
    void setSettings(const TextEffectSettings &settings);
    // Replaces the run list by a deep copy of another one; caret at the start, no selection.
    void setTags(const TextTag *head);
    // Both at once, as an edit is taken back or done again: the run list (as setTags) and the
    // settings block.
    void setContent(const TextTag *head, const TextEffectSettings &settings);

    // Formatting of the selection, and reading the attribute at the caret or over the selection.
    void setIntAttribute(TextAttribId id, int value);
    void setStringAttribute(TextAttribId id, const GString &text);
    std::pair<bool, int> getIntAttribute(TextAttribId id) const;
    std::pair<bool, GString> getStringAttribute(TextAttribId id) const;

    // The run list.
    int effectiveInt(const TextTag *tag, TextAttribId id) const;
    GString effectiveString(const TextTag *tag, TextAttribId id) const;
    // The six values in effect at a tag.
    AttribTag effectiveAttributes(const TextTag *tag) const;
    // Links newTag (owned from now on) in front of before and measures it.
    void insertTag(TextTag *newTag, TextTag *before);
    // Removes first..last (never the final line end), keeping the attributes in effect after them.
    void deleteRange(TextTag *first, TextTag *last);
    // Measures the tags from `from` up to but excluding `to`.
    void remeasure(TextTag *from, TextTag *to);

    // Lays out lines and positions and renders the object's pixels; when the new pixels cannot
    // be had the object keeps its old ones.
    void layout();
    // The work font takes the set's face, size and styles.
    void applyAttributesToFont(const AttribTag &set);
    void updateCaretShapes();

    TextTag *firstTag() const { return tags_; }
    TextTag *cursor() const { return cursor_; }
    TextTag *anchor() const { return anchor_; }
    bool isSelecting() const { return selecting_ != 0; }
    const TextEffectSettings &settings() const { return settings_; }
    const TextLineVector &lines() const { return lines_; }
    const ShapeRectVector &caretShapes() const { return *caretShapes_; }
    int32_t margin() const { return margin_; }
    int32_t textOffsetX() const { return textOffsetX_; }
    int32_t textOffsetY() const { return textOffsetY_; }

private:
    [[nodiscard]] bool initRenderState();
    void freeRenderState();
    void buildList(const GString &text, const GString &face, int size);
    // Measures one tag in the attributes given.
    void measure(TextTag *tag, const AttribTag &attributes);
    // Layout steps that only place: lines, their sizes and every tag's line and position.
    void arrangeLines();
    void setAnchorByShift(bool shift);
    // The two selection ends in list order; false without a selection.
    bool selectionEnds(TextTag *&first, TextTag *&second) const;
    void setAttribute(TextAttribId id, const int *intValue, const GString *stringValue);
    // The value in effect at a tag, and the value over the selection (or before the caret), for
    // either kind of attribute map.
    template <typename Map>
    static typename Map::mapped_type valueInEffect(const TextTag *tag, TextAttribId id, Map AttribTag::*map);
    template <typename Map>
    std::pair<bool, typename Map::mapped_type> selectedValue(TextAttribId id, Map AttribTag::*map) const;
    TextTag *lineStart(TextTag *tag) const;
    TextTag *lineEnd(TextTag *tag) const;
    TextTag *lastTag() const;

    TextTag *tags_ = nullptr;
    TextEffectSettings settings_;
    TextTag *cursor_ = nullptr;
    TextTag *anchor_ = nullptr;
    TextLineVector lines_;
    ShapeRectVector *caretShapes_ = nullptr;
    uint8_t selecting_ = 0;
    int32_t margin_ = 0;
    int32_t textOffsetX_ = 0;
    int32_t textOffsetY_ = 0;
    TBitmap *bitmap_ = nullptr;
    TFont *font_ = nullptr;
};
