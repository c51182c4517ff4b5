// PathAccessXmlDoc: an XML document from which single values are read by short paths such as
// "TitleBar:Caption:Font.Family".
#pragma once
#include "libs/GCL/GString.h"

#include <tinyxml.h>

#include <exception>
#include <string_view>

// Thrown when a document cannot be loaded or parsed; the reason was shown as a debug message.
class ExPathAccessXmlDoc : public std::exception {
public:
    const char* what() const noexcept override { return "ExPathAccessXmlDoc"; }
};

// A path is element names separated by ":", optionally ended by "." and an attribute name:
// without the attribute it names the text of the last element, with it that element's
// attribute. Every path starts at the document, which may hold several top-level elements.
// Names compare exactly. Lookups never change the document.
class PathAccessXmlDoc : public TiXmlDocument {
public:
    // Loads and parses the file (the parser detects the encoding). Throws ExPathAccessXmlDoc
    // when it cannot be read, is empty, nests its elements deeper than kMaxXmlNesting or does not
    // parse.
    explicit PathAccessXmlDoc(const GString& fileName);
    // Parses a NUL-terminated text. Throws ExPathAccessXmlDoc when it nests its elements deeper
    // than kMaxXmlNesting or does not parse.
    explicit PathAccessXmlDoc(const char* text);

    // The text at the path and true; or the default and false when the path does not resolve.
    bool LookupPath(const GString& path, GString& out, const GString& defaultText) const;
    GString GetString(const GString& path, const GString& defaultText) const;
    // The found text read as C atol reads it (a text that is no number gives its leading digits
    // or 0) and true; the default and false when the path does not resolve.
    bool GetInt(const GString& path, int& out, int defaultValue) const;
    int GetInt(const GString& path, int defaultValue) const;
    // True exactly when the found text, lower-cased, is "true"; the default and false when the
    // path does not resolve.
    bool GetBool(const GString& path, bool& out, bool defaultValue) const;
    bool GetBool(const GString& path, bool defaultValue) const;

private:
    // Refuses a text nested deeper than the parser can safely descend, with the parser's kind of
    // report, before it is parsed.
    void checkNesting(std::string_view text, int line) const;
    [[noreturn]] void fail(int line) const;
    [[noreturn]] void fail(const GString& description, int row, int column, int line) const;
};
