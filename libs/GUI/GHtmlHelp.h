// The program's help: plain HTML pages shipped in the program folder's "help" folder, shown in
// the desktop's browser.
#pragma once
#include "libs/GCL/GString.h"

class GHtmlHelp {
public:
    // The contents page is "index.htm" until setHelpFile names another.
    GHtmlHelp();
    ~GHtmlHelp();
    GHtmlHelp(const GHtmlHelp&) = delete;
    GHtmlHelp& operator=(const GHtmlHelp&) = delete;

    // Names the contents page, a path inside the help folder.
    void setHelpFile(const GString& name);
    const GString& getHelpFile() const { return helpFile; }

    // Opens the contents page (empty topic) or the topic's page, both inside the help folder, in
    // the desktop's browser. False when the page is not there, the name would leave the help
    // folder, or no browser could be started; nothing is shown to the user then.
    bool showTopic(const GString& topic) const;

    // The help folder: "help/" below the program folder, as an absolute path; "" when the
    // program folder is unknown.
    static GString helpFolder();

private:
    GString helpFile;
};
