// The string table: read once from the program folder, looked up by id.
#include "libs/GCL/GStringTable.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "libs/GCL/GModule.h"
#include "libs/GCL/GSmallFile.h"
#include "libs/GCL/GUtf8.h"
#include "platform/win32/MessageBox.h"

namespace {

constexpr int32_t kMaxCharacters = 1023;

struct Table {
    std::mutex mutex;
    bool loaded = false;
    bool read = false;   // the table loaded was read (not missing, not refused)
    std::unordered_map<int, std::string> texts;
};

Table& table() {
    static Table t;
    return t;
}

std::string unescape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char next = s[i + 1];
            if (next == 'n' || next == 'r' || next == 't' || next == '\\') {
                out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : '\\';
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Caller holds the table's mutex. Read as a small file: a pipe, a device or a huge file in its
// place is refused at once instead of holding the start or filling the memory.
bool readTable(Table& t, const std::string& path) {
    t.texts.clear();
    t.loaded = true;
    std::string bytes;
    t.read = readSmallFile(path, smallfile::kStringTableCap, bytes) == GSmallFileRead::Read;
    if (!t.read)
        return false;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t i = 0;
        long id = 0;
        while (i < line.size() && i < 9 && line[i] >= '0' && line[i] <= '9')
            id = id * 10 + (line[i++] - '0');
        if (i == 0 || i >= line.size() || line[i] != '\t')
            continue;
        t.texts.emplace(static_cast<int>(id), unescape(line.substr(i + 1)));
    }
    return true;
}

// Caller holds the table's mutex.
void readOnFirstUse(Table& t) {
    if (!t.loaded)
        (void)readTable(t, programStringTablePath().c_str());
}

// The stored text, or false when the id has none (an empty text counts as none).
bool lookUp(int id, std::string& text) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    readOnFirstUse(t);
    const auto it = t.texts.find(id);
    if (it == t.texts.end() || it->second.empty())
        return false;
    text = utf8Prefix(it->second, kMaxCharacters);
    return true;
}

GString finish(const std::string& text) { return text == "XXX" ? GString() : GString(text.c_str()); }

} // namespace

GFileName programStringTablePath() {
    return GFileName(moduleFolder() + "strings.txt");
}

bool stringTableRead() {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    readOnFirstUse(t);
    return t.read;
}

bool loadStringTable(const GFileName& path) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return readTable(t, path.c_str());
}

GString LoadRStr(int id) {
    std::string text;
    if (lookUp(id, text))
        return finish(text);
    GString message;
    message.format("LoadRStr(%d) failed!", id);
    (void)pmwin32::messageBox({"Error", message.c_str(), pmwin32::MB_OK | pmwin32::MB_ICONSTOP});
    return GString();
}

GString LoadRStrG(int id) {
    std::string text;
    return lookUp(id, text) ? finish(text) : GString();
}
