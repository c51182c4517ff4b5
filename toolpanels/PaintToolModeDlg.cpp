// The option panel of the paint and retouch tools.
#include "toolpanels/PaintToolModeDlg.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcImage.h"
#include "libs/GUI/GcText.h"
#include "platform/vcl/StdCtrls.h"

#include <utility>

namespace {

constexpr int kLines = 50207;

BrushWindowToggle& brushWindowToggle()
{
    static BrushWindowToggle toggle;
    return toggle;
}

} // namespace

BrushWindowToggle setBrushWindowToggle(BrushWindowToggle toggle)
{
    return std::exchange(brushWindowToggle(), std::move(toggle));
}

PaintToolModeDlg::PaintToolModeDlg(BrushTemplates templates) : templates_(std::move(templates))
{
    templateCombo = new GcComboBox(nullptr);
    templateCombo->setSize(160, 21);
    templateCombo->setHint(LoadRStrG(StrId::kApplyBrushTemplateHint));
    templateCombo->setDropDownCount(30);
    brushDialogButton = makeToolParamsButton("BrushDlg");
    brushDialogButton->setHint(LoadRStrG(StrId::kBrushWindowHint));
    brushDialogButton->setOnClick(
        new GFunctor1_void<PaintToolModeDlg, GcButton*>(this, &PaintToolModeDlg::onBrushDialogClicked));
    styleLabel = new GcLabel(nullptr);
    styleLabel->setCaption(LoadRStrG(StrId::kDrawingStyle) + ":");
    styleCombo = new GcComboBox(nullptr);
    styleCombo->setSize(89, 21);
    styleCombo->setItemsText(LoadRStrG(StrId::kFreehand) + "\n" + LoadRStrG(kLines));
    styleCombo->setItemIndex(0, false);

    if (templates_.addListener)
        templates_.addListener([this] { fillTemplateCombo(); });
    fillTemplateCombo();
    if (templateCombo->itemCount() > 0)
        templateCombo->setItemIndex(0, false);
    templateCombo->setOnChange(
        new GFunctor1_void<PaintToolModeDlg, GcComboBox*>(this, &PaintToolModeDlg::onTemplateChanged));

    barComponents = {templateCombo, brushDialogButton, makeDivider(),   styleLabel,
                     styleCombo,    makeDivider(),     mixOpCombo,      transparencyEdit};
}

PaintToolModeDlg::~PaintToolModeDlg()
{
    if (templates_.removeListener)
        templates_.removeListener();
    templateCombo->setOnChange(nullptr);
    delete templateCombo;
    delete brushDialogButton;
    delete styleLabel;
    delete styleCombo;
}

int PaintToolModeDlg::isLineStyle() const
{
    return styleCombo->getItemIndex() == 1 ? 1 : 0;
}

void PaintToolModeDlg::setLineStyle(int style)
{
    styleCombo->setItemIndex(style == 1 ? 1 : 0, false);
}

void PaintToolModeDlg::setTemplateText(const GString& text)
{
    templateText_ = text;
    // Editable combos take any text; this one selects the equal entry or keeps its own.
    templateCombo->setCaption(text);
}

std::vector<GString> PaintToolModeDlg::templateNames() const
{
    std::vector<GString> names;
    TStrings& items = templateCombo->getBox()->Items();
    for (int i = 0; i < items.Count(); ++i)
        names.emplace_back(items.Get(i).c_str());
    return names;
}

void PaintToolModeDlg::fillTemplateCombo()
{
    templateCombo->clearItems();
    if (templates_.names)
        for (const GString& name : templates_.names())
            templateCombo->addItem(name);
}

void PaintToolModeDlg::chooseTemplate(int index)
{
    if (index < 0 || index >= templateCombo->itemCount())
        return;
    templateCombo->setItemIndex(index, false);
    onTemplateChanged(templateCombo);
}

void PaintToolModeDlg::onTemplateChanged(GcComboBox*)
{
    const GString name = templateCombo->getText();
    templateText_ = name;
    if (templates_.apply && !name.isEmpty())
        templates_.apply(name);
}

void PaintToolModeDlg::onBrushDialogClicked(GcButton*)
{
    if (brushWindowToggle())
        brushWindowToggle()();
}
