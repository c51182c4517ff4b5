// GDirScan, a walk over the entries of a folder that match a wildcard pattern.
#pragma once
#include <cstdint>
#include <vector>

#include "libs/GCL/GFileName.h"

// The pattern is a folder path followed by a name with "*" and "?" (no folder: the current one).
// As on the original platform, the name matches regardless of case and a trailing ".*" also
// matches names without a dot ("*.*" is every entry). Entries come in name order.
// Written as: construct, then while hasEntry(): use fileName(), then findNext().
class GDirScan {
public:
    GDirScan(const GString& pattern, bool skipDots);
    GDirScan(const GDirScan&) = delete;
    GDirScan& operator=(const GDirScan&) = delete;
    virtual ~GDirScan();

    // Closes any open scan and starts one over pattern; answers hasEntry().
    bool findFirst(const GString& pattern);
    // Advances; false (and no entry) when there is none left.
    bool findNext();
    bool hasEntry() const { return entryValid; }
    // The current entry's name without folder.
    GFileName fileName() const;
    // Whether the entry is a folder, a link to one counting as a folder.
    bool isDirectory() const;
    // Whether the entry itself is a symbolic link (to a folder or not).
    bool isLink() const;
    bool isDotEntry() const;
    // Whether a name matches a wildcard ("*" and "?") by this scan's rules.
    static bool nameMatches(const GString& wildcard, const char* name);
    void close();

private:
    struct Entry {
        GFileName name;
        bool directory;
        bool link;
    };
    void skipDotEntries();

    GFileName pattern;
    bool entryValid = false;
    bool skipDots;
    std::vector<Entry> entries;
    size_t current = 0;
};
