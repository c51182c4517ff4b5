// libFuzzer target for album files: the input is read as an album, written back and read again;
// reading must never crash, and what was read must come back unchanged.
#include "ui/controls/Album.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string scratchFolder()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pmfuzz-album-XXXXXX";
        if (!::mkdtemp(templ.data()))
            std::abort();
        return templ;
    }();
    return folder;
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)Album::parseEntries(reinterpret_cast<const char*>(data), size);
    const std::string input = scratchFolder() + "/input.plb";
    if (!writeFile(input, data, size))
        return 0;
    Album album;
    album.fileName = input;
    if (!album.load())
        return 0;
    album.fileName = scratchFolder() + "/copy.plb";
    if (!album.save())
        std::abort();
    Album back;
    back.fileName = album.fileName;
    if (!back.load() || back.files.Paths() != album.files.Paths())
        std::abort();
    return 0;
}
