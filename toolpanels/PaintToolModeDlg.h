// The option panel of the paint and retouch tools: brush template, the brush window, drawing
// style, and the blend mode and transparency the painted effect is mixed with.
#pragma once
#include "ui/toolparams/ToolParamsDlg.h"

#include "libs/GCL/GString.h"

#include <functional>
#include <vector>

class GcButton;
class GcComboBox;
class GcLabel;

// Shows or hides the docked brush window (the main window installs it). Unset, the button does
// nothing. Answers the call installed before.
using BrushWindowToggle = std::function<void()>;
BrushWindowToggle setBrushWindowToggle(BrushWindowToggle toggle);

// The bar: template combo, brush window button, divider, "Drawing style:" and its combo, divider,
// blend mode combo, transparency edit. mixTransparency is the effect layer's transparency as it
// stands (0 shows the effect fully).
class PaintToolModeDlg : public ToolParamsDlg, public PaintFxModeDlg {
public:
    // What the panel needs of the brush templates, answered by its tool from the brush service.
    struct BrushTemplates {
        // The templates' names in the service's order.
        std::function<std::vector<GString>()> names;
        // Makes a copy of the template of that name the tool's brush.
        std::function<void(const GString&)> apply;
        // Registers the call the service makes whenever its list changed, until removeListener.
        std::function<void(std::function<void()>)> addListener;
        std::function<void()> removeListener;
    };

    explicit PaintToolModeDlg(BrushTemplates templates);
    // Takes the brush-list listener off: the service outlives the panel.
    ~PaintToolModeDlg() override;

    // 0 free-hand, 1 lines, as the style combo shows.
    int isLineStyle() const;
    void setLineStyle(int style);

    // The tool reports its brush: the combo selects the template of that name; a name matching
    // none (an edited brush, "name*") leaves the combo's selection. templateText answers the text
    // last reported.
    const GString& templateText() const { return templateText_; }
    void setTemplateText(const GString& text);
    // The template names the combo offers, in the service's order.
    std::vector<GString> templateNames() const;
    // Lists the service's templates again; the selection is not restored.
    void fillTemplateCombo();
    // As the user picking the template at that index of the combo; nothing outside the list.
    void chooseTemplate(int index);

    GcComboBox* templateCombo = nullptr;
    GcButton* brushDialogButton = nullptr;
    GcLabel* styleLabel = nullptr;
    GcComboBox* styleCombo = nullptr;

private:
    void onTemplateChanged(GcComboBox*);
    void onBrushDialogClicked(GcButton*);

    BrushTemplates templates_;
    GString templateText_;
};
