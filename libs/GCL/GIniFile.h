// GIniFile: typed access to one ini file by section and key; every write is in the file when the
// call returns, every read sees the file as it is on disk.
#pragma once
#include <cstdint>
#include <vector>

#include "libs/GCL/GFileName.h"

// An ini file of "[section]" lines and "key=value" lines (blanks around names and values are not
// part of them; lines starting with ";" are comments). Sections and keys are matched without
// regard to ASCII case or surrounding blanks; the first matching section and key count. Every
// read sees the file as it is on disk, every write is in the file when the call returns. The
// parsed file is kept (for every object of the same path) while the file on disk stays the one
// read, so a read of an unchanged file is a look-up; writes keep what is kept up to date. A write
// replaces the file safely: the new content goes to a temporary file in the same folder, which is
// renamed over the old file only when everything was written.
//
// A missing file, section or key reads as the default. Only a plain file of at most
// smallfile::kSettingsCap bytes is read, and its open never waits: anything else under the path
// (a pipe, a folder, a device, a link to one, a larger file) reads as damaged: every read gives
// the default, and it is never written over. Texts are UTF-8.
class GIniFile {
public:
    // Longest value text handed back, in characters; longer values arrive cut.
    static constexpr int32_t kMaxValueCharacters = 4093;
    // Room for the key names of one section: each name and its terminator, and a final terminator.
    static constexpr int32_t kKeyListBytes = 16384;

    // One key's value in one section.
    struct Entry {
        GString section;
        GString key;
        GString value;
    };

    explicit GIniFile(const GFileName& path) : path_(path) {}
    virtual ~GIniFile() = default;

    const GFileName& path() const { return path_; }

    // The value text, or the default when the file, section or key is missing; cut to
    // kMaxValueCharacters.
    GString readString(const GString& section, const GString& key, const GString& defaultValue) const;
    // Writes key=value, creating the file, section or key as needed. False when the file cannot
    // be written, and for a section, key or value that would break the file's lines (a line
    // break anywhere, "]" in a section, "=" in a key, a key starting with "[" or ";" after its
    // blanks, or an empty section or key); the file is then unchanged. Names are written without
    // their surrounding blanks.
    [[nodiscard]] bool writeString(const GString& section, const GString& key, const GString& value);
    // Writes every entry as writeString would, reading the file once and replacing it once; for
    // many keys at a time. An entry that writeString would refuse is left out and makes the answer
    // false; so does a file that cannot be written (it is then unchanged). A later entry for the
    // same key wins.
    [[nodiscard]] bool writeStrings(const std::vector<Entry>& entries);

    // The leading decimal number of the text (as atol reads it, kept to 32 bits); a missing key
    // gives the default, a present key without a number 0.
    int32_t readInt(const GString& section, const GString& key, int32_t defaultValue) const;
    // Written as "%d".
    void writeInt(const GString& section, const GString& key, int32_t value);
    // True when the text's leading decimal number is not 0; "true" reads as false.
    bool readBool(const GString& section, const GString& key, bool defaultValue) const;
    // Written as "1" or "0".
    void writeBool(const GString& section, const GString& key, bool value);
    // The leading floating number of the text (as atof reads it). A missing key gives the
    // default as read back from its "%f" text, so to six decimals.
    double readDouble(const GString& section, const GString& key, double defaultValue) const;
    // Written as "%f" (six decimals).
    void writeDouble(const GString& section, const GString& key, double value);

    // Appends the key names of the section, in file order, to keys (which is not emptied first).
    // Nothing is appended for a missing file or section; names beyond kKeyListBytes are left out.
    void readKeys(const GString& section, GStringVector& keys) const;
    // Appends every key of the section with its value (as readString gives it), in file order, in
    // one reading of the file and without the key list's bound; a key that comes twice counts once.
    void readSection(const GString& section, std::vector<Entry>& entries) const;
    // Removes the key. True also when there was nothing to remove; false when the file could not
    // be rewritten.
    [[nodiscard]] bool deleteKey(const GString& section, const GString& key);

    // How often files were read and parsed, and replaced, by this process so far, for those who
    // must keep the number of passes over a file small. A read answered from the kept parse (also
    // one that read the bytes again only to confirm them) does not count.
    static std::uint64_t fileReads();
    static std::uint64_t fileRewrites();

private:
    GFileName path_;
};
