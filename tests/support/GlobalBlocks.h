// Global memory blocks made from and read back into byte strings, for the clipboard and drag
// and drop tests.
#pragma once
#include "platform/win32/Ole.h"

#include <cstring>
#include <string>

namespace pmtest {

// A new block holding the bytes; the caller frees it.
inline HGLOBAL blockOf(const std::string& bytes)
{
    HGLOBAL b = GlobalAlloc(GMEM_FIXED, bytes.size());
    std::memcpy(GlobalLock(b), bytes.data(), bytes.size());
    GlobalUnlock(b);
    return b;
}

// The whole content of a block.
inline std::string bytesOf(HGLOBAL b)
{
    std::string s(static_cast<const char*>(GlobalLock(b)), GlobalSize(b));
    GlobalUnlock(b);
    return s;
}

} // namespace pmtest
