// One character of a text object's run list, with its measured size and laid-out position.
#pragma once

#include "model/text/AttribTag.h"

#include <cstdint>
#include <string>

class GStream;

// A node of the doubly linked run list of a text object. A tag may carry the attribute values
// that take effect from it on; the value of an attribute at a tag is the one set by the nearest
// tag at or before it. Character 10 is a line end.
//
// The character is one byte of the 8-bit code page (ISO 8859-1). A character beyond it is held in
// `wide` while `character` is "?", so that the byte form of the text stays what every reader of
// the stream form expects.
class TextTag
{
public:
    static constexpr uint8_t kLineEnd = 10;
    static constexpr uint8_t kStandIn = '?';

    TextTag *prev = nullptr;
    TextTag *next = nullptr;
    uint8_t character = 0;
    char32_t wide = 0; // 0, or the character beyond ISO 8859-1 that "?" stands for
    AttribTag *attributes = nullptr; // owned
    int32_t width = 0;
    int32_t height = 0;
    int32_t line = 0; // set by layout
    int32_t x = 0;    // top-left corner in the text bitmap, set by layout
    int32_t y = 0;

    explicit TextTag(uint8_t character);
    // With a new complete attribute set: face, size and the four style flags off.
    TextTag(uint8_t character, const GString &face, int size);
    TextTag(const TextTag &) = delete;
    TextTag &operator=(const TextTag &) = delete;
    ~TextTag();

    bool isLineEnd() const { return character == kLineEnd; }

    // Whether the tag can hold the character: any Unicode scalar value except the control
    // characters below the space (the line end aside), which are keys, not text.
    static bool canHold(char32_t codePoint);
    // Sets the character; one beyond ISO 8859-1 is kept in `wide` behind the stand-in "?".
    void setCodePoint(char32_t codePoint);
    char32_t codePoint() const { return wide ? wide : char32_t(character); }
    // The character as UTF-8.
    std::string utf8() const;

    // An unlinked copy with character, size and a copy of the attribute set.
    static TextTag *clone(const TextTag *tag);
    // A deep copy of a whole list; null (and nothing kept) when a copy fails.
    static TextTag *cloneList(const TextTag *head);
    // Links newTag directly behind tag.
    static void linkAfter(TextTag *tag, TextTag *newTag);
    // True when p lies behind tag in the list.
    static bool isAfter(const TextTag *p, const TextTag *tag);
    // Deletes every tag of the list with its attribute set.
    static void deleteList(TextTag *head);
    // Number of tags from head to the end of the list.
    static int countList(const TextTag *head);

    // Stream form: character (1 byte), width and height (int32 each, little-endian), has-attributes
    // (1 byte), then the attribute set when that flag is 1. Links, line and position are not
    // stored. A wide character goes into the stored attribute set as the int entry
    // kTextAttribWideCharacter beside the stand-in byte "?"; a reader that knows no such entry keeps
    // the "?" and ignores the entry, and reading takes the entry back out of the set.
    [[nodiscard]] bool writeToStream(GStream &stream) const;
    [[nodiscard]] bool readFromStream(GStream &stream);
};
