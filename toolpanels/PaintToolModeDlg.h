// The option panel of the paint and retouch tools: drawing style, brush template, and the blend
// mode and transparency the painted effect is mixed with.
#pragma once
#include "ui/toolparams/ToolParamsDlg.h"

#include "libs/GCL/GString.h"

#include <functional>
#include <vector>

// The bar shows the blend mode combo, a divider and the transparency edit; mixTransparency is the
// effect layer's transparency as it stands (0 shows the effect fully).
class PaintToolModeDlg : public ToolParamsDlg, public PaintFxModeDlg {
public:
    // Called with a template's name when the user picks it.
    using TemplateChosen = std::function<void(const GString&)>;

    explicit PaintToolModeDlg(TemplateChosen chosen);

    // 0 free-hand, 1 lines.
    int isLineStyle() const { return lineStyle_; }
    void setLineStyle(int style) { lineStyle_ = style == 1 ? 1 : 0; }

    // The text the template combo shows: a template's name, with "*" once the brush was edited.
    const GString& templateText() const { return templateText_; }
    void setTemplateText(const GString& text) { templateText_ = text; }
    // The templates the combo offers, in the brush service's order.
    const std::vector<GString>& templateNames() const { return templateNames_; }
    void setTemplateNames(std::vector<GString> names) { templateNames_ = std::move(names); }
    // The user picks the template at the index of the list; nothing for an index outside it.
    void chooseTemplate(int index);

private:
    TemplateChosen chosen_;
    int lineStyle_ = 0;
    GString templateText_;
    std::vector<GString> templateNames_;
};
