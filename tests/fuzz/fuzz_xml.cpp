// libFuzzer target for XML documents (skin descriptions, dialog templates): the input is parsed as
// a text and loaded as a file; a document that loads is read back by paths built from its own
// elements and attributes. Loading must answer with the document or its refusal, never crash or
// hang, however deeply the input nests.
#include "libs/XML/PathAccessXmlDoc.h"
#include "platform/win32/MessageBox.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

std::string scratchFile() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pmfuzz-xml-XXXXXX";
        if (!::mkdtemp(templ.data()))
            std::abort();
        return templ;
    }();
    return folder + "/input.xml";
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Looks up paths to the first elements of the document and their attributes, a few levels down.
void readBack(const PathAccessXmlDoc& doc, const TiXmlNode* node, const std::string& path, int levels) {
    int children = 0;
    for (const TiXmlElement* e = node->FirstChildElement(); e && children < 4; e = e->NextSiblingElement(), ++children) {
        const std::string here = path.empty() ? std::string(e->Value()) : path + ":" + e->Value();
        (void)doc.GetString(here.c_str(), "default");
        int n = 0;
        (void)doc.GetInt(here.c_str(), n, 7);
        for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
            const std::string attribute = here + "." + a->Name();
            bool b = false;
            (void)doc.GetBool(attribute.c_str(), b, true);
            (void)doc.GetInt(attribute.c_str(), 3);
        }
        if (levels > 1)
            readBack(doc, e, here, levels - 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        pmwin32::setMessageBoxHook([](const pmwin32::MessageBoxRequest&) { return pmwin32::IDOK; });
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        PathAccessXmlDoc doc(text.c_str());
        readBack(doc, &doc, "", 3);
    } catch (const ExPathAccessXmlDoc&) {
    }
    const std::string path = scratchFile();
    if (!writeFile(path, data, size))
        return 0;
    try {
        PathAccessXmlDoc doc{GString(path.c_str())};
        readBack(doc, &doc, "", 2);
    } catch (const ExPathAccessXmlDoc&) {
    }
    return 0;
}
