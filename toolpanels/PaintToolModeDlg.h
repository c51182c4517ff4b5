// The option panel of the paint and retouch tools: drawing style, brush template, and the blend
// mode and transparency the painted effect is mixed with.
#pragma once
#include "toolpanels/ToolParamsDlg.h"

#include "libs/GCL/GString.h"

#include <functional>
#include <vector>

// Blend mode (0-18) and strength (0-100) of a painted effect. The strength starts at 100, the
// effect showing fully; the tools hand 100 minus it to the layer as the effect's transparency.
class PaintFxModeDlg {
public:
    virtual ~PaintFxModeDlg() = default;
    int mixOp() const { return mixOp_; }
    int mixTransparency() const { return mixTransparency_; }
    // Values outside the ranges are held to them.
    void setMixOp(int op);
    void setMixTransparency(int transparency);

private:
    int mixOp_ = 0;
    int mixTransparency_ = 100;
};

class PaintToolModeDlg : public ToolParamsDlg, public PaintFxModeDlg {
public:
    // Called with a template's name when the user picks it.
    using TemplateChosen = std::function<void(const GString&)>;

    explicit PaintToolModeDlg(TemplateChosen chosen) : chosen_(std::move(chosen)) {}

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
