// GcImage shows one bitmap, handed in or loaded from a picture file; GcPipette shows a colour.
#pragma once
#include "libs/GCL/ColorVCL.h"
#include "libs/GCL/GFileName.h"
#include "libs/GUI/GcComponent.h"

class GcImage : public GcComponent {
public:
    // graphic (may be null) stays the caller's; with one the widget takes its size.
    GcImage(GcComponent* owner, GBitmap* graphic = nullptr);
    ~GcImage() override;
    // Shows graphic (the caller's); a null graphic leaves the size and shows nothing.
    void setImage(GBitmap* graphic);
    GBitmap* getImage() const { return graphic; }
    // Loads a picture file and shows it (owned); a file that cannot be loaded changes nothing.
    // A relative name is taken in the template picture folder.
    void loadFile(const GFileName& name);
    const GFileName& getFileName() const { return fileName; }
    // The common attributes, then "file".
    [[nodiscard]] bool loadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names) override;
    void paint(TCanvas*) override {}
    void paintOverlay(GCanvas* canvas) override;

    // The folder against which relative picture files of templates are resolved, ending with "/";
    // the program folder unless set. Setting "" returns to it. Answers the folder set before.
    static GFileName setPictureFolder(const GFileName& folder);
    static GFileName pictureFolder();

private:
    GBitmap* graphic = nullptr;
    bool ownsGraphic = false;
    GFileName fileName;
};

// A swatch filled with one colour.
class GcPipette : public GcComponent {
public:
    explicit GcPipette(GcComponent* owner) : GcComponent(owner) {}
    void setColor(const ColorVCL& c);
    const ColorVCL& getColor() const { return color; }
    void paintOverlay(GCanvas* canvas) override;

private:
    ColorVCL color = ColorVCL(0, 0, 0, 0);
};
