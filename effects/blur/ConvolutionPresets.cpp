// Reading and writing the user filter's presets file.
#include "effects/blur/ConvolutionPresets.h"

#include "imageio/loaders/SafeFileWriter.h"
#include "libs/GCL/GFileLocations.h"
#include "libs/GCL/GSmallFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// Record layout by byte offset: name 0 .. 255, 25 weights at 256 .. 355, divisor at 356, bias at
// 360, and bytes 364 .. 367 unused.
constexpr size_t kNameField = 256;
// A 5 x 5 kernel stored row by row.
constexpr int kEntries = 25;
// Far beyond what a user saves; a larger file is not a presets file.
constexpr size_t kMaxFileSize = kConvolutionRecordSize * 100000;

// The bytes are put together as unsigned and cast at the end, so a high byte of 0x80 or more gives
// a negative value; for example FF FF FF FF reads as -1.
int32_t readLe32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void writeLe32(uint8_t* p, int32_t value)
{
    const uint32_t v = uint32_t(value);
    for (int k = 0; k < 4; ++k)
        p[k] = uint8_t(v >> (8 * k));
}

} // namespace

void parseConvolutionPresets(const uint8_t* data, size_t size, GParamSetVector& presets)
{
    // at only moves on while a whole record fits, so size - at never wraps below zero. For
    // example, 740 bytes give records at 0 and 368, and the last 4 bytes are dropped; null data
    // gives none.
    for (size_t at = 0; data && size - at >= kConvolutionRecordSize; at += kConvolutionRecordSize) {
        const uint8_t* record = data + at;
        // The search stops at the end of the name field, so it never reads into the weights.
        const void* end = std::memchr(record, 0, kNameField);
        const size_t nameLength = end ? size_t(static_cast<const uint8_t*>(end) - record) : kNameField - 1;
        auto set = std::make_unique<GParamSet>();
        GString name;
        name.assign(reinterpret_cast<const char*>(record), int32_t(nameLength));
        set->setName(name);
        int32_t kernel[kEntries];
        for (int i = 0; i < kEntries; ++i)
            kernel[i] = readLe32(record + kNameField + 4 * i);
        set->setIntArray("Kernel", kernel, kEntries);
        set->setInt("Divisor", readLe32(record + 356));
        set->setInt("Bias", readLe32(record + 360));
        // The vector takes over the raw pointer; until this line the unique_ptr frees the set if
        // anything above throws.
        presets.push_back(set.release());
    }
}

std::vector<uint8_t> convolutionPresetBytes(const GParamSetVector& presets)
{
    // Zero-filled, so the padding after a name and the unused four bytes are written as zeros.
    // Because a name is cut to 255 bytes, at least one zero always follows it in its field.
    std::vector<uint8_t> bytes(presets.size() * kConvolutionRecordSize, 0);
    uint8_t* record = bytes.data();
    for (const GParamSet* set : presets) {
        const GString& name = set->name();
        std::memcpy(record, name.c_str(), std::min(size_t(name.length()), kNameField - 1));
        int32_t kernel[kEntries] = {};
        // Index 12 is the centre of the 5 x 5 kernel, which makes this the identity.
        kernel[kEntries / 2] = 1;
        // When the read fails, the kernel is built again as the identity, whatever the call left
        // in the array.
        if (!set->getIntArray("Kernel", kernel, kEntries)) {
            std::fill(std::begin(kernel), std::end(kernel), 0);
            kernel[kEntries / 2] = 1;
        }
        for (int i = 0; i < kEntries; ++i)
            writeLe32(record + kNameField + 4 * i, kernel[i]);
        int32_t divisor = 1, bias = 0;
        // The defaults are set again on failure, whatever the call left in the variable.
        if (!set->getInt("Divisor", divisor))
            divisor = 1;
        if (!set->getInt("Bias", bias))
            bias = 0;
        writeLe32(record + 356, divisor);
        writeLe32(record + 360, bias);
        record += kConvolutionRecordSize;
    }
    return bytes;
}

void loadConvolutionPresets(const std::string& path, GParamSetVector& presets)
{
    // The read is capped at the smaller of the presets cap and 36,800,000 bytes; any result other
    // than Read appends nothing.
    std::string bytes;
    if (readSmallFile(path, std::min(smallfile::kPresetsCap, std::uint64_t(kMaxFileSize)), bytes) !=
        GSmallFileRead::Read)
        return;
    parseConvolutionPresets(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), presets);
}

bool saveConvolutionPresets(const std::string& path, const GParamSetVector& presets)
{
    // convolutionPresetsPath gives "" when the data folder cannot be had, so this refuses to write
    // then.
    if (path.empty())
        return false;
    const std::vector<uint8_t> bytes = convolutionPresetBytes(presets);
    // The first preset of a user whose data folder has no "fx" yet.
    std::error_code ec;
    // The error-code form keeps a failure here from throwing; a folder that could not be made
    // shows up when the writer begins or when the stream writes.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    SafeFileWriter writer(path);
    if (!writer.begin())
        return false;
    {
        // The stream's scope ends before commit, so the data is flushed and the file closed before
        // the temporary file replaces the target.
        std::ofstream out(writer.tempName(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.flush();
        // On a failed write, commit is never reached and the target file stays as it was.
        if (!out)
            return false;
    }
    return writer.commit();
}

std::string convolutionPresetsPath()
{
    return filePathFor(GFileKind::Data, "fx/filtermatrix.dat").c_str();
}
