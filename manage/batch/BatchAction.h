// One step of a batch conversion and what it does to a picture: a flat record of little-endian
// 32-bit words, the same bytes in memory and in a ".pvs" script. The header is size, kind, effect
// word and parameter count; built-in kinds follow with their settings, an effect record is the
// effect's own flat parameter block with the layer blend mode in byte 10 and the mixing
// transparency in byte 11.
#pragma once
#include "libs/GCL/GSize.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TWinControl;

namespace PM {
class EffectHooks;
class Picture;
}

enum class BatchActionKind : int32_t {
    Effect = 1,
    Scale = 2,
    PageSize = 3,
    Rotate = 4,
    MirrorVertical = 5,
    MirrorHorizontal = 6,
};

// Byte offsets of the fields.
namespace BatchField {
constexpr int kSize = 0;
constexpr int kKind = 4;
constexpr int kEffectWord = 8;
constexpr int kParamCount = 12;
constexpr int kEffectId = 8;      // byte
constexpr int kBlendMode = 10;    // byte
constexpr int kTransparency = 11; // byte
// Scale and page size.
constexpr int kWidth = 16;
constexpr int kHeight = 20;
constexpr int kWidthPercent = 24;
constexpr int kHeightPercent = 28;
constexpr int kUsePercent = 32;
constexpr int kKeepAspect = 36;
constexpr int kInterpolation = 40; // scale
constexpr int kNoEnlarge = 44;     // scale
constexpr int kNoReduce = 48;      // scale
constexpr int kPlacement = 40;     // page size
constexpr int kPaperColour = 44;   // page size, 0x00BBGGRR
// Rotate.
constexpr int kAngle = 16;
} // namespace BatchField

// The ranges the parameters dialog keeps, which a loaded record must keep too.
namespace BatchLimits {
constexpr int kMaxPixels = 32000;
constexpr int kMaxPercent = 8000;
constexpr int kMaxAngle = 359;
constexpr int kMaxBlendMode = 18;
constexpr int kMaxTransparency = 99;
constexpr int kMaxPlacement = 8;
constexpr int kMaxInterpolation = 2;
// No record of ours comes near it (an effect block of eight text entries is 2608 bytes); a
// larger size word in a script is damage, never a record.
constexpr int32_t kMaxRecordSize = 65536;
} // namespace BatchLimits

class BatchAction {
public:
    // A record of the kind with the values of a new one; an effect record comes from its block.
    static BatchAction newOfKind(BatchActionKind kind);
    // A byte copy of a record whose size word the caller has checked against length.
    static BatchAction fromBytes(const uint8_t* bytes, std::size_t length);

    int32_t size() const { return int32_t(bytes_.size()); }
    int32_t kind() const { return word(BatchField::kKind); }
    int32_t paramCount() const { return word(BatchField::kParamCount); }
    int effectId() const { return bytes_.size() > 8 ? bytes_[8] : -1; }
    uint8_t byteAt(int offset) const { return bytes_[std::size_t(offset)]; }
    void setByte(int offset, uint8_t value) { bytes_[std::size_t(offset)] = value; }
    // The word at a 4-byte offset inside the record (0 past its end).
    int32_t word(int offset) const;
    void setWord(int offset, int32_t value);
    // Whether the parameters dialog has something to edit.
    bool hasSettings() const { return kind() == int32_t(BatchActionKind::Effect) || paramCount() > 0; }

    const uint8_t* data() const { return bytes_.data(); }
    uint8_t* data() { return bytes_.data(); }
    bool operator==(const BatchAction& other) const { return bytes_ == other.bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// The size scale and page size make of a width x height picture (never below 1 x 1).
GSize batchTargetSize(int width, int height, const BatchAction& action);

// The actions; each answers true (the runner goes on whatever happens).
bool batchScale(PM::Picture* picture, const BatchAction& action);
bool batchPageSize(PM::Picture* picture, const BatchAction& action);
bool batchRotate(PM::Picture* picture, const BatchAction& action);
bool batchMirrorVertical(PM::Picture* picture, const BatchAction& action);
bool batchMirrorHorizontal(PM::Picture* picture, const BatchAction& action);
// Runs the effect of the record over every layer with the record's blend mode and transparency;
// statusText (may be null) shows the effect's name followed by "...". An id without an effect,
// or a record that is no block of that effect, leaves the picture as it was.
bool batchApplyEffect(PM::Picture* picture, const BatchAction& action, TWinControl* statusText);
