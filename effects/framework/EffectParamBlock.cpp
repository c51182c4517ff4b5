// The flat parameter block.
#include "effects/framework/EffectParamBlock.h"

#include "effects/framework/InternEffect.h"

#include <cassert>
#include <cstring>

int32_t readBlockInt(const uint8_t* at)
{
    // Assembled byte by byte, so the result does not depend on the host's byte order. For example
    // 10 00 00 00 reads as 16.
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

void writeBlockInt(uint8_t* at, int32_t value)
{
    const uint32_t v = uint32_t(value);
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
    at[2] = uint8_t(v >> 16);
    at[3] = uint8_t(v >> 24);
}

uint8_t* EffectParamBlock::fill(EffectId id)
{
    // The whole block is cleared first, so label tails and every text field are zeros. Example:
    // one integer and one switch entry give size_ 16 + 80 + 72 = 168, with the entries at offsets
    // 16 and 96.
    std::memset(bytes_, 0, size_t(size_));
    writeBlockInt(bytes_, size_);
    writeBlockInt(bytes_ + 4, 1);
    writeBlockInt(bytes_ + 8, id);
    writeBlockInt(bytes_ + 12, count_);
    uint8_t* at = bytes_ + kBlockHeaderSize;
    for (int i = 0; i < count_; ++i) {
        const BlockEntry& e = entries_[i];
        writeBlockInt(at, int32_t(e.kind));
        // The label offset follows the kind: 16 after kind, min, max and value for an integer; 8
        // after kind and value for a switch; 260 after the kind and the 256-byte text, which stays
        // zero, for a text.
        char* label = nullptr;
        if (e.kind == BlockEntryKind::Int) {
            writeBlockInt(at + 4, e.min);
            writeBlockInt(at + 8, e.max);
            writeBlockInt(at + 12, e.value);
            label = reinterpret_cast<char*>(at + 16);
        } else if (e.kind == BlockEntryKind::Switch) {
            writeBlockInt(at + 4, e.value);
            label = reinterpret_cast<char*>(at + 8);
        } else {
            label = reinterpret_cast<char*>(at + 260);
        }
        (void)InternEffect::loadParamLabel(label, e.labelId);
        // Entries differ in size, so the cursor advances by the size of each kind.
        at += blockEntrySize(e.kind);
    }
    return bytes_;
}

int32_t EffectParamBlock::value(int n) const
{
    if (n < 0 || n >= count_)
        return 0;
    // The offset is found by summing the sizes of the entries before n. The value is read from
    // bytes_, so it is whatever stands there now, for instance after takeParamBlock input, not the
    // entry's fixed value.
    const uint8_t* at = bytes_ + kBlockHeaderSize;
    for (int i = 0; i < n; ++i)
        at += blockEntrySize(entries_[i].kind);
    switch (entries_[n].kind) {
    case BlockEntryKind::Int: return readBlockInt(at + 12);
    case BlockEntryKind::Switch: return readBlockInt(at + 4);
    case BlockEntryKind::Text: return 0;
    }
    return 0;
}

bool takeStoredBlock(PM::Effect& effect, const uint8_t* stored, size_t storedLength)
{
    if (!stored || storedLength < size_t(kBlockHeaderSize))
        return false;
    // paramBlock rewrites the effect's own block, giving the reference header and kinds to compare
    // against.
    uint8_t* fresh = effect.paramBlock();
    if (!fresh)
        return false;
    // Accepted only with an equal size field, a holder with at least that many bytes, the same low
    // id byte and the same entry count.
    const int32_t size = readBlockInt(fresh);
    // The id is the low byte only; the holder keeps its own data in the bytes above it.
    if (readBlockInt(stored) != size || size_t(size) > storedLength || stored[8] != fresh[8] ||
        readBlockInt(stored + 12) != readBlockInt(fresh + 12))
        return false;
    // Entry by entry the kinds of the effect's own block: the values are read at the offsets
    // those kinds give, so a block of another shape would hand over wrong ones.
    size_t at = size_t(kBlockHeaderSize);
    // Sizes are equal and the size fits storedLength, so as long as the effect's own entries fit
    // its size, every offset read here lies inside both blocks.
    for (int32_t n = readBlockInt(fresh + 12); n > 0; --n) {
        const int32_t kind = readBlockInt(fresh + at);
        if (readBlockInt(stored + at) != kind)
            return false;
        at += size_t(blockEntrySize(BlockEntryKind(kind)));
    }
    // The stored header and values replace the fresh bytes. takeParamBlock then reads the values
    // into the effect.
    std::memcpy(fresh, stored, size_t(size));
    effect.takeParamBlock();
    return true;
}

bool refreshStoredBlock(PM::Effect& effect, uint8_t* stored, size_t storedLength)
{
    if (!stored || storedLength < size_t(kBlockHeaderSize))
        return false;
    const uint8_t* fresh = effect.paramBlock();
    if (!fresh || stored[8] != fresh[8])
        return false;
    // The size field is read as unsigned, so a negative one becomes huge and the holder's length
    // wins. Example: field 168 with length 100 gives 100.
    const size_t storedSize = std::min(storedLength, size_t(uint32_t(readBlockInt(stored))));
    const size_t freshSize = size_t(readBlockInt(fresh));
    const int32_t count = readBlockInt(stored + 12);
    size_t s = kBlockHeaderSize, f = kBlockHeaderSize;
    for (int32_t i = 0; i < count; ++i) {
        // Both blocks must hold a kind field at the cursors before it is read.
        if (s + 4 > storedSize || f + 4 > freshSize)
            return false;
        const int32_t kind = readBlockInt(stored + s);
        if (kind < 0 || kind > 2)
            return false;
        const int32_t step = blockEntrySize(BlockEntryKind(kind));
        if (s + size_t(step) > storedSize)
            return false;
        // An entry of another kind advances neither block.
        if (readBlockInt(fresh + f) != kind)
            continue;
        if (f + size_t(step) > freshSize)
            return false;
        // An integer takes min and max (bytes 4 to 11) and the label (16 to 79), keeping its value
        // at 12. A switch takes only the label, keeping its value at 4. A text takes only the
        // label at 260, keeping its text.
        if (kind == 0) {
            std::memcpy(stored + s + 4, fresh + f + 4, 8);
            std::memcpy(stored + s + 16, fresh + f + 16, 64);
        } else if (kind == 1) {
            std::memcpy(stored + s + 8, fresh + f + 8, 64);
        } else {
            std::memcpy(stored + s + 260, fresh + f + 260, 64);
        }
        // The kinds match, so both cursors advance by the same step.
        s += size_t(step);
        f += size_t(step);
    }
    return true;
}
