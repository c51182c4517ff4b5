// PathAccessXmlDoc: an XML document read by short paths.
#include "libs/XML/PathAccessXmlDoc.h"

#include "libs/GCL/GDebugMessage.h"
#include "libs/GCL/GSmallFile.h"
#include "libs/XML/XmlNesting.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

PathAccessXmlDoc::PathAccessXmlDoc(const GString& fileName)
{
    // Read once, whole and bounded, and parsed from those bytes, so that what is parsed is what
    // was checked; a pipe or device under the name is refused without waiting on it.
    std::string text;
    switch (readSmallFile(fileName.c_str(), smallfile::kSkinCap, text)) {
    case GSmallFileRead::Missing:
        LoadFile(fileName.c_str()); // the parser's own report of a file it cannot open
        fail(15);
        break;
    case GSmallFileRead::Refused: {
        // There, but nothing a document can be read from: damaged, never missing.
        GString description;
        description.format("Error reading file: no plain file of at most %llu bytes.",
                           static_cast<unsigned long long>(smallfile::kSkinCap));
        fail(description, 0, 0, 15);
        break;
    }
    case GSmallFileRead::Read: break;
    }
    checkNesting(text, 15);
    SetValue(fileName.c_str());
    if (text.empty()) {
        Parse("", nullptr, TIXML_DEFAULT_ENCODING);
        fail(15);
    }
    // Through a stream over the bytes, so that the parser treats line ends as it does for files.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(fmemopen(text.data(), text.size(), "rb"), &std::fclose);
    if (!file || !LoadFile(file.get()) || Error())
        fail(15);
}

PathAccessXmlDoc::PathAccessXmlDoc(const char* text)
{
    if (!text)
        text = "";
    checkNesting(std::string_view(text, std::strlen(text)), 40);
    Parse(text, nullptr, TIXML_DEFAULT_ENCODING);
    if (Error())
        fail(40);
}

void PathAccessXmlDoc::checkNesting(std::string_view text, int line) const
{
    XmlPosition where;
    if (!xmlNestingExceeds(text, kMaxXmlNesting, where))
        return;
    GString description;
    description.format("Error parsing Element: nested deeper than %d levels.", kMaxXmlNesting);
    fail(description, where.row, where.column, line);
}

void PathAccessXmlDoc::fail(int line) const
{
    // The parser counts from 1 and reports 0 where it records no position.
    fail(GString(ErrorDesc() ? ErrorDesc() : ""), ErrorRow(), ErrorCol(), line);
}

void PathAccessXmlDoc::fail(const GString& description, int row, int column, int line) const
{
    GString message;
    message.format("%s line: %d row: %d", description.c_str(), row, column);
    debugMessage(message, "libs/XML/PathAccessXmlDoc", line);
    throw ExPathAccessXmlDoc();
}

bool PathAccessXmlDoc::LookupPath(const GString& path, GString& out, const GString& defaultText) const
{
    const GStringVector pieces = path.split(":");
    const TiXmlNode* node = this;
    bool found = false;
    if (!pieces.empty()) {
        for (std::size_t i = 0; node && i + 1 < pieces.size(); ++i)
            node = node->FirstChild(pieces[i].c_str());
        if (node) {
            const GStringVector last = pieces.back().split(".");
            if (last.size() == 1) {
                const TiXmlNode* target = node->FirstChild(last[0].c_str());
                // An empty element has no text node: it reads as absent, not as garbage.
                const TiXmlNode* text = target ? target->FirstChild() : nullptr;
                if (text) {
                    out = text->Value();
                    found = true;
                }
            } else if (last.size() == 2) {
                const TiXmlNode* target = node->FirstChild(last[0].c_str());
                const TiXmlElement* element = target ? target->ToElement() : nullptr;
                const char* value = element ? element->Attribute(last[1].c_str()) : nullptr;
                if (value) {
                    out = value;
                    found = true;
                }
            }
        }
    }
    if (!found)
        out = defaultText;
    return found;
}

GString PathAccessXmlDoc::GetString(const GString& path, const GString& defaultText) const
{
    GString out;
    LookupPath(path, out, defaultText);
    return out;
}

bool PathAccessXmlDoc::GetInt(const GString& path, int& out, int defaultValue) const
{
    GString text;
    if (!LookupPath(path, text, GString())) {
        out = defaultValue;
        return false;
    }
    text.toLong(out);
    return true;
}

int PathAccessXmlDoc::GetInt(const GString& path, int defaultValue) const
{
    int v = defaultValue;
    GetInt(path, v, defaultValue);
    return v;
}

bool PathAccessXmlDoc::GetBool(const GString& path, bool& out, bool defaultValue) const
{
    GString text;
    if (!LookupPath(path, text, GString())) {
        out = defaultValue;
        return false;
    }
    out = text.toLower() == "true";
    return true;
}

bool PathAccessXmlDoc::GetBool(const GString& path, bool defaultValue) const
{
    bool v = defaultValue;
    GetBool(path, v, defaultValue);
    return v;
}
