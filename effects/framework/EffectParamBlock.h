// The flat parameter block: an effect's parameters as plain little-endian bytes, the way batch
// scripts keep them. A 16-byte header (size, record kind 1, effect id, entry count) and entries
// back to back: integer (kind 0, 80 bytes: min, max, value, label[64]), switch (kind 1, 72 bytes:
// value, label[64]) and text (kind 2, 324 bytes: text[256], label[64]).
#pragma once
#include "model/picture/Effect.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace PM {
class Effect;
}

enum class BlockEntryKind : int32_t { Int = 0, Switch = 1, Text = 2 };

// One entry of an effect's fixed block: the fixed value written (never the object's parameter)
// and the string id of its label.
struct BlockEntry {
    BlockEntryKind kind = BlockEntryKind::Int;
    int32_t min = 0;
    int32_t max = 0;
    int32_t value = 0;
    int labelId = 0;
};

constexpr int32_t kBlockHeaderSize = 16;
constexpr int32_t blockEntrySize(BlockEntryKind kind)
{
    switch (kind) {
    case BlockEntryKind::Int: return 80;
    case BlockEntryKind::Switch: return 72;
    case BlockEntryKind::Text: return 324;
    }
    return 0;
}

// The block storage of one effect class, shared by all its objects: paramBlock() rewrites it
// and answers it; takeParamBlock() reads the values back entry by entry.
class EffectParamBlock {
public:
    // The size and entries the class's blocks have, in their fixed order. Made at compile time,
    // so that each effect's block lies in the program's data, untouched until the effect uses
    // it, instead of being cleared by code at every start.
    constexpr EffectParamBlock(std::initializer_list<BlockEntry> entries)
    {
        assert(entries.size() <= size_t(kMaxEntries) && "a block holds at most eight entries");
        for (const BlockEntry& e : entries) {
            if (count_ == kMaxEntries)
                break;
            entries_[count_++] = e;
            size_ += blockEntrySize(e.kind);
        }
    }
    EffectParamBlock(const EffectParamBlock&) = delete;
    EffectParamBlock& operator=(const EffectParamBlock&) = delete;

    // Writes the header and every entry with its fixed value and label; answers the bytes.
    uint8_t* fill(EffectId id);
    // The value of entry n as it stands in the storage now (0 for an entry that is not there).
    int32_t value(int n) const;
    int32_t size() const { return size_; }
    uint8_t* bytes() { return bytes_; }

private:
    static constexpr int kMaxEntries = 8;
    static constexpr int kMaxBytes = kBlockHeaderSize + kMaxEntries * 324;
    BlockEntry entries_[kMaxEntries];
    int count_ = 0;
    int32_t size_ = kBlockHeaderSize;
    alignas(4) uint8_t bytes_[kMaxBytes] = {};
};

// Little-endian 32-bit fields of a block.
int32_t readBlockInt(const uint8_t* at);
void writeBlockInt(uint8_t* at, int32_t value);

// Runs a stored block into an effect: paramBlock(), then the stored bytes over it, then
// takeParamBlock(). Refused (false, the effect unchanged) when the effect has no block, or the
// stored bytes are not a block of this effect's id, size and entry kinds (storedLength counts
// the bytes the holder really has).
[[nodiscard]] bool takeStoredBlock(PM::Effect& effect, const uint8_t* stored, size_t storedLength);

// Renews the labels and integer ranges of a stored block from the effect's fresh block, keeping
// the stored values; entries are matched by position. False when the stored block is not one
// of this effect (id) or its entries run past its size.
bool refreshStoredBlock(PM::Effect& effect, uint8_t* stored, size_t storedLength);
