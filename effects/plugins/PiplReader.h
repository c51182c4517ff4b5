// Reading filter descriptions (PiPL resources) from a plug-in module's file without loading it.
//
// A module carries its resources in an ELF section ".pipl": one or more resources, each a 32-bit
// little-endian byte count followed by that many bytes and zero bytes up to the next multiple of
// 4; a zero count is padding. A resource keeps the published layout:
// 2 bytes skipped, int32 version, int32 count, then count properties {vendor, key, id, length,
// data[length]}, all little-endian, the next property directly after the data.
#pragma once
#include "effects/plugins/PSPluginInfo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace pipl {

// The property naming the exported entry point of a module of ours (zero-terminated text).
inline constexpr uint32_t kEntryKey = fourCC("lx64");
inline constexpr uint32_t kFilterKind = fourCC("8BFM");
// The largest ".pipl" section read; real descriptions are a few hundred bytes.
inline constexpr uint64_t kMaxSectionSize = 1u << 20;

// The filter one resource describes, or null when its kind is not a filter. Every property header
// and datum is checked against the resource's size before it is read: a property that does not
// fit ends the reading (what was read before stays), a datum too short for its key is skipped.
// The record is not checked for usability here (entry name, name, RGB flag).
std::unique_ptr<PSPluginInfo> readResource(const uint8_t* data, size_t size);

// The resources of a ".pipl" section, in order; a count that overruns the section ends the list.
std::vector<std::unique_ptr<PSPluginInfo>> readSection(const uint8_t* data, size_t size);

// Reads size bytes at offset into dst; false when they are not all there.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    virtual bool read(uint64_t offset, void* dst, size_t size) const = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* dst, size_t size) const override;

private:
    const uint8_t* data_;
    size_t size_;
};

// The bytes of the named section of a 64-bit little-endian ELF shared object for this machine;
// false (out empty) when the file is none, the section is missing, is not stored in the file or
// is larger than kMaxSectionSize, or any header or name lies outside the file.
bool readElfSection(const ByteSource& file, const char* name, std::vector<uint8_t>& out);

// The filters described in the regular file at path (symbolic links are not followed); none when
// it cannot be opened or is not such a module.
std::vector<std::unique_ptr<PSPluginInfo>> readModuleFile(const GFileName& path);
// The same from a descriptor already open on the module (read with pread, so its position is
// not used); each record's file is path.
std::vector<std::unique_ptr<PSPluginInfo>> readModuleFile(int fd, const GFileName& path);

} // namespace pipl
