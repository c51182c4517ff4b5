// The skin model: a skin description (XML) names rectangles of a skin image (JPEG); a skin holds
// the named integers, snippets, button phase sets and border phase sets cut from that image.
#pragma once
#include "libs/GCL/GMap.h"
#include "libs/GCL/GRect.h"
#include "libs/GCL/GString.h"
#include "libs/GUI/GBitmap.h"
#include "libs/XML/PathAccessXmlDoc.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class GStream;
class TiXmlElement;

namespace PM {
class Picture;
}

// A skin description: sections side by side at the top level of the document. Construction
// fails as PathAccessXmlDoc fails (debug message, then ExPathAccessXmlDoc).
class GSkinDescriptor : public PathAccessXmlDoc {
public:
    // Loads and parses a description file.
    explicit GSkinDescriptor(const GString& fileName) : PathAccessXmlDoc(fileName) {}
    // Parses a description held in memory (NUL-terminated).
    explicit GSkinDescriptor(const char* text) : PathAccessXmlDoc(text) {}
};

// The bitmaps of a button in its five states: 1 normal, 2 mouse over, 3 pressed, 4 disabled,
// 5 down. Owns every non-null phase. A parsed set has all five; a turned set only the first three.
class GButtonPhases {
public:
    static constexpr int kPhases = 5;

    GButtonPhases() = default;
    // Each phase a copy of the source's; a null phase stays null.
    GButtonPhases(const GButtonPhases& other);
    GButtonPhases& operator=(const GButtonPhases&) = delete;
    ~GButtonPhases();

    // A new copy of the set; null for null.
    static GButtonPhases* clone(const GButtonPhases* set);

    GBitmap* phase[kPhases] = {nullptr, nullptr, nullptr, nullptr, nullptr};
};

// The look of a frame part while its window is active and while it is not. Owns both.
class GBorderPhases {
public:
    GBorderPhases() = default;
    GBorderPhases(const GBorderPhases&) = delete;
    GBorderPhases& operator=(const GBorderPhases&) = delete;
    ~GBorderPhases();

    GBitmap* active = nullptr;
    GBitmap* inactive = nullptr;
};

// The typed maps of a skin, keyed by name (byte order). The owning maps delete their values.
class IntValueMap : public GMap<GString, int> {};
class SnippedMap : public GMap<GString, GBitmap*> {
public:
    SnippedMap() = default;
    SnippedMap(const SnippedMap&) = delete;
    SnippedMap& operator=(const SnippedMap&) = delete;
    ~SnippedMap();
};
class GButtonPhasesMap : public GMap<GString, GButtonPhases*> {
public:
    GButtonPhasesMap() = default;
    GButtonPhasesMap(const GButtonPhasesMap&) = delete;
    GButtonPhasesMap& operator=(const GButtonPhasesMap&) = delete;
    ~GButtonPhasesMap();
};
class GBorderPhasesMap : public GMap<GString, GBorderPhases*> {
public:
    GBorderPhasesMap() = default;
    GBorderPhasesMap(const GBorderPhasesMap&) = delete;
    GBorderPhasesMap& operator=(const GBorderPhasesMap&) = delete;
    ~GBorderPhasesMap();
};

// Memory for the pixels of skin parts. A skin's parts live as long as the skin, so they are cut
// from a few blocks instead of one allocation each: fewer allocations, and where a block is fresh
// memory, a few large-page faults instead of one fault per small page. The store outlives every
// bitmap made over its memory (skins hold it shared).
class SkinPartStore {
public:
    // Blocks of at least minBlockBytes, so that the skins of one service share a few; 0 gives
    // each take a block of its own size.
    explicit SkinPartStore(std::size_t minBlockBytes = 0);
    SkinPartStore(const SkinPartStore&) = delete;
    SkinPartStore& operator=(const SkinPartStore&) = delete;
    ~SkinPartStore();

    // Room for that many words, not cleared, aligned to 16 bytes. Throws GExNoMemory when it
    // cannot be had.
    std::uint32_t* take(std::int64_t words);
    // Gives back the room of the last take (the parts of an image that failed to decode).
    void giveBack(const std::uint32_t* room, std::int64_t words);

private:
    std::size_t minBlockBytes_;
    struct Block {
        std::uint8_t* bytes;
        std::size_t size;
    };
    std::vector<Block> blocks_;
    std::size_t used_ = 0; // bytes taken of the last block
};

// The pixels a skin is cut from: the decoded skin image.
struct SkinImage {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;

    // Whether the rectangle has area and lies wholly inside the image.
    bool holds(const GRect& r) const;
    // A new bitmap of the rectangle (which must be held).
    GBitmap* cut(const GRect& r) const;
};

// The text forms of the description's entries, read the way C sscanf reads them: a number may
// have leading blanks and a sign, every other character must follow exactly, and whatever
// follows the last number read is ignored. Skin files are edited by users, so an entry whose
// rectangles do not lie inside the image with a positive size is refused like a malformed one.
// Snippet "(l,t,r,b)": right and bottom exclusive.
bool ParseSnippet(const TiXmlElement& element, GRect& rect);
bool ParseSnippetText(const char* text, GRect& rect);
// Button phases "(w,h):(x1,y1)..(x5,y5)", one to five positions; missing ones are (0,0).
bool ParseButtonPhases(const TiXmlElement& element, const SkinImage& image, GButtonPhases*& set);
bool ParseButtonPhasesText(const char* text, const SkinImage& image, GButtonPhases*& set);
// Border phases "(w,h):(x1,y1)(x2,y2)"; a missing inactive position is (0,0).
bool ParseBorderPhases(const TiXmlElement& element, const SkinImage& image, GBorderPhases*& set);
bool ParseBorderPhasesText(const char* text, const SkinImage& image, GBorderPhases*& set);

// A skin: four maps filled from the description and cut out of the image when it is built, never
// changed afterwards. Owns everything in its maps; getters hand out borrowed pointers.
class GSkin {
    // Declared before the maps, so destroyed after them: their bitmaps stand on its memory.
    std::shared_ptr<SkinPartStore> partStore;

public:
    // Decodes the JPEG image of the stream through the toolkit's loader service (std::logic_error
    // when the context has none). An image that cannot be decoded leaves all four maps empty,
    // without a message. The descriptor and the stream stay the caller's. The parts' pixels are
    // taken from the store (shared by the skins of one service), or from a store of the skin's
    // own when none is given.
    GSkin(const GSkinDescriptor& descriptor, GStream& imageStream, std::shared_ptr<SkinPartStore> store = nullptr);
    // For a build off the main thread: as above, but the image is decoded without the toolkit
    // context, which that thread must not read while the main thread sets it up.
    struct WithoutContext {};
    GSkin(const GSkinDescriptor& descriptor, GStream& imageStream, std::shared_ptr<SkinPartStore> store,
          WithoutContext);
    GSkin(const GSkin&) = delete;
    GSkin& operator=(const GSkin&) = delete;
    virtual ~GSkin();

    // 0 when the skin holds no such value.
    int getIntValue(const GString& name) const;
    // Null when the skin holds no such part.
    GBitmap* getSnippet(const GString& name) const;
    GButtonPhases* getButtonPhases(const GString& name) const;
    GBorderPhases* getBorderPhases(const GString& name) const;

    IntValueMap intValues;
    SnippedMap snippets;
    GButtonPhasesMap buttonPhases;
    GBorderPhasesMap borderPhases;

private:
    // Cuts the parts out of the decoded image; everything stays empty when it does not decode.
    void build(const GSkinDescriptor& descriptor, GStream& imageStream);
};
