// Filter descriptions read from a module's bytes: every length and offset is checked against what
// is there before it is used, since the files are outside input.
#include "effects/plugins/PiplReader.h"

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pipl {
namespace {

uint32_t le32(const uint8_t* p)
{
    // The value is built byte by byte, so the result does not depend on host byte order or on the
    // pointer's alignment.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint64_t le64(const uint8_t* p)
{
    return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32;
}

// A length-prefixed text; false when the prefix or the text does not fit the datum.
bool pascalText(const uint8_t* data, size_t length, GString& out)
{
    // The first byte is the text's length, so a length byte of 5 needs at least 6 bytes of datum.
    // On failure out is left untouched, and callers ignore the result.
    if (length < 1 || size_t(data[0]) + 1 > length)
        return false;
    out.assign(reinterpret_cast<const char*>(data + 1), int32_t(data[0]));
    return true;
}

// A resource header takes 10 bytes, with the property count at offset 6. Each property header
// takes 16 bytes, with the key at offset 4 and the data length at offset 12.
constexpr size_t kResourceHeader = 2 + 4 + 4;
constexpr size_t kPropertyHeader = 4 + 4 + 4 + 4;

#if defined(__x86_64__)
// This is compared with the machine field of the ELF header. Builds for other hosts use 0xffff.
constexpr uint16_t kHostMachine = 62;
#elif defined(__aarch64__)
constexpr uint16_t kHostMachine = 183;
#else
constexpr uint16_t kHostMachine = 0xffff;
#endif

} // namespace

std::unique_ptr<PSPluginInfo> readResource(const uint8_t* data, size_t size)
{
    if (size < kResourceHeader)
        return nullptr;
    // The count is read as a signed value, so a negative count skips the loop and returns a record
    // with no fields set.
    const int32_t count = int32_t(le32(data + 6));
    auto record = std::make_unique<PSPluginInfo>();
    size_t pos = kResourceHeader;
    for (int32_t i = 0; i < count; ++i) {
        // pos never passes size here, so this subtraction cannot wrap. A short tail simply ends
        // the scan.
        if (size - pos < kPropertyHeader)
            break;
        const uint8_t* header = data + pos;
        const uint32_t key = le32(header + 4);
        const int32_t length = int32_t(le32(header + 12));
        pos += kPropertyHeader;
        if (length < 0 || size_t(length) > size - pos)
            break;
        const uint8_t* datum = data + pos;
        const size_t n = size_t(length);
        pos += n;
        switch (key) {
        case fourCC("kind"):
            // Only a kind property with the wrong value rejects the resource. A resource without
            // any kind property is still returned.
            if (n < 4 || le32(datum) != kFilterKind)
                return nullptr;
            break;
        case fourCC("name"):
            pascalText(datum, n, record->name);
            break;
        case fourCC("catg"):
            pascalText(datum, n, record->category);
            break;
        case fourCC("mode"):
            if (n >= 4)
                std::memcpy(record->modeFlags, datum, 4);
            break;
        case fourCC("fici"):
            if (n >= sizeof record->filterCaseInfo)
                std::memcpy(record->filterCaseInfo, datum, sizeof record->filterCaseInfo);
            break;
        case kEntryKey:
            // The entry name is set only when a terminating zero lies inside the datum.
            if (const void* end = std::memchr(datum, 0, n))
                record->entryName.assign(reinterpret_cast<const char*>(datum),
                                         int32_t(static_cast<const uint8_t*>(end) - datum));
            break;
        case fourCC("vers"):
            record->hasVersion = true;
            break;
        default:
            break;
        }
    }
    return record;
}

std::vector<std::unique_ptr<PSPluginInfo>> readSection(const uint8_t* data, size_t size)
{
    std::vector<std::unique_ptr<PSPluginInfo>> records;
    size_t pos = 0;
    while (size - pos >= 4) {
        const uint32_t length = le32(data + pos);
        pos += 4;
        if (length > size - pos)
            break;
        if (auto record = readResource(data + pos, length))
            records.push_back(std::move(record));
        pos += length;
        // Resources start on 4-byte boundaries. A length of 10 read at pos 4 leaves pos 14 and
        // pads it to 16. The min stops the padding at the end of the data, so size - pos stays
        // valid.
        pos += std::min<size_t>((4 - pos % 4) % 4, size - pos);
    }
    return records;
}

bool MemorySource::read(uint64_t offset, void* dst, size_t size) const
{
    // The offset is checked first so that size_ - offset cannot wrap.
    if (offset > size_ || size > size_ - offset)
        return false;
    if (size > 0)
        std::memcpy(dst, data_ + offset, size);
    return true;
}

bool readElfSection(const ByteSource& file, const char* name, std::vector<uint8_t>& out)
{
    out.clear();
    const uint64_t fileSize = file.size();
    uint8_t eh[64];
    if (!file.read(0, eh, sizeof eh))
        return false;
    // 64-bit, little-endian, version 1, a shared object for this machine.
    if (std::memcmp(eh, "\x7f" "ELF", 4) != 0 || eh[4] != 2 || eh[5] != 1 || eh[6] != 1 || le16(eh + 16) != 3 ||
        le16(eh + 18) != kHostMachine)
        return false;
    // Offsets 40, 58, 60 and 62 of the 64-byte ELF header hold the section-table offset, the entry
    // size, the entry count and the index of the name table.
    const uint64_t shoff = le64(eh + 40);
    const uint16_t shentsize = le16(eh + 58);
    const uint16_t shnum = le16(eh + 60);
    const uint16_t shstrndx = le16(eh + 62);
    // The product is taken in 64 bits, and the table must fit after shoff within the file.
    if (shentsize != 64 || shnum == 0 || shstrndx >= shnum || shoff > fileSize ||
        uint64_t(shnum) * 64 > fileSize - shoff)
        return false;
    std::vector<uint8_t> headers(size_t(shnum) * 64);
    if (!file.read(shoff, headers.data(), headers.size()))
        return false;
    // A section's bytes as stored in the file; none for one that occupies no file space.
    auto sectionBytes = [&](const uint8_t* sh, uint64_t cap, std::vector<uint8_t>& bytes) {
        const uint32_t type = le32(sh + 4);
        const uint64_t offset = le64(sh + 24);
        const uint64_t size = le64(sh + 32);
        // Every section read is also held to the cap, kMaxSectionSize, and must lie wholly inside
        // the file.
        if (type == 8 /* no bits */ || size > cap || offset > fileSize || size > fileSize - offset)
            return false;
        bytes.resize(size_t(size));
        return file.read(offset, bytes.data(), bytes.size());
    };
    std::vector<uint8_t> names;
    if (!sectionBytes(headers.data() + size_t(shstrndx) * 64, kMaxSectionSize, names))
        return false;
    const size_t wanted = std::strlen(name);
    for (uint16_t i = 0; i < shnum; ++i) {
        const uint8_t* sh = headers.data() + size_t(i) * 64;
        const uint32_t at = le32(sh);
        // The name must lie inside the name table, terminator included.
        if (at >= names.size() || names.size() - at < wanted + 1 ||
            std::memcmp(names.data() + at, name, wanted + 1) != 0)
            continue;
        return sectionBytes(sh, kMaxSectionSize, out);
    }
    return false;
}

namespace {

class FileSource : public ByteSource {
public:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* dst, size_t size) const override
    {
        if (offset > size_ || size > size_ - offset)
            return false;
        auto* p = static_cast<uint8_t*>(dst);
        while (size > 0) {
            // pread may return fewer bytes than asked, so the loop reads on from where it stopped.
            // A return of 0 or less, such as a file that shrank, fails the read.
            const ssize_t got = ::pread(fd_, p, size, off_t(offset));
            if (got <= 0)
                return false;
            p += got;
            size -= size_t(got);
            offset += uint64_t(got);
        }
        return true;
    }

private:
    int fd_;
    uint64_t size_;
};

} // namespace

std::vector<std::unique_ptr<PSPluginInfo>> readModuleFile(int fd, const GFileName& path)
{
    std::vector<std::unique_ptr<PSPluginInfo>> records;
    struct stat st {};
    std::vector<uint8_t> section;
    // Only regular files are parsed. Any other file type, or a failed fstat, gives no records.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        readElfSection(FileSource(fd, uint64_t(st.st_size)), ".pipl", section))
        records = readSection(section.data(), section.size());
    // Every record from one module is given the same path.
    for (auto& record : records)
        record->file = path;
    return records;
}

std::vector<std::unique_ptr<PSPluginInfo>> readModuleFile(const GFileName& path)
{
    // Not following a link, and not blocking on a pipe or device that happens to lie there.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return {};
    auto records = readModuleFile(fd, path);
    ::close(fd);
    return records;
}

} // namespace pipl
