// Exif reading: the APP1 "Exif" segment at the start of a JPEG stream, kept raw for saving and
// decoded into named, formatted tags.
#pragma once
#include "libs/GCL/GString.h"

#include <cstdint>
#include <map>
#include <memory>

class GStream;

// One decoded entry: tag id, English name, value text.
struct ExifTag {
    std::uint16_t id = 0;
    GString name;
    GString value;
};

// Decoded entries ordered by tag id; owns them.
class ExifTagMap {
public:
    using Map = std::map<std::uint16_t, std::unique_ptr<ExifTag>>;
    // Inserts a new tag, or replaces only the value text when the id is present.
    void setTag(std::uint16_t id, const GString& name, const GString& value);
    // Inserts the tag unless its id is present (the first entry of an id stays); false when dropped.
    bool insertFirst(std::unique_ptr<ExifTag> tag);
    const ExifTag* find(std::uint16_t id) const;
    bool isEmpty() const { return map_.empty(); }
    std::size_t size() const { return map_.size(); }
    Map::const_iterator begin() const { return map_.begin(); }
    Map::const_iterator end() const { return map_.end(); }
    void clear() { map_.clear(); }

private:
    Map map_;
};

class ExifTags {
public:
    ExifTags();
    ~ExifTags();
    ExifTags(const ExifTags&) = delete;
    ExifTags& operator=(const ExifTags&) = delete;

    // Finds an Exif APP1 segment whose marker starts within the first 31 bytes of the stream (behind
    // SOI, or behind a short JFIF APP0), keeps it raw and decodes IFD0, IFD1, the Exif IFD and the
    // interoperability IFD. Always leaves the stream at offset 0. True when a segment was read.
    [[nodiscard]] bool read(GStream& stream);
    bool isEmpty() const { return mainMap.isEmpty() && thumbnailMap.isEmpty(); }
    // Absolute file position of the embedded thumbnail JPEG, 0 when there is none.
    int thumbnailFileOffset() const;
    // The embedded thumbnail JPEG in the raw block: from its stated offset to the block's end.
    // False when there is none, or when its stated offset or length reaches past the block.
    bool thumbnailInBlock(const std::uint8_t*& data, int& length) const;
    // setTag on the main map.
    void setTag(std::uint16_t id, const GString& name, const GString& value) { mainMap.setTag(id, name, value); }

    ExifTagMap mainMap;      // IFD0, IFDs after IFD1, the Exif and interoperability IFDs
    ExifTagMap thumbnailMap; // IFD1
    // The raw segment: 2-byte big-endian length counting itself, "Exif" 0 0, the TIFF structure.
    // Allocated with malloc; owned; may be replaced by the Exif upkeep (the first two bytes stay
    // authoritative for its size).
    std::uint8_t* block = nullptr;
    int blockLength = 0;
    bool bigEndian = false;
    int app1Position = 0; // stream position of the FF E1 marker bytes
    std::uint32_t exifIfdOffset = 0;
    std::uint32_t interopIfdOffset = 0;

private:
    void decodeBlock();
};
