// Character attributes of text objects: the attribute ids and the sparse attribute set.
#include "model/text/AttribTag.h"

#include "libs/GCL/GStream.h"

namespace TextStream {

// Writes the two's-complement bits lowest byte first, so 0x12345678 goes out as 78 56 34 12; true
// only when the stream takes all four bytes.
bool writeInt32(GStream &stream, int32_t value)
{
    const uint32_t u = uint32_t(value);
    const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    return stream.write(b, 4) == 4;
}

bool readInt32(GStream &stream, int32_t &value)
{
    uint8_t b[4];
    if (stream.read(b, 4) != 4)
        return false;
    // Reassembles the bytes in the order writeInt32 wrote them; on a short read value keeps what
    // it held.
    value = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
}

bool writeByte(GStream &stream, uint8_t value)
{
    return stream.write(&value, 1) == 1;
}

bool readByte(GStream &stream, uint8_t &value)
{
    return stream.read(&value, 1) == 1;
}

} // namespace TextStream

namespace {

// A face name is a few dozen bytes; anything near this bound is damage, not a name.
constexpr int32_t kMaxStringBytes = 1 << 20;
// There are only 256 ids, so a larger count is damage.
constexpr int32_t kMaxEntries = 256;

} // namespace

// emplace leaves an id that is already present untouched, so this set's own values win: {bold 1}
// merged with {bold 0, size 12} gives {bold 1, size 12} and answers 2.
int AttribTag::mergeMissing(const AttribTag &other)
{
    for (const auto &[id, value] : other.ints)
        ints.emplace(id, value);
    for (const auto &[id, value] : other.strings)
        strings.emplace(id, value);
    return count();
}

// operator[] assigns, so here other's values win: {bold 1} overwritten by {bold 0, size 12} gives
// {bold 0, size 12}.
int AttribTag::overwrite(const AttribTag &other)
{
    for (const auto &[id, value] : other.ints)
        ints[id] = value;
    for (const auto &[id, value] : other.strings)
        strings[id] = value;
    return count();
}

void AttribTag::removeEqual(const AttribTag &other)
{
    // erase answers the next iterator, so the walk goes on without skipping; ids missing from
    // other, or held there with another value, stay.
    for (auto it = ints.begin(); it != ints.end();) {
        const auto o = other.ints.find(it->first);
        if (o != other.ints.end() && o->second == it->second)
            it = ints.erase(it);
        else
            ++it;
    }
    for (auto it = strings.begin(); it != strings.end();) {
        const auto o = other.strings.find(it->first);
        if (o != other.strings.end() && o->second == it->second)
            it = strings.erase(it);
        else
            ++it;
    }
}

bool AttribTag::writeToStream(GStream &stream) const
{
    bool ok = TextStream::writeInt32(stream, int32_t(ints.size()));
    // ok is tested last in each chain, so after a failed write the following entries are still
    // attempted, and the result is false if any write failed.
    for (const auto &[id, value] : ints)
        ok = TextStream::writeByte(stream, id) && TextStream::writeInt32(stream, value) && ok;
    ok = TextStream::writeInt32(stream, int32_t(strings.size())) && ok;
    for (const auto &[id, value] : strings) {
        ok = TextStream::writeByte(stream, id) && TextStream::writeInt32(stream, value.length()) && ok;
        if (value.length() > 0)
            ok = stream.write(value.data(), value.length()) == value.length() && ok;
    }
    return ok;
}

bool AttribTag::readFromStream(GStream &stream)
{
    ints.clear();
    strings.clear();
    int32_t n = 0;
    // The count is checked before any entry is read; a negative or too-large count ends at once
    // with both maps empty.
    if (!TextStream::readInt32(stream, n) || n < 0 || n > kMaxEntries)
        return false;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t id = 0;
        int32_t value = 0;
        if (!TextStream::readByte(stream, id) || !TextStream::readInt32(stream, value))
            return false;
        // An id that appears twice in the stream keeps its later value.
        ints[id] = value;
    }
    if (!TextStream::readInt32(stream, n) || n < 0 || n > kMaxEntries)
        return false;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t id = 0;
        int32_t length = 0;
        if (!TextStream::readByte(stream, id) || !TextStream::readInt32(stream, length) || length < 0 ||
            length > kMaxStringBytes)
            return false;
        GString text;
        // An empty string writes no bytes after its length and reads back as an empty GString.
        if (length > 0) {
            // Read in pieces so that a damaged length cannot make a large buffer before the bytes
            // are known to be there.
            char chunk[256];
            int32_t left = length;
            while (left > 0) {
                const int32_t want = left < int32_t(sizeof chunk) ? left : int32_t(sizeof chunk);
                if (stream.read(chunk, want) != want)
                    return false;
                GString piece;
                piece.assign(chunk, want);
                text += piece;
                left -= want;
            }
        }
        strings[id] = text;
    }
    return true;
}
