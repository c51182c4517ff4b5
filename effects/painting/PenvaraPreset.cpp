// Reading and writing the painting preset file.
#include "effects/painting/PenvaraPreset.h"

#include <cstring>

namespace penvara {

namespace {

constexpr char kMagic[4] = {'P', 'N', 'V', 'R'};
// The integers start after the magic and both name fields: 4 + 2 x 260 = 524, and 524 + 27 x 4 =
// 632, the whole file size.
constexpr size_t kValuesAt = 4 + 2 * kPresetNameField;

std::string nameField(const uint8_t* p)
{
    size_t n = 0;
    // At most 259 bytes are read, so a field with no zero byte still gives a name of at most 259
    // bytes and the scan never leaves the field.
    while (n < kPresetNameField - 1 && p[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// The longest prefix of at most max bytes that ends on a UTF-8 character boundary.
size_t fittingLength(const std::string& s, size_t max)
{
    if (s.size() <= max)
        return s.size();
    size_t n = max;
    // Steps back while s[n] is a UTF-8 continuation byte (10xxxxxx), so the cut falls before the
    // lead byte of a split character; s[n] exists because s is longer than max. With max 259 and a
    // two-byte character at 258..259, n becomes 258.
    while (n > 0 && (uint8_t(s[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

} // namespace

bool parsePreset(const uint8_t* data, size_t size, Preset& into)
{
    if (size < 4 || std::memcmp(data, kMagic, 4) != 0)
        return false;
    // A name is taken only when its whole 260-byte field is present; the same holds below for each
    // integer and its 4 bytes.
    if (size >= 4 + kPresetNameField)
        into.brush = nameField(data + 4);
    if (size >= kValuesAt)
        into.paper = nameField(data + 4 + kPresetNameField);
    for (size_t i = 0; i < size_t(kSettingCount); ++i) {
        const size_t at = kValuesAt + 4 * i;
        if (at + 4 > size)
            break;
        const uint8_t* p = data + at;
        into.values[i] = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    }
    return true;
}

std::string presetBytes(const Preset& preset)
{
    // Zero-filled, so each name is followed by zero bytes to the end of its field and the field's
    // last byte always stays zero.
    std::string out(kPresetFileSize, '\0');
    std::memcpy(out.data(), kMagic, 4);
    // The removed and inserted counts are equal, so the string keeps its 632 bytes.
    out.replace(4, fittingLength(preset.brush, kPresetNameField - 1), preset.brush, 0,
                fittingLength(preset.brush, kPresetNameField - 1));
    out.replace(4 + kPresetNameField, fittingLength(preset.paper, kPresetNameField - 1), preset.paper, 0,
                fittingLength(preset.paper, kPresetNameField - 1));
    for (size_t i = 0; i < size_t(kSettingCount); ++i) {
        const uint32_t v = uint32_t(preset.values[i]);
        for (size_t b = 0; b < 4; ++b)
            out[kValuesAt + 4 * i + b] = char((v >> (8 * b)) & 0xFF);
    }
    return out;
}

bool isPresetFileName(const std::string& name)
{
    // A leading "." also rules out the names of dot files, which the preset list leaves out.
    if (name.empty() || name[0] == '.' || name.find("..") != std::string::npos)
        return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    }
    return true;
}

} // namespace penvara
