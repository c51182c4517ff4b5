// libFuzzer target for text/uri-list payloads (the clipboard's and drops' file lists): the bytes
// are the list. Every path read is absolute and holds no NUL (the file operations pass lists of
// paths separated by NUL), there are no more paths than lines, and each path written as a URI
// reads back as itself.
#include "platform/win32/Ole.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string list(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> paths = pathsOfUriList(list);
    const size_t lines = size_t(std::count_if(list.begin(), list.end(), [](char c) { return c == '\r' || c == '\n'; })) + 1;
    if (paths.size() > lines)
        std::abort();
    for (const std::string& path : paths) {
        if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
            std::abort();
        if (pathsOfUriList(fileUri(path)) != std::vector<std::string>{path})
            std::abort();
    }
    return 0;
}
