// Cutting UTF-8 texts to a number of characters, for texts whose limits count characters.
#pragma once
#include <cstdint>
#include <string>

// The first n characters of s (a character is a lead byte and its continuation bytes); the whole
// text when it has no more.
inline std::string utf8Prefix(const std::string& s, int32_t n) {
    int32_t count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (count == n)
                return s.substr(0, i);
            ++count;
        }
    }
    return s;
}
