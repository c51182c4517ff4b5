// libFuzzer target for the foundation library's text files: the input is read as an ini file
// (every section's keys and values, then a write and a removal) and as a string table. Each must
// answer with values or defaults, never crash or hang.
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GStringTable.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string scratchFolder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pmfuzz-XXXXXX";
        if (!::mkdtemp(templ.data()))
            std::abort();
        return templ;
    }();
    return folder;
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = scratchFolder() + "/input.ini";
    if (!writeFile(path, data, size))
        return 0;

    GIniFile ini(path.c_str());
    GStringVector sections;
    // Section names are whatever stands between "[" and "]" at the start of a line.
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty() && line[0] == '[')
            sections.push_back(line.substr(1, line.find(']') == std::string::npos ? std::string::npos : line.find(']') - 1).c_str());
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    std::vector<GIniFile::Entry> batch;
    for (const GString& section : sections) {
        std::vector<GIniFile::Entry> entries;
        ini.readSection(section, entries);
        for (const GIniFile::Entry& e : entries)
            batch.push_back({e.section, e.key, "v"});
        GStringVector keys;
        ini.readKeys(section, keys);
        for (const GString& key : keys) {
            (void)ini.readString(section, key, "d");
            (void)ini.readInt(section, key, 1);
            (void)ini.readDouble(section, key, 0.5);
        }
    }
    batch.push_back({"New", "Key", "1"});
    (void)ini.writeStrings(batch);
    (void)ini.writeString(sections.empty() ? GString("S") : sections.front(), "Key", "value");
    (void)ini.deleteKey("S", "Key");

    (void)loadStringTable(path.c_str());
    (void)LoadRStrG(49152);
    (void)LoadRStrG(50000);
    return 0;
}
