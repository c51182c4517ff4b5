// PathAccessXmlDoc: an XML document read by short paths.
#include "libs/XML/PathAccessXmlDoc.h"

#include "libs/GCL/GDebugMessage.h"

PathAccessXmlDoc::PathAccessXmlDoc(const GString& fileName)
{
    if (!LoadFile(fileName.c_str()) || Error())
        fail(15);
}

PathAccessXmlDoc::PathAccessXmlDoc(const char* text)
{
    Parse(text ? text : "", nullptr, TIXML_DEFAULT_ENCODING);
    if (Error())
        fail(40);
}

void PathAccessXmlDoc::fail(int line) const
{
    // The parser counts from 1 and reports 0 where it records no position.
    GString message;
    message.format("%s line: %d row: %d", ErrorDesc() ? ErrorDesc() : "", ErrorRow(), ErrorCol());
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
