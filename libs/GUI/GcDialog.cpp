#include "libs/GUI/GcDialog.h"

#include "libs/GCL/GDebugMessage.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcCheckBox.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcImage.h"
#include "libs/GUI/GcPanel.h"
#include "libs/GUI/GcText.h"
#include "libs/GUI/GcTrackBar.h"
#include "libs/XML/XmlNesting.h"
#include "platform/win32/Resources.h"

#include <tinyxml.h>

#include <string>

// ---- The template classes ---------------------------------------------------------------------

namespace {

GcComponent* makePanel(GcComponent* owner)
{
    return new GcPanel(owner, nullptr);
}

template <class T>
GcComponent* make(GcComponent* owner)
{
    return new T(owner);
}

GcComponent* makeImage(GcComponent* owner)
{
    return new GcImage(owner, nullptr);
}

struct TemplateClass {
    const char* name;
    GcComponent* (*create)(GcComponent* owner);
};

// Every class a template may name; nothing else is ever created from template text.
const TemplateClass templateClasses[] = {
    {"TextBlock", &make<GcTextBlock>},
    {"TextLink", &make<GcTextLink>},
    {"Image", &makeImage},
    {"Button", &make<GcButton>},
    {"Panel", &makePanel},
    {"TrackBar", &make<GcTrackBar>},
    {"NumEdit", &make<GcNumEdit>},
    {"CheckBox", &make<GcCheckBox>},
    {"ComboBox", &make<GcComboBox>},
};

// The template document: parsed from exactly the bytes it is given.
class GcDialogTemplate : public TiXmlDocument {
public:
    GcDialogTemplate(const char* text, std::size_t size)
    {
        // The parser reads up to a zero byte; the copy ends where the template ends, so that
        // nothing stored after it in memory is read.
        const std::string bounded(text ? text : "", text ? size : 0);
        // The parser recurses once per element: a template nested too deeply is refused before
        // it can exhaust the stack.
        XmlPosition where;
        const bool tooDeep = xmlNestingExceeds(bounded, kMaxXmlNesting, where);
        if (!tooDeep)
            Parse(bounded.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
        if (tooDeep || Error() || !FirstChild()) {
            debugMessage("Error while parsing dialog template.", "libs/GUI/GcDialog", 29);
            throw ExGcDialogTemplateError();
        }
    }
};

// Sets the picture folder of Image components for one build.
class PictureFolderScope {
public:
    explicit PictureFolderScope(const GFileName& folder) : before(GcImage::setPictureFolder(folder)) {}
    ~PictureFolderScope() { GcImage::setPictureFolder(before); }
    PictureFolderScope(const PictureFolderScope&) = delete;
    PictureFolderScope& operator=(const PictureFolderScope&) = delete;

private:
    GFileName before;
};

} // namespace

GcComponent* createTemplateComponent(const GString& className, GcComponent* owner)
{
    for (const TemplateClass& c : templateClasses)
        if (className == c.name)
            return c.create(owner);
    return nullptr;
}

// ---- GcDialog ---------------------------------------------------------------------------------

GcDialog::GcDialog(GcComponent* owner) : GcContainer(owner, nullptr) {}

GcDialog::GcDialog(GcComponent* owner, const char* resourceName, const GFileName& pictureFolder)
    : GcContainer(owner, nullptr)
{
    using namespace pmwin32;
    const char* text = nullptr;
    std::size_t size = 0;
    if (HRSRC found = FindResource(nullptr, resourceName, RT_RCDATA)) {
        text = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
        size = SizeofResource(nullptr, found);
    }
    PictureFolderScope folder(pictureFolder.isEmpty() ? GFileName() : pictureFolder);
    if (!buildFromTemplate(text, size))
        throw ExGcDialogTemplateError();
}

bool GcDialog::buildFromTemplate(const char* text, std::size_t size)
{
    try {
        GcDialogTemplate document(text, size);
        TiXmlNode* root = document.FirstChild("Dialog");
        if (!root)
            return false;
        setAutoLayout(false);
        const TiXmlElement* element = root->ToElement();
        if (!element || !loadFromXml(element, componentMap))
            return false;
        setAutoLayout(true);
        return true;
    } catch (...) {
        return false;
    }
}

bool GcDialog::bindComponents()
{
    for (auto& [name, member] : memberMap) {
        const auto found = componentMap.find(name);
        if (found == componentMap.end()) {
            debugMessage(GString("[GcDialog] Component missed: ") + name, "libs/GUI/GcDialog", 215);
            return false;
        }
        *member = found->second;
    }
    return true;
}
