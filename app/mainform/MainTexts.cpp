// Texts of the string table with one argument put in.
#include "app/mainform/MainTexts.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GuiContext.h"

#include <string>

// Only the first "%s" is replaced: "%s of %s" with "A" gives "A of %s"; a text without "%s" comes
// back unchanged.
GString withArgument(const GString& text, const GString& argument)
{
    std::string s(text.c_str());
    const std::size_t at = s.find("%s");
    if (at != std::string::npos)
        s.replace(at, 2, argument.c_str());
    return GString(s.c_str());
}

GString withProductTitle(int textId, bool withMaker, bool withVersion)
{
    const GString text = LoadRStrG(textId);
    const GString title = guiContext().productTitle(withMaker, withVersion);
    // Either part empty gives an empty result rather than a half-filled text.
    if (text.isEmpty() || title.isEmpty())
        return GString();
    return withArgument(text, title);
}
