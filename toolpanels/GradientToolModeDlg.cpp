// The gradient tool's option panel.
#include "toolpanels/GradientToolModeDlg.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GcCheckBox.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcGradientPicker.h"
#include "libs/GUI/GcImage.h"
#include "libs/GUI/GcText.h"

namespace {

// String table ids loaded with LoadRStrG: the fill mode list's entries and the repeat box's
// caption.
constexpr int kFillModeItems = 49685;
constexpr int kRepeatCaption = 50188;

// Builds a parentless numeric edit, width by 23, stepping by 1 within low..high and starting at
// value; the caller deletes it.
GcNumEdit* numberEdit(int width, double low, double high, double value)
{
    auto* edit = new GcNumEdit(nullptr);
    edit->setSize(width, 23);
    edit->setRange(low, high);
    edit->setStep(1);
    (void)edit->setValue(value);
    return edit;
}

GcLabel* label(int id)
{
    auto* l = new GcLabel(nullptr);
    l->setCaption(LoadRStrG(id));
    return l;
}

GcCheckBox* checkBox(const GString& caption, int width)
{
    auto* box = new GcCheckBox(nullptr);
    box->setCaption(caption);
    box->setSize(width, 20);
    return box;
}

} // namespace

// Each control is created without a parent and deleted in the destructor; mixOpCombo and
// transparencyEdit come from PaintFxModeDlg and are only placed on the bar, last, after the repeat
// box.
GradientToolModeDlg::GradientToolModeDlg()
{
    gradientPicker = new GcGradientPicker(nullptr);
    gradientPicker->setBounds(0, 0, 100, 17);
    fillModeLabel = label(StrId::kFillModeLabel);
    fillModeCombo = new GcComboBox(nullptr);
    fillModeCombo->setSize(100, 21);
    fillModeCombo->setItemsText(LoadRStrG(kFillModeItems));
    // Starts on entry 0, linear.
    fillModeCombo->setItemIndex(0, false);
    repetitionsLabel = label(StrId::kRepetitionsLabel);
    // Repetitions run 0..100 and start at 0; the colour limit below runs 1..1000 and starts at
    // 255.
    repetitionsEdit = numberEdit(30, 0, 100, 0);
    limitColorsBox = checkBox(LoadRStrG(StrId::kMaxColorsCaption) + ":", 130);
    maxColorsEdit = numberEdit(36, 1, 1000, 255);
    repeatBox = checkBox(LoadRStrG(kRepeatCaption), 110);
    barComponents = {gradientPicker, makeDivider(),  fillModeLabel, fillModeCombo, repetitionsLabel,
                     repetitionsEdit, makeDivider(), limitColorsBox, maxColorsEdit, makeDivider(),
                     repeatBox,      makeDivider(),  mixOpCombo,    transparencyEdit};
}

GradientToolModeDlg::~GradientToolModeDlg()
{
    delete gradientPicker;
    delete fillModeLabel;
    delete fillModeCombo;
    delete repetitionsLabel;
    delete repetitionsEdit;
    delete limitColorsBox;
    delete maxColorsEdit;
    delete repeatBox;
}

int GradientToolModeDlg::fillMode() const
{
    const int i = fillModeCombo->getItemIndex();
    // Any index outside 0..4, such as -1, reads as 0, linear, so callers always get one of the
    // five fill modes.
    return i >= 0 && i <= 4 ? i : 0;
}

int GradientToolModeDlg::repetitions() const
{
    return repetitionsEdit->getIntValue();
}

bool GradientToolModeDlg::limitColors() const
{
    return limitColorsBox->isChecked();
}

int GradientToolModeDlg::maxColors() const
{
    return maxColorsEdit->getIntValue();
}

bool GradientToolModeDlg::repeat() const
{
    return repeatBox->isChecked();
}
