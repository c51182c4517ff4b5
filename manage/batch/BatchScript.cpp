// Reading and writing batch scripts.
#include "manage/batch/BatchScript.h"

#include "effects/framework/EffectParamBlock.h"
#include "imageio/loaders/SafeFileWriter.h"
#include "libs/GCL/GSmallFile.h"
#include "libs/GCL/GStringTable.h"
#include "model/picture/Effect.h"
#include "model/picture/EffectHooks.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Reads and writes batch scripts as the magic, a record count and size-prefixed records, and
// checks each record before it joins the list. readScript pulls its bytes through a Source, so the
// memory reader and the file reader share one parser. batchRecordIsSound hands effect records to
// effectRecordIsSound and checks built-in kinds against fixed sizes and ranges. Effect records are
// compared with a freshly made effect's parameter block when read, and they take bytes from that
// block when batchScriptBytes writes them. batchKindText and batchActionName turn an action into
// list text.
constexpr char kMagic[4] = {'P', 'V', 'S', ' '};

// String-table ids passed to LoadRStrG by batchKindText, one for each built-in kind.
constexpr int kMsgScale = 50015;
constexpr int kMsgPageSize = 50007;
constexpr int kMsgRotate = 49392;
constexpr int kMsgMirrorVertical = 50147;
constexpr int kMsgMirrorHorizontal = 49585;

// Returns null when no hooks are installed or when createEffect makes nothing for the id. The
// caller owns the effect.
std::unique_ptr<PM::Effect> makeEffect(int id)
{
    PM::EffectHooks* hooks = PM::effectHooks();
    return std::unique_ptr<PM::Effect>(hooks ? hooks->createEffect(id, -1) : nullptr);
}

// Inclusive at both ends: inRange(0, 0, 0) is true.
bool inRange(int32_t v, int32_t lo, int32_t hi)
{
    return v >= lo && v <= hi;
}

// A stored switch must be exactly 0 or 1; a 2 is refused.
bool flag(int32_t v)
{
    return v == 0 || v == 1;
}

// A zero among the n bytes.
bool terminated(const uint8_t* at, std::size_t n)
{
    // Used so that every fixed-width text field holds its terminator within its own width.
    return std::memchr(at, 0, n) != nullptr;
}

// Shared by Scale and PageSize records: pixel sizes within 0..kMaxPixels, percents within
// 0..kMaxPercent, and both switches 0 or 1.
bool sizeBlockIsSound(const BatchAction& a)
{
    using namespace BatchField;
    using namespace BatchLimits;
    return inRange(a.word(kWidth), 0, kMaxPixels) && inRange(a.word(kHeight), 0, kMaxPixels) &&
           inRange(a.word(kWidthPercent), 0, kMaxPercent) && inRange(a.word(kHeightPercent), 0, kMaxPercent) &&
           flag(a.word(kUsePercent)) && flag(a.word(kKeepAspect));
}

// Called only after batchRecordIsSound has checked that length is at least 16 and equals the size
// word, so the header bytes read here exist.
bool effectRecordIsSound(const uint8_t* record, std::size_t length)
{
    if (record[BatchField::kBlendMode] > BatchLimits::kMaxBlendMode ||
        record[BatchField::kTransparency] > BatchLimits::kMaxTransparency)
        return false;
    // The effect id is a single byte. An id that makes no effect, or an effect without a block,
    // gets the record refused.
    std::unique_ptr<PM::Effect> effect = makeEffect(record[BatchField::kEffectId]);
    const uint8_t* block = effect ? effect->paramBlock() : nullptr;
    // The record must be exactly as long as the running effect's block, whose first word is its
    // size.
    if (!block || std::size_t(readBlockInt(block)) != length)
        return false;
    const int32_t count = readBlockInt(record + BatchField::kParamCount);
    if (count < 0)
        return false;
    // Entries start after the block header. Each begins with a kind word of 0, 1 or 2, and
    // blockEntrySize turns that kind into the entry's size.
    std::size_t at = kBlockHeaderSize;
    for (int32_t i = 0; i < count; ++i) {
        // Both bounds checks come before any read: 4 bytes for the kind word, then step bytes for
        // the whole entry. A count too large for the record therefore fails instead of reading
        // past the end.
        if (at + 4 > length)
            return false;
        const int32_t kind = readBlockInt(record + at);
        if (kind < 0 || kind > 2)
            return false;
        const std::size_t step = std::size_t(blockEntrySize(BlockEntryKind(kind)));
        if (at + step > length)
            return false;
        const uint8_t* e = record + at;
        // Kind 0 holds a 64-byte text at offset 16 and kind 1 a 64-byte text at offset 8. Kind 2
        // holds a 256-byte text at 4 and a 64-byte text at 260. Each text must contain a zero.
        const bool texts = kind == 0   ? terminated(e + 16, 64)
                           : kind == 1 ? terminated(e + 8, 64)
                                       : terminated(e + 4, 256) && terminated(e + 260, 64);
        if (!texts)
            return false;
        at += step;
    }
    return true;
}

// Bytes from a script, in memory or in a file.
class Source {
public:
    virtual ~Source() = default;
    // Exactly n bytes, or false.
    virtual bool read(void* to, std::size_t n) = 0;
};

// Reads forward through a buffer owned by the caller, which must outlive it. A read longer than
// what is left fails and consumes nothing.
class MemorySource : public Source {
public:
    MemorySource(const uint8_t* data, std::size_t length) : data_(data), left_(length) {}
    bool read(void* to, std::size_t n) override
    {
        if (n > left_)
            return false;
        // memcpy is skipped for zero bytes, so a null data pointer with length zero is never
        // passed to it.
        if (n)
            std::memcpy(to, data_, n);
        data_ += n;
        left_ -= n;
        return true;
    }

private:
    const uint8_t* data_;
    std::size_t left_;
};

// Stops at the first bad record and returns Damaged, keeping the records pushed so far.
ScriptReadResult readScript(Source& source, std::vector<BatchAction>& actions)
{
    char magic[4];
    if (!source.read(magic, 4) || std::memcmp(magic, kMagic, 4) != 0)
        return ScriptReadResult::NotScript;
    // Cleared only once the magic has matched, so NotScript, including a source shorter than 4
    // bytes, leaves the caller's list unchanged.
    actions.clear();
    uint8_t word[4];
    if (!source.read(word, 4))
        return ScriptReadResult::Damaged;
    const int32_t count = readBlockInt(word);
    if (count < 0)
        return ScriptReadResult::Damaged;
    std::vector<uint8_t> record;
    for (int32_t i = 0; i < count; ++i) {
        if (!source.read(word, 4))
            return ScriptReadResult::Damaged;
        const int32_t size = readBlockInt(word);
        // A size below 16 cannot hold the header, and one above kMaxRecordSize is refused before
        // anything is allocated. For example, a size word of 8 fails here without further reading.
        if (size < 16 || size > BatchLimits::kMaxRecordSize)
            return ScriptReadResult::Damaged;
        record.assign(std::size_t(size), 0);
        // The size word is part of the record, so it is put back at the front and only size - 4
        // bytes remain to read.
        std::memcpy(record.data(), word, 4);
        if (!source.read(record.data() + 4, std::size_t(size) - 4))
            return ScriptReadResult::Damaged;
        // Byte 9 is cleared before the check, so batchRecordIsSound sees the effect record exactly
        // as it will be held.
        if (readBlockInt(record.data() + BatchField::kKind) == int32_t(BatchActionKind::Effect))
            record[9] = 0;
        if (!batchRecordIsSound(record.data(), record.size()))
            return ScriptReadResult::Damaged;
        BatchAction action = BatchAction::fromBytes(record.data(), record.size());
        if (action.kind() == int32_t(BatchActionKind::Effect)) {
            // Names and integer ranges belong to the program, values to the user.
            std::unique_ptr<PM::Effect> effect = makeEffect(action.effectId());
            // The refresh's result is ignored, because the record has already been accepted.
            if (effect)
                (void)refreshStoredBlock(*effect, action.data(), std::size_t(action.size()));
        }
        actions.push_back(std::move(action));
    }
    return ScriptReadResult::Done;
}

} // namespace

bool batchRecordIsSound(const uint8_t* record, std::size_t length)
{
    // The size word is read as unsigned and must equal length, so a negative word never matches.
    if (!record || length < 16 || length > std::size_t(BatchLimits::kMaxRecordSize) ||
        std::size_t(uint32_t(readBlockInt(record))) != length)
        return false;
    const BatchAction a = BatchAction::fromBytes(record, length);
    using namespace BatchField;
    using namespace BatchLimits;
    // Each built-in kind has one fixed length: 52 for Scale, 48 for PageSize, 20 for Rotate and 16
    // for either mirror. Any other length is refused.
    switch (BatchActionKind(a.kind())) {
    case BatchActionKind::Effect:
        return effectRecordIsSound(record, length);
    case BatchActionKind::Scale:
        return length == 52 && sizeBlockIsSound(a) && inRange(a.word(kInterpolation), 0, kMaxInterpolation) &&
               flag(a.word(kNoEnlarge)) && flag(a.word(kNoReduce));
    case BatchActionKind::PageSize:
        return length == 48 && sizeBlockIsSound(a) && inRange(a.word(kPlacement), 0, kMaxPlacement) &&
               inRange(a.word(kPaperColour), 0, 0xFFFFFF);
    case BatchActionKind::Rotate:
        return length == 20 && inRange(a.word(kAngle), 0, kMaxAngle);
    case BatchActionKind::MirrorVertical:
    case BatchActionKind::MirrorHorizontal:
        return length == 16;
    default:
        // A kind of a later program: kept, shown without a name and skipped when running.
        return true;
    }
}

ScriptReadResult readBatchScript(const uint8_t* data, std::size_t length, std::vector<BatchAction>& actions)
{
    // The buffer is wrapped in a MemorySource and parsed by the same readScript as any other
    // source.
    MemorySource source(data, length);
    return readScript(source, actions);
}

ScriptReadResult readBatchScriptFile(const std::string& path, std::vector<BatchAction>& actions)
{
    // A pipe, a device or a file larger than any script is there but holds no script: damaged,
    // with the list left alone.
    std::string bytes;
    // Missing becomes CannotOpen and Refused becomes Damaged, both before the list is touched.
    // Only a file read in full is parsed.
    switch (readSmallFile(path, smallfile::kScriptCap, bytes)) {
    case GSmallFileRead::Missing: return ScriptReadResult::CannotOpen;
    case GSmallFileRead::Refused: return ScriptReadResult::Damaged;
    case GSmallFileRead::Read: break;
    }
    return readBatchScript(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), actions);
}

std::vector<uint8_t> batchScriptBytes(const std::vector<BatchAction>& actions)
{
    std::vector<uint8_t> bytes(kMagic, kMagic + 4);
    uint8_t word[4];
    // The count written is the number of actions held, whatever their kinds.
    writeBlockInt(word, int32_t(actions.size()));
    bytes.insert(bytes.end(), word, word + 4);
    for (const BatchAction& held : actions) {
        // A copy is patched, so the caller's actions stay as they are.
        BatchAction a = held;
        // The size test keeps setByte within a record that has a full header.
        if (a.kind() == int32_t(BatchActionKind::Effect) && a.size() >= 16) {
            std::unique_ptr<PM::Effect> effect = makeEffect(a.effectId());
            const uint8_t* block = effect ? effect->paramBlock() : nullptr;
            if (block) {
                // With a running effect, bytes 8 and 9 come from its block. Without one, byte 9 is
                // cleared and byte 8 is kept.
                a.setByte(8, block[8]);
                a.setByte(9, block[9]);
            } else {
                a.setByte(9, 0);
            }
        }
        bytes.insert(bytes.end(), a.data(), a.data() + a.size());
    }
    return bytes;
}

bool writeBatchScriptFile(const std::string& path, const std::vector<BatchAction>& actions)
{
    const std::vector<uint8_t> bytes = batchScriptBytes(actions);
    SafeFileWriter writer(path);
    // If begin fails, nothing is opened or written.
    if (!writer.begin())
        return false;
    std::FILE* file = std::fopen(writer.tempName().c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    // && short-circuits, so commit runs only after a full write and a clean close.
    return written && closed && writer.commit();
}

GString batchKindText(int32_t kind)
{
    // Effect records and kinds this code does not know give an empty string.
    switch (BatchActionKind(kind)) {
    case BatchActionKind::Scale: return LoadRStrG(kMsgScale);
    case BatchActionKind::PageSize: return LoadRStrG(kMsgPageSize);
    case BatchActionKind::Rotate: return LoadRStrG(kMsgRotate);
    case BatchActionKind::MirrorVertical: return LoadRStrG(kMsgMirrorVertical);
    case BatchActionKind::MirrorHorizontal: return LoadRStrG(kMsgMirrorHorizontal);
    default: return GString();
    }
}

GString batchActionName(const BatchAction& action)
{
    // Effect actions take their display name from a freshly made effect, which is empty when the
    // id makes none.
    if (action.kind() != int32_t(BatchActionKind::Effect))
        return batchKindText(action.kind());
    std::unique_ptr<PM::Effect> effect = makeEffect(action.effectId());
    return effect ? effect->displayName() : GString();
}
