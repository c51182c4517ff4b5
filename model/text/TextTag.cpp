// One character of a text object's run list, with its measured size and laid-out position.
#include "model/text/TextTag.h"

#include "libs/GCL/GExNoMemory.h"
#include "libs/GCL/GStream.h"

#include <new>

TextTag::TextTag(uint8_t character) : character(character) {}

TextTag::TextTag(uint8_t character, const GString &face, int size) : character(character)
{
    // The nothrow allocation is turned into GExNoMemory, so this constructor either yields a tag
    // with all six entries set or throws.
    attributes = new (std::nothrow) AttribTag;
    if (!attributes)
        throw GExNoMemory();
    attributes->strings[kTextAttribFace] = face;
    attributes->ints[kTextAttribSize] = size;
    attributes->ints[kTextAttribBold] = 0;
    attributes->ints[kTextAttribItalic] = 0;
    attributes->ints[kTextAttribUnderline] = 0;
    attributes->ints[kTextAttribStrikeout] = 0;
}

TextTag::~TextTag()
{
    delete attributes;
}

bool TextTag::canHold(char32_t cp)
{
    if (cp == kLineEnd)
        return true;
    // Surrogates and anything past 0x10FFFF are rejected, and the line end is the only control
    // character let through. For example, tab (9) gives false, and space (0x20) gives true.
    return cp >= 0x20 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

void TextTag::setCodePoint(char32_t cp)
{
    // For example, 0xE9 is kept directly with wide 0, while 0x100 becomes character '?' with wide
    // 0x100. A later call always resets wide.
    if (cp <= 0xFF) {
        character = uint8_t(cp);
        wide = 0;
    } else {
        character = kStandIn;
        wide = cp;
    }
}

std::string TextTag::utf8() const
{
    const char32_t cp = codePoint();
    std::string s;
    // Standard UTF-8 by range. For example, 0xE9: 0xE9 >> 6 is 3, giving 0xC3, and 0xE9 & 0x3F is
    // 0x29, giving 0xA9.
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

TextTag *TextTag::clone(const TextTag *tag)
{
    if (!tag)
        return nullptr;
    // Only the character, wide, the size and the attributes are copied. Links, line and position
    // keep their defaults, so the copy starts unlinked.
    TextTag *copy = new (std::nothrow) TextTag(tag->character);
    if (!copy)
        return nullptr;
    copy->wide = tag->wide;
    copy->width = tag->width;
    copy->height = tag->height;
    if (tag->attributes) {
        copy->attributes = new (std::nothrow) AttribTag(*tag->attributes);
        if (!copy->attributes) {
            delete copy;
            return nullptr;
        }
    }
    return copy;
}

TextTag *TextTag::cloneList(const TextTag *head)
{
    TextTag *newHead = nullptr;
    TextTag *last = nullptr;
    for (const TextTag *t = head; t; t = t->next) {
        TextTag *copy = nullptr;
        // The attribute copy can still throw bad_alloc from its own members; it is treated like a
        // null copy.
        try {
            copy = clone(t);
        } catch (const std::bad_alloc &) {
            copy = nullptr;
        }
        if (!copy) {
            // On any failure the partial copy is freed, so the caller gets null and nothing is
            // left behind.
            deleteList(newHead);
            return nullptr;
        }
        if (last)
            linkAfter(last, copy);
        else
            newHead = copy;
        last = copy;
    }
    return newHead;
}

void TextTag::linkAfter(TextTag *tag, TextTag *newTag)
{
    // newTag->next must read tag's old successor before tag->next is overwritten below.
    newTag->prev = tag;
    newTag->next = tag->next;
    if (tag->next)
        tag->next->prev = newTag;
    tag->next = newTag;
}

bool TextTag::isAfter(const TextTag *p, const TextTag *tag)
{
    if (!p || !tag)
        return false;
    // The search starts after tag, so p equal to tag gives false; it walks forward only.
    for (const TextTag *t = tag->next; t; t = t->next)
        if (t == p)
            return true;
    return false;
}

void TextTag::deleteList(TextTag *head)
{
    while (head) {
        // The successor is read before the delete, because the node is gone afterwards.
        TextTag *next = head->next;
        delete head;
        head = next;
    }
}

int TextTag::countList(const TextTag *head)
{
    int n = 0;
    for (const TextTag *t = head; t; t = t->next)
        ++n;
    return n;
}

bool TextTag::writeToStream(GStream &stream) const
{
    const AttribTag *stored = attributes;
    AttribTag withWide;
    // The wide entry goes into a local copy, so the tag's own set is never changed. With no set at
    // all, the copy holds only that entry, and the flag is then written as 1.
    if (wide) {
        if (attributes)
            withWide = *attributes;
        withWide.ints[kTextAttribWideCharacter] = int32_t(wide);
        stored = &withWide;
    }
    bool ok = TextStream::writeByte(stream, character) && TextStream::writeInt32(stream, width) &&
              TextStream::writeInt32(stream, height) && TextStream::writeByte(stream, stored ? 1 : 0);
    if (ok && stored)
        ok = stored->writeToStream(stream);
    return ok;
}

bool TextTag::readFromStream(GStream &stream)
{
    uint8_t flag = 0;
    if (!TextStream::readByte(stream, character) || !TextStream::readInt32(stream, width) ||
        !TextStream::readInt32(stream, height) || !TextStream::readByte(stream, flag))
        return false;
    // The old set and wide value are dropped first, so the tag keeps nothing from before the read.
    delete attributes;
    attributes = nullptr;
    wide = 0;
    if (flag == 0)
        return true;
    attributes = new (std::nothrow) AttribTag;
    if (!attributes)
        return false;
    if (!attributes->readFromStream(stream))
        return false;
    const auto entry = attributes->ints.find(kTextAttribWideCharacter);
    if (entry != attributes->ints.end()) {
        // Honoured only behind its stand-in: a writer that edited the text without knowing the
        // entry may have left it on another character.
        const auto cp = char32_t(uint32_t(entry->second));
        if (character == kStandIn && cp > 0xFF && canHold(cp))
            wide = cp;
        // The entry is removed from the in-memory set. A set left empty is deleted, matching a tag
        // that was written with only its wide character.
        attributes->ints.erase(entry);
        if (attributes->isEmpty()) {
            delete attributes;
            attributes = nullptr;
        }
    }
    return true;
}
