// The description of a filter module, placed in the module's ".pipl" section at compile time.
//
// The section holds one or more resources, each a 32-bit little-endian byte count followed by the
// resource and zero bytes up to the next multiple of 4 (a zero count is padding, as the compiler
// may place between the descriptions of one module): 2 bytes skipped, int32 version, int32 count, then count properties {vendor, key, id,
// length, data[length]}, little-endian, the next property directly after the data. Four-character
// codes are stored as little-endian integers ('name' as the bytes e, m, a, n). Properties read by
// the host: 'kind' ('8BFM'), 'name' and 'catg' (length byte, then the text), 'mode' (bit 0x10 of
// the first byte: RGB), 'fici' (7 x {inputHandling, outputHandling, flags1, flags2}), 'lx64' (the
// exported entry point's name, zero-terminated), 'vers'.
//
// Use: PM_FILTER_DESCRIPTION(kInvert, (pmpipl::Filter{"Invert", "Samples", "InvertMain", cases}));
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace pmpipl {

struct Case {
    uint8_t inputHandling, outputHandling, flags1, flags2;
};

struct Filter {
    const char* name;
    const char* category;
    const char* entry;
    std::array<Case, 7> cases;
};

constexpr size_t textLength(const char* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

// The bytes of one section holding the filter's resource; with out null only counts them.
constexpr size_t write(const Filter& f, uint8_t* out)
{
    size_t at = 0;
    auto byte = [&](uint32_t v) {
        if (out)
            out[at] = uint8_t(v);
        ++at;
    };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            byte(v >> (8 * i));
    };
    auto code = [&](const char* c) {
        u32(uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
            uint32_t(uint8_t(c[3])));
    };
    auto header = [&](const char* key, size_t length) {
        code("8BIM");
        code(key);
        u32(0);
        u32(uint32_t(length));
    };
    const size_t nameLen = textLength(f.name), catLen = textLength(f.category), entryLen = textLength(f.entry);
    const size_t body = 2 + 4 + 4 + 6 * 16 + 4 + (1 + nameLen) + (1 + catLen) + 4 + 28 + (entryLen + 1);
    u32(uint32_t(body));
    byte(0);
    byte(0);
    u32(0);
    u32(6);
    header("kind", 4);
    code("8BFM");
    header("name", 1 + nameLen);
    byte(uint32_t(nameLen));
    for (size_t i = 0; i < nameLen; ++i)
        byte(uint8_t(f.name[i]));
    header("catg", 1 + catLen);
    byte(uint32_t(catLen));
    for (size_t i = 0; i < catLen; ++i)
        byte(uint8_t(f.category[i]));
    header("mode", 4);
    u32(0x10);
    header("fici", 28);
    for (const Case& c : f.cases) {
        byte(c.inputHandling);
        byte(c.outputHandling);
        byte(c.flags1);
        byte(c.flags2);
    }
    header("lx64", entryLen + 1);
    for (size_t i = 0; i <= entryLen; ++i)
        byte(uint8_t(f.entry[i]));
    while (at % 4)
        byte(0);
    return at;
}

template <size_t N>
constexpr std::array<uint8_t, N> bytes(const Filter& f)
{
    std::array<uint8_t, N> out{};
    write(f, out.data());
    return out;
}

// Every case reads and writes plainly.
constexpr std::array<Case, 7> kPlainCases = {{{1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0},
                                              {1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}}};

} // namespace pmpipl

#define PM_FILTER_DESCRIPTION(var, filter)                                                                 \
    [[gnu::used, gnu::section(".pipl"), gnu::aligned(4)]] const auto var =                                                  \
        pmpipl::bytes<pmpipl::write(filter, nullptr)>(filter)
