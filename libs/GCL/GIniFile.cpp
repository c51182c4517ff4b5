// Ini files: our own reader and writer with the private-profile semantics the callers rely on.
#include "libs/GCL/GIniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// The lines of the file without their line ends; nullopt when the file cannot be read.
std::optional<Lines> readLines(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    Lines lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    if (!lines.empty() && lines[0].compare(0, 3, "\xEF\xBB\xBF") == 0)
        lines[0].erase(0, 3);
    return lines;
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

// Writes the lines to a temporary file beside path and renames it over path; the old file stays
// as it was unless every step succeeded.
bool replaceFile(const std::string& givenPath, const Lines& lines) {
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
    if (fd < 0)
        return false;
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
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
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
    if (const auto lines = readLines(path_.c_str())) {
        const Range r = findSection(*lines, nameOf(section));
        std::string found;
        if (findKey(*lines, r, nameOf(key), &found) != std::string::npos)
            value = found;
    }
    return GString(utf8Prefix(value, kMaxValueCharacters).c_str());
}

bool GIniFile::writeString(const GString& section, const GString& key, const GString& value) {
    // A line break in any part, or a section or key that reads back as something else, would
    // plant lines of its own in the file.
    if (!validName(section, ']') || !validName(key, '=') || breaksLines(value))
        return false;
    const std::string sectionName = nameOf(section);
    const std::string keyName = nameOf(key);
    if (keyName[0] == '[' || keyName[0] == ';')
        return false;
    Lines lines;
    if (const auto existing = readLines(path_.c_str()))
        lines = *existing;
    else if (::access(path_.c_str(), F_OK) == 0)
        return false; // there but unreadable: never overwrite what could not be read
    const std::string entry = keyName + "=" + value.c_str();
    const Range r = findSection(lines, sectionName);
    if (r.begin == std::string::npos) {
        lines.push_back("[" + sectionName + "]");
        lines.push_back(entry);
    } else if (const size_t at = findKey(lines, r, keyName, nullptr); at != std::string::npos) {
        lines[at] = entry;
    } else {
        // After the section's last non-blank line, so that a blank line before the next
        // section stays where it is.
        size_t insertAt = r.end;
        while (insertAt > r.begin && trim(lines[insertAt - 1]).empty())
            --insertAt;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
    }
    return replaceFile(path_.c_str(), lines);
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
    const auto lines = readLines(path_.c_str());
    if (!lines)
        return;
    const Range r = findSection(*lines, nameOf(section));
    if (r.begin == std::string::npos)
        return;
    int32_t used = 1; // the list's final terminator
    for (size_t i = r.begin; i < r.end; ++i) {
        std::string k, v;
        if (!keyValueOf((*lines)[i], k, v))
            continue;
        used += static_cast<int32_t>(k.size()) + 1;
        if (used > kKeyListBytes)
            return;
        keys.push_back(GString(k.c_str()));
    }
}

bool GIniFile::deleteKey(const GString& section, const GString& key) {
    auto lines = readLines(path_.c_str());
    if (!lines)
        return ::access(path_.c_str(), F_OK) != 0; // nothing there, nothing to remove
    const Range r = findSection(*lines, nameOf(section));
    const size_t at = findKey(*lines, r, nameOf(key), nullptr);
    if (at == std::string::npos)
        return true;
    lines->erase(lines->begin() + static_cast<std::ptrdiff_t>(at));
    return replaceFile(path_.c_str(), *lines);
}
