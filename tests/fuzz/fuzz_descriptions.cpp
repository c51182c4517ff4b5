// libFuzzer target for "descript.ion" files: the input is parsed, written in the file's form and
// parsed again, which must give the same names and descriptions; then the store reads it from a
// folder, changes one entry and writes it back, which must never crash.
#include "ui/controls/Descriptions.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string scratchFolder()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pmfuzz-descriptions-XXXXXX";
        if (!::mkdtemp(templ.data()))
            std::abort();
        return templ + "/";
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string content(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names, descriptions, names2, descriptions2;
    DescriptION::parse(content, names, descriptions);
    if (names.size() != descriptions.size())
        std::abort();
    DescriptION::parse(DescriptION::format(names, descriptions), names2, descriptions2);
    if (names != names2 || descriptions != descriptions2)
        std::abort();

    const std::string folder = scratchFolder();
    FILE* f = std::fopen((folder + DescriptION::fileName).c_str(), "wb");
    if (!f)
        return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written)
        return 0;
    DescriptION store;
    const std::string first = names.empty() ? std::string("x.jpg") : names.front();
    (void)store.get(folder + first);
    (void)store.set(folder + first, "changed");
    if (store.names().size() != store.descriptions().size())
        std::abort();
    (void)store.remove(folder + first);
    return 0;
}
