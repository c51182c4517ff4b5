// One character of a text object's run list, with its measured size and laid-out position.
#include "model/text/TextTag.h"

#include "libs/GCL/GExNoMemory.h"
#include "libs/GCL/GStream.h"

#include <new>

TextTag::TextTag(uint8_t character) : character(character) {}

TextTag::TextTag(uint8_t character, const GString &face, int size) : character(character)
{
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

TextTag *TextTag::clone(const TextTag *tag)
{
    if (!tag)
        return nullptr;
    TextTag *copy = new (std::nothrow) TextTag(tag->character);
    if (!copy)
        return nullptr;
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
        try {
            copy = clone(t);
        } catch (const std::bad_alloc &) {
            copy = nullptr;
        }
        if (!copy) {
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
    for (const TextTag *t = tag->next; t; t = t->next)
        if (t == p)
            return true;
    return false;
}

void TextTag::deleteList(TextTag *head)
{
    while (head) {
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
    bool ok = TextStream::writeByte(stream, character) && TextStream::writeInt32(stream, width) &&
              TextStream::writeInt32(stream, height) && TextStream::writeByte(stream, attributes ? 1 : 0);
    if (ok && attributes)
        ok = attributes->writeToStream(stream);
    return ok;
}

bool TextTag::readFromStream(GStream &stream)
{
    uint8_t flag = 0;
    if (!TextStream::readByte(stream, character) || !TextStream::readInt32(stream, width) ||
        !TextStream::readInt32(stream, height) || !TextStream::readByte(stream, flag))
        return false;
    delete attributes;
    attributes = nullptr;
    if (flag == 0)
        return true;
    attributes = new (std::nothrow) AttribTag;
    if (!attributes)
        return false;
    return attributes->readFromStream(stream);
}
