// Plug-in files made by the tests: PiPL resources of any content, wrapped in a minimal ELF shared
// object whose ".pipl" section holds them (enough for the scan, which never loads a module).
#pragma once
#include "effects/plugins/PSPluginInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plugtest {

inline void put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char(v >> (8 * i));
}

inline void put16(std::string& out, uint32_t v)
{
    out += char(v);
    out += char(v >> 8);
}

inline void put64(std::string& out, uint64_t v)
{
    put32(out, uint32_t(v));
    put32(out, uint32_t(v >> 32));
}

struct Property {
    uint32_t key;
    std::string data;
    // The stored length; kOwnLength means the data's own length.
    int64_t length = kOwnLength;
    static constexpr int64_t kOwnLength = INT64_MIN;
};

inline std::string code(const char (&c)[5])
{
    std::string out;
    put32(out, fourCC(c));
    return out;
}

inline std::string pascal(const std::string& text)
{
    return char(uint8_t(text.size())) + text;
}

constexpr int64_t kOwnCount = INT64_MIN;

// A resource of the given properties; kOwnCount gives the number of properties.
inline std::string resource(const std::vector<Property>& properties, int64_t count = kOwnCount)
{
    std::string out(2, '\0');
    put32(out, 0);
    put32(out, uint32_t(count == kOwnCount ? int64_t(properties.size()) : count));
    for (const Property& p : properties) {
        out += "MIB8";
        put32(out, p.key);
        put32(out, 0);
        put32(out, uint32_t(p.length == Property::kOwnLength ? int64_t(p.data.size()) : p.length));
        out += p.data;
    }
    return out;
}

// The case information of a filter whose seven cases all read and write plainly.
inline std::string plainCases()
{
    std::string out;
    for (int i = 0; i < 7; ++i)
        out += std::string("\1\1\0\0", 4);
    return out;
}

// A usable filter description.
inline std::string filter(const std::string& name, const std::string& category, const std::string& kind = "8BFM")
{
    char k[5] = {kind[0], kind[1], kind[2], kind[3], 0};
    std::string kindData;
    put32(kindData, fourCC(k));
    return resource({{fourCC("kind"), kindData},
                     {fourCC("name"), pascal(name)},
                     {fourCC("catg"), pascal(category)},
                     {fourCC("mode"), std::string("\x10\0\0\0", 4)},
                     {fourCC("fici"), plainCases()},
                     {fourCC("lx64"), std::string("PluginMain", 11)}});
}

// A section of resources, each after its 32-bit byte count.
inline std::string section(const std::vector<std::string>& resources)
{
    std::string out;
    for (const std::string& r : resources) {
        put32(out, uint32_t(r.size()));
        out += r;
    }
    return out;
}

#if defined(__x86_64__)
constexpr uint16_t kMachine = 62;
#else
constexpr uint16_t kMachine = 183;
#endif

// A 64-bit shared object for this machine whose only content is the section names and the
// ".pipl" section with these bytes.
inline std::string elfWith(const std::string& piplBytes, uint16_t machine = kMachine)
{
    const std::string names = std::string("\0.shstrtab\0.pipl\0", 17);
    const uint64_t namesAt = 64, piplAt = namesAt + names.size();
    const uint64_t headersAt = (piplAt + piplBytes.size() + 7) & ~uint64_t(7);
    std::string out = "\x7f" "ELF";
    out += std::string("\2\1\1", 3);
    out += std::string(9, '\0');
    put16(out, 3);          // shared object
    put16(out, machine);
    put32(out, 1);
    put64(out, 0);          // entry
    put64(out, 0);          // program headers
    put64(out, headersAt);  // section headers
    put32(out, 0);
    put16(out, 64);
    put16(out, 0);
    put16(out, 0);
    put16(out, 64);
    put16(out, 3);          // null, names, pipl
    put16(out, 1);
    out += names;
    out += piplBytes;
    out.resize(size_t(headersAt), '\0');
    auto header = [&](uint32_t name, uint32_t type, uint64_t offset, uint64_t size) {
        put32(out, name);
        put32(out, type);
        put64(out, 0);
        put64(out, 0);
        put64(out, offset);
        put64(out, size);
        put32(out, 0);
        put32(out, 0);
        put64(out, 1);
        put64(out, 0);
    };
    header(0, 0, 0, 0);
    header(1, 3, namesAt, names.size());
    header(11, 1, piplAt, piplBytes.size());
    return out;
}

inline std::string module(const std::vector<std::string>& resources)
{
    return elfWith(section(resources));
}

} // namespace plugtest
