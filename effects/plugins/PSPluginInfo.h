// What the scan learns of one filter plug-in, read from the module's file without loading it.
#pragma once
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GString.h"

#include <cstdint>

// Four-character codes are compared as little-endian 32-bit integers: the bytes of 'name' in a
// resource are e, m, a, n.
constexpr uint32_t fourCC(const char (&c)[5])
{
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
           uint32_t(uint8_t(c[3]));
}

// One filter. The module is loaded only when the filter runs.
struct PSPluginInfo {
    bool hasVersion = false;            // a 'vers' property was present (its data are not read)
    uint8_t modeFlags[4] = {0, 0, 0, 0};  // bit 0x10 of the first byte: offered in RGB mode
    GString name;                       // menu text
    GString category;                   // submenu text
    GString entryName;                  // the exported entry point's name
    GFileName file;                     // absolute path of the module
    uint8_t filterCaseInfo[7][4] = {};  // cases 1..7: inputHandling, outputHandling, flags1, flags2

    bool rgbMode() const { return (modeFlags[0] & 0x10) != 0; }
};
