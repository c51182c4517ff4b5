// GcDialog: a container built from an XML template found among the program's resources by name;
// its subclasses bind the named components they work with to their members.
#pragma once
#include "libs/GCL/GFileName.h"
#include "libs/GUI/GcContainer.h"

#include <cstddef>
#include <exception>

class TiXmlDocument;

// A dialog that cannot be built or bound.
class ExGcDialogTemplateError : public std::exception {
public:
    const char* what() const noexcept override { return "The dialog template cannot be built."; }
};

using GDlgCompPtrPtrMap = GMap<GString, GcComponent**>;

// The component of a template class ("Button", "Panel", ...) made with that owner; null for a
// class not in the list.
GcComponent* createTemplateComponent(const GString& className, GcComponent* owner);

class GcDialog : public GcContainer {
public:
    // Builds from the RT_RCDATA resource of that name; relative picture files of Image components
    // are taken in pictureFolder (empty: the program folder). Throws ExGcDialogTemplateError.
    GcDialog(GcComponent* owner, const char* resourceName, const GFileName& pictureFolder = GFileName());
    ~GcDialog() override = default;

    // Parses exactly size bytes of text and builds the components; false on any failure.
    bool buildFromTemplate(const char* text, std::size_t size);
    // Stores each wished component (memberMap, in name order) into its member; false at the first
    // name the template lacks, with a message.
    bool bindComponents();
    bool saveToXml() override { return true; }

    GDlgCompPtrPtrMap memberMap;
    GDlgCompPtrMap componentMap;

protected:
    // For subclasses and tests that build from text of their own.
    explicit GcDialog(GcComponent* owner);
};
