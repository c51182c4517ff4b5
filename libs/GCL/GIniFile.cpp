// Ini files: our own reader and writer with the private-profile semantics the callers rely on.
#include "libs/GCL/GIniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "libs/GCL/GSmallFile.h"
#include "libs/GCL/GUtf8.h"

namespace {

using Lines = std::vector<std::string>;

bool equalNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return s;
}

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::atomic<std::uint64_t> g_fileReads{0};
std::atomic<std::uint64_t> g_fileRewrites{0};

// The lines of a file's bytes without their line ends (and without a leading byte order mark).
Lines splitLines(const std::string& content) {
    Lines lines;
    size_t at = 0;
    while (at < content.size()) {
        size_t end = content.find('\n', at);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    if (!lines.empty() && lines[0].compare(0, 3, "\xEF\xBB\xBF") == 0)
        lines[0].erase(0, 3);
    return lines;
}

// Whether something other than a readable plain file lies under the path: it is never written
// over. A missing file is no such thing.
bool unwritableThere(const char* path) {
    return ::access(path, F_OK) == 0;
}

// The section name of a "[name]" line.
std::optional<std::string> sectionOf(const std::string& line) {
    const std::string t = trim(line);
    if (t.empty() || t[0] != '[')
        return std::nullopt;
    const size_t close = t.find(']');
    return trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

// The key and value of a "key=value" line; comments and other lines give nothing.
bool keyValueOf(const std::string& line, std::string& key, std::string& value) {
    const std::string t = trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '[')
        return false;
    const size_t eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    return true;
}

// Line range [begin, end) of the body of the first section called name; begin == npos when absent.
struct Range {
    size_t header = std::string::npos;
    size_t begin = std::string::npos;
    size_t end = std::string::npos;
};

Range findSection(const Lines& lines, const std::string& name) {
    Range r;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto s = sectionOf(lines[i]);
        if (!s)
            continue;
        if (r.begin != std::string::npos) {
            r.end = i;
            return r;
        }
        if (equalNoCase(*s, name)) {
            r.header = i;
            r.begin = i + 1;
        }
    }
    if (r.begin != std::string::npos)
        r.end = lines.size();
    return r;
}

// Index of the line of the key inside the section, npos when absent.
size_t findKey(const Lines& lines, const Range& r, const std::string& key, std::string* value) {
    if (r.begin == std::string::npos)
        return std::string::npos;
    for (size_t i = r.begin; i < r.end; ++i) {
        std::string k, v;
        if (keyValueOf(lines[i], k, v) && equalNoCase(k, key)) {
            if (value)
                *value = v;
            return i;
        }
    }
    return std::string::npos;
}

// A file's lines with an index: the body of the first section of each name and the first value
// of each key in it, so that a read is a look-up.
struct Parsed {
    Lines lines;
    std::unordered_map<std::string, Range> sections;       // by lower-case name
    std::unordered_map<std::string, std::string> values;   // by lower-case "section\nkey"

    explicit Parsed(Lines l) : lines(std::move(l)) {
        std::string current;   // the lower-case name of the section being indexed; "" outside one
        bool indexing = false;
        Range* open = nullptr;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (const auto s = sectionOf(lines[i])) {
                if (open)
                    open->end = i;
                open = nullptr;
                current = lowerAscii(*s);
                const auto [at, inserted] = sections.emplace(current, Range{i, i + 1, lines.size()});
                indexing = inserted;   // only the first section of a name counts
                if (inserted)
                    open = &at->second;
                continue;
            }
            std::string k, v;
            if (indexing && keyValueOf(lines[i], k, v))
                values.emplace(current + '\n' + lowerAscii(k), std::move(v));
        }
    }
    Range section(const std::string& name) const {
        const auto at = sections.find(lowerAscii(name));
        return at == sections.end() ? Range{} : at->second;
    }
    const std::string* value(const std::string& section, const std::string& key) const {
        const auto at = values.find(lowerAscii(section) + '\n' + lowerAscii(key));
        return at == values.end() ? nullptr : &at->second;
    }
};

// The parsed files of this process, by path, each kept while the file on disk is the one read.
//
// A file counts as unchanged while its identity (device, inode, size, modification and change
// time to the nanosecond) is the one read. The file system's clock runs in ticks, though: a file
// changed again within the tick of the version read can keep every one of those. Such a version
// is confirmed by its bytes at each use (a read, but no parse) until it is older than a second.
struct CachedFile {
    GFileIdentity identity;
    std::int64_t keptAt = 0;   // realtime nanoseconds just before the bytes were read or written
    std::size_t hash = 0;
    std::shared_ptr<const Parsed> parsed;
};

constexpr std::int64_t kRacyNanoseconds = 1000000000;
constexpr std::size_t kMostCachedFiles = 16;

std::mutex g_cacheMutex;
std::unordered_map<std::string, CachedFile> g_cache;

std::int64_t nowNanoseconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool racy(const CachedFile& file) {
    const std::int64_t changed = file.identity.changedSec * 1000000000 + file.identity.changedNsec;
    return changed >= file.keptAt - kRacyNanoseconds;
}

std::size_t hashOf(const std::string& bytes) {
    return std::hash<std::string_view>{}(bytes);
}

void keep(const std::string& path, CachedFile file) {
    const std::lock_guard<std::mutex> lock(g_cacheMutex);
    if (g_cache.size() >= kMostCachedFiles && !g_cache.count(path))
        g_cache.clear();
    g_cache[path] = std::move(file);
}

void forget(const std::string& path) {
    const std::lock_guard<std::mutex> lock(g_cacheMutex);
    g_cache.erase(path);
}

// The parsed file at path: from what is kept while the file is unchanged, else read (a plain file
// within the settings cap only; the open never waits) and parsed. Null when nothing is there or
// what is there cannot be read; refused then tells which.
std::shared_ptr<const Parsed> parsedFile(const std::string& path, bool* refused = nullptr) {
    if (refused)
        *refused = false;
    std::optional<CachedFile> kept;
    {
        const std::lock_guard<std::mutex> lock(g_cacheMutex);
        if (const auto at = g_cache.find(path); at != g_cache.end())
            kept = at->second;
    }
    if (kept) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && fileIdentityOf(st) == kept->identity &&
            !racy(*kept))
            return kept->parsed;
    }
    CachedFile fresh;
    fresh.keptAt = nowNanoseconds();
    std::string bytes;
    const GSmallFileRead read = readSmallFile(path, smallfile::kSettingsCap, bytes, &fresh.identity);
    if (read != GSmallFileRead::Read) {
        forget(path);
        if (refused)
            *refused = read == GSmallFileRead::Refused;
        return nullptr;
    }
    fresh.hash = hashOf(bytes);
    if (kept && kept->hash == fresh.hash) {
        fresh.parsed = kept->parsed;   // the same bytes: confirmed, not parsed again
    } else {
        ++g_fileReads;
        fresh.parsed = std::make_shared<const Parsed>(splitLines(bytes));
    }
    auto parsed = fresh.parsed;
    keep(path, std::move(fresh));
    return parsed;
}

// Writes the lines to a temporary file beside path and renames it over path; the old file stays
// as it was unless every step succeeded.
bool replaceFile(const std::string& givenPath, Lines lines) {
    // A settings file kept as a link elsewhere stays a link: the file it points at is replaced.
    std::string path = givenPath;
    if (char* real = ::realpath(givenPath.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    std::string content;
    for (const std::string& l : lines) {
        content += l;
        content += '\n';
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = folder + "/." + name + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        forget(givenPath);
        return false;
    }
    CachedFile written;
    written.keptAt = nowNanoseconds();
    written.hash = hashOf(content);
    bool ok = true;
    size_t done = 0;
    while (ok && done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    struct stat old {};
    if (ok && ::stat(path.c_str(), &old) == 0)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    struct stat mine {};
    ok = ok && ::fstat(fd, &mine) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (ok)
        ++g_fileRewrites;
    if (!ok)
        ::unlink(temp.c_str());
    // What was written is kept as the file's content, under the identity the file has now; should
    // another writer have come in between, the file is read again at the next use.
    struct stat now {};
    if (ok && ::stat(givenPath.c_str(), &now) == 0 && now.st_ino == mine.st_ino && now.st_dev == mine.st_dev &&
        std::uint64_t(now.st_size) == content.size()) {
        written.identity = fileIdentityOf(now);
        written.parsed = std::make_shared<const Parsed>(std::move(lines));
        keep(givenPath, std::move(written));
    } else {
        forget(givenPath);
    }
    return ok;
}

bool breaksLines(const GString& s) {
    for (int32_t i = 0; i < s.length(); ++i)
        if (s.at(i) == '\n' || s.at(i) == '\r' || s.at(i) == '\0')
            return true;
    return false;
}

// A section or key name as the file's lines give it back: without surrounding blanks.
std::string nameOf(const GString& s) {
    return trim(s.c_str());
}

bool validName(const GString& s, char forbidden) {
    if (nameOf(s).empty() || breaksLines(s))
        return false;
    for (int32_t i = 0; i < s.length(); ++i)
        if (s.at(i) == forbidden)
            return false;
    return true;
}

} // namespace

GString GIniFile::readString(const GString& section, const GString& key, const GString& defaultValue) const {
    std::string value = defaultValue.c_str();
    if (const auto parsed = parsedFile(path_.c_str()))
        if (const std::string* found = parsed->value(nameOf(section), nameOf(key)))
            value = *found;
    return GString(utf8Prefix(value, kMaxValueCharacters).c_str());
}

bool GIniFile::writeString(const GString& section, const GString& key, const GString& value) {
    return writeStrings({Entry{section, key, value}});
}

bool GIniFile::writeStrings(const std::vector<Entry>& entries) {
    struct Edit {
        std::string section;
        std::string key;
        std::string line;
    };
    // A line break in any part, or a section or key that reads back as something else, would
    // plant lines of its own in the file: such an entry is left out.
    bool allTaken = true;
    std::vector<Edit> edits;
    for (const Entry& e : entries) {
        std::string keyName = nameOf(e.key);
        if (!validName(e.section, ']') || !validName(e.key, '=') || breaksLines(e.value) || keyName[0] == '[' ||
            keyName[0] == ';') {
            allTaken = false;
            continue;
        }
        edits.push_back({nameOf(e.section), keyName, keyName + "=" + e.value.c_str()});
    }
    if (edits.empty())
        return allTaken;
    Lines lines;
    bool refused = false;
    if (const auto existing = parsedFile(path_.c_str(), &refused))
        lines = existing->lines;
    else if (refused || unwritableThere(path_.c_str()))
        return false; // there but unreadable: never overwrite what could not be read

    // The edits by section, in the order each section is first named.
    std::vector<std::string> sectionOrder;
    std::unordered_map<std::string, std::vector<const Edit*>> bySection;
    for (const Edit& e : edits) {
        auto& group = bySection[lowerAscii(e.section)];
        if (group.empty())
            sectionOrder.push_back(lowerAscii(e.section));
        group.push_back(&e);
    }
    std::map<size_t, Lines> insertions;   // new lines by the index they go before
    Lines appended;                       // new sections at the end
    for (const std::string& sectionKey : sectionOrder) {
        const auto& group = bySection[sectionKey];
        const Range r = findSection(lines, group.front()->section);
        std::unordered_map<std::string, size_t> existing;   // the first line of each key
        for (size_t i = r.begin; r.begin != std::string::npos && i < r.end; ++i) {
            std::string k, v;
            if (keyValueOf(lines[i], k, v))
                existing.emplace(lowerAscii(k), i);
        }
        Lines fresh;
        std::unordered_map<std::string, size_t> freshAt;
        for (const Edit* e : group) {
            const std::string k = lowerAscii(e->key);
            if (const auto at = existing.find(k); at != existing.end())
                lines[at->second] = e->line;
            else if (const auto f = freshAt.find(k); f != freshAt.end())
                fresh[f->second] = e->line;
            else {
                freshAt.emplace(k, fresh.size());
                fresh.push_back(e->line);
            }
        }
        if (fresh.empty())
            continue;
        if (r.begin == std::string::npos) {
            appended.push_back("[" + group.front()->section + "]");
            appended.insert(appended.end(), fresh.begin(), fresh.end());
            continue;
        }
        // After the section's last non-blank line, so that a blank line before the next section
        // stays where it is.
        size_t insertAt = r.end;
        while (insertAt > r.begin && trim(lines[insertAt - 1]).empty())
            --insertAt;
        Lines& before = insertions[insertAt];
        before.insert(before.end(), fresh.begin(), fresh.end());
    }
    if (!insertions.empty() || !appended.empty()) {
        Lines merged;
        merged.reserve(lines.size() + appended.size() + edits.size());
        for (size_t i = 0; i <= lines.size(); ++i) {
            if (const auto in = insertions.find(i); in != insertions.end())
                merged.insert(merged.end(), in->second.begin(), in->second.end());
            if (i < lines.size())
                merged.push_back(std::move(lines[i]));
        }
        merged.insert(merged.end(), appended.begin(), appended.end());
        lines = std::move(merged);
    }
    return replaceFile(path_.c_str(), std::move(lines)) && allTaken;
}

int32_t GIniFile::readInt(const GString& section, const GString& key, int32_t defaultValue) const {
    int value = 0;
    (void)readString(section, key, GString(defaultValue)).toLong(value);
    return value;
}

void GIniFile::writeInt(const GString& section, const GString& key, int32_t value) {
    (void)writeString(section, key, GString(value));
}

bool GIniFile::readBool(const GString& section, const GString& key, bool defaultValue) const {
    long value = 0;
    (void)readString(section, key, defaultValue ? "1" : "0").toLong(value);
    return value != 0;
}

void GIniFile::writeBool(const GString& section, const GString& key, bool value) {
    (void)writeString(section, key, value ? "1" : "0");
}

double GIniFile::readDouble(const GString& section, const GString& key, double defaultValue) const {
    GString text;
    text.format("%f", defaultValue);
    double value = 0;
    (void)readString(section, key, text).toDouble(value);
    return value;
}

void GIniFile::writeDouble(const GString& section, const GString& key, double value) {
    GString text;
    text.format("%f", value);
    (void)writeString(section, key, text);
}

void GIniFile::readKeys(const GString& section, GStringVector& keys) const {
    const auto parsed = parsedFile(path_.c_str());
    const Range r = parsed ? parsed->section(nameOf(section)) : Range{};
    if (r.begin == std::string::npos)
        return;
    int32_t used = 1; // the list's final terminator
    for (size_t i = r.begin; i < r.end; ++i) {
        std::string k, v;
        if (!keyValueOf(parsed->lines[i], k, v))
            continue;
        used += static_cast<int32_t>(k.size()) + 1;
        if (used > kKeyListBytes)
            return;
        keys.push_back(GString(k.c_str()));
    }
}

void GIniFile::readSection(const GString& section, std::vector<Entry>& entries) const {
    const auto parsed = parsedFile(path_.c_str());
    const Range r = parsed ? parsed->section(nameOf(section)) : Range{};
    if (r.begin == std::string::npos)
        return;
    std::unordered_map<std::string, bool> seen;
    for (size_t i = r.begin; i < r.end; ++i) {
        std::string k, v;
        // The first of a key counts, as for readString.
        if (keyValueOf(parsed->lines[i], k, v) && seen.emplace(lowerAscii(k), true).second)
            entries.push_back(Entry{section, GString(k.c_str()), GString(utf8Prefix(v, kMaxValueCharacters).c_str())});
    }
}

std::uint64_t GIniFile::fileReads() {
    return g_fileReads.load();
}

std::uint64_t GIniFile::fileRewrites() {
    return g_fileRewrites.load();
}

bool GIniFile::deleteKey(const GString& section, const GString& key) {
    bool refused = false;
    const auto parsed = parsedFile(path_.c_str(), &refused);
    if (!parsed)
        return !refused && !unwritableThere(path_.c_str()); // nothing there, nothing to remove
    const size_t at = findKey(parsed->lines, parsed->section(nameOf(section)), nameOf(key), nullptr);
    if (at == std::string::npos)
        return true;
    Lines lines = parsed->lines;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
    return replaceFile(path_.c_str(), std::move(lines));
}
