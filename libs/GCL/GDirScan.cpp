// GDirScan over opendir and fnmatch.
#include "libs/GCL/GDirScan.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>

namespace {

// The wildcard name as an fnmatch pattern: only "*" and "?" are special.
std::string toFnmatch(const GString& name) {
    std::string out;
    for (int32_t i = 0; i < name.length(); ++i) {
        const char c = name.at(i);
        // Brackets and backslashes are escaped so they match literally; '*' and '?' pass through
        // as wildcards.
        if (c == '[' || c == ']' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

bool matches(const std::string& pattern, const char* name) {
    // FNM_CASEFOLD makes the match ignore case.
    if (::fnmatch(pattern.c_str(), name, FNM_CASEFOLD) == 0)
        return true;
    // "name.*" also takes "name" itself.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0)
        return ::fnmatch(pattern.substr(0, pattern.size() - 2).c_str(), name, FNM_CASEFOLD) == 0;
    return false;
}

bool lessNoCase(const GString& a, const GString& b) {
    const int c = a.compareNoCase(b);
    // Names equal apart from case are ordered by a case-sensitive compare, so the order does not
    // depend on what readdir returns.
    return c != 0 ? c < 0 : a.compare(b) < 0;
}

} // namespace

GDirScan::GDirScan(const GString& pattern, bool skipDots) : skipDots(skipDots) {
    findFirst(pattern);
}

GDirScan::~GDirScan() {
    close();
}

void GDirScan::close() {
    entries.clear();
    current = 0;
    entryValid = false;
}

bool GDirScan::findFirst(const GString& newPattern) {
    close();
    pattern = newPattern;
    GFileName folder(pattern.getPath());
    const std::string name = toFnmatch(pattern.getName(true));
    if (name.empty())
        return false;
    // An empty folder part scans the current directory.
    DIR* dir = ::opendir(folder.length() > 0 ? folder.c_str() : ".");
    if (!dir)
        return false;
    while (struct dirent* d = ::readdir(dir)) {
        if (!matches(name, d->d_name))
            continue;
        // The entry's own type usually comes with it; only links and file systems that do not
        // say need a look at the inode.
        bool directory = d->d_type == DT_DIR;
        const bool link = d->d_type == DT_LNK;
        if (link || d->d_type == DT_UNKNOWN) {
            struct stat st;
            const GString full = folder + d->d_name;
            // stat follows a link. When the target is missing, lstat describes the link itself, so
            // a dangling link does not count as a directory.
            const bool known = ::stat(full.c_str(), &st) == 0 || ::lstat(full.c_str(), &st) == 0;
            directory = known && S_ISDIR(st.st_mode);
            struct stat own;
            entries.push_back({GFileName(d->d_name), directory,
                               link || (::lstat(full.c_str(), &own) == 0 && S_ISLNK(own.st_mode))});
            continue;
        }
        entries.push_back({GFileName(d->d_name), directory, false});
    }
    ::closedir(dir);
    // Sorting makes the scan order independent of the directory's own order.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return lessNoCase(a.name, b.name); });
    entryValid = !entries.empty();
    // This may step past every entry, leaving no valid entry when only dot entries matched.
    skipDotEntries();
    return entryValid;
}

bool GDirScan::findNext() {
    if (!entryValid)
        return false;
    ++current;
    // Stepping past the last entry clears entryValid, so any later call returns false at once.
    entryValid = current < entries.size();
    skipDotEntries();
    return entryValid;
}

void GDirScan::skipDotEntries() {
    if (!skipDots)
        return;
    while (entryValid && isDotEntry()) {
        ++current;
        entryValid = current < entries.size();
    }
}

GFileName GDirScan::fileName() const {
    // There is an empty name when no entry is current.
    return entryValid ? entries[current].name : GFileName("");
}

bool GDirScan::isDirectory() const {
    return entryValid && entries[current].directory;
}

bool GDirScan::isLink() const {
    return entryValid && entries[current].link;
}

// Uses the same rules as the scan, including a pattern ending in ".*" also taking the bare name.
bool GDirScan::nameMatches(const GString& wildcard, const char* name) {
    return matches(toFnmatch(wildcard), name);
}

bool GDirScan::isDotEntry() const {
    return entryValid && (entries[current].name == "." || entries[current].name == "..");
}
