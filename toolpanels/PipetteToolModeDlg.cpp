// The pipette's option panel.
#include "toolpanels/PipetteToolModeDlg.h"

#include "libs/GCL/ColorVCL.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcImage.h"
#include "libs/GUI/GcText.h"

namespace {

constexpr int kSampleRangeLabel = 50314;
constexpr int kPixels = 50284;

// Builds the seven CRLF-separated entries in combo order: 0 the dragged area averaged, 1 one
// pixel, then 3x3 to 11x11 pixels averaged, matching kSampleRanges.
GString sampleItems()
{
    const GString average = " " + LoadRStrG(StrId::kPipetteAverage);
    const GString squares = LoadRStrG(kPixels) + average;
    GString items = LoadRStrG(StrId::kPipetteSquareWave) + average;
    items += "\r\n1 " + LoadRStrG(StrId::kPipettePixel);
    for (const char* side : {"3x3 ", "5x5 ", "7x7 ", "9x9 ", "11x11 "})
        items += "\r\n" + GString(side) + squares;
    return items;
}

} // namespace

PipetteToolModeDlg::PipetteToolModeDlg(GcComponent* parent) : ToolParamsDlg(parent)
{
    // The swatch alone gets this panel as parent; the destructor deletes only the label and the
    // combo.
    colorSwatch = new GcPipette(this);
    colorSwatch->setSize(30, 21);
    sampleLabel = new GcLabel(nullptr);
    sampleLabel->setCaption(LoadRStrG(kSampleRangeLabel) + ":");
    sampleCombo = new GcComboBox(nullptr);
    sampleCombo->setSize(150, 21);
    sampleCombo->setItemsText(sampleItems());
    // Starts on one pixel.
    sampleCombo->setItemIndex(1, false);
    barComponents = {colorSwatch, makeDivider(), sampleLabel, sampleCombo};
}

PipetteToolModeDlg::~PipetteToolModeDlg()
{
    delete sampleLabel;
    delete sampleCombo;
}

void PipetteToolModeDlg::setSampleIndex(int index)
{
    if (index >= 0 && index < sampleCombo->itemCount())
        sampleCombo->setItemIndex(index, false);
}

bool PipetteToolModeDlg::isAreaSample() const
{
    return sampleCombo->getItemIndex() == 0;
}

int PipetteToolModeDlg::sampleSize() const
{
    // Index to side: 0 gives -1 for the dragged rectangle, 1 gives 1, 2 gives 3, up to 6 giving
    // 11.
    return sampleCombo->getItemIndex() * 2 - 1;
}

void PipetteToolModeDlg::showColor(const GColor& colour)
{
    ColorVCL screen(colour);
    // Alpha is forced to full so the swatch always paints opaque, whatever the sampled alpha.
    screen.alpha = 0xFFFF;
    colorSwatch->setColor(screen);
}
