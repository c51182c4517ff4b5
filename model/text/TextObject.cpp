// The text object: a picture object whose pixels are rendered from editable, formatted text.
#include "model/text/TextObject.h"

#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/picture/ShapeRect.h"

#include "libs/GCL/GExNoMemory.h"
#include "libs/GCL/GStream.h"
#include "libs/GCL/GStringTable.h"
#include "platform/vcl/Graphics.h"

#include <cstdlib>
#include <new>

namespace {

// Message text of the object's name.
constexpr int kTextObjectName = 50074;

// A stream of many millions of characters is damage, not a caption.
constexpr int32_t kMaxStreamTags = 1 << 22;

// Reads one UTF-8 character from text at i (advancing i); bytes that do not start a valid
// sequence are taken one by one.
uint32_t nextCodePoint(const GString &text, int32_t &i)
{
    // Lead bytes C2-DF, E0-EF and F0-F4 start sequences of two, three and four bytes; any other
    // byte is returned on its own. For C3 A9: cp = 0x03, then (0x03 << 6) | 0x29 = 0xE9, and i
    // moves on by 2.
    const auto at = [&](int32_t k) { return uint8_t(text.at(k)); };
    const uint8_t b0 = at(i);
    int extra = 0;
    uint32_t cp = b0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3;
        cp = b0 & 0x07;
    }
    // A sequence that would run past the end, or whose following bytes are not all of the form
    // 10xxxxxx, gives up only its lead byte, and the rest is read again from the next byte.
    if (extra == 0 || i + extra >= text.length()) {
        ++i;
        return b0;
    }
    for (int k = 1; k <= extra; ++k)
        if ((at(i + k) & 0xC0) != 0x80) {
            ++i;
            return b0;
        }
    for (int k = 1; k <= extra; ++k)
        cp = (cp << 6) | (at(i + k) & 0x3F);
    i += extra + 1;
    return cp;
}

// The UTF-8 text of a tag's character for the platform's font calls; a line end measures as a
// blank.
std::string fontText(const TextTag &tag)
{
    return tag.isLineEnd() ? std::string(" ") : tag.utf8();
}

} // namespace

TextObject::TextObject(const TextEffectSettings &settings, const GString &text, const GString &face, int size,
                       GPoint position, PM::Picture *picture)
    : PM::Object(position, GSize(1, 1), picture), settings_(settings)
{
    // The name comes from the string table and is made unique within the picture when there is
    // one.
    const GString base = LoadRStrG(kTextObjectName);
    setName(picture ? picture->makeUniqueName(base) : base);
    // The render state must exist before buildList, which measures each tag with the bitmap's
    // canvas.
    if (!initRenderState())
        throw GExNoMemory();
    try {
        buildList(text, face, size);
    } catch (...) {
        TextTag::deleteList(tags_);
        tags_ = nullptr;
        freeRenderState();
        throw;
    }
    layout();
    updateCaretShapes();
}

TextObject::TextObject(const TextObject &other)
    : PM::Object(other), settings_(other.settings_), margin_(other.margin_), textOffsetX_(other.textOffsetX_),
      textOffsetY_(other.textOffsetY_)
{
    if (!initRenderState())
        throw GExNoMemory();
    // The tags are copied deeply; the copy's caret starts at the head with no selection.
    tags_ = TextTag::cloneList(other.tags_);
    if (!tags_) {
        freeRenderState();
        throw GExNoMemory();
    }
    cursor_ = tags_;
    anchor_ = nullptr;
    // The pixels come with the object copy; only the tags' places are set again, so that the
    // caret and clicks work on the copy at once.
    arrangeLines();
    updateCaretShapes();
}

TextObject::TextObject() : PM::Object()
{
    if (!initRenderState())
        throw GExNoMemory();
}

TextObject::~TextObject()
{
    freeRenderState();
    TextTag::deleteList(tags_);
}

bool TextObject::initRenderState()
{
    selecting_ = 0;
    cursor_ = nullptr;
    anchor_ = nullptr;
    // nothrow allocations, so that a failure is reported by the return value; freeRenderState then
    // frees whichever of the three were made.
    bitmap_ = new (std::nothrow) TBitmap;
    font_ = new (std::nothrow) TFont;
    caretShapes_ = new (std::nothrow) ShapeRectVector;
    if (!bitmap_ || !font_ || !caretShapes_) {
        freeRenderState();
        return false;
    }
    bitmap_->SetPixelFormat(pf32bit);
    return true;
}

void TextObject::freeRenderState()
{
    // Each pointer is set to null after deletion, so a second call does nothing more.
    delete bitmap_;
    bitmap_ = nullptr;
    delete font_;
    font_ = nullptr;
    delete caretShapes_;
    caretShapes_ = nullptr;
}

void TextObject::buildList(const GString &text, const GString &face, int size)
{
    // The list starts as a single line end, which is both the head and the cursor.
    tags_ = new TextTag(TextTag::kLineEnd, face, size);
    cursor_ = tags_;
    // The head is measured with its own attributes, which at this point are all there are.
    measure(tags_, *tags_->attributes);
    for (int32_t i = 0; i < text.length();) {
        const uint32_t cp = nextCodePoint(text, i);
        auto *tag = new TextTag(0);
        tag->setCodePoint(cp < 0x20 || TextTag::canHold(cp) ? char32_t(cp) : char32_t(TextTag::kStandIn));
        // Every tag goes in before the cursor, which stays on the closing line end, so the
        // characters keep their order. The first insertion makes the new tag the head and hands it
        // the attribute set.
        insertTag(tag, cursor_);
    }
}

// ---- the run list ----

template <typename Map>
typename Map::mapped_type TextObject::valueInEffect(const TextTag *tag, TextAttribId id, Map AttribTag::*map)
{
    // Walks back from tag to the nearest tag whose own set names id. When none does, the result is
    // a default value: 0, or an empty string.
    for (const TextTag *t = tag; t; t = t->prev)
        if (t->attributes) {
            const Map &values = t->attributes->*map;
            const auto it = values.find(id);
            if (it != values.end())
                return it->second;
        }
    return typename Map::mapped_type();
}

int TextObject::effectiveInt(const TextTag *tag, TextAttribId id) const
{
    return valueInEffect(tag, id, &AttribTag::ints);
}

GString TextObject::effectiveString(const TextTag *tag, TextAttribId id) const
{
    return valueInEffect(tag, id, &AttribTag::strings);
}

AttribTag TextObject::effectiveAttributes(const TextTag *tag) const
{
    AttribTag set;
    // mergeMissing keeps the values met first, that is the nearer ones; the walk stops as soon as
    // a complete set has been gathered.
    for (const TextTag *t = tag; t; t = t->prev)
        if (t->attributes && set.mergeMissing(*t->attributes) >= AttribTag::kCompleteCount)
            break;
    return set;
}

void TextObject::measure(TextTag *tag, const AttribTag &attributes)
{
    // Sets the canvas font first, because TextExtent measures with that font.
    applyAttributesToFont(attributes);
    const TSize extent = bitmap_->Canvas()->TextExtent(fontText(*tag));
    tag->width = extent.cx;
    tag->height = extent.cy;
}

void TextObject::applyAttributesToFont(const AttribTag &set)
{
    TextRender::applyAttributesToFont(set, *font_);
    bitmap_->Canvas()->Font->Assign(*font_);
}

void TextObject::insertTag(TextTag *newTag, TextTag *before)
{
    // Three cases: an empty list takes the tag as its only member, a null before appends it after
    // the last tag, and otherwise the tag is linked in front of before.
    if (!tags_ || !before) {
        if (!tags_) {
            newTag->prev = newTag->next = nullptr;
            tags_ = newTag;
        } else {
            TextTag::linkAfter(lastTag(), newTag);
        }
    } else {
        newTag->next = before;
        newTag->prev = before->prev;
        if (before->prev)
            before->prev->next = newTag;
        before->prev = newTag;
        // For example, an old head holding a complete set with bold 0 and a new head holding {bold
        // 1}: the new head ends up with the complete set but bold 1, and the old head keeps {bold
        // 0}, so bold switches off again from the old head on.
        if (before == tags_) {
            // The head carries the complete set; the new head takes it over.
            if (!newTag->attributes) {
                newTag->attributes = before->attributes;
                before->attributes = nullptr;
            } else if (before->attributes) {
                newTag->attributes->mergeMissing(*before->attributes);
                before->attributes->removeEqual(*newTag->attributes);
                if (before->attributes->isEmpty()) {
                    delete before->attributes;
                    before->attributes = nullptr;
                }
            }
            tags_ = newTag;
        }
    }
    // The head's own set is complete, so the walk back through effectiveAttributes is not needed
    // for it.
    if (newTag == tags_ && newTag->attributes)
        measure(newTag, *newTag->attributes);
    else
        measure(newTag, effectiveAttributes(newTag));
}

void TextObject::deleteRange(TextTag *first, TextTag *last)
{
    if (!first || !last)
        return;
    // The final line end always stays.
    if (!last->next) {
        if (last == first)
            return;
        last = last->prev;
    }
    TextTag *after = last->next;
    TextTag *before = first->prev;
    // Taken before anything is unlinked, because after may inherit values from tags in the range.
    const AttribTag inEffect = effectiveAttributes(after);

    // When the head goes, after becomes the head and must hold the complete set; its own entries
    // are near the front of effectiveAttributes(after), so they keep their values and only the
    // missing ones are added.
    if (first == tags_) {
        if (after->attributes)
            after->attributes->overwrite(effectiveAttributes(after));
        else
            after->attributes = new AttribTag(inEffect);
    }

    // Unlink and delete the range.
    if (before)
        before->next = after;
    else
        tags_ = after;
    after->prev = before;
    last->next = nullptr;
    for (TextTag *t = first; t;) {
        TextTag *next = t->next;
        // A caret on a deleted tag moves to the tag behind the range; an anchor on one is dropped.
        if (t == cursor_)
            cursor_ = after;
        if (t == anchor_)
            anchor_ = nullptr;
        delete t;
        t = next;
    }

    // When a tag remains in front, after keeps only the values that differ from those in effect at
    // before, so values set inside the deleted range still apply from after on without repeating
    // what already holds.
    if (before) {
        AttribTag kept = inEffect;
        kept.removeEqual(effectiveAttributes(before));
        delete after->attributes;
        after->attributes = kept.isEmpty() ? nullptr : new AttribTag(kept);
    }
    layout();
}

void TextObject::remeasure(TextTag *from, TextTag *to)
{
    if (!from)
        return;
    // The set in effect at from is gathered once and then updated from each tag's own entries,
    // instead of walking back for every tag; to itself is not measured.
    AttribTag running = effectiveAttributes(from);
    for (TextTag *t = from; t && t != to; t = t->next) {
        if (t->attributes)
            running.overwrite(*t->attributes);
        measure(t, running);
    }
}

// The selection covers first up to but not including second; it is empty, and false is answered,
// without an anchor or when anchor and cursor meet.
bool TextObject::selectionEnds(TextTag *&first, TextTag *&second) const
{
    if (!anchor_ || anchor_ == cursor_)
        return false;
    if (TextTag::isAfter(anchor_, cursor_)) {
        first = cursor_;
        second = anchor_;
    } else {
        first = anchor_;
        second = cursor_;
    }
    return true;
}

void TextObject::setAttribute(TextAttribId id, const int *intValue, const GString *stringValue)
{
    TextTag *first = nullptr;
    TextTag *second = nullptr;
    if (!selectionEnds(first, second))
        return;
    const bool isInt = intValue != nullptr;
    const auto valueAt = [&](const TextTag *t, int &i, GString &s) {
        if (isInt)
            i = effectiveInt(t, id);
        else
            s = effectiveString(t, id);
    };
    // The value at the selection's start decides whether first needs an entry of its own. It is
    // taken in front of first: first's own entry is removed below, so when it already held the new
    // value (selecting a bold run and making it bold again), first still needs it afterwards.
    int startInt = 0, endInt = 0;
    GString startString, endString;
    // endInt and endString start as the value at first and, during the walk, take each removed
    // entry in turn, so afterwards they hold the value that applied at second.
    valueAt(first, endInt, endString);
    if (first->prev)
        valueAt(first->prev, startInt, startString);

    // Every entry for id from first through second is removed, second included; second gets its
    // old value back below when that value differs from the new one.
    for (TextTag *t = first;; t = t->next) {
        if (t->attributes) {
            if (isInt) {
                const auto it = t->attributes->ints.find(id);
                if (it != t->attributes->ints.end()) {
                    endInt = it->second;
                    t->attributes->ints.erase(it);
                }
            } else {
                const auto it = t->attributes->strings.find(id);
                if (it != t->attributes->strings.end()) {
                    endString = it->second;
                    t->attributes->strings.erase(it);
                }
            }
            // Emptied sets are freed, except the head's, which is given its entry back below.
            if (t->attributes->isEmpty() && t != tags_) {
                delete t->attributes;
                t->attributes = nullptr;
            }
        }
        if (t == second)
            break;
    }

    const auto give = [&](TextTag *t, int i, const GString &s) {
        if (!t->attributes)
            t->attributes = new AttribTag;
        if (isInt)
            t->attributes->ints[id] = i;
        else
            t->attributes->strings[id] = s;
    };
    const bool startDiffers = isInt ? startInt != *intValue : !(startString == *stringValue);
    // The head always needs an entry of its own, because it carries the complete set. Example: in
    // "abc", selecting b only (first b, second c) and setting bold 1 where all is bold 0 gives b
    // {bold 1} and c {bold 0}.
    if (startDiffers || first == tags_)
        give(first, isInt ? *intValue : 0, isInt ? GString() : *stringValue);
    const bool endDiffers = isInt ? endInt != *intValue : !(endString == *stringValue);
    if (endDiffers)
        give(second, endInt, endString);

    // Only the selected tags change size; second's value is unchanged, so it is not measured
    // again.
    remeasure(first, second);
    layout();
    updateCaretShapes();
}

void TextObject::setIntAttribute(TextAttribId id, int value)
{
    setAttribute(id, &value, nullptr);
}

void TextObject::setStringAttribute(TextAttribId id, const GString &text)
{
    setAttribute(id, nullptr, &text);
}

template <typename Map>
std::pair<bool, typename Map::mapped_type> TextObject::selectedValue(TextAttribId id, Map AttribTag::*map) const
{
    using Value = typename Map::mapped_type;
    // Without a selection, the value is taken from the tag in front of the caret, the one just
    // typed after, or from the caret's tag at the head.
    if (!anchor_) {
        const TextTag *at = cursor_ && cursor_->prev ? cursor_->prev : cursor_;
        return {true, valueInEffect(at, id, map)};
    }
    TextTag *first = nullptr;
    TextTag *second = nullptr;
    if (!selectionEnds(first, second))
        return {false, Value()};
    // The value at first counts as the selection's value; any entry inside the range with another
    // value makes the answer mixed (false), still with that first value.
    const Value value = valueInEffect(first, id, map);
    for (const TextTag *t = first; t != second; t = t->next)
        if (t->attributes) {
            const Map &values = t->attributes->*map;
            const auto it = values.find(id);
            if (it != values.end() && !(it->second == value))
                return {false, value};
        }
    return {true, value};
}

std::pair<bool, int> TextObject::getIntAttribute(TextAttribId id) const
{
    return selectedValue(id, &AttribTag::ints);
}

std::pair<bool, GString> TextObject::getStringAttribute(TextAttribId id) const
{
    return selectedValue(id, &AttribTag::strings);
}

// ---- editing ----

TextTag *TextObject::lastTag() const
{
    TextTag *t = tags_;
    while (t && t->next)
        t = t->next;
    return t;
}

TextTag *TextObject::lineStart(TextTag *tag) const
{
    // Walks back until the tag in front is a line end, or until the head.
    while (tag && tag->prev && !tag->prev->isLineEnd())
        tag = tag->prev;
    return tag;
}

TextTag *TextObject::lineEnd(TextTag *tag) const
{
    // Stops on this line's line end, or on the last tag when no line end comes first.
    while (tag && !tag->isLineEnd() && tag->next)
        tag = tag->next;
    return tag;
}

bool TextObject::insertText(char32_t character)
{
    // A character that TextTag cannot hold changes nothing, not even a selection.
    if (!TextTag::canHold(character))
        return false;
    if (anchor_)
        deleteSelection();
    auto *tag = new TextTag(0);
    tag->setCodePoint(character);
    // The new tag goes in front of the caret, so the caret stays right after it.
    insertTag(tag, cursor_);
    layout();
    updateCaretShapes();
    return true;
}

void TextObject::setAnchorByShift(bool shift)
{
    // The first movement with shift anchors the selection at the caret's place before moving;
    // further shifted movements keep that anchor and so widen the selection.
    if (shift) {
        if (!anchor_)
            anchor_ = cursor_;
    } else {
        anchor_ = nullptr;
    }
}

void TextObject::handleKey(int key, bool shift)
{
    switch (key) {
    case kKeyBackspace:
        if (anchor_)
            deleteSelection();
        else if (cursor_ && cursor_->prev)
            deleteRange(cursor_->prev, cursor_->prev);
        break;
    case kKeyEnter:
        if (anchor_)
            deleteSelection();
        // A new line end goes in front of the caret, so the caret starts the new line.
        insertTag(new TextTag(TextTag::kLineEnd), cursor_);
        layout();
        break;
    case kKeyEnd:
        setAnchorByShift(shift);
        cursor_ = lineEnd(cursor_);
        break;
    case kKeyHome:
        setAnchorByShift(shift);
        cursor_ = lineStart(cursor_);
        break;
    case kKeyLeft:
        setAnchorByShift(shift);
        if (cursor_ && cursor_->prev)
            cursor_ = cursor_->prev;
        break;
    case kKeyUp:
        setAnchorByShift(shift);
        cursor_ = tagAbove(cursor_);
        break;
    case kKeyRight:
        setAnchorByShift(shift);
        if (cursor_ && cursor_->next)
            cursor_ = cursor_->next;
        break;
    case kKeyDown:
        setAnchorByShift(shift);
        cursor_ = tagBelow(cursor_);
        break;
    case kKeyDelete:
        if (anchor_) {
            deleteSelection();
        } else if (cursor_ && cursor_->next) {
            // Delete removes the caret's own tag and moves the caret on; the closing line end has
            // no next and so is never removed here.
            TextTag *next = cursor_->next;
            deleteRange(cursor_, cursor_);
            cursor_ = next;
        }
        break;
    default:
        break;
    }
    updateCaretShapes();
}

void TextObject::deleteSelection()
{
    TextTag *first = nullptr;
    TextTag *second = nullptr;
    const bool selected = selectionEnds(first, second);
    // The anchor is dropped first, so even an empty selection ends.
    anchor_ = nullptr;
    if (!selected)
        return;
    // second survives, so the caret goes there; the deleted range ends on the tag before it. For
    // example, anchor on b and caret on d in "abcd" delete b and c.
    cursor_ = second;
    deleteRange(first, second->prev);
}

bool TextObject::placeCursorAt(GPoint point)
{
    // Picture coordinates are turned into the text's own by taking off the object's position, the
    // margin and the text offset, the reverse of updateCaretShapes.
    const int32_t px = point.x - position().x - margin_ - textOffsetX_;
    const int32_t py = point.y - position().y - margin_ - textOffsetY_;
    // Only tags that have a successor are hit-tested, so the closing line end is never chosen by a
    // click on it.
    for (TextTag *t = tags_; t && t->next; t = t->next) {
        if (px < t->x || px >= t->x + t->width || py < t->y || py >= t->y + t->height)
            continue;
        TextTag *target = t;
        // The caret goes to the nearer edge of the hit tag. With x 10, width 8 and the next tag at
        // 18: px 13 gives 3 against 5 and stays on this tag, and px 14 gives 4 against 4, which
        // goes to the next.
        if (std::abs(px - t->x) >= std::abs(px - t->next->x))
            target = t->next;
        if (target == cursor_)
            return false;
        cursor_ = target;
        updateCaretShapes();
        return true;
    }
    return false;
}

void TextObject::beginSelection()
{
    selecting_ = 1;
    anchor_ = cursor_;
    updateCaretShapes();
}

void TextObject::endSelection()
{
    selecting_ = 0;
    // A press and release without movement leaves no selection.
    if (anchor_ == cursor_) {
        anchor_ = nullptr;
        updateCaretShapes();
    }
}

TextTag *TextObject::tagAbove(TextTag *tag) const
{
    if (!tag)
        return tag;
    // On the first line, with a selection, the caret goes to the head so that the selection widens
    // to the start; otherwise it stays.
    if (tag->line == 0)
        return anchor_ ? tags_ : tag;
    TextTag *start = lineStart(tag);
    TextTag *candidate = start->prev; // the last tag of the previous line
    if (!candidate)
        return tag;
    // From the previous line's last tag, the walk moves left while that tag lies right of tag's x,
    // without leaving the line; then the nearer of the candidate and its successor is chosen.
    while (candidate->x > tag->x && candidate->prev && candidate->prev->line == candidate->line)
        candidate = candidate->prev;
    if (candidate->isLineEnd())
        return candidate;
    TextTag *successor = candidate->next;
    if (std::abs(candidate->x - tag->x) < std::abs(successor->x - tag->x))
        return candidate;
    return successor;
}

TextTag *TextObject::tagBelow(TextTag *tag) const
{
    if (!tag)
        return tag;
    TextTag *end = lineEnd(tag);
    // On the last line, with a selection, the caret goes to the last tag; otherwise it stays.
    if (!end->next)
        return anchor_ ? lastTag() : tag;
    TextTag *candidate = end->next; // the first tag of the next line
    // Walks right along the next line while the tag lies left of tag's x, then takes its
    // predecessor instead when that one is on the same line and nearer.
    while (candidate->x < tag->x && candidate->next && candidate->next->line == candidate->line)
        candidate = candidate->next;
    TextTag *p = candidate->prev;
    if (p && p->line == candidate->line && std::abs(p->x - tag->x) < std::abs(candidate->x - tag->x))
        return p;
    return candidate;
}

void TextObject::setAlignment(uint8_t alignment)
{
    settings_.alignment = alignment;
    layout();
    updateCaretShapes();
}

void TextObject::setSettings(const TextEffectSettings &settings)
{
    settings_ = settings;
    layout();
    updateCaretShapes();
}

void TextObject::setTags(const TextTag *head)
{
    setContent(head, settings_);
}

void TextObject::setContent(const TextTag *head, const TextEffectSettings &settings)
{
    // When the copy fails nothing is changed, neither the tags nor the settings.
    TextTag *copy = TextTag::cloneList(head);
    if (!copy)
        return;
    TextTag::deleteList(tags_);
    tags_ = copy;
    settings_ = settings;
    cursor_ = tags_;
    anchor_ = nullptr;
    layout();
    updateCaretShapes();
}

void TextObject::arrangeLines()
{
    int maxWidth = 0;
    int textHeight = 0;
    // Only the tags' places and lines_ are set; the measured width and height are not used here.
    TextRender::layoutTags(tags_, settings_.alignment, lines_, maxWidth, textHeight);
}

void TextObject::layout()
{
    TextRender::Result r;
    // When rendering runs out of memory, the previous pixels, margin and offsets stay as they
    // were.
    try {
        r = TextRender::render(tags_, settings_, *bitmap_, *font_, lines_);
    } catch (const GExNoMemory &) {
        return;
    } catch (const std::bad_alloc &) {
        return;
    }
    margin_ = r.margin;
    textOffsetX_ = r.textOffsetX;
    textOffsetY_ = r.textOffsetY;
    takePixMap(r.pixels);
    resetDeformation();
}

void TextObject::moveTo(GPoint point)
{
    setPosition(point, true);
    updateCaretShapes();
}

void TextObject::updateCaretShapes()
{
    // caretShapes_ is null only when the render state could not be made.
    if (!caretShapes_)
        return;
    caretShapes_->clear();
    if (!cursor_)
        return;
    const int32_t dx = position().x + margin_ + textOffsetX_;
    const int32_t dy = position().y + margin_ + textOffsetY_;
    TextTag *first = nullptr;
    TextTag *second = nullptr;
    // A selection is drawn as one rectangle per selected tag; otherwise the caret is a bar 3
    // pixels wide with the height of the cursor's tag.
    if (selectionEnds(first, second)) {
        for (TextTag *t = first; t != second; t = t->next)
            caretShapes_->push_back(new ShapeRect(GPoint(t->x + dx, t->y + dy), GSize(t->width, t->height)));
    } else {
        caretShapes_->push_back(
            new ShapeRect(GPoint(cursor_->x + dx, cursor_->y + dy), GSize(3, cursor_->height)));
    }
}

// ---- stream form ----

bool TextObject::writeToStream(GStream &stream)
{
    // Order: the tag count, the tags in list order, the 64-byte settings, then the base object; a
    // failed tag write stops before the settings.
    const int32_t n = TextTag::countList(tags_);
    bool ok = TextStream::writeInt32(stream, n);
    for (const TextTag *t = tags_; t; t = t->next)
        ok = t->writeToStream(stream) && ok;
    if (!ok)
        return false;
    return settings_.writeToStream(stream) && PM::Object::writeToStream(stream);
}

bool TextObject::readFromStream(GStream &stream)
{
    int32_t n = 0;
    // At least one tag is required, since the list always ends in a line end.
    if (!TextStream::readInt32(stream, n) || n < 1 || n > kMaxStreamTags)
        return false;
    // The new list is built apart from the current one, so a failed or damaged read leaves the
    // current tags untouched.
    TextTag *head = nullptr;
    TextTag *last = nullptr;
    bool ok = true;
    for (int32_t i = 0; i < n && ok; ++i) {
        TextTag *t = new (std::nothrow) TextTag(0);
        if (!t || !t->readFromStream(stream)) {
            delete t;
            ok = false;
            break;
        }
        if (last)
            TextTag::linkAfter(last, t);
        else
            head = t;
        last = t;
    }
    // The editing operations rely on a complete head and a final line end; a list that breaks
    // them is damage.
    if (ok && (!head->attributes || !head->attributes->isComplete() || !last->isLineEnd()))
        ok = false;
    if (!ok) {
        TextTag::deleteList(head);
        return false;
    }
    // From here on the new tags stay in place even when the settings or the base object part fail
    // to read.
    TextTag::deleteList(tags_);
    tags_ = head;
    cursor_ = head;
    anchor_ = nullptr;
    if (!settings_.readFromStream(stream) || !PM::Object::readFromStream(stream))
        return false;
    layout();
    updateCaretShapes();
    return true;
}
