// The program's help pages, opened by absolute path in the desktop's browser.
#include "libs/GUI/GHtmlHelp.h"

#include "libs/GCL/GModule.h"
#include "platform/vcl/LinkOpener.h"

#include <string>

namespace {
// A page name stays inside the help folder: relative, no "." or ".." step, no empty step.
bool isPageInsideFolder(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.back() == '/')
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find('/', start);
        const std::string step = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (step.empty() || step == "." || step == "..")
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}
} // namespace

GHtmlHelp::GHtmlHelp() : helpFile("index.htm") {}

GHtmlHelp::~GHtmlHelp() = default;

void GHtmlHelp::setHelpFile(const GString& name) { helpFile = name; }

GString GHtmlHelp::helpFolder()
{
    const GString folder = moduleFolder();
    if (folder.length() == 0 || folder.c_str()[0] != '/')
        return GString();
    return folder + "help/";
}

bool GHtmlHelp::showTopic(const GString& topic) const
{
    const GString page = topic.length() == 0 ? helpFile : topic;
    const GString folder = helpFolder();
    if (folder.length() == 0 || !isPageInsideFolder(page.c_str()))
        return false;
    return pmvcl::openExistingFile((folder + page).c_str());
}
