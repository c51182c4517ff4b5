// Character attributes of text objects: the attribute ids and the sparse attribute set.
#pragma once

#include "libs/GCL/GMap.h"
#include "libs/GCL/GString.h"

#include <cstdint>

class GStream;

// One byte naming a character attribute.
using TextAttribId = uint8_t;

enum : TextAttribId {
    kTextAttribFace = 1,      // string: font face name
    kTextAttribSize = 2,      // int: font size in points
    kTextAttribBold = 10,     // int: bold when non-zero
    kTextAttribItalic = 11,   // int: italic when non-zero
    kTextAttribUnderline = 12, // int: underline when non-zero
    kTextAttribStrikeout = 13, // int: strikeout when non-zero
    // int: in the stream form only, the Unicode character that the tag's stand-in "?" holds; never
    // part of an attribute set in memory, so that editing never carries it to another tag.
    kTextAttribWideCharacter = 100,
};

// Ordered by id, so that iteration and the stream forms run in ascending id order.
using IntTAMap = GMap<TextAttribId, int>;
using StringTAMap = GMap<TextAttribId, GString>;

// The attribute values that take effect from a text tag on. A complete set has six entries
// (face, size, bold, italic, underline, strikeout).
class AttribTag
{
public:
    static constexpr int kCompleteCount = 6;

    IntTAMap ints;
    StringTAMap strings;

    // Number of entries (ints plus strings).
    int count() const { return int(ints.size() + strings.size()); }
    bool isEmpty() const { return ints.empty() && strings.empty(); }
    bool isComplete() const { return count() >= kCompleteCount; }

    // Inserts each entry of other whose id is not present; answers the count afterwards.
    int mergeMissing(const AttribTag &other);
    // Every entry of other replaces or adds the entry of the same id; answers the count afterwards.
    int overwrite(const AttribTag &other);
    // Removes every entry whose value equals other's value for the same id.
    void removeEqual(const AttribTag &other);

    // Stream form: the int map (int32 count, then id byte and int32 value each), then the string
    // map (int32 count, then id byte, int32 length and the bytes each); little-endian.
    [[nodiscard]] bool writeToStream(GStream &stream) const;
    // Empties both maps first; a short read ends with false.
    [[nodiscard]] bool readFromStream(GStream &stream);

    bool operator==(const AttribTag &other) const { return ints == other.ints && strings == other.strings; }
};

// Little-endian stream helpers shared by the text stream forms.
namespace TextStream {
[[nodiscard]] bool writeInt32(GStream &stream, int32_t value);
[[nodiscard]] bool readInt32(GStream &stream, int32_t &value);
[[nodiscard]] bool writeByte(GStream &stream, uint8_t value);
[[nodiscard]] bool readByte(GStream &stream, uint8_t &value);
} // namespace TextStream
