// GFileName, a GString holding a file or folder path, with the path operations used everywhere.
#pragma once
#include "libs/GCL/GString.h"

// The separator is "/". The folder part is the text up to and including the last separator ("" when
// there is none); the name part is the text after it; the extension is the text after the last "."
// of the name part. Paths are never case-folded; only the extension is answered lower-cased.
class GFileName : public GString {
public:
    GFileName() = default;
    GFileName(const GFileName&) = default;
    GFileName(const GString& text) : GString(text) {}
    // null gives "".
    GFileName(const char* text) : GString(text) {}
    GFileName& operator=(const GFileName& other) { assign(other); return *this; }
    GFileName& operator=(const GString& other) { assign(other); return *this; }
    GFileName& operator=(const char* text) { assign(text); return *this; }
    ~GFileName() override;

    // The path separator, "/".
    static const GString& separator();

    // The folder part with its final separator; "" without a separator.
    GString getPath() const;
    // The name part; without its last "." and what follows when withExtension is false.
    GString getName(bool withExtension) const;
    // The extension, lower-cased, without the dot.
    GString getExtension() const;
    bool hasExtension() const;

    // Folder part + newName; with keepExtension and an old extension, "." + that extension
    // (lower-cased) is appended.
    void setName(const GString& newName, bool keepExtension);
    // Replaces the text after the name's last "." or appends "." + extension; "" stays "".
    void setExtension(const GString& extension);
    void ensureTrailingSeparator();
    // A copy of text that ends with the separator ("" gives "/").
    static GString withTrailingSeparator(const GString& text);

private:
    // Position of the name part's last ".", or -1.
    int32_t extensionDot() const;
};

// The path with the separator appended; unchanged when it is empty or already ends in one
// (unlike GFileName::withTrailingSeparator, "" stays "", so an unset path stays unset).
GString addTrailingBackslash(const GString& path);

// A vector of file names, owned by value.
class GFileNameVector : public GVector<GFileName> {
public:
    using GVector<GFileName>::GVector;
    GFileNameVector() = default;
    GFileNameVector(const GFileNameVector&) = default;
    GFileNameVector& operator=(const GFileNameVector&) = default;
    virtual ~GFileNameVector() = default;
};
